// Guide commands: read an XMLTV file as a download would be read, read one time stamp, and load
// a playlist's guide over the network.
#include "CliCommand.h"

#include "catalog/CatalogService.h"
#include "guide/GuideBody.h"
#include "guide/XmltvTime.h"
#include "net/Failure.h"

#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Converts to UTC before formatting, because the quoted 'Z' in the pattern is literal text and
// would be false for any other zone. Fractions of a second are dropped.
QString utcText(const QDateTime &instant)
{
    return instant.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss'Z'"));
}

// QJsonObject keeps its members sorted by key, so the output runs channelId, channelName,
// description, start, stop, title, whatever the order written here.
QJsonObject programmeJson(const GuideProgramme &programme)
{
    return QJsonObject {
        { QStringLiteral("channelName"), programme.channelName() },
        { QStringLiteral("title"), programme.title() },
        { QStringLiteral("description"), programme.description() },
        { QStringLiteral("channelId"), programme.channelId() },
        { QStringLiteral("start"), utcText(programme.start()) },
        { QStringLiteral("stop"), utcText(programme.stop()) },
    };
}

QJsonArray programmesJson(const GuideProgrammeList &programmes)
{
    QJsonArray list;
    for (const GuideProgramme &programme : programmes)
        list.append(programmeJson(programme));
    return list;
}

// An instant in ISO form; without an offset it is UTC.
std::optional<QDateTime> readInstant(const QString &text)
{
    QDateTime instant = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!instant.isValid())
        return std::nullopt;
    // Text without an offset parses as local time. setTimeSpec keeps the clock reading and changes
    // its zone, so 12:00:00 becomes 12:00:00Z on every machine, while 12:00:00+02:00 skips this
    // step and becomes 10:00:00Z below.
    if (instant.timeSpec() == Qt::LocalTime)
        instant.setTimeSpec(Qt::UTC);
    return instant.toUTC();
}

// Checks the arguments first, then reads the whole file and lets readGuideBody turn it into
// programmes relative to `now`. Bad arguments and an unreadable file return 2; a Failure from the
// reader returns 1.
int xmltvCommand(const QStringList &arguments)
{
    QString path;
    QDateTime now = QDateTime::currentDateTimeUtc();
    bool countOnly = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        // A --now in last place has no value, fails this test and ends in the "unexpected
        // argument" branch. So does a second file name, since `path` is taken once.
        if (argument == u"--now" && i + 1 < arguments.size()) {
            const std::optional<QDateTime> instant = readInstant(arguments.at(++i));
            if (!instant)
                return usageError(QStringLiteral("--now needs an ISO date and time"));
            now = *instant;
        } else if (argument == u"--count") {
            countOnly = true;
        } else if (path.isEmpty() && !argument.startsWith(u"--")) {
            path = argument;
        } else {
            return usageError(QStringLiteral("unexpected argument ") + argument);
        }
    }
    if (path.isEmpty())
        return usageError(QStringLiteral("xmltv needs a file"));

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return usageError(QStringLiteral("cannot read ") + path);
    QByteArray bytes = file.readAll();
    file.close();

    GuideProgrammeList programmes;
    try {
        // The buffer is handed over, so `bytes` must not be used after this call.
        programmes = readGuideBody(std::move(bytes), now);
    } catch (const Failure &failure) {
        return printError(failure.text());
    }
    if (countOnly) {
        printJson(QJsonObject { { QStringLiteral("count"), programmes.size() } });
        return 0;
    }
    printJson(programmesJson(programmes));
    return 0;
}

// A coroutine that reports through its reference parameters, so the caller must keep those objects
// alive until it has finished. `entry` is taken by value, which gives the coroutine its own copy
// across the suspension.
QCoro::Task<> loadInto(CatalogService &service, PlaylistEntry entry, GuideProgrammeList &programmes,
                       QString &failure, QEventLoop &loop)
{
    try {
        programmes = co_await service.loadGuide(std::move(entry));
    } catch (const Failure &error) {
        failure = error.text();
    }
    // Reached after success and after a caught Failure alike; without it guideCommand would stay
    // in loop.exec().
    loop.quit();
}

// Runs the asynchronous load to its end inside a local event loop, then filters and prints the
// result as a synchronous command.
int guideCommand(const QStringList &arguments)
{
    QString path;
    QString channel;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments.at(i) == u"--channel" && i + 1 < arguments.size())
            channel = arguments.at(++i);
        else if (path.isEmpty() && !arguments.at(i).startsWith(u"--"))
            path = arguments.at(i);
        else
            return usageError(QStringLiteral("unexpected argument ") + arguments.at(i));
    }
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return usageError(QStringLiteral("guide needs a readable playlist entry (JSON object)"));
    const QJsonDocument entry = QJsonDocument::fromJson(file.readAll());
    if (!entry.isObject())
        return usageError(QStringLiteral("the playlist entry must be a JSON object"));

    CatalogService service;
    GuideProgrammeList programmes;
    QString failure;
    QEventLoop loop;
    // The task starts running at once and may finish before this call returns. Its quit() then
    // meets a loop that is not yet running and has no effect, so exec() must be skipped or it
    // would wait for ever.
    QCoro::Task<> task = loadInto(service, entry.object(), programmes, failure, loop);
    if (!task.isReady())
        loop.exec();
    service.close();
    if (!failure.isEmpty())
        return printError(failure);
    // The id must match exactly, the name in any letter case. A channel that matches nothing
    // prints an empty array and still returns 0.
    if (!channel.isEmpty()) {
        GuideProgrammeList ofChannel;
        for (const GuideProgramme &programme : programmes) {
            if (programme.channelId() == channel || programme.channelName().compare(channel, Qt::CaseInsensitive) == 0)
                ofChannel.append(programme);
        }
        programmes = ofChannel;
    }
    printJson(programmesJson(programmes));
    return 0;
}

// Text that cannot be read as a time stamp is a normal answer here: it prints null and returns 0.
// Just a wrong number of arguments is bad usage.
int xmltvTimeCommand(const QStringList &arguments)
{
    if (arguments.size() != 1)
        return usageError(QStringLiteral("xmltv-time needs one text"));
    const std::optional<QDateTime> instant = parseXmltvTime(arguments.first());
    printJson(instant ? QJsonValue(utcText(*instant)) : QJsonValue(QJsonValue::Null));
    return 0;
}

// The constant exists so that its initialiser runs the registration before main looks a command
// up. Usage texts leave out the command's name, which printUsage puts in front.
const bool registered = registerCliCommands({
    { "xmltv", "FILE [--now ISO] [--count]   programmes of the coming 24 hours of a plain or gzip XMLTV file",
      xmltvCommand },
    { "xmltv-time", "TEXT   an XMLTV time stamp as UTC, or null", xmltvTimeCommand },
    { "guide", "E.json [--channel NAME]   the guide of a playlist entry for the coming 24 hours, over the network",
      guideCommand },
});

} // namespace
