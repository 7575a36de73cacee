#pragma once

#include "AwaitTask.h"
#include "MediaServer.h"
#include "TestMedia.h"
#include "app/AppController.h"
#include "app/PreferenceStore.h"

#include "support/TemporaryProfile.h"

#include <memory>

// What the tests of the player screen with real playback share: a temporary profile, the media
// made by ffmpeg with their server on 127.0.0.1, and a fresh controller with loaded preferences.
class PlaybackFixture
{
public:
    // In initTestCase: false when ffmpeg could not make the media (see `error`).
    bool prepare()
    {
        m_profile = std::make_unique<TemporaryProfile>();
        m_media = std::make_unique<TestMedia>();
        if (!m_media->isReady())
            return false;
        m_server = std::make_unique<MediaServer>(m_media->folder());
        return true;
    }
    QString error() const { return m_media ? m_media->error() : QString(); }

    // In init: a controller of its own for each test function.
    std::unique_ptr<AppController> makeController()
    {
        auto controller = std::make_unique<AppController>();
        controller->prefs = std::make_unique<PreferenceStore>();
        if (awaitTask(controller->prefs->load()))
            qFatal("the preferences did not load");
        m_server->clearRequests();
        return controller;
    }

    MediaServer &server() const { return *m_server; }
    // The address of one of the media files.
    QString media(const QString &name) const { return m_server->url(QStringLiteral("/media/") + name); }

private:
    std::unique_ptr<TemporaryProfile> m_profile;
    std::unique_ptr<TestMedia> m_media;
    std::unique_ptr<MediaServer> m_server;
};
