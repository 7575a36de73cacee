/*
 * Checks the form of a digest text and computes a file's digest on a worker thread while the
 * calling coroutine waits.
 */
#include "update/InstallerDigest.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

bool isSha256Text(const QString &text)
{
    // The whole text: "$" alone would also accept a final line break.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[a-fA-F0-9]{64}")));
    return pattern.match(text).hasMatch();
}

QCoro::Task<QString> fileSha256(QString path)
{
    // The path is captured by value, so the worker has its own copy.
    QFuture<QString> digest = QtConcurrent::run([path] {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        QCryptographicHash hash(QCryptographicHash::Sha256);
        // Reads the file to its end; a failed read gives the empty text, not the digest of a part.
        if (!hash.addData(&file))
            return QString();
        return QString::fromLatin1(hash.result().toHex());
    });
    const QString text = co_await digest;
    co_return text;
}
