/*
 * Pins down the rules that sort free text into classes: failure messages into a kind, and category
 * names into adult or not and radio or not. The first two are tables of text and expected answer,
 * in which near misses matter as much as hits, since they fix where a word or number begins and
 * ends. The texts are Portuguese, English and a little French, with mixed case and accents. No
 * state is shared between the tests.
 */
#include "catalog/AdultCategory.h"
#include "catalog/FailureKind.h"
#include "catalog/RadioRule.h"
#include "net/Failure.h"
#include "net/HttpTransport.h"

#include <QTest>

#include <stdexcept>

class TestClassification : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Several rows match more than one rule and so fix which one wins. Changing the order of the
    // rules in classifyFailure can break them even when each rule still works alone.
    void failureKinds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kind");
        QTest::newRow("timed out") << "timed out" << "timeout";
        // The text holds a 5xx status as well, but the word for a timeout wins over the http kind.
        QTest::newRow("timeout with status") << "HTTP 504 Timeout" << "timeout";
        QTest::newRow("excedido") << "Tempo EXCEDIDO" << "timeout";
        // Both the lookup and the socket error are named; the lookup must win, or the user would
        // be told of a network fault.
        QTest::newRow("host lookup beats socket") << "host lookup failed: x (socket error)" << "dns";
        QTest::newRow("mpv resolve") << "Failed to resolve hostname nowhere" << "dns";
        QTest::newRow("status 404") << "O fornecedor não respondeu corretamente (404)." << "http";
        // 401 and 403 are taken out of the general status rule and count as auth, unlike 404 just
        // above.
        QTest::newRow("status 401") << "O fornecedor não respondeu corretamente (401)." << "auth";
        QTest::newRow("status 403") << "http: HTTP error 403 Forbidden" << "auth";
        // 401 is recognised even with a digit after it, while 404 in the next row must stand alone
        // as a number.
        QTest::newRow("4010 is auth") << "code 4010" << "auth";
        QTest::newRow("4040 is no status") << "code 4040" << "unknown";
        QTest::newRow("1404 is no status") << "code 1404" << "unknown";
        QTest::newRow("status 500") << "O fornecedor não respondeu corretamente (500)." << "http";
        QTest::newRow("status 503 from the engine") << "HTTP error 503 Service Unavailable" << "http";
        // The underscore counts as part of a word, so 500 does not stand alone here and is no
        // status.
        QTest::newRow("underscore joins words") << "e_500" << "unknown";
        QTest::newRow("invalid answer") << "Resposta inválida do fornecedor." << "invalid";
        QTest::newRow("json") << "invalid JSON: unexpected character" << "invalid";
        QTest::newRow("no host answered") << "Nenhum endereço do grupo respondeu corretamente. Tenta novamente." << "unknown";
        QTest::newRow("too big") << "Lista demasiado grande." << "unknown";
        QTest::newRow("refused") << "connection refused" << "network";
        QTest::newRow("codec") << "Unsupported codec" << "format";
        QTest::newRow("credentials") << "Credenciais erradas" << "auth";
        QTest::newRow("empty") << "" << "unknown";
        // The other failure texts the program forms itself.
        QTest::newRow("not a web address") << QString::fromLatin1(notWebAddressText) << "invalid";
        // These rows use the program's own constants instead of copies, so a reworded message is
        // tested in its new wording.
        QTest::newRow("no server") << QString::fromLatin1(noServerText) << "invalid";
        QTest::newRow("redirect not followed") << QString::fromLatin1(redirectRefusedText) << "invalid";
        QTest::newRow("lookup") << "host lookup failed: a.example" << "dns";
        QTest::newRow("closed") << "socket error: connection closed by the server" << "network";
        QTest::newRow("aborted") << "network error: request aborted" << "network";
        QTest::newRow("tls") << "network error: TLS handshake failed" << "network";
        QTest::newRow("no network") << "network error: network unavailable" << "network";
        QTest::newRow("proxy") << "network error: proxy failed" << "network";
        // The message also says invalid, but its network error prefix decides.
        QTest::newRow("broken http") << "network error: invalid HTTP answer" << "network";
        QTest::newRow("too many redirects") << "too many redirects" << "unknown";
        QTest::newRow("body too large") << "body too large" << "unknown";
        QTest::newRow("malformed json") << "invalid JSON: byte-order mark before the value" << "invalid";
        // The mention of credentials makes this auth, although the sentence begins with an
        // unavailable list.
        QTest::newRow("list unavailable") << "Lista indisponível. Confirma as credenciais no painel." << "auth";
        QTest::newRow("no episodes") << "Não há episódios disponíveis." << "unknown";
        QTest::newRow("host list") << "Lista de endereços do servidor inválida." << "invalid";
        QTest::newRow("expiry value") << "Data de validade da lista inválida." << "invalid";
        QTest::newRow("panel answer") << "Resposta inválida do painel." << "invalid";
        QTest::newRow("unknown section") << "Secção desconhecida: tv" << "unknown";
    }
    void failureKinds()
    {
        QFETCH(QString, text);
        QFETCH(QString, kind);
        QCOMPARE(classifyFailure(text), kind);
    }

    // An exception must give the same kind as its bare text in the table above, whether it is a
    // Failure or a standard exception.
    void exceptionsAreClassifiedByTheirText()
    {
        QCOMPARE(classifyFailure(Failure(QStringLiteral("timed out"))), QStringLiteral("timeout"));
        QCOMPARE(classifyFailure(std::runtime_error("connection refused")), QStringLiteral("network"));
    }

    // Words count only when they stand whole, in any case. The false rows are mostly listed words
    // with something joined to them.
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
        QTest::newRow("18 +") << "18 +" << true;
        // Any run of spaces between 18 and the plus sign is accepted, here two.
        QTest::newRow("18  +") << "18  +" << true;
        QTest::newRow("(18+)") << "(18+)" << true;
        QTest::newRow("adulto") << "Canal adulto" << true;
        QTest::newRow("adults") << "Adults only" << true;
        QTest::newRow("adulte") << "Contenu adulte" << true;
        QTest::newRow("porno") << "PORNO" << true;
        QTest::newRow("pornography") << "Pornography" << true;
        QTest::newRow("XXX Filmes") << "XXX Filmes" << true;
        QTest::newRow("Filmes (Adult)") << "Filmes (Adult)" << true;
        QTest::newRow("Adultos") << "Adultos" << true;
        QTest::newRow("XXXL") << "XXXL" << false;
        // The plus sign has to follow the number; in front of it, it does not count.
        QTest::newRow("+18") << "+18" << false;
        QTest::newRow("Pornstar") << "Pornstar" << false;
        QTest::newRow("pornograph") << "pornograph" << false;
        // Accented letters are not word characters here, so xxx stands alone between them. A plain
        // letter does join, as in sexxx below.
        QTest::newRow("accent separates") << "éxxxé" << true;
        QTest::newRow("joined") << "adultoss" << false;
        QTest::newRow("inside word") << "sexxx" << false;
        // The digit in front makes the number 118, so 18+ does not stand alone. In the next row a
        // letter after the plus sign spoils it in the same way.
        QTest::newRow("digit joins") << "118+" << false;
        QTest::newRow("letter after plus") << "18+a" << false;
        QTest::newRow("pornos") << "pornos" << false;
        QTest::newRow("adultery") << "adultery" << false;
        // U+212A folds to a plain k under Unicode case rules. Folded, it would join xxx to a
        // longer word and the answer would be false.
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

    // The category rule takes fm as a whole word, so FMTV and fm_1 fail, but it accepts radio at
    // the start of a longer word such as Radiola.
    void radioNames()
    {
        QVERIFY(isRadioCategoryName("FM Portugal"));
        QVERIFY(isRadioCategoryName("Rock fm"));
        QVERIFY(!isRadioCategoryName("FMTV"));
        QVERIFY(!isRadioCategoryName("fm_1"));
        // The two bytes are Á in UTF-8. The literal is split because D is a hexadecimal digit and
        // would otherwise be read as part of the escape before it.
        QVERIFY(isRadioCategoryName("R\xc3\x81" "DIOS"));
        QVERIFY(isRadioCategoryName("Radiola"));
        // This check is narrower than the category rule: fm, which is enough above, does not count
        // as a radio word.
        QVERIFY(!containsRadioWord("FM Portugal"));
        QVERIFY(!containsRadioWord("rad"));
    }
};

// The macro makes this a test program of its own, with its own main() and no need of a display.
QTEST_GUILESS_MAIN(TestClassification)
#include "tst_classification.moc"
