/*
 * Checks which address is tried next after a playback failure, and the Portuguese texts shown for
 * each kind of failure, without an engine or a network. A state is reset once with its candidates;
 * each attempt then goes through clear and begin, a failure is taken by markFailed, and
 * nextAttempt decides from the failure's kind whether another attempt follows. The tests play the
 * part of the engine by making these calls themselves.
 */
#include "player/AttemptState.h"
#include "player/PlaybackMessages.h"

#include <QTest>

// Candidate indexes opened, in order, when every attempt fails with `kind`.
static QList<qsizetype> triedIndexes(AttemptState &state, const QString &kind)
{
    QList<qsizetype> tried;
    // The guard ends the loop if nextAttempt kept saying yes; the longest list expected below has
    // four entries, so 20 is well out of reach.
    for (int guard = 0; guard < 20; ++guard) {
        state.clear();
        state.begin();
        // Taken before the failure is judged, because nextAttempt may move the index on.
        tried.append(state.index());
        if (!state.markFailed() || !state.nextAttempt(kind))
            break;
    }
    return tried;
}

class TestAttemptState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void order_data()
    {
        QTest::addColumn<int>("candidates");
        QTest::addColumn<bool>("retryFirst");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QList<qsizetype>>("tried");
        // With retryFirst the first candidate gets a second try before the others: three
        // candidates give 0, 0, 1, 2. A kind the state does not know is treated the same way.
        QTest::newRow("live network") << 3 << true << QStringLiteral("network") << QList<qsizetype> { 0, 0, 1, 2 };
        QTest::newRow("live timeout single") << 1 << true << QStringLiteral("timeout") << QList<qsizetype> { 0, 0 };
        QTest::newRow("live unknown kind") << 2 << true << QStringLiteral("whatever") << QList<qsizetype> { 0, 0, 1 };
        // For "auth", "format" and "invalid" the second try is left out, so each candidate is
        // opened once.
        QTest::newRow("live auth") << 3 << true << QStringLiteral("auth") << QList<qsizetype> { 0, 1, 2 };
        QTest::newRow("live format") << 2 << true << QStringLiteral("format") << QList<qsizetype> { 0, 1 };
        QTest::newRow("live invalid") << 1 << true << QStringLiteral("invalid") << QList<qsizetype> { 0 };
        // Without retryFirst even a network failure moves straight on to the next candidate.
        QTest::newRow("film") << 3 << false << QStringLiteral("network") << QList<qsizetype> { 0, 1, 2 };
        QTest::newRow("film single") << 1 << false << QStringLiteral("timeout") << QList<qsizetype> { 0 };
    }

    void order()
    {
        QFETCH(int, candidates);
        QFETCH(bool, retryFirst);
        QFETCH(QString, kind);
        QFETCH(QList<qsizetype>, tried);
        QStringList urls;
        // The addresses just have to differ; nothing is opened, and the test compares indexes.
        for (int i = 0; i < candidates; ++i)
            urls.append(QStringLiteral("http://h%1/s.ts").arg(i));
        AttemptState state;
        state.reset(urls, retryFirst);
        QCOMPARE(triedIndexes(state, kind), tried);
    }

    void failureTakenOncePerAttempt()
    {
        AttemptState state;
        state.reset({ QStringLiteral("a"), QStringLiteral("b") }, false);
        QVERIFY(!state.markFailed()); // nothing issued yet
        state.begin();
        QVERIFY(state.markFailed());
        // A second report for the same attempt is refused, so two error events from one broken
        // stream cannot use up two candidates.
        QVERIFY(!state.markFailed());
        QVERIFY(state.isFailed() && !state.isActive());
        QVERIFY(state.nextAttempt(QStringLiteral("network")));
        QVERIFY(!state.nextAttempt(QStringLiteral("network"))); // judged already
        // The refused call left the position alone: the state still points at the candidate the
        // first call chose.
        QCOMPARE(state.currentUrl(), QStringLiteral("b"));
    }

    void soundAttemptFailsAgainLaterWithoutSecondTry()
    {
        AttemptState state;
        state.reset({ QStringLiteral("a"), QStringLiteral("b") }, true);
        state.begin();
        QVERIFY(state.markFailed());
        QVERIFY(state.nextAttempt(QStringLiteral("network"))); // second try of a
        state.clear();
        state.begin();
        QVERIFY(state.markFailed());
        // Sound revives an attempt already marked as failed, and with that the state can take a
        // new failure for it without another begin.
        state.markSound(); // it played after all
        QVERIFY(state.isActive() && !state.isFailed());
        QVERIFY(state.markFailed()); // the stream drops later
        QVERIFY(state.nextAttempt(QStringLiteral("network")));
        // The second try of "a" is spent and the sound did not give it back, so the next candidate
        // is "b", not "a" a third time.
        QCOMPARE(state.index(), 1);
    }

    void messages_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("timeout") << QStringLiteral("timeout") << QStringLiteral("O servidor demorou demasiado a responder.");
        QTest::newRow("dns") << QStringLiteral("dns")
                             << QStringLiteral("Não foi possível encontrar o servidor. Verifica a ligação e o DNS.");
        QTest::newRow("auth") << QStringLiteral("auth")
                              << QStringLiteral("O fornecedor recusou o acesso. Confirma as credenciais e a validade da lista.");
        QTest::newRow("format") << QStringLiteral("format")
                                << QStringLiteral("O leitor indicou um problema de formato ou codec.");
        QTest::newRow("network") << QStringLiteral("network") << QStringLiteral("Não foi possível ligar ao servidor.");
        QTest::newRow("http") << QStringLiteral("http") << QStringLiteral("O fornecedor devolveu um erro HTTP.");
        QTest::newRow("invalid") << QStringLiteral("invalid")
                                 << QStringLiteral("O fornecedor devolveu uma resposta inválida.");
        QTest::newRow("unknown") << QStringLiteral("unknown")
                                 << QStringLiteral("A reprodução falhou sem uma causa identificada pelo leitor.");
        // Kinds are matched with their case: upper-case "TIMEOUT" is not "timeout" and gets the
        // text for an unknown cause.
        QTest::newRow("other value") << QStringLiteral("TIMEOUT")
                                     << QStringLiteral("A reprodução falhou sem uma causa identificada pelo leitor.");
    }

    void messages()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QCOMPARE(playbackMessage(kind), message);
    }

    void giveUpMessage()
    {
        // The two texts are joined without a separator. The plain "timeout" text ends at its full
        // stop, as the rows above require, so the space between the sentences has to come from
        // giveUpText.
        QCOMPARE(playbackMessage(QStringLiteral("timeout")) + giveUpText(),
            QStringLiteral("O servidor demorou demasiado a responder. Foram tentadas as alternativas disponíveis. "
                           "Tenta novamente ou escolhe outro canal."));
    }
};

// Nothing here needs a window, so the test runs without a display.
QTEST_GUILESS_MAIN(TestAttemptState)
#include "tst_attemptstate.moc"
