// Channel numbers typed on the remote and the recall key, in the player's view with real libmpv,
// driven only by keys sent to the window.
#include "PlaybackFixture.h"
#include "PlayerViewFixture.h"
#include "catalog/ChannelNumbers.h"
#include "player/MpvHandle.h"
#include "player/PlayerScreen.h"
#include "support/ScreenWindow.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

// A statically linked QML plugin is left out of the program unless something refers to it; this
// line does so and registers it.
Q_IMPORT_QML_PLUGIN(OrvoPlugin)

using namespace PlayerView;
using namespace Qt::StringLiterals;

// Each playback test builds a PlayerScreen on the shared controller, shows it in a window of its
// own and then sends keys, reading the outcome from the screen's current item and from the corner
// box. The media and their server are made once for the whole class, since running ffmpeg is slow.
class TestChannelNumbers : public QObject
{
    Q_OBJECT

    PlaybackFixture m_fixture;
    // Renewed by init before each test function and each data row. The screens hold on to it but
    // are locals of the test functions, so they are gone before cleanup resets it.
    std::unique_ptr<AppController> m_controller;

    CatalogItem channel(const QString &id, const QString &number = {}) const
    {
        // All channels share the address of live.ts, so the tests tell them apart by id, not by
        // what is played. The fields are copied out of a finished item, given the number and
        // wrapped in a new item; an empty number means the source gave none.
        CatalogItem::Fields fields = item(id, m_fixture.media(QStringLiteral("live.ts")),
            QStringLiteral("live"), QStringLiteral("Canal ") + id)
                                         .fields();
        fields.channelNumber = number;
        return CatalogItem(fields);
    }

    // Sends the keys of `typed`, one by one: digits, "+" for OK and "<" for Back.
    static void type(QQuickWindow *window, const QString &typed)
    {
        // Anything but the two signs must be a digit: the digit keys follow one another from
        // Key_0, so "4" becomes Key_0 + 4 = Key_4. The keys go out without a pause between them.
        for (const QChar key : typed) {
            if (key == u'+')
                QTest::keyClick(window, Qt::Key_Return);
            else if (key == u'<')
                QTest::keyClick(window, Qt::Key_Escape);
            else
                QTest::keyClick(window, Qt::Key(Qt::Key_0 + key.digitValue()));
        }
    }

    // A key without text, as a remote's media and channel keys arrive.
    static void remoteKey(QQuickWindow *window, Qt::Key key)
    {
        // Press and release are sent one by one because this call lets the text be given, here as
        // an empty string.
        QTest::sendKeyEvent(QTest::Press, window, key, QString(), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, window, key, QString(), Qt::NoModifier);
    }

    // Full screen as a remote gets there: Up to the preview's header, Right to "Ecrã inteiro", OK.
    static void goFullScreen(ScreenWindow &window)
    {
        // A failed check in here returns from this helper alone, so the caller waits for
        // fullControls itself before it goes on.
        QQuickItem *button = window.find(QStringLiteral("fullScreenButton"));
        QVERIFY(button);
        QTest::keyClick(window.window(), Qt::Key_Up);
        // Stops as soon as the button has the focus. After eight steps without reaching it the
        // comparison below fails, where an open loop would hang.
        for (int i = 0; i < 8 && window.window()->activeFocusItem() != button; ++i)
            QTest::keyClick(window.window(), Qt::Key_Right);
        QCOMPARE(window.window()->activeFocusItem(), button);
        QTest::keyClick(window.window(), Qt::Key_Return);
    }

