#pragma once

#include <QString>

#include <QCoroTask>

// True for 64 hexadecimal digits, either case.
bool isSha256Text(const QString &text);

// The SHA-256 digest of a file in lower-case hexadecimal, read off the event loop's thread; empty
// when the file cannot be read.
QCoro::Task<QString> fileSha256(QString path);
