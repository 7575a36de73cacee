/*
 * Drives the update screen and the shell's update prompt in a test window against a scripted HTTPS
 * server, from the offer to the start of the installer. The download tests go through
 * pushScreen(), which has to set trust, folder and launcher before the event loop turns, because
 * the first frame starts the download; they then wait on the UpdateScreen behind the view and read
 * named items. The two shell tests load a small QML shell around an AppController instead and
 * follow the prompt from there. Server, window and folder are new for each test row, while the
 * certificate serves the whole run.
 */
#include "FolderEvents.h"
#include "app/AppController.h"
#include "panel/MessageCheck.h"
#include "platform/ProcessLauncher.h"
#include "support/FakeDeviceChannel.h"
#include "support/ScreenWindow.h"
#include "support/ScriptedHttpServer.h"
#include "support/TemporaryProfile.h"
#include "support/TestCertificate.h"
#include "update/ShellUpdateStep.h"
#include "update/UpdateFailure.h"
#include "update/UpdatePrompt.h"
#include "update/UpdateScreen.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

// The size must be at least 2, because the first two bytes are overwritten with MZ, the mark that
// opens a Windows executable.
QByteArray installerBytes(qsizetype size)
{
    QByteArray bytes(size, 'i');
    bytes[0] = 'M';
    bytes[1] = 'Z';
    return bytes;
}

// Gives 64 lower-case hex digits; changedFileIsRefused() turns them to upper case to show that the
// comparison ignores case.
QString digestOf(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Stands in for the system so that no installer runs and the test process survives exitProgram(),
// which here returns to its caller. startDetached() reports success, so the code under test goes
// on to the exit step.
class RecordingLauncher : public ProcessLauncher
{
public:
    bool startDetached(const QString &program, const QStringList &arguments) override
    {
        started.append({ program, arguments });
        return true;
    }
    // A fixed number lets downloadsThenInstalls() compare the argument /UPDATEPID=777 exactly.
    qint64 currentProcessId() const override { return 777; }
    void exitProgram(int code) override { exitCodes.append(code); }

    QList<QPair<QString, QStringList>> started;
    QList<int> exitCodes;
};

// The version is a QJsonValue rather than a string so that a test can pass a null one and see the
// title without a number.
QVariantMap offerFor(const QUrl &url, const QString &digest, const QJsonValue &version = QStringLiteral("1.0.20"))
{
    QVariantMap offer { { QStringLiteral("versionCode"), 32 },
                        { QStringLiteral("url"), url.toString() },
                        { QStringLiteral("sha256"), digest },
                        { QStringLiteral("notes"), QStringLiteral("Correções.") } };
    // A null version still leaves the key in the offer, with a null value, rather than leaving the
    // key out.
    offer.insert(QStringLiteral("version"), version.toVariant());
    return offer;
}

// The shell's parts for messages and updates, on an item of the test window.
const QByteArray shellSource = R"(
import QtQuick
import Orvo
import "qrc:/qt/qml/Orvo/panel"
import "qrc:/qt/qml/Orvo/update"

Item {
    id: shell
    property QtObject controller
    anchors.fill: parent
    PanelMessages { id: messages; objectName: "panelMessages"; controller: shell.controller; shellItem: shell }
    ShellUpdates { objectName: "shellUpdates"; controller: shell.controller; check: messages.check }
}
)";

} // namespace

// QtTest runs the private slots in the order they are declared and feeds a slot from the one named
// like it with _data. The members are the state shared by a test and the helpers.
class UpdateScreenTest : public QObject
{
    Q_OBJECT

private:
    // Pushes the update screen for an offer, with this test's trust and launcher in place before
    // its first frame starts the download.
    QQuickItem *pushScreen(const QVariantMap &offer)
    {
        // Only creates the view. Control must return to the test without an event loop turn, so
        // that options set here, or replaced by the caller, still reach the download.
        QQuickItem *view = m_window->push(QStringLiteral("update/UpdateScreenView.qml"), { { QStringLiteral("offer"), offer } });
        if (!view)
            return nullptr;
        // Belongs to the pushed view, so it may be used only after a successful push in the same
        // test and not once the window is gone.
        m_screen = view->property("screen").value<UpdateScreen *>();
        InstallerDownloadOptions options;
        options.tls = m_trust;
        // Downloads land under this test's own directory, which lets the tests prove with
        // isEmpty() that nothing was left behind.
        options.temporaryRoot = m_root->path();
        m_screen->setDownloadOptions(options);
        m_screen->setProcessLauncher(&m_launcher);
        return view;
    }
    // A missing item reads as an empty string, so a comparison with an expected text fails instead
    // of crashing.
    QString text(const char *name) const
    {
        QQuickItem *item = m_window->find(QString::fromLatin1(name));
        return item ? item->property("text").toString() : QString();
    }
    // False for a missing item as well as a hidden one, so !shown() does not prove that the item
    // exists. isVisible() also takes hidden parents into account.
    bool shown(const char *name) const
    {
        QQuickItem *item = m_window->find(QString::fromLatin1(name));
        return item && item->isVisible();
    }

