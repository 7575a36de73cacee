#pragma once

#include "guide/GuideProgramme.h"

#include <QByteArray>
#include <QDateTime>

// Reads a whole UTF-8 XMLTV document into a tree and walks it; throws Failure like the stream
// reader.
GuideProgrammeList parseXmltvWithTree(QByteArray document, const QDateTime &now);
