#pragma once

#include "catalog/PlaylistEntry.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

// The orvo-demo executable on a free port of 127.0.0.1, for screen tests that need a real provider
// (its Xtream account, series and guide) but none of its media: the media folder is marked as made
// without making anything, so the server starts at once and answers only the API and the guides.
class ProviderDemo
{
public:
    ~ProviderDemo()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // False, with what the server printed in `output`, when it does not come up in time.
    bool start(const QString &binary, int timeoutMs = 30000)
    {
        // The server keeps its media in "media-<version>" under the cache folder.
        QDir(m_media.path()).mkpath(QStringLiteral("media-2"));
        QFile mark(m_media.path() + QStringLiteral("/media-2/complete"));
        mark.open(QIODevice::WriteOnly);
        mark.close();
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(binary, { QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"), m_data.path(),
                                  QStringLiteral("--cache"), m_media.path() });
        static const QRegularExpression ready(QStringLiteral("ready on (http://127\\.0\\.0\\.1:\\d+)"));
        const QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired() && m_process.state() != QProcess::NotRunning) {
            m_process.waitForReadyRead(100);
            output += QString::fromUtf8(m_process.readAll());
            const QRegularExpressionMatch match = ready.match(output);
            if (match.hasMatch()) {
                m_base = match.captured(1);
                return true;
            }
        }
        return false;
    }

    QString base() const { return m_base; }

    // The demo's Xtream account on its live host only.
    PlaylistEntry xtreamEntry() const
    {
        return PlaylistEntry { { QStringLiteral("id"), QStringLiteral("demo-xtream") },
                               { QStringLiteral("name"), QStringLiteral("Orvo Demo · Xtream") },
                               { QStringLiteral("type"), QStringLiteral("xtream") },
                               { QStringLiteral("host"), m_base },
                               { QStringLiteral("username"), QStringLiteral("demo") },
                               { QStringLiteral("password"), QStringLiteral("orvo-demo") } };
    }

    QString output;

private:
    QTemporaryDir m_data;
    QTemporaryDir m_media;
    QProcess m_process;
    QString m_base;
};
