#pragma once

#include "platform/Clock.h"
#include "platform/EventPump.h"
#include "platform/Paths.h"
#include "platform/Random.h"
#include "platform/SoundPlayer.h"

namespace platform {

// The process-wide registry of platform services. main() fills it with the real ones, a test
// with doubles. The registry owns nothing: whoever fills it keeps the services alive.
struct Services
{
    SoundPlayer *sound = nullptr;
    OutputVolume *volume = nullptr;
    Clock *clock = nullptr;
    Random *random = nullptr;
    EventPump *pump = nullptr;
    Beep *beep = nullptr;
    Paths *paths = nullptr; // nullptr: the system's (platform::paths())
};

Services &services();

} // namespace platform
