/*
 * Builds the broken answers that the tests play against their clients, on two scripted servers
 * that live as long as the site object. A scenario becomes a script: bytes written by hand where
 * length and body must disagree, an ordinary answer or stream otherwise, which is then routed at
 * the asked path. The certificate and the compressed zeros are costly, so each is made on first
 * use and shared by later sites. The remaining helpers supply a dead port, an event loop counter
 * and a ceiling for bytes in flight.
 */
#include "HostileSite.h"

#include "support/TestCertificate.h"

#include <QFile>
#include <QTcpServer>

#include <zlib.h>

using namespace std::chrono_literals;

namespace {

const TestCertificate &certificate()
{
    // Trust is set up inside the initialiser, so no caller can get hold of the certificate before
    // this process accepts it.
    static const TestCertificate shared = [] {
        TestCertificate made;
        if (!made.isValid())
            qFatal("HostileSite: openssl could not make a certificate");
        made.trustForThisProcess();
        return made;
    }();
    return shared;
}

QByteArray head(int status, const QList<QByteArray> &headers)
{
    QByteArray text = "HTTP/1.1 " + QByteArray::number(status) + " Status\r\n";
    for (const QByteArray &header : headers)
        text += header + "\r\n";
    // The empty line ends the head, so a body can be appended directly to the result.
    return text + "Connection: close\r\n\r\n";
}

QByteArray contentLength(qint64 bytes)
{
    return "Content-Length: " + QByteArray::number(bytes);
}

const QByteArray htmlPage = "<!DOCTYPE html>\n<html><head><title>502 Bad Gateway</title></head>\n"
                            "<body><h1>502 Bad Gateway</h1><hr><p>nginx</p></body></html>\n";

} // namespace

HostileSite::HostileSite()
    : m_secure(std::make_unique<ScriptedHttpServer>(certificate().certificate(), certificate().key()))
{
}

// `good` must not be empty, or half and twice its length are both 0 and the length scenarios
// announce the truth. A downgrade ignores `secure`, and a refused address touches neither server.
QUrl HostileSite::serve(Hostile scenario, const QByteArray &path, const QByteArray &good, bool secure)
{
    const QString pathText = QString::fromLatin1(path);
    if (scenario == Hostile::Refused) {
        return QUrl((secure ? QStringLiteral("https://127.0.0.1:") : QStringLiteral("http://127.0.0.1:"))
                    + QString::number(closedPort()) + pathText);
    }
    if (scenario == Hostile::Downgrade) {
        m_plain.route(path, ScriptedHttpServer::answer(200, good));
        m_secure->route(path, ScriptedHttpServer::redirect(m_plain.url(pathText)));
        return m_secure->url(pathText);
    }

    ScriptedHttpServer &server = secure ? *m_secure : m_plain;
    ScriptedHttpServer::Script script;
    switch (scenario) {
    case Hostile::Trickle:
        script = ScriptedHttpServer::raw({});
        // The head is put in the body because the chunk size and interval set below pace the body;
        // a client therefore waits even for the status line.
        script.body = head(200, { contentLength(good.size()) }) + good;
        script.chunkBytes = 1;
        script.interval = 1s;
        break;
    case Hostile::CloseMidBody:
        script = ScriptedHttpServer::raw(head(200, { contentLength(good.size()) }) + good.left(good.size() / 2));
        script.closeDelay = 20ms; // a moment after the last bytes, as when a server fails
        break;
    case Hostile::HtmlPage:
        script = ScriptedHttpServer::answer(200, htmlPage, { { "Content-Type", "text/html; charset=utf-8" } });
        break;
    case Hostile::EndlessBody:
        script = ScriptedHttpServer::streamed(gigabyte, false);
        break;
    case Hostile::GigabyteBody:
        script = ScriptedHttpServer::streamed(gigabyte, true);
        break;
    case Hostile::GzipBomb:
        script = ScriptedHttpServer::answer(200, gzipBomb(), { { "Content-Encoding", "gzip" } });
        break;
    case Hostile::RedirectLoop: {
        // For "/list.m3u" the second address is "/loop/list.m3u". Both are routes of the same
        // server, so the loop changes neither scheme nor port.
        const QByteArray other = "/loop" + path;
        server.route(other, ScriptedHttpServer::redirect(server.url(pathText)));
        script = ScriptedHttpServer::redirect(server.url(QString::fromLatin1(other)));
        break;
    }
    case Hostile::ShortLength:
        script = ScriptedHttpServer::raw(head(200, { contentLength(good.size() / 2) }) + good);
        break;
    case Hostile::LongLength:
        script = ScriptedHttpServer::raw(head(200, { contentLength(good.size() * 2) }) + good);
        script.closeDelay = 20ms;
        break;
    case Hostile::Latin1:
        // "Informação" shrinks from 12 bytes to 10 here. A `good` of plain ASCII would come out
        // unchanged and test nothing.
        script = ScriptedHttpServer::answer(200, QString::fromUtf8(good).toLatin1());
        break;
    case Hostile::Downgrade:
    case Hostile::Refused:
        break;
    }
    server.route(path, script);
    return server.url(pathText);
}

