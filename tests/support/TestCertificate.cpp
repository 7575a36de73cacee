/*
 * Has openssl write a key and a certificate to a temporary folder and loads both, since the files
 * go when the constructor ends; if openssl fails or a file does not open, both members stay null.
 */
#include "TestCertificate.h"

#include <QFile>
#include <QProcess>
#include <QSslConfiguration>

TestCertificate::TestCertificate()
{
    QTemporaryDir dir;
    const QString keyFile = dir.filePath(QStringLiteral("key.pem"));
    const QString certificateFile = dir.filePath(QStringLiteral("certificate.pem"));
    QProcess openssl;
    // -nodes leaves the key unencrypted, so it loads below without a passphrase.
    openssl.start(QStringLiteral("openssl"),
                  { QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                    QStringLiteral("ec"), QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"),
                    QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                    QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                    QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost"), QStringLiteral("-keyout"), keyFile,
                    QStringLiteral("-out"), certificateFile });
    // waitForFinished is also false when openssl never started.
    if (!openssl.waitForFinished(20000) || openssl.exitCode() != 0)
        return;
    QFile certificate(certificateFile);
    QFile key(keyFile);
    if (!certificate.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly))
        return;
    m_certificate = QSslCertificate(certificate.readAll(), QSsl::Pem);
    // QSsl::Ec must match the algorithm requested from openssl, or the key is null.
    m_key = QSslKey(key.readAll(), QSsl::Ec, QSsl::Pem);
}

void TestCertificate::trustForThisProcess() const
{
    // This is a copy, so the added certificate counts only once it is set back as the default.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificate(m_certificate);
    QSslConfiguration::setDefaultConfiguration(configuration);
}
