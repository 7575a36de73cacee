#pragma once

#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QString>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

// How an installer download behaves; the defaults are the program's.
struct InstallerDownloadOptions
{
    static constexpr int maxRequests = 5; // the first and up to four redirects
    std::chrono::milliseconds headTimeout { 30000 };         // for each response's head
    std::chrono::milliseconds redirectBodyTimeout { 30000 }; // to discard a redirect's body
    std::chrono::milliseconds silenceTimeout { 30000 };      // the installer body: between bytes
    qint64 maxBytes = 157286400;                             // 150 MiB, declared or received
    QString temporaryRoot;                                   // empty: the system temporary folder
    std::optional<QSslConfiguration> tls;                    // certificates are verified either way
    // When set, the download ends as soon as this object is destroyed, its file and folder
    // removed at once: the program may be ending and never resume the download.
    QPointer<QObject> owner;
};

// Percent received (0..100), or nothing while the length is unknown.
using DownloadProgress = std::function<void(std::optional<int>)>;

// Downloads the installer at `url` (https, and every redirect target too) into a new folder
// "orvo-update-..." of the temporary folder, checks its length, its SHA-256 digest against
// `sha256` (either case) and its "MZ" signature, and answers the file's path in the platform's
// form. Throws UpdateFailure with the viewer's message for what the checks find, and Failure for
// the network and the file system; after any failure no file and no folder is left behind.
QCoro::Task<QString> downloadInstaller(QString url, QString sha256, DownloadProgress onProgress,
                                       InstallerDownloadOptions options = {});

// Deletes a downloaded installer, then its folder.
void removeInstaller(const QString &file);
