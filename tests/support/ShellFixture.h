#pragma once

#include "support/RecordingHttpServer.h"

#include <QJsonObject>
#include <QQmlEngine>
#include <QSize>
#include <QString>
#include <QStringList>
#include <memory>

class AppController;
class HomeScreen;
class ModalLayer;
class QQuickItem;
class QQuickWindow;
class ScreenStack;

// The program's shell (AppShell) in a window of its own look, against a test panel on 127.0.0.1
// that also serves the playlist. The panel answers registration, read notices and activity
// reports with an empty object and the configuration with `configuration`, which a test changes
// between refreshes. Needs the Orvo module linked in and a TemporaryProfile made first.
class ShellFixture
{
public:
    ShellFixture();
    ~ShellFixture();

    // "#EXTM3U" playlists served at "/<id>.m3u".
    void servePlaylist(const QString &id, const QByteArray &m3u);
    // A playlist entry of the configuration for a playlist served here.
    QJsonObject playlistEntry(const QString &id, const QString &name) const;

    // Fetches the configuration as start-up does (with registration), then shows the shell.
    bool start(QSize size = { 1280, 720 });
    // A configuration refresh without registration, as the periodic timer runs it.
    bool refresh();

    QQuickWindow *window() const;
    AppController &controller() { return *m_controller; }
    HomeScreen *home() const;
    ScreenStack *screens() const;
    ModalLayer *layer() const;
    // The view on top of the shell's stack (the home screen's loader when nothing is stacked).
    QObject *topView() const;
    QQuickItem *focused() const;
    // The objectName of the focused control or of the nearest named item holding it (a list holds
    // its entries), for comparisons.
    QString focusedName() const;
    QQuickItem *find(const QString &objectName) const;
    QObject *findObject(const QString &objectName) const;
    // The objectName of the view on top of the stack.
    QString topName() const;

    // Keys as a remote sends them, to the window.
    void press(Qt::Key key, int times = 1);
    // Presses `key` until `name` has the focus, at most `limit` times; the names passed on the way.
    QStringList pressUntil(Qt::Key key, const QString &name, int limit);
    bool waitFocus(const QString &name, int ms = 5000);

    // Requests whose path ends with `suffix`.
    QList<RecordingHttpServer::Request> requestsEndingWith(const QString &suffix) const;

    RecordingHttpServer panel;
    QJsonObject configuration;
    QString errors;

private:
    std::unique_ptr<AppController> m_controller;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QObject> m_window;
};
