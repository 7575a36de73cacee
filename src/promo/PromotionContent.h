#pragma once

#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <optional>

// Which promotion tile the home screen shows for the controller's `promotion`.
enum class PromotionKind { BuiltIn, Panel, None };

// No promotion from the panel: the built-in tile; one whose "enabled" is not the JSON value true:
// nothing; otherwise the panel's tile.
PromotionKind promotionKind(const std::optional<QJsonObject> &promotion);

// A member as text; a value that is not text reads as the empty text.
QString promotionText(const QJsonObject &promotion, QLatin1StringView key);

// The picture address: "imageUrl" resolved against the panel base URL (an absolute one unchanged).
// Empty without an "imageUrl", when the panel URL does not parse, or when the result is not an
// http or https address with a host.
QUrl promotionImageUrl(const QJsonObject &promotion, const QString &panelUrl);

// The address a promotion may open: an https URL with a host; nothing for anything else.
std::optional<QUrl> openablePromotionLink(const QString &link);
