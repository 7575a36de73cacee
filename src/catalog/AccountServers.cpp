/*
 * Parses an account's hosts once into servers, then moves stream addresses onto them, by joining
 * strings where it can. The constructor fills m_servers from hostList() and prepares the text that
 * goes before and after a path. appendMoved() puts that text around each address's path and query,
 * and goes through QUrl for an address that is not in canonical form. Nothing here changes after
 * construction.
 */
#include "catalog/AccountServers.h"

#include "catalog/StreamAddress.h"
#include "net/Failure.h"
#include "net/HostOrigin.h"

AccountServers::AccountServers(const PlaylistEntry &entry)
    : m_xtream(entry.value(QLatin1String("type")) == QJsonValue(QStringLiteral("xtream")))
{
    QStringList hosts;
    try {
        hosts = hostList(entry);
    } catch (const Failure &) {
        // A host list that cannot be built offers no further servers.
    }
    for (const QString &host : std::as_const(hosts)) {
        Server server { hostOrigin(host), QUrl(host), {}, {} };
        if (server.origin.isEmpty())
            continue;
        QUrl bare = server.url;
        bare.setPath(QString());
        bare.setQuery(QString());
        bare.setFragment(QString());
        server.head = bare.toString(QUrl::FullyEncoded);
        if (server.url.hasFragment())
            server.tail = u'#' + server.url.fragment(QUrl::FullyEncoded);
        m_servers.append(server);
    }
}

void AccountServers::appendMoved(QStringList &urls, const QString &ownOrigin) const
{
    // A copy, because urls grows inside the loops: reading urls itself would move the addresses
    // just appended as well.
    const QStringList sameServer = urls;
    for (const Server &server : m_servers) {
        if (server.origin == ownOrigin)
            continue;
        for (const QString &candidate : sameServer) {
            // An address that QUrl would write back unchanged has its path and query as written.
            const QByteArray utf8 = candidate.toUtf8();
            std::string_view path;
            if (isCanonicalStreamUrl(std::string_view(utf8.constData(), size_t(utf8.size())), &path)) {
                urls.append(
                    server.head % QLatin1String(path.data(), utf8.constData() + utf8.size()) % server.tail);
                continue;
            }
            const QUrl source(candidate);
            QUrl moved = server.url;
            moved.setPath(source.path(QUrl::FullyEncoded), QUrl::TolerantMode);
            moved.setQuery(
                source.hasQuery() ? source.query(QUrl::FullyEncoded) : QString(), QUrl::TolerantMode);
            urls.append(moved.toString(QUrl::FullyEncoded));
        }
    }
}
