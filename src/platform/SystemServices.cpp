#include "platform/SystemServices.h"

#include "platform/Services.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <thread>

namespace platform {

double SystemClock::nowMs() const
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

std::int64_t SystemClock::timeOfDayMs() const
{
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    return ((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * 1000LL + ms;
}

void SystemClock::sleep(std::int32_t ms)
{
    if (ms <= 0)
        return;
    // Between tones the wait is counted on the sound's timeline (see SoundPlayer).
    double waitMs = ms;
    if (SoundPlayer *sound = services().sound)
        waitMs -= sound->takeWaitCredit(waitMs);
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(waitMs));
}

void XoshiroRandom::fill(std::uint32_t n, std::uint32_t *out, std::size_t count)
{
    if (n == 0) {
        std::fill(out, out + count, 0u);
        return;
    }
    // Each 64-bit output serves two draws: the ** scrambler leaves no weak low bits.
    std::size_t i = 0;
    for (; i + 1 < count; i += 2) {
        const std::uint64_t bits = next64();
        out[i] = bound(std::uint32_t(bits >> 32), n);
        out[i + 1] = bound(std::uint32_t(bits), n);
    }
    if (i < count)
        out[i] = draw(n);
}

void XoshiroRandom::seed(std::uint64_t value)
{
    // splitmix64 spreads the seed over the whole state, which is then never all zero.
    for (std::uint64_t &word : m_state) {
        value += 0x9E3779B97F4A7C15u;
        std::uint64_t z = value;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        word = z ^ (z >> 31);
    }
}

void XoshiroRandom::randomize()
{
    seed(std::uint64_t(m_clock.timeOfDayMs()));
}

void QtEventPump::processEvents()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void QtEventPump::waitForEvents(int timeoutMs)
{
    // Blocks in the dispatcher until something arrives; a single-shot timer bounds the wait.
    QTimer wakeUp;
    wakeUp.setSingleShot(true);
    wakeUp.start(timeoutMs > 0 ? timeoutMs : 0);
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

} // namespace platform
