#pragma once

#include <QString>

#include <exception>

// The one exception type of the program. Its text is either one of the program's fixed Portuguese
// sentences ("Lista demasiado grande.") or, from the network layer, an English text that names the
// cause in words the failure classifier reads ("timed out", "host lookup failed", "HTTP 404").
// A text never contains a secret.
class Failure : public std::exception
{
public:
    explicit Failure(QString text)
        : m_text(std::move(text))
        , m_utf8(m_text.toUtf8())
    {
    }

    const QString &text() const noexcept { return m_text; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_text;
    QByteArray m_utf8;
};
