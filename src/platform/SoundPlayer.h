#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform {

// A stage that every sample of the player's stream passes on its way out: mono, -1..1, in place.
// Frames are counted from the stream's start; a player that writes over what it wrote ahead (a
// tone over the silence before it) processes again from that frame, and what was processed from
// there on is taken back; frames it skips are silence. It runs on whatever thread writes the
// stream and must not throw. The stream comes to it before the output volume (OutputVolume),
// which applies to what it puts out.
class StreamProcessor
{
public:
    virtual ~StreamProcessor() = default;
    virtual void process(float *samples, std::size_t count, std::uint64_t firstFrame) = 0;
};

enum class PlayMode
{
    Sync,
    Async,
    Loop
};

// A tone with no set end, as a key's sidetone: a sine of hz at amplitude (-1..1, its peak) that
// rises over rampMs when the key goes down and falls over as long when it comes up (a raised
// cosine; none at 0).
struct KeyTone
{
    std::uint32_t rateHz = 44100;
    double hz = 700;
    double amplitude = 1;
    double rampMs = 0;
};

// Plays complete RIFF/WAVE images (PCM mono, 8 or 16 bits, 44100 or 96000 Hz) from memory.
// One player per process: a new play cuts off the one in progress, stop() silences at once.
// A synchronous play returns when the last sample has sounded. The player copies what it needs,
// so the caller may release the image after play() returns.
//
// The rhythm is one timeline: a cursor on the sound's own sample clock. A synchronous tone is
// placed at the cursor and moves it to the tone's end; a wait (Clock::sleep, through
// takeWaitCredit) moves it by the wait's length. The program's own work between them (building
// the next image, processing pending messages) is absorbed as long as the cursor stays ahead of
// what is sounding, so gaps sound exactly as long as asked. The chain breaks only when the
// program waits for the user (an idle event loop, a pause, a modal dialog): the event pump then
// calls breakTimeline(), the next tone starts as soon as it can, and every wait before it lasts
// as long as asked from its own start. A stop that silences nothing (the tone component stops
// before every play) leaves the cursor where it is.
//
// A player without a sink (a file renderer on a virtual clock) keeps the same cursor with no
// breaks: it may leave both hooks at their defaults and advance its clock by every whole wait.
class SoundPlayer
{
public:
    virtual ~SoundPlayer() = default;
    virtual void play(const std::uint8_t *image, std::size_t size, PlayMode mode) = 0;
    virtual void stop() = 0;

    // A wait of ms milliseconds starts now. When it directly follows a synchronous tone in the
    // same run of the program's work, it counts on the timeline from that tone's end: the cursor
    // moves by ms, and the result is the part of the wait that the caller need not block for
    // (time already passed since the tone's end, and the distance by which the next tone is
    // placed ahead of what is sounding). Otherwise the result is 0 and the wait lasts as asked.
    // Between 0 and ms.
    virtual double takeWaitCredit(double ms)
    {
        (void)ms;
        return 0;
    }

    // The program waits for the user: the chain of tones and waits ends here. Called by the
    // event pump, often (every time the event loop is about to block); must be cheap. A player
    // may also let its output rest until the next play.
    virtual void breakTimeline() {}

    // From the next sample on, the stream passes processor: the tones and the silence between
    // them, and the stream runs on without rest, through waits for the user too, until the
    // processor is taken away again (nullptr); then the player plays as before. A player that
    // cannot (one without a stream) ignores it.
    virtual void setProcessor(std::shared_ptr<StreamProcessor> processor) { (void)processor; }

    // The key went down: the tone starts as soon as the stream can sound it, and sounds on until
    // keyUp(), a play or a stop. Not on the timeline (the key's timing is the learner's); returns
    // at once. keyUp lets it fall from as soon as the stream can. A player that cannot ignores
    // both.
    virtual void keyDown(const KeyTone &tone) { (void)tone; }
    virtual void keyUp() {}
    // Opens what tones of this rate need (a stream), so that the first of them, a key's above
    // all, sounds as soon as the next one would. Blocks while it opens.
    virtual void prepare(std::uint32_t rateHz) { (void)rateHz; }
};

// The program's own output volume in the 32-bit encoding: low word left, high word right,
// 0..65535 each. It is a gain on our own stream; the system volume is never touched.
class OutputVolume
{
public:
    virtual ~OutputVolume() = default;
    virtual std::uint32_t volume() const = 0;
    virtual void setVolume(std::uint32_t leftRight) = 0;
    // True when left and right can be set apart (always, for our stereo stream).
    virtual bool hasLeftRight() const = 0;
};

} // namespace platform
