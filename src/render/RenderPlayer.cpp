/*
 * Plays a transmission into a sample sink instead of a sound device. A tone or a sleep first moves
 * the timeline, then samples are written until m_samples has caught up with it, so the time that
 * callers read follows from the length of the sound and not from real time. ScopedRenderServices
 * puts the player into the platform's registry, where code that asks for sound, volume or clock
 * finds it. The hook runs in the event calls and between the pieces of a long silence.
 */
#include "render/RenderPlayer.h"

#include "platform/WaveImage.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace render {

// A sample of the live player's float stream (-1..1, times the gain) as a 16-bit sample.
std::int16_t RenderPlayer::toSample(float value, float gain)
{
    // Full scale is 32768, one more than the largest 16-bit sample, so 1.0 at full gain is clamped
    // to 32767 while -1.0 fits as -32768.
    const float scaled = std::nearbyint(value * gain * 32768.0f);
    return std::int16_t(std::clamp(scaled, -32768.0f, 32767.0f));
}

RenderPlayer::RenderPlayer(SampleSink &sink, std::uint32_t rateHz, std::int64_t timeOfDayBaseMs)
    : m_sink(sink), m_rateHz(rateHz), m_timeOfDayBaseMs(timeOfDayBaseMs), m_timeline(rateHz)
{
    m_timeline.follow();
}

void RenderPlayer::play(const std::uint8_t *image, std::size_t size, platform::PlayMode mode)
{
    (void)mode;
    const std::optional<platform::WaveTone> tone = platform::parseWaveImage(image, size);
    if (!tone)
        throw ToneError("not a PCM mono tone image");
    if (tone->sampleRateHz != m_rateHz)
        throw ToneError("a tone at " + std::to_string(tone->sampleRateHz) + " Hz in a file at " +
                        std::to_string(m_rateHz) + " Hz");
    // A tone starts at the sample the cursor stands in.
    const std::uint64_t start = m_timeline.place(0, tone->frameCount);
    m_timeline.follow();
    silenceTo(start);
    const float gain = float(m_volume & 0xFFFFu) / 65535.0f;
    m_buffer.resize(tone->frameCount);
    const std::uint8_t *in = tone->samples;
    if (processing()) {
        m_processed.resize(tone->frameCount);
        for (std::size_t k = 0; k < tone->frameCount; ++k)
            m_processed[k] = tone->sampleAt(k);
        writeProcessed();
    } else if (tone->bitsPerSample == 8) {
        // 256 values at one volume: a table, made again when the volume changes.
        if (m_table8Volume != m_volume || !m_table8Valid) {
            // The byte 128 is silence: at full volume 0 becomes -32768, 128 becomes 0 and 255
            // becomes 32512.
            for (int u = 0; u < 256; ++u)
                m_table8[std::size_t(u)] = toSample(float(u - 128) / 128.0f, gain);
            m_table8Volume = m_volume;
            m_table8Valid = true;
        }
        for (std::size_t k = 0; k < tone->frameCount; ++k)
            m_buffer[k] = m_table8[in[k]];
    } else {
        for (std::size_t k = 0; k < tone->frameCount; ++k)
            m_buffer[k] = toSample(tone->sampleAt(k), gain);
    }
    // With a processor, writeProcessed has already passed the tone to the sink.
    if (!processing())
        m_sink.write(m_buffer.data(), m_buffer.size());
    m_samples += tone->frameCount;
    ++m_tones;
}

void RenderPlayer::writeProcessed()
{
    // m_samples must still be the position of the block's first sample here, so callers add the
    // block's length only afterwards. A processor set at sample 1000 gets frame 500 for a block
    // that starts at 1500.
    m_processor->process(m_processed.data(), m_processed.size(), m_samples - m_processorFrom);
    // The volume applies to what the processor puts out, as live.
    const float gain = float(m_volume & 0xFFFFu) / 65535.0f;
    m_buffer.resize(m_processed.size());
    for (std::size_t k = 0; k < m_processed.size(); ++k)
        m_buffer[k] = toSample(m_processed[k], gain);
    m_sink.write(m_buffer.data(), m_buffer.size());
}

double RenderPlayer::nowMs() const
{
    return m_timeline.ms();
}

std::int64_t RenderPlayer::timeOfDayMs() const
{
    return m_timeOfDayBaseMs + std::int64_t(m_timeline.milliFrames() / m_rateHz);
}

void RenderPlayer::sleep(std::int32_t ms)
{
    sleepFor(ms);
}

void RenderPlayer::sleepFor(double ms)
{
    if (!(ms > 0))
        return;
    // The whole wait is on the clock before its silence is written, so a hook run between the
    // pieces already reads the time at its end.
    m_timeline.advance(ms);
    silenceTo(m_timeline.frame());
}

void RenderPlayer::silenceTo(std::uint64_t end)
{
    // At 44100 Hz a piece is 11025 samples: a gap of 30000 is written as 11025, 11025 and 7950,
    // with the hook run twice. The minimum of 1 keeps the loop moving at rates below 4.
    const std::uint64_t piece = std::max<std::uint64_t>(m_rateHz / 4, 1);
    while (m_samples < end) {
        const std::uint64_t count = std::min(piece, end - m_samples);
        if (processing()) {
            m_processed.assign(std::size_t(count), 0.0f);
            writeProcessed();
        } else {
            m_sink.writeSilence(std::size_t(count));
        }
        m_samples += count;
        if (m_samples < end && m_hook)
            m_hook();
    }
}

int RenderPlayer::plannedPercent() const
{
    if (m_planned == 0)
        return -1;
    return int(std::min<std::uint64_t>(m_samples, m_planned) * 100 / m_planned);
}

void RenderPlayer::processEvents()
{
    if (m_hook)
        m_hook();
}

void RenderPlayer::waitForEvents(int timeoutMs)
{
    (void)timeoutMs;
    if (m_hook)
        m_hook();
}

ScopedRenderServices::ScopedRenderServices(RenderPlayer &player)
    : m_saved(platform::services()), m_random(player), m_edges(player)
{
    m_random.randomize();
    platform::Services &services = platform::services();
    services.sound = &m_edges;
    services.volume = &player;
    services.clock = &player;
    services.pump = &player;
    services.beep = &player;
    services.random = &m_random;
}

ScopedRenderServices::~ScopedRenderServices()
{
    platform::services() = m_saved;
}

} // namespace render
