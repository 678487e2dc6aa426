#include "sound/EdgeShaper.h"

#include "platform/WaveImage.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace sound {

namespace {

void scaleSample(std::uint8_t *samples, std::uint16_t bitsPerSample, std::size_t k, double gain)
{
    if (bitsPerSample == 8) {
        const double v = double(int(samples[k]) - 128) * gain;
        samples[k] = std::uint8_t(std::clamp<long>(std::lround(v) + 128, 0, 255));
        return;
    }
    std::uint8_t *p = samples + 2 * k;
    const double v = double(std::int16_t(std::uint16_t(p[0] | (p[1] << 8)))) * gain;
    const auto s = std::uint16_t(std::int16_t(std::clamp<long>(std::lround(v), -32768, 32767)));
    p[0] = std::uint8_t(s & 0xFF);
    p[1] = std::uint8_t(s >> 8);
}

} // namespace

void shapeEdges(std::uint8_t *samples, std::uint16_t bitsPerSample, std::size_t frames,
                double edgeFrames)
{
    edgeFrames = std::min(edgeFrames, double(frames) / 2);
    if (edgeFrames <= 0)
        return;
    // The gain at a distance of x frames from the tone's nearer end.
    const auto gain = [edgeFrames](double x) {
        return 0.5 * (1 - std::cos(std::numbers::pi * std::min(x, edgeFrames) / edgeFrames));
    };
    const auto ramp = std::size_t(std::ceil(edgeFrames));
    for (std::size_t n = 0; n < ramp && n < frames; ++n) {
        scaleSample(samples, bitsPerSample, n, gain(double(n)));
        scaleSample(samples, bitsPerSample, frames - 1 - n, gain(double(n + 1)));
    }
}

void EdgeShaper::play(const std::uint8_t *image, std::size_t size, platform::PlayMode mode)
{
    const std::optional<platform::WaveTone> tone =
        m_edgeMs > 0 ? platform::parseWaveImage(image, size) : std::nullopt;
    if (!tone)
        return m_player.play(image, size, mode);
    m_image.assign(image, image + size);
    std::uint8_t *samples = m_image.data() + (tone->samples - image);
    shapeEdges(samples, tone->bitsPerSample, tone->frameCount,
               m_edgeMs * double(tone->sampleRateHz) / 1000.0);
    m_player.play(m_image.data(), m_image.size(), mode);
}

} // namespace sound
