// How the real player's timing sounds, measured from a recording of the test server's sink
// (start it with scripts/sound-server.sh). Prints p50/p99/max of:
//   back-to-back gap   a synchronous play, and the next one at once on its return: the silence
//                      between them is how late the first returned plus the second's start
//                      latency;
//   start latency      from the play call to the tone's first sample, from idle;
//   return lateness    from the tone's last sample to the return of its synchronous play;
//                      these two place the call and the return on the recording's timeline by
//                      the record stream's clock;
//   gap error          tone 30 ms, sleep 30 ms, tone 30 ms ...: each recorded gap minus the
//                      nominal 30 ms, and minus the time really spent between the plays;
//                      once with a plain sleep (the player's lead shows in every gap) and once
//                      with the platform's sleep, as the keyer sleeps: there the wait moves the
//                      player's cursor and the next tone is written at it, to the sample.
//   key after idle     with "idle": a tone played after the program waited for the user 0.3, 3
//                      and 30 s (the player told so, as the event loop tells it), from the play
//                      call to its first sample.
// Usage: bench_sound [rounds [tone sample rate]]   (default 100 rounds, 44100 Hz)
//        bench_sound idle [presses]                (default 6; the 30 s idle gets a third)

#include "Analyser.h"

#include "platform/PulseSound.h"
#include "platform/Services.h"
#include "platform/SystemServices.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

