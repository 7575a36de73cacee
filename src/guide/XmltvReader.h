#pragma once

#include "guide/GuideProgramme.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <memory>

enum class TextEncoding { Utf8, Latin1 };

// Reads an XMLTV document given in pieces of any size and keeps only the channels and the
// programmes that run at some moment of the 24 hours from `now` (a programme ending exactly now or
// starting exactly 24 hours from now is kept), so that memory does not grow with the document.
// The result is sorted by channel name in UTF-16 code units, then by start. Programmes with
// unreadable times are skipped. A malformed document throws Failure with the parser's error from
// finish(). With `pastSeconds`, programmes that ended up to that long before `now` are kept as
// well (a channel's archive). Neither a DTD is read nor an entity other than the five predefined ones and character
// references expanded.
class XmltvStreamReader
{
public:
    XmltvStreamReader(const QDateTime &now, TextEncoding encoding, qint64 pastSeconds = 0);
    ~XmltvStreamReader();
    XmltvStreamReader(const XmltvStreamReader &) = delete;
    XmltvStreamReader &operator=(const XmltvStreamReader &) = delete;

    void feed(const char *data, qsizetype size);
    GuideProgrammeList finish();
    // The document is already known to be malformed: what follows is only counted.
    bool failed() const;

private:
    class Reading;
    std::unique_ptr<Reading> m_reading;
};

// The same for a whole document.
GuideProgrammeList parseXmltv(const QByteArray &document, TextEncoding encoding, const QDateTime &now,
                              qint64 pastSeconds = 0);
GuideProgrammeList parseXmltv(const QString &text, const QDateTime &now = QDateTime::currentDateTimeUtc());
