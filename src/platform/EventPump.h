#pragma once

namespace platform {

// Processing of pending window messages on request; re-entrant: handlers run nested inside the
// caller. waitForEvents() blocks until at least one event arrives or timeoutMs passes, so a wait
// loop doesn't spin a core.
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
