#pragma once

#include <QObject>
#include <QVariant>
#include <QtQml/qqml.h>

#include <QQuickItem>

// Arrow-key moves between the regions of a screen. A region is a control, or any item that holds
// controls; a screen lists, for each arrow, the regions in the order the eye looks for them, and
// the first one that is shown and holds a control that takes keys gets the focus. Hidden regions
// (a promotion that is not there, a list still loading) are passed over, so no arrow ends in a
// dead end. Focus moved here counts as keyboard focus.
//
// `keyboardMode` says whether the viewer is using keys (true from the start: a TV box has no
// pointer) or last used a pointer (set by RemoteKeys); the focus mark shows only in keyboard mode.
class KeyFocus : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool keyboardMode READ keyboardMode NOTIFY keyboardModeChanged)

public:
    using QObject::QObject;

    bool keyboardMode() const { return m_keyboardMode; }
    void setKeyboardMode(bool keyboard);

    // Focuses the first control found in `regions` (one item or a list of items); false when none
    // of them holds one.
    Q_INVOKABLE bool enter(const QVariant &regions) const;
    // Focuses the control before or after `from` in the focus chain; false when there is none.
    Q_INVOKABLE bool step(QQuickItem *from, bool forward) const;

    // Up and Left to the previous control of the focus chain, Down and Right to the next: the
    // arrows of a dialog or a single column. False for any other key.
    Q_INVOKABLE bool arrowStep(QQuickItem *from, int key) const;
    // Up and Left to the control before `from` in `controls` (a list of items in reading order),
    // Down and Right to the one after it; hidden and disabled ones are passed over. False when
    // there is none that way, or for any other key.
    Q_INVOKABLE bool moveAlong(QQuickItem *from, int key, const QVariant &controls) const;
    // OK on a control that is not a button (a list, a grid): Enter, Return, Select or Space.
    Q_INVOKABLE bool isOk(int key) const;

    // The first visible, enabled control under `region` (or the region itself) that takes keys.
    static QQuickItem *firstControl(QQuickItem *region);

Q_SIGNALS:
    void keyboardModeChanged();

private:
    bool m_keyboardMode = true;
};
