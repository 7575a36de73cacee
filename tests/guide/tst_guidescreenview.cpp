/*
 * Drives the guide page in a window with key events and checks both the QML items and the
 * GuideScreen object behind them. A test pushes guide/GuideScreenView.qml with a playlist entry,
 * takes the screen object from the view's "screen" property, waits for the content state it needs
 * and only then sends keys or clicks. The guide path in the entry picks that state, because one
 * HTTP server, filled before the first test, answers each path differently. The screenshot test at
 * the end gets its entry from a separate demo provider instead. Loading and focus changes settle
 * later, so they are polled, while direct effects of a key are mostly compared at once.
 */
#include "guide/GuideScreen.h"
#include "support/FocusWalk.h"
#include "support/ProviderDemo.h"
#include "support/RecordingHttpServer.h"
#include "support/ScreenWindow.h"

#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

// A statically linked QML plugin has to be referenced by the program, or the linker may drop it
// and the QML import would fail.
Q_IMPORT_QML_PLUGIN(OrvoPlugin)

using Answer = RecordingHttpServer::Answer;

namespace {

// Writes an XMLTV time: 09:00 UTC on 1 June 2024 becomes "20240601090000 +0000". The conversion to
// UTC comes first, because the offset is fixed text and would be wrong for a local time.
QByteArray stamp(const QDateTime &instant)
{
    return instant.toUTC().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + " +0000";
}

// Two channels: one programme on the air now, two later.
QByteArray smallGuide()
{
    // The clock is read once, so the first programme's stop is exactly the second one's start. The
    // times hang on the moment of the run, since the page shows the coming 24 hours and fixed
    // dates would fall outside it.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Only "Notícias" has a description. "Filme" has none on purpose of the dialog test, which
    // counts the line breaks in its text.
    return "<?xml version=\"1.0\"?><tv>"
           "<channel id=\"1\"><display-name>Canal Um</display-name></channel>"
           "<channel id=\"2\"><display-name>Desporto</display-name></channel>"
           "<programme start=\"" + stamp(now.addSecs(-600)) + "\" stop=\"" + stamp(now.addSecs(1800))
        + "\" channel=\"1\"><title>Notícias</title><desc>Os títulos do dia.</desc></programme>"
          "<programme start=\"" + stamp(now.addSecs(1800)) + "\" stop=\"" + stamp(now.addSecs(5400))
        + "\" channel=\"1\"><title>Filme</title></programme>"
          "<programme start=\"" + stamp(now.addSecs(3600)) + "\" stop=\"" + stamp(now.addSecs(7200))
        + "\" channel=\"2\"><title>Futebol</title></programme></tv>";
}

// Types ASCII text into the focused item, key by key.
void typeText(QWindow *window, const char *text)
{
    // Stops at the terminating zero, so an empty text sends nothing. Each key is pressed and
    // released before the next one, which lets callers check the result right after the call.
    for (const char *key = text; *key; ++key)
        QTest::keyClick(window, *key);
}

} // namespace

// Private slots are the tests, and one with a matching _data slot runs once per row. Each test
// opens its own window, but m_server lives through the whole run, so its request log also holds
// what earlier tests asked for.
class TestGuideScreenView : public QObject
{
    Q_OBJECT

    RecordingHttpServer m_server;

    // The guide address is given explicitly, so guidePath is the only thing that differs between
    // the entries of two tests.
    PlaylistEntry entry(const QString &guidePath) const
    {
        return PlaylistEntry { { QStringLiteral("type"), QStringLiteral("m3u") },
                               { QStringLiteral("url"), m_server.url(QStringLiteral("/list.m3u")).toString() },
                               { QStringLiteral("epgUrl"), m_server.url(guidePath).toString() } };
    }

    // Gives null both when the page could not be created and when the property holds no
    // GuideScreen, so a single check of the result covers both cases.
    static GuideScreen *screenOf(QQuickItem *view)
    {
        return view ? view->property("screen").value<GuideScreen *>() : nullptr;
    }

