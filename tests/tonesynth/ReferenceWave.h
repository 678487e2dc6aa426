#pragma once

#include "tonesynth/ToneSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

// A plain, sample-by-sample build of the wave image, written straight from the rules of the
// synthesis: one sample at a time, the period length worked out at every period end with
// extended-precision products, no caching. The component's fast path must give the same bytes.
// Noise is not covered (it has no fast path). With a limit, only the first that many data bytes
// are synthesised (the rest stays zero).
inline std::vector<std::uint8_t>
ReferenceWaveImage(std::int16_t frequency, std::int16_t duration, TTSWave wave,
                   TTSResolution resolution, TTSQuality quality,
                   std::int64_t limit = std::numeric_limits<std::int64_t>::max())
{
    const bool eight = resolution == ts8Bit;
    const std::int64_t bps = eight ? 1 : 2;
    const long double floorLevel = eight ? 0 : -32767;
    const long double span = eight ? 255 : 65534;
    const long double sineOffset = eight ? 1 : 0;
    const std::int32_t top = eight ? 255 : 32767;
    const std::int64_t k = quality == tsHiQ ? 960 : 441;
    const std::int64_t d = bps * duration * k / 10;

    std::vector<std::uint8_t> image(std::size_t(44 + d + 4), 0);
    MakeWaveHeader(image.data(), 1, std::uint16_t(bps * 8), std::uint32_t(k * 100),
                   std::uint32_t(d));
    std::uint8_t *data = image.data() + 44;

    const double P = double((long double)(k * 100) / frequency);
    std::int64_t L = std::int64_t(truncl(P));
    std::int64_t half = L / 2;
    const long double twoPi = 6.283185307179586476925286766559005768L;
    double w = 0;
    double level = 0;
    double step = 0;
    if (wave == tsSine)
        w = double(twoPi / L);
    if (wave == tsTriangle) {
        level = double(floorLevel);
        step = double(span / half);
    }
    if (wave == tsSawtooth) {
        level = double(floorLevel);
        step = double(span / L);
    }

    std::int64_t i = 0;
    std::int64_t j = 0;
    std::int64_t n = 1;
    while (i < d && i < limit) {
        std::int64_t v = 0;
        switch (wave) {
        case tsSine:
            v = std::int64_t(truncl((sinl(j * (long double)w) + sineOffset) / 2 * span));
            break;
        case tsSquare:
            v = j < half ? std::int64_t(floorLevel) : top;
            break;
        case tsTriangle:
            v = std::int64_t(truncl(level));
            if (v > top)
                v = top;
            if (j < half)
                level = double((long double)level + step);
            else
                level = double((long double)level - step);
            break;
        case tsSawtooth:
            v = std::int64_t(truncl(level));
            level = double((long double)level + step);
            break;
        case tsNoise:
            break;
        }
        if (eight) {
            data[i] = std::uint8_t(v);
            i += 1;
        } else {
            const auto word = std::uint16_t(std::uint64_t(v));
            data[i] = std::uint8_t(word & 0xFF);
            data[i + 1] = std::uint8_t(word >> 8);
            i += 2;
        }
        j += 1;
        if (j == L) {
            j = 0;
            if (wave != tsSine)
                level = double(floorLevel);
            n += 1;
            const long double previousEnd = truncl((n - 1) * (long double)P);
            L = std::int64_t(truncl(n * (long double)P - previousEnd));
            half = L / 2;
        }
    }
    return image;
}
