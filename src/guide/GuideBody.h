#pragma once

#include "guide/GuideProgramme.h"

#include <QByteArray>
#include <QDateTime>

// A downloaded guide is at most 40 MiB; inflated it may be this large before it is refused.
constexpr qint64 maxInflatedGuideBytes = 512LL * 1024 * 1024;

// The bytes of a guide as they arrived: gzip data is inflated, the text is read as UTF-8, or as
// Latin-1 when it is not valid UTF-8, and parsed with `now` as the present moment (programmes that
// ended up to `pastSeconds` before it kept too).
GuideProgrammeList readGuideBody(QByteArray body, const QDateTime &now, qint64 maxInflated = maxInflatedGuideBytes,
                                 qint64 pastSeconds = 0);