    // isVisible() also takes hidden parents into account. An item that isn't found counts as not
    // shown, so a negated check holds for an unknown name too.
    static bool shows(ScreenWindow &window, const char *name)
    {
        QQuickItem *item = window.find(QString::fromLatin1(name));
        return item && item->isVisible();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The style must be chosen before any QML that uses Qt Quick Controls is loaded, and
        // initTestCase runs ahead of the first window.
        QQuickStyle::setStyle(QStringLiteral("Material"));
        m_server.answer(QStringLiteral("/epg.xml"), Answer::text(smallGuide(), 200, "text/xml"));
        m_server.answer(QStringLiteral("/missing.xml"), Answer::withStatus(404));
        // No reply comes for this path, which holds the screen in its loading state for as long as
        // a test needs it.
        m_server.answer(QStringLiteral("/slow.xml"), Answer::silence());
        // A well-formed guide that has a channel but no programme, so the load succeeds and the
        // result is Empty, not Error.
        m_server.answer(QStringLiteral("/empty.xml"),
            Answer::text("<?xml version=\"1.0\"?><tv><channel id=\"1\"><display-name>Canal Um</display-name>"
                         "</channel></tv>",
                200, "text/xml"));
    }

    // The search field has the focus when the screen opens; Down leads into the list only when
    // it shows, never behind the loading indicator, the error or the empty text; from there the
    // arrows reach every control.
    void arrowsFromTheSearchField_data()
    {
        // The paths are the ones registered in initTestCase; each leads to one of the four content
        // states.
        QTest::addColumn<QString>("guidePath");
        QTest::addColumn<GuideScreen::Content>("content");
        QTest::newRow("guide with programmes") << "/epg.xml" << GuideScreen::Content::List;
        QTest::newRow("guide loading") << "/slow.xml" << GuideScreen::Content::Loading;
        QTest::newRow("guide unavailable") << "/missing.xml" << GuideScreen::Content::Error;
        QTest::newRow("guide empty") << "/empty.xml" << GuideScreen::Content::Empty;
    }

    void arrowsFromTheSearchField()
    {
        QFETCH(QString, guidePath);
        QFETCH(GuideScreen::Content, content);
        ScreenWindow window;
        QVERIFY2(window.isReady(), qPrintable(window.errors()));
        QQuickItem *view = window.push(QStringLiteral("guide/GuideScreenView.qml"),
            { { QStringLiteral("playlist"), entry(guidePath) } });
        GuideScreen *screen = screenOf(view);
        QVERIFY(screen);
        // The guide arrives over HTTP, so the state is polled. The focus below is polled as well:
        // a key sent before the field has it would go elsewhere.
        QTRY_COMPARE(screen->content(), content);
        QQuickItem *search = window.find(QStringLiteral("searchField"));
        QTRY_VERIFY(search->hasActiveFocus());

        QTest::keyClick(window.window(), Qt::Key_Down);
        QQuickItem *list = window.find(QStringLiteral("programmeList"));
        // The two comparisons are opposites: with a list, Down hands the focus over; in the other
        // three states the search field must keep it.
        QCOMPARE(list->hasActiveFocus(), content == GuideScreen::Content::List);
        QCOMPARE(search->hasActiveFocus(), content != GuideScreen::Content::List);

        const FocusWalk walk = walkArrows(window.window(), view);
        QVERIFY2(walk.unreached().isEmpty() && walk.strayFocus.isEmpty(), qPrintable(walk.report()));
        QVERIFY(walk.focusable.contains(window.find(QStringLiteral("refreshButton"))));
        // The hidden list must not even count as a focus target. The last check makes sure that
        // walking with the arrows alone didn't change the state, for example by starting a reload.
        QCOMPARE(walk.focusable.contains(list), content == GuideScreen::Content::List);
        QCOMPARE(screen->content(), content);
    }

    // Every OK key opens the focused programme; every back key closes the dialog, then the screen.
    void remoteKeysOpenAndClose_data()
    {
        QTest::addColumn<int>("okKey");
        QTest::addColumn<int>("backKey");
        // Each row pairs one OK key with one back key. Four rows cover four OK keys and three back
        // keys, with Escape used twice.
        QTest::newRow("Return, Escape") << int(Qt::Key_Return) << int(Qt::Key_Escape);
        QTest::newRow("Enter, back key") << int(Qt::Key_Enter) << int(Qt::Key_Back);
        QTest::newRow("select key, Backspace") << int(Qt::Key_Select) << int(Qt::Key_Backspace);
        QTest::newRow("Space, Escape") << int(Qt::Key_Space) << int(Qt::Key_Escape);
    }

