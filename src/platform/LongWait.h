#pragma once

#include <chrono>

namespace platform {

// Long waits on the event loop's thread: a sleep of the system clock, or a long synchronous
// tone. Meanwhile the windows stay painted (timers and paint events are processed), input other
// than to the objects marked by endsLongWaits() is held and given back in its order when the
// wait is over, and a click on a marked control or a close request of a marked window ends the
// wait early. Once one was ended so, every further long wait returns at once, until the program
// next waits for the user.

// True on the thread of the application's event loop.
bool canKeepWindows();

// Processes events until shortly before `until`; false when the wait was ended early (the
// caller then ends what it waited for). The last stretch is left to the caller, so that it can
// end the wait precisely.
bool waitKeepingWindows(std::chrono::steady_clock::time_point until);

// A long wait was ended early in this run of the program's work.
bool longWaitsCut();
void cutLongWaits();

} // namespace platform
