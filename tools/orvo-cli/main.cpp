/*
 * Finds the command named by the first argument and returns its result as the exit code. The table
 * is filled by registerCliCommands during static initialisation, before main starts. The output
 * helpers return the matching exit codes, so a command can end with a single return statement.
 */
#include "CliCommand.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <map>
#include <string>

namespace {

// A local static is built on first use, so registration works whichever source file is initialised
// first.
std::map<std::string, CliCommand> &commandTable()
{
    static std::map<std::string, CliCommand> table;
    return table;
}

void printUsage(FILE *out)
{
    std::fputs("Usage: orvo-cli <command> [arguments]\n\nCommands:\n", out);
    for (const auto &[name, command] : commandTable())
        std::fprintf(out, "  %s %s\n", command.name, command.usage);
}

} // namespace

// A name registered twice keeps the later command. The constant result gives callers a value to
// initialise a static with.
bool registerCliCommands(std::initializer_list<CliCommand> commands)
{
    for (const CliCommand &command : commands)
        commandTable().insert_or_assign(command.name, command);
    return true;
}

void printJson(const QJsonValue &value)
{
    QByteArray text;
    if (value.isObject())
        text = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    else if (value.isArray())
        text = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    else {
        // QJsonDocument only holds objects and arrays: wrap the scalar and strip the brackets.
        text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        text = text.mid(1, text.size() - 2);
    }
    text.append('\n');
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    std::fflush(stdout);
}

int printError(const QString &programText)
{
    printJson(QJsonObject{{QStringLiteral("error"), programText}});
    return 1;
}

int usageError(const QString &message)
{
    std::fprintf(stderr, "orvo-cli: %s\n", message.toLocal8Bit().constData());
    return 2;
}

int main(int argc, char *argv[])
{
    // Must exist before a command runs, as commands may start an event loop.
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    // Asked-for help goes to standard output with 0; a missing command is bad usage, with the same
    // text on standard error and 2.
    if (arguments.isEmpty() || arguments.first() == QLatin1String("--help")) {
        printUsage(arguments.isEmpty() ? stderr : stdout);
        return arguments.isEmpty() ? 2 : 0;
    }
    const std::string name = arguments.takeFirst().toStdString();
    const auto found = commandTable().find(name);
    if (found == commandTable().end()) {
        std::fprintf(stderr, "orvo-cli: unknown command \"%s\"\n", name.c_str());
        printUsage(stderr);
        return 2;
    }
    return found->second.run(arguments);
}
