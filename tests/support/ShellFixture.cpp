/*
 * Brings the shell up against a local panel and drives it with key clicks. The constructor sets
 * the panel's answers and points a controller at it; start() then fetches the configuration,
 * builds the QML window and waits until it is active. The lookups begin at that window and search
 * by objectName on each call, so they show the scene as it is now and keep no pointers. The
 * methods that press keys or wait for focus judge the result by focusedName().
 */
#include "support/ShellFixture.h"

#include "app/AppController.h"
#include "app/ModalLayer.h"
#include "app/PreferenceStore.h"
#include "app/ScreenStack.h"
#include "library/HomeScreen.h"
#include "support/AwaitTask.h"
#include "support/ScreenWindow.h"

#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTest>

namespace {

// `controller` is a required property, so the window cannot be created without it. The objectName
// "shell" is what screens(), layer() and topView() search for.
const QByteArray windowSource = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Orvo

ApplicationWindow {
    id: window
    required property AppController controller
    visible: true
    color: Theme.background
    Material.theme: Material.Dark
    Material.accent: Theme.accent
    Material.primary: Theme.accent
    Material.background: Theme.background
    AppShell {
        objectName: "shell"
        anchors.fill: parent
        controller: window.controller
    }
}
)";

} // namespace

ShellFixture::ShellFixture()
{
    panel.answer(QStringLiteral("/api/device/register"), RecordingHttpServer::Answer::json(QJsonObject {}));
    panel.handle(QStringLiteral("/api/device/*"), [this](const RecordingHttpServer::Request &request) {
        // Read at the time of the request, through `this`: a new `configuration` is served without
        // setting the handler again.
        if (request.path.endsWith(QLatin1String("/config")))
            return RecordingHttpServer::Answer::json(configuration);
        return RecordingHttpServer::Answer::json(QJsonObject {});
    });
    m_controller = std::make_unique<AppController>();
    m_controller->prefs = std::make_unique<PreferenceStore>();
    // A failed load is only noted in `errors`, and construction goes on.
    if (!awaitTask(m_controller->prefs->load()).ok())
        errors = QStringLiteral("preferences");
    m_controller->deviceMac = QStringLiteral("0A:1B:2C:3D:4E:5F");
    m_controller->deviceSecret = QString(64, u'7');
    m_controller->panelUrl = panel.url().toString();
    m_controller->parentalPin = QStringLiteral("0000");
    m_controller->resumeOnLaunch = false;
}

// The window's objects work with the engine and the controller, so the window goes first and the
// engine second; the controller, a member, is destroyed after this body.
ShellFixture::~ShellFixture()
{
    m_window.reset();
    m_engine.reset();
}

// The path has to match the one playlistEntry() builds: the id "tv" is served at "/tv.m3u".
void ShellFixture::servePlaylist(const QString &id, const QByteArray &m3u)
{
    panel.answer(QStringLiteral("/") + id + QStringLiteral(".m3u"), RecordingHttpServer::Answer::text(m3u));
}

QJsonObject ShellFixture::playlistEntry(const QString &id, const QString &name) const
{
    return QJsonObject { { QStringLiteral("id"), id }, { QStringLiteral("name"), name },
        { QStringLiteral("type"), QStringLiteral("m3u") },
        { QStringLiteral("url"), panel.url(QStringLiteral("/") + id + QStringLiteral(".m3u")).toString() } };
}

bool ShellFixture::refresh()
{
    return awaitTask(m_controller->refreshConfiguration(false)).ok() && !m_controller->lastError;
}

