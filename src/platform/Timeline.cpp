#include "platform/Timeline.h"

#include <algorithm>
#include <cmath>

namespace platform {

std::uint64_t Timeline::framesIn(double ms) const
{
    if (ms <= 0)
        return 0;
    return std::uint64_t(std::floor(ms * double(m_rateHz) / 1000.0));
}

std::uint64_t Timeline::place(std::uint64_t earliestFrame, std::uint64_t frames)
{
    // A cursor that fell behind what can still be written (the program's work between took
    // longer than the wait) starts the run afresh.
    if (!m_running || frame() < earliestFrame)
        m_milliFrames = earliestFrame * 1000;
    const std::uint64_t start = frame();
    m_milliFrames += frames * 1000;
    m_running = false;
    return start;
}

double Timeline::creditWait(double ms, double nowMs, double leadMs)
{
    if (!m_running || ms <= 0)
        return 0;
    advance(ms);
    // The caller wakes when the next tone must be written: its lead ahead of the cursor.
    const double blockMs = this->ms() - nowMs - leadMs;
    return std::clamp(ms - blockMs, 0.0, ms);
}

void Timeline::advance(double ms)
{
    if (ms > 0)
        m_milliFrames += std::uint64_t(std::llround(ms * double(m_rateHz)));
}

} // namespace platform
