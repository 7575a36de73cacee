#include "update/InstallerDownload.h"

#include "update/InstallerDigest.h"
#include "update/UpdateFailure.h"
#include "update/UpdateOffer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryDir>
#include <QTimer>

#include <QCoroNetworkReply>

#include <algorithm>
#include <memory>

namespace {

bool isRedirectStatus(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Why the download stopped a reply itself; Qt reports all of these as "Operation canceled".
enum class StopReason { None, TimedOut, TooLarge, FileError, Abandoned };

// The installer being written: its folder, its file, what arrived so far.
class InstallerFile
{
public:
    explicit InstallerFile(const QString &temporaryRoot)
    {
        const QString root = temporaryRoot.isEmpty() ? QDir::tempPath() : temporaryRoot;
        QTemporaryDir folder(root + QStringLiteral("/orvo-update-XXXXXX"));
        if (!folder.isValid())
            throw Failure(QStringLiteral("cannot create the download folder"));
        folder.setAutoRemove(false);
        m_folder = folder.path();
        m_file.setFileName(m_folder + QStringLiteral("/orvo-player-setup.exe"));
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            QDir().rmdir(m_folder);
            throw Failure(QStringLiteral("cannot create the installer file"));
        }
    }
    // Closed before it is removed: an open file cannot be removed everywhere.
    ~InstallerFile()
    {
        if (m_kept)
            return;
        m_file.close();
        removeInstaller(m_file.fileName());
    }

    bool write(const QByteArray &bytes)
    {
        m_hash.addData(bytes);
        return m_file.write(bytes) == bytes.size();
    }
    bool close()
    {
        const bool flushed = m_file.flush();
        m_file.close();
        return flushed && m_file.error() == QFileDevice::NoError;
    }
    QString digest() const { return QString::fromLatin1(m_hash.result().toHex()); }
    QString path() const { return m_file.fileName(); }
    // The download succeeded: the file stays for the installer.
    QString keep()
    {
        m_kept = true;
        return QDir::toNativeSeparators(m_file.fileName());
    }

private:
    QString m_folder;
    QFile m_file;
    QCryptographicHash m_hash { QCryptographicHash::Sha256 };
    bool m_kept = false;
};

QNetworkRequest requestFor(const QUrl &url, const InstallerDownloadOptions &options)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setRawHeader("User-Agent", "Mozilla/5.0 OrvoPlayer");
    // The body is counted and checked as the server sent it.
    request.setRawHeader("Accept-Encoding", "identity");
    if (options.tls)
        request.setSslConfiguration(*options.tls);
    return request;
}

QString lowerDigest(const QString &digest)
{
    return digest.toLower();
}

// Replies go once control is back in the event loop, as Qt expects of a finished reply.
struct ReplyDeleter
{
    void operator()(QNetworkReply *reply) const { reply->deleteLater(); }
};

} // namespace

void removeInstaller(const QString &file)
{
    if (file.isEmpty())
        return;
    const QFileInfo info(QDir::fromNativeSeparators(file));
    QFile::remove(info.absoluteFilePath());
    QDir().rmdir(info.absolutePath());
}

