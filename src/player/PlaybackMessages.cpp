/*
 * Maps playback failure kinds to the Portuguese sentences shown to the viewer, and tells which
 * kinds rule out a second try. The functions keep no state, so PlaybackSession can call them at
 * any point; it joins playbackMessage() and giveUpText() into one text when it gives up.
 */
#include "player/PlaybackMessages.h"

QString playbackMessage(const QString &kind)
{
    if (kind == QLatin1String("timeout"))
        return QStringLiteral("O servidor demorou demasiado a responder.");
    if (kind == QLatin1String("dns"))
        return QStringLiteral("Não foi possível encontrar o servidor. Verifica a ligação e o DNS.");
    if (kind == QLatin1String("auth"))
        return QStringLiteral("O fornecedor recusou o acesso. Confirma as credenciais e a validade da lista.");
    if (kind == QLatin1String("format"))
        return QStringLiteral("O leitor indicou um problema de formato ou codec.");
    if (kind == QLatin1String("network"))
        return QStringLiteral("Não foi possível ligar ao servidor.");
    if (kind == QLatin1String("http"))
        return QStringLiteral("O fornecedor devolveu um erro HTTP.");
    if (kind == QLatin1String("invalid"))
        return QStringLiteral("O fornecedor devolveu uma resposta inválida.");
    // A kind added elsewhere without a branch above ends here and is shown as an unidentified
    // cause.
    return QStringLiteral("A reprodução falhou sem uma causa identificada pelo leitor.");
}

QString giveUpText()
{
    return QStringLiteral(" Foram tentadas as alternativas disponíveis. Tenta novamente ou escolhe outro canal.");
}

bool allowsSecondTry(const QString &kind)
{
    // This is a list of exclusions: "timeout", "dns" and "http" give true, and so does "unknown"
    // or any kind not named here. A new kind that must not be repeated has to be added.
    return kind != QLatin1String("auth") && kind != QLatin1String("format") && kind != QLatin1String("invalid");
}

QString protectedContentMessage()
{
    return QStringLiteral("Conteúdo protegido. Volta à lista e introduz o PIN.");
}

QString protectedPageTitle()
{
    return QStringLiteral("Conteúdo protegido");
}

QString protectedPageText()
{
    return QStringLiteral("Volta à lista e introduz o PIN.");
}
