#pragma once

#include "platform/Clock.h"

#include <vector>

namespace platform::testing {

// A clock that only moves when someone sleeps or a synchronous tone "plays".
class VirtualClock : public Clock
{
public:
    double nowMs() const override { return m_nowMs; }
    std::int64_t timeOfDayMs() const override { return m_timeOfDayBaseMs + std::int64_t(m_nowMs); }
    void sleep(std::int32_t ms) override;
    void sleepFor(double ms) override;

    void advance(double ms) { m_nowMs += ms; }
    void setTimeOfDayBase(std::int64_t ms) { m_timeOfDayBaseMs = ms; }

    // Every whole-millisecond sleep asked for, in order, as given (also the ones of 0 or less);
    // fractional ones (sleepFor) are not listed.
    const auto &sleeps() const { return m_sleeps; }

private:
    double m_nowMs = 0;
    std::int64_t m_timeOfDayBaseMs = 12 * 3600 * 1000;
    std::vector<std::int32_t> m_sleeps;
};

} // namespace platform::testing
