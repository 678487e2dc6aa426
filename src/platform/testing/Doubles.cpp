/*
 * Lets rhythm code run on virtual time: waits and synchronous plays move a shared clock forward
 * instead of blocking. The clock asks the registered player how much of a wait is already covered,
 * the player answers from its timeline, and the pump breaks that timeline. They reach each other
 * through services(), so the set must be installed first.
 */
#include "platform/testing/Doubles.h"

#include <cmath>

namespace platform::testing {

namespace {
std::uint32_t le32(const std::uint8_t *p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}
std::uint16_t le16(const std::uint8_t *p)
{
    return std::uint16_t(p[0] | p[1] << 8);
}
} // namespace

void VirtualClock::sleep(std::int32_t ms)
{
    // Recorded before the check, so zero and negative waits show up too; sleepFor() records
    // nothing.
    m_sleeps.push_back(ms);
    if (ms <= 0)
        return;
    double waitMs = ms;
    if (SoundPlayer *sound = services().sound)
        waitMs -= sound->takeWaitCredit(waitMs);
    m_nowMs += waitMs;
}

void VirtualClock::sleepFor(double ms)
{
    if (!(ms > 0))
        return;
    double waitMs = ms;
    if (SoundPlayer *sound = services().sound)
        waitMs -= sound->takeWaitCredit(waitMs);
    m_nowMs += waitMs;
}

void FakeVolume::setVolume(std::uint32_t leftRight)
{
    m_volume = leftRight;
    m_history.push_back(leftRight);
}

void RecordingSoundPlayer::play(const std::uint8_t *image, std::size_t size, PlayMode mode)
{
    PlayedTone tone;
    tone.startMs = m_clock.nowMs();
    tone.mode = mode;
    tone.volume = m_volume.volume();
    tone.image.assign(image, image + size);
    // Fields are read at fixed offsets, without walking the chunks. A shorter image is still
    // recorded, with zero format and duration.
    if (size >= 44) {
        tone.channels = le16(image + 22);
        tone.sampleRate = le32(image + 24);
        tone.bitsPerSample = le16(image + 34);
        tone.dataSize = le32(image + 40);
        const std::uint32_t bytesPerSecond = le32(image + 28);
        if (bytesPerSecond > 0)
            tone.durationMs = 1000.0 * tone.dataSize / bytesPerSecond;
    }
    tone.heardMs = tone.startMs;
    if (m_leadMs > 0) {
        const std::uint64_t frames = std::uint64_t(std::llround(tone.durationMs * 1000.0));
        // With a lead of 20, a 60 ms tone played at 0 sounds from 20 to 80. A 60 ms wait then
        // blocks for 40, to 120, and the next tone lands at 140.
        const std::uint64_t start =
            m_timeline.place(m_timeline.framesIn(tone.startMs + m_leadMs), frames);
        tone.heardMs = double(start) / 1000.0;
    }
    if (mode == PlayMode::Sync) {
        m_clock.advance(tone.heardMs + tone.durationMs - tone.startMs);
        if (m_leadMs > 0)
            m_timeline.follow();
    }
    m_played.push_back(std::move(tone));
}

double RecordingSoundPlayer::takeWaitCredit(double ms)
{
    return m_timeline.creditWait(ms, m_clock.nowMs(), m_leadMs);
}

void RecordingSoundPlayer::breakTimeline()
{
    ++m_breaks;
    m_timeline.breakRun();
}

void ScriptedPump::processEvents()
{
    ++m_calls;
    auto [first, last] = m_actions.equal_range(m_calls);
    // Copied first, so an action that schedules another for this same call does not extend the
    // loop.
    std::vector<std::function<void()>> due;
    for (auto it = first; it != last; ++it)
        due.push_back(it->second);
    for (auto &action : due)
        action();
    if (m_everyCall)
        m_everyCall();
}

void ScriptedPump::waitForEvents(int)
{
    ++m_waits;
    if (SoundPlayer *sound = services().sound)
        sound->breakTimeline();
    processEvents();
}

void ScriptedPump::idle(VirtualClock &clock, double ms)
{
    if (SoundPlayer *sound = services().sound)
        sound->breakTimeline();
    clock.advance(ms);
}

TestServices::TestServices() : m_saved(services())
{
    Services &s = services();
    s.sound = &sound;
    s.volume = &volume;
    s.clock = &clock;
    s.random = &random;
    s.pump = &pump;
    s.beep = &beep;
}

TestServices::~TestServices()
{
    // Runs before the members are destroyed, so the registry never points at dead doubles.
    services() = m_saved;
}

} // namespace platform::testing
