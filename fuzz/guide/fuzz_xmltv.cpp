#include "guide/GuideBody.h"
#include "guide/XmltvTime.h"
#include "net/Failure.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    parseXmltvSeconds(bytes.constData(), bytes.size());
    static const QDateTime now = QDateTime(QDate(2025, 6, 1), QTime(12, 0), Qt::UTC);
    try {
        const GuideProgrammeList programmes = readGuideBody(bytes, now);
        for (const GuideProgramme &programme : programmes) {
            // Every field of every programme must be readable.
            programme.channelName().size();
            programme.title().size();
            programme.description().size();
            programme.channelId().size();
            programme.start().isValid();
        }
    } catch (const Failure &) {
        // A clean refusal is the expected outcome for most inputs.
    }
    return 0;
}
