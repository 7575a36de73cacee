/*
 * Keeps the playback state and the last diagnostic, and reports both to the panel. Playback
 * changes and diagnostics only update fields and restart a shared timer; when it fires,
 * reportActivity builds one body from the fields as they are then. A configuration refresh also
 * awaits reportActivity directly, without the timer.
 */
#include "app/AppController.h"
#include "app/SecureRandom.h"
#include "net/HostOrigin.h"
#include "panel/PanelPaths.h"

#include <QPointer>

namespace {

constexpr std::chrono::milliseconds activityDelay { 700 };

// QJsonObject sorts its keys by name, so the order they were written in is lost; this list names
// them in the order code, host, stage, attempt, playlist.
JsonBody diagnosticBody(const QJsonObject &diagnostic)
{
    return JsonBody::fromObject(diagnostic, { QStringLiteral("code"), QStringLiteral("host"), QStringLiteral("stage"),
                                              QStringLiteral("attempt"), QStringLiteral("playlist") });
}

} // namespace

void AppController::startPlayback(const QString &title, const QString &kind)
{
    // A new id for each start lets two plays of the same title be told apart.
    playbackId = randomHex(16);
    playbackTitle = title;
    playbackKind = kind;
    setPlaybackState(QStringLiteral("loading"));
}

void AppController::stopPlayback()
{
    playbackId.clear();
    playbackTitle.clear();
    playbackKind.clear();
    setPlaybackState(QStringLiteral("idle"));
}

void AppController::setPlaybackState(const QString &state)
{
    playbackState = state;
    scheduleActivityReport();
}

void AppController::recordDiagnostic(const QString &code, const QString &url, int attempt,
                                     const QString &playlistId, const QString &stage)
{
    // Replaces the previous diagnostic, so only the latest one is reported. The address is reduced
    // to its origin, which keeps a path, query or credentials out of the report.
    diagnostic = QJsonObject { { QStringLiteral("code"), code },
                               { QStringLiteral("host"), hostOrigin(url) },
                               { QStringLiteral("stage"), stage },
                               { QStringLiteral("attempt"), attempt },
                               { QStringLiteral("playlist"), playlistId } };
    scheduleActivityReport();
}

// A burst of changes gives one report, 700 ms after the last of them, with the state it left.
void AppController::scheduleActivityReport()
{
    if (!activityTimer) {
        activityTimer = new QTimer(this);
        activityTimer->setSingleShot(true);
        activityTimer->setTimerType(Qt::PreciseTimer);
        activityTimer->setInterval(activityDelay);
        connect(activityTimer, &QTimer::timeout, this, [this] { reportActivity(); });
    }
    // Starting a running timer begins its interval again: changes at 0, 300 and 600 ms give one
    // report at 1300 ms.
    activityTimer->start();
}

QCoro::Task<void> AppController::reportActivity()
{
    if (activityInFlight || !configured || deviceMac.isEmpty())
        co_return;
    // Set before the first suspension, so a second call made during the request returns at the
    // check above. The body is also complete by then, and later changes do not alter it.
    activityInFlight = true;
    JsonBody body;
    body.add(QStringLiteral("session"), sessionId)
        .add(QStringLiteral("state"), playbackState)
        .add(QStringLiteral("playback"), playbackId)
        .add(QStringLiteral("title"), playbackTitle)
        .add(QStringLiteral("kind"), playbackKind);
    if (diagnostic)
        body.add(QStringLiteral("diagnostic"), diagnosticBody(*diagnostic));
    const QString path = devicePath(deviceMac, QStringLiteral("/activity"));
    const QPointer<AppController> self(this);
    try {
        co_await panelRequest(path, body);
    } catch (const std::exception &) {
        // Reports are best effort: the next change or refresh sends the state of that moment.
    }
    // The controller may have been destroyed during the request, so the flag is touched only if it
    // still exists. A failed request arrives here too; otherwise one failure would block every
    // later report.
    if (self)
        activityInFlight = false;
}
