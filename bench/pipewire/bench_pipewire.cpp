// How the real player's rhythm and key latency come out on PipeWire, measured from outside by a
// native PipeWire capture of the default sink's monitor: every captured block carries the
// graph's monotonic time, so a tone's first sample is placed on the same clock as the play call.
//
//   rhythm    the digits 1234567890 twice at a 60 ms dot, played as the keyer plays them
//             (synchronous tones, the platform's sleep for the gaps): every onset-to-onset
//             interval and every tone length against the exact figures, in samples;
//   latency   a dot played after 0.3, 3 and 30 s of idle (the program waited for the user):
//             from the play call to the tone's first sample in the capture.
// Usage: bench_pipewire [presses per idle time [capture rate]]   (default 8 presses, the 30 s
// idle a third of them; 48000 Hz)
// Run it under tests/e2e/pipewire_test.sh (run_bench_pipewire.sh does, at several quanta).

#include "Analyser.h"
#include "PipeWireCapture.h"

#include "platform/PulseSound.h"
#include "platform/Services.h"
#include "platform/SystemServices.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

namespace {

constexpr std::uint32_t toneRateHz = 44100; // the tones, as the program makes them
constexpr int dotMs = 60;
// The capture's rate: the graph's (48000 unless forced), so that only the player's stream is
// resampled, as a user hears it.
std::uint32_t rateHz = 48000;

void report(const char *name, std::vector<double> values)
{
    if (values.empty()) {
        std::printf("%-34s no values\n", name);
        return;
    }
    std::sort(values.begin(), values.end());
    const auto at = [&](double q) {
        return values[std::min(values.size() - 1, std::size_t(q * double(values.size())))];
    };
    std::printf("%-34s n=%3zu  min %7.2f  p50 %7.2f  p99 %7.2f  max %7.2f ms\n", name,
                values.size(), values.front(), at(0.50), at(0.99), values.back());
}

const char *const digitCodes[] = {"-----", ".----", "..---", "...--", "....-",
                                  ".....", "-....", "--...", "---..", "----."};

} // namespace

