/*
 * Builds a QML window from a source string and lets tests push views on its stack, find objects by
 * name and grab the picture. The constructor reports trouble through m_errors instead of stopping
 * the program. Pushing goes through a function of the QML root, while lookups start at the
 * window's content item. Without a window, lookups give null and the depth is 0.
 */
#include "support/ScreenWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTest>

namespace {

// The C++ code reaches into this source by name: the constructor reads the stack property and
// push() calls pushView, so renaming either breaks them at run time, not when compiling.
const QByteArray windowSource = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Orvo

ApplicationWindow {
    id: window
    visible: true
    color: Theme.background
    Material.theme: Material.Dark
    Material.accent: Theme.accent
    Material.primary: Theme.accent
    Material.background: Theme.background

    property alias stack: stack
    function pushView(url, properties) { return stack.push(url, properties); }

    // OK and Back of a remote, as in the program's own window.
    RemoteKeys {}

    StackView {
        id: stack
        objectName: "screenStack"
        anchors.fill: parent
        // Stands for the screen the tested one was opened from, so that it can go back to it.
        initialItem: Item { objectName: "openerScreen" }
    }
}
)";

} // namespace

ScreenWindow::ScreenWindow(int width, int height)
{
    QQmlComponent component(&m_engine);
    // A local address: the component is then compiled at once.
    component.setData(windowSource, QUrl::fromLocalFile(QDir::tempPath() + QStringLiteral("/ScreenWindow.qml")));
    m_root.reset(component.create());
    // The cast gives null both when creation failed and when the root is not a window.
    m_window = qobject_cast<QQuickWindow *>(m_root.get());
    if (!m_window) {
        m_errors = component.errorString();
        return;
    }
    m_window->resize(width, height);
    m_stack = m_root->property("stack").value<QObject *>();
    m_window->requestActivate();
    // A window that is not shown in time still leaves m_window set, so isReady() is true and only
    // errors() tells of it.
    if (!QTest::qWaitForWindowExposed(m_window))
        m_errors = QStringLiteral("the window was never shown");
}

ScreenWindow::~ScreenWindow() = default;

QQuickItem *ScreenWindow::push(const QString &viewFile, const QVariantMap &properties)
{
    QVariant pushed;
    const QVariant url = QVariant(QString(QStringLiteral("qrc:/qt/qml/Orvo/") + viewFile));
    // Functions declared in QML take and return QVariant, so the arguments and the result are
    // wrapped in it.
    QMetaObject::invokeMethod(m_root.get(), "pushView", Q_RETURN_ARG(QVariant, pushed), Q_ARG(QVariant, url),
                              Q_ARG(QVariant, QVariant(properties)));
    return pushed.value<QQuickItem *>();
}

int ScreenWindow::depth() const
{
    return m_stack ? m_stack->property("depth").toInt() : 0;
}

namespace {

// Views pushed on a StackView are not QObject children of it: walk the visual tree as well.
QObject *findIn(QObject *object, const QString &objectName, QSet<QObject *> &seen)
{
    // An item can be both a visual child and a QObject child of the same parent; the set keeps it
    // from being searched twice and stops any cycle between the two trees.
    if (!object || seen.contains(object))
        return nullptr;
    seen.insert(object);
    if (object->objectName() == objectName)
        return object;
    if (auto *item = qobject_cast<QQuickItem *>(object)) {
        for (QQuickItem *child : item->childItems()) {
            if (QObject *found = findIn(child, objectName, seen))
                return found;
        }
    }
    for (QObject *child : object->children()) {
        if (QObject *found = findIn(child, objectName, seen))
            return found;
    }
    return nullptr;
}

} // namespace

QObject *findObjectNamed(QQuickWindow *window, const QString &objectName)
{
    QSet<QObject *> seen;
    return window ? findIn(window->contentItem(), objectName, seen) : nullptr;
}

QObject *ScreenWindow::findObject(const QString &objectName) const
{
    return findObjectNamed(m_window, objectName);
}

QQuickItem *ScreenWindow::find(const QString &objectName) const
{
    return qobject_cast<QQuickItem *>(findObject(objectName));
}

QString ScreenWindow::saveScreenshot(const QString &name) const
{
    // Two levels above the program's folder: for a program in /b/tests/ui, cleanPath turns this
    // into /b/screenshots.
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/../../screenshots");
    QDir().mkpath(folder);
    const QString path = QDir::cleanPath(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    // Needs the window, so isReady() has to be true before this is called. If the file cannot be
    // written, the result is an empty string.
    const QImage image = m_window->grabWindow();
    return image.save(path) ? path : QString();
}
