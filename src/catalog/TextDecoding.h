#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Strict UTF-8 validation (no overlong forms, no surrogates, nothing above U+10FFFF).
bool isValidUtf8(QByteArrayView bytes);
// A downloaded body as text: strict UTF-8, or Latin-1 when it is not valid UTF-8. A byte-order
// mark stays in the text.
QString decodeBodyText(const QByteArray &bytes);
// The same decoding, kept as UTF-8 bytes: the body itself when it is valid UTF-8 (no copy).
QByteArray bodyAsUtf8(const QByteArray &bytes);
