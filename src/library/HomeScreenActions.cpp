// What the home screen does when the viewer acts: categories, tiles, stars, app-bar actions,
// and the expiring-list check after a load.
#include "library/HomeScreen.h"

#include "app/AppController.h"
#include "catalog/CatalogService.h"
#include "catalog/ChannelNumbers.h"
#include "library/ContentProtection.h"
#include "library/ExpiryNotice.h"
#include "library/ItemOpener.h"
#include "library/PlaylistChoice.h"

namespace {

// A failed write keeps the list as changed in memory; the next change writes it again.
QCoro::Task<void> toggleFavoriteQuietly(QPointer<AppController> controller, QString id)
{
    // The coroutine holds its own copies of the pointer and the id, so it can outlive the call
    // from toggleFavoriteRow, which drops the task.
    if (!controller)
        co_return;
    try {
        co_await controller->toggleFavorite(id);
    } catch (...) {
        // The controller may have gone during the wait, so the pointer is tested again before it
        // is used.
        if (controller)
            controller->notifyListeners();
    }
}

} // namespace

void HomeScreen::chooseCategory(const QString &name)
{
    selectCategory(name);
}

QCoro::Task<void> HomeScreen::selectCategory(QString name)
{
    QPointer<HomeScreen> self(this);
    if (isAdultCategory(name)) {
        if (!m_controller)
            co_return;
        const bool unlocked = co_await requestUnlock(m_pinDialog, *m_controller);
        if (!unlocked)
            co_return;
    }
    // The screen may be destroyed during the PIN wait, so self is tested before alive(), which
    // reads a member.
    if (!self || !alive())
        co_return;
    m_selectedCategory = name;
    redraw();
}

void HomeScreen::openRow(int row)
{
    if (row < 0 || size_t(row) >= m_itemModel.rows().size())
        return;
    // rows() translates the grid row into a position in the index, since the grid may show only
    // some of the items.
    openItem(m_index->item(m_itemModel.rows()[size_t(row)]));
}

int HomeScreen::rowOfChannelNumber(int number) const
{
    // Zero and negatives are refused before the cast below, which would turn -1 into 4294967295.
    if (m_section != u"live" || number <= 0)
        return -1;
    return int(ChannelNumbers::rowOf(visibleItems(), quint32(number)));
}

QCoro::Task<void> HomeScreen::openItem(CatalogItem item)
{
    if (!m_controller)
        co_return;
    co_await ::openItem(m_opener, std::move(item));
}

void HomeScreen::toggleFavoriteRow(int row)
{
    if (row < 0 || size_t(row) >= m_itemModel.rows().size())
        return;
    toggleFavoriteQuietly(m_controller, m_index->id(m_itemModel.rows()[size_t(row)]));
}

void HomeScreen::refresh()
{
    refreshAndLoad();
}

QCoro::Task<void> HomeScreen::refreshAndLoad()
{
    QPointer<HomeScreen> self(this);
    if (m_controller)
        co_await m_controller->refreshConfiguration();
    if (self && alive())
        load();
}

void HomeScreen::showMessage(const QString &text)
{
    m_message = text;
    Q_EMIT messageChanged();
    // Starting a timer that already runs restarts it, so a second message gets its full time.
    m_messageTimer.start();
}

QCoro::Task<void> HomeScreen::checkExpiry(PlaylistEntry entry)
{
    const QString id = jsonText(entry.value(QLatin1String("id")));
    if (m_checkedPlaylistIds.contains(id))
        co_return;
    // Marked before the wait, so an overlapping call for the same playlist stops above and a
    // failed check is not repeated.
    m_checkedPlaylistIds.insert(id);
    QPointer<HomeScreen> self(this);
    try {
        const std::optional<QDateTime> end = co_await m_service->accountExpiry(entry);
        if (!end || !self || !alive() || !m_paymentDialog)
            co_return;
        // Negative once the end date has passed; the division below drops the part second, so
        // 90500 ms becomes 90.
        const qint64 remaining = m_clock().msecsTo(*end);
        if (!ExpiryNotice::isDue(remaining))
            co_return;
        co_await m_paymentDialog->show(entry, remaining / 1000);
    } catch (...) {
        // The notice is a courtesy: any failure skips it until the screen is made again.
    }
}
