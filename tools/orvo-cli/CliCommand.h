#pragma once

#include <QJsonValue>
#include <QStringList>

#include <functional>

// One subcommand of orvo-cli. `run` receives the arguments after the subcommand's name and
// returns the process exit code: 0 on success, 1 for a failure the program defines (printed as
// {"error": text}), 2 for bad usage (a message on standard error).
struct CliCommand
{
    const char *name;
    const char *usage;
    std::function<int(const QStringList &arguments)> run;
};

// Adds commands to the table; call it from a static initialiser in each *Commands.cpp file.
bool registerCliCommands(std::initializer_list<CliCommand> commands);

// Output helpers shared by every command.
void printJson(const QJsonValue &value);     // UTF-8 JSON and a newline on standard output
int printError(const QString &programText);  // {"error": text} on standard output, returns 1
int usageError(const QString &message);      // message on standard error, returns 2
