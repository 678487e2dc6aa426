#pragma once

// One stretch of keying: the learner's contacts in, the sidetone and the decoded signs out.
//
// Contacts come from the input events with the events' own times (ms on one steady time base);
// the keyer turns them into the key's changes (a straight key follows its contact; paddles send
// whole elements), which sound at once through the player's key tone and go to the decoder. The
// caller calls advance() after every contact and from a timer (nextDueMs() says when a paddle
// element ends or a sign may be final; atRest() that the timer may sleep until the next
// contact), and shows the signs it hands out.
//
// A key held down longer than the longest key-down silences the tone and says so (stuck());
// the keying goes on when the key comes up. Letting go of everything (releaseAll()) is what a
// window that loses the keyboard does: the tone stops, nothing stays held.

#include "platform/SoundPlayer.h"
#include "sending/Decoder.h"
#include "sending/PaddleKeyer.h"

#include <optional>
#include <vector>

namespace sending {

struct KeyingSettings
{
    KeyerSettings keyer;
    DecoderSettings decoder;
    platform::KeyTone tone;          // the sidetone
    double longestKeyDownMs = 10000; // the tone stops after a key-down this long
};

class KeyingSession
{
public:
    // The player's key tone is the sidetone; player may be null (no sound).
    KeyingSession(platform::SoundPlayer *player, const KeyingSettings &settings);
    ~KeyingSession();
    KeyingSession(const KeyingSession &) = delete;
    KeyingSession &operator=(const KeyingSession &) = delete;

    // A contact was seen closed or open at atMs (its input event's time). In straight mode
    // either paddle is the key.
    void contact(Paddle paddle, bool down, double atMs);
    // Everything let go at atMs: the tone stops, and both contacts are up.
    void releaseAll(double atMs);

    // Sounds the key's changes due by nowMs and hands out the signs and word spaces that are
    // final by then.
    std::vector<Decoded> advance(double nowMs);
    // When advance() has something to do next, if known: an element's end, a contact settling
    // or the longest key-down. Signs and words become final as the key rests: a caller that
    // shows them as they come calls advance() now and then meanwhile.
    std::optional<double> nextDueMs() const;
    // After advance(): no contact is closed, nothing is due and every sign and word space is
    // handed out. Until the next contact, advance() has nothing to do.
    bool atRest() const;

    // The key was held past the longest key-down since the last key down; its tone was stopped.
    bool stuck() const { return m_stuck; }
    // The key's changes so far, in order (the result's picture of the keying).
    const std::vector<KeyChange> &keyed() const { return m_keyed; }
    double wpm() const { return m_decoder.wpm(); }

private:
    void sound(bool down);

    platform::SoundPlayer *m_player;
    KeyingSettings m_settings;
    PaddleKeyer m_keyer;
    Decoder m_decoder;
    std::vector<KeyChange> m_keyed;
    bool m_sounding = false;
    bool m_stuck = false;
};

} // namespace sending
