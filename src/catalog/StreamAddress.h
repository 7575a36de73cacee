#pragma once

#include "net/HostOrigin.h"

#include "catalog/CatalogBatch.h"
#include "catalog/PlaylistEntry.h"

#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>
#include <string_view>

// Schemes a stream address may use: http, https, rtsp, rtmp, udp and rtp.
bool isStreamScheme(QStringView scheme);

// True when `url` is an absolute stream address that QUrl would write back unchanged (lower-case
// scheme and host, no percent signs, no dot segments, only characters QUrl leaves alone). Such
// addresses skip QUrl entirely, which is what makes a 160,000-line playlist fast. `path`, when
// given, receives the address's path (without the query).
bool isCanonicalStreamUrl(std::string_view url, std::string_view *path = nullptr);

// The provider's own stream address in normalised form, or nothing when the text form of `value`
// is not an absolute address with a stream scheme and a host.
std::optional<QString> validDirectSource(const QJsonValue &value);
std::optional<QString> validDirectSourceText(const QString &text);

// Percent-encoding of a URI component: letters, digits and - _ . ! ~ * ' ( ) stay.
QString encodeUriComponent(const QString &text);
// Form encoding of a query name or value: letters, digits and - . _ ~ stay, a space becomes +.
QString encodeFormComponent(const QString &text);

// host/segment/user/password/ where segment is "movie", "live" or "series" for the kind.
QString streamUrlPrefix(const PlaylistEntry &entry, ItemKind kind);
QString streamUrl(const PlaylistEntry &entry, ItemKind kind, const QString &streamId, const QString &extension);
QString streamUrl(const PlaylistEntry &entry, const QString &kind, const QString &streamId, const QString &extension);

// "host" when it is a string, then the first five of "hosts", each once. Throws Failure when one
// of those five is not a string.
QStringList hostList(const PlaylistEntry &entry);


using QueryParameters = QList<QPair<QString, QString>>;

// host + "/player_api.php" with username, password and action first, then the extra parameters
// (an extra parameter with one of the first three names replaces that value).
QUrl playerApiUri(const PlaylistEntry &entry, const QString &action, const QueryParameters &extra = {});
// The account information address: username and password only.
QUrl accountInfoUri(const PlaylistEntry &entry);
