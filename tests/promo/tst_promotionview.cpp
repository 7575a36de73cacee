// The promotion tile's view loaded headless: the built-in tile's button only where there is a link
// to open, reached and pressed with keys; the panel tile's picture only from web servers.
#include "app/AppController.h"
#include "promo/PromotionTile.h"
#include "support/RecordingHttpServer.h"
#include "support/ScreenWindow.h"

#include <QBuffer>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// One small red picture serves as the web server's answer, the local file and the embedded data,
// so those sources differ in address and not in content.
QByteArray pngBytes()
{
    QImage image(32, 18, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format is named because a buffer has no file suffix to take it from.
    image.save(&buffer, "PNG");
    return bytes;
}

// Every item named `objectName` under `item`, through the visual tree.
void collect(QQuickItem *item, const QString &objectName, QList<QQuickItem *> &found)
{
    if (!item)
        return;
    if (item->objectName() == objectName)
        found.append(item);
    // The search goes on below a match and into hidden items, so the list can hold several;
    // visibleItems() filters them afterwards.
    for (QQuickItem *child : item->childItems())
        collect(child, objectName, found);
}

} // namespace

// Each test fills an AppController, hands it to show() and looks for items by object name in the
// window that results. init() and cleanup() run around every data row, so neither opened links nor
// a window carry over to the next.
class PromotionViewTest : public QObject
{
    Q_OBJECT

private:
    // Returns null when the window is not ready. m_window is set before that point, so the caller
    // can still read its errors. The window must exist before visibleItems() is called.
    QQuickItem *show(AppController &controller)
    {
        m_window = std::make_unique<ScreenWindow>(1280, 400);
        if (!m_window->isReady())
            return nullptr;
        // The view gets a pointer to the test's own controller, not a copy, so what the test has
        // set there is what the view shows.
        return m_window->push(QStringLiteral("promo/PromotionTileView.qml"),
            { { QStringLiteral("controller"), QVariant::fromValue(&controller) } });
    }
    QList<QQuickItem *> visibleItems(const QString &objectName) const
    {
        QList<QQuickItem *> all;
        collect(m_window->window()->contentItem(), objectName, all);
        QList<QQuickItem *> visible;
        for (QQuickItem *item : all) {
            // isVisible() also takes the parents into account: an item inside a hidden tile is
            // left out even if its own flag is on.
            if (item->isVisible())
                visible.append(item);
        }
        return visible;
    }

    std::unique_ptr<ScreenWindow> m_window;
    QList<QUrl> m_opened;

private Q_SLOTS:
    void init()
    {
        m_opened.clear();
        // Records the address and reports success, so a link that gets this far raises no failure
        // message.
        PromotionTile::setUrlOpener([this](const QUrl &url) {
            m_opened.append(url);
            return true;
        });
    }
    // Runs after a failed check too, so the window goes away even when a test returns early.
    void cleanup() { m_window.reset(); }

