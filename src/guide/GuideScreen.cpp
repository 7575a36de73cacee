/*
 * Runs the guide screen: a load fetches the guide, has the archive filter and the search index
 * built on the thread pool, then stores the results together and shows the rows that match the
 * query. Loads and replays are coroutines on the event loop, so after each wait they check that
 * the screen still exists, and a load also that no newer one has replaced it. The service pointer
 * doubles as the identity of a load. The loading flag, the error text and the row count together
 * decide what the view shows.
 */
#include "guide/GuideScreen.h"

#include "app/AppController.h"
#include "app/ScreenStack.h"
#include "catalog/CatalogService.h"
#include "catalog/OffLoop.h"
#include "guide/ArchiveProgrammes.h"
#include "guide/ClockText.h"
#include "player/PlayerScreen.h"

#include <QPointer>

namespace {

// What the pool hands back in one piece: the guide and the index built from that same list, whose
// matches are places in it.
struct LoadedGuide
{
    GuideWithArchive guide;
    GuideSearchIndex index;
};

} // namespace

namespace {

std::shared_ptr<CatalogService> newService()
{
    // Deleted on the event loop: the last load to end may release it from inside a reply's signal.
    return std::shared_ptr<CatalogService>(new CatalogService, [](CatalogService *service) { service->deleteLater(); });
}

} // namespace

GuideScreen::GuideScreen(QObject *parent)
    : QObject(parent)
    , m_service(newService())
{
    m_messageTimer.setSingleShot(true);
    m_messageTimer.setInterval(messageDuration);
    connect(&m_messageTimer, &QTimer::timeout, this, [this] {
        m_message.clear();
        Q_EMIT messageChanged();
    });
}

GuideScreen::~GuideScreen()
{
    // Loads still in flight hold their own reference to the service; when they resume they find
    // the screen gone and end without touching it.
    m_service->close();
}

void GuideScreen::setPlaylist(const PlaylistEntry &playlist)
{
    // The first load fixes the playlist: from then on m_started makes this setter do nothing, and
    // refreshes use the same playlist.
    if (m_started || playlist == m_playlist)
        return;
    m_playlist = playlist;
    Q_EMIT playlistChanged();
}

void GuideScreen::setLiveItems(const QList<CatalogItem> &items)
{
    if (m_started)
        return;
    m_liveItems = items;
    m_archiveChannels = GuideArchiveChannels(items);
    Q_EMIT liveItemsChanged();
}

void GuideScreen::setLiveItemsValue(const QVariant &items)
{
    if (items.metaType() == QMetaType::fromType<QList<CatalogItem>>()) {
        setLiveItems(items.value<QList<CatalogItem>>());
        return;
    }
    // Through a QML property the list arrives as a sequence of items.
    QList<CatalogItem> list;
    const QVariantList values = items.toList();
    for (const QVariant &value : values) {
        // Elements of another type are skipped, so a value that is no list of items at all ends as
        // an empty list.
        if (value.metaType() == QMetaType::fromType<CatalogItem>())
            list.append(value.value<CatalogItem>());
    }
    setLiveItems(list);
}

void GuideScreen::setFindLiveItems(bool find)
{
    if (m_started || find == m_findLiveItems)
        return;
    m_findLiveItems = find;
    Q_EMIT liveItemsChanged();
}

QObject *GuideScreen::controller() const
{
    return m_controller.data();
}

void GuideScreen::setController(QObject *controller)
{
    // An object that is not an AppController casts to null and so clears the controller;
    // playReplay() then answers with a message.
    AppController *appController = qobject_cast<AppController *>(controller);
    if (appController == m_controller)
        return;
    m_controller = appController;
    Q_EMIT openersChanged();
}

void GuideScreen::setScreens(ScreenStack *screens)
{
    if (screens == m_screens)
        return;
    m_screens = screens;
    Q_EMIT openersChanged();
}

