#include "net/HostOrigin.h"

#include <QTest>

class TestHostOrigin : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void reducesToSchemeHostAndPort_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("origin");
        QTest::newRow("default http port") << QStringLiteral("http://example.org/live/u/p/1.ts") << QStringLiteral("http://example.org");
        QTest::newRow("explicit default port") << QStringLiteral("http://example.org:80/x") << QStringLiteral("http://example.org");
        QTest::newRow("other port") << QStringLiteral("http://10.0.0.5:8080/player_api.php?username=u&password=p")
                                    << QStringLiteral("http://10.0.0.5:8080");
        QTest::newRow("https default") << QStringLiteral("https://cdn.example.org:443/a.m3u8") << QStringLiteral("https://cdn.example.org");
        QTest::newRow("https on 80") << QStringLiteral("https://cdn.example.org:80/") << QStringLiteral("https://cdn.example.org:80");
        QTest::newRow("credentials dropped") << QStringLiteral("http://user:secret@host.tv:8000/get.php")
                                             << QStringLiteral("http://host.tv:8000");
        QTest::newRow("case folded") << QStringLiteral("HTTP://Host.TV/") << QStringLiteral("http://host.tv");
        QTest::newRow("ipv6") << QStringLiteral("http://[::1]:8080/x") << QStringLiteral("http://[::1]:8080");
        QTest::newRow("rtmp") << QStringLiteral("rtmp://host.tv/live") << QString();
        QTest::newRow("file") << QStringLiteral("file:///etc/passwd") << QString();
        QTest::newRow("no host") << QStringLiteral("http:/only/path") << QString();
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("not an address") << QStringLiteral("não é um endereço") << QString();
    }
    void reducesToSchemeHostAndPort()
    {
        QFETCH(QString, url);
        QFETCH(QString, origin);
        QCOMPARE(hostOrigin(url), origin);
    }
};

QTEST_GUILESS_MAIN(TestHostOrigin)
#include "tst_hostorigin.moc"
