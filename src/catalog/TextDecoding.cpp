/*
 * Decides between UTF-8 and Latin-1 for a whole body with one validity test, and turns accepted
 * JSON into a document or throws Failure.
 */
#include "catalog/TextDecoding.h"

#include "catalog/JsonNumber.h"
#include "net/Failure.h"

#include <QStringDecoder>

#include <simdjson.h>

bool isValidUtf8(QByteArrayView bytes)
{
    return simdjson::validate_utf8(bytes.data(), size_t(bytes.size()));
}

QString decodeBodyText(const QByteArray &bytes)
{
    if (isValidUtf8(bytes)) {
        // QString::fromUtf8 drops a leading byte-order mark; the text keeps it.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        return decoder.decode(bytes);
    }
    // Latin-1 has a character for every byte value, so this fallback cannot fail; a single invalid
    // sequence sends the whole body here.
    return QString::fromLatin1(bytes);
}

QByteArray bodyAsUtf8(const QByteArray &bytes)
{
    if (isValidUtf8(bytes))
        return bytes;
    // Bytes from 0x80 up grow to two: 0xE9 becomes 0xC3 0xA9.
    return QString::fromLatin1(bytes).toUtf8();
}

bool startsWithByteOrderMark(QByteArrayView utf8)
{
    return utf8.startsWith("\xEF\xBB\xBF");
}

QJsonDocument parseJsonAnswer(const QByteArray &utf8)
{
    // QJsonDocument itself skips a leading mark.
    if (startsWithByteOrderMark(utf8))
        throw Failure(QStringLiteral("invalid JSON: byte-order mark before the value"));
    QJsonParseError error;
    QJsonDocument document = readJsonKeepingIntegers(utf8, &error);
    if (error.error != QJsonParseError::NoError)
        throw Failure(QStringLiteral("invalid JSON: ") + error.errorString());
    return document;
}