QCoro::Task<QString> downloadInstaller(QString url, QString sha256, DownloadProgress onProgress,
                                       InstallerDownloadOptions options)
{
    if (!isSha256Text(sha256))
        throw UpdateFailure(QString::fromUtf8(UpdateText::missingDigest));
    if (!isHttpsAddress(url))
        throw UpdateFailure(QString::fromUtf8(UpdateText::httpsRequired));

    // A client for this download only. A reply is never deleted while it runs (its coroutine
    // would never resume): every exit below waits for the reply to finish first.
    QNetworkAccessManager manager;
    manager.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    const bool owned = !options.owner.isNull();
    auto abandoned = [&options, owned] { return owned && options.owner.isNull(); };

    QUrl current(url);
    for (int request = 1;; ++request) {
        std::unique_ptr<QNetworkReply, ReplyDeleter> reply(manager.get(requestFor(current, options)));
        StopReason reason = StopReason::None;
        int status = 0;
        qint64 declared = -1;
        qint64 received = 0;
        std::unique_ptr<InstallerFile> file;

        QObject watch; // every connection below ends with this frame
        QTimer timer;  // the one deadline in force: head, redirect body or silence
        timer.setTimerType(Qt::PreciseTimer);
        timer.setSingleShot(true);
        // Aborting inside one of the reply's own signals upsets Qt: the abort follows at once, from
        // the event loop, and nothing received meanwhile is used.
        auto abortSoon = [&reply] {
            QMetaObject::invokeMethod(reply.get(), &QNetworkReply::abort, Qt::QueuedConnection);
        };
        auto stop = [&reason, &abortSoon](StopReason why) {
            if (reason == StopReason::None)
                reason = why;
            abortSoon();
        };
        QObject::connect(&timer, &QTimer::timeout, &watch, [&stop] { stop(StopReason::TimedOut); });
        timer.start(options.headTimeout);
        // The owner went (its screen closed, the program is ending): the file and its folder go at
        // once, since nothing may ever resume this download.
        if (abandoned())
            stop(StopReason::Abandoned);
        else if (owned)
            QObject::connect(options.owner.data(), &QObject::destroyed, &watch, [&file, &stop] {
                file.reset();
                stop(StopReason::Abandoned);
            });

        QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &watch, [&] {
            if (status != 0 || reason != StopReason::None)
                return;
            status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (isRedirectStatus(status)) {
                timer.start(options.redirectBodyTimeout);
                return;
            }
            if (status != 200) {
                timer.stop();
                abortSoon();
                return;
            }
            bool known = false;
            const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
            if (known) {
                declared = length;
                if (declared > options.maxBytes) {
                    stop(StopReason::TooLarge);
                    return;
                }
            }
            try {
                file = std::make_unique<InstallerFile>(options.temporaryRoot);
            } catch (const Failure &) {
                stop(StopReason::FileError);
                return;
            }
            timer.start(options.silenceTimeout);
        });
        QObject::connect(reply.get(), &QNetworkReply::readyRead, &watch, [&] {
            const QByteArray chunk = reply->readAll();
            if (reason != StopReason::None || chunk.isEmpty())
                return;
            if (!file)
                return; // a redirect's or an error's body, discarded
            timer.start(options.silenceTimeout);
            received += chunk.size();
            if (received > options.maxBytes) {
                stop(StopReason::TooLarge);
                return;
            }
            if (!file->write(chunk)) {
                stop(StopReason::FileError);
                return;
            }
            if (onProgress) {
                if (declared > 0)
                    onProgress(int(std::clamp<qint64>(received * 100 / declared, 0, 100)));
                else
                    onProgress(std::nullopt);
            }
        });

        if (!reply->isFinished())
            co_await qCoro(reply.get()).waitForFinished();
        timer.stop();
        QObject::disconnect(reply.get(), nullptr, &watch, nullptr);

        switch (reason) {
        case StopReason::TimedOut:
            throw Failure(QStringLiteral("timed out"));
        case StopReason::TooLarge:
            throw UpdateFailure(QString::fromUtf8(UpdateText::tooLarge));
        case StopReason::FileError:
            throw Failure(QStringLiteral("cannot write the installer file"));
        case StopReason::Abandoned:
            throw Failure(QStringLiteral("download abandoned"));
        case StopReason::None:
            break;
        }
        const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!statusAttribute.isValid())
            throw Failure(QStringLiteral("network error: code ") + QString::number(int(reply->error())));
        status = statusAttribute.toInt();

        if (isRedirectStatus(status)) {
            const QByteArray location = reply->rawHeader("Location");
            if (location.isEmpty() || request >= InstallerDownloadOptions::maxRequests)
                throw UpdateFailure(QString::fromUtf8(UpdateText::badRedirect));
            const QUrl next = current.resolved(QUrl::fromEncoded(location));
            if (!isHttpsAddress(next.toString(QUrl::FullyEncoded)))
                throw UpdateFailure(QString::fromUtf8(UpdateText::httpsRequired));
            current = next;
            continue;
        }
        if (status != 200)
            throw UpdateFailure(QString::fromUtf8(UpdateText::notAvailable));
        if (!file)
            throw Failure(QStringLiteral("no installer body"));
        if (reply->bytesAvailable() > 0)
            throw Failure(QStringLiteral("unread installer body"));

        const QNetworkReply::NetworkError error = reply->error();
        const bool closed = file->close();
        // A connection that ends before the declared length is an incomplete download; any
        // other broken transfer is a network failure.
        if (declared >= 0 && received != declared)
            throw UpdateFailure(QString::fromUtf8(UpdateText::incomplete));
        if (error != QNetworkReply::NoError)
            throw Failure(QStringLiteral("network error: code ") + QString::number(int(error)));
        if (!closed)
            throw Failure(QStringLiteral("cannot write the installer file"));
        if (file->digest() != lowerDigest(sha256))
            throw UpdateFailure(QString::fromUtf8(UpdateText::digestMismatch));

        QFile written(file->path());
        if (!written.open(QIODevice::ReadOnly))
            throw Failure(QStringLiteral("cannot read the installer file"));
        const QByteArray signature = written.read(2);
        written.close();
        if (signature != QByteArrayLiteral("MZ"))
            throw UpdateFailure(QString::fromUtf8(UpdateText::notWindowsInstaller));
        co_return file->keep();
    }
}
