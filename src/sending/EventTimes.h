#pragma once

// Input events' own times on a window's clock. An event carries the time its device reported
// it (an X server's milliseconds); it reaches the window some time later, and more or less late
// from one event to the next. The offset between the two time bases is taken as the smallest
// seen (receipt time less event time): the event delivered soonest. So an event delivered late
// keeps its own time, and a key held for 60 ms is 60 ms long however late its release arrives.

#include <cstdint>
#include <optional>

namespace sending {

class EventTimes
{
public:
    // An event seemingly this much later than the soonest one is no late event: the device's
    // time base has moved (a wrap of the X server's 32-bit milliseconds), and the offset is taken
    // afresh from it.
    static constexpr double RebaseMs = 10000;

    // The time on the clock of an event stamped eventMs (0: not stamped) and received at nowMs;
    // never later than nowMs.
    double toClock(std::uint64_t eventMs, double nowMs)
    {
        if (eventMs == 0)
            return nowMs;
        const double offsetMs = nowMs - double(eventMs);
        if (!m_offsetMs || offsetMs < *m_offsetMs || offsetMs > *m_offsetMs + RebaseMs)
            m_offsetMs = offsetMs;
        return double(eventMs) + *m_offsetMs;
    }

private:
    std::optional<double> m_offsetMs;
};

} // namespace sending