void GuideScreen::showMessage(const QString &text)
{
    m_message = text;
    // Starting a running timer restarts it, so a second message gets its full 4 seconds instead of
    // what was left of the first.
    m_messageTimer.start();
    Q_EMIT messageChanged();
}

void GuideScreen::componentComplete()
{
    reload();
}

void GuideScreen::reload()
{
    m_started = true;
    load();
}

QCoro::Task<void> GuideScreen::load()
{
    m_started = true;
    const QPointer<GuideScreen> self(this);
    // A newer load abandons the one before it: its download is aborted and its result dropped.
    m_service->close();
    m_service = newService();
    const std::shared_ptr<CatalogService> service = m_service;
    // The order of the test matters: once the screen is destroyed, m_service must not be read. For
    // a live screen, a different service means that a newer load has taken over.
    const auto current = [&] { return self && service == m_service; };
    setErrorText({});
    setLoading(true);

    if (m_findLiveItems) {
        // The live catalogue, for the channels that keep an archive; without it the guide is the
        // 24 hours alone.
        try {
            QList<CatalogItem> items = co_await service->loadCatalog(m_playlist, QStringLiteral("live"));
            if (!current())
                co_return;
            // Cleared only on success: a refresh then reuses the channels, while after a failure
            // the next refresh asks for the catalogue again.
            m_findLiveItems = false;
            m_liveItems = std::move(items);
            m_archiveChannels = GuideArchiveChannels(m_liveItems);
            Q_EMIT liveItemsChanged();
        } catch (const std::exception &) {
            if (!current())
                co_return;
        }
    }
    try {
        // Without a channel that keeps an archive, the guide is the coming 24 hours alone.
        const GuideArchiveChannels channels = m_archiveChannels;
        GuideProgrammeList programmes = co_await service->loadGuide(m_playlist, channels.maxDays());
        if (!current())
            co_return;
        // Read here rather than in the closure, so the model and its clock are used on the event
        // loop alone.
        const QDateTime now = m_model.now();
        // The search text of 40,000 programmes is built beside the event loop.
        auto indexing = runOffLoop([programmes = std::move(programmes), channels, now] {
            GuideWithArchive guide = channels.isEmpty() ? GuideWithArchive { programmes, {} }
                                                        : keepArchivedProgrammes(programmes, channels, now);
            // The index must be built before the guide is moved from in the next line.
            GuideSearchIndex index(guide.programmes);
            return LoadedGuide { std::move(guide), std::move(index) };
        });
        LoadedGuide loaded = co_await std::move(indexing);
        if (!current())
            co_return;
        // The list, its marks and its index change with no wait between them, so a query typed
        // during the load never matches one guide's index against another guide's list.
        m_programmeList = std::move(loaded.guide.programmes);
        m_archived = std::move(loaded.guide.archived);
        m_index = std::move(loaded.index);
        setErrorText({});
        showMatches();
    } catch (const std::exception &) {
        // Every failure (no guide address, an unavailable guide, a time-out, a malformed document)
        // reads the same to the viewer.
        if (!current())
            co_return;
        // The programmes of an earlier load stay stored, but the error text takes precedence over
        // them in updateContent().
        setErrorText(QString::fromUtf8(unavailableText));
    }
    // Reached after success and failure alike. An abandoned load leaves the flag alone, since it
    // now belongs to the newer load.
    if (current())
        setLoading(false);
}

void GuideScreen::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    Q_EMIT queryChanged();
    showMatches();
}

GuideScreen::Content GuideScreen::content() const
{
    return m_content;
}

void GuideScreen::showMatches()
{
    // The model gets the full list and the full marks; the query only selects places in them, so
    // typing needs no new download.
    m_model.show(m_programmeList, m_index.match(m_query), m_archived);
    updateContent();
}

