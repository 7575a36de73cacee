#pragma once

#include "DemoCatalog.h"
#include "DemoGuide.h"
#include "HttpMessage.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

namespace demo {

class DemoArchive;
class MediaLibrary;

// The demo account on an Xtream-style server: "/player_api.php" with its actions, "/xmltv.php"
// (gzip), the stream addresses /live/, /movie/ and /series/ with the account's credentials, and
// /timeshift/ for the programmes of the channels with an archive.
class XtreamProvider
{
public:
    struct Account
    {
        QString username;
        QString password;
        QDateTime expires;
    };

    XtreamProvider(const DemoCatalog &catalog, const DemoGuide &guide, const MediaLibrary &media,
        const DemoArchive &archive, const DemoClock &clock, Account account, QString base);

    bool handles(const Request &request) const;
    Response handle(const Request &request) const;

private:
    Response playerApi(const Request &request) const;
    Response stream(const Request &request) const;
    QString logo(const QString &slug) const;
    bool signedIn(const QString &username, const QString &password) const;

    QJsonObject accountInfo() const;
    QJsonArray categories(const QList<Category> &list) const;
    QJsonArray liveStreams(const QString &category) const;
    QJsonArray vodStreams(const QString &category) const;
    QJsonArray seriesList(const QString &category) const;
    QJsonObject seriesInfo(const QString &seriesId) const;
    QJsonObject vodInfo(const QString &vodId) const;

    const DemoCatalog &m_catalog;
    const DemoGuide &m_guide;
    const MediaLibrary &m_media;
    const DemoArchive &m_archive;
    const DemoClock &m_clock;
    Account m_account;
    QString m_base;
};

} // namespace demo
