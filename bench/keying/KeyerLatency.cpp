// Key-press-to-first-sound latency and gap accuracy of the keyer, measured from the sound that
// reaches the sound server: the real main window (offscreen), the real player, and a capture of
// the "tikton" null sink's monitor in this process, so that key presses and recorded samples
// share one clock.
//
// Run through run.sh, which starts the private sound server. Prints the figures; exits non-zero
// only when the measurement itself could not be made.
//
// Usage: keyer_latency [presses [idle ms, ...]]
// Without idle times the presses lie 150 to 350 ms apart. With them, each press follows an
// idle event loop of the next idle time in turn (for example 300 3000 30000), and the latency
// is also given for each idle time.

#include "platform/PulseSound.h"
#include "platform/Services.h"
#include "platform/SystemServices.h"
#include "platform/widgets/Application.h"
#include "settings/Unit2.h"
#include "ui/Unit1.h"

#include "MonitorCapture.h"

#include <QComboBox>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Press
{
    double atMs = 0;
    std::string codes; // elements of the signs it plays, signs separated by ' '
    int idleMs = 0;    // the idle time before it
};

} // namespace

int main(int argc, char **argv)
{
    int presses = 60;
    if (argc > 1)
        presses = std::max(1, std::atoi(argv[1]));
    std::vector<int> idleTimes;
    for (int i = 2; i < argc; ++i)
        idleTimes.push_back(std::max(0, std::atoi(argv[i])));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int appArgc = 1;
    char *appArgv[] = {argv[0], nullptr};
    platform::Application app(appArgc, appArgv);

    platform::SystemClock clock;
    platform::XoshiroRandom random(clock);
    platform::QtEventPump pump;
    platform::ApplicationBeep beep;
    platform::PulseSound sound;
    if (!sound.hasOutput()) {
        std::fprintf(stderr, "keyer_latency: no sound server; start it with run.sh\n");
        return 2;
    }
    platform::Services &services = platform::services();
    services.sound = &sound;
    services.volume = &sound;
    services.clock = &clock;
    services.random = &random;
    services.pump = &pump;
    services.beep = &beep;

    auto form1 = std::make_unique<TForm1>();
    auto form2 = std::make_unique<TForm2>();
    Form1 = form1.get();
    Form2 = form2.get();
    // The settings after the window's first activation, which loads Morse.ini into them.
    form1->show();
    QTest::qWait(100);
    constexpr int DotMs = 30;
    Form2->Edit1->setText("800");
    Form2->Edit2->setText(QString::number(DotMs));
    Form2->ComboBox1->setCurrentText("3/1");

    // TIKTON_BENCH_KEYDELAY sets KeyDelay as a transmission's start would (its element-pause
    // factor times the dot length); 0, as before any transmission, without it.
    KeyDelay = qEnvironmentVariableIntValue("TIKTON_BENCH_KEYDELAY");
    if (KeyDelay > 0)
        std::printf("KeyDelay %d ms\n", int(KeyDelay));

    // TIKTON_BENCH_BAND=SNR sounds every sign through band conditions at that SNR: the stream
    // then starts with the sign, noise and tone together, and its gaps are no longer silent, so
    // only the press-to-sound figures mean anything: the first sound after each press.
    const bool band = qEnvironmentVariableIsSet("TIKTON_BENCH_BAND");
    if (band) {
        Form1->FBand.on = true;
        Form1->FBand.snrDb = qEnvironmentVariableIntValue("TIKTON_BENCH_BAND");
        std::printf("band conditions at %d dB\n", int(Form1->FBand.snrDb));
    }

    MonitorCapture capture;
    if (!capture.start()) {
        std::fprintf(stderr, "keyer_latency: cannot record tikton.monitor\n");
        return 2;
    }
    Form1->PlaySymvol_1("\xC5"); // opens the stream
    QTest::qWait(300);

    // Typed letters (е а щ 5 ,) and the "." key, which plays Т Ч К.
    struct Input
    {
        const char *utf8; // typed text, or nullptr for a click on Button11
        const char *codes;
    };
    const Input inputs[] = {{"е", "."},     {"а", ".-"},     {"щ", "--.-"},
                            {"5", "....."}, {",", ".-.-.-"}, {nullptr, "- ---. -.-"}};
    std::vector<Press> done;
    for (int i = 0; i < presses; ++i) {
        const Input &input = inputs[std::size_t(i) % std::size(inputs)];
        const int idleMs = idleTimes.empty() ? 150 + int(random.random(200))
                                             : idleTimes[std::size_t(i) % idleTimes.size()];
        idle(idleMs);
        Press press{steadyMs(), input.codes, idleMs};
        if (input.utf8) {
            const QString text = QString::fromUtf8(input.utf8);
            QTest::sendKeyEvent(QTest::Press, Form1->Button(46),
                                Qt::Key(text.toUpper()[0].unicode()), text, Qt::NoModifier);
        } else
            QTest::mouseClick(Form1->Button(11), Qt::LeftButton);
        done.push_back(press);
    }
    QTest::qWait(300);
    capture.stop();

    const std::vector<Segment> tones = findTones(capture.left());
    const auto frameMs = [&](std::size_t frame) { return capture.frameMs(frame); };
    const auto lengthMs = [](std::size_t frames) { return 1000.0 * double(frames) / RateHz; };

    if (qEnvironmentVariableIsSet("TIKTON_BENCH_DUMP")) {
        for (std::size_t i = 0; i < std::min<std::size_t>(tones.size(), 30); ++i)
            std::printf("tone at %.2f ms, %.2f ms long\n", frameMs(tones[i].begin) - done[0].atMs,
                        lengthMs(tones[i].end - tones[i].begin));
        for (std::size_t i = 0; i < std::min<std::size_t>(done.size(), 8); ++i)
            std::printf("press at %.2f ms\n", done[i].atMs - done[0].atMs);
    }
    std::map<int, std::vector<double>> latencyAfterIdle;
    std::vector<double> latencies, gapErrors, signedGaps, toneErrors, elementGaps, signGaps;
    int mismatched = 0;
    std::size_t next = 0;
    for (std::size_t p = 0; p < done.size(); ++p) {
        const double until = p + 1 < done.size() ? done[p + 1].atMs - EarlyMs : 1e300;
        while (next < tones.size() && frameMs(tones[next].begin) < done[p].atMs - EarlyMs)
            ++next;
        std::vector<Segment> mine;
        while (next < tones.size() && frameMs(tones[next].begin) < until)
            mine.push_back(tones[next++]);
        std::string elements;
        for (char c : done[p].codes)
            if (c != ' ')
                elements += c;
        // Through band conditions noise and tone start together: the first sound after the
        // press is the latency, whatever the noise makes of the tones' count.
        if (band && !mine.empty()) {
            latencies.push_back(frameMs(mine[0].begin) - done[p].atMs);
            latencyAfterIdle[done[p].idleMs].push_back(latencies.back());
            continue;
        }
        if (mine.size() != elements.size()) {
            ++mismatched;
            continue;
        }
        latencies.push_back(frameMs(mine[0].begin) - done[p].atMs);
        latencyAfterIdle[done[p].idleMs].push_back(latencies.back());
        std::size_t e = 0;
        for (std::size_t c = 0; c < std::strlen(done[p].codes.c_str()); ++c) {
            const char code = done[p].codes[c];
            if (code == ' ')
                continue;
            toneErrors.push_back(std::abs(lengthMs(mine[e].end - mine[e].begin) -
                                          (code == '.' ? DotMs : 3 * DotMs)));
            if (e + 1 < mine.size()) {
                const bool signEnds = done[p].codes[c + 1] == ' ';
                const double nominal = signEnds ? 4 * DotMs : DotMs;
                signedGaps.push_back(lengthMs(mine[e + 1].begin - mine[e].end) - nominal);
                if (std::abs(signedGaps.back()) > 1)
                    std::printf("press %zu (after %d ms idle), gap %zu: %+.3f ms\n", p,
                                done[p].idleMs, e, signedGaps.back());
                gapErrors.push_back(std::abs(signedGaps.back()));
                (signEnds ? signGaps : elementGaps).push_back(signedGaps.back());
            }
            ++e;
        }
    }

    std::printf("presses %zu, tones found %zu, presses whose tones did not match: %d\n",
                done.size(), tones.size(), mismatched);
    std::printf("key press to first sound, ms: p50 %.2f  p99 %.2f  max %.2f  (goal <= 10 at p99)\n",
                percentile(latencies, 0.5), percentile(latencies, 0.99),
                latencies.empty() ? NAN : *std::max_element(latencies.begin(), latencies.end()));
    if (!idleTimes.empty()) {
        for (const auto &[idleMs, values] : latencyAfterIdle)
            std::printf("  after %6d ms idle (%zu presses): p50 %.2f  p99 %.2f  max %.2f\n", idleMs,
                        values.size(), percentile(values, 0.5), percentile(values, 0.99),
                        *std::max_element(values.begin(), values.end()));
    }
    std::printf("gap error against nominal, ms (%zu gaps): p50 %.3f  p99 %.3f  max %.3f  (goal "
                "<= 0.25 at p99)\n",
                gapErrors.size(), percentile(gapErrors, 0.5), percentile(gapErrors, 0.99),
                gapErrors.empty() ? NAN : *std::max_element(gapErrors.begin(), gapErrors.end()));
    std::printf("  inside a sign (%zu): p50 %+.3f  p99 %+.3f;  between signs (%zu): p50 %+.3f  "
                "p99 %+.3f\n",
                elementGaps.size(), percentile(elementGaps, 0.5), percentile(elementGaps, 0.99),
                signGaps.size(), percentile(signGaps, 0.5), percentile(signGaps, 0.99));
    // Gaps that run long by the same amount every time come from a constant start lead of the
    // player; what varies around the median is jitter.
    std::vector<double> jitter;
    const double median = percentile(signedGaps, 0.5);
    for (double g : signedGaps)
        jitter.push_back(std::abs(g - median));
    std::printf(
        "gaps against nominal, signed, ms: median %+.3f; around the median: p99 %.3f  max %.3f\n",
        median, percentile(jitter, 0.99),
        jitter.empty() ? NAN : *std::max_element(jitter.begin(), jitter.end()));
    std::printf("tone length error, ms (%zu tones): p50 %.3f  p99 %.3f\n", toneErrors.size(),
                percentile(toneErrors, 0.5), percentile(toneErrors, 0.99));
    form1.reset();
    form2.reset();
    return mismatched == int(done.size()) ? 1 : 0;
}
