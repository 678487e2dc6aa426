#pragma once

// A key's or a paddle's contact over time: its changes, each stamped with the time of the input
// event that reported it, and the removal of bounce.

#include <optional>

namespace sending {

// One change of a key or a contact: down (closed) or up (open) from atMs on.
struct KeyChange
{
    double atMs = 0; // milliseconds on the caller's time base
    bool down = false;

    bool operator==(const KeyChange &) const = default;
};

// Removes bounce from a contact. A change stands once the contact has kept the new state for
// holdMs since it last went there, and it counts from the moment the contact first left the old
// state, bounces in between included. A change whose contact is back in the old state for holdMs
// was a blip: it never shows. A report of the state the contact already has (a keyboard's
// autorepeat) is no change. Reports come in time order, each after settle() at its time has
// handed out what stood until then.
class Debouncer
{
public:
    explicit Debouncer(double holdMs = 0) : m_holdMs(holdMs) {}
    // From the next change on.
    void setHoldMs(double holdMs) { m_holdMs = holdMs; }

    // The contact was seen down or up at atMs.
    void report(double atMs, bool down);
    // The change that stands by nowMs, if any: at most one is ever waiting.
    std::optional<KeyChange> settle(double nowMs);
    // When the waiting change began: nothing after it is certain until it settles.
    std::optional<double> waitingSinceMs() const;
    // When the waiting change will have stood or been undone if the contact stays as it is.
    std::optional<double> settlesAtMs() const;
    // The state as settled so far.
    bool down() const { return m_down; }
    // The state as last reported, settled or not.
    bool reportedDown() const { return m_waiting ? m_waiting->down : m_down; }

private:
    struct Waiting
    {
        double sinceMs; // the contact first left the settled state
        double lastMs;  // its latest change
        bool down;      // its state since then
        double holdMs;
    };

    double m_holdMs = 0;
    bool m_down = false;
    std::optional<Waiting> m_waiting;
};

} // namespace sending
