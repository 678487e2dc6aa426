#pragma once

// Random draws of one seeded generator, the same on every standard library (the library's
// distributions may differ between libraries, and a stream made of them must not): uniform from
// the top 53 bits of a 64-bit Mersenne twister, normal by the ziggurat method, which on all but
// one draw in a hundred costs one number of the generator and a comparison (the band's noise
// takes a normal draw for every sample).

#include <cstdint>
#include <random>

namespace sound {

class Draws
{
public:
    explicit Draws(std::uint64_t seed) : m_engine(seed) {}

    // Uniform in [0, 1).
    double uniform() { return double(m_engine() >> 11) * 0x1.0p-53; }
    double uniform(double low, double high) { return low + (high - low) * uniform(); }
    // Normal, mean 0, variance 1.
    double normal();

private:
    double tail(bool negative);

    std::mt19937_64 m_engine;
};

} // namespace sound
