/*
 * Drives the settings view in a window by invoking its items' signals and pressing keys, then
 * compares what the screen shows with what the controller, its preference store and the panel's
 * request record hold. init() builds a new fixture and window before a test function or data row
 * runs, and cleanup() takes them down again, the window first. Choices are addressed by their
 * position in titles(), so the order checked in showsTheControlsInOrder() is the key to the
 * indexes used elsewhere. Effects that arrive through the event loop are polled with the QTRY_
 * macros, and a plain comparison follows once one of them has been seen.
 */
#include "BuildSettings.h"
#include "panel/PanelFixture.h"
#include "settings/SettingsScreen.h"
#include "support/ScreenWindow.h"
#include "update/UpdateScreen.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

namespace {

// For expected texts with accents or the middle dot, which are decoded from UTF-8 at run time.
QString utf8(const char *text)
{
    return QString::fromUtf8(text);
}

QJsonObject configurationWithUpdate(const QJsonObject &update)
{
    // Starts from the same one-entry configuration that the "nothing offered" row uses, so the
    // update object is the whole difference between an offer and none.
    QJsonObject configuration = configurationWith({ QStringLiteral("p1") });
    configuration.insert(QStringLiteral("update"), update);
    return configuration;
}

QJsonObject windowsUpdate(const QString &url)
{
    // The checksum has the length of a SHA-256 in hex but is just a repeated letter. The URL is
    // left to the caller because it decides the outcome: an http address is reported as up to
    // date, an https one opens the update screen.
    return QJsonObject { { QStringLiteral("windowsVersionCode"), 32 },
                         { QStringLiteral("windowsUrl"), url },
                         { QStringLiteral("windowsSha256"), QString(64, QLatin1Char('a')) },
                         { QStringLiteral("windowsVersion"), QStringLiteral("1.0.20") } };
}

} // namespace

class SettingsScreenTest : public QObject
{
    Q_OBJECT

private:
    // Null means that the window was not ready or the view could not be pushed. The fixture must
    // be started first, since its controller is handed to the view.
    QQuickItem *open()
    {
        m_window = std::make_unique<ScreenWindow>(1100, 900);
        if (!m_window->isReady())
            return nullptr;
        QQuickItem *view = m_window->push(QStringLiteral("settings/SettingsScreenView.qml"),
                                          { { QStringLiteral("controller"), QVariant::fromValue(m_fixture->controller.get()) } });
        // Taken from the view instead of being constructed here, so the tests work on the object
        // the QML uses. A view without a usable "screen" property gives null, which init() reports
        // together with the window's errors.
        m_screen = view ? view->property("screen").value<SettingsScreen *>() : nullptr;
        return view;
    }
    QQuickItem *item(const QString &name) const { return m_window->find(name); }
    // A missing item reads as an empty string, so a comparison with a real text fails instead of
    // dereferencing null.
    QString text(const QString &name) const
    {
        QQuickItem *found = item(name);
        return found ? found->property("text").toString() : QString();
    }
    // Picks option `option` of a choice control as the viewer would, and lets the store finish.
    void pick(int choice, int option)
    {
        QQuickItem *combo = item(QStringLiteral("choice-") + QString::number(choice));
        QVERIFY(combo);
        // Invokes the signal directly, without opening a popup. The control's own index is not set
        // here, so a matching displayText afterwards has come through the view's handlers and
        // bindings.
        QMetaObject::invokeMethod(combo, "activated", Q_ARG(int, option));
    }

    // Members are destroyed in reverse order, so the window goes before the fixture even without
    // cleanup(). m_screen is borrowed from the view and dangles once the window is reset.
    std::unique_ptr<PanelFixture> m_fixture;
    std::unique_ptr<ScreenWindow> m_window;
    SettingsScreen *m_screen = nullptr;

private Q_SLOTS:
    void init()
    {
        m_fixture = std::make_unique<PanelFixture>();
        QVERIFY(m_fixture->start());
        QVERIFY(open());
        QVERIFY2(m_screen, qPrintable(m_window->errors()));
    }

