#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// Reads an XMLTV time stamp: "YYYYMMDDhhmmss", optionally followed by blanks and an offset
// "+hhmm" / "-hhmm"; whatever follows is ignored. Fields out of range roll over into the next unit
// (month 13 is January of the next year, hour 24 the next day). Without an offset the time is UTC.
// Returns the instant in UTC, or nothing when the text does not start with such a stamp.
std::optional<QDateTime> parseXmltvTime(const QString &text);

// The same reading over UTF-8 bytes, as seconds since 1970-01-01 00:00 UTC.
std::optional<qint64> parseXmltvSeconds(const char *text, qsizetype length);
