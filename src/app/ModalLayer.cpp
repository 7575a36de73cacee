/*
 * Keeps a list of what covers the home screen, built from three sources: the depth of the screen
 * stack, the visible popups in the window's overlay and the names given to setCover. The item
 * leads to its window, the window to its overlay, and the overlay's children are watched for
 * visibility. Changes in these sources end in update, which builds the list afresh and signals
 * only when it differs from the stored one.
 */
#include "app/ModalLayer.h"

#include "app/ScreenStack.h"

#include <QAccessible>
#include <QQuickWindow>

ModalLayer::ModalLayer(QObject *parent)
    : QObject(parent)
{ }

ModalLayer::~ModalLayer()
{
    for (const QMetaObject::Connection &watch : std::as_const(m_childWatches))
        QObject::disconnect(watch);
}

void ModalLayer::setScreens(ScreenStack *screens)
{
    if (screens == m_screens)
        return;
    if (m_screens)
        QObject::disconnect(m_screens, nullptr, this, nullptr);
    m_screens = screens;
    if (m_screens)
        connect(m_screens, &ScreenStack::depthChanged, this, &ModalLayer::update);
    Q_EMIT screensChanged();
    // The new stack may already hold screens, and no depthChanged will announce those.
    update();
}

void ModalLayer::setOverlay(QQuickItem *overlay)
{
    if (overlay == m_overlay)
        return;
    if (m_overlay)
        QObject::disconnect(m_overlay, nullptr, this, nullptr);
    m_overlay = overlay;
    if (m_overlay)
        connect(m_overlay, &QQuickItem::childrenChanged, this, &ModalLayer::watchOverlayChildren);
    Q_EMIT overlayChanged();
    watchOverlayChildren();
}

void ModalLayer::setItem(QQuickItem *item)
{
    if (item == m_item)
        return;
    if (m_item)
        QObject::disconnect(m_item, &QQuickItem::windowChanged, this, nullptr);
    m_item = item;
    if (m_item)
        connect(m_item, &QQuickItem::windowChanged, this, &ModalLayer::locateOverlay);
    Q_EMIT itemChanged();
    locateOverlay();
}

// The toolkit makes a window's overlay when the first popup needs it, as a child of the window's
// content item.
void ModalLayer::locateOverlay()
{
    // Dropped on every run, so repeated searches never leave more than one watch on a content
    // item.
    QObject::disconnect(m_contentWatch);
    QQuickWindow *window = m_item ? m_item->window() : nullptr;
    if (!window || m_overlay)
        return;
    QQuickItem *content = window->contentItem();
    for (QQuickItem *child : content->childItems()) {
        if (child->inherits("QQuickOverlay")) {
            setOverlay(child);
            return;
        }
    }
    // Queued: the content item announces a new child from inside the child's constructor, before
    // it is known as an overlay.
    m_contentWatch = connect(
        content, &QQuickItem::childrenChanged, this, &ModalLayer::locateOverlay, Qt::QueuedConnection);
}

void ModalLayer::setCover(const QString &name, bool shown)
{
    if (shown)
        m_namedCovers.insert(name);
    else
        m_namedCovers.remove(name);
    update();
}

bool ModalLayer::isCoveringPopup(const QQuickItem *item)
{
    if (!item || !item->isVisible() || !item->inherits("QQuickPopupItem"))
        return false;
    // The popup item speaks for its popup: a tooltip names itself so.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(const_cast<QQuickItem *>(item));
    // A popup without an accessible interface counts as covering, since nothing marks it as a
    // tooltip.
    return !accessible || accessible->role() != QAccessible::ToolTip;
}

void ModalLayer::watchOverlayChildren()
{
    // The watches are rebuilt whenever the children change; adding to the old ones would connect
    // the remaining children twice.
    for (const QMetaObject::Connection &watch : std::as_const(m_childWatches))
        QObject::disconnect(watch);
    m_childWatches.clear();
    if (m_overlay) {
        for (QQuickItem *child : m_overlay->childItems())
            m_childWatches.append(connect(child, &QQuickItem::visibleChanged, this, &ModalLayer::update));
    }
    update();
}

void ModalLayer::update()
{
    QStringList covers;
    if (m_screens && m_screens->depth() > 0)
        covers.append(QStringLiteral("screens %1").arg(m_screens->depth()));
    if (m_overlay) {
        for (const QQuickItem *child : m_overlay->childItems()) {
            if (isCoveringPopup(child))
                covers.append(QStringLiteral("popup ") + child->objectName());
        }
    }
    QStringList named(m_namedCovers.begin(), m_namedCovers.end());
    // A set has no fixed order, so unsorted names could make an unchanged list look different in
    // the comparison below.
    named.sort();
    covers.append(named);
    // The texts are compared, not just emptiness: going from "screens 1" to "screens 2" signals
    // although covered stays true.
    if (covers == m_covers)
        return;
    m_covers = covers;
    Q_EMIT coveredChanged();
}
