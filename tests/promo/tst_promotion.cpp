// Which promotion tile shows, how its picture address is made and which links it opens.
#include "app/AppController.h"
#include "promo/PromotionContent.h"
#include "promo/PromotionTile.h"

#include "BuildSettings.h"

#include <QSignalSpy>
#include <QTest>

// The choice, imageAddress and links tables feed the free functions of the promotion code; links()
// and openerRefusalAndBotLink() also drive a PromotionTile. The URL opener is set through a static
// function and so is shared by all tiles, which is why each test that opens something installs its
// own first.
class PromotionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void choice_data()
    {
        // An Undefined value stands for a key that is left out; choice() then builds the object
        // without it.
        QTest::addColumn<QJsonValue>("enabled");
        QTest::addColumn<int>("kind");
        QTest::newRow("true") << QJsonValue(true) << int(PromotionKind::Panel);
        QTest::newRow("false") << QJsonValue(false) << int(PromotionKind::None);
        // Only the JSON value true turns the panel tile on. Text "true" and the number 1 are not
        // converted, so both give None.
        QTest::newRow("text true") << QJsonValue(QStringLiteral("true")) << int(PromotionKind::None);
        QTest::newRow("number 1") << QJsonValue(1) << int(PromotionKind::None);
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << int(PromotionKind::None);
    }

    void choice()
    {
        QFETCH(QJsonValue, enabled);
        QFETCH(int, kind);
        // The title is present in every row, so the result depends on "enabled" alone.
        QJsonObject promotion { { QStringLiteral("title"), QStringLiteral("T") } };
        if (!enabled.isUndefined())
            promotion.insert(QStringLiteral("enabled"), enabled);
        QCOMPARE(int(promotionKind(promotion)), kind);
        // No promotion at all gives the built-in tile, whereas a promotion that is present but not
        // enabled gives no tile. The two cases must stay apart.
        QCOMPARE(promotionKind(std::nullopt), PromotionKind::BuiltIn);
    }

    void imageAddress_data()
    {
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QJsonValue>("image");
        QTest::addColumn<QString>("expected");
        // The address is resolved as a relative URL. The slash at the end of the panel address
        // matters: with ".../base" the last segment would be replaced, giving ".../img/p.png".
        QTest::newRow("relative") << "https://panel.example/base/" << QJsonValue(QStringLiteral("img/p.png"))
                                  << "https://panel.example/base/img/p.png";
        // Both "base" and "x" go, since a leading slash starts again from the host.
        QTest::newRow("leading slash replaces the path") << "https://panel.example/base/x"
                                                         << QJsonValue(QStringLiteral("/media/p.png"))
                                                         << "https://panel.example/media/p.png";
        QTest::newRow("absolute unchanged") << "https://panel.example/" << QJsonValue(QStringLiteral("https://cdn.example/p.png"))
                                            << "https://cdn.example/p.png";
        QTest::newRow("no image") << "https://panel.example/" << QJsonValue(QStringLiteral("")) << "";
        // An image value of another JSON type counts as no image and is not turned into the text
        // "42".
        QTest::newRow("not text") << "https://panel.example/" << QJsonValue(42) << "";
        // Without a panel address a relative picture has nothing to be resolved against, so the
        // result is empty.
        QTest::newRow("no panel") << "" << QJsonValue(QStringLiteral("p.png")) << "";
        // Pictures only from web servers.
        QTest::newRow("plain http") << "https://panel.example/"
                                    << QJsonValue(QStringLiteral("http://cdn.example/p.png"))
                                    << "http://cdn.example/p.png";
        // QUrl puts the scheme in lower case, so the expected text differs from the input and the
        // scheme test is not fooled by case.
        QTest::newRow("upper-case scheme")
            << "https://panel.example/" << QJsonValue(QStringLiteral("HTTPS://cdn.example/p.png"))
            << "https://cdn.example/p.png";
        // An address starting with "//" brings its own host and takes just the scheme from the
        // panel, here https.
        QTest::newRow("scheme-relative")
            << "https://panel.example/" << QJsonValue(QStringLiteral("//cdn.example/p.png"))
            << "https://cdn.example/p.png";
        QTest::newRow("file") << "https://panel.example/"
                              << QJsonValue(QStringLiteral("file:///C:/Users/p.png")) << "";
        QTest::newRow("file naming a host")
            << "https://panel.example/" << QJsonValue(QStringLiteral("file://host/share/p.png")) << "";
        QTest::newRow("resource") << "https://panel.example/"
                                  << QJsonValue(QStringLiteral("qrc:/qt/qml/Orvo/assets/logo.png")) << "";
        QTest::newRow("embedded data")
            << "https://panel.example/" << QJsonValue(QStringLiteral("data:image/png;base64,iVBORw0KGgo="))
            << "";
        QTest::newRow("ftp") << "https://panel.example/"
                             << QJsonValue(QStringLiteral("ftp://cdn.example/p.png")) << "";
        QTest::newRow("javascript") << "https://panel.example/"
                                    << QJsonValue(QStringLiteral("javascript:alert(1)")) << "";
        // A web scheme is not enough; the address must also name a host.
        QTest::newRow("http without a host")
            << "https://panel.example/" << QJsonValue(QStringLiteral("http:///p.png")) << "";
        QTest::newRow("relative to a file panel")
            << "file:///srv/panel/" << QJsonValue(QStringLiteral("p.png")) << "";
    }

    void imageAddress()
    {
        QFETCH(QString, panel);
        QFETCH(QJsonValue, image);
        QFETCH(QString, expected);
        const QJsonObject promotion { { QStringLiteral("imageUrl"), image } };
        // An address that is refused comes back as an empty QUrl, whose text is "", so one
        // comparison covers both outcomes.
        QCOMPARE(promotionImageUrl(promotion, panel).toString(), expected);
    }

    void links_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << "https://example.org/offer" << true;
        // Links are held to a stricter rule than pictures: plain http is accepted for a picture
        // but not here.
        QTest::newRow("http refused") << "http://example.org/offer" << false;
        QTest::newRow("no host") << "https:///offer" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("empty") << "" << false;
        // A space is not allowed in a host name, so the text does not parse to a valid URL.
        QTest::newRow("junk") << "https://exa mple.org" << false;
    }

    void links()
    {
        QFETCH(QString, link);
        QFETCH(bool, opens);
        // The link is tried twice: first through the function alone, then through a tile, which
        // must come to the same decision.
        QCOMPARE(openablePromotionLink(link).has_value(), opens);

        AppController controller;
        controller.promotion = QJsonObject { { QStringLiteral("enabled"), true }, { QStringLiteral("link"), link } };
        QList<QUrl> opened;
        // Stands in for the system's opener, so no browser starts. Returning true reports that the
        // link was opened.
        PromotionTile::setUrlOpener([&](const QUrl &url) {
            opened.append(url);
            return true;
        });
        PromotionTile tile;
        tile.setController(&controller);
        QSignalSpy failed(&tile, &PromotionTile::failed);
        tile.openLink();
        // Each call has exactly one outcome: an accepted link reaches the opener once and raises
        // no failure, while a refused one raises one failure and does not reach the opener.
        QCOMPARE(opened.size(), opens ? 1 : 0);
        QCOMPARE(failed.size(), opens ? 0 : 1);
        if (!opens)
            QCOMPARE(failed.first().first().toString(), QStringLiteral("Não foi possível abrir a ligação."));
    }

    void openerRefusalAndBotLink()
    {
        AppController controller;
        controller.panelUrl = QStringLiteral("https://panel.example/");
        controller.promotion = QJsonObject { { QStringLiteral("enabled"), true },
                                             { QStringLiteral("title"), QStringLiteral("Oferta") },
                                             { QStringLiteral("price"), 5 },
                                             { QStringLiteral("imageUrl"), QStringLiteral("/p.png") },
                                             { QStringLiteral("link"), QStringLiteral("https://example.org") } };
        // The link below is acceptable, so the failure counted later comes from the opener's false
        // and not from the link check.
        PromotionTile::setUrlOpener([](const QUrl &) { return false; });
        PromotionTile tile;
        tile.setController(&controller);
        QCOMPARE(tile.kind(), QStringLiteral("panel"));
        QCOMPARE(tile.title(), QStringLiteral("Oferta"));
        QCOMPARE(tile.price(), QString()); // not text: empty
        QCOMPARE(tile.imageUrl(), QUrl(QStringLiteral("https://panel.example/p.png")));
        QSignalSpy failed(&tile, &PromotionTile::failed);
        tile.openLink();
        QCOMPARE(failed.size(), 1);

        // The built-in tile comes back when a configuration brings no promotion.
        controller.promotion.reset();
        // The promotion is a plain field, so changing it tells nobody. The listeners are notified
        // by hand before the tile is asked again.
        controller.notifyListeners();
        QCOMPARE(tile.kind(), QStringLiteral("builtin"));
        QList<QUrl> opened;
        PromotionTile::setUrlOpener([&](const QUrl &url) {
            opened.append(url);
            return true;
        });
        tile.openBotLink();
        // The bot address comes from the build settings and may be unusable in some builds. The
        // same check that accepts links decides which outcome to expect.
        const bool configured = openablePromotionLink(QStringLiteral(ORVO_PROMO_BOT_URL)).has_value();
        QCOMPARE(opened.size(), configured ? 1 : 0);
        // The spy already holds the failure from the refusing opener. A usable bot link adds none,
        // leaving 1; otherwise openBotLink() adds its own, making 2.
        QCOMPARE(failed.size(), configured ? 1 : 2);
        if (!configured)
            QCOMPARE(failed.last().first().toString(), QStringLiteral("Não foi possível abrir o Telegram."));

        // An opener may also throw. The exception has to stay inside openLink(), or the test would
        // not reach its last check.
        PromotionTile::setUrlOpener([](const QUrl &) -> bool { throw std::runtime_error("no opener"); });
        controller.promotion = QJsonObject { { QStringLiteral("enabled"), true },
                                             { QStringLiteral("link"), QStringLiteral("https://example.org") } };
        controller.notifyListeners();
        tile.openLink();
        QCOMPARE(failed.last().first().toString(), QStringLiteral("Não foi possível abrir a ligação."));
    }
};

QTEST_MAIN(PromotionTest)
#include "tst_promotion.moc"
