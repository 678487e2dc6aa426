#pragma once

// The keyer between the learner's contacts and the sidetone: a straight key, or two paddles
// sending dots and dashes of exact lengths.
//
// The caller reports each contact change with the time of its input event and pulls the key's
// changes with advance(), from a timer or on a virtual clock. Every element's start and end are
// worked out from the element before it and from the contacts' times, never from when advance()
// ran, so a coarse timer hands out late changes but exact times. A contact change counts once it
// has stood for the debounce time (see Debouncer); the key's changes that follow from it come no
// earlier than that, stamped with the contact's own time.
//
// The modes, with a dot of dotMs, a dash of dashDots dots and a dot's gap after every element:
// - Straight: the key is down while either contact is closed; both at once are one key down.
// - The paddle modes send a whole element once it has begun, then wait out its gap; at the end
//   of the gap they choose the next element from the contacts and the memory:
//   - Memory: a paddle pressed while an element of the other kind sounds, or during the gap
//     after it, is remembered and sent next, even if it was let go since. A paddle's own press
//     during its own element or gap is not remembered: a tap released before the gap ends is
//     not sent again.
//   - A paddle held alone repeats its element.
//   - IambicA: both held alternate dots and dashes, beginning with the one pressed first;
//     letting go of both ends the sending after the element that sounds (or the gap one is in).
//   - IambicB: as A, but the other paddle held at any moment of an element or its gap counts as
//     pressed then, so letting go of both during a squeeze sends one more element of the other
//     kind.
//   - Ultimatic: both held repeat the element of the paddle pressed last.
// A press while the keyer is idle starts its element at once.

#include "sending/Contact.h"

#include <array>
#include <deque>
#include <limits>
#include <optional>
#include <vector>

namespace sending {

enum class Paddle
{
    Dot,
    Dash
};

enum class KeyerMode
{
    Straight,
    IambicA,
    IambicB,
    Ultimatic
};

struct KeyerSettings
{
    KeyerMode mode = KeyerMode::Straight;
    double dotMs = 60;     // the dot's length (sound::dotOfWpm of the speed); > 0
    double dashDots = 3;   // the dash's length in dots; > 0
    double debounceMs = 1; // a contact change stands once held this long (Debouncer); >= 0
};

class PaddleKeyer
{
public:
    explicit PaddleKeyer(const KeyerSettings &settings = {});

    // Lengths and mode count from the next element on, the debounce time from the next contact
    // change on. The mode is best changed while the key is up and no paddle is held.
    void setSettings(const KeyerSettings &settings);
    const KeyerSettings &settings() const { return m_settings; }

    // A contact was seen closed (down) or open at atMs. Times never go back: a report stamped
    // before an earlier report or an earlier advance() counts at that later time. In Straight
    // mode either contact is the key.
    void setPaddle(Paddle paddle, bool down, double atMs);

    // The key's changes due by nowMs, in time order, each at its exact time.
    std::vector<KeyChange> advance(double nowMs);
    // When advance() has the next change to hand out or the next choice to make, if it is known
    // yet: the end of the sounding element, the end of its gap, or when a contact change settles. A
    // timer set to it keeps the sidetone as close as the timer allows.
    std::optional<double> nextDueMs() const;

    // The key as worked out so far (advance() may still have its last change to hand out).
    bool keyDown() const { return m_keyDown; }
    // A contact as last reported, whether or not its debounce time has confirmed it yet.
    bool contactDown(Paddle paddle) const { return m_contacts[index(paddle)].reportedDown(); }

private:
    enum class Phase
    {
        Idle,
        Element, // the key down until m_endMs
        Gap      // the gap after an element, until m_endMs
    };
    struct ContactChange
    {
        double atMs;
        Paddle paddle;
        bool down;
    };

    double latest(double atMs);
    void settleContacts(double nowMs);
    void runTo(double nowMs);
    void apply(const ContactChange &change);
    void elementEnds();
    void gapEnds();
    void startElement(Paddle kind, double atMs);
    std::optional<Paddle> nextElement(Paddle previous) const;
    double lengthOf(Paddle kind) const;
    void keyTo(bool down, double atMs);
    bool isDown(Paddle paddle) const { return m_down[index(paddle)]; }
    static std::size_t index(Paddle paddle) { return paddle == Paddle::Dot ? 0 : 1; }

    KeyerSettings m_settings;
    std::array<Debouncer, 2> m_contacts;   // dot, dash
    std::deque<ContactChange> m_confirmed; // settled, not yet acted on
    std::array<bool, 2> m_down{};          // the contacts as the keyer has acted on them
    std::array<bool, 2> m_memory{};        // remembered for after the element that sounds
    Paddle m_lastPressed = Paddle::Dot;
    Phase m_phase = Phase::Idle;
    Paddle m_element = Paddle::Dot; // the element that sounds, or whose gap it is
    double m_endMs = 0;             // the end of the element or of its gap
    // The latest time reported or advanced to.
    double m_latestMs = std::numeric_limits<double>::lowest();
    bool m_keyDown = false;
    std::vector<KeyChange> m_due; // changes made, not yet handed out
};

} // namespace sending
