#include "promo/PromotionContent.h"

PromotionKind promotionKind(const std::optional<QJsonObject> &promotion)
{
    if (!promotion)
        return PromotionKind::BuiltIn;
    const QJsonValue enabled = promotion->value(QLatin1String("enabled"));
    return enabled.isBool() && enabled.toBool() ? PromotionKind::Panel : PromotionKind::None;
}

QString promotionText(const QJsonObject &promotion, QLatin1StringView key)
{
    const QJsonValue value = promotion.value(key);
    return value.isString() ? value.toString() : QString();
}

QUrl promotionImageUrl(const QJsonObject &promotion, const QString &panelUrl)
{
    const QString image = promotionText(promotion, QLatin1StringView("imageUrl"));
    if (image.isEmpty())
        return {};
    const QUrl base(panelUrl, QUrl::StrictMode);
    if (panelUrl.isEmpty() || !base.isValid())
        return {};
    const QUrl reference(image, QUrl::TolerantMode);
    if (!reference.isValid())
        return {};
    // Pictures come from web servers only: a file: address naming another host would make the
    // system connect to it with the viewer's credentials, and local or embedded data is no picture
    // of the panel's.
    const QUrl picture = base.resolved(reference);
    const QString scheme = picture.scheme().toLower();
    if ((scheme != u"http" && scheme != u"https") || picture.host().isEmpty())
        return {};
    return picture;
}

std::optional<QUrl> openablePromotionLink(const QString &link)
{
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != u"https" || url.host().isEmpty())
        return std::nullopt;
    return url;
}
