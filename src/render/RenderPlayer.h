#pragma once

#include "platform/Clock.h"
#include "platform/EventPump.h"
#include "platform/Services.h"
#include "platform/SoundPlayer.h"
#include "platform/SystemServices.h"
#include "platform/Timeline.h"
#include "sound/EdgeShaper.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <vector>

namespace render {

// Where rendered samples go: mono, 16-bit signed, at the render's sample rate.
class SampleSink
{
public:
    virtual ~SampleSink() = default;
    virtual void write(const std::int16_t *samples, std::size_t count) = 0;
    // count samples of digital silence.
    virtual void writeSilence(std::size_t count) = 0;
    // The samples go nowhere: no stage need make them.
    virtual bool discards() const { return false; }
};

// Keeps nothing: a render that only learns what a transmission writes into the editor.
class NullSink : public SampleSink
{
public:
    void write(const std::int16_t *, std::size_t) override {}
    void writeSilence(std::size_t) override {}
    bool discards() const override { return true; }
};

// A tone the render cannot place: another sample rate than the file's, or not a PCM image.
class ToneError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The sound player, output volume, clock and event pump of a render. The rhythm is a cursor on
// the file's sample clock: a synchronous play appends the tone's samples at the cursor and moves
// it by the tone's length, a sleep appends silence and moves it by the sleep's length. Nothing
// waits in real time, and the clock the keyer and the transmission read is the cursor, so the
// same code that plays a transmission live writes it here sample for sample.
//
// The cursor is the live player's (platform::Timeline), in a run that never breaks: a sleep of ms
// moves it by ms × rate exactly, and the file holds the samples up to the frame it stands in, so
// waits of fractional sample lengths add up without drift.
//
// Samples are what the live player makes of a tone: 8-bit (u - 128) / 128 or 16-bit s / 32768,
// times the left volume word / 65535 (the program sets both words alike), as 16-bit samples.
// Through a processor the tone goes in at full scale and the volume applies to what comes out.
// Messages are not processed by the render itself; the hook runs in their place (progress,
// cancellation) and may throw to end the render. A pause is written in pieces of at most a
// quarter second of sound with the hook run between them, so that a pause of hours can be
// stopped and shows its progress.
class RenderPlayer : public platform::SoundPlayer,
                     public platform::OutputVolume,
                     public platform::Clock,
                     public platform::EventPump,
                     public platform::Beep
{
public:
    RenderPlayer(SampleSink &sink, std::uint32_t rateHz, std::int64_t timeOfDayBaseMs);

    // SoundPlayer. Every play places its tone once at the cursor: a file has no sound that goes
    // on after the call, so asynchronous and looping plays sound like a synchronous one.
    void play(const std::uint8_t *image, std::size_t size, platform::PlayMode mode) override;
    void stop() override {}
    // With a processor every sample passes it, the silence between tones too, as the live
    // player's stream does: the same samples for the same processor, its frames counted from
    // the sample it was put in front of. A sink that discards its samples is spared it.
    void setProcessor(std::shared_ptr<platform::StreamProcessor> processor) override
    {
        m_processor = m_sink.discards() ? nullptr : std::move(processor);
        m_processorFrom = m_samples;
    }

    // OutputVolume
    std::uint32_t volume() const override { return m_volume; }
    void setVolume(std::uint32_t leftRight) override { m_volume = leftRight; }
    bool hasLeftRight() const override { return true; }

    // Clock: the cursor's time, and the time of day the render started at plus that.
    double nowMs() const override;
    std::int64_t timeOfDayMs() const override;
    void sleep(std::int32_t ms) override;
    void sleepFor(double ms) override;

    // EventPump: both run the hook.
    void processEvents() override;
    void waitForEvents(int timeoutMs) override;

    // Beep: the system's alert is no part of a transmission's sound.
    void beep() override {}

    // Runs in place of processing messages, and between the pieces of a long pause.
    void setHook(std::function<void()> hook) { m_hook = std::move(hook); }

    // The samples the whole render will hold, once a first pass has measured them (0: not
    // known), and how far this pass has come through them in percent (-1 while not known).
    void setPlannedSamples(std::uint64_t samples) { m_planned = samples; }
    int plannedPercent() const;

    std::uint32_t rateHz() const { return m_rateHz; }
    // Samples written so far.
    std::uint64_t samples() const { return m_samples; }
    std::uint64_t tones() const { return m_tones; }

private:
    static std::int16_t toSample(float value, float gain);
    void silenceTo(std::uint64_t end);
    bool processing() const { return m_processor != nullptr; }
    // The processor's output for m_processed, written as samples.
    void writeProcessed();

    SampleSink &m_sink;
    std::uint32_t m_rateHz;
    std::int64_t m_timeOfDayBaseMs;
    std::uint32_t m_volume = 0xFFFFFFFFu;
    platform::Timeline m_timeline;
    std::uint64_t m_samples = 0;
    std::uint64_t m_tones = 0;
    std::uint64_t m_planned = 0;
    std::vector<std::int16_t> m_buffer;
    std::vector<float> m_processed;
    std::shared_ptr<platform::StreamProcessor> m_processor;
    std::uint64_t m_processorFrom = 0; // the sample the processor's frame 0 stands at
    std::array<std::int16_t, 256> m_table8{};
    std::uint32_t m_table8Volume = 0;
    bool m_table8Valid = false;
    std::function<void()> m_hook;
};

// Puts the render's player (behind an edge shaper, as the live one), volume, clock, pump and
// beep into the registry for the lifetime of
// the object, with a random generator that reseeds from the render's clock, and the previous
// services back afterwards.
class ScopedRenderServices
{
public:
    explicit ScopedRenderServices(RenderPlayer &player);
    ~ScopedRenderServices();
    ScopedRenderServices(const ScopedRenderServices &) = delete;
    ScopedRenderServices &operator=(const ScopedRenderServices &) = delete;

private:
    platform::Services m_saved;
    platform::XoshiroRandom m_random;
    sound::EdgeShaper m_edges; // in front of the player: the keyer's edges, as live
};

} // namespace render
