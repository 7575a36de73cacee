#include "support/FocusWalk.h"

#include <QHash>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <array>
#include <functional>

namespace {

constexpr std::array<Qt::Key, 4> arrows { Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right };

using Edges = QHash<QQuickItem *, QHash<int, QQuickItem *>>;

// The keys that lead from `from` along known moves to the nearest control with a key not yet
// tried (or to `goal` when given); false when there is none.
bool plan(
    const Edges &edges, QQuickItem *from, QQuickItem *goal, QList<int> &path, QQuickItem *&end, int &untried)
{
    QHash<QQuickItem *, std::pair<QQuickItem *, int>> cameFrom;
    QList<QQuickItem *> queue { from };
    QSet<QQuickItem *> queued { from };
    while (!queue.isEmpty()) {
        QQuickItem *node = queue.takeFirst();
        const QHash<int, QQuickItem *> known = edges.value(node);
        bool found = false;
        if (goal) {
            found = node == goal;
        } else {
            for (Qt::Key key : arrows) {
                if (!known.contains(key)) {
                    untried = key;
                    found = true;
                    break;
                }
            }
        }
        if (found) {
            path.clear();
            for (QQuickItem *step = node; step != from; step = cameFrom.value(step).first)
                path.prepend(cameFrom.value(step).second);
            end = node;
            return true;
        }
        for (auto it = known.begin(); it != known.end(); ++it) {
            if (it.value() && !queued.contains(it.value())) {
                queued.insert(it.value());
                cameFrom.insert(it.value(), { node, it.key() });
                queue.append(it.value());
            }
        }
    }
    return false;
}

// Explores the arrow moves until `done` holds or nothing new can be tried; the controls seen.
QSet<QQuickItem *> explore(
    QQuickWindow *window, int maxPresses, const std::function<bool(QQuickItem *)> &done)
{
    QSet<QQuickItem *> seen;
    Edges edges;
    QQuickItem *current = FocusWalk::focusedControl(window);
    int presses = 0;
    while (current && presses < maxPresses) {
        seen.insert(current);
        if (done && done(current))
            break;
        QList<int> path;
        QQuickItem *end = nullptr;
        int key = 0;
        if (!plan(edges, current, nullptr, path, end, key))
            break;
        for (int step : path) {
            QTest::keyClick(window, Qt::Key(step));
            ++presses;
        }
        QQuickItem *at = FocusWalk::focusedControl(window);
        if (at != end) {
            // A move led elsewhere this time (a list moved its cursor): plan again from here.
            current = at;
            continue;
        }
        QTest::keyClick(window, Qt::Key(key));
        ++presses;
        current = FocusWalk::focusedControl(window);
        edges[end].insert(key, current);
    }
    return seen;
}

} // namespace

namespace FocusWalk {

QQuickItem *focusedControl(QQuickWindow *window)
{
    QQuickItem *item = window ? window->activeFocusItem() : nullptr;
    for (QQuickItem *step = item; step; step = step->parentItem()) {
        if (step->activeFocusOnTab())
            return step;
    }
    return item;
}

QList<QQuickItem *> focusableControls(QQuickItem *root)
{
    QList<QQuickItem *> found;
    if (!root)
        return found;
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *child : children) {
        if (!child->isVisible() || !child->isEnabled())
            continue;
        if (child->activeFocusOnTab())
            found.append(child);
        else
            found += focusableControls(child);
    }
    return found;
}

QSet<QQuickItem *> reachByArrows(QQuickWindow *window, int maxPresses)
{
    return explore(window, maxPresses, {});
}

bool moveFocusTo(QQuickWindow *window, QQuickItem *target, int maxPresses)
{
    return explore(window, maxPresses, [target](QQuickItem *control) {
        return control == target;
    }).contains(target);
}

QString describe(QQuickItem *control)
{
    if (!control)
        return QStringLiteral("(none)");
    if (!control->objectName().isEmpty())
        return control->objectName();
    const QString text = control->property("text").toString();
    return QString::fromLatin1(control->metaObject()->className())
        + (text.isEmpty() ? QString() : u' ' + text);
}

QStringList missing(QQuickItem *root, const QSet<QQuickItem *> &reached)
{
    QStringList names;
    for (QQuickItem *control : focusableControls(root)) {
        if (!reached.contains(control))
            names.append(describe(control));
    }
    return names;
}

} // namespace FocusWalk