void GuideScreen::updateContent()
{
    const Content before = m_content;
    // The first condition that holds wins: during the first load there are no rows, yet the view
    // shows Loading, not Empty.
    m_content = m_loading            ? Content::Loading
        : !m_errorText.isEmpty()     ? Content::Error
        : m_model.count() == 0       ? Content::Empty
                                     : Content::List;
    if (m_content != before)
        Q_EMIT contentChanged();
}

void GuideScreen::setLoading(bool loading)
{
    if (loading == m_loading)
        return;
    m_loading = loading;
    Q_EMIT loadingChanged();
    updateContent();
}

void GuideScreen::setErrorText(const QString &text)
{
    if (text == m_errorText)
        return;
    m_errorText = text;
    Q_EMIT errorTextChanged();
    updateContent();
}

void GuideScreen::activate(int row)
{
    // A row out of range is not replayable and goes to openProgramme(), which ignores it because
    // its programme is null.
    if (m_model.isReplayable(row))
        playReplay(row);
    else
        openProgramme(row);
}

QCoro::Task<void> GuideScreen::playReplay(int row)
{
    const GuideProgramme programme = m_model.programmeAt(row);
    const std::optional<CatalogItem> channel = m_archiveChannels.channelOf(programme);
    if (m_replayOpen || programme.isNull())
        co_return;
    if (!channel || !m_controller || !m_screens) {
        showMessage(QString::fromUtf8(::replayUnavailableText));
        co_return;
    }
    const QPointer<GuideScreen> self(this);
    // Asking for the archive's address may take a request (the server's time zone); a second OK
    // meanwhile opens nothing more.
    m_replayOpen = true;
    const std::shared_ptr<CatalogService> service = m_service;
    std::optional<CatalogItem> replay;
    try {
        // A failure leaves replay empty, so it ends in the same message as an archive that gives
        // no item.
        replay = co_await ::openReplay(*service, *channel, programme);
    } catch (const std::exception &) { }
    if (!self)
        co_return;
    // Read again after the wait, since either object may have been replaced or destroyed
    // meanwhile.
    const QPointer<AppController> controller = m_controller;
    const QPointer<ScreenStack> screens = m_screens;
    if (!replay || !controller || !screens) {
        m_replayOpen = false;
        showMessage(QString::fromUtf8(::replayUnavailableText));
        co_return;
    }
    // The player lives in the coroutine's frame, so it exists until present() has ended, even if
    // the guide screen goes first.
    PlayerScreen player(*controller, *replay, { *replay });
    player.setReplayOf(*channel, programme);
    Q_EMIT replayOpened();
    co_await PlayerScreen::present(screens, player);
    if (!self)
        co_return;
    // Until here the flag has turned away further replays; a path that leaves the screen alive
    // must clear it, or no replay could open again.
    m_replayOpen = false;
    Q_EMIT replayClosed();
}

void GuideScreen::openProgramme(int row)
{
    const GuideProgramme programme = m_model.programmeAt(row);
    if (programme.isNull())
        return;
    // The dialog keeps its own copy of the texts, so a refresh that replaces the list does not
    // change an open dialog.
    m_programmeTitle = programme.title();
    m_programmeText = programmeDetails(programme);
    m_programmeOpen = true;
    Q_EMIT programmeChanged();
    // Time has passed since the rows were drawn, so the on-the-air marks are brought up to date on
    // opening and again on closing.
    m_model.redraw();
}

void GuideScreen::closeProgramme()
{
    if (!m_programmeOpen)
        return;
    m_programmeOpen = false;
    Q_EMIT programmeChanged();
    m_model.redraw();
}

QString GuideScreen::programmeDetails(const GuideProgramme &programme)
{
    QString text = programme.channelName() + QLatin1Char('\n') + clockText(programme.start()) + QStringLiteral(" – ")
        + clockText(programme.stop());
    const QString description = programme.description();
    // Without a description the text ends after the times, with no blank line left hanging.
    if (!description.isEmpty())
        text += QStringLiteral("\n\n") + description;
    return text;
}
