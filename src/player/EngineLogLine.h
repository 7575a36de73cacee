#pragma once

#include <QStringView>

// Whether a warning or error line that the engine's stream, demuxer or decoder layers print
// names a failure of the stream itself: the server refused it or answered with an error status,
// the connection could not be made or broke, the host is unknown, the address could not be opened
// or read. Everything else such a layer prints (damaged packets, odd timestamps, estimates) is a
// passing defect that the stream survives.
bool namesStreamFailure(QStringView line);
