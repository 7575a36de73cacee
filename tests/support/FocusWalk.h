#pragma once

#include <QList>
#include <QSet>
#include <QStringList>

class QQuickItem;
class QQuickWindow;

// Drives keyboard focus the way a remote does: arrow keys sent to the window, nothing else.
namespace FocusWalk {

// The control holding the active focus: the focused item or its nearest ancestor that takes
// keyboard focus (a list, a field, a button), or null.
QQuickItem *focusedControl(QQuickWindow *window);

// The visible, enabled controls under `root` that take keyboard focus; a control's own parts are
// not counted apart from it.
QList<QQuickItem *> focusableControls(QQuickItem *root);

// Presses the arrow keys from the control that has the focus, following every way they lead,
// until no key leads anywhere new; the controls that held the focus on the way.
QSet<QQuickItem *> reachByArrows(QQuickWindow *window, int maxPresses = 600);

// Presses arrow keys until `target` has the focus; false when no way leads there.
bool moveFocusTo(QQuickWindow *window, QQuickItem *target, int maxPresses = 200);

// A control named for a failure message: its objectName, else its type and text.
QString describe(QQuickItem *control);

// The controls of `root` that `reached` misses, described.
QStringList missing(QQuickItem *root, const QSet<QQuickItem *> &reached);

} // namespace FocusWalk
