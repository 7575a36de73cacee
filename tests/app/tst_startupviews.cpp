/*
 * Drives startup in its two steps, showRootApp and then completeStartup, with a fake device
 * channel in place of a real one. The first step must show a window with a waiting indicator; the
 * second either puts the home screen into that same window or, when the stored identity is
 * unusable, hides it and opens a failure window. The tests look into the loaded QML by object
 * name.
 */
#include "Completed.h"
#include "app/AppController.h"
#include "app/Localization.h"
#include "app/Startup.h"
#include "support/FakeDeviceChannel.h"
#include "support/TemporaryProfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

// A statically linked QML plugin has to be imported by name, or the engine cannot find its types.
Q_IMPORT_QML_PLUGIN(OrvoPlugin)

// The root application and shell, loaded headless, as the program starts them.
class TestStartupViews : public QObject
{
    Q_OBJECT

    TemporaryProfile m_profile;

    // Returns null for a null root as well as for a missing item, so a QVERIFY on the result
    // reports either case.
    static QQuickItem *findItem(QObject *root, const char *name)
    {
        return root ? root->findChild<QQuickItem *>(QString::fromLatin1(name)) : nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        installPortugueseLocale(*QCoreApplication::instance());
        QQuickStyle::setStyle(QStringLiteral("Material"));
    }

    // Also clears the unusable identity that the last test leaves behind.
    void init() { QFile::remove(SecureStore::defaultFallbackFile()); }

    void toolkitSpeaksEuropeanPortuguese()
    {
        QCOMPARE(QLocale().name(), QStringLiteral("pt_PT"));
        // QPlatformTheme is the context of Qt's own standard button texts, so this covers the
        // toolkit's words and not the application's.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancelar"));
    }

    void waitingIndicatorThenHome()
    {
        AppController controller(std::make_unique<FakeDeviceChannel>());
        controller.setBuiltInPanelUrl(QString()); // no panel
        // Declared after the controller so that it is destroyed first, while the controller its
        // QML may use still exists.
        QQmlApplicationEngine engine;
        QVERIFY(showRootApp(engine, controller));
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
        QVERIFY(window);
        QCOMPARE(window->title(), QStringLiteral("Orvo Player"));
        QCOMPARE(window->color(), QColor(0x0B, 0x11, 0x1C));
        QQuickItem *spinner = findItem(window, "waitingIndicator");
        QVERIFY(spinner);
        QVERIFY(spinner->isVisible());
        QVERIFY(!findItem(window, "homeScreen"));

        QVERIFY(completed(completeStartup(engine, controller)));
        // The views may change only after the task has finished, so these checks keep the event
        // loop running until they hold.
        QTRY_VERIFY(findItem(window, "homeScreen"));
        QTRY_VERIFY(!findItem(window, "waitingIndicator"));
        QVERIFY(window->isVisible());
        // Still one root object: the home screen replaced the indicator inside the first window.
        QCOMPARE(engine.rootObjects().size(), 1);
    }

    void corruptIdentityEndsOnTheFailureWindow()
    {
        QDir().mkpath(QFileInfo(SecureStore::defaultFallbackFile()).absolutePath());
        QFile secrets(SecureStore::defaultFallbackFile());
        QVERIFY(secrets.open(QIODevice::WriteOnly));
        // The file itself is valid JSON and its value is text, so the store can read it; the fault
        // lies one level deeper, where the identity text holds a number for "mac".
        secrets.write(
            QJsonDocument(QJsonObject { { QStringLiteral("orvo_identity"), QStringLiteral("{\"mac\":1}") } })
                .toJson());
        secrets.close();

        AppController controller(std::make_unique<FakeDeviceChannel>());
        controller.setBuiltInPanelUrl(QString()); // no panel
        QQmlApplicationEngine engine;
        QVERIFY(showRootApp(engine, controller));
        QVERIFY(!completed(completeStartup(engine, controller)));

        // The failure window joins the same engine as a second root object, so first() is the
        // hidden root window and last() the failure window.
        QCOMPARE(engine.rootObjects().size(), 2);
        auto *root = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
        auto *failure = qobject_cast<QQuickWindow *>(engine.rootObjects().last());
        QVERIFY(failure && failure->isVisible());
        QVERIFY(!root->isVisible());
        QCOMPARE(failure->title(), QString());
        QQuickItem *text = findItem(failure, "failureText");
        QVERIFY(text && text->isVisible());
        QCOMPARE(text->property("text").toString(),
            QStringLiteral("Não foi possível preparar a aplicação. Fecha e abre novamente."));
        // The literal above pins the wording; this ties the window to the shared constant.
        QCOMPARE(text->property("text").toString(), QString::fromUtf8(startupFailureText));
        QVERIFY(!controller.ready);
        // A failed start must not leave periodic refreshes running.
        QVERIFY(!controller.refreshTimer().isActive());
    }
};

// These tests open windows and so need a GUI application object, which the guiless variant does
// not create.
QTEST_MAIN(TestStartupViews)
#include "tst_startupviews.moc"
