#pragma once

#include "app/AppController.h"
#include "platform/DeviceChannel.h"
#include "support/AwaitTask.h"
#include "support/RecordingHttpServer.h"
#include "support/TemporaryProfile.h"

#include <QJsonArray>
#include <QFile>
#include <QSettings>

// A host that answers "stableIdentity" with a fixed value (or nothing) and "isTV" with false.
class FixedDeviceChannel : public DeviceChannel
{
public:
    explicit FixedDeviceChannel(QVariant identity = {})
        : m_identity(std::move(identity))
    {
    }
    QCoro::Task<QVariant> call(QString method, QVariantMap) override
    {
        if (method == QLatin1String("stableIdentity"))
            co_return m_identity;
        co_return QVariant(false);
    }

private:
    QVariant m_identity;
};

inline QJsonObject playlist(const QString &id)
{
    return QJsonObject { { QStringLiteral("id"), id },
                         { QStringLiteral("name"), QString(QStringLiteral("Lista ") + id) },
                         { QStringLiteral("type"), QStringLiteral("m3u") },
                         { QStringLiteral("url"), QString(QStringLiteral("http://127.0.0.1:1/") + id + QStringLiteral(".m3u")) } };
}

inline QJsonObject configurationWith(const QStringList &playlistIds)
{
    QJsonArray list;
    for (const QString &id : playlistIds)
        list.append(playlist(id));
    return QJsonObject { { QStringLiteral("playlists"), list } };
}

// A profile, a recording panel and a controller pointed at it. `start()` runs the real start-up
// (which registers and fetches the first configuration); `prepare()` only loads what a refresh
// needs, so a test can drive refreshes itself.
struct PanelFixture
{
    explicit PanelFixture(QVariant hostIdentity = {})
    {
        // Qt keeps the settings location of the first use for the whole process: one profile
        // serves every fixture, emptied each time.
        {
            QSettings settings(QStringLiteral("Orvo"), QStringLiteral("OrvoPlayer"));
            settings.clear();
            settings.setValue(QStringLiteral("server"), panel.url().toString());
            settings.sync();
        }
        QFile::remove(SecureStore::defaultFallbackFile());
        panel.answer(QStringLiteral("/api/device/register"), RecordingHttpServer::Answer::json(QJsonObject {}));
        // Every device path, whatever the identifier: answered by what its last segment names.
        panel.handle(QStringLiteral("/api/device/*"), [this](const RecordingHttpServer::Request &request) {
            if (request.path.endsWith(QLatin1String("/config")))
                return configAnswer;
            if (request.path.endsWith(QLatin1String("/activity")))
                return activityAnswer;
            return otherAnswer;
        });
        controller = std::make_unique<AppController>(std::make_unique<FixedDeviceChannel>(std::move(hostIdentity)));
    }

    void answerConfiguration(const QJsonObject &configuration)
    {
        configAnswer = RecordingHttpServer::Answer::json(configuration);
    }
    QList<RecordingHttpServer::Request> requestsEndingWith(const QString &suffix) const
    {
        QList<RecordingHttpServer::Request> matching;
        for (const auto &request : panel.requests()) {
            if (request.path.endsWith(suffix))
                matching.append(request);
        }
        return matching;
    }

    QString configPath() const { return devicePathOf(QStringLiteral("/config")); }
    QString activityPath() const { return devicePathOf(QStringLiteral("/activity")); }
    QString devicePathOf(const QString &suffix) const
    {
        return QStringLiteral("/api/device/") + QString(controller->deviceMac).replace(QLatin1Char(':'), QStringLiteral("%3A")) + suffix;
    }

    bool start() { return awaitTask(controller->initialize()).ok(); }
    bool refresh(bool registerDevice = false) { return awaitTask(controller->refreshConfiguration(registerDevice)).ok(); }

    static TemporaryProfile &profile()
    {
        static TemporaryProfile shared;
        return shared;
    }

    TemporaryProfile &m_profile = profile();
    RecordingHttpServer panel;
    RecordingHttpServer::Answer configAnswer = RecordingHttpServer::Answer::json(configurationWith({ QStringLiteral("p1") }));
    RecordingHttpServer::Answer activityAnswer = RecordingHttpServer::Answer::json(QJsonObject {});
    RecordingHttpServer::Answer otherAnswer = RecordingHttpServer::Answer::json(QJsonObject {});
    std::unique_ptr<AppController> controller;
};
