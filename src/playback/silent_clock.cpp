/*
 * The clock adds the time run since the last start or resume to the milliseconds banked before it.
 */
#include "playback/silent_clock.h"

void SilentClock::start(qint64 fromMs)
{
    m_beforePauseMs = fromMs;
    m_paused = false;
    m_runningFor.start();
}

void SilentClock::pause()
{
    if (m_paused)
        return;
    m_beforePauseMs += m_runningFor.elapsed();
    m_paused = true;
}

void SilentClock::resume()
{
    if (!m_paused)
        return;
    m_paused = false;
    m_runningFor.start();
}

qint64 SilentClock::elapsedMs() const
{
    // Before any start the timer is invalid, so the banked value is read.
    if (m_paused || !m_runningFor.isValid())
        return m_beforePauseMs;
    return m_beforePauseMs + m_runningFor.elapsed();
}
