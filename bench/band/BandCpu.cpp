// Processor time of band conditions, live: a text transmission of some seconds through the
// program's own sound player into the sound server (start one with scripts/sound-server.sh), once
// with every condition on (0 dB SNR in 500 Hz, 20 dB fading six times a minute, five other
// stations, 60 crashes a minute) and once with them off, at 44100 and at 96000 samples a second;
// the whole process's processor time over the transmission's time, as a share of one core. Then
// the mixer alone: a minute of sound through it, timed, as a multiple of real time.
//
// Usage: bench_band_cpu [seconds of text, default 20]

#include "platform/PulseSound.h"
#include "platform/Services.h"
#include "platform/SystemServices.h"
#include "platform/testing/Doubles.h"
#include "settings/Unit2.h"
#include "sound/Band.h"
#include "ui/Unit1.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSlider>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           1e-6 * double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

sound::BandSettings AllOn()
{
    sound::BandSettings band;
    band.on = true;
    band.snrDb = 0;
    band.bandwidthHz = 500;
    band.qsbDepthDb = 20;
    band.qsbPerMinute = 6;
    band.qrmStations = 5;
    band.qrnPerMinute = 60;
    return band;
}

// One transmission of the text; the share of one core it took.
double Transmission(TForm1 &form1, const std::string &text, bool conditions, bool hiQ)
{
    form1.FBand = conditions ? AllOn() : sound::BandSettings{};
    form1.ToneSynth1->SetQuality(hiQ ? tsHiQ : tsLoQ);
    form1.Memo1->setText(text);
    const double cpu = CpuSeconds();
    const auto wall = std::chrono::steady_clock::now();
    form1.SpeedButton1Click();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
    return 100.0 * (CpuSeconds() - cpu) / seconds;
}

} // namespace

int main(int argc, char **argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 20;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    platform::SystemClock clock;
    platform::XoshiroRandom random(clock);
    platform::QtEventPump pump;
    platform::testing::CountingBeep beep;
    platform::PulseSound pulse;
    if (!pulse.hasOutput()) {
        std::fprintf(stderr, "bench_band_cpu: no sound server\n");
        return 2;
    }
    platform::services() = platform::Services{&pulse, &pulse, &clock, &random, &pump, &beep};
    {
        auto form1 = std::make_unique<TForm1>();
        auto form2 = std::make_unique<TForm2>();
        Form2 = form2.get();
        form2->Edit1->setText(QStringLiteral("800"));
        form2->Edit2->setText(QStringLiteral("60"));
        form2->ComboBox1->setCurrentText(QStringLiteral("3/1"));
        form2->Edit6->setText(QStringLiteral("1"));
        form2->CheckBox1->setChecked(false);
        form2->CheckBox2->setChecked(false);
        form1->TrackBar1->setValue(50);
        form1->N13Click();
        // "PARIS " lasts 3.42 s at a 60 ms dot in the program's spacing.
        std::string text;
        for (double t = 0; t < seconds; t += 3.42)
            text += "PARIS ";
        for (const bool hiQ : {false, true}) {
            const double off = Transmission(*form1, text, false, hiQ);
            const double on = Transmission(*form1, text, true, hiQ);
            std::printf("%5d Hz, %4.1f s of text: conditions off %.2f %% of one core, all on "
                        "%.2f %% (the mixer %.2f %%)\n",
                        hiQ ? 96000 : 44100, seconds, off, on, on - off);
        }
        form1.reset();
        Form2 = nullptr;
    }
    platform::services() = platform::Services{};

    for (const std::uint32_t rate : {44100u, 96000u}) {
        sound::BandMixer mixer(AllOn(), sound::BandSignal{rate, 800, 0.5, 60}, 1);
        std::vector<float> block(1024, 0.0f);
        const std::uint64_t frames = 60ull * rate;
        const auto start = std::chrono::steady_clock::now();
        for (std::uint64_t at = 0; at < frames; at += block.size())
            mixer.process(block.data(), block.size(), at);
        const double taken =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("the mixer alone at %5u Hz: a minute in %.3f s, %.0f x real time, %.2f %% of "
                    "one core\n",
                    rate, taken, 60 / taken, 100 * taken / 60);
    }
    return 0;
}
