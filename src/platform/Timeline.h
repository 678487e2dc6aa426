#pragma once

#include <cstdint>

namespace platform {

// The rhythm's cursor on one sample clock (see SoundPlayer): where the next tone of a run of
// tones and waits goes. It is counted in thousandths of a frame, so that a wait of ms
// milliseconds moves it by ms × rate exactly and waits of fractional frame lengths add up
// without drift; a tone starts at the whole frame the cursor stands in.
//
// The live player, the file renderer and the test double all place their tones with it:
//   - place(): a tone starts at the cursor while a run goes on and the cursor is not behind
//     the earliest frame the player can still write, else at that frame (a new run). The
//     cursor moves to the tone's end; the run is held until follow() says the tone sounded
//     in full (a tone cut short, or one played without waiting for it, ends the run).
//   - creditWait(): a wait in a run moves the cursor by its length; the caller need block only
//     until the next tone has to be written, a lead ahead of the cursor.
//   - breakRun(): the program waits for the user; the next tone starts a new run.
// A player without a sink never breaks the run and advances by whole waits (advance()).
class Timeline
{
public:
    explicit Timeline(std::uint32_t rateHz) : m_rateHz(rateHz) {}

    std::uint32_t rateHz() const { return m_rateHz; }
    bool running() const { return m_running; }
    std::uint64_t milliFrames() const { return m_milliFrames; }
    // The whole frame the cursor stands in.
    std::uint64_t frame() const { return m_milliFrames / 1000; }
    // The cursor's time on this clock, milliseconds.
    double ms() const { return double(m_milliFrames) / double(m_rateHz); }

    // Frames of ms milliseconds on this clock, rounded down (the frame a time stands in).
    std::uint64_t framesIn(double ms) const;

    // Places a tone of `frames` frames that can start no earlier than `earliestFrame` and
    // returns the frame it starts at. The run is held until follow().
    std::uint64_t place(std::uint64_t earliestFrame, std::uint64_t frames);
    // The tone last placed has sounded in full: the run goes on from its end.
    void follow() { m_running = true; }
    void breakRun() { m_running = false; }

    // A wait of ms milliseconds starts at `nowMs` on this clock, and the next tone has to be
    // written `leadMs` ahead of where it goes. In a run, the cursor moves by the wait and the
    // result is the part of the wait that the caller need not block for; otherwise 0.
    // Between 0 and ms.
    double creditWait(double ms, double nowMs, double leadMs);

    // Moves the cursor by ms milliseconds whether or not a run goes on (a player without a
    // sink, whose clock is the cursor).
    void advance(double ms);

private:
    std::uint32_t m_rateHz;
    std::uint64_t m_milliFrames = 0;
    bool m_running = false;
};

} // namespace platform