int main(int argc, char **argv)
{
    const int presses = argc > 1 ? std::max(1, std::atoi(argv[1])) : 8;
    if (argc > 2 && std::atoi(argv[2]) > 0)
        rateHz = std::uint32_t(std::atoi(argv[2]));
    if (!e2e::soundServerReachable()) {
        std::fprintf(stderr, "bench_pipewire: no sound server answers\n");
        return 2;
    }
    e2e::PipeWireCapture capture(rateHz);
    if (!capture.start()) {
        std::fprintf(stderr, "bench_pipewire: the capture of the sink's monitor did not start\n");
        return 2;
    }
    platform::PulseSound player;
    platform::SystemClock clock;
    platform::services().sound = &player;
    const std::vector<std::uint8_t> dot = e2e::sineImage(700, dotMs, toneRateHz, 16);
    const std::vector<std::uint8_t> dash = e2e::sineImage(700, 3 * dotMs, toneRateHz, 16);
    // Opens the stream, so that its opening is not measured.
    player.play(dot.data(), dot.size(), platform::PlayMode::Sync);
    player.breakTimeline();
    std::this_thread::sleep_for(1s);

    // The rhythm, as the keyer plays a transmission; the expected onsets in samples.
    std::vector<double> expectedOnsets; // ms
    std::vector<double> expectedLengths;
    double at = 0;
    const double dotFrames = dotMs;
    for (int round = 0; round < 2; ++round) {
        for (const char *code : digitCodes) {
            for (const char *e = code; *e; ++e) {
                const bool isDash = *e == '-';
                const std::vector<std::uint8_t> &image = isDash ? dash : dot;
                player.play(image.data(), image.size(), platform::PlayMode::Sync);
                expectedOnsets.push_back(at);
                expectedLengths.push_back(isDash ? 3 * dotFrames : dotFrames);
                at += expectedLengths.back();
                const bool last = e[1] == 0;
                clock.sleep(last ? 3 * dotMs : dotMs);
                at += last ? 3 * dotFrames : dotFrames;
            }
        }
    }
    player.breakTimeline();
    std::this_thread::sleep_for(500ms);

    // Keys after idle times.
    struct Press
    {
        double idleS;
        Steady::time_point called;
    };
    std::vector<Press> calls;
    for (const double idleS : {0.3, 3.0, 30.0}) {
        const int n = idleS > 10 ? std::max(1, presses / 3) : presses;
        for (int k = 0; k < n; ++k) {
            player.breakTimeline();
            std::this_thread::sleep_for(std::chrono::duration<double>(idleS));
            calls.push_back({idleS, Steady::now()});
            player.play(dot.data(), dot.size(), platform::PlayMode::Sync);
        }
    }
    player.breakTimeline();
    std::this_thread::sleep_for(500ms);
    platform::services().sound = nullptr;
    const e2e::Recording recording = capture.stop();
    std::printf("graph quantum %zu frames at %u Hz\n", capture.quantum(), rateHz);
    const std::vector<e2e::Segment> tones = e2e::findTones(recording.left, rateHz);
    const std::size_t rhythmTones = expectedOnsets.size();
    std::printf("tones found %zu, expected %zu\n", tones.size(), rhythmTones + calls.size() + 1);
    if (tones.size() != rhythmTones + calls.size() + 1) {
        if (const char *dump = std::getenv("BENCH_DUMP"))
            e2e::writeWav(QString::fromLocal8Bit(dump), recording);
        return 1;
    }
    // The first tone opened the stream.
    std::vector<double> intervalErrors;
    std::vector<double> lengthErrors;
    int offHalf = 0;
    int offTenth = 0;
    int cut = 0;
    for (std::size_t k = 0; k < rhythmTones; ++k) {
        const e2e::Segment &tone = tones[1 + k];
        const double lengthErrorMs = recording.ms(tone.length()) - expectedLengths[k];
        lengthErrors.push_back(std::abs(lengthErrorMs));
        // The resampler to the graph's rate blurs each edge by up to about 0.1 ms.
        if (std::abs(lengthErrorMs) > 0.25)
            ++cut;
        if (k + 1 < rhythmTones) {
            const double intervalMs = recording.ms(tones[2 + k].onset - tone.onset);
            const double errorMs = intervalMs - (expectedOnsets[k + 1] - expectedOnsets[k]);
            intervalErrors.push_back(std::abs(errorMs));
            if (std::abs(errorMs) > 0.1 && std::getenv("BENCH_VERBOSE"))
                std::printf(
                    "  tone %zu: onset to next %+.2f ms, length %+.2f ms, next length %+.2f ms\n",
                    k, errorMs, lengthErrorMs,
                    recording.ms(tones[2 + k].length()) - expectedLengths[k + 1]);
            offHalf += std::abs(errorMs) > 0.5;
            offTenth += std::abs(errorMs) > 0.1;
        }
    }
    std::printf("rhythm: %zu intervals, %d off by more than 0.1 ms, %d by more than 0.5 ms; "
                "%d of %zu tones off their length by more than 0.25 ms\n",
                intervalErrors.size(), offTenth, offHalf, cut, rhythmTones);
    report("onset interval |error|", intervalErrors);
    report("tone length |error|", lengthErrors);
    for (const double idleS : {0.3, 3.0, 30.0}) {
        std::vector<double> latencies;
        for (std::size_t k = 0; k < calls.size(); ++k) {
            if (calls[k].idleS != idleS)
                continue;
            const e2e::Segment &tone = tones[1 + rhythmTones + k];
            latencies.push_back(std::chrono::duration<double, std::milli>(
                                    capture.timeOf(tone.onset) - calls[k].called)
                                    .count());
        }
        const std::string name = "key -> sound after " + std::to_string(idleS).substr(0, 4) + " s";
        report(name.c_str(), latencies);
    }
    return 0;
}
