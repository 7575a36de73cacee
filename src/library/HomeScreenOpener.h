#pragma once

#include "library/ItemOpenerHost.h"

class HomeScreen;

// The home screen as the place items are opened from: its PIN dialog, its progress indicator,
// its catalogue service, and the screen stack the player and the episode list are shown on.
class HomeScreenOpener : public ItemOpenerHost
{
public:
    explicit HomeScreenOpener(HomeScreen &home) : m_home(home) {}

    QObject *screenObject() override;
    bool isMounted() const override;
    AppController &controller() override;
    void cancelResumeTimer() override;
    bool isProtected(const CatalogItem &item) const override;
    QCoro::Task<bool> requestUnlock() override;
    void selectCategory(const QString &category) override;
    QList<CatalogItem> visibleItems() const override;
    QCoro::Task<void> recordHistory(QString itemId) override;
    void setLoading(bool loading) override;
    QCoro::Task<QList<CatalogItem>> loadEpisodes(CatalogItem series) override;
    QCoro::Task<void> openPlayer(CatalogItem item, QList<CatalogItem> itemList) override;
    QCoro::Task<void> openEpisodeList(EpisodeListScreen &screen) override;
    void showMessage(const QString &text) override;
    void redraw() override;

private:
    HomeScreen &m_home;
};
