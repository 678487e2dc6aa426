#pragma once

#include "platform/Clock.h"
#include "platform/EventPump.h"
#include "platform/Random.h"

namespace platform {

class SystemClock : public Clock
{
public:
    double nowMs() const override;
    std::int64_t timeOfDayMs() const override;
    void sleep(std::int32_t ms) override;
};

// xoshiro256** (fast, 2^256 - 1 period, passes the usual statistical batteries) with an unbiased
// bounded draw: multiply-and-shift, rejecting the few products whose low word falls in the short
// bucket, so no modulo bias and almost never a division.
class XoshiroRandom : public Random
{
public:
    explicit XoshiroRandom(const Clock &clock) : m_clock(clock) {}
    std::uint32_t random(std::uint32_t n) override { return draw(n); }
    void fill(std::uint32_t n, std::uint32_t *out, std::size_t count) override;
    void seed(std::uint64_t value) override;
    void randomize() override;

private:
    // Maps 32 random bits onto 0..n-1 (n > 0), redrawing in the rare short-bucket case.
    std::uint32_t bound(std::uint32_t bits, std::uint32_t n)
    {
        std::uint64_t m = std::uint64_t(bits) * n;
        if (std::uint32_t(m) < n) {
            const std::uint32_t threshold = std::uint32_t(-n) % n;
            while (std::uint32_t(m) < threshold)
                m = std::uint64_t(std::uint32_t(next64() >> 32)) * n;
        }
        return std::uint32_t(m >> 32);
    }
    std::uint32_t draw(std::uint32_t n)
    {
        return n == 0 ? 0 : bound(std::uint32_t(next64() >> 32), n);
    }

    static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    std::uint64_t next64()
    {
        const std::uint64_t result = rotl(m_state[1] * 5, 7) * 9;
        const std::uint64_t t = m_state[1] << 17;
        m_state[2] ^= m_state[0];
        m_state[3] ^= m_state[1];
        m_state[1] ^= m_state[2];
        m_state[0] ^= m_state[3];
        m_state[2] ^= t;
        m_state[3] = rotl(m_state[3], 45);
        return result;
    }

    const Clock &m_clock;
    std::uint64_t m_state[4] = {0x9E3779B97F4A7C15u, 0xBF58476D1CE4E5B9u, 0x94D049BB133111EBu,
                                0x2545F4914F6CDD1Du};
};

// Qt's event loop of the calling thread.
class QtEventPump : public EventPump
{
public:
    void processEvents() override;
    void waitForEvents(int timeoutMs) override;
};

} // namespace platform
