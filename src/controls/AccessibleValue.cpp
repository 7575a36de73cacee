#include "controls/AccessibleValue.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QQuickItem>
#include <QQuickWindow>

namespace {

// Qt Quick's `Accessible` of an item, which holds the name, role and description set in QML. Its
// class is not public: it is found among the item's children by name.
QObject *quickAccessible(const QObject *item)
{
    for (QObject *child : item->children()) {
        for (const QMetaObject *type = child->metaObject(); type; type = type->superClass()) {
            if (qstrcmp(type->className(), "QQuickAccessibleAttached") == 0)
                return child;
        }
    }
    return nullptr;
}

// A slider as a screen reader sees it: what Qt Quick gives any slider, with the value text of its
// `AccessibleValue`.
class AccessibleValueItem : public QAccessibleObject,
                            public QAccessibleValueInterface,
                            public QAccessibleActionInterface
{
public:
    explicit AccessibleValueItem(QQuickItem *item)
        : QAccessibleObject(item)
    { }

    QQuickItem *item() const { return static_cast<QQuickItem *>(object()); }

    QWindow *window() const override { return item()->window(); }

    // The nearest enclosing item a screen reader knows, or the window.
    QAccessibleInterface *parent() const override
    {
        QQuickWindow *window = item()->window();
        for (QQuickItem *up = item()->parentItem(); up; up = up->parentItem()) {
            if (window && up == window->contentItem())
                return QAccessible::queryAccessibleInterface(window);
            if (QAccessibleInterface *known = QAccessible::queryAccessibleInterface(up))
                return known;
        }
        return nullptr;
    }

    // A slider's handle and track are drawing, not parts of their own.
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }

    QString text(QAccessible::Text type) const override
    {
        switch (type) {
        case QAccessible::Value:
            if (const AccessibleValue *value = AccessibleValue::of(item()))
                return value->text();
            return QString();
        case QAccessible::Name:
        case QAccessible::Description:
            if (const QObject *quick = quickAccessible(item()))
                return quick->property(type == QAccessible::Name ? "name" : "description").toString();
            return QString();
        default:
            return QString();
        }
    }

    QAccessible::Role role() const override
    {
        const QObject *quick = quickAccessible(item());
        const int role = quick ? quick->property("role").toInt() : QAccessible::NoRole;
        return role != QAccessible::NoRole ? QAccessible::Role(role) : QAccessible::Slider;
    }

    QAccessible::State state() const override
    {
        const QQuickItem *control = item();
        QAccessible::State state;
        state.invisible = !control->window() || !control->window()->isVisible() || !control->isVisible()
            || qFuzzyIsNull(control->opacity());
        state.disabled = !control->isEnabled();
        state.focusable = control->activeFocusOnTab();
        state.focused = control->hasActiveFocus();
        state.pressed = control->property("pressed").toBool();
        return state;
    }

    QRect rect() const override
    {
        const QQuickItem *control = item();
        if (!control->window() || !control->isVisible())
            return QRect();
        return QRect(control->mapToGlobal(QPointF(0, 0)).toPoint(),
            QSize(int(control->width()), int(control->height())));
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface *>(this);
        return nullptr;
    }

    QVariant currentValue() const override { return item()->property("value"); }
    QVariant minimumValue() const override { return item()->property("from"); }
    QVariant maximumValue() const override { return item()->property("to"); }
    QVariant minimumStepSize() const override { return item()->property("stepSize"); }

    // A value set by a screen reader counts as the viewer moving the slider.
    void setCurrentValue(const QVariant &value) override
    {
        moveBy([&] { item()->setProperty("value", value); });
    }

    QStringList actionNames() const override
    {
        return { increaseAction(), decreaseAction(), setFocusAction() };
    }

    void doAction(const QString &action) override
    {
        if (action == increaseAction())
            moveBy([&] { QMetaObject::invokeMethod(item(), "increase"); });
        else if (action == decreaseAction())
            moveBy([&] { QMetaObject::invokeMethod(item(), "decrease"); });
        else if (action == setFocusAction())
            item()->forceActiveFocus(Qt::OtherFocusReason);
    }

    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    // Changes the value as a key would, and says so with the slider's `moved` signal.
    template <typename Change> void moveBy(Change change)
    {
        if (!item()->isEnabled())
            return;
        const QVariant before = currentValue();
        change();
        if (currentValue() != before)
            QMetaObject::invokeMethod(item(), "moved");
    }
};

QAccessibleInterface *valueTextFactory(const QString &, QObject *object)
{
    auto *item = qobject_cast<QQuickItem *>(object);
    return item && AccessibleValue::of(item) ? new AccessibleValueItem(item) : nullptr;
}

} // namespace

AccessibleValue::AccessibleValue(QObject *control)
    : QObject(control)
{
    QAccessible::installFactory(valueTextFactory); // once: Qt ignores a second install
    // An interface Qt Quick already made for the control (its `Accessible` was set first) would
    // stay in Qt's cache in place of ours: it is dropped, and the next query comes to ours.
    if (qobject_cast<QQuickItem *>(control)) {
        if (QAccessibleInterface *made = QAccessible::queryAccessibleInterface(control))
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    }
}

void AccessibleValue::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    Q_EMIT textChanged();
    // A screen reader hears the new text, also when it changes after the value did.
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(parent(), parent()->property("value"));
        QAccessible::updateAccessibility(&event);
    }
}

AccessibleValue *AccessibleValue::of(QObject *control)
{
    return qobject_cast<AccessibleValue *>(qmlAttachedPropertiesObject<AccessibleValue>(control, false));
}

AccessibleValue *AccessibleValue::qmlAttachedProperties(QObject *control)
{
    return new AccessibleValue(control);
}