    // Without a bot link the built-in tile has no button: keys never reach one, and nothing fails.
    void builtInButtonOnlyWithALink_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("button");
        QTest::newRow("no link") << QString() << false;
        QTest::newRow("https link") << QStringLiteral("https://t.me/orvo_test_bot?start=tv") << true;
        QTest::newRow("plain http link") << QStringLiteral("http://t.me/orvo_test_bot") << false;
    }
    void builtInButtonOnlyWithALink()
    {
        QFETCH(QString, link);
        QFETCH(bool, button);
        // Set before show(), so the tile has its link by the time the view is created. It is
        // static and would reach later tiles, hence the empty link at the end.
        PromotionTile::setBotLink(link);
        AppController controller;
        QQuickItem *view = show(controller);
        QVERIFY2(view, qPrintable(m_window->errors()));
        // The signal is given as text because it is looked up at run time on the loaded item,
        // which is known here only as a QQuickItem.
        QSignalSpy messages(view, SIGNAL(message(QString)));
        QTRY_COMPARE(visibleItems(QStringLiteral("builtInPromotionTile")).size(), 1);
        QCOMPARE(visibleItems(QStringLiteral("joinButton")).size(), button ? 1 : 0);

        // Tab moves through everything that takes focus; Return presses what has it.
        bool reached = false;
        // Stops as soon as the button has focus, so that Return lands on it; one more Tab could
        // move on. Without a button all four presses are used up.
        for (int i = 0; i < 4 && !reached; ++i) {
            QTest::keyClick(m_window->window(), Qt::Key_Tab);
            // The window may have no focused item at all, so the pointer is tested before its name
            // is read.
            QQuickItem *focused = m_window->window()->activeFocusItem();
            reached = focused && focused->objectName() == QLatin1String("joinButton");
        }
        QCOMPARE(reached, button);
        // Return is sent in both cases: with no button it must open nothing and raise no message.
        QTest::keyClick(m_window->window(), Qt::Key_Return);
        QCOMPARE(m_opened, button ? QList<QUrl> { QUrl(link) } : QList<QUrl> {});
        QCOMPARE(messages.count(), 0);
        PromotionTile::setBotLink(QString());
    }

    // Each of these addresses names a picture that exists and would load; only the web server's
    // is asked for.
    void panelPictureOnlyFromWebServers_data()
    {
        QTest::addColumn<QString>("image"); // "%1": the local picture file; "%2": the web server
        QTest::addColumn<bool>("shown");
        QTest::newRow("http") << QStringLiteral("%2/p.png") << true;
        QTest::newRow("relative to the panel") << QStringLiteral("p.png") << true;
        QTest::newRow("file") << QStringLiteral("file://%1") << false;
        QTest::newRow("file naming a host") << QStringLiteral("file://localhost%1") << false;
        QTest::newRow("resource") << QStringLiteral("qrc:/qt/qml/Orvo/assets/logo.png") << false;
        QTest::newRow("embedded data")
            << QStringLiteral("data:image/png;base64,") + QString::fromLatin1(pngBytes().toBase64()) << false;
        QTest::newRow("ftp") << QStringLiteral("ftp://127.0.0.1:1/p.png") << false;
    }
    void panelPictureOnlyFromWebServers()
    {
        QFETCH(QString, image);
        QFETCH(bool, shown);
        // The folder is deleted with this object, so it has to live until the picture has been
        // checked.
        QTemporaryDir folder;
        const QString local = folder.filePath(QStringLiteral("p.png"));
        QVERIFY(QImage::fromData(pngBytes()).save(local));
        RecordingHttpServer server;
        server.answer(
            QStringLiteral("/p.png"), RecordingHttpServer::Answer::text(pngBytes(), 200, "image/png"));
        image.replace(QStringLiteral("%1"), local).replace(QStringLiteral("%2"), server.url().toString());

        AppController controller;
        // Ends in a slash, so the relative "p.png" resolves to "/p.png", the one path given an
        // answer above.
        controller.panelUrl = server.url(QStringLiteral("/")).toString();
        controller.promotion = QJsonObject { { QStringLiteral("enabled"), true },
            { QStringLiteral("title"), QStringLiteral("Oferta de inverno") },
            { QStringLiteral("button"), QStringLiteral("Ver") },
            { QStringLiteral("link"), QStringLiteral("https://example.org") },
            { QStringLiteral("imageUrl"), image } };
        QQuickItem *view = show(controller);
        QVERIFY2(view, qPrintable(m_window->errors()));
        QTRY_COMPARE(visibleItems(QStringLiteral("panelPromotionTile")).size(), 1);
        if (shown) {
            // The request shows where the picture came from, and the visible item shows that it
            // arrived. Both are waited for, as loading runs in the event loop.
            QTRY_VERIFY_WITH_TIMEOUT(server.requestCount() == 1, 5000);
            QTRY_VERIFY_WITH_TIMEOUT(!visibleItems(QStringLiteral("promotionPicture")).isEmpty(), 5000);
        } else {
            // Time enough for a local picture to load, were it asked for.
            QTest::qWait(300);
            QVERIFY(visibleItems(QStringLiteral("promotionPicture")).isEmpty());
            // A refused address must not lead to a request to the panel's server either.
            QCOMPARE(server.requestCount(), 0);
        }
        // The rest of the tile shows either way.
        QCOMPARE(visibleItems(QStringLiteral("promotionButton")).size(), 1);
    }
};

QTEST_MAIN(PromotionViewTest)
#include "tst_promotionview.moc"