    // The text in the corner, or an empty string while the box is missing or hidden, so comparing
    // with an empty string means that nothing is shown.
    static QString boxText(ScreenWindow &window)
    {
        QQuickItem *box = window.find(QStringLiteral("channelNumberBox"));
        if (!box || !box->isVisible())
            return {};
        return window.find(QStringLiteral("channelNumberText"))->property("text").toString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The style has to be chosen before the first QML file that uses Qt Quick Controls is
        // loaded.
        QQuickStyle::setStyle(QStringLiteral("Material"));
        // When this fails, Qt Test runs none of the test functions, so they can count on the media
        // and the server.
        QVERIFY2(m_fixture.prepare(), qPrintable(m_fixture.error()));
    }
    void init() { m_controller = m_fixture.makeController(); }
    void cleanup() { m_controller.reset(); }
    // By now the screens, and the engines handed to them, have been destroyed; the wait comes
    // before the program ends.
    void cleanupTestCase() { MpvHandle::waitForShutdowns(); }

    // A channel answers to its source's number if that is a valid one, otherwise to its place
    // counted from 1. Row -1 means that no channel has the typed number.
    void numbersOfAList_data()
    {
        QTest::addColumn<QStringList>("numbers"); // what each channel's source gives it
        QTest::addColumn<int>("typed");
        QTest::addColumn<int>("row");
        QTest::newRow("places from 1") << QStringList { u""_s, u""_s, u""_s } << 2 << 1;
        QTest::newRow("no channel 0") << QStringList { u""_s, u""_s } << 0 << -1;
        QTest::newRow("past the end") << QStringList { u""_s, u""_s } << 3 << -1;
        QTest::newRow("own numbers") << QStringList { u"101"_s, u"102"_s, u"103"_s } << 102 << 1;
        // Once a channel has its own number its place no longer counts: with 101 and 102 in the
        // list, typing 2 finds nothing.
        QTest::newRow("own numbers hide the places") << QStringList { u"101"_s, u"102"_s } << 2 << -1;
        QTest::newRow("leading zeros in the source") << QStringList { u"007"_s, u""_s } << 7 << 0;
        QTest::newRow("a number that is no number keeps the place")
            << QStringList { u"x1"_s, u"abc"_s } << 2 << 1;
        QTest::newRow("the first of two equal numbers") << QStringList { u"5"_s, u"5"_s } << 5 << 0;
        // Both rows answer to 1, the first by its place and the second by its own number. The
        // earlier row wins, whichever way it got the number.
        QTest::newRow("an own number before a place") << QStringList { u""_s, u"1"_s } << 1 << 0;
    }

    void numbersOfAList()
    {
        QFETCH(QStringList, numbers);
        QFETCH(int, typed);
        QFETCH(int, row);
        QList<CatalogItem> items;
        for (const QString &number : numbers)
            items.append(channel(QString::number(items.size()), number));
        // rowOf takes an unsigned number, while the test table holds plain ints.
        QCOMPARE(ChannelNumbers::rowOf(items, quint32(typed)), qsizetype(row));
    }

    void filmsHaveNoNumbers()
    {
        CatalogItem::Fields film = channel(QStringLiteral("f"), QStringLiteral("4")).fields();
        film.kind = QStringLiteral("vod");
        const QList<CatalogItem> items { CatalogItem(film), channel(QStringLiteral("l")) };
        // 0 stands for "no number", even though this film's source gave it a 4. The film still
        // takes up a place in the list: the channel after it, in row 1, answers to 2.
        QCOMPARE(ChannelNumbers::numberAt(items, 0), 0u);
        QCOMPARE(ChannelNumbers::rowOf(items, 4), qsizetype(-1));
        QCOMPARE(ChannelNumbers::rowOf(items, 2), qsizetype(1));
    }