    TemporaryProfile m_profile;
    std::unique_ptr<TestCertificate> m_certificate;
    // The default TLS configuration plus the test certificate. It is handed to the screen by
    // pushScreen() only; a screen opened by the shell does not get it.
    QSslConfiguration m_trust;
    std::unique_ptr<ScriptedHttpServer> m_server;
    std::unique_ptr<ScreenWindow> m_window;
    std::unique_ptr<QTemporaryDir> m_root;
    // The screen holds its address. init() therefore assigns a fresh value instead of making a new
    // object, and cleanup() destroys the window while this member still lives.
    RecordingLauncher m_launcher;
    UpdateScreen *m_screen = nullptr;
    // 100 KiB makes the percentages come out whole: 40 * 1024 of 102400 bytes is exactly 40 %.
    QByteArray m_installer = installerBytes(100 * 1024);

private Q_SLOTS:
    // Runs once before the first test, since the certificate can be shared. The authority is added
    // to a copy, so the process-wide default stays without it, and shellOpensUpdateScreen()
    // depends on that.
    void initTestCase()
    {
        m_certificate = std::make_unique<TestCertificate>();
        QVERIFY(m_certificate->isValid());
        m_trust = QSslConfiguration::defaultConfiguration();
        m_trust.addCaCertificate(m_certificate->certificate());
    }

    // Runs before each data row, not just each function, so request counts and recorded launches
    // start from zero. If a check in here fails, QtTest skips the test body.
    void init()
    {
        m_server = std::make_unique<ScriptedHttpServer>(m_certificate->certificate(), m_certificate->key());
        m_window = std::make_unique<ScreenWindow>(1000, 640);
        QVERIFY2(m_window->isReady(), qPrintable(m_window->errors()));
        m_root = std::make_unique<QTemporaryDir>();
        m_launcher = RecordingLauncher();
    }

    void cleanup()
    {
        // The window goes first: its screens may still have a download open, which needs the
        // server and the folder to exist until it has been given up.
        m_window.reset();
        m_server.reset();
        m_root.reset();
    }

