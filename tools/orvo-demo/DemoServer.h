#pragma once

#include "DemoArchive.h"
#include "DemoCatalog.h"
#include "DemoConfig.h"
#include "DemoGuide.h"
#include "DemoPanel.h"
#include "DeviceRegistry.h"
#include "HttpServer.h"
#include "MediaLibrary.h"
#include "XtreamProvider.h"

#include <memory>

namespace demo {

struct DemoOptions
{
    quint16 port = 0;
    QString dataFolder;
    QString cacheFolder;
    QByteArray configText;
    QDateTime clockStart; // when valid, the server's clock starts at this instant
};

// Every outside role the player talks to, on one port of 127.0.0.1: the panel, the Xtream
// account (whose first host is a closed port), the M3U playlist, the guides and the media.
class DemoServer
{
public:
    explicit DemoServer(DemoOptions options);
    ~DemoServer();

    // Loads the configuration and the devices, makes the media when missing, and listens.
    bool start(QString *error);
    bool prepareMedia(QString *error);
    QString base() const { return m_base; }
    QString deadHost() const { return m_deadHost; }

    Response handle(const Request &request);
    static QString describe(const Request &request, const Response &response); // one log line

private:
    Response media(const Request &request);
    Response index() const;

    DemoOptions m_options;
    const DemoCatalog &m_catalog;
    DemoConfig m_config;
    DemoGuide m_guide;
    DemoClock m_clock;
    std::unique_ptr<DeviceRegistry> m_registry;
    std::unique_ptr<DemoPanel> m_panel;
    std::unique_ptr<MediaLibrary> m_media;
    std::unique_ptr<DemoArchive> m_archive;
    std::unique_ptr<XtreamProvider> m_provider;
    std::unique_ptr<HttpServer> m_http;
    QString m_base;
    QString m_deadHost;
};

} // namespace demo
