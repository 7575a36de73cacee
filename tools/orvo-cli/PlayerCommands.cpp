// Player commands: the automatic track choice for a language preference.
#include "CliCommand.h"

#include "player/TrackMatching.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

std::optional<QString> optionalText(const QJsonValue &value)
{
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    return value.isString() ? value.toString() : value.toVariant().toString();
}

// match-track --preference P TRACKS.json: TRACKS is an array of {"id","title","language"} in the
// engine's order (title and language may be null); prints the chosen id, "no", or null.
int matchTrackCommand(const QStringList &arguments)
{
    // An empty preference is a value like any other; only a missing one is bad usage.
    std::optional<QString> preference;
    QString path;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == u"--preference" && i + 1 < arguments.size() && !preference)
            preference = arguments[++i];
        else if (path.isEmpty() && !arguments[i].startsWith(u"--"))
            path = arguments[i];
        else
            return usageError(QStringLiteral("unexpected argument ") + arguments[i]);
    }
    if (!preference || path.isEmpty())
        return usageError(QStringLiteral("usage: match-track --preference P TRACKS.json"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return usageError(QStringLiteral("cannot read ") + path);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return usageError(QStringLiteral("TRACKS.json must hold a JSON array"));
    MediaTrackList tracks;
    for (const QJsonValue &entry : document.array()) {
        const QJsonObject object = entry.toObject();
        const QJsonValue id = object.value(QStringLiteral("id"));
        tracks.append({ id.isDouble() ? QString::number(id.toInteger()) : id.toString(),
            optionalText(object.value(QStringLiteral("title"))), optionalText(object.value(QStringLiteral("language"))) });
    }
    const auto chosen = matchTrack(tracks, *preference);
    printJson(chosen ? QJsonValue(*chosen) : QJsonValue(QJsonValue::Null));
    return 0;
}

const bool registered = registerCliCommands({
    { "match-track",
      "--preference P TRACKS.json   the track chosen for a language preference: its id, \"no\" or null",
      matchTrackCommand },
});

} // namespace