    // Typed in the player, in either layout: the digits show in a corner, then the channel with
    // that number plays; an unknown number says so and changes nothing.
    void typingANumber_data()
    {
        QTest::addColumn<bool>("fullControls");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<bool>("waits"); // the number is taken only after the pause
        QTest::addColumn<QString>("playing"); // id of the channel playing afterwards
        QTest::addColumn<QString>("shown"); // what the corner shows afterwards
        // Keys that end in neither "+" nor "<" leave the entry open, so such rows have to set
        // `waits`; the others are settled by their last key.
        QTest::newRow("one digit, after the pause") << false << u"3"_s << true << u"c"_s << u""_s;
        QTest::newRow("OK takes it at once") << false << u"3+"_s << false << u"c"_s << u""_s;
        QTest::newRow("two digits") << false << u"12+"_s << false << u"l"_s << u""_s;
        QTest::newRow("leading zeros") << false << u"004+"_s << false << u"d"_s << u""_s;
        QTest::newRow("own number") << false << u"101+"_s << false << u"o"_s << u""_s;
        // The first channel keeps playing and the corner shows the message in place of the digits.
        QTest::newRow("unknown number") << false << u"99+"_s << false << u"a"_s << u"Canal inexistente"_s;
        QTest::newRow("zero") << false << u"0+"_s << false << u"a"_s << u"Canal inexistente"_s;
        QTest::newRow("unknown after the pause")
            << false << u"77"_s << true << u"a"_s << u"Canal inexistente"_s;
        QTest::newRow("Back drops the digits") << false << u"2<"_s << false << u"a"_s << u""_s;
        QTest::newRow("full screen, OK") << true << u"2+"_s << false << u"b"_s << u""_s;
        QTest::newRow("full screen, after the pause") << true << u"4"_s << true << u"d"_s << u""_s;
        QTest::newRow("full screen, Back drops the digits") << true << u"3<"_s << false << u"a"_s << u""_s;
    }

    void typingANumber()
    {
        QFETCH(bool, fullControls);
        QFETCH(QString, keys);
        QFETCH(bool, waits);
        QFETCH(QString, playing);
        QFETCH(QString, shown);

        // Twelve channels without a number of their own answer to 1 to 12, so "12" finds "l" and
        // "004" finds "d". The thirteenth has its own number and answers to 101 instead of 13.
        QList<CatalogItem> list;
        for (const char *id : { "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l" })
            list.append(channel(QLatin1String(id)));
        list.append(channel(QStringLiteral("o"), QStringLiteral("101")));
        PlayerScreen screen(*m_controller, list.first(), list, silentAudio());
        ScreenWindow window;
        QVERIFY2(window.isReady(), qPrintable(window.errors()));
        QVERIFY(show(window, screen));
        // A playback error ends the wait as well, because what follows checks the keys and not the
        // picture.
        QTRY_VERIFY_WITH_TIMEOUT(!screen.isBuffering() || screen.hasError(), 15000);
        if (fullControls) {
            goFullScreen(window);
            QTRY_VERIFY(screen.fullControls());
        }

        // A QPointer, because the view may destroy the focused item while it switches channels;
        // the pointer then turns null and does not dangle.
        const QPointer<QQuickItem> before = window.window()->activeFocusItem();
        QVERIFY(before);
        // Started before the first key, so the time measured cannot be shorter than the pause it
        // stands for.
        QElapsedTimer typing;
        typing.start();
        type(window.window(), keys);
        const bool ended = keys.endsWith(u'+') || keys.endsWith(u'<');
        // With the entry still open, the corner has to show the digits exactly as typed and the
        // first channel must still be current.
        if (!ended) {
            QCOMPARE(boxText(window), keys);
            QVERIFY(screen.currentItem().id() == QStringLiteral("a"));
        }
        // The digits give way either to an empty corner, when the channel was found, or to the
        // message.
        if (waits)
            QTRY_VERIFY_WITH_TIMEOUT(boxText(window) != keys, 5000);
        if (waits)
            QVERIFY2(typing.elapsed() >= 1400, "the number was taken before the pause");
        // Compared without waiting: once the entry has ended, the switch must already have been
        // made.
        QCOMPARE(screen.currentItem().id(), playing);
        QCOMPARE(boxText(window), shown);
        QVERIFY2(!screen.isClosed(), "Back with digits typed must not leave the player");
        QCOMPARE(screen.fullControls(), fullControls);
        // The focus is back where it was, or on the row of the channel now playing.
        QQuickItem *focus = window.window()->activeFocusItem();
        QVERIFY(focus && focus->isVisible());
        QVERIFY(focus != window.find(QStringLiteral("channelNumberEntry")));
        // Nothing was switched in these rows, so the focus must be back on the very same item.
        // After a switch the checks above suffice, as the row of the new channel may take it.
        if (playing == u"a")
            QCOMPARE(focus, before.data());
        // The message has to go away without a key being pressed.
        if (!shown.isEmpty())
            QTRY_COMPARE_WITH_TIMEOUT(boxText(window), QString(), 4000);
    }

