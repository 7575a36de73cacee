// From the control that has the focus when a screen or dialog opens, the arrow keys reach every
// control on it that is shown and takes keys: one row per screen or dialog, so a control added
// later is covered without a new test.
#include "MediaServer.h"
#include "RemoteCatalogue.h"
#include "TestMedia.h"
#include "app/AppController.h"
#include "app/ModalLayer.h"
#include "app/ScreenStack.h"
#include "library/HomeScreen.h"
#include "support/FocusWalk.h"
#include "support/ShellFixture.h"
#include "support/TemporaryProfile.h"

#include <QDateTime>
#include <QJsonArray>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

// A statically linked QML module needs this reference, or the linker may drop it and the views'
// import of it fails.
Q_IMPORT_QML_PLUGIN(OrvoPlugin)

namespace {

// The item a popup shows its content in.
QQuickItem *popupRoot(QObject *popup)
{
    // Null for a missing popup or one without a content item, which the caller's check of the root
    // then reports.
    auto *content = popup ? popup->property("contentItem").value<QQuickItem *>() : nullptr;
    // The parent is taken rather than the content itself so that a dialog's header and footer,
    // with their buttons, lie inside the walked area too.
    return content ? content->parentItem() : nullptr;
}

} // namespace

// Each case starts a shell of its own, while the profile, the clip and the stream server are made
// once and shared by all rows.
class ReachabilityTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TemporaryProfile> m_profile;
    // The sports channels play a stream made by ffmpeg, so the player rows show their controls.
    std::unique_ptr<TestMedia> m_media;
    // Serves the folder that m_media owns. Members are destroyed in reverse order, so declaring it
    // last stops the server before its folder goes.
    std::unique_ptr<MediaServer> m_streams;

