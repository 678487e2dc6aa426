#include "platform/SystemServices.h"

#include <QCoreApplication>
#include <QTimer>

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
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::uint32_t MtRandom::random(std::uint32_t n)
{
    if (n == 0)
        return 0;
    // Accept only draws below the largest multiple of n that fits in 2^32.
    const std::uint64_t range = std::uint64_t(1) << 32;
    const std::uint64_t limit = range - range % n;
    for (;;) {
        const std::uint64_t x = m_engine();
        if (x < limit)
            return std::uint32_t(x % n);
    }
}

void MtRandom::randomize()
{
    m_engine.seed(std::uint32_t(m_clock.timeOfDayMs()));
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
