#include "guide/GuideLoader.h"

#include "catalog/ArchiveInfo.h"
#include "catalog/OffLoop.h"
#include "guide/GuideAddress.h"
#include "guide/GuideBody.h"
#include "net/HttpTransport.h"

namespace {

[[noreturn]] void unavailable()
{
    throw Failure(QStringLiteral("EPG indisponível."));
}

} // namespace

QCoro::Task<GuideProgrammeList> loadGuide(HttpTransport &transport, PlaylistEntry entry, FetchText fetchText,
                                          GuideLimits limits, int pastDays)
{
    std::optional<QString> address = declaredGuideAddress(entry);
    if (!address) {
        const QString playlist = co_await fetchText(QUrl(jsonText(entry.value(QLatin1String("url")))));
        address = playlistGuideAddress(playlist);
    }
    if (!address || address->isEmpty())
        throw Failure(QStringLiteral("Esta lista não disponibiliza informação de EPG."));

    HttpRequest request;
    request.url = QUrl(*address);
    request.headers = { { QByteArrayLiteral("User-Agent"), QByteArrayLiteral("Mozilla/5.0 OrvoPlayer") } };
    request.deadline = limits.deadline;
    request.maxBodyBytes = limits.maxBodyBytes;
    request.maxRedirects = 5;

    HttpResponse response;
    try {
        response = co_await transport.send(std::move(request));
    } catch (const Failure &failure) {
        if (failure.text() == u"body too large")
            unavailable();
        throw;
    }
    if (response.status != 200 || response.body.size() > limits.maxBodyBytes)
        unavailable();
    // A request abandoned while its answer was on its way is not read.
    if (transport.isClosed())
        throw Failure(QStringLiteral("network error: request aborted"));

    // The body moves to the thread pool without a copy; a gzip body is inflated there a piece at a
    // time, so the inflated document is never held whole.
    auto body = std::make_shared<QByteArray>(std::move(response.body));
    const qint64 maxInflated = limits.maxInflatedBytes;
    // The work is made outside the co_await expression: g++ 12 destroys the temporaries of
    // `co_return co_await runOffLoop(closure)` twice, which corrupted the heap.
    const qint64 pastSeconds = qint64(std::clamp(pastDays, 0, ArchiveInfo::maxDays)) * 86400;
    auto reading = runOffLoop([body, maxInflated, pastSeconds] {
        return readGuideBody(std::move(*body), QDateTime::currentDateTimeUtc(), maxInflated, pastSeconds);
    });
    GuideProgrammeList programmes = co_await std::move(reading);
    co_return programmes;
}
