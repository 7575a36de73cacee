#pragma once

#include <QString>

#include <QCoroTask>

class ProcessLauncher;

// Hands over to a downloaded installer: checks the file's digest again, starts it as an
// independent process with the one argument "/UPDATEPID=<our process id>", then ends the program
// with exit code 0. Throws UpdateFailure when the file is no longer the one that was checked, and
// Failure when the process cannot be started.
QCoro::Task<void> launchInstaller(QString file, QString sha256, ProcessLauncher &launcher);