    void cleanup()
    {
        // A refresh still running would outlive its controller.
        QTest::qWait(50);
        // The short wait before this lets work that is merely queued begin; busy could still read
        // false if it were checked at once.
        QTRY_VERIFY(!m_fixture->controller->busy);
        // The view was given a raw pointer to the fixture's controller, so it has to go first. In
        // the destroyed row of leavingEndsTheCheck() the window is already null and this does
        // nothing.
        m_window.reset();
        m_fixture.reset();
    }

    void showsTheControlsInOrder()
    {
        QCOMPARE(m_screen->titles(), (QStringList { QStringLiteral("Tipo de dispositivo"), QStringLiteral("Legendas preferidas"),
                                                   QStringLiteral("Tamanho das legendas"), utf8("Áudio preferido"),
                                                   utf8("Buffer de reprodução") }));
        // One string list per choice, in the order of titles(): 0 is the device type, 2 the
        // subtitle size, 4 the buffer.
        const QVariantList labels = m_screen->labels();
        QCOMPARE(labels.at(0).toStringList(), (QStringList { utf8("Automático"), utf8("Telemóvel / tablet"), utf8("Box / televisão") }));
        QCOMPARE(labels.at(2).toStringList(), (QStringList { QStringLiteral("Pequeno"), utf8("Médio"), QStringLiteral("Normal"),
                                                            QStringLiteral("Grande"), QStringLiteral("Muito grande"), utf8("Máximo") }));
        QCOMPARE(labels.at(4).toStringList().last(), utf8("128 MB · buffer maior"));
        // The defaults of a fresh profile.
        QCOMPARE(m_screen->currentLabels(), (QStringList { utf8("Automático"), utf8("Português de Portugal"), QStringLiteral("Normal"),
                                                          utf8("Português"), utf8("32 MB · equilibrado") }));
        QCOMPARE(text(QStringLiteral("settingsTitle")), utf8("Definições"));
        QCOMPARE(text(QStringLiteral("versionLine")), QStringLiteral("Orvo Player 1.0.19"));
        // Ties the text above to the version of the build. A version bump fails both lines until
        // their literals are changed.
        QCOMPARE(QStringLiteral(ORVO_VERSION), QStringLiteral("1.0.19"));
        QCOMPARE(text(QStringLiteral("macText")), m_fixture->controller->deviceMac);
        QVERIFY(item(QStringLiteral("resumeSwitch"))->property("checked").toBool());
        QTest::qWait(500); // the push transition ends
        QVERIFY(!m_window->saveScreenshot(QStringLiteral("settings-screen")).isEmpty());
    }

