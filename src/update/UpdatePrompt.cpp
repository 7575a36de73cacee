/*
 * Builds the dialog's texts from an offer, opens it and suspends ask until answer resolves
 * m_closing.
 */
#include "update/UpdatePrompt.h"

#include "catalog/PlaylistEntry.h"

QCoro::Task<bool> UpdatePrompt::ask(QJsonObject offer)
{
    // An open question is answered false first, so its caller is not left waiting when the texts
    // change.
    if (m_open)
        answer(false);
    const QJsonValue version = offer.value(QLatin1String("version"));
    // Without a version from the panel the title names none.
    m_title = version.isNull() || version.isUndefined()
        ? QStringLiteral("Atualização disponível")
        : QString(QStringLiteral("Atualização ") + jsonText(version) + QStringLiteral(" disponível"));
    const QJsonValue notes = offer.value(QLatin1String("notes"));
    m_text = (notes.isString() ? notes.toString() : QString()) + QStringLiteral("\n\n")
        + QStringLiteral("Descarrega a nova versão. Ao instalar, o Orvo fecha e abre o instalador Windows.");
    m_open = true;
    Q_EMIT openChanged();
    const bool result = co_await m_closing.wait();
    co_return result;
}

void UpdatePrompt::answer(bool updateNow)
{
    if (!m_open)
        return;
    // Closed before resolving, so a second answer is ignored and a resumed caller finds the dialog
    // closed.
    m_open = false;
    Q_EMIT openChanged();
    m_closing.resolve(updateNow);
}
