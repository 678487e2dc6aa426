// The same text transmission twice, side by side: played live through the sound server and
// recorded from its sink, and rendered to a file by the rendering player. Prints how far each
// live gap (and tone) lies from the file's, at p50, p99 and the worst.
//
// Usage: bench_live_vs_file [TEXT] [DOT_MS] [RUNS]   (a sound server must answer; see
// scripts/sound-server.sh)

#include "Analyser.h"
#include "MorseDecoder.h"
#include "RealServices.h"
#include "RenderFixture.h"
#include "platform/Codec1251.h"
#include "render/RenderPlayer.h"
#include "settings/Unit2.h"
#include "ui/Unit1.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSlider>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using renderfixture::MemorySink;
using renderfixture::Settings;
using renderfixture::Windows;

// Both the rendered and the live transmission take their settings from here, so a difference in
// timing can't come from differing input.
Settings TextSettings(const std::string &text, int dotMs)
{
    Settings s;
    s.frequency = "700";
    s.dot = QString::number(dotMs);
    s.intro = s.end = true;
    s.text = text;
    return s;
}

// In milliseconds and in playing order: gapsMs[i] is the silence between tonesMs[i] and tonesMs[i
// + 1], so n tones give n - 1 gaps. Silence before the first tone and after the last is not
// counted.
struct Timing
{
    std::vector<double> tonesMs, gapsMs;
};

// Converts frames to milliseconds at a fixed 44100 Hz, so the channel must have that rate; 2646
// frames come out as 60 ms.
Timing Measure(const std::vector<std::int16_t> &channel)
{
    const std::vector<e2e::Segment> tones = e2e::findTones(channel, 44100);
    Timing t;
    for (std::size_t i = 0; i < tones.size(); ++i) {
        t.tonesMs.push_back(1000.0 * double(tones[i].length()) / 44100.0);
        if (i + 1 < tones.size())
            t.gapsMs.push_back(1000.0 * double(tones[i + 1].onset - tones[i].offset) / 44100.0);
    }
    return t;
}

double Percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t i = std::min(v.size() - 1, std::size_t(std::ceil(p * double(v.size())) - 1));
    return v[i];
}

} // namespace

int main(int argc, char **argv)
{
    // Qt reads this when the application object is built, so it has to be set first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Windows-1251 has one byte per character, which lets text.size() be printed as the character
    // count below.
    const std::string text = platform::toWindows1251(
        argc > 1 ? QString::fromLocal8Bit(argv[1])
                 : QStringLiteral("мир труд май 1945 sos paris 73 эхо, ключ / код?"));
    const int dotMs = argc > 2 ? std::atoi(argv[2]) : 60;
    const int runs = argc > 3 ? std::atoi(argv[3]) : 3;

    Timing file;
    {
        MemorySink sink;
        renderfixture::RenderToMemory(TextSettings(text, dotMs), sink);
        file = Measure(sink.m_samples);
    }

    // Pooled over all usable runs, so the percentiles cover every run together.
    std::vector<double> gapDiff, toneDiff;
    double signedSum = 0;
    int usable = 0;
    for (int run = 0; run < runs; ++run) {
        std::optional<e2e::Recording> recording;
        QString error;
        {
            // Built anew for each run and declared before the windows, so the windows are
            // destroyed first.
            e2e::RealServices real;
            Windows windows(TextSettings(text, dotMs));
            recording = e2e::recordSink([&] { windows.form1->SpeedButton1Click(); }, &error);
        }
        if (!recording) {
            std::fprintf(stderr, "no recording: %s\n", qPrintable(error));
            return 1;
        }
        const Timing live = Measure(recording->left);
        // Tones and gaps are paired by index, so one lost or split tone would shift every later
        // pair.
        if (live.gapsMs.size() != file.gapsMs.size()) {
            std::fprintf(stderr, "run %d: %zu live tones, %zu in the file; run skipped\n", run,
                         live.tonesMs.size(), file.tonesMs.size());
            continue;
        }
        ++usable;
        for (std::size_t i = 0; i < live.gapsMs.size(); ++i) {
            gapDiff.push_back(std::abs(live.gapsMs[i] - file.gapsMs[i]));
            // Keeps the sign to show a constant bias: +0.2 and -0.2 ms average to 0 here, though
            // both count as 0.2 in gapDiff.
            signedSum += live.gapsMs[i] - file.gapsMs[i];
        }
        for (std::size_t i = 0; i < live.tonesMs.size(); ++i)
            toneDiff.push_back(std::abs(live.tonesMs[i] - file.tonesMs[i]));
    }
    std::printf("text of %zu characters at a %d ms dot: %zu tones, %zu gaps per run, %d of %d runs "
                "usable\n",
                text.size(), dotMs, file.tonesMs.size(), file.gapsMs.size(), usable, runs);
    std::printf(
        "|live gap - file gap|   p50 %.3f ms  p99 %.3f ms  max %.3f ms  (goal p99 <= 0.1)\n",
        Percentile(gapDiff, 0.5), Percentile(gapDiff, 0.99), Percentile(gapDiff, 1.0));
    std::printf("live gap - file gap on average %+.4f ms\n",
                gapDiff.empty() ? 0.0 : signedSum / double(gapDiff.size()));
    std::printf("|live tone - file tone| p50 %.3f ms  p99 %.3f ms  max %.3f ms\n",
                Percentile(toneDiff, 0.5), Percentile(toneDiff, 0.99), Percentile(toneDiff, 1.0));
    // Success means at least one run could be compared; missing the printed goal does not change
    // the exit code.
    return usable > 0 ? 0 : 1;
}
