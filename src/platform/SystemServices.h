#pragma once

#include "platform/Clock.h"
#include "platform/EventPump.h"
#include "platform/Random.h"

#include <random>

namespace platform {

class SystemClock : public Clock
{
public:
    double nowMs() const override;
    std::int64_t timeOfDayMs() const override;
    void sleep(std::int32_t ms) override;
};

// Mersenne twister with an unbiased bounded draw (rejection of the short last bucket).
class MtRandom : public Random
{
public:
    explicit MtRandom(const Clock &clock) : m_clock(clock) {}
    std::uint32_t random(std::uint32_t n) override;
    void seed(std::uint64_t value) override { m_engine.seed(value); }
    void randomize() override;

private:
    const Clock &m_clock;
    std::mt19937 m_engine{5489u};
};

// Qt's event loop of the calling thread.
class QtEventPump : public EventPump
{
public:
    void processEvents() override;
    void waitForEvents(int timeoutMs) override;
};

} // namespace platform