    void remoteKeysOpenAndClose()
    {
        QFETCH(int, okKey);
        QFETCH(int, backKey);
        ScreenWindow window;
        QVERIFY2(window.isReady(), qPrintable(window.errors()));
        QQuickItem *view = window.push(QStringLiteral("guide/GuideScreenView.qml"),
            { { QStringLiteral("playlist"), entry(QStringLiteral("/epg.xml")) } });
        GuideScreen *screen = screenOf(view);
        QVERIFY(screen);
        QTRY_COMPARE(screen->content(), GuideScreen::Content::List);
        QTRY_VERIFY(window.find(QStringLiteral("searchField"))->hasActiveFocus());
        // The first Down goes from the search field to the first row, "Notícias"; the second goes
        // on to "Filme", the title expected below.
        QTest::keyClick(window.window(), Qt::Key_Down);
        QTest::keyClick(window.window(), Qt::Key_Down);
        QTest::keyClick(window.window(), Qt::Key(okKey));
        QVERIFY(screen->isProgrammeOpen());
        QCOMPARE(screen->programmeTitle(), QStringLiteral("Filme"));
        QObject *dialog = window.findObject(QStringLiteral("programmeDialog"));
        // "opened" turns true only when the dialog has finished opening. Waiting for it and for
        // the button's focus makes sure that the back key reaches the dialog.
        QTRY_VERIFY(dialog->property("opened").toBool());
        QTRY_VERIFY(window.find(QStringLiteral("closeProgrammeButton"))->hasActiveFocus());

        QTest::keyClick(window.window(), Qt::Key(backKey));
        QTRY_VERIFY(!screen->isProgrammeOpen());
        // The list must have the focus again before the second back key is sent. Depth 2 is the
        // window's first page plus the guide, so it shows that the first key closed the dialog
        // alone.
        QTRY_VERIFY(window.find(QStringLiteral("programmeList"))->hasActiveFocus());
        QCOMPARE(window.depth(), 2);
        QTest::keyClick(window.window(), Qt::Key(backKey));
        QTRY_COMPARE(window.depth(), 1);
    }

    void listSearchDialogAndKeys()
    {
        ScreenWindow window;
        QVERIFY2(window.isReady(), qPrintable(window.errors()));
        QQuickItem *view = window.push(QStringLiteral("guide/GuideScreenView.qml"),
                                       { { QStringLiteral("playlist"), entry(QStringLiteral("/epg.xml")) } });
        QVERIFY(view);
        GuideScreen *screen = screenOf(view);
        QVERIFY(screen);
        // The title is compared before the wait for the guide, so it must be right while the
        // content is still loading.
        QCOMPARE(window.find(QStringLiteral("guideTitle"))->property("text").toString(),
                 QStringLiteral("Guia TV · próximas 24 horas"));
        QTRY_COMPARE(screen->content(), GuideScreen::Content::List);
        QVERIFY(shows(window, "programmeList"));
        QVERIFY(!shows(window, "guideLoading"));
        // "Notícias" began ten minutes before the fixture was built and runs for thirty more, so
        // one row is on the air. The icon is polled because rows can appear after the state has
        // changed.
        QTRY_VERIFY(shows(window, "onAirIcon"));

        // Typing in the search field filters the list.
        QQuickItem *search = window.find(QStringLiteral("searchField"));
        QCOMPARE(search->property("placeholderText").toString(), QStringLiteral("Pesquisar canal ou programa"));
        QTRY_VERIFY(search->hasActiveFocus());
        // "um" is found in the channel name "Canal Um" and "not" in the title "Notícias", so a
        // search spans both and ignores case. "Filme" is on the same channel but lacks "not",
        // which leaves one of three rows.
        typeText(window.window(), "um not");
        QCOMPARE(screen->query(), QStringLiteral("um not"));
        QCOMPARE(screen->programmes()->count(), 1);
        typeText(window.window(), "xx");
        // The query is now "um notxx" and matches nothing. A search without hits uses the same
        // Empty state and text as a guide without programmes.
        QCOMPARE(screen->content(), GuideScreen::Content::Empty);
        QVERIFY(shows(window, "guideEmpty"));
        QCOMPARE(window.find(QStringLiteral("guideEmpty"))->property("text").toString(),
                 QStringLiteral("Sem programação disponível neste período."));
        // Clearing through the property sends no keys, so the focus stays in the field for the
        // Down that follows, and all three programmes come back.
        search->setProperty("text", QString());
        QCOMPARE(screen->programmes()->count(), 3);

        // Down moves into the list; Enter opens the programme; "Fechar" closes it.
        QTest::keyClick(window.window(), Qt::Key_Down);
        QQuickItem *list = window.find(QStringLiteral("programmeList"));
        QTRY_VERIFY(list->hasActiveFocus());
        QCOMPARE(list->property("currentIndex").toInt(), 0);
        QTest::keyClick(window.window(), Qt::Key_Return);
        QVERIFY(screen->isProgrammeOpen());
        QCOMPARE(screen->programmeTitle(), QStringLiteral("Notícias"));
        QObject *dialog = window.findObject(QStringLiteral("programmeDialog"));
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->property("opened").toBool());
        // The text is the channel name, a line break, further text, then a blank line and the
        // description. Without a description the blank line goes too, which leaves the single
        // break counted for "Filme" below.
        QVERIFY(screen->programmeText().startsWith(QStringLiteral("Canal Um\n")));
        QVERIFY(screen->programmeText().endsWith(QStringLiteral("\n\nOs títulos do dia.")));
        window.saveScreenshot(QStringLiteral("guide-dialog"));
        QQuickItem *close = window.find(QStringLiteral("closeProgrammeButton"));
        QVERIFY(close);
        QCOMPARE(close->property("text").toString(), QStringLiteral("Fechar"));
        // Emits the button's signal directly, so the handler runs without depending on the
        // button's place in the window.
        QMetaObject::invokeMethod(close, "clicked");
        QTRY_VERIFY(!screen->isProgrammeOpen());

