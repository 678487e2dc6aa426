// An hour (or as long as asked) of live sound through band conditions: a text transmission with
// every condition on, played by the program's own player into the test sound server and recorded
// from its sink. With noise in every gap the stream never holds digital silence, so any run of
// zero samples longer than a millisecond is an underrun (or a hole in the stream); the count of
// them and the longest are printed, with the samples at full scale (the limiter's ceiling), and
// how often the server told the player its stream had run empty (a hole of the player's making,
// not of the recording's).
//
// Usage: scripts/sound-server.sh start, then bench_band_soak [minutes, default 60]

#include "Analyser.h"

#include "platform/PulseSound.h"
#include "platform/Services.h"
#include "platform/SystemServices.h"
#include "platform/testing/Doubles.h"
#include "settings/Unit2.h"
#include "ui/Unit1.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSlider>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

int main(int argc, char **argv)
{
    const double minutes = argc > 1 ? std::atof(argv[1]) : 60;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::SystemClock clock;
    platform::XoshiroRandom random(clock);
    platform::QtEventPump pump;
    platform::testing::CountingBeep beep;
    platform::PulseSound pulse;
    if (!pulse.hasOutput()) {
        std::fprintf(stderr, "bench_band_soak: no sound server\n");
        return 2;
    }
    platform::services() = platform::Services{&pulse, &pulse, &clock, &random, &pump, &beep};
    std::optional<e2e::Recording> recording;
    {
        auto form1 = std::make_unique<TForm1>();
        auto form2 = std::make_unique<TForm2>();
        Form2 = form2.get();
        form2->Edit1->setText(QStringLiteral("700"));
        form2->Edit2->setText(QStringLiteral("60"));
        form2->ComboBox1->setCurrentText(QStringLiteral("3/1"));
        form2->Edit6->setText(QStringLiteral("1"));
        form2->CheckBox1->setChecked(false);
        form2->CheckBox2->setChecked(false);
        form1->TrackBar1->setValue(50);
        form1->N13Click();
        form1->FBand = sound::BandSettings{true, 0, 500, 20, 6, 5, 60};
        std::string text;
        for (double t = 0; t < minutes * 60; t += 3.42) // "PARIS " lasts 3.42 s at 60 ms
            text += "PARIS ";
        form1->Memo1->setText(text);
        QString error;
        recording = e2e::recordSink([&] { form1->SpeedButton1Click(); }, &error);
        if (!recording) {
            std::fprintf(stderr, "bench_band_soak: %s\n", qPrintable(error));
            return 2;
        }
        form1.reset();
        Form2 = nullptr;
    }
    platform::services() = platform::Services{};
    const std::uint64_t underflows = pulse.underflows();

    const std::vector<std::int16_t> &left = recording->left;
    std::size_t first = 0, last = left.size();
    while (first < left.size() && left[first] == 0)
        ++first;
    while (last > first && left[last - 1] == 0)
        --last;
    const std::size_t ms = recording->rateHz / 1000;
    std::size_t holes = 0, longest = 0, run = 0, clipped = 0;
    for (std::size_t n = first; n < last; ++n) {
        run = left[n] == 0 ? run + 1 : 0;
        if (run == ms + 1)
            ++holes;
        longest = std::max(longest, run);
        clipped += left[n] == 32767 || left[n] == -32768;
    }
    std::printf("%.1f min of live sound through band conditions: %zu runs of silence over 1 ms "
                "(longest %.2f ms), %zu full-scale samples; the server found the player's stream "
                "empty %llu times\n",
                double(last - first) / recording->rateHz / 60, holes,
                double(longest) * 1000.0 / recording->rateHz, clipped,
                static_cast<unsigned long long>(underflows));
    return holes == 0 ? 0 : 1;
}
