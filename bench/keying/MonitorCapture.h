#pragma once

// What the latency benches share: a capture of the "tikton" null sink's monitor in the bench's
// own process, each chunk's arrival noted on the steady clock, so that what the program did and
// what reached the server share one clock; the tones found in it; percentiles; an idle event
// loop.

#include <pulse/simple.h>

#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

constexpr std::uint32_t RateHz = 44100;
constexpr std::size_t ChunkFrames = 64;
// Tones found up to this much before a press still count as its own (none ever was).
constexpr double EarlyMs = 20;

double steadyMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Reads the sink's monitor in small chunks and notes when each chunk arrived.
class MonitorCapture
{
public:
    bool start()
    {
        const pa_sample_spec sampleSpec{PA_SAMPLE_S16LE, RateHz, 2};
        pa_buffer_attr attr{};
        attr.maxlength = std::uint32_t(-1);
        attr.fragsize = std::uint32_t(ChunkFrames * 4);
        int error = 0;
        m_pa = pa_simple_new(nullptr, "tikton-bench", PA_STREAM_RECORD, "tikton.monitor",
                             "keyer latency", &sampleSpec, nullptr, &attr, &error);
        if (!m_pa)
            return false;
        m_running = true;
        m_thread = std::thread([this] { run(); });
        return true;
    }

    void stop()
    {
        m_running = false;
        if (m_thread.joinable())
            m_thread.join();
        if (m_pa)
            pa_simple_free(m_pa);
        m_pa = nullptr;
    }

    // Steady-clock milliseconds at which the given frame reached the monitor, at the latest:
    // every chunk that holds it or comes after it arrived no earlier than that frame plus the
    // frames between. The chunks of the next 200 ms are used, so that the two clocks cannot
    // drift apart in between.
    double frameMs(std::size_t frame) const
    {
        auto it = std::lower_bound(
            m_arrivals.begin(), m_arrivals.end(), frame,
            [](const auto &arrival, std::size_t f) { return arrival.first < f + 1; });
        double best = 1e300;
        for (; it != m_arrivals.end() && it->first - frame < RateHz / 5; ++it)
            best = std::min(best, it->second - 1000.0 * double(it->first - 1 - frame) / RateHz);
        return best;
    }
    const std::vector<std::int16_t> &left() const { return m_left; }

private:
    void run()
    {
        std::vector<std::int16_t> chunk(ChunkFrames * 2);
        std::uint64_t frames = 0;
        while (m_running) {
            int error = 0;
            if (pa_simple_read(m_pa, chunk.data(), chunk.size() * 2, &error) < 0)
                break;
            const double now = steadyMs();
            frames += ChunkFrames;
            for (std::size_t i = 0; i < ChunkFrames; ++i)
                m_left.push_back(chunk[2 * i]);
            m_arrivals.emplace_back(frames, now);
        }
    }

    pa_simple *m_pa = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_running{false};
    std::vector<std::int16_t> m_left;
    std::vector<std::pair<std::uint64_t, double>> m_arrivals;
};

struct Segment
{
    std::size_t begin = 0; // first frame above the threshold
    std::size_t end = 0;   // one past the last frame above it
};

// Tones: runs of samples above the threshold, split where it stays below for 2 ms.
std::vector<Segment> findTones(const std::vector<std::int16_t> &samples)
{
    constexpr int Threshold = 800;
    constexpr std::size_t Silence = RateHz * 2 / 1000;
    std::vector<Segment> tones;
    bool inTone = false;
    std::size_t lastLoud = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const bool loud = std::abs(int(samples[i])) > Threshold;
        if (loud && !inTone) {
            tones.push_back({i, i + 1});
            inTone = true;
        }
        if (loud)
            lastLoud = i;
        if (inTone && !loud && i - lastLoud >= Silence) {
            tones.back().end = lastLoud + 1;
            inTone = false;
        }
    }
    if (inTone)
        tones.back().end = lastLoud + 1;
    return tones;
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return NAN;
    std::sort(values.begin(), values.end());
    const std::size_t index = std::min(values.size() - 1, std::size_t(p * double(values.size())));
    return values[index];
}

// The program waits for the user: the event loop blocks until the time is up, as the main
// loop does between key presses.
void idle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace
