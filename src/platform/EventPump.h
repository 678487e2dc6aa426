#pragma once

namespace platform {

// Processing of pending window messages on request; re-entrant: handlers run nested inside the
// caller. waitForEvents() blocks until at least one event arrives or timeoutMs passes, so a wait
// loop doesn't spin a core.
//
// A pump knows when the program waits for the user: in waitForEvents(), and whenever the
// program's own handlers have returned to an event loop (the idle main loop, a modal dialog).
// Then it calls SoundPlayer::breakTimeline() of the registered player, so that a wait after
// that time is not counted from the last tone's end. processEvents() is the program's own work
// and breaks nothing, unless a handler it runs waits for the user in turn.
class EventPump
{
public:
    virtual ~EventPump() = default;
    virtual void processEvents() = 0;
    virtual void waitForEvents(int timeoutMs) = 0;
};

// The system's default alert sound; never blocks.
class Beep
{
public:
    virtual ~Beep() = default;
    virtual void beep() = 0;
};

} // namespace platform
