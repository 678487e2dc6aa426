#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

enum class PlayMode
{
    Sync,
    Async,
    Loop
};

// Plays complete RIFF/WAVE images (PCM mono, 8 or 16 bits, 44100 or 96000 Hz) from memory.
// One player per process: a new play cuts off the one in progress, stop() silences at once.
// A synchronous play returns when the last sample has sounded. The player copies what it needs,
// so the caller may release the image after play() returns.
class SoundPlayer
{
public:
    virtual ~SoundPlayer() = default;
    virtual void play(const std::uint8_t *image, std::size_t size, PlayMode mode) = 0;
    virtual void stop() = 0;

    // Waits between tones are counted on the sound's own timeline. Once a synchronous play has
    // returned, a wait of ms starting now may be shortened by what that timeline has already
    // covered: the lead by which the next tone will start later than asked, and the time since
    // the tone ended that no earlier wait accounted for (the caller's own work in between).
    // Returns that part, in milliseconds, at most ms. Any play or stop ends the account.
    virtual double takeWaitCredit(double ms)
    {
        (void)ms;
        return 0;
    }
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
