#pragma once

#include "platform/AppDir.h"
#include "platform/PulseSound.h"
#include "platform/Services.h"
#include "platform/SystemServices.h"
#include "platform/testing/Doubles.h"
#include "sound/EdgeShaper.h"

#include <QTemporaryDir>
#include <QtTest>

namespace e2e {

// The program's real services, the sound player behind its edge shaper among them (only the beep is
// counted), in the registry for the object's lifetime; the previous ones come back afterwards. The
// program's folder is an empty one of the object's own: what one test leaves in Morse.ini (the
// window stores some values as soon as they change) is not the next test's start.
class RealServices
{
public:
    RealServices()
    {
        platform::services() = {&edges, &sound, &clock, &random, &pump, &beep};
        platform::setAppDirForTesting(m_programDir.path());
    }
    ~RealServices()
    {
        platform::services() = m_saved;
        platform::setAppDirForTesting(QString());
    }
    RealServices(const RealServices &) = delete;
    RealServices &operator=(const RealServices &) = delete;

    platform::SystemClock clock;
    platform::XoshiroRandom random{clock};
    platform::QtEventPump pump;
    platform::testing::CountingBeep beep;
    platform::PulseSound sound;
    sound::EdgeShaper edges{sound}; // in front of the player, as the program has it

private:
    QTemporaryDir m_programDir;
    platform::Services m_saved = platform::services();
};

} // namespace e2e

// Skips the test when no sound server answers, unless the test script asked for one.
#define E2E_REQUIRE_SERVER()                                                                       \
    do {                                                                                           \
        if (!e2e::soundServerReachable()) {                                                        \
            if (qEnvironmentVariableIntValue("TIKTON_E2E_REQUIRED") == 1)                          \
                QFAIL("no sound server answers");                                                  \
            QSKIP("no sound server answers");                                                      \
        }                                                                                          \
    } while (false)
