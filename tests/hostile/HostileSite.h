#pragma once

#include "support/ScriptedHttpServer.h"

#include <QByteArray>
#include <QMetaType>
#include <QTimer>
#include <QUrl>

#include <memory>

// The ways a server misbehaves, each played against every consumer.
enum class Hostile {
    Trickle,      // the whole answer, head included, one byte a second
    CloseMidBody, // half the body its length announces, then the connection closes
    HtmlPage,     // an HTML error page with status 200
    EndlessBody,  // filler without a length, ended only by closing (after a gigabyte)
    GigabyteBody, // a gigabyte of filler, announced with Content-Length
    GzipBomb,     // 520 KiB of gzip data (Content-Encoding: gzip) that inflates to 520 MiB
    RedirectLoop, // two addresses that redirect to each other
    Downgrade,    // https that redirects to plain http, where the good answer waits
    ShortLength,  // Content-Length half the body: the body is cut there
    LongLength,   // Content-Length twice the body, then the connection closes
    Latin1,       // the good answer in Latin-1 rather than UTF-8
    Refused,      // nothing listens
};
Q_DECLARE_METATYPE(Hostile)

// What the network may hold between the two ends once a client stops reading an endless answer:
// the largest receive and send windows this machine's kernel grows on loopback (a slow reader on a
// busy machine lets them grow to the full size) and the HTTP client's own buffers. A client that
// kept reading would go past it by a gigabyte.
qint64 bufferedNetworkBytes();

// Where hostile answers come from: a plain and an https server on 127.0.0.1, whose certificate
// this process trusts (a downgrade starts on https, and the installer accepts nothing else).
class HostileSite
{
public:
    HostileSite();

    // Makes `path` misbehave as `scenario` says; `good` is what a sound server would answer
    // there. Returns the address to hand the consumer: https when `secure` (or for a downgrade),
    // plain http otherwise.
    QUrl serve(Hostile scenario, const QByteArray &path, const QByteArray &good, bool secure = false);

    ScriptedHttpServer &plain() { return m_plain; }
    ScriptedHttpServer &secure() { return *m_secure; }
    qint64 bytesWritten() const { return m_plain.bytesWritten() + m_secure->bytesWritten(); }

private:
    ScriptedHttpServer m_plain;
    std::unique_ptr<ScriptedHttpServer> m_secure;
};

// 520 MiB of zero bytes, gzip-compressed at the best ratio (about 520 KiB); made once.
const QByteArray &gzipBomb();
constexpr qint64 gzipBombInflatedBytes = 520LL * 1024 * 1024;
constexpr qint64 gigabyte = 1024LL * 1024 * 1024;

// An address without its path and query: the base a panel address or an Xtream host is.
QString siteBase(const QUrl &url);

// A port on 127.0.0.1 where nothing listens.
quint16 closedPort();

// Counts the turns of the event loop: a timer that ticks every 10 ms while the loop runs.
class LoopTicker
{
public:
    LoopTicker();
    int ticks() const { return m_ticks; }

private:
    QTimer m_timer;
    int m_ticks = 0;
};
