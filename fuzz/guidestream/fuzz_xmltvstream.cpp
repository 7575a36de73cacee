// The stream reader against the tree reader it replaced, over arbitrary bytes read as UTF-8: the
// same programmes or the same error text, whole or in pieces. The first input byte chooses the
// piece sizes; the rest is the document.
#include "TreeGuideReader.h"
#include "guide/XmltvReader.h"
#include "net/Failure.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

const QDateTime now = QDateTime(QDate(2025, 6, 1), QTime(12, 0), Qt::UTC);

// Everything a reader gives back, as one text.
QString outcomeOf(const std::function<GuideProgrammeList()> &read)
{
    try {
        QString outcome;
        for (const GuideProgramme &programme : read())
            outcome += programme.channelName() + u'|' + programme.title() + u'|' + programme.description()
                + u'|' + programme.channelId() + u'|' + QString::number(programme.startSeconds()) + u'|'
                + QString::number(programme.stopSeconds()) + u'\n';
        return outcome;
    } catch (const Failure &failure) {
        return u"failure: "_qs + failure.text();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const unsigned pieces = data[0];
    const QByteArray document(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    const QString byTree = outcomeOf([&] { return parseXmltvWithTree(document, now); });
    const QString whole = outcomeOf([&] { return parseXmltv(document, TextEncoding::Utf8, now); });
    const QString inPieces = outcomeOf([&] {
        XmltvStreamReader reader(now, TextEncoding::Utf8);
        unsigned state = pieces * 2654435761u + 1;
        for (qsizetype at = 0; at < document.size();) {
            state = state * 1103515245u + 12345u;
            const qsizetype length
                = std::min<qsizetype>(document.size() - at, 1 + (state >> 16) % (pieces % 32 + 1));
            reader.feed(document.constData() + at, length);
            at += length;
        }
        return reader.finish();
    });
    if (whole != byTree || inPieces != whole) {
        std::fprintf(stderr, "tree:\n%s\nstream:\n%s\nin pieces:\n%s\n", qPrintable(byTree),
            qPrintable(whole), qPrintable(inPieces));
        std::abort();
    }
    return 0;
}
