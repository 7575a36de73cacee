#include "support/ArrowMoves.h"

#include <QHash>
#include <QSet>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <array>

namespace {

constexpr std::array<Qt::Key, 4> arrows { Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right };

using Edges = QHash<QQuickItem *, QHash<int, QQuickItem *>>;

// The keys that lead from `from` along known moves to the nearest control with a key not yet
// tried; false when there is none.
bool plan(
    const Edges &edges, QQuickItem *from, QList<int> &path, QQuickItem *&end, int &untried)
{
    QHash<QQuickItem *, std::pair<QQuickItem *, int>> cameFrom;
    QList<QQuickItem *> queue { from };
    QSet<QQuickItem *> queued { from };
    while (!queue.isEmpty()) {
        QQuickItem *node = queue.takeFirst();
        const QHash<int, QQuickItem *> known = edges.value(node);
        bool found = false;
        for (Qt::Key key : arrows) {
            if (!known.contains(key)) {
                untried = key;
                found = true;
                break;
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

// Explores the arrow moves until `target` has the focus or nothing new can be tried.
bool explore(QQuickWindow *window, int maxPresses, QQuickItem *target)
{
    Edges edges;
    QQuickItem *current = ArrowMoves::focusedControl(window);
    int presses = 0;
    while (current && presses < maxPresses) {
        if (current == target)
            return true;
        QList<int> path;
        QQuickItem *end = nullptr;
        int key = 0;
        if (!plan(edges, current, path, end, key))
            break;
        for (int step : path) {
            QTest::keyClick(window, Qt::Key(step));
            ++presses;
        }
        QQuickItem *at = ArrowMoves::focusedControl(window);
        if (at != end) {
            // A move led elsewhere this time (a list moved its cursor): plan again from here.
            current = at;
            continue;
        }
        QTest::keyClick(window, Qt::Key(key));
        ++presses;
        current = ArrowMoves::focusedControl(window);
        edges[end].insert(key, current);
    }
    return current == target;
}

} // namespace

namespace ArrowMoves {

QQuickItem *focusedControl(QQuickWindow *window)
{
    QQuickItem *item = window ? window->activeFocusItem() : nullptr;
    for (QQuickItem *step = item; step; step = step->parentItem()) {
        if (step->activeFocusOnTab())
            return step;
    }
    return item;
}

bool moveFocusTo(QQuickWindow *window, QQuickItem *target, int maxPresses)
{
    return target && explore(window, maxPresses, target);
}

} // namespace ArrowMoves
