#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace platform {

// What a player needs from a RIFF/WAVE image: a PCM mono tone, 8-bit unsigned or 16-bit signed
// little-endian, at 44100 or 96000 samples per second.
struct WaveTone
{
    std::uint32_t sampleRateHz = 0;
    std::uint16_t bitsPerSample = 0;
    const std::uint8_t *samples = nullptr; // inside the image
    std::size_t frameCount = 0;            // whole samples of the data chunk that the image holds

    double durationMs() const { return 1000.0 * double(frameCount) / double(sampleRateHz); }
    // Sample k as the players hear it, -1..1: 8-bit (u - 128) / 128, 16-bit s / 32768.
    float sampleAt(std::size_t k) const
    {
        if (bitsPerSample == 8)
            return float(int(samples[k]) - 128) / 128.0f;
        return float(std::int16_t(std::uint16_t(samples[2 * k] | (samples[2 * k + 1] << 8)))) /
               32768.0f;
    }
};

// Reads the header of a complete image of `size` bytes; nothing is read beyond `size`. The data
// chunk's length is clipped to what the image holds. Empty for anything else than the formats
// above.
std::optional<WaveTone> parseWaveImage(const std::uint8_t *image, std::size_t size);

} // namespace platform
