#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqml.h>

class QKeyEvent;
class QQuickWindow;

// The keys of a TV remote, answered once for a whole window. Put one `RemoteKeys {}` anywhere in a
// window's content (the shell has one):
// - OK (Enter, Return, the remote's Select) presses the focused button, row, menu entry, switch or
//   drop-down exactly as Space does; on any other control Select counts as Return.
// - Back (the remote's Back key, and Backspace outside text fields) counts as Escape, which every
//   dialog, menu, sheet and screen takes as one level back.
// Space itself is left to the controls, so a screen may still give it a meaning of its own.
// It also tells KeyFocus whether the viewer last used a key or a pointer, for the focus mark.
class RemoteKeys : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit RemoteKeys(QQuickItem *parent = nullptr);
    ~RemoteKeys() override;

    static bool isOkKey(int key);
    // True for a key that means Back while `focus` has the keyboard focus.
    static bool isBackKey(int key, const QQuickItem *focus);
    // A button-like control that answers Space: a button, row, menu entry, switch, or a closed
    // drop-down.
    static bool pressesLikeSpace(const QQuickItem *item);

protected:
    void itemChange(ItemChange change, const ItemChangeData &data) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watch(QQuickWindow *window);
    bool translate(QKeyEvent *event);
    void setKeyboardMode(bool keyboard);

    QPointer<QQuickWindow> m_window;
};
