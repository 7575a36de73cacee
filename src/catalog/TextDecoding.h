#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonDocument>
#include <QString>

// Strict UTF-8 validation (no overlong forms, no surrogates, nothing above U+10FFFF).
bool isValidUtf8(QByteArrayView bytes);
// A downloaded body as text: strict UTF-8, or Latin-1 when it is not valid UTF-8. A byte-order
// mark stays in the text.
QString decodeBodyText(const QByteArray &bytes);
// The same decoding, kept as UTF-8 bytes: the body itself when it is valid UTF-8 (no copy).
QByteArray bodyAsUtf8(const QByteArray &bytes);

// Every JSON answer, of the provider and of the panel alike, is read as the text it decodes to, in
// which a leading byte-order mark stays: JSON allows none, so such an answer is malformed,
// whichever reader reads it.
bool startsWithByteOrderMark(QByteArrayView utf8);
// A JSON answer that is an object or an array, as a document; anything else fails with
// "invalid JSON: " and the reason.
QJsonDocument parseJsonAnswer(const QByteArray &utf8);