    // Quick zapping never trips the player; the recall key (R on a keyboard) goes back to the
    // channel watched before, and again back.
    void zappingAndRecall()
    {
        const QList<CatalogItem> list { channel(QStringLiteral("a")), channel(QStringLiteral("b")),
            channel(QStringLiteral("c")), channel(QStringLiteral("d")) };
        PlayerScreen screen(*m_controller, list.first(), list, silentAudio());
        ScreenWindow window;
        QVERIFY2(window.isReady(), qPrintable(window.errors()));
        QVERIFY(show(window, screen));
        QTRY_VERIFY_WITH_TIMEOUT(!screen.isBuffering() || screen.hasError(), 15000);

        QTest::keyClick(window.window(), Qt::Key_R);
        QCOMPARE(screen.currentItem().id(), QStringLiteral("a")); // nothing watched before

        // Attempts that end before the event loop turns (each switch skips the one before).
        for (int i = 1; i <= 12; ++i) {
            // Key_ChannelDown goes forward through the list and wraps from "d" to "a". Twelve
            // presses over four channels are three full rounds: the eleventh lands on "d", the
            // twelfth on "a".
            remoteKey(window.window(), Qt::Key_ChannelDown);
            // Returns at once if the item has already changed, so the next key can follow before
            // the attempt just begun gets any further.
            QTRY_COMPARE(screen.currentItem().id(), list.at(i % 4).id());
        }
        // Of the twelve switches only the last counts for the recall: it left "d" for "a". The
        // second press goes back to "a", so the key swaps two channels and does not walk through a
        // history.
        QTest::keyClick(window.window(), Qt::Key_R);
        QTRY_COMPARE(screen.currentItem().id(), QStringLiteral("d"));
        QTest::keyClick(window.window(), Qt::Key_R);
        QTRY_COMPARE(screen.currentItem().id(), QStringLiteral("a"));

        remoteKey(window.window(), Qt::Key_ChannelDown);
        QTRY_COMPARE(screen.currentItem().id(), QStringLiteral("b"));
        remoteKey(window.window(), Qt::Key_ChannelDown);
        QTRY_COMPARE(screen.currentItem().id(), QStringLiteral("c"));
        // A channel reached by its number is remembered like one reached by zapping: going from
        // "c" to "a" this way makes "c" the one to recall, not "b".
        type(window.window(), QStringLiteral("1+"));
        QTRY_COMPARE(screen.currentItem().id(), QStringLiteral("a"));

        QTest::keyClick(window.window(), Qt::Key_R);
        QTRY_COMPARE(screen.currentItem().id(), QStringLiteral("c"));
        // The remote's redial key does the same as R and shares its memory, so the two can be
        // mixed: "c" to "a" here, then back to "c" with R.
        remoteKey(window.window(), Qt::Key_LastNumberRedial);
        QTRY_COMPARE(screen.currentItem().id(), QStringLiteral("a"));
        QTest::keyClick(window.window(), Qt::Key_R);
        QTRY_COMPARE(screen.currentItem().id(), QStringLiteral("c"));
        QVERIFY(!screen.isClosed());
    }
};

// The window and its key events need a GUI application, which this main function creates.
QTEST_MAIN(TestChannelNumbers)
#include "tst_channelnumbers.moc"