    void choiceIsStored_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<int>("option");
        QTest::addColumn<QString>("key");
        // The type of the variant counts as well as its value, because choiceIsStored() selects
        // the getter by it: 56.0 is read with getDouble(), qint64(128) with getInt().
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("label");
        QTest::newRow("phone") << 0 << 1 << QStringLiteral("mode") << QVariant(QStringLiteral("phone")) << utf8("Telemóvel / tablet");
        QTest::newRow("subtitles off") << 1 << 5 << QStringLiteral("subtitle") << QVariant(QStringLiteral("off")) << utf8("Desativadas");
        // Positions count from zero, so option 5 of choice 2 is the sixth size label, "Máximo".
        QTest::newRow("largest subtitles") << 2 << 5 << QStringLiteral("subtitleSize") << QVariant(56.0) << utf8("Máximo");
        QTest::newRow("original audio") << 3 << 4 << QStringLiteral("audio") << QVariant(QStringLiteral("auto"))
                                        << utf8("Original / automático");
        QTest::newRow("128 MB") << 4 << 3 << QStringLiteral("buffer") << QVariant(qint64(128)) << utf8("128 MB · buffer maior");
    }
    void choiceIsStored()
    {
        QFETCH(int, choice);
        QFETCH(int, option);
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(QString, label);
        // Drops what was requested while the fixture and the view came up, so the counts below
        // belong to the pick alone.
        m_fixture->panel.clearRequests();
        pick(choice, option);
        // Only the device type registers again.
        if (choice == 0)
            QTRY_COMPARE(m_fixture->requestsEndingWith(QStringLiteral("/config")).size(), 1);
        // Waits for the label; the index and the displayed text are then compared without a retry,
        // as they are expected to change together with it.
        QTRY_COMPARE(m_screen->currentLabels().at(choice), label);
        QCOMPARE(m_screen->currentIndexes().at(choice).toInt(), option);
        QCOMPARE(item(QStringLiteral("choice-") + QString::number(choice))->property("displayText").toString(), label);
        // The getters return optionals, so a key that was not written fails the comparison instead
        // of passing as a default. These are polled too, because the write may land after the
        // label has changed.
        PreferenceStore &prefs = *m_fixture->controller->prefs;
        if (stored.typeId() == QMetaType::QString)
            QTRY_COMPARE(prefs.getString(key), std::optional<QString>(stored.toString()));
        else if (stored.typeId() == QMetaType::Double)
            QTRY_COMPARE(prefs.getDouble(key), std::optional<double>(stored.toDouble()));
        else
            QTRY_COMPARE(prefs.getInt(key), std::optional<qint64>(stored.toLongLong()));
        // Checked after the stored value has appeared, when a registration caused by the change
        // would have had its chance to show up.
        if (choice != 0)
            QVERIFY(m_fixture->requestsEndingWith(QStringLiteral("/register")).isEmpty());
    }

    // The screen follows the controller, whoever changed it.
    void followsTheController()
    {
        // The change goes straight to the controller, past the controls. The fields left unset
        // here are not under test.
        SettingsChange change;
        change.subtitle = QStringLiteral("en");
        change.subtitleSize = 30.0;
        // awaitTask() runs the event loop until the update has ended, so the checks after it need
        // no polling.
        QVERIFY(awaitTask(m_fixture->controller->updateSettings(change)).ok());
        QCOMPARE(m_screen->currentLabels().at(1), utf8("Inglês"));
        QCOMPARE(item(QStringLiteral("choice-1"))->property("displayText").toString(), utf8("Inglês"));
        // A size none of the options names shows as its number.
        QCOMPARE(m_screen->currentIndexes().at(2).toInt(), -1);
        QCOMPARE(m_screen->currentLabels().at(2), QStringLiteral("30"));
        QVERIFY(awaitTask(m_fixture->controller->setResumeOnLaunch(false)).ok());
        QCOMPARE(item(QStringLiteral("resumeSwitch"))->property("checked").toBool(), false);
    }

    void boxLayoutRegistersAgain()
    {
        m_fixture->panel.clearRequests();
        pick(0, 2);
        // Serves as the end marker: registration is expected to come before the configuration
        // request, so the record is complete once that one is seen.
        QTRY_COMPARE(m_fixture->requestsEndingWith(QStringLiteral("/config")).size(), 1);
        QVERIFY(m_fixture->controller->isTvLayout());
        QCOMPARE(m_fixture->controller->mode, QStringLiteral("box"));
        QStringList paths;
        for (const RecordingHttpServer::Request &request : m_fixture->panel.requests())
            paths.append(request.path);
        QCOMPARE(paths.count(QStringLiteral("/api/device/register")), 1);
        // With the paths register, config the positions are 0 and 1 and the check holds. indexOf()
        // gives -1 for a missing path; the count above rules that out for the registration, and a
        // missing configuration path would fail here.
        QVERIFY2(paths.indexOf(QStringLiteral("/api/device/register")) < paths.indexOf(m_fixture->configPath()),
                 qPrintable(paths.join(QLatin1Char(' '))));
    }

    void resumeSwitchIsStored()
    {
        QQuickItem *resume = item(QStringLiteral("resumeSwitch"));
        // toggle() changes the checked state without emitting toggled, which Qt Quick Controls
        // keeps for a user's own action. The signal is therefore invoked by hand, and second, so
        // that its handler reads the new state.
        QMetaObject::invokeMethod(resume, "toggle");
        QMetaObject::invokeMethod(resume, "toggled");
        QTRY_COMPARE(m_fixture->controller->prefs->getBool(QStringLiteral("resumeOnLaunch")), std::optional<bool>(false));
        QVERIFY(!m_fixture->controller->resumeOnLaunch);
        QCOMPARE(resume->property("checked").toBool(), false);
    }

    void pinLineKeepsNamingTheDefaultPin()
    {
        const QString line = QStringLiteral("PIN inicial: ") + QStringLiteral(ORVO_DEFAULT_PIN)
            + QStringLiteral(". Protege Adultos e Filmes XXX.");
        QCOMPARE(text(QStringLiteral("pinLine")), line);
        // Picks a PIN that differs from whatever default the build has: normally 4321, but 1234 if
        // the default is itself 4321. Without this the next check could fail on the configuration
        // alone.
        QVERIFY(awaitTask(m_fixture->controller->setPin(QStringLiteral("4321") == QStringLiteral(ORVO_DEFAULT_PIN)
                                                            ? QStringLiteral("1234")
                                                            : QStringLiteral("4321")))
                    .ok());
        QVERIFY(m_fixture->controller->parentalPin != QStringLiteral(ORVO_DEFAULT_PIN));
        // The line names the initial PIN, not the current one, so changing the PIN must leave it
        // untouched.
        QCOMPARE(text(QStringLiteral("pinLine")), line);

        QMetaObject::invokeMethod(item(QStringLiteral("parentalEntry")), "clicked");
        QVERIFY(m_screen->pinDialog()->isOpen());
        QVERIFY(m_screen->pinDialog()->changeMode());
    }

    void copiesTheIdentifier()
    {
        // Keeps text left by an earlier copy from passing for the result.
        QGuiApplication::clipboard()->clear();
        QMetaObject::invokeMethod(item(QStringLiteral("copyMacButton")), "clicked");
        const QString copied = QGuiApplication::clipboard()->text();
        QCOMPARE(copied, m_fixture->controller->deviceMac);
        // Six pairs of uppercase hex digits joined by colons, such as 0A:1B:2C:3D:4E:5F; lowercase
        // digits do not match.
        QVERIFY(QRegularExpression(QStringLiteral("^(?:[A-F0-9]{2}:){5}[A-F0-9]{2}$")).match(copied).hasMatch());
        QCOMPARE(m_screen->message(), QString());
    }

    void updateCheckReports_data()
    {
        QTest::addColumn<int>("panelStatus");
        QTest::addColumn<QJsonObject>("update");
        QTest::addColumn<QString>("message");
        QTest::newRow("nothing offered") << 200 << QJsonObject() << QStringLiteral("O Orvo Player está atualizado.");
        // An offer with a plain http address must read like no offer at all, not like a failure.
        QTest::newRow("plain http installer") << 200 << windowsUpdate(QStringLiteral("http://updates.invalid/a.exe"))
                                              << QStringLiteral("O Orvo Player está atualizado.");
        QTest::newRow("panel fails") << 500 << QJsonObject()
                                     << utf8("Não foi possível verificar. Confirma a ligação e tenta novamente.");
    }
    void updateCheckReports()
    {
        QFETCH(int, panelStatus);
        QFETCH(QJsonObject, update);
        QFETCH(QString, message);
        // An empty update object means a configuration without the "update" key, not one with an
        // empty value. Any status other than 200 is answered without a configuration.
        m_fixture->configAnswer = panelStatus == 200
            ? RecordingHttpServer::Answer::json(update.isEmpty() ? configurationWith({ QStringLiteral("p1") }) : configurationWithUpdate(update))
            : RecordingHttpServer::Answer::withStatus(panelStatus);
        m_fixture->panel.clearRequests();
        QMetaObject::invokeMethod(item(QStringLiteral("updateEntry")), "clicked");
        QTRY_COMPARE(text(QStringLiteral("messageBarText")), message);
        QVERIFY(item(QStringLiteral("messageBar"))->isVisible());
        QVERIFY(!m_screen->updateOpen());
        // A refresh without registration.
        QVERIFY(m_fixture->requestsEndingWith(QStringLiteral("/register")).isEmpty());
        QCOMPARE(m_fixture->requestsEndingWith(QStringLiteral("/config")).size(), 1);
    }

    void updateCheckOpensUpdateScreen()
    {
        // The offer has to use https to count, and its port on the local machine refuses the
        // download quickly.
        m_fixture->answerConfiguration(configurationWithUpdate(windowsUpdate(QStringLiteral("https://127.0.0.1:1/setup.exe"))));
        QMetaObject::invokeMethod(item(QStringLiteral("updateEntry")), "clicked");
        QTRY_VERIFY(m_screen->updateOpen());
        // The flag belongs to the screen object while the item is created by the QML, so both are
        // awaited before the item is used.
        QTRY_VERIFY(item(QStringLiteral("updateScreenView")));
        QCOMPARE(text(QStringLiteral("updateTitle")), QStringLiteral("Atualizar · 1.0.20"));
        // The wait that follows needs both conditions: before the download starts busy() may be
        // false too, with the status still at its initial text.
        auto *update = item(QStringLiteral("updateScreenView"))->property("screen").value<UpdateScreen *>();
        // Nothing listens there: the download fails with the general message and the screen can be left.
        QTRY_VERIFY_WITH_TIMEOUT(!update->busy() && update->status() != QStringLiteral("Preparar atualização"), 10000);
        QCOMPARE(update->status(), utf8("Não foi possível atualizar. Verifica a ligação e tenta novamente."));
        // The string form of the signal is needed because the view is known here as a plain
        // QQuickItem, which has no closed() to point to in C++.
        QSignalSpy closed(m_window->find(QStringLiteral("settingsScreenView")), SIGNAL(closed()));
        QTest::keyClick(m_window->window(), Qt::Key_Escape);
        QTRY_VERIFY(!m_screen->updateOpen());
        QCOMPARE(closed.count(), 0); // only the update screen went
        QTest::keyClick(m_window->window(), Qt::Key_Escape);
        QCOMPARE(closed.count(), 1);
    }

    // Leaving while the check runs: no message, no update screen, though the panel answers with an
    // offer the check would open the update screen for.
    void leavingEndsTheCheck_data()
    {
        QTest::addColumn<bool>("destroyed");
        QTest::newRow("the viewer goes back") << false;
        QTest::newRow("the screen is destroyed") << true;
    }
    void leavingEndsTheCheck()
    {
        QFETCH(bool, destroyed);
        m_fixture->answerConfiguration(
            configurationWithUpdate(windowsUpdate(QStringLiteral("https://127.0.0.1:1/setup.exe"))));
        // Holds the answer back long enough to see the controller busy and leave before the offer
        // arrives.
        m_fixture->configAnswer.delay = std::chrono::milliseconds(400);
        m_fixture->panel.clearRequests();
        QSignalSpy closed(m_window->find(QStringLiteral("settingsScreenView")), SIGNAL(closed()));
        QMetaObject::invokeMethod(item(QStringLiteral("updateEntry")), "clicked");
        QTRY_VERIFY(m_fixture->controller->busy);
        // Becomes null when the screen is deleted, whereas m_screen would keep the old address.
        const QPointer<SettingsScreen> screen = m_screen;
        if (destroyed) {
            // From here on m_window is null, so item() must not be called in this row; the early
            // return further down sees to that.
            m_window.reset();
            QVERIFY(!screen);
        } else {
            QTest::keyClick(m_window->window(), Qt::Key_Escape);
            QCOMPARE(closed.count(), 1);
        }

        // The refresh itself completes and brings the offer.
        QTRY_VERIFY_WITH_TIMEOUT(!m_fixture->controller->busy, 5000);
        QCOMPARE(m_fixture->requestsEndingWith(QStringLiteral("/config")).size(), 1);
        // Shows that the offer did arrive. Otherwise the absence checks below would pass for want
        // of anything to open.
        QVERIFY(m_fixture->controller->update.has_value());
        // Gives a continuation of the check that runs after busy is cleared time to do its harm
        // before looking.
        QTest::qWait(100);
        if (destroyed)
            return;
        // Going back emits closed() but leaves the view in the window, so its state can still be
        // inspected.
        QVERIFY(screen);
        QVERIFY(!screen->updateOpen());
        QCOMPARE(screen->message(), QString());
        QVERIFY(!item(QStringLiteral("updateScreenView")));
        // The bar may not have been created at all, or may exist hidden; both mean that no message
        // is showing.
        QVERIFY(!item(QStringLiteral("messageBar")) || !item(QStringLiteral("messageBar"))->isVisible());
    }
};

// Creates the application object before the test object. The include after it is needed because a
// Q_OBJECT class defined in a .cpp file has its generated code in the .moc.
QTEST_MAIN(SettingsScreenTest)
#include "tst_settingsscreen.moc"
