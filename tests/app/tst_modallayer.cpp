// The one modal layer of the shell: whatever covers the home screen (a stacked screen, a dialog, a
// menu, a drop-down list, the update screen) holds back what arrives meanwhile - a panel message,
// an update offer, the resume of the last channel, a newly loaded catalogue - and nothing beneath
// it takes a key or a click. Once it is gone, what was held back shows.
#include "RemoteCatalogue.h"
#include "app/AppController.h"
#include "app/ModalLayer.h"
#include "app/ScreenStack.h"
#include "library/HomeScreen.h"
#include "library/ParentalPinDialog.h"
#include "support/ShellFixture.h"
#include "support/TemporaryProfile.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonArray>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(OrvoPlugin)

namespace {

const QString firstChannel = QStringLiteral("http://127.0.0.1:9/um.ts");

bool popupVisible(ShellFixture &shell, const QString &name)
{
    QObject *popup = shell.findObject(name);
    return popup && popup->property("visible").toBool();
}

} // namespace

class ModalLayerTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TemporaryProfile> m_profile;

    // Presses `key` until the control named `name` has the focus, at most `limit` times.
    static bool reach(ShellFixture &shell, Qt::Key key, const QString &name, int limit = 8)
    {
        for (int i = 0; i < limit && shell.focusedName() != name; ++i)
            QTest::keyClick(shell.window(), key);
        return shell.focusedName() == name;
    }

    // Opens `cover` over the home screen the way the viewer would meet it: by keys from the first
    // tile, or by waiting for what the panel sends.
    static bool open(ShellFixture &shell, const QString &cover)
    {
        if (cover == u"message")
            return QTest::qWaitFor(
                [&] { return popupVisible(shell, QStringLiteral("messageDialog")); }, 5000);
        if (cover == u"update prompt")
            return QTest::qWaitFor([&] { return popupVisible(shell, QStringLiteral("updatePrompt")); }, 5000);
        if (cover == u"update screen") {
            if (!QTest::qWaitFor([&] { return shell.focusedName() == u"updateNow"; }, 5000))
                return false;
            QTest::keyClick(shell.window(), Qt::Key_Return);
            return QTest::qWaitFor(
                [&] { return shell.find(QStringLiteral("updateScreenView")) != nullptr; }, 5000);
        }
        if (cover == u"payment")
            return QTest::qWaitFor(
                [&] { return popupVisible(shell, QStringLiteral("paymentDialog")); }, 5000);
        if (!QTest::qWaitFor([&] { return shell.focusedName() == u"library-grid-live"; }, 5000))
            return false;
        if (cover == u"PIN") {
            // Left to the categories ("Todos", "Nacionais", "Desporto", "Adultos"), down to the
            // last, OK.
            QTest::keyClick(shell.window(), Qt::Key_Left);
            for (int i = 0; i < 3; ++i)
                QTest::keyClick(shell.window(), Qt::Key_Down);
            QTest::keyClick(shell.window(), Qt::Key_Return);
            return QTest::qWaitFor([&] { return popupVisible(shell, QStringLiteral("pinDialog")); }, 5000);
        }
        if (cover == u"filter menu") {
            QTest::keyClick(shell.window(), Qt::Key_Up);
            if (!reach(shell, Qt::Key_Right, QStringLiteral("filterButton")))
                return false;
            QTest::keyClick(shell.window(), Qt::Key_Return);
            return QTest::qWaitFor([&] { return popupVisible(shell, QStringLiteral("filterMenu")); }, 5000);
        }
        if (cover == u"playlist list") {
            // Up to the sections, left to the list of playlists.
            if (!reach(shell, Qt::Key_Up, QStringLiteral("section-live"))
                || !reach(shell, Qt::Key_Left, QStringLiteral("playlistSelector")))
                return false;
            QTest::keyClick(shell.window(), Qt::Key_Return);
            QObject *popup
                = shell.findObject(QStringLiteral("playlistSelector"))->property("popup").value<QObject *>();
            return QTest::qWaitFor([&] { return popup->property("opened").toBool(); }, 5000);
        }
        if (cover == u"settings") {
            if (!reach(shell, Qt::Key_Up, QStringLiteral("refreshButton"))
                || !reach(shell, Qt::Key_Right, QStringLiteral("settingsButton")))
                return false;
            QTest::keyClick(shell.window(), Qt::Key_Return);
            return QTest::qWaitFor([&] { return shell.screens()->depth() == 1; }, 5000);
        }
        return false;
    }

    static bool isOpen(ShellFixture &shell, const QString &cover)
    {
        if (cover == u"message")
            return popupVisible(shell, QStringLiteral("messageDialog"))
                && shell.findObject(QStringLiteral("messageDialog"))->property("title").toString()
                == u"Primeira";
        if (cover == u"update prompt")
            return popupVisible(shell, QStringLiteral("updatePrompt"));
        if (cover == u"update screen")
            return shell.find(QStringLiteral("updateScreenView")) != nullptr;
        if (cover == u"payment")
            return popupVisible(shell, QStringLiteral("paymentDialog"));
        if (cover == u"PIN")
            return popupVisible(shell, QStringLiteral("pinDialog"));
        if (cover == u"filter menu")
            return popupVisible(shell, QStringLiteral("filterMenu"));
        if (cover == u"playlist list")
            return shell.findObject(QStringLiteral("playlistSelector"))
                ->property("popup")
                .value<QObject *>()
                ->property("visible")
                .toBool();
        return shell.screens()->depth() > 0;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_profile = std::make_unique<TemporaryProfile>();
        QQuickStyle::setStyle(QStringLiteral("Material"));
    }

    void heldBackUntilNothingCovers_data()
    {
        QTest::addColumn<QString>("cover");
        QTest::addColumn<QString>("arrival");
        const QStringList covers { QStringLiteral("message"), QStringLiteral("PIN"),
            QStringLiteral("payment"), QStringLiteral("filter menu"), QStringLiteral("playlist list"),
            QStringLiteral("settings"), QStringLiteral("update prompt"), QStringLiteral("update screen") };
        const QStringList arrivals { QStringLiteral("message"), QStringLiteral("update offer"),
            QStringLiteral("resume"), QStringLiteral("catalogue loaded") };
        for (const QString &cover : covers) {
            for (const QString &arrival : arrivals) {
                // An offer is made once per run: over its own prompt or screen it cannot arrive again.
                if (cover.startsWith(u"update") && arrival == u"update offer")
                    continue;
                QTest::addRow("%s, then %s", qPrintable(cover), qPrintable(arrival)) << cover << arrival;
            }
        }
    }

    void heldBackUntilNothingCovers()
    {
        QFETCH(QString, cover);
        QFETCH(QString, arrival);
        ShellFixture shell;
        shell.servePlaylist(QStringLiteral("a"), remoteTestPlaylist());
        shell.servePlaylist(QStringLiteral("b"), remoteTestPlaylist());
        QJsonObject entry = shell.playlistEntry(QStringLiteral("a"), QStringLiteral("Lista a"));
        if (cover == u"payment")
            entry.insert(
                QStringLiteral("expires"), QDateTime::currentDateTimeUtc().addDays(2).toString(Qt::ISODate));
        shell.configuration = QJsonObject { { QStringLiteral("playlists"),
            QJsonArray { entry, shell.playlistEntry(QStringLiteral("b"), QStringLiteral("Lista b")) } } };
        if (cover == u"message")
            shell.configuration.insert(QStringLiteral("messages"),
                QJsonArray { panelMessage(QStringLiteral("m1"), QStringLiteral("Primeira")) });
        if (cover.startsWith(u"update"))
            shell.configuration.insert(QStringLiteral("update"), updateOffer());
        QVERIFY2(shell.start(), qPrintable(shell.errors));
        // The expiry notice comes before the loading ends: the indicator stays until it is answered.
        QVERIFY2(QTest::qWaitFor(
                     [&] { return shell.home()->contentState() == u"grid" || cover == u"payment"; }, 10000),
            qPrintable(shell.home()->contentState() + u' ' + shell.layer()->covers().join(u',')));
        QVERIFY2(open(shell, cover), qPrintable(cover));
        QVERIFY2(!shell.layer()->homeOnTop(), qPrintable(shell.layer()->covers().join(u',')));
        QQuickItem *homeView = shell.find(QStringLiteral("homeScreen"));
        // An open drop-down list leaves the focus on its field, which moves through the list;
        // every other cover holds the focus itself.
        const auto focusHeld = [&] {
            QQuickItem *focused = shell.focused();
            return cover == u"playlist list" ? focused == shell.find(QStringLiteral("playlistSelector"))
                                             : focused && !homeView->isAncestorOf(focused);
        };
        QVERIFY2(focusHeld(), qPrintable(shell.focusedName()));

        // Something arrives while the cover is there.
        AppController &controller = shell.controller();
        if (arrival == u"message") {
            shell.configuration.insert(QStringLiteral("messages"),
                QJsonArray { panelMessage(QStringLiteral("m2"), QStringLiteral("Segunda")) });
            QVERIFY(shell.refresh());
        } else if (arrival == u"update offer") {
            shell.configuration.insert(QStringLiteral("update"), updateOffer());
            QVERIFY(shell.refresh());
        } else if (arrival == u"resume") {
            controller.resumeOnLaunch = true;
            controller.resumeAttempted = false;
            controller.lastPlaylistId = QStringLiteral("a");
            controller.lastChannelId = QString::fromLatin1(
                QCryptographicHash::hash(firstChannel.toUtf8(), QCryptographicHash::Sha256).toHex());
            shell.home()->retry();
        } else {
            shell.home()->retry();
        }
        // (Under the expiry notice the first load has not ended: it ends when the notice does.)
        QVERIFY(QTest::qWaitFor([&] { return !shell.home()->loading() || cover == u"payment"; }, 10000));
        QTest::qWait(1200); // two resume ticks, a frame for the shell's check

        // Held back: no second dialog, no prompt, no player; the focus stays on the cover.
        QVERIFY(!shell.layer()->homeOnTop());
        QVERIFY2(focusHeld(), qPrintable(shell.focusedName()));
        if (cover != u"message")
            QVERIFY(!popupVisible(shell, QStringLiteral("messageDialog")));
        if (!cover.startsWith(u"update"))
            QVERIFY(!popupVisible(shell, QStringLiteral("updatePrompt")));
        QVERIFY(!controller.resumeAttempted);
        QCOMPARE(shell.screens()->depth(), cover == u"settings" ? 1 : 0);

        // Nothing beneath takes a key or a click: a click on the second tile opens nothing (a
        // click outside a dialog may close it, and a held-back resume then plays the first).
        auto *grid = shell.find(QStringLiteral("library-grid-live"));
        const int index = grid->property("currentIndex").toInt();
        QTest::keyClick(shell.window(), Qt::Key_Right);
        QCOMPARE(grid->property("currentIndex").toInt(), index);
        QQuickItem *tile = nullptr;
        QMetaObject::invokeMethod(grid, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, tile), Q_ARG(int, 1));
        QVERIFY(tile);
        const QPoint onTile = tile->mapToScene(QPointF(tile->width() / 2, 30)).toPoint();
        QTest::mouseClick(shell.window(), Qt::LeftButton, {}, onTile);
        QTest::qWait(300);
        QVERIFY(!controller.history.contains(QStringLiteral("http://127.0.0.1:9/dois.ts")));
        if (arrival != u"resume")
            QVERIFY(controller.history.isEmpty());
        if (controller.history.isEmpty())
            QCOMPARE(shell.screens()->depth(), cover == u"settings" ? 1 : 0);

        // Gone by Back (a click outside may have closed it already): what was held back shows.
        for (int i = 0; i < 4 && isOpen(shell, cover); ++i) {
            QTest::keyClick(shell.window(), Qt::Key_Escape);
            QTest::qWait(300);
        }
        QVERIFY(!isOpen(shell, cover));
        if (arrival == u"message") {
            QVERIFY(
                QTest::qWaitFor([&] { return popupVisible(shell, QStringLiteral("messageDialog")); }, 5000));
            QCOMPARE(shell.findObject(QStringLiteral("messageDialog"))->property("title").toString(),
                QStringLiteral("Segunda"));
        } else if (arrival == u"update offer") {
            QVERIFY(
                QTest::qWaitFor([&] { return popupVisible(shell, QStringLiteral("updatePrompt")); }, 5000));
        } else if (arrival == u"resume") {
            QVERIFY(QTest::qWaitFor([&] { return controller.resumeAttempted; }, 5000));
            QCOMPARE(controller.history.value(0), firstChannel);
        } else {
            // The new catalogue is there and the focus is back on the home screen, on the control
            // the cover was opened from.
            QVERIFY(QTest::qWaitFor([&] { return shell.layer()->homeOnTop(); }, 5000));
            QCOMPARE(shell.home()->contentState(), QStringLiteral("grid"));
            QVERIFY2(QTest::qWaitFor([&] { return homeView->isAncestorOf(shell.focused()); }, 5000),
                qPrintable(shell.focusedName()));
        }
    }
};

QTEST_MAIN(ModalLayerTest)
#include "tst_modallayer.moc"
