/*
 * Sorts log lines by searching them for known failure phrases, ignoring case. Lines that announce
 * a reconnect are ruled out first, so "Connection reset" in such a line does not count.
 */
#include "player/EngineLogLine.h"

#include <QRegularExpression>

bool namesStreamFailure(QStringView line)
{
    // Built once, on the first call. "HTTP error 403 Forbidden" matches the first alternative;
    // "HTTP error 302" does not, because the status must start with 4 or 5.
    static const QRegularExpression failure(QStringLiteral("HTTP error [45][0-9][0-9]"
                                                           "|Server returned [45]"
                                                           "|Connection refused"
                                                           "|Connection reset"
                                                           "|timed out"
                                                           "|No route to host"
                                                           "|Network is unreachable"
                                                           "|Failed to resolve hostname"
                                                           "|Failed to open"
                                                           "|Failed to recognize file format"
                                                           "|Stream ends prematurely"),
        QRegularExpression::CaseInsensitiveOption);
    // The network layer says so when it is about to mend a broken connection by itself.
    if (line.contains(QLatin1String("Will reconnect"), Qt::CaseInsensitive))
        return false;
    // The pattern is not anchored, so a phrase counts wherever it stands in the line.
    return failure.match(line).hasMatch();
}
