#pragma once

#include "catalog/CatalogItem.h"

#include <QList>
#include <QString>

#include <QCoroTask>

class AppController;
class EpisodeListScreen;
class QObject;

// What opening an item needs from the screen it is opened from (the home screen). Every
// awaiting operation may outlive the screen: `openItem` re-checks `screenObject` after each wait.
class ItemOpenerHost
{
public:
    virtual ~ItemOpenerHost() = default;

    // The screen as a QObject: once it is destroyed nothing else is asked of the host.
    virtual QObject *screenObject() = 0;
    // False once the screen has left the window (it may still exist).
    virtual bool isMounted() const = 0;
    virtual AppController &controller() = 0;

    // The last-channel resume waits no longer.
    virtual void cancelResumeTimer() = 0;
    virtual bool isProtected(const CatalogItem &item) const = 0;
    // The parental PIN dialog; true when protected content may be shown.
    virtual QCoro::Task<bool> requestUnlock() = 0;
    // Selects the category and redraws.
    virtual void selectCategory(const QString &category) = 0;
    // The items the screen shows at this moment, in their order (search and filters applied).
    virtual QList<CatalogItem> visibleItems() const = 0;
    virtual QCoro::Task<void> recordHistory(QString itemId) = 0;
    // The screen's progress indicator (the flag catalogue loads use).
    virtual void setLoading(bool loading) = 0;
    // The screen's own catalogue service, so each attempt is reported like a catalogue load's.
    virtual QCoro::Task<QList<CatalogItem>> loadEpisodes(CatalogItem series) = 0;
    // Show a screen over this one and end when the viewer has closed it.
    virtual QCoro::Task<void> openPlayer(CatalogItem item, QList<CatalogItem> itemList) = 0;
    virtual QCoro::Task<void> openEpisodeList(EpisodeListScreen &screen) = 0;
    // The one-line message bar at the bottom of the screen.
    virtual void showMessage(const QString &text) = 0;
    virtual void redraw() = 0;
};