private Q_SLOTS:
    // The order matters: the style has to be set before any Quick Controls view loads, and the
    // clip has to exist before the server offers its folder. If a check fails here, Qt Test runs
    // none of the cases.
    void initTestCase()
    {
        m_profile = std::make_unique<TemporaryProfile>();
        QQuickStyle::setStyle(QStringLiteral("Material"));
        m_media = std::make_unique<TestMedia>();
        QVERIFY2(m_media->isReady() && m_media->addLiveStream(QStringLiteral("long.ts"), 60),
            qPrintable(m_media->error()));
        m_streams = std::make_unique<MediaServer>(m_media->folder());
    }

    // The situation text selects both the configuration and the way to the screen in
    // everyControlIsReached(). Names starting with "update" or "player" share a branch there, and
    // a name that no branch knows leaves the root null and fails.
    void everyControlIsReached_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QSize>("size");
        QTest::newRow("home, wide") << "home" << QSize(1280, 720);
        QTest::newRow("home, narrow") << "home" << QSize(480, 860);
        // Only 170 pixels high, against 720 in the wide row: controls squeezed by the height must
        // still be reachable by arrows.
        QTest::newRow("home, short window") << "home" << QSize(900, 170);
        QTest::newRow("home, films") << "vod" << QSize(1280, 720);
        QTest::newRow("home, series") << "series" << QSize(1280, 720);
        QTest::newRow("home, radio") << "radio" << QSize(1280, 720);
        QTest::newRow("home, list unavailable") << "error" << QSize(1280, 720);
        QTest::newRow("home, no list yet") << "empty" << QSize(1280, 720);
        QTest::newRow("settings") << "settings" << QSize(1280, 720);
        QTest::newRow("settings, narrow") << "settings" << QSize(480, 860);
        QTest::newRow("PIN") << "pin" << QSize(1280, 720);
        QTest::newRow("PIN change") << "pinChange" << QSize(1280, 720);
        QTest::newRow("payment") << "payment" << QSize(1280, 720);
        QTest::newRow("message") << "message" << QSize(1280, 720);
        QTest::newRow("message, narrow") << "message" << QSize(480, 860);
        QTest::newRow("update prompt") << "update" << QSize(1280, 720);
        QTest::newRow("update screen") << "updateScreen" << QSize(1280, 720);
        QTest::newRow("player preview") << "playerPreview" << QSize(1280, 720);
        QTest::newRow("player preview, narrow") << "playerPreview" << QSize(540, 960);
        QTest::newRow("player full") << "playerFull" << QSize(1280, 720);
        QTest::newRow("player full, narrow") << "playerFull" << QSize(540, 960);
    }

    // Works in three steps: configure the panel before the shell starts, bring up the wanted
    // screen and wait for its first focus, then walk the arrows within that screen's root item.
    void everyControlIsReached()
    {
        QFETCH(QString, situation);
        QFETCH(QSize, size);
        ShellFixture shell;
        shell.servePlaylist(
            QStringLiteral("a"), remoteTestPlaylist(m_streams->url(QStringLiteral("/media/long.ts"))));
        QJsonObject entry = shell.playlistEntry(QStringLiteral("a"), QStringLiteral("Lista a"));
        // Overwrites the entry's address with one this test puts no playlist at, so the home
        // screen has a list that fails to load.
        if (situation == u"error")
            entry.insert(QStringLiteral("url"), shell.panel.url(QStringLiteral("/missing.m3u")).toString());
        // An expiry two days ahead brings up the payment notice: with a clock at 10 June the entry
        // says 12 June.
        if (situation == u"payment")
            entry.insert(
                QStringLiteral("expires"), QDateTime::currentDateTimeUtc().addDays(2).toString(Qt::ISODate));
        // No playlist at all is a different case from one that fails to load, hence an empty array
        // here and a bad address above.
        QJsonObject configuration { { QStringLiteral("playlists"),
            situation == u"empty" ? QJsonArray {} : QJsonArray { entry } } };
        if (situation == u"message")
            configuration.insert(QStringLiteral("messages"),
                QJsonArray { panelMessage(QStringLiteral("m1"), QStringLiteral("Aviso")) });
        // Matches both "update" and "updateScreen", since the screen is opened from the prompt
        // that the offer brings up.
        if (situation.startsWith(u"update"))
            configuration.insert(QStringLiteral("update"), updateOffer());
        shell.configuration = configuration;
        QVERIFY2(shell.start(size), qPrintable(shell.errors));
        // The expiry notice shows before the loading ends.
        QVERIFY(QTest::qWaitFor([&] { return !shell.home()->loading() || situation == u"payment"; }, 10000));

        // The item whose controls the walk must cover. Each branch sets it only after its screen
        // has opened, and null means the screen was not found.
        QQuickItem *root = nullptr;
        if (situation == u"home" || situation == u"error" || situation == u"empty") {
            root = shell.find(QStringLiteral("homeScreen"));
        } else if (situation == u"vod" || situation == u"series" || situation == u"radio") {
            // The situation names of these rows are the section names themselves, so they are
            // passed on unchanged.
            shell.home()->selectSection(situation);
            QVERIFY(QTest::qWaitFor([&] { return !shell.home()->loading(); }, 10000));
            root = shell.find(QStringLiteral("homeScreen"));
        } else if (situation == u"settings" || situation == u"pinChange") {
            shell.home()->openSettings();
            // The walk begins at whatever has the focus, so each opened screen is awaited by the
            // name of its first focused control, not merely by being visible.
            QVERIFY(QTest::qWaitFor([&] { return shell.focusedName() == u"choice-0"; }, 5000));
            root = qobject_cast<QQuickItem *>(shell.topView());
            if (situation == u"pinChange") {
                // Called by name through the meta-object, so renaming the method still compiles;
                // it shows up as the wait on the next line running out.
                QMetaObject::invokeMethod(root->property("screen").value<QObject *>(), "openParentalControl");
                QVERIFY(QTest::qWaitFor([&] { return shell.focusedName() == u"pinField-PIN atual"; }, 5000));
                // Searched from the settings view, which root still holds at this point, because
                // the "pin" case finds a dialog of the same name from the shell.
                root = popupRoot(root->findChild<QObject *>(QStringLiteral("pinDialog")));
            }
        } else if (situation.startsWith(u"player")) {
            // A sports channel opened with OK, playing; full screen by its header button.
            shell.home()->chooseCategory(QStringLiteral("Desporto"));
            // Return goes to the focused item, so pressing it before the grid has the focus would
            // not open the channel.
            QVERIFY(QTest::qWaitFor([&] { return shell.focusedName() == u"library-grid-live"; }, 5000));
            QTest::keyClick(shell.window(), Qt::Key_Return);
            QVERIFY(QTest::qWaitFor([&] { return shell.focusedName() == u"previewChannels"; }, 5000));
            auto *player = shell.topView()->property("screen").value<QObject *>();
            // Waits for real playback, with buffering over, because the controls to be walked are
            // those of a playing channel.
            QVERIFY(QTest::qWaitFor(
                [&] {
                    return player->property("playing").toBool() && !player->property("buffering").toBool();
                },
                15000));
            root = shell.find(QStringLiteral("livePreview"));
            if (situation == u"playerFull") {
                // Starts from the preview opened above. The focus on the play button tells that
                // the full controls have taken over, and only then is root moved to them.
                QMetaObject::invokeMethod(player, "enterFullControls");
                QVERIFY(QTest::qWaitFor([&] { return shell.focusedName() == u"playPauseButton"; }, 5000));
                root = shell.find(QStringLiteral("fullControls"));
            }
            // Opening the player must not resize the window, or the narrow rows would walk a
            // layout other than the 540 by 960 they name.
            QCOMPARE(shell.window()->size(), size);
        } else if (situation == u"pin") {
            shell.home()->chooseCategory(QStringLiteral("Adultos"));
            QVERIFY(QTest::qWaitFor([&] { return shell.focusedName() == u"pinField-PIN"; }, 5000));
            root = popupRoot(shell.findObject(QStringLiteral("pinDialog")));
        } else if (situation == u"payment") {
            // On a timeout the message names the focused control and the open covers, which tells
            // a notice that never came from one hidden behind another.
            QVERIFY2(QTest::qWaitFor([&] { return shell.focusedName() == u"paymentUnderstood"; }, 5000),
                qPrintable(shell.focusedName() + u' ' + shell.layer()->covers().join(u',')));
            root = popupRoot(shell.findObject(QStringLiteral("paymentDialog")));
        } else if (situation == u"message") {
            QVERIFY2(QTest::qWaitFor([&] { return shell.focusedName() == u"understoodButton"; }, 5000),
                qPrintable(shell.focusedName() + u' ' + shell.layer()->covers().join(u',')));
            root = popupRoot(shell.findObject(QStringLiteral("messageDialog")));
        } else if (situation.startsWith(u"update")) {
            QVERIFY2(QTest::qWaitFor([&] { return shell.focusedName() == u"updateNow"; }, 5000),
                qPrintable(shell.focusedName() + u' ' + shell.layer()->covers().join(u',')));
            root = popupRoot(shell.findObject(QStringLiteral("updatePrompt")));
            // Return presses the focused updateNow button, and the prompt's root is then replaced
            // by that of the update screen.
            if (situation == u"updateScreen") {
                QTest::keyClick(shell.window(), Qt::Key_Return);
                QVERIFY2(QTest::qWaitFor([&] { return shell.focusedName() == u"updateAction"; }, 10000),
                    qPrintable(shell.focusedName() + u' ' + shell.layer()->covers().join(u',')));
                root = shell.find(QStringLiteral("updateScreenView"));
            }
        }
        QVERIFY(root);
        QTest::qWait(100);

        const FocusWalk walk = walkArrows(shell.window(), root);
        // With no controls found, the checks below would have nothing to object to and the row
        // would pass without testing anything.
        QVERIFY2(!walk.focusable.isEmpty(), "the screen shows no control that takes keys");
        // Two failures in one check: a control the arrows never get to, and focus landing where it
        // should not. The report text serves both.
        QVERIFY2(walk.unreached().isEmpty() && walk.strayFocus.isEmpty(), qPrintable(walk.report()));
        QVERIFY2(walk.deadEnds().isEmpty(), qPrintable(walk.report()));
    }

    // The filter menu, opened by keys, is as wide as its longest entry and inside the window:
    // every entry reads whole.
    void theFilterMenuShowsEveryEntryWhole_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("wide") << QSize(1280, 720);
        QTest::newRow("narrow") << QSize(480, 860);
    }

    void theFilterMenuShowsEveryEntryWhole()
    {
        QFETCH(QSize, size);
        ShellFixture shell;
        shell.servePlaylist(QStringLiteral("a"), remoteTestPlaylist());
        shell.configuration = QJsonObject { { QStringLiteral("playlists"),
            QJsonArray { shell.playlistEntry(QStringLiteral("a"), QStringLiteral("Lista a")) } } };
        QVERIFY2(shell.start(size), qPrintable(shell.errors));
        QVERIFY(QTest::qWaitFor([&] { return shell.focusedName() == u"library-grid-live"; }, 10000));
        // At most four presses, so a broken path upwards ends the loop instead of hanging. The
        // filterButton comparison below then fails.
        for (int i = 0; i < 4 && shell.focusedName() != u"library-search"; ++i)
            QTest::keyClick(shell.window(), Qt::Key_Up);
        QTest::keyClick(shell.window(), Qt::Key_Right);
        QCOMPARE(shell.focusedName(), QStringLiteral("filterButton"));
        QTest::keyClick(shell.window(), Qt::Key_Return);
        QVERIFY(QTest::qWaitFor([&] { return shell.focusedName() == u"filter-all"; }, 5000));

        for (const char *name : { "filter-all", "filter-favorites", "filter-history" }) {
            QQuickItem *entry = shell.find(QLatin1String(name));
            QVERIFY2(entry && entry->isVisible(), name);
            auto *text = entry->property("contentItem").value<QQuickItem *>();
            QVERIFY(text);
            // Compares the width the text wants with the width it has. Half a pixel is allowed for
            // fractional layout: 120.3 wanted in 120 passes, 121 in 120 fails.
            QVERIFY2(text->implicitWidth() <= text->width() + 0.5,
                qPrintable(QStringLiteral("%1: \"%2\" needs %3, has %4")
                               .arg(QLatin1String(name), entry->property("text").toString())
                               .arg(text->implicitWidth())
                               .arg(text->width())));
            // The entry's own coordinates start at 0 wherever the menu stands, so they are mapped
            // to the window first. In the 480 wide window, an entry 200 wide placed at 300 ends at
            // 500 and fails.
            const QRectF inScene = entry->mapRectToScene(QRectF(0, 0, entry->width(), entry->height()));
            QVERIFY2(inScene.left() >= 0 && inScene.right() <= shell.window()->width(), name);
        }
        // Closing the menu must hand the focus back to the button that opened it, or the viewer
        // would lose their place.
        QTest::keyClick(shell.window(), Qt::Key_Escape);
        QVERIFY(QTest::qWaitFor([&] { return shell.focusedName() == u"filterButton"; }, 5000));
    }
};

// Unlike the guiless tests, this one needs a GUI application object for its window and key events.
QTEST_MAIN(ReachabilityTest)
#include "tst_reachability.moc"
