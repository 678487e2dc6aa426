#pragma once

#include <cstdint>

namespace platform {

// Time and blocking sleep. Tests replace it with a virtual clock.
class Clock
{
public:
    virtual ~Clock() = default;
    // Monotonic milliseconds, for timelines.
    virtual double nowMs() const = 0;
    // Milliseconds since local midnight, for reseeding the random generator.
    virtual std::int64_t timeOfDayMs() const = 0;
    // Blocks the calling thread; 0 or less returns at once. The wait counts on the sound's
    // timeline (SoundPlayer::takeWaitCredit). The system clock keeps the windows painted during
    // a long wait, and a stop or a close request ends it early (see SystemClock).
    virtual void sleep(std::int32_t ms) = 0;
    // A wait of a fractional length, as sleep() otherwise (rhythms whose gaps are no whole
    // milliseconds).
    virtual void sleepFor(double ms) = 0;
};

} // namespace platform
