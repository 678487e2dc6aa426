/*
 * Finds the samples of a RIFF/WAVE image by walking its chunks from byte 12: the format chunk sets
 * the frame size, and the data chunk ends the walk. The result points into the image, so the image
 * must outlive it.
 */
#include "platform/WaveImage.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

std::uint16_t getLe16(const std::uint8_t *p)
{
    return std::uint16_t(p[0] | (p[1] << 8));
}

std::uint32_t getLe32(const std::uint8_t *p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}

bool isId(const std::uint8_t *p, const char *id)
{
    return std::memcmp(p, id, 4) == 0;
}

} // namespace

std::optional<WaveTone> parseWaveImage(const std::uint8_t *image, std::size_t size)
{
    if (!image || size < 12 || !isId(image, "RIFF") || !isId(image + 8, "WAVE"))
        return std::nullopt;
    WaveTone tone;
    std::size_t blockAlign = 0;
    std::size_t pos = 12;
    // pos never passes size, so the subtraction cannot wrap.
    while (size - pos >= 8) {
        const std::uint8_t *id = image + pos;
        const std::uint32_t chunkSize = getLe32(image + pos + 4);
        pos += 8;
        const std::size_t available = size - pos;
        if (isId(id, "fmt ")) {
            if (chunkSize < 16 || available < 16)
                return std::nullopt;
            const std::uint8_t *f = image + pos;
            const std::uint16_t formatTag = getLe16(f);
            const std::uint16_t channels = getLe16(f + 2);
            tone.sampleRateHz = getLe32(f + 4);
            blockAlign = getLe16(f + 12);
            tone.bitsPerSample = getLe16(f + 14);
            if (formatTag != 1 || channels != 1 ||
                (tone.sampleRateHz != 44100 && tone.sampleRateHz != 96000) ||
                (tone.bitsPerSample != 8 && tone.bitsPerSample != 16) ||
                blockAlign != tone.bitsPerSample / 8u)
                return std::nullopt;
        } else if (isId(id, "data")) {
            // Still 0 when no format chunk came before the data.
            if (blockAlign == 0)
                return std::nullopt;
            tone.samples = image + pos;
            // A size beyond the image is cut to the bytes present, and a partial last frame is
            // dropped: 5 bytes of 16-bit samples give 2 frames.
            tone.frameCount = std::min<std::size_t>(chunkSize, available) / blockAlign;
            return tone;
        }
        // Chunks are padded to an even length.
        const std::uint64_t skip = std::uint64_t(chunkSize) + (chunkSize & 1u);
        // The sum is 64-bit because a size of 0xFFFFFFFF plus its pad byte would wrap to 0 in 32
        // bits.
        if (skip > available)
            return std::nullopt;
        pos += std::size_t(skip);
    }
    return std::nullopt;
}

} // namespace platform
