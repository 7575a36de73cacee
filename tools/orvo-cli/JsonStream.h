#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QStringView>
#include <cstdio>
#include <utility>

// JSON written piece by piece to a stream, byte for byte as QJsonDocument's compact form writes
// the same values, without ever holding the whole document: item lists of 160,000 entries go out
// as fast as they are read.
class JsonStream
{
public:
    // A stream with no file only gathers: take() hands over what was written.
    explicit JsonStream(std::FILE *out);
    ~JsonStream(); // flushes
    JsonStream(const JsonStream &) = delete;
    JsonStream &operator=(const JsonStream &) = delete;

    void raw(char c) { m_buffer.append(c); }
    void raw(const char *text) { m_buffer.append(text); }
    void raw(QByteArrayView text) { m_buffer.append(text); }
    // "key": (the key written as a JSON string)
    void key(const char *key);
    void string(QStringView text);
    void boolean(bool value) { m_buffer.append(value ? "true" : "false"); }
    void integer(qint64 value) { m_buffer.append(QByteArray::number(value)); }
    // Any value; objects keep QJsonObject's member order. Values read by QJsonDocument are nested
    // no deeper than its parser allows, which bounds the recursion.
    void value(const QJsonValue &value);
    // Hands what is buffered to the stream once enough has gathered (or always with `force`).
    void flush(bool force = false);
    QByteArray take() { return std::exchange(m_buffer, {}); }

private:
    std::FILE *m_out;
    QByteArray m_buffer;
};
