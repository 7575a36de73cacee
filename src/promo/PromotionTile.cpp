/*
 * Mirrors the controller's promotion into plain fields and opens its links. setController()
 * registers a listener that runs refresh(), which recomputes the fields before it emits
 * contentChanged once. openLink() and openBotLink() check their address first, then pass it to an
 * opener shared by all tiles.
 */
#include "promo/PromotionTile.h"

#include "app/AppController.h"
#include "promo/PromotionContent.h"

#include "BuildSettings.h"

#include <QDesktopServices>

namespace {

// Returns a reference to a single static, made on first use, so setUrlOpener() can replace it in
// place for every tile.
PromotionTile::UrlOpener &urlOpener()
{
    static PromotionTile::UrlOpener opener = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    return opener;
}

QString &botLink()
{
    static QString link = QStringLiteral(ORVO_PROMO_BOT_URL);
    return link;
}

} // namespace

void PromotionTile::setUrlOpener(UrlOpener opener)
{
    urlOpener() = std::move(opener);
}

// hasBotLink is a constant property, so no signal follows a change; set the link before a tile is
// bound.
void PromotionTile::setBotLink(const QString &link)
{
    botLink() = link;
}

bool PromotionTile::hasBotLink() const
{
    return openablePromotionLink(botLink()).has_value();
}

PromotionTile::PromotionTile(QObject *parent)
    : QObject(parent)
{
}

QObject *PromotionTile::controller() const
{
    return m_controller;
}

void PromotionTile::setController(QObject *controller)
{
    // An object of another type casts to null and is treated as no controller.
    auto *typed = qobject_cast<AppController *>(controller);
    if (typed == m_controller)
        return;
    // Taken off while m_controller still names the old controller, which would otherwise keep
    // refreshing this tile.
    if (m_controller)
        m_controller->removeListener(m_listener);
    m_controller = typed;
    if (m_controller)
        m_listener = m_controller->addListener(this, [this] { refresh(); });
    refresh();
    Q_EMIT controllerChanged();
}

void PromotionTile::refresh()
{
    std::optional<QJsonObject> promotion;
    if (m_controller)
        promotion = m_controller->promotion;
    // Without a promotion the empty object clears all texts and the picture, while the kind
    // becomes "builtin".
    const QJsonObject members = promotion.value_or(QJsonObject());
    switch (promotionKind(promotion)) {
    case PromotionKind::BuiltIn:
        m_kind = QStringLiteral("builtin");
        break;
    case PromotionKind::Panel:
        m_kind = QStringLiteral("panel");
        break;
    case PromotionKind::None:
        m_kind = QStringLiteral("none");
        break;
    }
    m_title = promotionText(members, QLatin1StringView("title"));
    m_text = promotionText(members, QLatin1StringView("text"));
    m_offer = promotionText(members, QLatin1StringView("offer"));
    m_price = promotionText(members, QLatin1StringView("price"));
    m_button = promotionText(members, QLatin1StringView("button"));
    m_link = promotionText(members, QLatin1StringView("link"));
    m_imageUrl = promotionImageUrl(members, m_controller ? m_controller->panelUrl : QString());
    Q_EMIT contentChanged();
}

bool PromotionTile::open(const QUrl &url)
{
    // An exception from the opener counts as a refusal, so callers have one failure to report.
    try {
        return urlOpener()(url);
    } catch (...) {
        return false;
    }
}

void PromotionTile::openLink()
{
    // The link is checked when it is opened, not in refresh(); an http link ends in `failed`
    // without reaching the opener.
    const std::optional<QUrl> url = openablePromotionLink(m_link);
    if (!url || !open(*url))
        Q_EMIT failed(QStringLiteral("Não foi possível abrir a ligação."));
}

void PromotionTile::openBotLink()
{
    // The bot link is a build setting; one that is not an https address is never opened.
    const std::optional<QUrl> url = openablePromotionLink(botLink());
    if (!url || !open(*url))
        Q_EMIT failed(QStringLiteral("Não foi possível abrir o Telegram."));
}
