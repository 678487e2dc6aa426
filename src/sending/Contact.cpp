/*
 * Holds a contact's change back in a single waiting record, which report() opens and updates and
 * settle() closes, either moving the settled state or dropping the change as bounce.
 */
#include "sending/Contact.h"

namespace sending {

void Debouncer::report(double atMs, bool down)
{
    if (!m_waiting) {
        if (down != m_down)
            m_waiting = Waiting{atMs, atMs, down, m_holdMs};
        return;
    }
    // sinceMs is left alone: with a 5 ms hold, down at 100, up at 102 and down at 103 settles at
    // 108, stamped 100.
    if (down != m_waiting->down) {
        m_waiting->lastMs = atMs;
        m_waiting->down = down;
    }
}

std::optional<KeyChange> Debouncer::settle(double nowMs)
{
    if (!m_waiting || nowMs < m_waiting->lastMs + m_waiting->holdMs)
        return std::nullopt;
    const Waiting waiting = *m_waiting;
    m_waiting.reset();
    if (waiting.down == m_down)
        return std::nullopt; // back where it was: bounce
    m_down = waiting.down;
    return KeyChange{waiting.sinceMs, waiting.down};
}

std::optional<double> Debouncer::waitingSinceMs() const
{
    if (!m_waiting)
        return std::nullopt;
    return m_waiting->sinceMs;
}

std::optional<double> Debouncer::settlesAtMs() const
{
    if (!m_waiting)
        return std::nullopt;
    return m_waiting->lastMs + m_waiting->holdMs;
}

} // namespace sending
