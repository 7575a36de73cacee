// orvo-cli commands over the catalogue: playlists, Xtream answers, episodes, failure kinds, hosts.
#include "CliCommand.h"
#include "JsonStream.h"
#include "catalog/CatalogService.h"
#include "catalog/Episodes.h"
#include "catalog/FailureKind.h"
#include "catalog/JsonNumber.h"
#include "catalog/M3uParser.h"
#include "catalog/StreamAddress.h"
#include "catalog/TextDecoding.h"
#include "catalog/XtreamCatalog.h"
#include "net/Failure.h"

#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <array>
#include <cstdio>
#include <unordered_map>
#include <vector>

namespace {

// Thrown for wrong arguments and unusable input files; guarded() turns it into exit code 2.
struct UsageError
{
    QString message;
};

// An empty file is not an error here and gives an empty array; whether that is acceptable is left
// to the caller's parser.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw UsageError { QStringLiteral("cannot read %1: %2").arg(path, file.errorString()) };
    return file.readAll();
}

// Accepts both objects and arrays. Callers that need one of them have to check, because Qt returns
// an empty object or array when asked for the wrong kind.
QJsonDocument readJsonFile(const QString &path)
{
    QJsonParseError error;
    const QJsonDocument document = readJsonKeepingIntegers(readFile(path), &error);
    if (error.error != QJsonParseError::NoError)
        throw UsageError { QStringLiteral("%1 is not JSON: %2").arg(path, error.errorString()) };
    return document;
}

PlaylistEntry readEntry(const QString &path)
{
    const QJsonDocument document = readJsonFile(path);
    if (!document.isObject())
        throw UsageError { QStringLiteral("%1 must hold a JSON object").arg(path) };
    return document.object();
}

// Options of the form --name value, and the positional arguments in order.
struct Arguments
{
    // Names are stored without their dashes. An option given twice keeps its last value.
    QMap<QString, QString> options;
    QStringList positional;
    // Recognised before the list of valued options is consulted, so every command that parses with
    // this type accepts --count.
    bool count = false;

    // valued lists the options that take a value, without dashes. For "FILE --base URL --count"
    // with base listed, positional becomes [FILE], options holds base = URL and count is true.
    Arguments(const QStringList &arguments, const QStringList &valued)
    {
        for (qsizetype i = 0; i < arguments.size(); ++i) {
            const QString &argument = arguments.at(i);
            if (argument == u"--count") {
                count = true;
            } else if (argument.startsWith(u"--")) {
                const QString name = argument.mid(2);
                if (!valued.contains(name))
                    throw UsageError { QStringLiteral("unknown option %1").arg(argument) };
                if (i + 1 >= arguments.size())
                    throw UsageError { QStringLiteral("%1 needs a value").arg(argument) };
                // Steps over the value so that the loop does not see it again. The value is taken
                // as it stands, even if it begins with dashes: "--base --count" sets base to
                // "--count" and leaves count false.
                options.insert(name, arguments.at(++i));
            } else {
                positional.append(argument);
            }
        }
    }

    // Tests for presence, not content, so an option given with an empty value passes.
    QString required(const QString &name) const
    {
        if (!options.contains(name))
            throw UsageError { QStringLiteral("--%1 is required").arg(name) };
        return options.value(name);
    }
};

ItemKind kindArgument(const QString &text)
{
    const std::optional<ItemKind> kind = kindFromName(text);
    if (!kind)
        throw UsageError { QStringLiteral("unknown kind \"%1\" (live, vod, series or radio)").arg(text) };
    return *kind;
}

