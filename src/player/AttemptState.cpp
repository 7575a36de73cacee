/*
 * Steps through the candidate addresses: markFailed() turns a running attempt into a failed one,
 * and nextAttempt() consumes that failure, so begin() must come before another can be taken.
 */
#include "player/AttemptState.h"

#include "player/PlaybackMessages.h"

void AttemptState::reset(const QStringList &candidates, bool retryFirst)
{
    m_candidates = candidates;
    m_index = 0;
    m_retryFirst = retryFirst;
    m_firstRetried = false;
    m_active = false;
    m_failed = false;
}

bool AttemptState::markFailed()
{
    if (!m_active)
        return false;
    m_active = false;
    m_failed = true;
    return true;
}

bool AttemptState::nextAttempt(const QString &kind)
{
    if (!m_failed)
        return false;
    m_failed = false;
    // With two candidates and a kind that allows it, the attempts use index 0, 0, 1.
    if (m_retryFirst && m_index == 0 && !m_firstRetried && allowsSecondTry(kind)) {
        m_firstRetried = true;
        return true;
    }
    if (m_index + 1 < m_candidates.size()) {
        ++m_index;
        return true;
    }
    return false;
}
