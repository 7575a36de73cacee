#pragma once

#include <QStringList>

// Which candidate address of the current item is being tried, and whether its attempt is running
// or has failed and waits to be judged. A live or radio item may try its first address twice.
class AttemptState
{
public:
    void reset(const QStringList &candidates, bool retryFirst);

    // The open call of an attempt is about to be issued / a new attempt starts.
    void begin() { m_active = true; }
    void clear() { m_active = m_failed = false; }
    // The attempt was judged sound after all.
    void markSound()
    {
        m_failed = false;
        m_active = true;
    }

    // Takes a failure of the running attempt: false when none is running (not yet issued, or a
    // failure was already taken), so each attempt fails at most once.
    bool markFailed();

    // Judges a failed attempt: true when another one should run (the same first address once
    // more, or the next address), false when every candidate has been tried.
    bool nextAttempt(const QString &kind);

    const QStringList &candidates() const { return m_candidates; }
    qsizetype index() const { return m_index; }
    QString currentUrl() const { return m_candidates.value(m_index); }
    bool isActive() const { return m_active; }
    bool isFailed() const { return m_failed; }
    bool retryFirst() const { return m_retryFirst; }
    bool firstRetried() const { return m_firstRetried; }

private:
    QStringList m_candidates;
    qsizetype m_index = 0;
    bool m_active = false;
    bool m_failed = false;
    bool m_retryFirst = false;
    bool m_firstRetried = false;
};
