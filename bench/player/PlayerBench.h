#pragma once

// What the player benchmarks share: a headless player screen over real libmpv, its preferences
// loaded, and the resident memory of this process.
#include "app/AppController.h"
#include "app/PreferenceStore.h"
#include "player/MpvMediaEngine.h"
#include "player/PlayerScreen.h"

#include <QFile>
#include <QTest>

namespace playerbench {

inline long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

inline CatalogItem channel(const QString &id, const QString &url)
{
    CatalogItem::Fields fields;
    fields.id = id;
    fields.title = id;
    fields.url = url;
    fields.kind = QStringLiteral("live");
    return CatalogItem(fields);
}

inline MediaEngineConfig headlessConfig()
{
    MediaEngineConfig config;
    config.videoOutput = QStringLiteral("null");
    config.audioOutput = QStringLiteral("null");
    return config;
}

inline PlayerScreen::Options headless()
{
    PlayerScreen::Options options;
    options.engine = std::make_unique<MpvMediaEngine>(headlessConfig());
    return options;
}

inline bool firstFrame(PlayerScreen &screen)
{
    return screen.isPlaying() && !screen.isBuffering() && screen.position() > 0;
}

// The controller a player screen needs, with its preferences loaded. False when they never load.
inline bool loadPreferences(AppController &controller)
{
    controller.prefs = std::make_unique<PreferenceStore>();
    bool loaded = false;
    auto load = [](PreferenceStore &prefs, bool &done) -> QCoro::Task<void> {
        co_await prefs.load();
        done = true;
    }(*controller.prefs, loaded);
    return QTest::qWaitFor([&] { return loaded; }, 5000);
}

} // namespace playerbench
