#pragma once

#include "catalog/PlaylistEntry.h"
#include "guide/GuideBody.h"
#include "guide/GuideProgramme.h"

#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <chrono>
#include <functional>

class HttpTransport;

// Downloads a playlist as text (the catalogue's fetchText: 30 s, status 200, 40 MiB).
using FetchText = std::function<QCoro::Task<QString>(QUrl)>;

// How long and how large a guide download may be.
struct GuideLimits
{
    std::chrono::milliseconds deadline { 45000 }; // the whole exchange
    qint64 maxBodyBytes = 41943040;               // as it arrives, compressed or not
    qint64 maxInflatedBytes = maxInflatedGuideBytes;
};

// The guide of a playlist for the coming 24 hours, sorted. The address comes from the entry
// ("epgUrl", or the Xtream export) or from the header of its M3U playlist, read with `fetchText`.
// Fails with "Esta lista não disponibiliza informação de EPG." without an address, with
// "EPG indisponível." for a status other than 200 or a body over 40 MiB (compressed) or 512 MiB
// (inflated), and otherwise with the failure of the download, the decompressor or the parser.
// The document is read on the thread pool. `transport` must outlive the task. With `pastDays`, the
// programmes that ended within that many days before now are kept as well.
QCoro::Task<GuideProgrammeList> loadGuide(HttpTransport &transport, PlaylistEntry entry, FetchText fetchText,
                                          GuideLimits limits = {}, int pastDays = 0);
