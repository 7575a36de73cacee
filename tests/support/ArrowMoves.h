#pragma once

class QQuickItem;
class QQuickWindow;

// Moves the keyboard focus the way a remote does, with arrow keys sent to the window only.
namespace ArrowMoves {

// The control holding the active focus: the focused item or its nearest ancestor that takes
// keyboard focus (a list, a field, a button), or null.
QQuickItem *focusedControl(QQuickWindow *window);

// Presses arrow keys, trying the ways they lead, until `target` has the focus; false when no
// way leads there within `maxPresses` keys.
bool moveFocusTo(QQuickWindow *window, QQuickItem *target, int maxPresses = 200);

} // namespace ArrowMoves