        // Escape closes the dialog first, then the screen.
        QTest::keyClick(window.window(), Qt::Key_Down);
        QTest::keyClick(window.window(), Qt::Key_Return);
        QTRY_VERIFY(dialog->property("opened").toBool());
        QCOMPARE(screen->programmeTitle(), QStringLiteral("Filme"));
        QCOMPARE(screen->programmeText().count(QLatin1Char('\n')), 1); // no description
        QTest::keyClick(window.window(), Qt::Key_Escape);
        QTRY_VERIFY(!screen->isProgrammeOpen());
        QTRY_VERIFY(list->hasActiveFocus());
        QCOMPARE(window.depth(), 2);
        QTest::keyClick(window.window(), Qt::Key_Escape);
        QTRY_COMPARE(window.depth(), 1);
    }

    void errorTextReplacesTheList()
    {
        ScreenWindow window;
        QQuickItem *view = window.push(QStringLiteral("guide/GuideScreenView.qml"),
                                       { { QStringLiteral("playlist"), entry(QStringLiteral("/missing.xml")) } });
        GuideScreen *screen = screenOf(view);
        QVERIFY(screen);
        QTRY_COMPARE(screen->content(), GuideScreen::Content::Error);
        QVERIFY(shows(window, "guideError"));
        QVERIFY(!shows(window, "programmeList"));
        QCOMPARE(window.find(QStringLiteral("guideError"))->property("text").toString(),
                 QStringLiteral("O guia do fornecedor não está disponível neste momento. Tenta atualizar a lista."));
        window.saveScreenshot(QStringLiteral("guide-error"));

        // "Atualizar EPG" loads again.
        const int before = m_server.requestsTo(QStringLiteral("/missing.xml")).size();
        // The count is compared with the one taken just before the click, because the log already
        // holds this page's first load and perhaps those of other tests. Exactly one more request
        // may follow.
        QMetaObject::invokeMethod(window.find(QStringLiteral("refreshButton")), "clicked");
        QTRY_COMPARE(m_server.requestsTo(QStringLiteral("/missing.xml")).size(), before + 1);
        // The second load fails as well, and the screen must end in the error state again, not
        // stay loading.
        QTRY_COMPARE(screen->content(), GuideScreen::Content::Error);
    }

    void demoGuideScreenshot()
    {
        // Declared before the window and so destroyed after it: the provider is still there while
        // the page closes.
        ProviderDemo demo;
        QVERIFY2(demo.start(QStringLiteral(ORVO_DEMO_BINARY)), qPrintable(demo.output));
        ScreenWindow window;
        QQuickItem *view = window.push(QStringLiteral("guide/GuideScreenView.qml"),
                                       { { QStringLiteral("playlist"), demo.xtreamEntry() } });
        GuideScreen *screen = screenOf(view);
        QVERIFY(screen);
        // The demo gets 20 seconds, more than the usual five of QTRY_COMPARE, before the wait
        // counts as failed.
        QTRY_COMPARE_WITH_TIMEOUT(screen->content(), GuideScreen::Content::List, 20000);
        QVERIFY(screen->programmes()->count() > 10);
        QTest::qWait(200);
        // An empty path means that no picture was written, and here that fails the test; the other
        // tests ignore the result.
        const QString path = window.saveScreenshot(QStringLiteral("guide-screen"));
        QVERIFY(!path.isEmpty());
        qInfo("%s", qPrintable(path));
    }
};

// Creates the GUI application that windows and key events need. The moc file is included because
// the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestGuideScreenView)
#include "tst_guidescreenview.moc"
