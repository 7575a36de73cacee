/*
 * Drives the home screen: it loads the catalog of the selected playlist and section, keeps it as
 * an index, and shows the rows that pass the category, search and filter. A controller must be set
 * before start, which registers a listener and runs the first playlistCheck. From there a changed
 * playlist set leads to load, then setIndex and redraw, while other changes only redraw. Loads are
 * coroutines that can overlap, so a generation number decides which one may still touch the state.
 * A finished load may also arm a timer that reopens the last live channel.
 */
#include "library/HomeScreen.h"

#include "app/AppController.h"
#include "catalog/CatalogService.h"
#include "library/PlaylistChoice.h"
#include "library/VisibleItems.h"

#include <QCryptographicHash>
#include <QGuiApplication>

namespace {

const QStringList sectionKeys { QStringLiteral("live"), QStringLiteral("vod"), QStringLiteral("series"),
    QStringLiteral("radio") };
const QStringList filterKeys { QStringLiteral("all"), QStringLiteral("favorites"),
    QStringLiteral("history") };

} // namespace

HomeScreen::HomeScreen(QObject *parent)
    : QObject(parent)
    , m_service(new CatalogService)
    , m_clock([] { return QDateTime::currentDateTimeUtc(); })
    , m_index(std::make_unique<LibraryIndex>())
{
    m_categories.setStringList({ QStringLiteral("Todos") });
    m_resumeTimer.setInterval(resumeInterval);
    m_messageTimer.setSingleShot(true);
    m_messageTimer.setInterval(messageDuration);
    connect(&m_messageTimer, &QTimer::timeout, this, [this] {
        m_message.clear();
        Q_EMIT messageChanged();
    });
    if (auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(application, &QGuiApplication::applicationStateChanged, this,
            &HomeScreen::applicationStateChanged);
}

HomeScreen::~HomeScreen()
{
    // Set before the calls below, since they can resume waiting work while this destructor is
    // still running.
    m_disposed = true;
    m_resumeTimer.stop();
    if (m_controller)
        m_controller->removeListener(m_listener);
    // Work waiting on a dialog resumes now, finds the screen gone and stops.
    m_pinDialog.cancel();
    if (m_paymentDialog)
        m_paymentDialog->close();
    // The service outlives the screen until the event loop deletes it, so its callback is dropped
    // first.
    m_service->onHostStatus = nullptr;
    // Aborted requests end their awaits; the service itself goes once the event loop turns.
    m_service->close();
    m_service->deleteLater();
}

void HomeScreen::setController(QObject *controller)
{
    setController(qobject_cast<AppController *>(controller));
}

void HomeScreen::setController(AppController *controller)
{
    // The controller is fixed once start has run, because the listener is registered on that one
    // and the destructor removes it from there.
    if (controller == m_controller || m_started)
        return;
    m_controller = controller;
    m_pinDialog.setController(controller);
    delete m_paymentDialog;
    m_paymentDialog = new PaymentRequestDialog(controller, this);
    Q_EMIT controllerChanged();
}

QObject *HomeScreen::controller() const
{
    return m_controller;
}

void HomeScreen::setClock(std::function<QDateTime()> clock)
{
    // Copied here and moved on the next line, so the screen and the PIN dialog read the same
    // clock.
    m_clock = clock;
    m_pinDialog.setClock(std::move(clock));
}

void HomeScreen::start()
{
    if (m_started || !m_controller)
        return;
    m_started = true;
    m_listener = m_controller->addListener(this, [this] { playlistCheck(); });
    QPointer<HomeScreen> self(this);
    m_service->onHostStatus = [self](const QString &code, const QString &origin, int attempt) {
        if (!self || !self->alive() || !self->m_controller)
            return;
        self->m_controller->recordDiagnostic(
            code, origin, attempt, self->m_selectedPlaylistId.value_or(QString()), QStringLiteral("catalog"));
    };
    playlistCheck();
}

void HomeScreen::playlistCheck()
{
    if (!m_controller)
        return;
    const QString signature = playlistsSignature(m_controller->playlists);
    // An unchanged signature means the notification concerned something else, such as favorites or
    // the adult lock, so filtering the loaded index again is enough and no request is made.
    if (signature == m_playlistsSignature) {
        redraw();
        return;
    }
    m_playlistsSignature = signature;
    m_selectedPlaylistId
        = reselectPlaylist(m_controller->playlists, m_selectedPlaylistId, m_controller->lastPlaylistId);
    load();
}

QCoro::Task<void> HomeScreen::load()
{
    // Each load takes the next number. If load 4 is still awaiting when load 5 starts, current()
    // is false for load 4 when it resumes, and its items or error are dropped.
    const int generation = ++m_loadGeneration;
    const std::optional<PlaylistEntry> entry = playlistWithId(
        m_controller ? m_controller->playlists : QList<PlaylistEntry>(), m_selectedPlaylistId);
    // With no playlist selected the screen is emptied without a request. The number was already
    // raised, so a load still under way cannot fill it again.
    if (!entry) {
        setIndex({});
        m_errorText.reset();
        m_loading = false;
        redraw();
        Q_EMIT loadFinished(generation);
        co_return;
    }
    m_loading = true;
    m_errorText.reset();
    // The new catalog may lack the category chosen before, so the choice goes back to the entry
    // for all.
    m_selectedCategory = QStringLiteral("Todos");
    redraw();

    QPointer<HomeScreen> self(this);
    const auto current
        = [self, generation] { return self && self->alive() && self->m_loadGeneration == generation; };
    try {
        QList<CatalogItem> loaded = co_await m_service->loadCatalog(*entry, m_section);
        if (current()) {
            setIndex(std::move(loaded));
            redraw();
            co_await checkExpiry(*entry);
            // Checked again because another load may have started, or the screen gone, during the
            // expiry check.
            if (current())
                maybeResume(generation);
        }
    } catch (...) {
        // Whatever the cause, the viewer reads the one message; the cause went to the panel.
        if (current()) {
            m_errorText = loadFailureText;
            setIndex({});
        }
    }
    if (current()) {
        m_loading = false;
        redraw();
        Q_EMIT loadFinished(generation);
    }
}

void HomeScreen::setIndex(QList<CatalogItem> items)
{
    auto fresh = std::make_unique<LibraryIndex>(std::move(items));
    // The model is pointed at the new index, with no rows, before the old index is destroyed by
    // the move below. The other order would leave it holding a dangling pointer in between.
    m_itemModel.show(fresh.get(), {}, m_controller ? &m_controller->favorites : nullptr);
    m_index = std::move(fresh);
    m_categories.setStringList(m_index->categoryList());
}

void HomeScreen::redraw()
{
    VisibleQuery query;
    query.category = m_selectedCategory;
    query.search = m_searchText;
    query.filter = m_filter;
    if (m_controller) {
        query.adultUnlocked = m_controller->adultUnlocked;
        query.favorites = &m_controller->favorites;
        query.history = &m_controller->history;
    }
    m_itemModel.show(m_index.get(), visibleRows(*m_index, query), query.favorites);
    Q_EMIT stateChanged();
}

void HomeScreen::maybeResume(int generation)
{
    if (!m_controller)
        return;
    const AppController &controller = *m_controller;
    // Resuming is tried only until one attempt is marked on the controller, and only in the live
    // section of the playlist used last.
    if (controller.resumeAttempted || !controller.resumeOnLaunch || m_section != u"live"
        || m_selectedPlaylistId != controller.lastPlaylistId || controller.lastChannelId.isEmpty())
        return;
    for (qsizetype row = 0; row < m_index->size(); ++row) {
        const CatalogItem &item = m_index->item(row);
        if (item.kind() != u"live")
            continue;
        // The stored channel id is compared as the lower-case hex SHA-256 of the item's id, so the
        // ids have to be hashed one by one until one matches.
        const QByteArray digest
            = QCryptographicHash::hash(m_index->id(row).toUtf8(), QCryptographicHash::Sha256).toHex();
        if (QLatin1StringView(digest) != controller.lastChannelId)
            continue;
        m_resumeTimer.stop();
        // Removes the connection made by an earlier load; otherwise one timeout would run a tick
        // for each of them.
        m_resumeTimer.disconnect();
        // The item is captured by value, as the index it came from may be replaced before the
        // timer fires.
        connect(&m_resumeTimer, &QTimer::timeout, this,
            [this, generation, item] { resumeTick(generation, item); });
        m_resumeTimer.start();
        return;
    }
}

void HomeScreen::resumeTick(int generation, const CatalogItem &item)
{
    // A newer load or an attempt already made ends the wait for good, whereas a covered screen
    // leaves the timer running to try again.
    if (!alive() || !m_controller || m_loadGeneration != generation || m_controller->resumeAttempted) {
        m_resumeTimer.stop();
        return;
    }
    // A dialog or another screen above the home screen: wait for it to go.
    if (!m_onTop)
        return;
    m_resumeTimer.stop();
    // Marked before the item opens, so a later load finds the attempt made and does not arm the
    // timer again.
    m_controller->resumeAttempted = true;
    openItem(item);
}

void HomeScreen::applicationStateChanged(Qt::ApplicationState state)
{
    // Any state but active locks, including inactive, where the window may still be visible.
    if (state != Qt::ApplicationActive && m_controller)
        m_controller->lock();
}

int HomeScreen::sectionIndex() const
{
    return int(sectionKeys.indexOf(m_section));
}

int HomeScreen::selectedCategoryIndex() const
{
    // Gives -1 when the selected category is not in the list.
    return int(m_categories.stringList().indexOf(m_selectedCategory));
}

void HomeScreen::setSearchText(const QString &text)
{
    if (text == m_searchText)
        return;
    m_searchText = text;
    // Searching filters the index already in memory; the catalog is not requested again.
    redraw();
}

void HomeScreen::setFilter(const QString &filter)
{
    if (filter == m_filter || !filterKeys.contains(filter))
        return;
    m_filter = filter;
    redraw();
}

QString HomeScreen::contentState() const
{
    // The order sets the precedence: loading hides an earlier error, and an error hides the rows.
    // With neither, the rows decide between grid and empty.
    if (m_loading)
        return QStringLiteral("loading");
    if (m_errorText)
        return QStringLiteral("error");
    if (!m_itemModel.rows().empty())
        return QStringLiteral("grid");
    return QStringLiteral("empty");
}

QString HomeScreen::emptyTitle() const
{
    return hasPlaylists() ? QStringLiteral("Sem resultados")
                          : QStringLiteral("À espera da tua primeira lista");
}

QString HomeScreen::emptyText() const
{
    return hasPlaylists() ? QStringLiteral("Muda a categoria, a pesquisa ou o filtro de favoritos.")
                          : QStringLiteral("Atribui uma lista a este MAC no painel.");
}

bool HomeScreen::hasPlaylists() const
{
    return m_controller && !m_controller->playlists.isEmpty();
}

QStringList HomeScreen::playlistNames() const
{
    QStringList names;
    if (m_controller) {
        for (const PlaylistEntry &entry : std::as_const(m_controller->playlists))
            names.append(jsonText(entry.value(QLatin1String("name"))));
    }
    return names;
}

int HomeScreen::selectedPlaylistIndex() const
{
    if (!m_controller || !m_selectedPlaylistId)
        return -1;
    const QList<PlaylistEntry> &playlists = m_controller->playlists;
    for (qsizetype i = 0; i < playlists.size(); ++i) {
        // The position is looked up by id on each call, so it stays right when the playlists are
        // reordered. Without a match the result is -1.
        if (jsonText(playlists.at(i).value(QLatin1String("id"))) == *m_selectedPlaylistId)
            return int(i);
    }
    return -1;
}

QString HomeScreen::deviceMac() const
{
    return m_controller ? m_controller->deviceMac : QString();
}

QList<CatalogItem> HomeScreen::visibleItems() const
{
    QList<CatalogItem> visible;
    visible.reserve(qsizetype(m_itemModel.rows().size()));
    // The model's rows are positions in m_index, already filtered, so the result follows the order
    // on screen.
    for (const quint32 row : m_itemModel.rows())
        visible.append(m_index->item(row));
    return visible;
}

void HomeScreen::setOnTop(bool onTop)
{
    if (onTop == m_onTop)
        return;
    m_onTop = onTop;
    Q_EMIT onTopChanged();
}

void HomeScreen::selectSection(const QString &key)
{
    if (!sectionKeys.contains(key))
        return;
    // Choosing the current section again is not skipped: it starts a fresh load.
    m_section = key;
    load();
}

void HomeScreen::selectPlaylist(int index)
{
    if (!m_controller || index < 0 || index >= m_controller->playlists.size())
        return;
    // The id is kept rather than the index, which would point at another playlist once the list
    // changes.
    m_selectedPlaylistId = jsonText(m_controller->playlists.at(index).value(QLatin1String("id")));
    load();
}
