#include "app/AppController.h"
#include "net/Failure.h"
#include "panel/PanelPaths.h"
#include "vpn/VpnController.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>

namespace {

const QString refreshFailedText = QStringLiteral(
    "Não foi possível ligar ao servidor. Confirma o endereço e a ligação à Internet.");

// The texts below never reach the viewer: a failed refresh shows only `refreshFailedText`.
QList<QJsonObject> objectList(const QJsonValue &value, const char *member)
{
    if (!value.isArray())
        throw Failure(QStringLiteral("configuration member is not a list: ") + QLatin1String(member));
    QList<QJsonObject> objects;
    const QJsonArray array = value.toArray();
    objects.reserve(array.size());
    for (const QJsonValue &element : array) {
        if (!element.isObject())
            throw Failure(QStringLiteral("configuration list holds a non-object: ") + QLatin1String(member));
        objects.append(element.toObject());
    }
    return objects;
}

std::optional<QJsonObject> optionalObject(const QJsonValue &value, const char *member)
{
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isObject())
        throw Failure(QStringLiteral("configuration member is not an object: ") + QLatin1String(member));
    return value.toObject();
}

} // namespace

QCoro::Task<void> AppController::refreshConfiguration(bool registerDevice)
{
    if (busy || panelUrl.isEmpty() || !ready)
        co_return;
    busy = true;
    notifyListeners();
    // The controller lives for the whole run; the guard only matters to a controller that a test
    // destroys while a request is in flight.
    const QPointer<AppController> self(this);

    try {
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

        const QString configPath = devicePath(deviceMac, QStringLiteral("/config"));
        const QJsonValue answer = co_await panelRequest(configPath);
        if (!self)
            co_return;
        if (!answer.isObject())
            throw Failure(QStringLiteral("configuration answer is not an object"));
        const QJsonObject configuration = answer.toObject();
        configured = true;

        // Members are applied one by one: a bad member leaves those before it applied and those
        // after it as they were.
        const QJsonValue promotionValue = configuration.value(QStringLiteral("promotion"));
        if (promotionValue.isObject()) {
            promotion = promotionValue.toObject();
            if (prefs) {
                const QString text = QString::fromUtf8(QJsonDocument(*promotion).toJson(QJsonDocument::Compact));
                co_await prefs->setString(QStringLiteral("promotion"), text);
                if (!self)
                    co_return;
            }
        } else {
            promotion.reset();
            if (prefs) {
                co_await prefs->remove(QStringLiteral("promotion"));
                if (!self)
                    co_return;
            }
        }
        playlists = objectList(configuration.value(QStringLiteral("playlists")), "playlists");
        const QJsonValue messagesValue = configuration.value(QStringLiteral("messages"));
        if (messagesValue.isUndefined() || messagesValue.isNull())
            messages.clear();
        else
            messages = objectList(messagesValue, "messages");
        update = optionalObject(configuration.value(QStringLiteral("update")), "update");
        vpn = optionalObject(configuration.value(QStringLiteral("vpn")), "vpn");
        if (!vpn)
            VpnController::instance().disconnect();
        lastError.reset();
        co_await reportActivity();
        if (!self)
            co_return;
    } catch (const std::exception &) {
        if (!self)
            co_return;
        lastError = refreshFailedText;
    }

    busy = false;
    notifyListeners();
}