namespace {

void report(const char *name, std::vector<double> values)
{
    if (values.empty()) {
        std::printf("%-28s no values\n", name);
        return;
    }
    std::sort(values.begin(), values.end());
    const auto at = [&](double q) {
        return values[std::min(values.size() - 1, std::size_t(q * double(values.size())))];
    };
    std::printf("%-28s n=%3zu  min %7.3f  p50 %7.3f  p99 %7.3f  max %7.3f ms\n", name,
                values.size(), values.front(), at(0.50), at(0.99), values.back());
}

double msSince(Steady::time_point from, Steady::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

int keysAfterIdle(int pressesPerIdle)
{
    platform::PulseSound player;
    const std::vector<std::uint8_t> tone = e2e::sineImage(1000, 30, 44100, 16);
    player.play(tone.data(), tone.size(), platform::PlayMode::Sync);
    e2e::SinkRecorder recorder;
    QString error;
    if (!recorder.start(&error)) {
        std::fprintf(stderr, "bench_sound: %s\n", qPrintable(error));
        return 2;
    }
    std::this_thread::sleep_for(200ms);
    struct Press
    {
        double idleS;
        std::int64_t callIndex;
    };
    std::vector<Press> presses;
    const double idleTimes[] = {0.3, 3.0, 30.0};
    for (const double idleS : idleTimes) {
        const int n = idleS > 10 ? std::max(1, pressesPerIdle / 3) : pressesPerIdle;
        for (int k = 0; k < n; ++k) {
            player.breakTimeline();
            std::this_thread::sleep_for(std::chrono::duration<double>(idleS));
            presses.push_back({idleS, recorder.captureIndexNow()});
            player.play(tone.data(), tone.size(), platform::PlayMode::Sync);
        }
    }
    std::this_thread::sleep_for(300ms);
    const e2e::Recording recording = recorder.stop();
    const std::vector<e2e::Segment> tones = e2e::findTones(recording.left, recording.rateHz);
    if (tones.size() != presses.size()) {
        std::fprintf(stderr, "bench_sound: found %zu tones, expected %zu\n", tones.size(),
                     presses.size());
        return 1;
    }
    for (const double idleS : idleTimes) {
        std::vector<double> latencies;
        for (std::size_t k = 0; k < presses.size(); ++k) {
            // The sine's first sample is 0 and not counted as sound: the tone began one earlier.
            if (presses[k].idleS == idleS && presses[k].callIndex >= 0)
                latencies.push_back(recording.ms(
                    std::size_t(std::int64_t(tones[k].onset) - 1 - presses[k].callIndex)));
        }
        char name[64];
        std::snprintf(name, sizeof name, "key after %.1f s idle", idleS);
        report(name, latencies);
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "idle") == 0) {
        if (!e2e::soundServerReachable()) {
            std::fprintf(stderr,
                         "bench_sound: no sound server answers (scripts/sound-server.sh)\n");
            return 2;
        }
        return keysAfterIdle(argc > 2 ? std::max(1, std::atoi(argv[2])) : 6);
    }
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    const std::uint32_t rateHz = argc > 2 && std::atoi(argv[2]) == 96000 ? 96000 : 44100;
    if (!e2e::soundServerReachable()) {
        std::fprintf(stderr, "bench_sound: no sound server answers (scripts/sound-server.sh)\n");
        return 2;
    }
    platform::PulseSound player;
    const std::vector<std::uint8_t> tone = e2e::sineImage(1000, 30, rateHz, 16);
    // Opens the stream, so that its first use is not measured.
    player.play(tone.data(), tone.size(), platform::PlayMode::Sync);

    e2e::SinkRecorder recorder;
    QString error;
    if (!recorder.start(&error)) {
        std::fprintf(stderr, "bench_sound: %s\n", qPrintable(error));
        return 2;
    }
    std::this_thread::sleep_for(200ms);

    // Back-to-back plays, the first on the left channel, the second on the right; then idle
    // plays with the call and the return placed on the recording's timeline.
    std::vector<std::int64_t> callIndex;
    std::vector<std::int64_t> returnIndex;
    for (int k = 0; k < rounds; ++k) {
        player.setVolume(0x0000FFFFu);
        player.play(tone.data(), tone.size(), platform::PlayMode::Sync);
        player.setVolume(0xFFFF0000u);
        player.play(tone.data(), tone.size(), platform::PlayMode::Sync);
        player.setVolume(0xFFFFFFFFu);
        std::this_thread::sleep_for(60ms);
    }
    for (int k = 0; k < rounds; ++k) {
        callIndex.push_back(recorder.captureIndexNow());
        player.play(tone.data(), tone.size(), platform::PlayMode::Sync);
        returnIndex.push_back(recorder.captureIndexNow());
        std::this_thread::sleep_for(60ms);
    }
    // The keyer's rhythm.
    std::vector<double> slept;
    Steady::time_point returned;
    for (int k = 0; k < rounds; ++k) {
        const auto called = Steady::now();
        if (k > 0)
            slept.push_back(msSince(returned, called));
        player.play(tone.data(), tone.size(), platform::PlayMode::Sync);
        returned = Steady::now();
        std::this_thread::sleep_for(30ms);
    }
    std::this_thread::sleep_for(100ms);
    // The same rhythm through the platform's sleep.
    platform::SystemClock clock;
    platform::services().sound = &player;
    for (int k = 0; k < rounds; ++k) {
        player.play(tone.data(), tone.size(), platform::PlayMode::Sync);
        clock.sleep(30);
    }
    platform::services().sound = nullptr;
    std::this_thread::sleep_for(300ms);
    const e2e::Recording recording = recorder.stop();

    const std::vector<e2e::Segment> left = e2e::findTones(recording.left, recording.rateHz);
    const std::vector<e2e::Segment> right = e2e::findTones(recording.right, recording.rateHz);
    // Left holds: the back-to-back firsts, then the idle plays, then the rhythm's tones; right
    // holds the back-to-back seconds, then the same idle and rhythm tones.
    const std::size_t expectedLeft = std::size_t(4 * rounds);
    if (left.size() != expectedLeft || right.size() != expectedLeft) {
        std::fprintf(stderr, "bench_sound: found %zu/%zu tones, expected %zu on each channel\n",
                     left.size(), right.size(), expectedLeft);
        return 1;
    }
    std::vector<double> backToBack;
    std::vector<double> startLatency;
    std::vector<double> lateness;
    std::vector<double> gapNominal;
    std::vector<double> gapSlept;
    std::vector<double> toneLength;
    std::vector<double> gapPlatform;
    for (int k = 0; k < rounds; ++k)
        backToBack.push_back(
            recording.ms(right[std::size_t(k)].onset - left[std::size_t(k)].offset));
    for (int k = 0; k < rounds; ++k) {
        const e2e::Segment &s = left[std::size_t(rounds + k)];
        // The sine's first sample is 0 and not counted as sound: the tone began one earlier.
        const std::int64_t onset = std::int64_t(s.onset) - 1;
        if (callIndex[std::size_t(k)] >= 0)
            startLatency.push_back(recording.ms(std::size_t(onset - callIndex[std::size_t(k)])));
        if (returnIndex[std::size_t(k)] >= 0)
            lateness.push_back(1000.0 *
                               double(returnIndex[std::size_t(k)] - std::int64_t(s.offset)) /
                               recording.rateHz);
    }
    for (int k = 0; k < rounds; ++k) {
        const e2e::Segment &s = left[std::size_t(2 * rounds + k)];
        toneLength.push_back(recording.ms(s.length() + 1) - 30.0);
        if (k > 0) {
            const double gap = recording.ms(s.onset - left[std::size_t(2 * rounds + k - 1)].offset);
            gapNominal.push_back(gap - 30.0);
            gapSlept.push_back(gap - slept[std::size_t(k - 1)]);
        }
    }
    for (int k = 1; k < rounds; ++k) {
        const std::size_t i = std::size_t(3 * rounds + k);
        gapPlatform.push_back(recording.ms(left[i].onset - left[i - 1].offset) - 30.0);
    }
    std::printf("sound timing from the recording of the sink, %d rounds, tones at %u Hz\n", rounds,
                rateHz);
    report("back-to-back gap", backToBack);
    report("start latency from idle", startLatency);
    report("return lateness", lateness);
    report("gap error vs 30 ms", gapNominal);
    report("gap error vs slept", gapSlept);
    report("gap error vs 30 ms, platform sleep", gapPlatform);
    report("tone length error (30 ms)", toneLength);
    return 0;
}
