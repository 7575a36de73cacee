/*
 * Filters the events of the window this item sits in and rewrites remote keys before the window
 * handles them. `itemChange` keeps the filter on the current window through `watch`. `eventFilter`
 * hands key presses and releases to `translate`, which either sends a changed copy with `resend`
 * and swallows the original, or lets the event through. Key presses, clicks and touches also
 * update the mode in `KeyFocus`.
 */
#include "controls/RemoteKeys.h"

#include "controls/KeyFocus.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQmlEngine>
#include <QQuickWindow>

namespace {

// Matched by class name because these Qt Quick classes are not public; derived controls such as
// `TextField` match too.
bool isTextEditor(const QQuickItem *item)
{
    return item && (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit"));
}

// Sends a copy of `event` with another key; the copy keeps press or release and auto-repeat.
void resend(QObject *receiver, const QKeyEvent *event, int key, const QString &text = {})
{
    QKeyEvent copy(
        event->type(), key, event->modifiers(), text, event->isAutoRepeat(), ushort(event->count()));
    QCoreApplication::sendEvent(receiver, &copy);
}

} // namespace

RemoteKeys::RemoteKeys(QQuickItem *parent)
    : QQuickItem(parent)
{ }

RemoteKeys::~RemoteKeys()
{
    if (m_window)
        m_window->removeEventFilter(this);
}

bool RemoteKeys::isOkKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Select;
}

bool RemoteKeys::isBackKey(int key, const QQuickItem *focus)
{
    return key == Qt::Key_Back || (key == Qt::Key_Backspace && !isTextEditor(focus));
}

bool RemoteKeys::pressesLikeSpace(const QQuickItem *item)
{
    if (!item || !item->isEnabled())
        return false;
    if (item->inherits("QQuickAbstractButton"))
        return true;
    if (item->inherits("QQuickComboBox")) {
        // An open list takes Enter itself, as the choice of its highlighted entry.
        const auto *popup = item->property("popup").value<QObject *>();
        // A drop-down without a popup object counts as closed.
        return !popup || !popup->property("visible").toBool();
    }
    return false;
}

void RemoteKeys::itemChange(ItemChange change, const ItemChangeData &data)
{
    if (change == ItemSceneChange)
        watch(data.window);
    QQuickItem::itemChange(change, data);
}

void RemoteKeys::watch(QQuickWindow *window)
{
    if (window == m_window)
        return;
    // The old window loses the filter first, so one window at a time is filtered; a null window,
    // when the item leaves its scene, just ends the watch.
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (m_window)
        m_window->installEventFilter(this);
}

bool RemoteKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window)
        return QQuickItem::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress:
        setKeyboardMode(true);
        return translate(static_cast<QKeyEvent *>(event));
    case QEvent::KeyRelease:
        // Buttons click on the release of Space, so releases are translated like presses.
        return translate(static_cast<QKeyEvent *>(event));
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin:
        setKeyboardMode(false);
        break;
    default:
        break;
    }
    return QQuickItem::eventFilter(watched, event);
}

void RemoteKeys::setKeyboardMode(bool keyboard)
{
    QQmlEngine *engine = qmlEngine(this);
    // Without a QML engine there is no singleton to tell.
    if (!engine)
        return;
    if (auto *focus = engine->singletonInstance<KeyFocus *>(qmlTypeId("Orvo", 1, 0, "KeyFocus")))
        focus->setKeyboardMode(keyboard);
}

bool RemoteKeys::translate(QKeyEvent *event)
{
    QQuickItem *focus = m_window->activeFocusItem();
    const int key = event->key();
    if (isBackKey(key, focus)) {
        // The copy passes this filter again, but Escape is neither Back nor OK, so it goes
        // through.
        resend(m_window, event, Qt::Key_Escape);
        return true;
    }
    if (!isOkKey(key))
        return false;
    if (pressesLikeSpace(focus)) {
        // Straight to the control, past the window's shortcuts: OK presses the control itself.
        resend(focus, event, Qt::Key_Space, QStringLiteral(" "));
        return true;
    }
    if (key == Qt::Key_Select) {
        // Return also comes back through the filter, where it is no longer Select and so is not
        // sent again.
        resend(m_window, event, Qt::Key_Return);
        return true;
    }
    return false;
}
