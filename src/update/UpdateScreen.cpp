/*
 * Runs the update screen: it downloads the installer, waits for the viewer and then starts it.
 * begin and act both end in start, a coroutine that m_busy keeps to one run at a time. A finished
 * download leaves its path in m_installerFile and sets m_downloaded, which turns the next act into
 * an installation. Since the screen can be destroyed while start waits, the code after each wait
 * looks at a QPointer before touching members.
 */
#include "update/UpdateScreen.h"

#include "catalog/PlaylistEntry.h"
#include "platform/ProcessLauncher.h"
#include "update/InstallerLaunch.h"
#include "update/UpdateFailure.h"

#include <QFile>
#include <QJsonValue>
#include <QPointer>

namespace {

QString offerVersion(const QJsonObject &offer)
{
    const QJsonValue version = offer.value(QLatin1String("version"));
    return version.isNull() || version.isUndefined() ? QString() : jsonText(version);
}

} // namespace

UpdateScreen::UpdateScreen(QObject *parent)
    : QObject(parent)
    , m_status(QStringLiteral("Preparar atualização"))
    , m_launcher(&systemProcessLauncher())
{
}

// The screen goes without installing (or the program is ending): a downloaded installer goes with
// it. A download still running removes its own file as soon as it sees the screen gone.
UpdateScreen::~UpdateScreen()
{
    if (!m_handedOver)
        removeInstaller(m_installerFile);
}

void UpdateScreen::setOffer(const QVariantMap &offer)
{
    m_offer = QJsonObject::fromVariantMap(offer);
    Q_EMIT offerChanged();
}

// Without a version from the panel the title names no version.
QString UpdateScreen::title() const
{
    const QString version = offerVersion(m_offer);
    return version.isEmpty() ? QStringLiteral("Atualizar") : QStringLiteral("Atualizar · ") + version;
}

QString UpdateScreen::progressText() const
{
    return m_progress ? QString::number(*m_progress) + QLatin1Char('%') : QString();
}

QString UpdateScreen::actionText() const
{
    return m_downloaded ? QStringLiteral("Instalar e fechar o Orvo") : QStringLiteral("Tentar novamente");
}

void UpdateScreen::setProcessLauncher(ProcessLauncher *launcher)
{
    m_launcher = launcher ? launcher : &systemProcessLauncher();
}

void UpdateScreen::begin()
{
    if (m_begun)
        return;
    m_begun = true;
    start(false);
}

void UpdateScreen::leave()
{
    // While busy, the download or the hand-off is still at work; after a hand-off the file belongs
    // to the running installer.
    if (m_busy || m_handedOver)
        return;
    removeInstaller(m_installerFile);
    // The cleared path keeps the destructor from asking for the same file again.
    m_installerFile.clear();
    if (m_downloaded) {
        m_downloaded = false;
        Q_EMIT stateChanged();
    }
}

void UpdateScreen::act()
{
    start(m_downloaded);
}

void UpdateScreen::setProgress(std::optional<int> percent)
{
    m_progress = percent;
    Q_EMIT stateChanged();
}

QCoro::Task<void> UpdateScreen::start(bool install)
{
    if (m_busy)
        co_return;
    m_busy = true;
    // Reset to no value rather than 0, so progressText stays empty until a percentage is known.
    if (!install)
        m_progress.reset();
    m_status = install ? QStringLiteral("Abrir instalador…") : QStringLiteral("A descarregar atualização…");
    Q_EMIT stateChanged();

    const QString url = m_offer.value(QLatin1String("url")).toString();
    const QString sha256 = m_offer.value(QLatin1String("sha256")).toString();
    QPointer<UpdateScreen> self(this);
    try {
        if (install && !m_installerFile.isEmpty()) {
            const QString file = m_installerFile;
            co_await launchInstaller(file, sha256, *m_launcher);
            // The program is ending; the screen stays as it is until then, and the installer,
            // now running, stays too.
            if (self)
                m_handedOver = true;
            // m_busy stays true on this path, so later calls of start and leave do nothing.
            co_return;
        }
        // A file is still here when its hand-off threw UpdateFailure; it goes before a new one is
        // fetched.
        if (!m_installerFile.isEmpty()) {
            if (QFile::exists(m_installerFile))
                removeInstaller(m_installerFile);
            m_installerFile.clear();
        }
        // Built here rather than inside the awaited call: g++ 12 mishandles temporaries there.
        DownloadProgress onProgress = [self](std::optional<int> percent) {
            if (self)
                self->setProgress(percent);
        };
        InstallerDownloadOptions options = m_options;
        options.owner = this;
        const QString file = co_await downloadInstaller(url, sha256, onProgress, options);
        if (!self) {
            // The screen is gone and no member can hold the path, so this local copy is what is
            // left to remove the file with.
            removeInstaller(file);
            co_return;
        }
        m_installerFile = file;
        m_downloaded = true;
        m_status = QStringLiteral("Atualização descarregada e verificada. Carrega em Instalar e fechar o Orvo para continuar.");
    } catch (const UpdateFailure &failure) {
        if (!self)
            co_return;
        m_status = failure.text();
        // The next act downloads again instead of installing.
        m_downloaded = false;
    } catch (...) {
        if (!self)
            co_return;
        // m_downloaded is left as it was: when the installer merely failed to start, the next act
        // tries the same file again, with its digest checked anew.
        m_status = QString::fromUtf8(UpdateText::general);
    }
    m_busy = false;
    Q_EMIT stateChanged();
}
