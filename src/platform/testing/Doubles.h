#pragma once

#include "platform/EventPump.h"
#include "platform/Services.h"
#include "platform/SoundPlayer.h"
#include "platform/SystemServices.h"
#include "platform/Timeline.h"
#include "platform/testing/VirtualClock.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace platform::testing {

// The program's output volume as a plain value; remembers every value set.
class FakeVolume : public OutputVolume
{
public:
    std::uint32_t volume() const override { return m_volume; }
    void setVolume(std::uint32_t leftRight) override;
    bool hasLeftRight() const override { return m_leftRight; }

    std::uint32_t m_volume = 0xFFFFFFFFu;
    bool m_leftRight = true;
    std::vector<std::uint32_t> m_history;
};

// One image handed to the recording player.
struct PlayedTone
{
    double startMs = 0; // virtual time the play started
    double heardMs = 0; // virtual time its first sample sounds (startMs without a lead)
    PlayMode mode = PlayMode::Sync;
    std::uint32_t sampleRate = 0;
    std::uint16_t bitsPerSample = 0;
    std::uint16_t channels = 0;
    std::uint32_t dataSize = 0;
    double durationMs = 0;           // dataSize / bytes per second
    std::uint32_t volume = 0;        // OutputVolume in force when the play started
    std::vector<std::uint8_t> image; // the whole image, copied
};

// Records every play with the virtual time it started and advances the clock by the tone's
// length for a synchronous play.
//
// With a lead set it places its tones on the live player's timeline (platform::Timeline, on a
// clock of microsecond frames): a synchronous tone is heard at the cursor when it follows a run
// of tones and waits and the cursor is still ahead of now + lead, else at now + lead, and its
// play returns when it has sounded; a wait directly after a tone counts from the tone's end
// (takeWaitCredit, which the virtual clock asks as the system clock does); breakTimeline() ends
// the run. Without a lead every tone is heard when it is played and every wait lasts as asked.
class RecordingSoundPlayer : public SoundPlayer
{
public:
    RecordingSoundPlayer(VirtualClock &clock, const OutputVolume &volume)
        : m_clock(clock), m_volume(volume)
    {}

    void play(const std::uint8_t *image, std::size_t size, PlayMode mode) override;
    void stop() override { ++m_stops; }
    double takeWaitCredit(double ms) override;
    void breakTimeline() override;
    // Keeps the processor, and notes each change: true when one was put in front, false when
    // it was taken away; the number of tones played before each change.
    void setProcessor(std::shared_ptr<StreamProcessor> processor) override
    {
        m_processorChanges.emplace_back(processor != nullptr, m_played.size());
        m_processor = std::move(processor);
    }

    // Each key tone's changes on the clock: down (with its tone) and up.
    struct KeyChange
    {
        double atMs = 0;
        bool down = false;
        KeyTone tone;
    };
    void keyDown(const KeyTone &tone) override
    {
        m_keyChanges.push_back({m_clock.nowMs(), true, tone});
    }
    void keyUp() override { m_keyChanges.push_back({m_clock.nowMs(), false, {}}); }

    std::vector<PlayedTone> m_played;
    std::vector<KeyChange> m_keyChanges;
    std::shared_ptr<StreamProcessor> m_processor;
    std::vector<std::pair<bool, std::size_t>> m_processorChanges;
    int m_stops = 0;
    int m_breaks = 0;
    double m_leadMs = 0;

private:
    VirtualClock &m_clock;
    const OutputVolume &m_volume;
    Timeline m_timeline{1000000};
};

// Runs scripted actions at chosen calls of processEvents() (1 = the first call). A wait for
// events is a wait for the user: it breaks the sound's timeline, as the real pump does.
class ScriptedPump : public EventPump
{
public:
    void processEvents() override;
    void waitForEvents(int timeoutMs) override;
    // The program's main loop waits for the user for ms of the clock.
    void idle(VirtualClock &clock, double ms);

    void at(int call, std::function<void()> action) { m_actions.emplace(call, std::move(action)); }
    // An action run at every call, after the scripted one.
    void every(std::function<void()> action) { m_everyCall = std::move(action); }

    int m_calls = 0;
    int m_waits = 0;

private:
    std::multimap<int, std::function<void()>> m_actions;
    std::function<void()> m_everyCall;
};

class CountingBeep : public Beep
{
public:
    void beep() override { ++m_beeps; }
    int m_beeps = 0;
};

// A whole set of doubles, installed in the registry for the lifetime of the object and the
// previous services put back afterwards.
class TestServices
{
public:
    TestServices();
    ~TestServices();
    TestServices(const TestServices &) = delete;
    TestServices &operator=(const TestServices &) = delete;

    VirtualClock clock;
    FakeVolume volume;
    RecordingSoundPlayer sound{clock, volume};
    XoshiroRandom random{clock};
    ScriptedPump pump;
    CountingBeep beep;

private:
    Services m_saved;
};

} // namespace platform::testing
