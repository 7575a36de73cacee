// The controller's viewer lists: favourites and history, written whole after every change.
#include "app/AppController.h"
#include "app/HistoryList.h"

QCoro::Task<void> AppController::toggleFavorite(QString itemId)
{
    if (!favorites.remove(itemId))
        favorites.insert(itemId);
    co_await writeFavorites();
    notifyListeners();
}

QCoro::Task<void> AppController::recordHistory(QString itemId)
{
    history = historyWithRecord(history, itemId, historyLimit);
    co_await writeHistory();
}
