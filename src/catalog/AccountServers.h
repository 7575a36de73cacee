#pragma once

#include "catalog/PlaylistEntry.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

// The servers of an Xtream account as an item's addresses move onto them. Read from the entry
// once for a whole load: a list of 100,000 items then parses each server once, not once per item.
class AccountServers
{
public:
    AccountServers() = default; // no servers
    explicit AccountServers(const PlaylistEntry &entry);

    bool isXtream() const { return m_xtream; }
    bool isEmpty() const { return m_servers.isEmpty(); }

    // Appends, for each server in the order hostList() gives them whose origin is not
    // `ownOrigin`, each address that `urls` held on entry moved onto that server: the server's
    // scheme, credentials, host, port and fragment with the address's path and query.
    void appendMoved(QStringList &urls, const QString &ownOrigin) const;

private:
    struct Server
    {
        QString origin;
        QUrl url;
        QString head; // the server's address up to where a path starts
        QString tail; // its fragment ("#..."), or nothing
    };

    bool m_xtream = false;
    QList<Server> m_servers; // those with an http or https origin
};
