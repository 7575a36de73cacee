#pragma once

#include "app/AppController.h"
#include "library/EpisodeListScreen.h"
#include "library/ItemOpenerHost.h"
#include "net/Failure.h"
#include "platform/DeviceChannel.h"

#include <QObject>
#include <QPair>
#include <QTimer>

#include <QCoroTimer>

#include <functional>

// A host channel that records every call and answers as the test says.
class ScriptedChannel : public DeviceChannel
{
public:
    QVariant answer;
    bool fails = false;
    bool neverAnswers = false;
    QList<QPair<QString, QVariantMap>> calls;

    QCoro::Task<QVariant> call(QString method, QVariantMap arguments = {}) override
    {
        calls.append({ method, arguments });
        if (neverAnswers) {
            QTimer never;
            never.start(std::chrono::hours(1));
            co_await never;
        }
        if (fails)
            throw Failure(QStringLiteral("method not implemented"));
        co_return answer;
    }
};

// The home screen as `openItem` sees it: every request is logged, every answer is the test's.
class FakeHomeScreen : public QObject, public ItemOpenerHost
{
public:
    explicit FakeHomeScreen(AppController &controller)
        : m_controller(controller)
    {
    }

    QStringList log;
    QStringList messages;
    QList<CatalogItem> visible;
    QStringList protectedIds;
    bool unlockAnswer = true;
    bool unmountOnUnlock = false;
    bool unmountOnEpisodes = false;
    bool mounted = true;
    bool loading = false;
    QList<CatalogItem> episodes;
    QString episodeFailure;
    int episodeLoads = 0;
    QList<QList<CatalogItem>> playerLists;
    std::function<void(EpisodeListScreen &)> onEpisodeList;

    QObject *screenObject() override { return this; }
    bool isMounted() const override { return mounted; }
    AppController &controller() override { return m_controller; }
    void cancelResumeTimer() override { log.append(QStringLiteral("cancelResumeTimer")); }
    bool isProtected(const CatalogItem &item) const override { return protectedIds.contains(item.id()); }

    QCoro::Task<bool> requestUnlock() override
    {
        log.append(QStringLiteral("unlock"));
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        if (unmountOnUnlock)
            mounted = false;
        co_return unlockAnswer;
    }

    void selectCategory(const QString &category) override { log.append(QStringLiteral("category ") + category); }
    QList<CatalogItem> visibleItems() const override { return visible; }

    QCoro::Task<void> recordHistory(QString itemId) override
    {
        log.append(QStringLiteral("history ") + itemId);
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    }

    void setLoading(bool on) override
    {
        loading = on;
        log.append(on ? QStringLiteral("loading on") : QStringLiteral("loading off"));
    }

    QCoro::Task<QList<CatalogItem>> loadEpisodes(CatalogItem series) override
    {
        ++episodeLoads;
        log.append(QStringLiteral("episodes ") + series.id());
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        if (unmountOnEpisodes)
            mounted = false;
        if (!episodeFailure.isEmpty())
            throw Failure(episodeFailure);
        co_return episodes;
    }

    QCoro::Task<void> openPlayer(CatalogItem item, QList<CatalogItem> itemList) override
    {
        log.append(QStringLiteral("player ") + item.id());
        playerLists.append(itemList);
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    }

    QCoro::Task<void> openEpisodeList(EpisodeListScreen &screen) override
    {
        log.append(QStringLiteral("episode list"));
        if (onEpisodeList)
            onEpisodeList(screen);
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        screen.close();
    }

    void showMessage(const QString &text) override { messages.append(text); }
    void redraw() override { log.append(QStringLiteral("redraw")); }

private:
    AppController &m_controller;
};
