#pragma once

#include "platform/Clock.h"
#include "platform/EventPump.h"
#include "platform/Paths.h"
#include "platform/Random.h"

#include <QMetaObject>
#include <QObject>

namespace platform {

// Real time. A wait counts on the sound's timeline (SoundPlayer::takeWaitCredit). What is left
// of it blocks the calling thread; on the event loop's thread a wait longer than longWaitMs
// keeps the windows painted meanwhile (timers and paint events are processed), holds other
// input until the wait is over, and ends early when an object marked by endsLongWaits() gets a
// mouse click or a close request. After that every further long wait returns at once, until
// the program next waits for the user.
class SystemClock : public Clock
{
public:
    double nowMs() const override;
    std::int64_t timeOfDayMs() const override;
    void sleep(std::int32_t ms) override;
    void sleepFor(double ms) override;

    static constexpr double longWaitMs = 100;
};

// Marks a control whose clicks, or a window whose close request, end a long wait of the
// system clock (the stop button, the main window).
void endsLongWaits(QObject *object);
// True while a long wait of the system clock is running (for a handler run inside it).
bool longWaitRunning();

// xoshiro256** (fast, 2^256 - 1 period, passes the usual statistical batteries) with an unbiased
// bounded draw: multiply-and-shift, rejecting the few products whose low word falls in the short
// bucket, so no modulo bias and almost never a division.
class XoshiroRandom : public Random
{
public:
    explicit XoshiroRandom(const Clock &clock) : m_clock(clock) {}
    std::uint32_t random(std::uint32_t n) override { return draw(n); }
    void fill(std::uint32_t n, std::uint32_t *out, std::size_t count) override;
    void seed(std::uint64_t value) override;
    void randomize() override;

private:
    // Maps 32 random bits onto 0..n-1 (n > 0), redrawing in the rare short-bucket case.
    std::uint32_t bound(std::uint32_t bits, std::uint32_t n)
    {
        std::uint64_t m = std::uint64_t(bits) * n;
        if (std::uint32_t(m) < n) {
            const std::uint32_t threshold = std::uint32_t(-n) % n;
            while (std::uint32_t(m) < threshold)
                m = std::uint64_t(std::uint32_t(next64() >> 32)) * n;
        }
        return std::uint32_t(m >> 32);
    }
    std::uint32_t draw(std::uint32_t n)
    {
        return n == 0 ? 0 : bound(std::uint32_t(next64() >> 32), n);
    }

    static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    std::uint64_t next64()
    {
        const std::uint64_t result = rotl(m_state[1] * 5, 7) * 9;
        const std::uint64_t t = m_state[1] << 17;
        m_state[2] ^= m_state[0];
        m_state[3] ^= m_state[1];
        m_state[1] ^= m_state[2];
        m_state[0] ^= m_state[3];
        m_state[2] ^= t;
        m_state[3] = rotl(m_state[3], 45);
        return result;
    }

    const Clock &m_clock;
    std::uint64_t m_state[4] = {0x9E3779B97F4A7C15u, 0xBF58476D1CE4E5B9u, 0x94D049BB133111EBu,
                                0x2545F4914F6CDD1Du};
};

// Qt's event loop of the calling thread. It watches the thread's event dispatcher: whenever
// the loop is about to block, or runs outside the program's own processEvents() (the idle main
// loop, a modal dialog, waitForEvents), the program waits for the user, and the registered
// sound player's timeline breaks (SoundPlayer::breakTimeline). Create it after the
// application object.
class QtEventPump : public EventPump
{
public:
    QtEventPump();
    ~QtEventPump() override;
    QtEventPump(const QtEventPump &) = delete;
    QtEventPump &operator=(const QtEventPump &) = delete;

    void processEvents() override;
    void waitForEvents(int timeoutMs) override;

private:
    int m_depth = 0; // processEvents() calls running
    QMetaObject::Connection m_aboutToBlock;
    QMetaObject::Connection m_awake;
};

// The executable's folder, and the record in the user's application data folder (named by the
// application's name, which main() sets before anything asks).
class SystemPaths : public Paths
{
public:
    QString appDir() const override;
    QString recordPath() const override;
};

} // namespace platform
