#include "FolderEvents.h"
#include "platform/ProcessLauncher.h"
#include "support/AwaitTask.h"
#include "support/ScriptedHttpServer.h"
#include "support/TestCertificate.h"
#include "update/InstallerDownload.h"
#include "update/InstallerLaunch.h"
#include "update/UpdateFailure.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

QByteArray installerBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(7);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(generator.bounded(256));
    bytes[0] = 'M';
    bytes[1] = 'Z';
    return bytes;
}

QString digestOf(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// How one download ended.
struct DownloadResult
{
    QString file;
    std::optional<QString> failure;
    bool updateFailure = false; // one of the viewer's own messages, rather than a network one
    QList<std::optional<int>> progress;
};

QCoro::Task<void> runDownload(QString url, QString digest, InstallerDownloadOptions options, DownloadResult &result,
                              std::function<void()> onChunk = {})
{
    try {
        DownloadProgress onProgress = [&result, onChunk](std::optional<int> percent) {
            result.progress.append(percent);
            if (onChunk)
                onChunk();
        };
        result.file = co_await downloadInstaller(url, digest, onProgress, options);
    } catch (const UpdateFailure &failure) {
        result.failure = failure.text();
        result.updateFailure = true;
    } catch (const Failure &failure) {
        result.failure = failure.text();
    }
}

// Records what would have been started, starts nothing.
class RecordingLauncher : public ProcessLauncher
{
public:
    bool startDetached(const QString &program, const QStringList &arguments) override
    {
        started.append({ program, arguments });
        return startSucceeds;
    }
    qint64 currentProcessId() const override { return 4321; }
    void exitProgram(int code) override { exitCodes.append(code); }

    QList<QPair<QString, QStringList>> started;
    QList<int> exitCodes;
    bool startSucceeds = true;
};

QByteArray headWithout(int status, const QByteArray &extra = {})
{
    return "HTTP/1.1 " + QByteArray::number(status) + " X\r\n" + extra + "Connection: close\r\n\r\n";
}

} // namespace

class InstallerDownloadTest : public QObject
{
    Q_OBJECT

private:
    DownloadResult download(const QUrl &url, const QString &digest, InstallerDownloadOptions options = {})
    {
        if (options.temporaryRoot.isEmpty())
            options.temporaryRoot = m_root->path();
        if (!options.tls)
            options.tls = m_trust;
        DownloadResult result;
        awaitTask(runDownload(url.toString(QUrl::FullyEncoded), digest, options, result));
        return result;
    }
    // Nothing of a failed download may stay behind.
    bool rootIsEmpty() const
    {
        return QDir(m_root->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty();
    }

    std::unique_ptr<TestCertificate> m_certificate;
    std::unique_ptr<ScriptedHttpServer> m_server;
    std::unique_ptr<QTemporaryDir> m_root;
    QSslConfiguration m_trust;
    QByteArray m_installer = installerBytes(300 * 1024);

private Q_SLOTS:
    void initTestCase()
    {
        m_certificate = std::make_unique<TestCertificate>();
        QVERIFY2(m_certificate->isValid(), "openssl could not make a certificate");
        // Only this test's own TLS configuration trusts the certificate; verification stays on.
        m_trust = QSslConfiguration::defaultConfiguration();
        m_trust.addCaCertificate(m_certificate->certificate());
    }

    void init()
    {
        m_server = std::make_unique<ScriptedHttpServer>(m_certificate->certificate(), m_certificate->key());
        m_root = std::make_unique<QTemporaryDir>();
    }

    void cleanup()
    {
        m_server.reset();
        m_root.reset();
    }

    void downloadsVerifiedInstaller()
    {
        m_server->route("/setup.exe", ScriptedHttpServer::answer(200, m_installer));
        const DownloadResult result = download(m_server->url(QStringLiteral("/setup.exe")), digestOf(m_installer));
        QVERIFY2(!result.failure, qPrintable(result.failure.value_or(QString())));

        const QFileInfo file(QDir::fromNativeSeparators(result.file));
        QCOMPARE(result.file, QDir::toNativeSeparators(file.absoluteFilePath()));
        QCOMPARE(file.fileName(), QStringLiteral("orvo-player-setup.exe"));
        QVERIFY(file.dir().dirName().startsWith(QLatin1String("orvo-update-")));
        QCOMPARE(QDir::cleanPath(file.dir().absolutePath() + QStringLiteral("/..")), QDir::cleanPath(m_root->path()));
        QFile written(file.absoluteFilePath());
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), m_installer);

