#pragma once

#include "guide/GuideProgramme.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

enum class TextEncoding { Utf8, Latin1 };

// Reads an XMLTV document and returns the programmes that run at some moment of the 24 hours from
// `now` (a programme ending exactly now or starting exactly 24 hours from now is kept), sorted by
// channel name in UTF-16 code units, then by start. Programmes with unreadable times are skipped.
// A malformed document throws Failure with the parser's error. The XML parser neither reads a DTD
// nor expands entities other than the five predefined ones and character references.
GuideProgrammeList parseXmltv(QByteArray document, TextEncoding encoding, const QDateTime &now);
GuideProgrammeList parseXmltv(const QString &text, const QDateTime &now = QDateTime::currentDateTimeUtc());