const QByteArray &gzipBomb()
{
    static const QByteArray bomb = [] {
        z_stream stream {};
        // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its
        // own; Z_RLE looks only for runs, which is all that zeros offer.
        deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_RLE);
        const QByteArray zeros(1024 * 1024, '\0');
        QByteArray compressed;
        QByteArray buffer(64 * 1024, Qt::Uninitialized);
        // The same mebibyte is fed 520 times, so the inflated data is not held in memory. The
        // round that starts at 519 MiB is the last and finishes the stream.
        for (qint64 done = 0; done < gzipBombInflatedBytes; done += zeros.size()) {
            const bool last = done + zeros.size() >= gzipBombInflatedBytes;
            stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zeros.constData()));
            stream.avail_in = uInt(zeros.size());
            do {
                stream.next_out = reinterpret_cast<Bytef *>(buffer.data());
                stream.avail_out = uInt(buffer.size());
                deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
                // Only the filled part of the buffer is kept. A completely full buffer means more
                // output may be waiting, so deflate runs again before new input is set.
                compressed.append(buffer.constData(), buffer.size() - qsizetype(stream.avail_out));
            } while (stream.avail_out == 0);
        }
        deflateEnd(&stream);
        return compressed;
    }();
    return bomb;
}

QString siteBase(const QUrl &url)
{
    // Scheme, host and port stay, with no trailing slash, so a client can append its own path.
    return url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery).toString();
}

quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    // The port is read while the socket still listens, as a closed one reports 0.
    return probe.serverPort(); // closed again when `probe` goes
}

LoopTicker::LoopTicker()
{
    m_timer.setInterval(10ms);
    // The timer is a member, so this connection ends with the object whose counter it raises.
    QObject::connect(&m_timer, &QTimer::timeout, [this] { ++m_ticks; });
    m_timer.start();
}

namespace {

// The largest size in one of the kernel's "min default max" buffer settings, or `fallback`.
qint64 largestTcpBuffer(const char *path, qint64 fallback)
{
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly))
        return fallback;
    const QList<QByteArray> sizes = file.readAll().simplified().split(' ');
    bool ok = false;
    // "4096 131072 6291456" gives 6291456. Anything but three fields, or a last one that is no
    // positive number, gives the fallback.
    const qint64 largest = sizes.size() == 3 ? sizes.last().toLongLong(&ok) : 0;
    return ok && largest > 0 ? largest : fallback;
}

} // namespace

qint64 bufferedNetworkBytes()
{
    // Without readable kernel settings the sum is 32 + 4 + 16 = 52 MiB.
    constexpr qint64 mebibyte = 1024 * 1024;
    return largestTcpBuffer("/proc/sys/net/ipv4/tcp_rmem", 32 * mebibyte)
        + largestTcpBuffer("/proc/sys/net/ipv4/tcp_wmem", 4 * mebibyte) + 16 * mebibyte;
}