// Items' playlists as QJsonDocument writes item.playlist(), without building that object per
// item: the items of a load share one entry, whose members are written out once and then copied,
// with the item's own members merged in by key.
class PlaylistWriter
{
public:
    // Merges two sorted lists, the entry's members and the item's own. With members "host" and
    // "name" and all three additions, "_generatedUrl" and "_streamId" go out before "host", the
    // item's host replaces the entry's, and "name" is copied, giving four members.
    void write(JsonStream &out, const CatalogItem &item)
    {
        const PlaylistEntry *entry = item.playlistEntry();
        if (!entry) {
            out.raw("null");
            return;
        }
        // The reference stays good while the map grows, since an unordered_map does not move its
        // elements when it rehashes.
        const std::vector<Member> &members = membersOf(entry);
        const CatalogItem::PlaylistAdditions added = item.playlistAdditions();
        // In key order, as QJsonObject keeps its members.
        std::array<const char *, 3> keys {};
        // The keys must be added in sorted order, as the merge does not sort them: the underscore
        // comes before "h" in character order, and "_generatedUrl" before "_streamId".
        size_t count = 0;
        if (added.xtream) {
            keys[count++] = "_generatedUrl";
            keys[count++] = "_streamId";
        }
        if (added.host)
            keys[count++] = "host";
        // Reading the optional host is allowed only because "host" enters the list of keys when it
        // is set.
        const auto writeAdded = [&](const char *key) {
            out.key(key);
            if (qstrcmp(key, "host") == 0)
                out.string(*added.host);
            else if (qstrcmp(key, "_generatedUrl") == 0)
                out.boolean(added.generatedUrl);
            else
                out.string(added.streamId);
        };
        out.raw('{');
        bool first = true;
        const auto separate = [&] {
            if (!first)
                out.raw(',');
            first = false;
        };
        size_t next = 0;
        for (const Member &member : members) {
            // Writes every added key that sorts before this member. It has to loop, as two or
            // three may fall into the same gap.
            while (next < count && QLatin1String(keys[next]) < member.key) {
                separate();
                writeAdded(keys[next++]);
            }
            separate();
            // On equal keys only one side is written, so the object does not get the same key
            // twice.
            if (next < count && QLatin1String(keys[next]) == member.key)
                writeAdded(keys[next++]); // replaces the entry's own member
            else
                out.raw(QByteArrayView(member.text));
        }
        // Takes the added keys that sort after the entry's last member; for an entry without
        // members that is all of them.
        while (next < count) {
            separate();
            writeAdded(keys[next++]);
        }
        out.raw('}');
    }

private:
    struct Member
    {
        QString key;
        QByteArray text; // "key":value
    };

    // Looks the entry up by its address, not its content, so the saving comes only from items that
    // share the same object. Two equal entries at different addresses are written out twice.
    const std::vector<Member> &membersOf(const PlaylistEntry *entry)
    {
        const auto known = m_entries.find(entry);
        if (known != m_entries.end())
            return known->second;
        std::vector<Member> members;
        // Has no file behind it and gathers the text in memory. take() hands over what has been
        // gathered, so each member begins with an empty stream.
        JsonStream text(nullptr);
        for (auto member = entry->begin(); member != entry->end(); ++member) {
            text.string(member.key());
            text.raw(':');
            text.value(member.value());
            members.push_back({ member.key(), text.take() });
        }
        return m_entries.emplace(entry, std::move(members)).first->second;
    }

    // Entries stay where they are while the items that hold them live, which is the whole run.
    std::unordered_map<const PlaylistEntry *, std::vector<Member>> m_entries;
};

// One item as a JSON object, its members in the order a QJsonObject keeps them (sorted).
void writeItem(JsonStream &out, const CatalogItem &item, PlaylistWriter *playlists)
{
    // Without a writer both "alternativeUrls" and "playlist" are left out, not written as null.
    const bool withPlaylist = playlists != nullptr;
    // Puts the comma in front, which is why the first member, "adult", is written without this
    // helper. A new member must go to its sorted place by hand, since nothing here sorts.
    const auto next = [&out](const char *key) {
        out.raw(',');
        out.key(key);
    };
    out.raw('{');
    out.key("adult");
    out.boolean(item.adult());
    if (withPlaylist) {
        next("alternativeUrls");
        out.raw('[');
        const QStringList urls = item.alternativeUrls();
        for (qsizetype i = 0; i < urls.size(); ++i) {
            if (i > 0)
                out.raw(',');
            out.string(urls.at(i));
        }
        out.raw(']');
    }
    next("category");
    out.string(item.category());
    next("categoryIndex");
    out.integer(item.categoryIndex());
    next("epgChannelId");
    out.string(item.epgChannelId());
    next("headers");
    const QMap<QString, QString> itemHeaders = item.headers();
    // The common empty case is written directly, without building an object for it.
    if (itemHeaders.isEmpty()) {
        out.raw("{}");
    } else {
        QJsonObject headers;
        for (auto header = itemHeaders.begin(); header != itemHeaders.end(); ++header)
            headers.insert(header.key(), header.value());
        out.value(headers);
    }
    next("id");
    out.string(item.id());
    next("kind");
    out.string(item.kind());
    next("logo");
    out.string(item.logo());
    if (withPlaylist) {
        next("playlist");
        playlists->write(out, item);
    }
    next("title");
    out.string(item.title());
    next("url");
    out.string(item.url());
    out.raw('}');
}

// With count set only the number is printed and the items are not written at all.
void printItems(const QList<CatalogItem> &items, bool count, bool withPlaylist)
{
    if (count) {
        printJson(QJsonValue(qint64(items.size())));
        return;
    }
    JsonStream out(stdout);
    // One writer serves the whole list, so items that share an entry have it written out once. It
    // must not outlive the list, because its keys are addresses of entries the items hold.
    PlaylistWriter playlists;
    out.raw('[');
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0)
            out.raw(',');
        writeItem(out, items.at(i), withPlaylist ? &playlists : nullptr);
        // Passing each item on at once keeps a long list from piling up in memory as text.
        out.flush();
    }
    out.raw("]\n");
}

