#pragma once

#include <QByteArray>
#include <functional>

// A guide is treated as gzip data when it is longer than two bytes and starts with 1F 8B.
bool looksLikeGzip(const QByteArray &body);

// Inflates gzip data (several members in a row are read as one stream; anything after the last
// member is ignored). More than `limit` inflated bytes throw Failure("EPG indisponível.");
// damaged or truncated data throws Failure with the decompressor's error.
QByteArray inflateGzip(const QByteArray &compressed, qint64 limit);

// The same, handing the inflated bytes to `piece` a buffer at a time instead of keeping them.
using InflatedPiece = std::function<void(const char *data, qsizetype size)>;
void inflateGzipPieces(const QByteArray &compressed, qint64 limit, const InflatedPiece &piece);
