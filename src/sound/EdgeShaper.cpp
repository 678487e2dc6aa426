/*
 * Gives tones raised-cosine edges before another player sounds them. An image handed to play is
 * parsed, copied, shaped in the copy and passed on; one that does not parse, or any image while
 * the edge is 0, goes through as it came. A key's tone has no image here, so it only carries the
 * ramp length along.
 */
#include "sound/EdgeShaper.h"

#include "platform/WaveImage.h"
#include "sound/Rhythm.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace sound {

namespace {

void scaleSample(std::uint8_t *samples, std::uint16_t bitsPerSample, std::size_t k, double gain)
{
    // 8-bit silence is 128, so the gain acts on the distance from it: gain 0 gives 128, not 0.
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
                double padFrames, double rampFrames)
{
    const double half = double(frames) / 2;
    // With 100 frames, a pad of 20 and a ramp of 40, the scale is 50/60, giving about 16.7 and
    // 33.3.
    const double scale = padFrames + rampFrames > half ? half / (padFrames + rampFrames) : 1.0;
    padFrames = std::max(0.0, padFrames * scale);
    rampFrames = std::max(0.0, rampFrames * scale);
    if (padFrames + rampFrames <= 0)
        return;
    // The gain of a sample whose centre lies x frames from the tone's nearer end.
    const auto gain = [padFrames, rampFrames](double x) {
        if (x <= padFrames)
            return 0.0;
        if (x >= padFrames + rampFrames)
            return 1.0;
        return 0.5 * (1 - std::cos(std::numbers::pi * (x - padFrames) / rampFrames));
    };
    const auto shaped = std::min(frames, std::size_t(std::ceil(padFrames + rampFrames)));
    for (std::size_t n = 0; n < shaped; ++n) {
        const double g = gain(double(n) + 0.5);
        scaleSample(samples, bitsPerSample, n, g);
        // Skips a mirrored frame that the front pass covers, which would otherwise be scaled
        // twice: of 5 frames with shaped 3, frame 2 mirrors itself.
        if (frames - 1 - n >= shaped)
            scaleSample(samples, bitsPerSample, frames - 1 - n, g);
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
    const double framesPerMs = double(tone->sampleRateHz) / 1000.0;
    const double rampMs = sound::rampMs(m_edgeMs);
    // An edge of 5 ms has a ramp of about 8.47 ms and 9 ms extra, so the pad is about 0.27 ms and
    // half amplitude falls 4.5 ms from the end.
    const double padMs = (double(toneExtraMs(m_edgeMs)) - rampMs) / 2;
    shapeEdges(samples, tone->bitsPerSample, tone->frameCount, padMs * framesPerMs,
               rampMs * framesPerMs);
    m_player.play(m_image.data(), m_image.size(), mode);
}

void EdgeShaper::keyDown(const platform::KeyTone &tone)
{
    platform::KeyTone shaped = tone;
    shaped.rampMs = m_edgeMs > 0 ? rampMs(m_edgeMs) : 0;
    m_player.keyDown(shaped);
}

} // namespace sound
