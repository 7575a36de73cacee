#pragma once

#include <QSslCertificate>
#include <QSslKey>
#include <QTemporaryDir>

// A fresh self-signed certificate for 127.0.0.1 and "localhost", made with the openssl tool for
// one test process. `trustForThisProcess` adds it to the default CA list, so a TLS server on
// 127.0.0.1 can be reached with full verification.
class TestCertificate
{
public:
    TestCertificate();

    bool isValid() const { return !m_certificate.isNull() && !m_key.isNull(); }
    QSslCertificate certificate() const { return m_certificate; }
    QSslKey key() const { return m_key; }
    void trustForThisProcess() const;

private:
    QSslCertificate m_certificate;
    QSslKey m_key;
};