    // The download starts by itself, shows its percentage, cannot be left, and hands over.
    void downloadsThenInstalls()
    {
        // 40 % arrives at once, the rest a while later.
        m_server->route("/setup.exe", ScriptedHttpServer::trickle(m_installer, 40 * 1024, 1500ms));
        // The trickle sends 40960 of 102400 bytes first, so the screen has to rest at 40 % long
        // enough for the checks below.
        QQuickItem *view = pushScreen(offerFor(m_server->url(QStringLiteral("/setup.exe")), digestOf(m_installer)));
        QVERIFY(view);
        QCOMPARE(text("updateTitle"), QStringLiteral("Atualizar · 1.0.20"));
        // closed() is a signal of the QML view and has no C++ member to point to, hence the lookup
        // by its text.
        QSignalSpy closed(view, SIGNAL(closed()));

        // These checks have to run within the pause before the rest of the file arrives, so the
        // wait ends as soon as 40 is reached.
        QTRY_COMPARE_WITH_TIMEOUT(m_screen->progress(), QVariant(40), 5000);
        QVERIFY(m_screen->busy());
        QCOMPARE(text("updateStatus"), QStringLiteral("A descarregar atualização…"));
        QCOMPARE(text("updatePercent"), QStringLiteral("40%"));
        QVERIFY(shown("updateProgress"));
        QCOMPARE(m_window->find(QStringLiteral("updateProgress"))->property("indeterminate").toBool(), false);
        QCOMPARE(m_window->find(QStringLiteral("updateProgress"))->property("value").toDouble(), 40.0);
        QVERIFY(!shown("updateAction"));
        QVERIFY(!shown("backButton"));
        // keyClick() delivers the key before it returns, so a screen that wrongly closed would
        // already have been counted on the next line.
        QTest::keyClick(m_window->window(), Qt::Key_Escape);
        QCOMPARE(closed.count(), 0);
        QVERIFY(!m_window->saveScreenshot(QStringLiteral("update-screen-40")).isEmpty());

        QTRY_VERIFY_WITH_TIMEOUT(!m_screen->busy(), 10000);
        QCOMPARE(text("updateStatus"),
                 QStringLiteral("Atualização descarregada e verificada. Carrega em Instalar e fechar o Orvo para continuar."));
        QCOMPARE(text("updateAction"), QStringLiteral("Instalar e fechar o Orvo"));
        QVERIFY(shown("backButton"));
        // The path uses native separators, as the launcher must receive it, and is converted back
        // for the Qt file calls. It is kept now to be compared with the program started later.
        const QString file = m_screen->installerFile();
        QVERIFY(QFile::exists(QDir::fromNativeSeparators(file)));

        // Emits the button's signal by name, so the test does not depend on where the button lies
        // in the window.
        QMetaObject::invokeMethod(m_window->find(QStringLiteral("updateAction")), "clicked");
        // Waits for the exit rather than the start. The start is then checked without waiting,
        // which proves that the installer was launched before the program asked to end.
        QTRY_COMPARE(m_launcher.exitCodes, QList<int> { 0 });
        QCOMPARE(m_launcher.started.size(), 1);
        QCOMPARE(m_launcher.started.first().first, file);
        QCOMPARE(m_launcher.started.first().second, QStringList { QStringLiteral("/UPDATEPID=777") });
        // Installing uses the file already on disk; a second request would mean it had been
        // fetched again.
        QCOMPARE(m_server->requestCount(), 1);
    }

