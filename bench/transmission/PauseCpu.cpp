// Processor time of a paused transmission: the real event loop, a transmission paused before
// its first sign, released by a stop after a few seconds. Prints the share of one core used.
//
// Usage: bench_pause_cpu [ms [real]]
// With "real" the program's own sound player plays into the sound server (start one with
// scripts/sound-server.sh): a typed key sounds first, then the program idles in its event loop
// for the same time, and the paused transmission follows; both figures are printed.

#include "platform/Services.h"
#include "platform/SystemServices.h"
#include "platform/testing/Doubles.h"
#include "settings/Unit2.h"
#include "ui/Unit1.h"

#include "BenchServices.h"

#include "platform/PulseSound.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/resource.h>

namespace {

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           1e-6 * double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

} // namespace

int main(int argc, char **argv)
{
    const int pausedMs = argc > 1 ? std::atoi(argv[1]) : 3000;
    const bool real = argc > 2 && std::strcmp(argv[2], "real") == 0;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    platform::SystemClock clock;
    platform::XoshiroRandom random(clock);
    platform::QtEventPump pump;
    platform::testing::FakeVolume volume;
    platform::testing::CountingBeep beep;
    TSilentPlayer silent;
    std::unique_ptr<platform::PulseSound> pulse;
    if (real) {
        pulse = std::make_unique<platform::PulseSound>();
        if (!pulse->hasOutput()) {
            std::fprintf(stderr, "bench_pause_cpu: no sound server\n");
            return 2;
        }
    }
    platform::SoundPlayer *sound =
        real ? static_cast<platform::SoundPlayer *>(pulse.get()) : &silent;
    platform::OutputVolume *output =
        real ? static_cast<platform::OutputVolume *>(pulse.get()) : &volume;
    platform::services() = platform::Services{sound, output, &clock, &random, &pump, &beep};
    {
        auto form1 = std::make_unique<TForm1>();
        auto form2 = std::make_unique<TForm2>();
        Form2 = form2.get();
        SetBenchSettings(Form2, QStringLiteral("30"));
        form1->show();

        if (real) {
            // A key sounds, then the program waits for the user in its event loop.
            QTest::sendKeyEvent(QTest::Press, form1->Button(46), Qt::Key_E, QStringLiteral("e"),
                                Qt::NoModifier);
            QEventLoop settle;
            QTimer::singleShot(500, &settle, &QEventLoop::quit);
            settle.exec();
            const double cpuBefore = CpuSeconds();
            const auto wallBefore = std::chrono::steady_clock::now();
            QEventLoop idle;
            QTimer::singleShot(pausedMs, &idle, &QEventLoop::quit);
            idle.exec();
            const double cpu = CpuSeconds() - cpuBefore;
            const double wall =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore)
                    .count();
            std::printf("idle %.2f s after a key: %.4f s of processor time, %.3f %% of one core\n",
                        wall, cpu, 100.0 * cpu / wall);
        }

        // Pause while idle: the transmission then waits before its first sign.
        form1->SpeedButton2->click();
        double cpuAtStart = 0;
        std::chrono::steady_clock::time_point wallAtStart;
        double cpuUsed = 0, wallUsed = 0;
        QTimer::singleShot(0, form1.get(), [&] {
            QTimer::singleShot(pausedMs, form1.get(), [&] {
                cpuUsed = CpuSeconds() - cpuAtStart;
                wallUsed =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - wallAtStart)
                        .count();
                form1->SpeedButton3->click();
            });
            cpuAtStart = CpuSeconds();
            wallAtStart = std::chrono::steady_clock::now();
            form1->SpeedButton1->click();
            QCoreApplication::quit();
        });
        QApplication::exec();
        std::printf("paused %.2f s (%s player): %.4f s of processor time, %.3f %% of one core\n",
                    wallUsed, real ? "real" : "silent", cpuUsed, 100.0 * cpuUsed / wallUsed);
        form1.reset();
        Form2 = nullptr;
    }
    platform::services() = platform::Services{};
    return 0;
}
