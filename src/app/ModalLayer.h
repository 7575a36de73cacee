#pragma once

#include "app/ScreenStack.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QSet>
#include <QStringList>
#include <QtQml/qqml.h>

// Everything that covers the home screen, in one place: the screens stacked over it, every popup
// of the window (dialogs, sheets, menus, drop-down lists: the PIN, payment, message and update
// dialogs among them) and the full-window layers the shell shows outside its stack (the update
// screen). The home screen is on top only while none of them is there; the shell's message and
// update checks and the home screen's resume ask nothing else.
//
// Popups are seen where the toolkit shows them, in the window's overlay, so one added later is
// counted without being told about; tooltips do not cover anything.
class ModalLayer : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ScreenStack *screens READ screens WRITE setScreens NOTIFY screensChanged)
    Q_PROPERTY(QQuickItem *overlay READ overlay WRITE setOverlay NOTIFY overlayChanged)
    // Any item of the window: the layer finds the window's overlay through it, once it is there.
    Q_PROPERTY(QQuickItem *item READ item WRITE setItem NOTIFY itemChanged)
    Q_PROPERTY(bool covered READ covered NOTIFY coveredChanged)
    Q_PROPERTY(bool homeOnTop READ homeOnTop NOTIFY coveredChanged)
    Q_PROPERTY(QStringList covers READ covers NOTIFY coveredChanged)

public:
    explicit ModalLayer(QObject *parent = nullptr);
    ~ModalLayer() override;

    ScreenStack *screens() const { return m_screens; }
    void setScreens(ScreenStack *screens);
    QQuickItem *overlay() const { return m_overlay; }
    void setOverlay(QQuickItem *overlay);
    QQuickItem *item() const { return m_item; }
    void setItem(QQuickItem *item);

    bool covered() const { return !m_covers.isEmpty(); }
    bool homeOnTop() const { return m_covers.isEmpty(); }
    // What covers the home screen now, for tests and messages: "screens 1", "popup <name>",
    // or the name given to `setCover`.
    QStringList covers() const { return m_covers; }

    // A full-window layer of the shell shown outside its stack, such as the update screen.
    Q_INVOKABLE void setCover(const QString &name, bool shown);

    // True for an item of the overlay that is an open popup other than a tooltip.
    static bool isCoveringPopup(const QQuickItem *item);

Q_SIGNALS:
    void screensChanged();
    void overlayChanged();
    void itemChanged();
    void coveredChanged();

private:
    void watchOverlayChildren();
    void locateOverlay();
    void update();

    QPointer<ScreenStack> m_screens;
    QPointer<QQuickItem> m_overlay;
    QPointer<QQuickItem> m_item;
    QMetaObject::Connection m_contentWatch;
    QList<QMetaObject::Connection> m_childWatches;
    QSet<QString> m_namedCovers;
    QStringList m_covers;
};
