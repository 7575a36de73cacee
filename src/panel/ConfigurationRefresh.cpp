/*
 * Brings the controller up to date with the panel: registers the device when needed, fetches its
 * configuration, applies what could be read and then sends an activity report. The steps run in
 * sequence under the busy flag, so refreshes do not overlap. Any failure on the way lands in one
 * handler that sets lastError, while members already applied stay applied. After each await the
 * controller's existence is checked before its fields are used again.
 */
#include "app/AppController.h"
#include "net/Failure.h"
#include "panel/PanelAnswer.h"
#include "panel/PanelPaths.h"
#include "vpn/VpnController.h"

#include <QJsonDocument>
#include <QPointer>

namespace {

const QString refreshFailedText = QStringLiteral(
    "Não foi possível ligar ao servidor. Confirma o endereço e a ligação à Internet.");

} // namespace

QCoro::Task<void> AppController::refreshConfiguration(bool registerDevice)
{
    // Checked and set without an await in between, so two calls on the event loop cannot both get
    // past this point.
    if (busy || panelUrl.isEmpty() || !ready)
        co_return;
    busy = true;
    notifyListeners();
    // The controller lives for the whole run; the guard only matters to a controller that a test
    // destroys while a request is in flight.
    const QPointer<AppController> self(this);

    try {
        // Until a configuration has been read once, every refresh registers first; afterwards only
        // a caller that asks for it does.
        if (registerDevice || !configured) {
            JsonBody registration;
            registration.add(QStringLiteral("mac"), deviceMac).add(QStringLiteral("secret"), deviceSecret);
            if (!recoveryKey.isEmpty())
                registration.add(QStringLiteral("recoveryKey"), recoveryKey);
            registration.add(QStringLiteral("platform"), QStringLiteral("Windows"))
                .add(QStringLiteral("version"), QStringLiteral("1.0.19"));
            const QString registerPath = QStringLiteral("/api/device/register");
            const QJsonValue answer = co_await panelRequest(registerPath, registration);
            if (!self)
                co_return;
            if (!answer.isObject())
                throw Failure(QStringLiteral("registration answer is not an object"));
            const QJsonValue answeredMac = answer.toObject().value(QStringLiteral("mac"));
            co_await adoptDeviceMac(answeredMac);
            if (!self)
                co_return;
        }

        // Built after adoptDeviceMac has finished, so the path uses whatever deviceMac holds then;
        // an earlier path would miss a change made there.
        const QString configPath = devicePath(deviceMac, QStringLiteral("/config"));
        const QJsonValue answer = co_await panelRequest(configPath);
        if (!self)
            co_return;
        // The failure texts never reach the viewer: a failed refresh shows only `refreshFailedText`.
        const DeviceConfiguration configuration = readDeviceConfiguration(answer);
        if (!configuration.isObject)
            throw Failure(configuration.failure);
        // Set before the members are judged: an answer that is an object counts even if one of its
        // members is bad, and from here reportActivity no longer returns early for want of a
        // configuration.
        configured = true;

        // Members are applied one by one: a bad member leaves those before it applied and those
        // after it as they were.
        using Member = DeviceConfiguration::Member;
        if (configuration.has(Member::Promotion)) {
            promotion = configuration.promotion;
            if (prefs) {
                // A promotion member that was read but holds no value clears the stored copy,
                // whereas an absent or unread member leaves it alone.
                if (promotion) {
                    const QString text = QString::fromUtf8(QJsonDocument(*promotion).toJson(QJsonDocument::Compact));
                    co_await prefs->setString(QStringLiteral("promotion"), text);
                } else {
                    co_await prefs->remove(QStringLiteral("promotion"));
                }
                if (!self)
                    co_return;
            }
        }
        if (configuration.has(Member::Playlists))
            playlists = configuration.playlists;
        if (configuration.has(Member::Messages))
            messages = configuration.messages;
        if (configuration.has(Member::Update))
            update = configuration.update;
        if (configuration.has(Member::Vpn)) {
            vpn = configuration.vpn;
            // Disconnects only when the panel's answer carries the member without a value; an
            // answer lacking it leaves a running connection as it is.
            if (!vpn)
                VpnController::instance().disconnect();
        }
        // Thrown only now, after the readable members are in place, so new playlists can be shown
        // together with an error.
        if (!configuration.complete())
            throw Failure(configuration.failure);
        lastError.reset();
        // reportActivity handles a failed request itself, so that does not turn a good refresh
        // into an error. Since busy is still set, another refresh is refused until the report has
        // ended.
        co_await reportActivity();
        if (!self)
            co_return;
    } catch (const std::exception &) {
        if (!self)
            co_return;
        lastError = refreshFailedText;
    }

    // Reached after success and failure alike; only a destroyed controller skips it, as its fields
    // are gone.
    busy = false;
    notifyListeners();
}
