#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// The process's one pseudo-random generator (noise samples and random groups).
class Random
{
public:
    virtual ~Random() = default;
    // Uniform in 0..n-1 without modulo bias; 0 when n is 0.
    virtual std::uint32_t random(std::uint32_t n) = 0;
    // count uniform draws in 0..n-1 into out, as count calls of random(n) would give them,
    // though not necessarily the same numbers.
    virtual void fill(std::uint32_t n, std::uint32_t *out, std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i)
            out[i] = random(n);
    }
    virtual void seed(std::uint64_t value) = 0;
    // Reseeds from the clock's time of day.
    virtual void randomize() = 0;
};

} // namespace platform