// The configuration is fetched before any QML exists, so the shell is created with a controller
// that has already refreshed. Each early return leaves its reason in `errors`; the lookups at the
// end add none.
bool ShellFixture::start(QSize size)
{
    // The controller refreshes only once it is ready, as after start-up.
    m_controller->ready = true;
    if (!awaitTask(m_controller->refreshConfiguration(true)).ok() || m_controller->lastError) {
        errors = QStringLiteral("configuration: ") + m_controller->lastError.value_or(QString());
        return false;
    }
    m_engine = std::make_unique<QQmlEngine>();
    m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(m_engine.get());
    // Nothing is loaded from this URL: it names the source in error messages and is the base for
    // relative URLs.
    component.setData(windowSource, QUrl(QStringLiteral("qrc:/test/ShellWindow.qml")));
    if (component.isError()) {
        errors = component.errorString();
        return false;
    }
    m_window.reset(component.createWithInitialProperties(
        { { QStringLiteral("controller"), QVariant::fromValue<QObject *>(m_controller.get()) } }));
    // Null when creation failed and also when the root object is not a window.
    if (!window()) {
        errors = component.errorString();
        return false;
    }
    window()->resize(size);
    window()->requestActivate();
    // Keyboard focus is read from the window later, so it must be active first.
    if (!QTest::qWaitForWindowActive(window())) {
        errors = QStringLiteral("the window was never shown");
        return false;
    }
    return home() && screens() && layer();
}

QQuickWindow *ShellFixture::window() const
{
    return qobject_cast<QQuickWindow *>(m_window.get());
}

QObject *ShellFixture::findObject(const QString &objectName) const
{
    return findObjectNamed(window(), objectName);
}

QQuickItem *ShellFixture::find(const QString &objectName) const
{
    return qobject_cast<QQuickItem *>(findObject(objectName));
}

HomeScreen *ShellFixture::home() const
{
    QObject *view = findObject(QStringLiteral("homeScreen"));
    return view ? view->property("screen").value<HomeScreen *>() : nullptr;
}

ScreenStack *ShellFixture::screens() const
{
    QObject *shell = findObject(QStringLiteral("shell"));
    return shell ? shell->property("screens").value<ScreenStack *>() : nullptr;
}

ModalLayer *ShellFixture::layer() const
{
    QObject *shell = findObject(QStringLiteral("shell"));
    return shell ? shell->property("modalLayer").value<ModalLayer *>() : nullptr;
}

// Goes from the shell to its stack and on to the stack's current item; a missing link gives null.
QObject *ShellFixture::topView() const
{
    QObject *shell = findObject(QStringLiteral("shell"));
    QObject *stack = shell ? shell->property("stack").value<QObject *>() : nullptr;
    return stack ? stack->property("currentItem").value<QObject *>() : nullptr;
}

QQuickItem *ShellFixture::focused() const
{
    return window() ? window()->activeFocusItem() : nullptr;
}

QString ShellFixture::focusedName() const
{
    const QQuickItem *item = focused();
    if (!item)
        return QStringLiteral("<none>");
    // A list gives the focus to its current entry: the list's name stands for it.
    for (const QQuickItem *named = item; named; named = named->parentItem()) {
        if (!named->objectName().isEmpty())
            return named->objectName();
    }
    return item->property("text").toString();
}

QString ShellFixture::topName() const
{
    QObject *top = topView();
    return top ? top->objectName() : QString();
}

void ShellFixture::press(Qt::Key key, int times)
{
    for (int i = 0; i < times; ++i)
        QTest::keyClick(window(), key);
}

// The focus is checked before each press, so no key is sent and the list is empty when `name`
// already has it. With the focus going from a to b to c, a call for c returns b, c. If the limit
// runs out first, the last entry is not `name`.
QStringList ShellFixture::pressUntil(Qt::Key key, const QString &name, int limit)
{
    QStringList path;
    for (int i = 0; i < limit && focusedName() != name; ++i) {
        press(key);
        // Runs the event loop, so that the focus can settle before it is read.
        QTest::qWait(20);
        path.append(focusedName());
    }
    return path;
}

bool ShellFixture::waitFocus(const QString &name, int ms)
{
    return QTest::qWaitFor([&] { return focusedName() == name; }, ms);
}

QList<RecordingHttpServer::Request> ShellFixture::requestsEndingWith(const QString &suffix) const
{
    QList<RecordingHttpServer::Request> matching;
    for (const auto &request : panel.requests()) {
        if (request.path.endsWith(suffix))
            matching.append(request);
    }
    return matching;
}
