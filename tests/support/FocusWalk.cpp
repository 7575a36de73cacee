/*
 * Explores a window with the arrow keys and reports where the focus can and cannot go.
 * walkArrows() lists the controls under a root, then presses the four arrows from the items it
 * reaches, recording moves and any focus that leaves the root. The queries on FocusWalk work on
 * that record afterwards: unreached() compares it with the listed controls and deadEnds() follows
 * the moves as a graph. Items are held in QPointers because a key press may delete them.
 */
#include "support/FocusWalk.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace {

void collect(QQuickItem *item, QList<QQuickItem *> &found)
{
    for (QQuickItem *child : item->childItems()) {
        // Skips the whole subtree, so a control inside a hidden or disabled parent is not expected
        // to be reached.
        if (!child->isVisible() || !child->isEnabled())
            continue;
        if (child->activeFocusOnTab()) {
            found.append(child);
            // A list, a grid or a field is one control: what it holds is its own business.
            continue;
        }
        collect(child, found);
    }
}

bool within(const QQuickItem *root, const QQuickItem *item)
{
    // isAncestorOf() is false for the item itself, so the root needs its own comparison.
    return item && (item == root || root->isAncestorOf(item));
}

} // namespace

QList<QQuickItem *> focusableControls(QQuickItem *root)
{
    QList<QQuickItem *> found;
    if (root)
        collect(root, found);
    return found;
}

QString describeItem(const QQuickItem *item)
{
    if (!item)
        return QStringLiteral("<none>");
    // The object name wins; without one the class name is used, followed by the text in quotes if
    // there is any.
    if (!item->objectName().isEmpty())
        return item->objectName();
    QString name = QString::fromLatin1(item->metaObject()->className());
    const QString text = item->property("text").toString();
    if (!text.isEmpty())
        name += QStringLiteral(" \"") + text + u'"';
    return name;
}

QList<QQuickItem *> FocusWalk::unreached() const
{
    QList<QQuickItem *> missing;
    for (const QPointer<QQuickItem> &item : focusable) {
        if (!item)
            continue;
        const bool found = std::any_of(reached.begin(), reached.end(), [&](const QPointer<QQuickItem> &seen) {
            // Focus often sits on an inner item, such as a list entry, and that counts as reaching
            // the control around it.
            return seen == item || (seen && item->isAncestorOf(seen));
        });
        if (!found)
            missing.append(item);
    }
    return missing;
}

QList<QQuickItem *> FocusWalk::deadEnds() const
{
    // A list's entries count as the list: its cursor is its own business.
    const auto controlOf = [this](QQuickItem *item) -> QQuickItem * {
        for (const QPointer<QQuickItem> &control : focusable) {
            if (control && (control == item || control->isAncestorOf(item)))
                return control;
        }
        return item;
    };
    QList<QQuickItem *> controls;
    for (const QPointer<QQuickItem> &item : reached) {
        if (item && !controls.contains(controlOf(item)))
            controls.append(controlOf(item));
    }
    QList<QQuickItem *> stuck;
    for (QQuickItem *from : controls) {
        QList<QQuickItem *> seen { from };
        // The list grows while it is walked, which makes this a breadth-first search. With the
        // moves A to B, B to C and C to B, A sees all three controls, but B and C see two and are
        // both reported as stuck.
        for (qsizetype i = 0; i < seen.size(); ++i) {
            for (const auto &[a, b] : moves) {
                if (a && b && controlOf(a) == seen.at(i) && !seen.contains(controlOf(b)))
                    seen.append(controlOf(b));
            }
        }
        if (seen.size() < controls.size())
            stuck.append(from);
    }
    return stuck;
}

QStringList FocusWalk::describe(const QList<QQuickItem *> &items) const
{
    QStringList names;
    for (const QQuickItem *item : items)
        names.append(describeItem(item));
    return names;
}

QString FocusWalk::report() const
{
    return QStringLiteral("unreached: [%1]; stray: [%2]; dead ends: [%3]")
        .arg(describe(unreached()).join(QStringLiteral(", ")), strayFocus.join(QStringLiteral(", ")),
            describe(deadEnds()).join(QStringLiteral(", ")));
}

FocusWalk walkArrows(QQuickWindow *window, QQuickItem *root, int limit)
{
    FocusWalk walk;
    for (QQuickItem *item : focusableControls(root))
        walk.focusable.append(item);
    QQuickItem *start = window->activeFocusItem();
    // Without a start inside the root there is nothing to walk from, so the result holds the stray
    // entry and no moves.
    if (!within(root, start)) {
        walk.strayFocus.append(QStringLiteral("start: ") + describeItem(start));
        return walk;
    }
    walk.reached.append(start);
    static const Qt::Key arrows[] = { Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right };
    // The reached list doubles as the queue. The limit caps how many items are explored, at up to
    // four presses for one item, not the number of presses.
    for (qsizetype next = 0; next < walk.reached.size() && next < limit; ++next) {
        QPointer<QQuickItem> from = walk.reached.at(next);
        for (const Qt::Key key : arrows) {
            if (!from || !from->isVisible())
                break;
            // The previous arrow may have moved the focus, so it is put back to try the next one
            // from the same place.
            if (window->activeFocusItem() != from)
                from->forceActiveFocus(Qt::TabFocusReason);
            QTest::keyClick(window, key);
            QTest::qWait(0); // moves made with Qt.callLater land
            QQuickItem *now = window->activeFocusItem();
            if (!within(root, now)) {
                const QString stray = describeItem(from) + QStringLiteral(" -> ") + describeItem(now);
                if (!walk.strayFocus.contains(stray))
                    walk.strayFocus.append(stray);
                // A stray target is neither queued nor recorded as a move, which keeps the walk
                // inside the root.
                continue;
            }
            if (now != from)
                walk.moves.append({ from, now });
            if (!walk.reached.contains(now))
                walk.reached.append(now);
        }
    }
    return walk;
}
