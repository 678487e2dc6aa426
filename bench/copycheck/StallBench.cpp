// The longest stall of the main window's event loop, as the learner meets it, on a record:
//   bench_stall <record> [settle seconds [plain]]
// A timer ticks every 2 ms on the window's thread; the longest gap between its ticks is taken
// while the real code runs: the main window's start of a transmission with the weighted draw
// on (the first start opens the record, a later one finds it open), and the statistics window
// opened from the menu until its figures are drawn. The program's own start runs first, and
// what it starts in the background is given time to end (as when the learner starts a
// transmission a while after the program). Prints each stall in milliseconds; with STALL_AT in
// the environment also each longer gap as it ends, to tell where it falls. "plain" draws
// without weighting: the transmission's own stall (it sleeps through each sign) for comparison.

#include "platform/Services.h"
#include "platform/SystemServices.h"
#include "platform/testing/Doubles.h"
#include "settings/Unit2.h"
#include "ui/CopySession.h"
#include "ui/StatisticsWindow.h"
#include "ui/Unit1.h"

#include "BenchServices.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

// The longest gap between the ticks of a 2 ms timer while work runs, until done() (checked at
// each tick) and settleMs more.
double longestStall(const std::function<void()> &work, const std::function<bool()> &done,
                    int settleMs)
{
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    ticks.setInterval(2);
    double longest = 0;
    QElapsedTimer clock;
    qint64 last = 0;
    bool worked = false, ending = false;
    QEventLoop loop;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (double(now - last) / 1e6 > longest && qEnvironmentVariableIsSet("STALL_AT"))
            std::printf("  gap %.1f ms ending at %.1f ms\n", double(now - last) / 1e6, now / 1e6);
        longest = std::max(longest, double(now - last) / 1e6);
        last = now;
        if (worked && !ending && done()) {
            ending = true;
            QTimer::singleShot(settleMs, &loop, &QEventLoop::quit);
        }
    });
    QTimer::singleShot(20, [&] {
        work();
        worked = true;
    });
    clock.start();
    ticks.start();
    loop.exec();
    return std::max(longest, double(clock.nsecsElapsed() - last) / 1e6);
}

void idle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_stall <record> [settle seconds]\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const int settleSecs = argc > 2 ? std::atoi(argv[2]) : 10;
    // "plain": the draw without weighting, to tell the start's own stall from the record's.
    const bool plain = argc > 3 && QByteArray(argv[3]) == "plain";

    platform::SystemClock clock;
    platform::XoshiroRandom random(clock);
    platform::QtEventPump pump;
    platform::testing::FakeVolume volume;
    platform::testing::CountingBeep beep;
    TSilentPlayer silent;
    platform::services() = platform::Services{&silent, &volume, &clock, &random, &pump, &beep};
    {
        auto form1 = std::make_unique<TForm1>();
        auto form2 = std::make_unique<TForm2>();
        Form2 = form2.get();
        form1->FCopySession->recordPath = path;
        // The shortest dot: the transmission's own waits (it sleeps through each sign and pause)
        // stay short beside what is measured.
        SetBenchSettings(Form2, QStringLiteral("5"));
        Form2->TabSheet7->WeightedBox->setChecked(!plain);
        form1->show();
        // The program's start, and what it runs in the background meanwhile.
        idle(settleSecs * 1000);

        auto start = [&] {
            // The transmission runs inside the click; a stop ends it after a while.
            QTimer::singleShot(300, form1.get(), [&] { form1->SpeedButton3->click(); });
            form1->SpeedButton1->click();
        };
        auto always = [] { return true; };
        std::printf("weighted start, the record opened: %.1f ms\n",
                    longestStall(start, always, 200));
        std::printf("weighted start, the record open: %.1f ms\n", longestStall(start, always, 200));

        QElapsedTimer figures;
        StatisticsWindow *window = nullptr;
        double cameMs = 0;
        const double statistics = longestStall(
            [&] {
                figures.start();
                form1->FCopySession->statisticsClick();
                window = form1->FCopySession->statisticsWindow();
            },
            [&] {
                if (window->summaryLabel->text() == QStringLiteral("…"))
                    return false;
                cameMs = figures.nsecsElapsed() / 1e6;
                return true;
            },
            300);
        std::printf("statistics window opened: %.1f ms (figures drawn after %.0f ms)\n", statistics,
                    cameMs);
        std::printf("  %s\n", qPrintable(window->summaryLabel->text()));
        window->close();
        form1.reset();
        Form2 = nullptr;
    }
    platform::services() = platform::Services{};
    return 0;
}