// Members that are missing or of the wrong type do not fail: they become an empty string, 0 or
// false.
CatalogItem itemFromJson(const QJsonObject &object)
{
    CatalogItem::Fields fields;
    // The id may be a number in the file, for which toString() would give an empty string, so it
    // takes a different path from the other texts.
    fields.id = jsonText(object.value(QLatin1String("id")));
    fields.title = object.value(QLatin1String("title")).toString();
    fields.url = object.value(QLatin1String("url")).toString();
    fields.category = object.value(QLatin1String("category")).toString();
    fields.logo = object.value(QLatin1String("logo")).toString();
    fields.kind = object.value(QLatin1String("kind")).toString();
    // Anything but an object leaves the field at its default, instead of giving the item an empty
    // playlist.
    if (object.value(QLatin1String("playlist")).isObject())
        fields.playlist = object.value(QLatin1String("playlist")).toObject();
    fields.categoryIndex = object.value(QLatin1String("categoryIndex")).toInteger();
    fields.adult = object.value(QLatin1String("adult")).toBool();
    fields.epgChannelId = object.value(QLatin1String("epgChannelId")).toString();
    const QJsonObject headers = object.value(QLatin1String("headers")).toObject();
    for (auto header = headers.begin(); header != headers.end(); ++header)
        fields.headers.insert(header.key(), header.value().toString());
    return CatalogItem(fields);
}

// Runs a command body: a Failure prints {"error": text} and exits 1, bad usage exits 2.
int guarded(const std::function<int()> &body)
{
    // Only these two types are caught. The body's own return value is passed on as the exit code.
    try {
        return body();
    } catch (const UsageError &error) {
        return usageError(error.message);
    } catch (const Failure &failure) {
        return printError(failure.text());
    }
}

int m3uCommand(const QStringList &arguments)
{
    return guarded([&] {
        const Arguments parsed(arguments, { QStringLiteral("base") });
        if (parsed.positional.size() != 1)
            throw UsageError { QStringLiteral("usage: m3u FILE --base URL [--count]") };
        const QUrl base(parsed.required(QStringLiteral("base")));
        // The file's bytes are brought to UTF-8 before parsing, as the parser takes only that. The
        // false leaves the playlist members out of the output.
        const QList<CatalogItem> items = parseM3uUtf8(bodyAsUtf8(readFile(parsed.positional.first())), base);
        printItems(items, parsed.count, false);
        return 0;
    });
}

int xtreamItemsCommand(const QStringList &arguments)
{
    return guarded([&] {
        const Arguments parsed(arguments, { QStringLiteral("entry"), QStringLiteral("kind"), QStringLiteral("categories"),
                                            QStringLiteral("streams") });
        const PlaylistEntry entry = readEntry(parsed.required(QStringLiteral("entry")));
        const ItemKind kind = kindArgument(parsed.required(QStringLiteral("kind")));
        // A JSON document that is not an array yields an empty array here, hence an empty table
        // and no error.
        const CategoryTable categories = CategoryTable::fromAnswer(readJsonFile(parsed.required(QStringLiteral("categories"))).array());
        // Read as raw bytes, since scanStreamList() does the parsing itself.
        const QByteArray streams = readFile(parsed.required(QStringLiteral("streams")));
        StreamListDraft draft;
        // A Failure would otherwise reach guarded() and be printed as a result with exit code 1. A
        // broken local file is a mistake in the call, so it becomes a UsageError and exits with 2.
        try {
            draft = scanStreamList(streams, kind);
        } catch (const Failure &failure) {
            throw UsageError { QStringLiteral("the streams file is not JSON (%1)").arg(failure.text()) };
        }
        // The draft is moved from and must not be used afterwards.
        printItems(buildXtreamItems(std::move(draft), categories, kind, entry), parsed.count, true);
        return 0;
    });
}

int episodesCommand(const QStringList &arguments)
{
    return guarded([&] {
        const Arguments parsed(arguments, { QStringLiteral("series"), QStringLiteral("answer") });
        const QJsonDocument series = readJsonFile(parsed.required(QStringLiteral("series")));
        if (!series.isObject())
            throw UsageError { QStringLiteral("the series file must hold one item object") };
        const QByteArray answer = readFile(parsed.required(QStringLiteral("answer")));
        // Called only for its exception: a file that is not JSON ends the command as bad usage
        // before buildEpisodes() sees it. The parsed document is dropped, because that function
        // takes the raw bytes.
        readJsonFile(parsed.required(QStringLiteral("answer")));
        printItems(buildEpisodes(itemFromJson(series.object()), answer), parsed.count, true);
        return 0;
    });
}

