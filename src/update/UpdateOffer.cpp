/*
 * Decides whether the panel's update data becomes an offer. currentUpdateOffer first looks at how
 * the panel itself is reached, then passes its data to validUpdate, which checks the Windows
 * members and copies them to the general names the prompt and the screen read. A failed check
 * gives nullopt, so callers see one kind of refusal.
 */
#include "update/UpdateOffer.h"

#include "app/AppController.h"
#include "catalog/PlaylistEntry.h"
#include "update/InstallerDigest.h"

#include <QHostAddress>
#include <QJsonValue>
#include <QUrl>

bool isHttpsAddress(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0
        && !url.host().isEmpty() && url.userInfo().isEmpty();
}

std::optional<QJsonObject> validUpdate(const std::optional<QJsonObject> &update)
{
    if (!update)
        return std::nullopt;
    const QJsonValue code = update->value(QLatin1String("windowsVersionCode"));
    const QJsonValue url = update->value(QLatin1String("windowsUrl"));
    const QJsonValue digest = update->value(QLatin1String("windowsSha256"));
    // With 31 as our own code, 31 is refused and 32 passes; the text "32" is refused because
    // isDouble is false for it.
    if (!code.isDouble() || code.toDouble() <= currentVersionCode)
        return std::nullopt;
    if (!url.isString() || !isHttpsAddress(url.toString()))
        return std::nullopt;
    if (!isSha256Text(jsonText(digest)))
        return std::nullopt;

    QJsonObject offer = *update;
    offer.insert(QLatin1String("versionCode"), code);
    const auto version = update->constFind(QLatin1String("windowsVersion"));
    // A missing version becomes null, which the titles read as no version.
    offer.insert(QLatin1String("version"), version == update->constEnd() ? QJsonValue(QJsonValue::Null) : *version);
    offer.insert(QLatin1String("url"), url);
    offer.insert(QLatin1String("sha256"), digest);
    return offer;
}

bool panelVouchesForUpdates(const QString &panelUrl)
{
    const QUrl url(panelUrl);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0)
        return true;
    if (url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(url.host());
    return !address.isNull() && address.isLoopback();
}

std::optional<QJsonObject> currentUpdateOffer(const AppController &controller)
{
    if (!panelVouchesForUpdates(controller.panelUrl))
        return std::nullopt;
    return validUpdate(controller.update);
}
