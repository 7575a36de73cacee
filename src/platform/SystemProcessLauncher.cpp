/*
 * Forwards each launcher call to Qt and hands out one shared instance, built on first use.
 */
#include "platform/ProcessLauncher.h"

#include <QCoreApplication>
#include <QProcess>

namespace {

class SystemProcessLauncher final : public ProcessLauncher
{
public:
    bool startDetached(const QString &program, const QStringList &arguments) override
    {
        return QProcess::startDetached(program, arguments);
    }

    qint64 currentProcessId() const override { return QCoreApplication::applicationPid(); }

    // Returns to its caller: code after the call still runs until the event loop is reached.
    void exitProgram(int code) override { QCoreApplication::exit(code); }
};

} // namespace

ProcessLauncher &systemProcessLauncher()
{
    static SystemProcessLauncher launcher;
    return launcher;
}
