#pragma once

#include <QByteArray>

namespace demo {

// gzip member (RFC 1952) of `data`, as guide exports are served.
QByteArray gzipCompress(const QByteArray &data);

} // namespace demo