    void unknownLengthIsIndeterminate()
    {
        // The head has no Content-Length and announces that the connection closes, so the end of
        // the body is known only when the connection ends and no percentage can be worked out.
        ScriptedHttpServer::Script script = ScriptedHttpServer::raw("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
        script.body = m_installer;
        // 100 KiB in pieces of 30 KiB makes four of them, 30 + 30 + 30 + 10, a second apart, which
        // keeps the download running for about three seconds.
        script.chunkBytes = 30 * 1024;
        script.interval = 1000ms;
        m_server->route("/setup.exe", script);
        pushScreen(offerFor(m_server->url(QStringLiteral("/setup.exe")), digestOf(m_installer)));
        QTRY_VERIFY_WITH_TIMEOUT(m_screen->busy(), 3000);
        QTRY_VERIFY_WITH_TIMEOUT(m_server->requestCount() == 1, 3000);
        // Gives the answer's head time to arrive, so that the bar is judged on the unknown length
        // and not on the state before any answer. The last piece is still far off.
        QTest::qWait(300);
        QVERIFY(m_screen->busy());
        QCOMPARE(m_window->find(QStringLiteral("updateProgress"))->property("indeterminate").toBool(), true);
        QVERIFY(!shown("updatePercent"));
        QTRY_VERIFY_WITH_TIMEOUT(m_screen->downloaded(), 10000);
    }

    // A file replaced after its check is refused; the next try downloads it again.
    void changedFileIsRefused()
    {
        m_server->route("/setup.exe", ScriptedHttpServer::answer(200, m_installer));
        // The upper-case digest must be accepted too; otherwise downloaded() would not become true
        // below.
        pushScreen(offerFor(m_server->url(QStringLiteral("/setup.exe")), digestOf(m_installer).toUpper()));
        QTRY_VERIFY_WITH_TIMEOUT(m_screen->downloaded(), 5000);
        QFile file(QDir::fromNativeSeparators(m_screen->installerFile()));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Still begins with MZ, so a look at the first bytes alone would not notice the change;
        // length and digest both differ.
        file.write("MZ tampered");
        file.close();

        QMetaObject::invokeMethod(m_window->find(QStringLiteral("updateAction")), "clicked");
        QTRY_VERIFY(!m_screen->busy());
        QCOMPARE(text("updateStatus"), QString::fromUtf8(UpdateText::changedOnDisk));
        QCOMPARE(text("updateAction"), QStringLiteral("Tentar novamente"));
        // The refusal has to come before the launch, not merely be reported after it.
        QVERIFY(m_launcher.started.isEmpty());

        // The same button now means a new try. The changed file must not be used again, which the
        // request count of 2 shows: one for each download.
        QMetaObject::invokeMethod(m_window->find(QStringLiteral("updateAction")), "clicked");
        QTRY_VERIFY_WITH_TIMEOUT(m_screen->downloaded(), 5000);
        QCOMPARE(m_server->requestCount(), 2);
    }

    // One row is an answer that refuses, the other no answer at all. They must lead to different
    // texts, as only the first tells that the file is not there.
    void failureShowsItsTextAndAllowsLeaving_data()
    {
        QTest::addColumn<ScriptedHttpServer::Script>("script");
        QTest::addColumn<QString>("status");
        QTest::newRow("not found") << ScriptedHttpServer::answer(404, "") << QString::fromUtf8(UpdateText::notAvailable);
        QTest::newRow("server goes silent") << ScriptedHttpServer::silence() << QString::fromUtf8(UpdateText::general);
    }
    void failureShowsItsTextAndAllowsLeaving()
    {
        QFETCH(ScriptedHttpServer::Script, script);
        QFETCH(QString, status);
        m_server->route("/setup.exe", script);
        QQuickItem *view = pushScreen(offerFor(m_server->url(QStringLiteral("/setup.exe")), digestOf(m_installer),
                                               QJsonValue()));
        // Replaces the options set by pushScreen(), still before the first frame. The head timeout
        // of 500 ms lets the silent server fail well within the five seconds allowed below.
        InstallerDownloadOptions options;
        options.tls = m_trust;
        options.temporaryRoot = m_root->path();
        options.headTimeout = 500ms;
        m_screen->setDownloadOptions(options);
        // The offer's version is null here, so the title loses its separator along with the
        // number.
        QCOMPARE(text("updateTitle"), QStringLiteral("Atualizar"));
        QSignalSpy closed(view, SIGNAL(closed()));
        // The request is awaited first because !busy() could also hold before the download has
        // begun, and the wait after it would then end too early.
        QTRY_VERIFY_WITH_TIMEOUT(m_server->requestCount() == 1, 3000);
        QTRY_VERIFY_WITH_TIMEOUT(!m_screen->busy(), 5000);
        QCOMPARE(text("updateStatus"), status);
        QCOMPARE(text("updateAction"), QStringLiteral("Tentar novamente"));
        // The counterpart of the check at 40 %: once the download has failed, Escape closes the
        // screen, and exactly once.
        QTest::keyClick(m_window->window(), Qt::Key_Escape);
        QCOMPARE(closed.count(), 1);
        QVERIFY(QDir(m_root->path()).isEmpty());
    }

    // An installer that is not started does not stay behind: not when the viewer goes back, not when
    // the program ends (its window and screens destroyed), during the download or after it.
    void installerGoesWithTheScreen_data()
    {
        QTest::addColumn<bool>("finished"); // the download has finished before the screen goes
        QTest::addColumn<bool>("quits"); // the program ends, rather than the viewer going back
        QTest::newRow("back after the download") << true << false;
        QTest::newRow("program ends after the download") << true << true;
        QTest::newRow("program ends during the download") << false << true;
    }
    void installerGoesWithTheScreen()
    {
        QFETCH(bool, finished);
        QFETCH(bool, quits);
        // 40 % arrives at once, the rest a while later.
        m_server->route("/setup.exe", ScriptedHttpServer::trickle(m_installer, 40 * 1024, 1500ms));
        QQuickItem *view
            = pushScreen(offerFor(m_server->url(QStringLiteral("/setup.exe")), digestOf(m_installer)));
        QVERIFY(view);
        QSignalSpy closed(view, SIGNAL(closed()));
        QTRY_COMPARE_WITH_TIMEOUT(m_screen->progress(), QVariant(40), 5000);
        // Looked up only now, because the folder has to exist; 40 % received shows that the
        // download is writing.
        const QString folder = FolderEvents::downloadFolderIn(m_root->path());
        QVERIFY(!folder.isEmpty());
        // Watching starts in the middle of the download, so the creation of the file is not among
        // the events compared at the end.
        FolderEvents events(folder);
        QVERIFY(events.isWatching());
        if (finished) {
            QTRY_VERIFY_WITH_TIMEOUT(m_screen->downloaded(), 10000);
            QVERIFY(QFile::exists(QDir::fromNativeSeparators(m_screen->installerFile())));
            events.take();
        }

        if (quits) {
            // Destroys the view and its screen, so view and m_screen must not be touched from here
            // on. What follows looks only at the folder, the events and the launcher.
            m_window.reset();
        } else {
            QTest::keyClick(m_window->window(), Qt::Key_Escape);
            QCOMPARE(closed.count(), 1);
        }
        // At once: after the window has gone no event may ever be handled again.
        QVERIFY2(QDir(m_root->path()).isEmpty(), qPrintable(QDir(m_root->path()).entryList().join(u' ')));
        // The order matters on Windows, where a file that is still open can normally not be
        // deleted: the download must close it first and then remove it. The list is in parentheses
        // because the macro would otherwise split it at its comma.
        if (!finished)
            QCOMPARE(events.take(),
                (QStringList { QStringLiteral("closed orvo-player-setup.exe"),
                    QStringLiteral("removed orvo-player-setup.exe") }));
        // Leaving or quitting must not count as consent to install.
        QVERIFY(m_launcher.started.isEmpty());
    }

    // Messages first; then the offer, once per run, whatever the answer.
    void shellOffersUpdateOncePerRun()
    {
        // Declared before the shell, so it is destroyed after it; the shell's QML holds a plain
        // pointer to this object.
        AppController controller(std::make_unique<FakeDeviceChannel>());
        controller.panelUrl = QStringLiteral("https://127.0.0.1:1"); // the read notice is refused at once
        controller.messages = { QJsonObject { { QStringLiteral("id"), QStringLiteral("m1") },
                                              { QStringLiteral("title"), QStringLiteral("Aviso") } } };
        controller.update = QJsonObject { { QStringLiteral("windowsVersionCode"), 32 },
                                          { QStringLiteral("windowsUrl"), m_server->url(QStringLiteral("/setup.exe")).toString() },
                                          { QStringLiteral("windowsSha256"), digestOf(m_installer) },
                                          { QStringLiteral("windowsVersion"), QStringLiteral("1.0.20") },
                                          { QStringLiteral("notes"), QStringLiteral("Novidades.") } };
        // Uses the test window's engine, so the shell shares its types and can be shown in that
        // window.
        QQmlComponent component(&m_window->engine());
        // The address is only the base for resolving names and the label in error messages; the
        // source itself comes from the string.
        component.setData(shellSource, QUrl(QStringLiteral("qrc:/qt/qml/Orvo/TestShell.qml")));
        // The controller is set during creation, before the bindings are first evaluated, so the
        // shell's parts do not start with a null one.
        std::unique_ptr<QObject> shell(component.createWithInitialProperties(
            { { QStringLiteral("controller"), QVariant::fromValue(&controller) } }));
        QVERIFY2(shell, qPrintable(component.errorString()));
        auto *shellItem = qobject_cast<QQuickItem *>(shell.get());
        // An item created from a component has no visual parent. Without this the shell would not
        // be drawn, and its anchors would have nothing to fill.
        shellItem->setParentItem(m_window->window()->contentItem());
        auto *updates = shell->findChild<QObject *>(QStringLiteral("shellUpdates"));
        QVERIFY(updates);
        auto *step = updates->property("step").value<ShellUpdateStep *>();
        QVERIFY(step);
        auto *check = step->check();
        QVERIFY(check);

        // The message comes first; the prompt waits for it.
        QTRY_VERIFY(check->messageOpen());
        QVERIFY(!step->prompt()->isOpen());
        // Plays the part of the viewer closing the message, which is what releases the prompt.
        check->messageClosed();
        QTRY_VERIFY(step->prompt()->isOpen());
        QCOMPARE(step->prompt()->title(), QStringLiteral("Atualização 1.0.20 disponível"));
        QCOMPARE(step->prompt()->text(), QStringLiteral("Novidades.\n\nDescarrega a nova versão. Ao instalar, o Orvo fecha e "
                                                        "abre o instalador Windows."));
        // The prompt object reports open before the dialog has finished appearing, so the dialog
        // itself is awaited before the screenshot.
        QTRY_VERIFY(m_window->findObject(QStringLiteral("updatePrompt"))->property("opened").toBool());
        QTest::qWait(300); // the message dialog's closing transition ends
        QVERIFY(!m_window->saveScreenshot(QStringLiteral("update-prompt")).isEmpty());
        QMetaObject::invokeMethod(m_window->findObject(QStringLiteral("updateLater")), "clicked");
        QVERIFY(!step->prompt()->isOpen());
        // Declining must also free the check, or it would go on reporting that something is on
        // show.
        QVERIFY(!check->showing());

        // Later notifications never bring it back in this run.
        controller.notifyListeners();
        QTest::qWait(200);
        controller.notifyListeners();
        QTest::qWait(200);
        QVERIFY(!step->prompt()->isOpen());
        QVERIFY(!step->screenOpen());
    }

    // The second row offers 31, the running version, over https, and the third offers the newer 40
    // over plain http. Each breaks one condition, so a refusal can be traced to it.
    void shellOpensUpdateScreen_data()
    {
        QTest::addColumn<QString>("panelUrl");
        QTest::addColumn<int>("versionCode");
        QTest::addColumn<bool>("offered");
        // The panel is never contacted here: only its address is judged.
        QTest::newRow("https panel") << QStringLiteral("https://panel.example") << 32 << true;
        QTest::newRow("our own version") << QStringLiteral("https://panel.example") << 31 << false;
        QTest::newRow("plain http panel") << QStringLiteral("http://panel.example") << 40 << false;
    }
    void shellOpensUpdateScreen()
    {
        QFETCH(QString, panelUrl);
        QFETCH(int, versionCode);
        QFETCH(bool, offered);
        m_server->route("/setup.exe", ScriptedHttpServer::silence());
        AppController controller(std::make_unique<FakeDeviceChannel>());
        controller.panelUrl = panelUrl;
        // Carries neither version nor notes, which is why the prompt's title below has no number.
        controller.update = QJsonObject { { QStringLiteral("windowsVersionCode"), versionCode },
                                          { QStringLiteral("windowsUrl"), m_server->url(QStringLiteral("/setup.exe")).toString() },
                                          { QStringLiteral("windowsSha256"), digestOf(m_installer) } };
        QQmlComponent component(&m_window->engine());
        component.setData(shellSource, QUrl(QStringLiteral("qrc:/qt/qml/Orvo/TestShell.qml")));
        std::unique_ptr<QObject> shell(component.createWithInitialProperties(
            { { QStringLiteral("controller"), QVariant::fromValue(&controller) } }));
        QVERIFY2(shell, qPrintable(component.errorString()));
        qobject_cast<QQuickItem *>(shell.get())->setParentItem(m_window->window()->contentItem());
        auto *step = shell->findChild<QObject *>(QStringLiteral("shellUpdates"))->property("step").value<ShellUpdateStep *>();

        // Nothing signals that an offer was turned down, so the test gives the prompt 400 ms to
        // appear. The rest of the function needs an open prompt.
        if (!offered) {
            QTest::qWait(400);
            QVERIFY(!step->prompt()->isOpen());
            return;
        }
        QTRY_VERIFY(step->prompt()->isOpen());
        QCOMPARE(step->prompt()->title(), QStringLiteral("Atualização disponível"));
        QMetaObject::invokeMethod(m_window->findObject(QStringLiteral("updateNow")), "clicked");
        QTRY_VERIFY(step->screenOpen());
        QTRY_VERIFY(m_window->find(QStringLiteral("updateScreenView")));
        // The check stays occupied from the prompt through the open screen, and is released only
        // when the screen closes, as the last line verifies.
        QVERIFY(step->check()->showing());
        // The download starts by itself (here it fails: the certificate is not trusted by default).
        auto *screen = m_window->find(QStringLiteral("updateScreenView"))->property("screen").value<UpdateScreen *>();
        // Waits for the text rather than for !busy(), which might already hold before the download
        // starts.
        QTRY_COMPARE_WITH_TIMEOUT(screen->status(), QString::fromUtf8(UpdateText::general), 5000);
        QVERIFY(!screen->busy());
        QTest::keyClick(m_window->window(), Qt::Key_Escape);
        QTRY_VERIFY(!step->screenOpen());
        QVERIFY(!step->check()->showing());
    }
};

// A window needs a GUI application, which this macro creates. The class is declared in a source
// file, so its moc output has to be included below.
QTEST_MAIN(UpdateScreenTest)
#include "tst_updatescreen.moc"
