/*
 * Finds the item that should take keyboard focus and moves focus there, either by searching item
 * trees (`enter`, through `firstControl`) or by following Qt Quick's focus chain (`arrowStep`,
 * through `step`).
 */
#include "controls/KeyFocus.h"

#include <QQuickItem>

void KeyFocus::setKeyboardMode(bool keyboard)
{
    if (keyboard == m_keyboardMode)
        return;
    m_keyboardMode = keyboard;
    Q_EMIT keyboardModeChanged();
}

// Searches depth first in child order, parent before children; a hidden or disabled item closes
// its whole branch.
QQuickItem *KeyFocus::firstControl(QQuickItem *region)
{
    if (!region || !region->isVisible() || !region->isEnabled())
        return nullptr;
    if (region->activeFocusOnTab())
        return region;
    for (QQuickItem *child : region->childItems()) {
        if (QQuickItem *control = firstControl(child))
            return control;
    }
    return nullptr;
}

bool KeyFocus::enter(const QVariant &regions) const
{
    QVariantList list = regions.toList();
    // A single item does not convert to a list, so it is wrapped as a list of one.
    if (list.isEmpty() && regions.isValid())
        list.append(regions);
    for (const QVariant &region : std::as_const(list)) {
        if (QQuickItem *control = firstControl(region.value<QQuickItem *>())) {
            control->forceActiveFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return false;
}

bool KeyFocus::step(QQuickItem *from, bool forward) const
{
    if (!from)
        return false;
    QQuickItem *next = from->nextItemInFocusChain(forward);
    // The chain is a ring, so a lone control comes back as its own neighbour.
    if (!next || next == from)
        return false;
    next->forceActiveFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

bool KeyFocus::isOk(int key) const
{
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Select || key == Qt::Key_Space;
}

bool KeyFocus::arrowStep(QQuickItem *from, int key) const
{
    if (key == Qt::Key_Up || key == Qt::Key_Left)
        return step(from, false);
    if (key == Qt::Key_Down || key == Qt::Key_Right)
        return step(from, true);
    return false;
}
