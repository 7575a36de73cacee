/*
 * Hashes the installer again just before starting it, and leaves the program only after the start
 * has succeeded.
 */
#include "update/InstallerLaunch.h"

#include "platform/ProcessLauncher.h"
#include "update/InstallerDigest.h"
#include "update/UpdateFailure.h"

#include <QDir>

QCoro::Task<void> launchInstaller(QString file, QString sha256, ProcessLauncher &launcher)
{
    const QString path = QDir::fromNativeSeparators(file);
    const QString digest = co_await fileSha256(path);
    // An empty digest is refused on its own, so an empty expected value cannot match it.
    if (digest.isEmpty() || digest != sha256.toLower())
        throw UpdateFailure(QString::fromUtf8(UpdateText::changedOnDisk));
    const QString argument = QStringLiteral("/UPDATEPID=") + QString::number(launcher.currentProcessId());
    if (!launcher.startDetached(QDir::toNativeSeparators(file), { argument }))
        throw Failure(QStringLiteral("the installer could not be started"));
    launcher.exitProgram(0);
}
