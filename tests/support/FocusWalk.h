#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

class QQuickItem;
class QQuickWindow;

// Where the arrow keys lead on a screen, found as a viewer would find it: from the control that
// has the keyboard focus, every arrow key is pressed on the window, and every control it lands on
// is tried in turn with all four arrows (breadth first). To try a control again the walk gives it
// the focus back itself; it only ever returns to controls that the keys have already reached.
struct FocusWalk
{
    QList<QPointer<QQuickItem>> reached; // in the order the keys reached them, the start first
    QList<QPointer<QQuickItem>> focusable; // the visible, enabled controls under the root that take keys
    QStringList strayFocus; // what took the focus outside the root, if anything
    QList<QPair<QPointer<QQuickItem>, QPointer<QQuickItem>>> moves; // every arrow move seen, from → to

    // Reached controls from which the arrows do not lead back to every other reached control:
    // dead ends, and corners that lead only into part of the screen.
    QList<QQuickItem *> deadEnds() const;

    // Focusable controls that no arrow key led to.
    QList<QQuickItem *> unreached() const;
    // A short description of each control, for failure messages.
    QStringList describe(const QList<QQuickItem *> &items) const;
    QString report() const; // "unreached: ...; stray: ...; dead ends: ..."
};

// Visible, enabled items under `root` that take keyboard focus (activeFocusOnTab, which a control's
// focus policy sets). A list or a grid counts as one control; the items inside it are not visited.
QList<QQuickItem *> focusableControls(QQuickItem *root);

// A control as a failure message names it: its objectName, else its type and text.
QString describeItem(const QQuickItem *item);

// Walks the arrows from the window's focused control, within `root` (a screen's view or a
// dialog's content). At most `limit` controls are tried.
FocusWalk walkArrows(QQuickWindow *window, QQuickItem *root, int limit = 200);