        QCOMPARE(m_server->requestCount(), 1);
        QCOMPARE(m_server->requests().first().header("User-Agent"), QByteArray("Mozilla/5.0 OrvoPlayer"));
        // Percentages after every chunk, never going back, ending at 100.
        QVERIFY(!result.progress.isEmpty());
        int previous = 0;
        for (const std::optional<int> &percent : result.progress) {
            QVERIFY(percent.has_value());
            QVERIFY(*percent >= previous && *percent <= 100);
            previous = *percent;
        }
        QCOMPARE(previous, 100);

        removeInstaller(result.file);
        QVERIFY(rootIsEmpty());
    }

    void acceptsUpperCaseDigest()
    {
        m_server->route("/setup.exe", ScriptedHttpServer::answer(200, m_installer));
        const DownloadResult result = download(m_server->url(QStringLiteral("/setup.exe")), digestOf(m_installer).toUpper());
        QVERIFY2(!result.failure, qPrintable(result.failure.value_or(QString())));
        QVERIFY(QFile::exists(QDir::fromNativeSeparators(result.file)));
    }

    void withoutLengthProgressIsUnknown()
    {
        m_server->route("/setup.exe", ScriptedHttpServer::raw(headWithout(200) + m_installer));
        const DownloadResult result = download(m_server->url(QStringLiteral("/setup.exe")), digestOf(m_installer));
        QVERIFY2(!result.failure, qPrintable(result.failure.value_or(QString())));
        QVERIFY(!result.progress.isEmpty());
        for (const std::optional<int> &percent : result.progress)
            QVERIFY(!percent.has_value());
    }

    void followsRedirects_data()
    {
        QTest::addColumn<int>("redirects");
        QTest::addColumn<QString>("failure");
        QTest::newRow("four, then the installer") << 4 << QString();
        QTest::newRow("a fifth redirect") << 5 << text(UpdateText::badRedirect);
    }
    void followsRedirects()
    {
        QFETCH(int, redirects);
        QFETCH(QString, failure);
        const QList<int> statuses { 301, 302, 303, 307, 308 };
        for (int i = 0; i < redirects; ++i) {
            // Relative and absolute targets alike.
            const QByteArray next = "/hop" + QByteArray::number(i + 1);
            const QUrl target = i % 2 ? m_server->url(QString::fromLatin1(next)) : QUrl(QString::fromLatin1(next));
            m_server->route("/hop" + QByteArray::number(i), ScriptedHttpServer::redirect(target, statuses.at(i)));
        }
        m_server->route("/hop" + QByteArray::number(redirects), ScriptedHttpServer::answer(200, m_installer));

        const DownloadResult result = download(m_server->url(QStringLiteral("/hop0")), digestOf(m_installer));
        if (failure.isEmpty()) {
            QVERIFY2(!result.failure, qPrintable(result.failure.value_or(QString())));
            QCOMPARE(m_server->requestCount(), 5);
            for (const auto &request : m_server->requests())
                QCOMPARE(request.header("User-Agent"), QByteArray("Mozilla/5.0 OrvoPlayer"));
        } else {
            QCOMPARE(result.failure, failure);
            QVERIFY(result.updateFailure);
            QCOMPARE(m_server->requestCount(), 5); // the sixth address is never asked for
            QVERIFY(rootIsEmpty());
        }
    }

    void refusesRedirect_data()
    {
        QTest::addColumn<QByteArray>("location");
        QTest::addColumn<QString>("failure");
        QTest::newRow("to plain http") << QByteArray("http://127.0.0.1:1/setup.exe") << text(UpdateText::httpsRequired);
        QTest::newRow("with user information") << QByteArray("https://user:secret@127.0.0.1:1/setup.exe")
                                               << text(UpdateText::httpsRequired);
        QTest::newRow("to another scheme") << QByteArray("file:///etc/passwd") << text(UpdateText::httpsRequired);
        QTest::newRow("without a location") << QByteArray() << text(UpdateText::badRedirect);
    }
    void refusesRedirect()
    {
        QFETCH(QByteArray, location);
        QFETCH(QString, failure);
        ScriptedHttpServer plain; // would receive the plain-http request, were it ever made
        QByteArray target = location;
        target.replace(QByteArray("127.0.0.1:1"), QByteArray("127.0.0.1:" + QByteArray::number(plain.port())));
        m_server->route("/setup.exe",
                        ScriptedHttpServer::raw(headWithout(302, location.isEmpty() ? QByteArray()
                                                                                    : "Location: " + target + "\r\n")));
        const DownloadResult result = download(m_server->url(QStringLiteral("/setup.exe")), digestOf(m_installer));
        QCOMPARE(result.failure, failure);
        QVERIFY(result.updateFailure);
        QCOMPARE(plain.requestCount(), 0);
        QCOMPARE(m_server->requestCount(), 1);
    }

    void refusesBeforeAnyRequest_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("digest");
        QTest::addColumn<QString>("failure");
        const QString good = digestOf("x");
        QTest::newRow("63-digit digest") << QStringLiteral("https://127.0.0.1/a") << good.left(63)
                                         << text(UpdateText::missingDigest);
        QTest::newRow("digest that is no hexadecimal")
            << QStringLiteral("https://127.0.0.1/a") << QString(good.left(63) + QLatin1Char('g'))
            << text(UpdateText::missingDigest);
        QTest::newRow("empty digest") << QStringLiteral("https://127.0.0.1/a") << QString() << text(UpdateText::missingDigest);
        QTest::newRow("digest and a line break")
            << QStringLiteral("https://127.0.0.1/a") << QString(good + QLatin1Char('\n')) << text(UpdateText::missingDigest);
        QTest::newRow("plain http") << QStringLiteral("http://127.0.0.1/a") << good << text(UpdateText::httpsRequired);
        QTest::newRow("user information") << QStringLiteral("https://a:b@127.0.0.1/a") << good
                                          << text(UpdateText::httpsRequired);
        QTest::newRow("no host") << QStringLiteral("https:///a") << good << text(UpdateText::httpsRequired);
        QTest::newRow("no address") << QStringLiteral("setup.exe") << good << text(UpdateText::httpsRequired);
    }
    void refusesBeforeAnyRequest()
    {
        QFETCH(QString, url);
        QFETCH(QString, digest);
        QFETCH(QString, failure);
        DownloadResult result;
        InstallerDownloadOptions options;
        options.temporaryRoot = m_root->path();
        awaitTask(runDownload(url, digest, options, result));
        QCOMPARE(result.failure, failure);
        QVERIFY(result.updateFailure);
        QVERIFY(rootIsEmpty());
    }

    void rejectsBadInstaller_data()
    {
        QTest::addColumn<ScriptedHttpServer::Script>("script");
        QTest::addColumn<QString>("digest");
        QTest::addColumn<qint64>("maxBytes");
        QTest::addColumn<QString>("failure");
        const QByteArray installer = installerBytes(200 * 1024);
        const QString digest = digestOf(installer);
        const qint64 real = InstallerDownloadOptions().maxBytes;
        QCOMPARE(real, qint64(157286400));

        QTest::newRow("not found") << ScriptedHttpServer::answer(404, "missing") << digest << real
                                   << text(UpdateText::notAvailable);
        QTest::newRow("server error") << ScriptedHttpServer::answer(500, "") << digest << real
                                      << text(UpdateText::notAvailable);
        QTest::newRow("shorter than declared") << ScriptedHttpServer::dropMidBody(200 * 1024, 150 * 1024) << digest
                                               << real << text(UpdateText::incomplete);
        QTest::newRow("declared above 150 MiB")
            << ScriptedHttpServer::raw(headWithout(200, "Content-Length: 157286401\r\n") + "MZ") << digest << real
            << text(UpdateText::tooLarge);
        // The received count is checked against the same limit; here a small one stands in for it.
        QTest::newRow("streamed above the limit")
            << ScriptedHttpServer::raw(headWithout(200) + installer) << digest << qint64(100 * 1024)
            << text(UpdateText::tooLarge);
        QTest::newRow("exactly at the limit is fine, but the digest differs")
            << ScriptedHttpServer::raw(headWithout(200) + installer) << digestOf("other") << qint64(200 * 1024)
            << text(UpdateText::digestMismatch);
        QTest::newRow("declared length, all of it, but the digest differs")
            << ScriptedHttpServer::answer(200, installer) << digestOf("other") << real << text(UpdateText::digestMismatch);
        QByteArray noSignature = installer;
        noSignature[0] = 'P';
        noSignature[1] = 'K';
        QTest::newRow("no MZ signature") << ScriptedHttpServer::answer(200, noSignature) << digestOf(noSignature)
                                         << real << text(UpdateText::notWindowsInstaller);
        QTest::newRow("empty body") << ScriptedHttpServer::answer(200, QByteArray()) << digestOf(QByteArray()) << real
                                    << text(UpdateText::notWindowsInstaller);
    }
    void rejectsBadInstaller()
    {
        QFETCH(ScriptedHttpServer::Script, script);
        QFETCH(QString, digest);
        QFETCH(qint64, maxBytes);
        QFETCH(QString, failure);
        m_server->route("/setup.exe", script);
        InstallerDownloadOptions options;
        options.maxBytes = maxBytes;
        const DownloadResult result = download(m_server->url(QStringLiteral("/setup.exe")), digest, options);
        QCOMPARE(result.failure, failure);
        QVERIFY(result.updateFailure);
        QVERIFY2(rootIsEmpty(), "the file and its folder are removed after a failure");
    }

    // A server that stops sending cannot keep the viewer on the update screen: each wait has its limit.
    void stalledServerTimesOut_data()
    {
        QTest::addColumn<ScriptedHttpServer::Script>("script");
        QTest::newRow("no head") << ScriptedHttpServer::silence();
        QTest::newRow("body stops") << ScriptedHttpServer::trickle(installerBytes(64 * 1024), 16 * 1024, 5s);
    }
    void stalledServerTimesOut()
    {
        QFETCH(ScriptedHttpServer::Script, script);
        m_server->route("/setup.exe", script);
        InstallerDownloadOptions options;
        options.headTimeout = 400ms;
        options.silenceTimeout = 400ms;
        QElapsedTimer clock;
        clock.start();
        const DownloadResult result = download(m_server->url(QStringLiteral("/setup.exe")), digestOf("x"), options);
        QCOMPARE(result.failure, QStringLiteral("timed out"));
        QVERIFY(!result.updateFailure);
        QVERIFY(clock.elapsed() < 4000);
        QVERIFY(rootIsEmpty());
    }

    // A download that fails half-way closes its file before removing it (Windows cannot remove an
    // open file), then removes its folder.
    void partialFileIsClosedThenRemoved_data()
    {
        QTest::addColumn<ScriptedHttpServer::Script>("script");
        QTest::addColumn<QString>("failure"); // how the failure's text begins
        QTest::addColumn<bool>("updateFailure");
        const QByteArray body = installerBytes(200 * 1024);
        // No length announced; the first piece comes with the head, the others this far apart.
        const auto unannounced = [&body](std::chrono::milliseconds interval) {
            ScriptedHttpServer::Script script = ScriptedHttpServer::raw(headWithout(200) + body.left(16 * 1024));
            script.body = body.mid(16 * 1024);
            script.chunkBytes = 16 * 1024;
            script.interval = interval;
            return script;
        };
        QTest::newRow("time-out") << unannounced(5s) << QStringLiteral("timed out") << false;
        QTest::newRow("size overflow") << unannounced(30ms) << text(UpdateText::tooLarge) << true;
        // A chunked body whose connection drops inside its one 64 KiB chunk.
        ScriptedHttpServer::Script broken
            = ScriptedHttpServer::raw(headWithout(200, "Transfer-Encoding: chunked\r\n"));
        broken.body = "10000\r\n" + body.left(0x10000) + "\r\n0\r\n\r\n";
        broken.chunkBytes = 16 * 1024;
        broken.interval = 30ms;
        broken.dropAfterBodyBytes = 40 * 1024;
        QTest::newRow("network error") << broken << QStringLiteral("network error") << false;
        QTest::newRow("shorter than declared")
            << ScriptedHttpServer::dropMidBody(80 * 1024, 50 * 1024) << text(UpdateText::incomplete) << true;
    }
    void partialFileIsClosedThenRemoved()
    {
        QFETCH(ScriptedHttpServer::Script, script);
        QFETCH(QString, failure);
        QFETCH(bool, updateFailure);
        m_server->route("/setup.exe", script);
        InstallerDownloadOptions options;
        options.temporaryRoot = m_root->path();
        options.tls = m_trust;
        options.maxBytes = 100 * 1024;
        options.silenceTimeout = 400ms;
        // Watched from the first written chunk on, while the file is open.
        std::unique_ptr<FolderEvents> events;
        const auto watchFolder = [&] {
            if (!events)
                events = std::make_unique<FolderEvents>(FolderEvents::downloadFolderIn(m_root->path()));
        };
        DownloadResult result;
        awaitTask(runDownload(m_server->url(QStringLiteral("/setup.exe")).toString(QUrl::FullyEncoded),
            digestOf("x"), options, result, watchFolder));
        QVERIFY(result.failure);
        QVERIFY2(result.failure->startsWith(failure), qPrintable(*result.failure));
        QCOMPARE(result.updateFailure, updateFailure);
        QVERIFY2(events && events->isWatching(), "part of the installer was written");
        QCOMPARE(events->take(),
            (QStringList { QStringLiteral("closed orvo-player-setup.exe"),
                QStringLiteral("removed orvo-player-setup.exe") }));
        QVERIFY(rootIsEmpty());
    }

    // The owner of a download goes while it runs (the program is ending, nothing will resume the
    // download): the file is closed and removed, and its folder too, at once.
    void abandonedDownloadRemovesItsFileAtOnce()
    {
        m_server->route("/setup.exe", ScriptedHttpServer::trickle(installerBytes(64 * 1024), 16 * 1024, 5s));
        auto owner = std::make_unique<QObject>();
        InstallerDownloadOptions options;
        options.temporaryRoot = m_root->path();
        options.tls = m_trust;
        options.owner = owner.get();
        DownloadResult result;
        auto task = runDownload(m_server->url(QStringLiteral("/setup.exe")).toString(QUrl::FullyEncoded),
            digestOf("x"), options, result);
        QTRY_VERIFY_WITH_TIMEOUT(!result.progress.isEmpty(), 5000);
        FolderEvents events(FolderEvents::downloadFolderIn(m_root->path()));
        QVERIFY(events.isWatching());

        owner.reset();
        QCOMPARE(events.take(),
            (QStringList { QStringLiteral("closed orvo-player-setup.exe"),
                QStringLiteral("removed orvo-player-setup.exe") }));
        QVERIFY(rootIsEmpty());
        // Should the event loop go on, the download ends as a failure and leaves nothing.
        QTRY_VERIFY_WITH_TIMEOUT(result.failure.has_value(), 3000);
        QVERIFY(!result.updateFailure);
        QVERIFY(rootIsEmpty());
    }

    // A slow but steady body is not a stall.
    void slowBodyIsNotAStall()
    {
        const QByteArray installer = installerBytes(8 * 1024);
        m_server->route("/setup.exe", ScriptedHttpServer::trickle(installer, 1024, 150ms));
        InstallerDownloadOptions options;
        options.silenceTimeout = 500ms;
        const DownloadResult result = download(m_server->url(QStringLiteral("/setup.exe")), digestOf(installer), options);
        QVERIFY2(!result.failure, qPrintable(result.failure.value_or(QString())));
    }

    void untrustedCertificateFails()
    {
        m_server->route("/setup.exe", ScriptedHttpServer::answer(200, m_installer));
        InstallerDownloadOptions options;
        options.tls = QSslConfiguration::defaultConfiguration();
        const DownloadResult result = download(m_server->url(QStringLiteral("/setup.exe")), digestOf(m_installer), options);
        QVERIFY(result.failure);
        QVERIFY(!result.updateFailure);
        QVERIFY(rootIsEmpty());
    }

    void launchesWithProcessId()
    {
        m_server->route("/setup.exe", ScriptedHttpServer::answer(200, m_installer));
        const DownloadResult result = download(m_server->url(QStringLiteral("/setup.exe")), digestOf(m_installer));
        QVERIFY(!result.failure);

        RecordingLauncher launcher;
        const TaskOutcome<void> outcome = awaitTask(launchInstaller(result.file, digestOf(m_installer).toUpper(), launcher));
        QVERIFY(outcome.ok());
        QCOMPARE(launcher.started.size(), 1);
        QCOMPARE(launcher.started.first().first, result.file);
        QCOMPARE(launcher.started.first().second, QStringList { QStringLiteral("/UPDATEPID=4321") });
        QCOMPARE(launcher.exitCodes, QList<int> { 0 });
    }

    void launchRefusesChangedFile_data()
    {
        QTest::addColumn<bool>("removed");
        QTest::newRow("replaced") << false;
        QTest::newRow("removed") << true;
    }
    void launchRefusesChangedFile()
    {
        QFETCH(bool, removed);
        m_server->route("/setup.exe", ScriptedHttpServer::answer(200, m_installer));
        const DownloadResult result = download(m_server->url(QStringLiteral("/setup.exe")), digestOf(m_installer));
        QVERIFY(!result.failure);
        QFile file(QDir::fromNativeSeparators(result.file));
        if (removed) {
            QVERIFY(file.remove());
        } else {
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("MZ and something else");
            file.close();
        }

        RecordingLauncher launcher;
        const TaskOutcome<void> outcome = awaitTask(launchInstaller(result.file, digestOf(m_installer), launcher));
        QCOMPARE(outcome.failure, text(UpdateText::changedOnDisk));
        QVERIFY(launcher.started.isEmpty());
        QVERIFY(launcher.exitCodes.isEmpty());
    }

    void launchThatCannotStartKeepsRunning()
    {
        m_server->route("/setup.exe", ScriptedHttpServer::answer(200, m_installer));
        const DownloadResult result = download(m_server->url(QStringLiteral("/setup.exe")), digestOf(m_installer));
        QVERIFY(!result.failure);
        RecordingLauncher launcher;
        launcher.startSucceeds = false;
        const TaskOutcome<void> outcome = awaitTask(launchInstaller(result.file, digestOf(m_installer), launcher));
        QVERIFY(!outcome.ok());
        QVERIFY(launcher.exitCodes.isEmpty());
    }
};

QTEST_GUILESS_MAIN(InstallerDownloadTest)
#include "tst_installerdownload.moc"
