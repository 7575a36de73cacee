#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Starting another program that outlives this one, and ending this one. The update hand-off goes
// through it, so tests can see exactly what would be started without starting anything.
class ProcessLauncher
{
public:
    virtual ~ProcessLauncher() = default;

    // Starts `program` with exactly `arguments` (no shell in between) as an independent process.
    // True once it has been started.
    virtual bool startDetached(const QString &program, const QStringList &arguments) = 0;
    // The decimal process id of the running program.
    virtual qint64 currentProcessId() const = 0;
    // Ends the running program with `code` once control returns to the event loop.
    virtual void exitProgram(int code) = 0;
};

// The launcher of the running program: QProcess, the application's own process id and exit.
ProcessLauncher &systemProcessLauncher();
