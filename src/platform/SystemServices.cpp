#include "platform/SystemServices.h"

#include "platform/LongWait.h"
#include "platform/Services.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QVariant>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace platform {

namespace {

using Steady = std::chrono::steady_clock;

constexpr const char *EndsLongWaitsProperty = "tiktonEndsLongWaits";
// A long wait processes events in steps of at most this, and sleeps its last stretch plainly,
// so that it ends on time.
constexpr auto longWaitStep = std::chrono::milliseconds(50);
constexpr auto longWaitTail = std::chrono::milliseconds(10);

// The long waits of the system clock on the event loop's thread.
struct LongWaits
{
    int running = 0;  // while one runs, the event loop blocks for the program, not the user
    bool cut = false; // one was ended early: later ones return at once
};

LongWaits &longWaits()
{
    static LongWaits waits;
    return waits;
}

// The program waits for the user: the rhythm's run of tones and waits ends here.
void programWaitsForUser()
{
    LongWaits &waits = longWaits();
    if (waits.running > 0)
        return;
    waits.cut = false;
    if (SoundPlayer *sound = services().sound)
        sound->breakTimeline();
}

bool isHeldInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        return true;
    default:
        return false;
    }
}

// While installed, holds the input of every control except those marked by endsLongWaits(),
// and gives it back, in its order, when it goes. Notes when a marked control was clicked or a
// marked window asked to close.
class InputHold : public QObject
{
public:
    InputHold() { QCoreApplication::instance()->installEventFilter(this); }
    ~InputHold() override
    {
        QCoreApplication::instance()->removeEventFilter(this);
        for (auto &[receiver, event] : m_held) {
            if (receiver)
                QCoreApplication::postEvent(receiver, event.release());
        }
    }
    InputHold(const InputHold &) = delete;
    InputHold &operator=(const InputHold &) = delete;

    bool ended() const { return m_ended; }

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        const bool marked = receiver->property(EndsLongWaitsProperty).toBool();
        if (type == QEvent::Close) {
            m_ended = m_ended || marked;
            return false;
        }
        if (!isHeldInput(type) || !(receiver->isWidgetType() || type == QEvent::Shortcut))
            return false;
        const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
                           type == QEvent::MouseButtonDblClick;
        if (marked && mouse) {
            m_ended = m_ended || type == QEvent::MouseButtonRelease;
            return false;
        }
        m_held.emplace_back(QPointer<QObject>(receiver), std::unique_ptr<QEvent>(event->clone()));
        return true;
    }

private:
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> m_held;
    bool m_ended = false;
};

} // namespace

void endsLongWaits(QObject *object)
{
    object->setProperty(EndsLongWaitsProperty, true);
}

bool longWaitRunning()
{
    return longWaits().running > 0;
}

bool canKeepWindows()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

bool waitKeepingWindows(Steady::time_point until)
{
    LongWaits &waits = longWaits();
    InputHold hold;
    ++waits.running;
    while (!hold.ended() && until - Steady::now() > longWaitTail) {
        const auto step =
            std::min<Steady::duration>(longWaitStep, until - Steady::now() - longWaitTail);
        QTimer wakeUp;
        wakeUp.setTimerType(Qt::PreciseTimer);
        wakeUp.setSingleShot(true);
        wakeUp.start(int(std::max<std::int64_t>(
            1, std::chrono::duration_cast<std::chrono::milliseconds>(step).count())));
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    --waits.running;
    return !hold.ended();
}

bool longWaitsCut()
{
    return longWaits().cut;
}

void cutLongWaits()
{
    longWaits().cut = true;
    if (SoundPlayer *sound = services().sound)
        sound->breakTimeline();
}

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
    sleepFor(ms);
}

void SystemClock::sleepFor(double ms)
{
    if (!(ms > 0))
        return;
    // Between tones the wait is counted on the sound's timeline (see SoundPlayer).
    double waitMs = ms;
    if (SoundPlayer *sound = services().sound)
        waitMs -= sound->takeWaitCredit(waitMs);
    if (waitMs <= longWaitMs) {
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(waitMs));
        return;
    }
    const auto until = Steady::now() + std::chrono::duration_cast<Steady::duration>(
                                           std::chrono::duration<double, std::milli>(waitMs));
    if (!canKeepWindows()) {
        std::this_thread::sleep_until(until);
        return;
    }
    // A wait ended early cuts the rest of this run short: no tone may be placed where the
    // wait would have ended.
    if (longWaitsCut() || !waitKeepingWindows(until)) {
        cutLongWaits();
        return;
    }
    std::this_thread::sleep_until(until);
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

QtEventPump::QtEventPump()
{
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher)
        return;
    m_aboutToBlock = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock,
                                      [] { programWaitsForUser(); });
    m_awake = QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, [this] {
        if (m_depth == 0)
            programWaitsForUser();
    });
}

QtEventPump::~QtEventPump()
{
    QObject::disconnect(m_aboutToBlock);
    QObject::disconnect(m_awake);
}

void QtEventPump::processEvents()
{
    ++m_depth;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    --m_depth;
}

void QtEventPump::waitForEvents(int timeoutMs)
{
    // Blocks in the dispatcher until something arrives; a single-shot timer bounds the wait.
    // Waiting for the user breaks the rhythm's run (the dispatcher tells, as it blocks).
    ++m_depth;
    QTimer wakeUp;
    wakeUp.setSingleShot(true);
    wakeUp.start(timeoutMs > 0 ? timeoutMs : 0);
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    --m_depth;
}

QString SystemPaths::appDir() const
{
    return QCoreApplication::applicationDirPath();
}

QString SystemPaths::recordPath() const
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/record.sqlite");
}

} // namespace platform
