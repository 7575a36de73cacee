#pragma once

#include <QQmlEngine>
#include <QString>
#include <QVariantMap>

#include <memory>

class QObject;
class QQuickItem;
class QQuickWindow;

// The object of that name in the window, searched in the visual tree as well as among children
// (views pushed on a StackView are not QObject children of it).
QObject *findObjectNamed(QQuickWindow *window, const QString &objectName);

// A window of the program's look (dark Material theme, the accent colour, the remote's OK and Back
// keys) holding a StackView, for
// view tests: push a view of the Orvo module, find its items, press keys, save screenshots. Needs
// the Orvo module linked in (orvo_ui, orvo_uiplugin) and QT_QPA_PLATFORM=offscreen.
class ScreenWindow
{
public:
    explicit ScreenWindow(int width = 1280, int height = 720);
    ~ScreenWindow();

    bool isReady() const { return m_window != nullptr; }
    QString errors() const { return m_errors; }
    QQmlEngine &engine() { return m_engine; }
    QQuickWindow *window() const { return m_window; }

    // Pushes "qrc:/qt/qml/Orvo/<folder>/<view>.qml" with its initial properties; the view, or null.
    QQuickItem *push(const QString &viewFile, const QVariantMap &properties);
    int depth() const; // 1 with nothing pushed: a stand-in for the screen that opened the view

    // The first item (or any object, popups included) named `objectName` in the window's content,
    // through the visual tree and the object tree.
    QQuickItem *find(const QString &objectName) const;
    QObject *findObject(const QString &objectName) const;

    // Renders the window and writes it to <build>/screenshots/<name>.png; the file's path.
    QString saveScreenshot(const QString &name) const;

private:
    QQmlEngine m_engine;
    std::unique_ptr<QObject> m_root;
    QQuickWindow *m_window = nullptr;
    QObject *m_stack = nullptr;
    QString m_errors;
};
