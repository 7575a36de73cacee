#include "guide/GuideBody.h"

#include "guide/GzipInflate.h"
#include "guide/XmltvReader.h"

#include <QByteArrayView>

GuideProgrammeList readGuideBody(QByteArray body, const QDateTime &now, qint64 maxInflated)
{
    if (looksLikeGzip(body))
        body = inflateGzip(body, maxInflated);
    const TextEncoding encoding = QByteArrayView(body).isValidUtf8() ? TextEncoding::Utf8 : TextEncoding::Latin1;
    return parseXmltv(std::move(body), encoding, now);
}
