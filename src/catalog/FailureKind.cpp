/*
 * Sorts a failure's text into one of a few fixed kinds by searching it for telltale words or
 * numbers, Portuguese as well as English. The exception overload only picks out the text and hands
 * it to the string overload, where an ordered rule table decides.
 */
#include "catalog/FailureKind.h"

#include "net/Failure.h"

#include <QRegularExpression>

PlaybackErrorKind classifyFailure(const QString &text)
{
    struct Rule
    {
        QRegularExpression pattern;
        QString kind;
    };
    // First match wins, so a time-out that also names a status is a time-out, and 401/403 are
    // refused credentials before any other status number is seen.
    static const Rule rules[] = {
        { QRegularExpression(QStringLiteral("timeout|timed out|excedido")), QStringLiteral("timeout") },
        { QRegularExpression(QStringLiteral("resolve|host lookup|not known|dns")), QStringLiteral("dns") },
        { QRegularExpression(QStringLiteral("401|403|auth|credencia")), QStringLiteral("auth") },
        { QRegularExpression(QStringLiteral("codec|decoder|unsupported|formato")), QStringLiteral("format") },
        { QRegularExpression(QStringLiteral("socket|connect|network|refused|offline")), QStringLiteral("network") },
        { QRegularExpression(QStringLiteral("(?<![A-Za-z0-9_])[45][0-9][0-9](?![A-Za-z0-9_])")), QStringLiteral("http") },
        { QRegularExpression(QStringLiteral("json|invalid|inválid")), QStringLiteral("invalid") },
    };
    // The patterns are in lower case and match case-sensitively, so the text has to be lowered
    // first.
    const QString lower = text.toLower();
    // "Connection refused: 503" gives "network", because that rule stands before "http".
    for (const Rule &rule : rules) {
        if (lower.contains(rule.pattern))
            return rule.kind;
    }
    // Empty text matches no pattern and ends here too.
    return QStringLiteral("unknown");
}

PlaybackErrorKind classifyFailure(const std::exception &failure)
{
    if (const auto *own = dynamic_cast<const Failure *>(&failure))
        return classifyFailure(own->text());
    return classifyFailure(QString::fromUtf8(failure.what()));
}
