#include "catalog/AdultCategory.h"
#include "catalog/FailureKind.h"
#include "catalog/RadioRule.h"
#include "net/Failure.h"

#include <QTest>

#include <stdexcept>

class TestClassification : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void failureKinds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kind");
        QTest::newRow("timed out") << "timed out" << "timeout";
        QTest::newRow("timeout with status") << "HTTP 504 Timeout" << "timeout";
        QTest::newRow("excedido") << "Tempo EXCEDIDO" << "timeout";
        QTest::newRow("host lookup beats socket") << "host lookup failed: x (socket error)" << "dns";
        QTest::newRow("mpv resolve") << "Failed to resolve hostname nowhere" << "dns";
        QTest::newRow("status 404") << "O fornecedor não respondeu corretamente (404)." << "http";
        QTest::newRow("status 401") << "O fornecedor não respondeu corretamente (401)." << "auth";
        QTest::newRow("status 403") << "http: HTTP error 403 Forbidden" << "auth";
        QTest::newRow("4010 is auth") << "code 4010" << "auth";
        QTest::newRow("4040 is no status") << "code 4040" << "unknown";
        QTest::newRow("1404 is no status") << "code 1404" << "unknown";
        QTest::newRow("underscore joins words") << "e_500" << "unknown";
        QTest::newRow("invalid answer") << "Resposta inválida do fornecedor." << "invalid";
        QTest::newRow("json") << "invalid JSON: unexpected character" << "invalid";
        QTest::newRow("no host answered") << "Nenhum endereço do grupo respondeu corretamente. Tenta novamente." << "unknown";
        QTest::newRow("too big") << "Lista demasiado grande." << "unknown";
        QTest::newRow("refused") << "connection refused" << "network";
        QTest::newRow("codec") << "Unsupported codec" << "format";
        QTest::newRow("credentials") << "Credenciais erradas" << "auth";
        QTest::newRow("empty") << "" << "unknown";
    }
    void failureKinds()
    {
        QFETCH(QString, text);
        QFETCH(QString, kind);
        QCOMPARE(classifyFailure(text), kind);
    }

    void exceptionsAreClassifiedByTheirText()
    {
        QCOMPARE(classifyFailure(Failure(QStringLiteral("timed out"))), QStringLiteral("timeout"));
        QCOMPARE(classifyFailure(std::runtime_error("connection refused")), QStringLiteral("network"));
    }

    void adultCategories_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("adult");
        QTest::newRow("xxx") << "XXX" << true;
        QTest::newRow("adultos") << "Canais Adultos" << true;
        QTest::newRow("adult") << "adult" << true;
        QTest::newRow("adultes") << "Films adultes" << true;
        QTest::newRow("porn") << "PORN" << true;
        QTest::newRow("pornografia") << "pornografia!" << true;
        QTest::newRow("18+") << "Canais 18+" << true;
        QTest::newRow("18 +") << "18  +" << true;
        QTest::newRow("(18+)") << "(18+)" << true;
        QTest::newRow("accent separates") << "éxxxé" << true;
        QTest::newRow("joined") << "adultoss" << false;
        QTest::newRow("inside word") << "sexxx" << false;
        QTest::newRow("digit joins") << "118+" << false;
        QTest::newRow("letter after plus") << "18+a" << false;
        QTest::newRow("pornos") << "pornos" << false;
        QTest::newRow("adultery") << "adultery" << false;
        QTest::newRow("kelvin is no k") << "xxx\u212a" << true;
        QTest::newRow("long s is no s") << "adult\u017f" << true; // the accented letter separates
        QTest::newRow("plain") << "Desporto" << false;
        QTest::newRow("empty") << "" << false;
    }
    void adultCategories()
    {
        QFETCH(QString, name);
        QFETCH(bool, adult);
        QCOMPARE(isAdultCategory(name), adult);
    }

    void radioNames()
    {
        QVERIFY(isRadioCategoryName("FM Portugal"));
        QVERIFY(isRadioCategoryName("Rock fm"));
        QVERIFY(!isRadioCategoryName("FMTV"));
        QVERIFY(!isRadioCategoryName("fm_1"));
        QVERIFY(isRadioCategoryName("R\xc3\x81" "DIOS"));
        QVERIFY(isRadioCategoryName("Radiola"));
        QVERIFY(!containsRadioWord("FM Portugal"));
        QVERIFY(!containsRadioWord("rad"));
    }
};

QTEST_GUILESS_MAIN(TestClassification)
#include "tst_classification.moc"
