#pragma once

#include <QList>
#include <QMap>
#include <QString>

#include <utility>

// HTTP request headers in the order they are sent.
using RequestHeaders = QList<std::pair<QString, QString>>;

// The headers every stream is opened with: "User-Agent" "Mozilla/5.0 OrvoPlayer", then each of the
// item's own headers laid over it. Names compare without regard to case, so an item's own
// "user-agent" replaces the default instead of sending two. Header lines that could break the
// request (a name that is not a token, a value with a line break) are left out.
RequestHeaders streamRequestHeaders(const QMap<QString, QString> &itemHeaders);
