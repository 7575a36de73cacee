#pragma once

#include <QDir>
#include <QFile>
#include <QStringList>

#if defined(Q_OS_LINUX)
#include <sys/inotify.h>
#include <unistd.h>
#endif

// What happens to the files of one folder, in order, as the kernel reports it (inotify): whether a
// file was closed before it was removed, which Windows requires and Linux does not.
class FolderEvents
{
public:
    explicit FolderEvents(const QString &folder)
    {
#if defined(Q_OS_LINUX)
        m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_fd >= 0)
            m_watch
                = inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_CLOSE_WRITE | IN_DELETE);
#else
        Q_UNUSED(folder);
#endif
    }
    ~FolderEvents()
    {
#if defined(Q_OS_LINUX)
        if (m_fd >= 0)
            ::close(m_fd);
#endif
    }
    FolderEvents(const FolderEvents &) = delete;
    FolderEvents &operator=(const FolderEvents &) = delete;

    bool isWatching() const
    {
        return m_fd >= 0 && m_watch >= 0;
    }

    // "closed NAME" and "removed NAME", in the order they happened, since the last call.
    QStringList take()
    {
        QStringList lines;
#if defined(Q_OS_LINUX)
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t length = ::read(m_fd, buffer, sizeof buffer);
            if (length <= 0)
                break;
            for (ssize_t at = 0; at < length;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                const QString name = event->len ? QFile::decodeName(event->name) : QString();
                if (event->mask & IN_CLOSE_WRITE)
                    lines.append(QStringLiteral("closed ") + name);
                if (event->mask & IN_DELETE)
                    lines.append(QStringLiteral("removed ") + name);
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
#endif
        return lines;
    }

    // The one download folder ("orvo-update-...") inside `root`, or an empty text.
    static QString downloadFolderIn(const QString &root)
    {
        const QStringList folders
            = QDir(root).entryList({ QStringLiteral("orvo-update-*") }, QDir::Dirs | QDir::NoDotAndDotDot);
        return folders.size() == 1 ? QDir(root).absoluteFilePath(folders.first()) : QString();
    }

private:
    int m_fd = -1;
    int m_watch = -1;
};
