/*
 * Passes playback events on to the application controller through a QPointer, which becomes null
 * when the controller is destroyed. Remembering the channel is the one call that runs as a
 * coroutine.
 */
#include "player/ControllerActivity.h"

#include "app/AppController.h"

#include <QCoroTask>

namespace {

// Takes its arguments by value, since the coroutine can outlive the caller's strings. An exception
// ends here, because nobody awaits the task to receive it.
QCoro::Task<void> rememberQuietly(QPointer<AppController> controller, QString itemId, QString playlistId)
{
    if (!controller)
        co_return;
    try {
        co_await controller->rememberLastChannel(itemId, playlistId);
    } catch (...) {
    }
}

} // namespace

ControllerActivity::ControllerActivity(AppController &controller)
    : m_controller(&controller)
{
}

void ControllerActivity::startPlayback(const QString &title, const QString &kind)
{
    if (m_controller)
        m_controller->startPlayback(title, kind);
}

void ControllerActivity::setPlaybackState(const QString &state)
{
    if (m_controller)
        m_controller->setPlaybackState(state);
}

void ControllerActivity::recordDiagnostic(const QString &code, const QString &url, int attempt, const QString &playlistId)
{
    if (m_controller)
        m_controller->recordDiagnostic(code, url, attempt, playlistId);
}

void ControllerActivity::stopPlayback()
{
    if (m_controller)
        m_controller->stopPlayback();
}

void ControllerActivity::rememberLastChannel(const QString &itemId, const QString &playlistId)
{
    // The returned task is dropped: a QCoro task starts at once and its coroutine carries on
    // without it.
    rememberQuietly(m_controller, itemId, playlistId);
}
