// orvo-cli reading a guide file as a download would be read: a title nested a million elements
// deep, plain and gzip, is printed whole.
#include "support/GzipData.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Puts the word fundo inside a million b elements, about seven million bytes of tags, so the title
// reads "Sinal fundo" only when text is gathered at any depth.
QByteArray deepGuide()
{
    constexpr int depth = 1000000;
    return "<tv><programme start=\"20250601113000\" stop=\"20250601123000\" channel=\"c\"><title>Sinal "
        + QByteArray("<b>").repeated(depth) + "fundo" + QByteArray("</b>").repeated(depth)
        + "</title></programme></tv>";
}

} // namespace

class TestXmltvCli : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void deeplyNestedGuide_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("plain") << deepGuide();
        QTest::newRow("gzip") << gzipOf(deepGuide());
    }
    void deeplyNestedGuide()
    {
        QFETCH(QByteArray, file);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("guide.xml"));
        QFile guide(path);
        QVERIFY(guide.open(QIODevice::WriteOnly));
        QCOMPARE(guide.write(file), file.size());
        // Closing flushes Qt's write buffer, so the child process finds the whole document on
        // disk.
        guide.close();

        QProcess cli;
        // The clock passed in lies between 11:30 and 12:30 UTC, the programme's times, so the
        // result does not depend on the day the test runs.
        cli.start(QStringLiteral(ORVO_CLI_BINARY),
            { QStringLiteral("xmltv"), path, QStringLiteral("--now"),
                QStringLiteral("2025-06-01T12:00:00Z") });
        QVERIFY(cli.waitForFinished(60000));
        // Checked before the exit code, which means nothing after a crash.
        QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
        QCOMPARE(cli.exitCode(), 0);
        // Output that is not a JSON array becomes an empty array here, so the size check fails
        // before first() is reached.
        const QJsonArray programmes = QJsonDocument::fromJson(cli.readAllStandardOutput()).array();
        QCOMPARE(programmes.size(), 1);
        QCOMPARE(programmes.first().toObject().value(QStringLiteral("title")).toString(),
            QStringLiteral("Sinal fundo"));
    }
};

QTEST_GUILESS_MAIN(TestXmltvCli)
#include "tst_xmltvcli.moc"