int classifyCommand(const QStringList &arguments)
{
    // Does its own check and returns the usage error directly, with no need for guarded(). An
    // empty text still counts as one argument.
    if (arguments.size() != 1)
        return usageError(QStringLiteral("usage: classify TEXT"));
    printJson(classifyFailure(arguments.first()));
    return 0;
}

int hostListCommand(const QStringList &arguments)
{
    return guarded([&] {
        if (arguments.size() != 1)
            throw UsageError { QStringLiteral("usage: host-list ENTRY.json") };
        printJson(QJsonArray::fromStringList(hostList(readEntry(arguments.first()))));
        return 0;
    });
}

int playerApiUriCommand(const QStringList &arguments)
{
    return guarded([&] {
        if (arguments.size() < 2)
            throw UsageError { QStringLiteral("usage: player-api-uri ENTRY.json ACTION [NAME=VALUE ...]") };
        QueryParameters extra;
        // With just the entry and the action, mid(2) is empty and no extra parameters are added.
        for (const QString &pair : arguments.mid(2)) {
            // Splits at the first equals sign only, so "a=b=c" gives the name "a" and the value
            // "b=c", and "a=" gives an empty value. A pair without the sign is refused.
            const qsizetype equals = pair.indexOf(u'=');
            if (equals < 0)
                throw UsageError { QStringLiteral("expected NAME=VALUE, got \"%1\"").arg(pair) };
            extra.append({ pair.left(equals), pair.mid(equals + 1) });
        }
        // Fully encoded, so that spaces and non-ASCII characters appear in the percent-encoded
        // form.
        printJson(playerApiUri(readEntry(arguments.at(0)), arguments.at(1), extra).toString(QUrl::FullyEncoded));
        return 0;
    });
}

// The coroutine can outlast this call, so entry and kind are taken by value and kept in its frame.
// The references must stay valid until it has finished; catalogCommand() holds their targets on
// its stack and waits for the result.
QCoro::Task<> loadInto(CatalogService &service, PlaylistEntry entry, QString kind, std::optional<QList<CatalogItem>> &items,
                       std::optional<QString> &failure, QEventLoop &loop)
{
    try {
        items = co_await service.loadCatalog(std::move(entry), std::move(kind));
    } catch (const Failure &error) {
        failure = error.text();
    }
    // Reached after success and after a Failure alike, with one of the two results set. Without it
    // the waiting loop would not end.
    loop.quit();
}

int catalogCommand(const QStringList &arguments)
{
    return guarded([&] {
        const Arguments parsed(arguments, { QStringLiteral("kind") });
        if (parsed.positional.size() != 1)
            throw UsageError { QStringLiteral("usage: catalog ENTRY.json --kind KIND [--count]") };
        const PlaylistEntry entry = readEntry(parsed.positional.first());
        const QString kind = kindName(kindArgument(parsed.required(QStringLiteral("kind"))));
        CatalogService service;
        // Attempts go to standard error, so standard output carries nothing but the JSON result.
        service.onHostStatus = [](const QString &code, const QString &origin, int attempt) {
            std::fprintf(stderr, "attempt %d on %s: %s\n", attempt, origin.toUtf8().constData(), code.toUtf8().constData());
        };
        QEventLoop loop;
        std::optional<QList<CatalogItem>> items;
        std::optional<QString> failure;
        auto task = loadInto(service, entry, kind, items, failure, loop);
        // The coroutine runs until it first suspends before loadInto() returns, and may be
        // finished by then. Its quit() would have come before the loop was running and had no
        // effect, so exec() would wait forever.
        if (!items && !failure)
            loop.exec();
        // Raised again outside the coroutine, so that guarded() reports it like the failures of
        // the other commands.
        if (failure)
            throw Failure(*failure);
        printItems(*items, parsed.count, true);
        return 0;
    });
}

// The value is not needed; initialising it runs the registration before main() starts, so a
// command becomes known by being added to this list. Each row holds the name, the help text and
// the function.
const bool registered = registerCliCommands({
    { "m3u", "FILE --base URL [--count]   items of an M3U playlist", m3uCommand },
    { "xtream-items", "--entry E.json --kind K --categories C.json --streams S.json [--count]   items of Xtream answers",
      xtreamItemsCommand },
    { "episodes", "--series ITEM.json --answer A.json   episode items of a get_series_info answer", episodesCommand },
    { "classify", "TEXT   failure kind of a failure text", classifyCommand },
    { "host-list", "E.json   hosts of an Xtream entry, in the order they are tried", hostListCommand },
    { "player-api-uri", "E.json ACTION [NAME=VALUE ...]   the player API address", playerApiUriCommand },
    { "catalog", "E.json --kind K [--count]   load a playlist over the network, attempts on standard error",
      catalogCommand },
});

} // namespace
