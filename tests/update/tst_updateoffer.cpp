#include "update/UpdateOffer.h"

#include <QJsonDocument>
#include <QtTest>

namespace {

const QString digest = QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");

QJsonObject windowsUpdate(QJsonValue code = 32, QJsonValue url = QStringLiteral("https://updates.example/orvo.exe"),
                          QJsonValue sha = digest)
{
    return QJsonObject { { QStringLiteral("windowsVersionCode"), code },
                         { QStringLiteral("windowsUrl"), url },
                         { QStringLiteral("windowsSha256"), sha },
                         { QStringLiteral("windowsVersion"), QStringLiteral("1.0.20") },
                         { QStringLiteral("notes"), QStringLiteral("Correções.") } };
}

} // namespace

class UpdateOfferTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void acceptsOnlyValidOffers_data()
    {
        QTest::addColumn<QJsonObject>("update");
        QTest::addColumn<bool>("valid");
        QTest::newRow("version code 32") << windowsUpdate() << true;
        QTest::newRow("version code 31 is ours") << windowsUpdate(31) << false;
        QTest::newRow("version code 31.5") << windowsUpdate(31.5) << true;
        QTest::newRow("version code as text") << windowsUpdate(QStringLiteral("40")) << false;
        QTest::newRow("no version code") << windowsUpdate(QJsonValue()) << false;
        QTest::newRow("http address") << windowsUpdate(32, QStringLiteral("http://updates.example/orvo.exe")) << false;
        QTest::newRow("upper-case scheme") << windowsUpdate(32, QStringLiteral("HTTPS://updates.example/orvo.exe")) << true;
        QTest::newRow("user information")
            << windowsUpdate(32, QStringLiteral("https://user:pass@updates.example/orvo.exe")) << false;
        QTest::newRow("no host") << windowsUpdate(32, QStringLiteral("https:///orvo.exe")) << false;
        QTest::newRow("address not text") << windowsUpdate(32, 5) << false;
        QTest::newRow("63-digit digest") << windowsUpdate(32, QStringLiteral("https://u.example/a"), digest.left(63)) << false;
        QTest::newRow("65-digit digest")
            << windowsUpdate(32, QStringLiteral("https://u.example/a"), QString(digest + QLatin1Char('0'))) << false;
        QTest::newRow("digest and a line break")
            << windowsUpdate(32, QStringLiteral("https://u.example/a"), QString(digest + QLatin1Char('\n'))) << false;
        QTest::newRow("digest and two line breaks")
            << windowsUpdate(32, QStringLiteral("https://u.example/a"), QString(digest + QStringLiteral("\n\n"))) << false;
        QTest::newRow("line break and a digest")
            << windowsUpdate(32, QStringLiteral("https://u.example/a"), QString(QLatin1Char('\n') + digest)) << false;
        QTest::newRow("upper-case digest") << windowsUpdate(32, QStringLiteral("https://u.example/a"), digest.toUpper())
                                           << true;
        QTest::newRow("no digest") << windowsUpdate(32, QStringLiteral("https://u.example/a"), QJsonValue()) << false;
        QTest::newRow("generic members only")
            << QJsonObject { { QStringLiteral("versionCode"), 40 },
                             { QStringLiteral("url"), QStringLiteral("https://u.example/a") },
                             { QStringLiteral("sha256"), digest } }
            << false;
    }
    void acceptsOnlyValidOffers()
    {
        QFETCH(QJsonObject, update);
        QFETCH(bool, valid);
        QCOMPARE(validUpdate(update).has_value(), valid);
    }

    void offerTakesWindowsMembers()
    {
        QJsonObject update = windowsUpdate(33);
        update.insert(QStringLiteral("versionCode"), 99);
        update.insert(QStringLiteral("url"), QStringLiteral("https://elsewhere.example/other.exe"));
        update.insert(QStringLiteral("sha256"), QStringLiteral("ff"));
        update.insert(QStringLiteral("version"), QStringLiteral("9.9"));
        update.insert(QStringLiteral("extra"), true);
        const std::optional<QJsonObject> offer = validUpdate(update);
        QVERIFY(offer);
        QCOMPARE(offer->value(QStringLiteral("versionCode")).toDouble(), 33.0);
        QCOMPARE(offer->value(QStringLiteral("version")).toString(), QStringLiteral("1.0.20"));
        QCOMPARE(offer->value(QStringLiteral("url")).toString(), QStringLiteral("https://updates.example/orvo.exe"));
        QCOMPARE(offer->value(QStringLiteral("sha256")).toString(), digest);
        QCOMPARE(offer->value(QStringLiteral("notes")).toString(), QStringLiteral("Correções."));
        QCOMPARE(offer->value(QStringLiteral("extra")).toBool(), true);

        update.remove(QStringLiteral("windowsVersion"));
        const std::optional<QJsonObject> withoutVersion = validUpdate(update);
        QVERIFY(withoutVersion);
        QVERIFY(withoutVersion->value(QStringLiteral("version")).isNull());
        QVERIFY(!validUpdate(std::nullopt));
    }

    void panelMustBeTrusted_data()
    {
        QTest::addColumn<QString>("panelUrl");
        QTest::addColumn<bool>("vouches");
        QTest::newRow("https") << QStringLiteral("https://panel.example") << true;
        QTest::newRow("plain http") << QStringLiteral("http://panel.example") << false;
        QTest::newRow("loopback") << QStringLiteral("http://127.0.0.1:8080") << true;
        QTest::newRow("loopback range") << QStringLiteral("http://127.3.4.5") << true;
        QTest::newRow("loopback v6") << QStringLiteral("http://[::1]:8080") << true;
        QTest::newRow("localhost") << QStringLiteral("http://localhost:8080") << true;
        QTest::newRow("local network") << QStringLiteral("http://192.168.1.2") << false;
        QTest::newRow("none") << QString() << false;
    }
    void panelMustBeTrusted()
    {
        QFETCH(QString, panelUrl);
        QFETCH(bool, vouches);
        QCOMPARE(panelVouchesForUpdates(panelUrl), vouches);
    }
};

QTEST_GUILESS_MAIN(UpdateOfferTest)
#include "tst_updateoffer.moc"
