/*
 * Captures what a sink plays through a PipeWire stream and places each captured sample on the
 * monotonic clock. The stream's process callback appends the left channel to one growing buffer
 * and notes, for each block, where it begins, when it sounded and the graph's tick count. Starting
 * the capture builds the loop and stream and waits for sound to flow; stopping it tears them down
 * and converts the samples. The time, quantum and loss queries then work from the block notes
 * alone. They take no lock, so call them only after stop().
 */
#include "PipeWireCapture.h"

#include <pipewire/pipewire.h>
#include <spa/param/audio/format-utils.h>

#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

namespace e2e {

struct PipeWireCapture::Impl
{
    // A block's length is not stored: it is the next block's index less its own, so the last
    // block's length is unknown here.
    struct Block
    {
        std::size_t index;   // of its first sample
        std::int64_t ns;     // monotonic time of that sample
        std::uint64_t ticks; // the graph's position at its cycle, in ticks of `tickRate`
    };

    std::uint32_t rateHz = 48000;
    std::mutex mutex;
    std::vector<float> samples;
    std::vector<Block> blocks;
    std::vector<std::size_t> starved; // samples captured when a cycle found no free buffer
    std::uint32_t tickRate = 0;
    pw_thread_loop *loop = nullptr;
    pw_stream *stream = nullptr;
    pw_stream_events events{};

    // Runs on PipeWire's data thread, because start() asks for PW_STREAM_FLAG_RT_PROCESS; the
    // mutex guards against start() polling the sample count meanwhile.
    static void onProcess(void *userdata)
    {
        auto *self = static_cast<Impl *>(userdata);
        pw_buffer *buffer = pw_stream_dequeue_buffer(self->stream);
        if (!buffer) {
            std::lock_guard<std::mutex> lock(self->mutex);
            self->starved.push_back(self->samples.size());
            return;
        }
        spa_buffer *buf = buffer->buffer;
        pw_time time{};
        pw_stream_get_time_n(self->stream, &time, sizeof time);
        if (buf->datas[0].data && buf->datas[0].chunk) {
            // The chunk's offset and size are in bytes. A frame is two interleaved floats, so 8192
            // bytes hold 1024 frames.
            const auto *data = static_cast<const float *>(buf->datas[0].data) +
                               buf->datas[0].chunk->offset / sizeof(float);
            const std::size_t frames = buf->datas[0].chunk->size / (2 * sizeof(float));
            // The block's first sample sounded `delay` graph ticks before the cycle's time.
            std::int64_t ns = time.now;
            // A zero denominator means no timing yet and would divide by zero. With a rate of
            // 1/48000, a delay of 480 ticks moves the time back 10 ms.
            if (time.rate.denom > 0)
                ns -= time.delay * 1000000000LL * time.rate.num / time.rate.denom;
            std::lock_guard<std::mutex> lock(self->mutex);
            if (time.rate.num == 1)
                self->tickRate = time.rate.denom;
            // Noted before the samples are appended, so that the index is that of the block's
            // first sample.
            self->blocks.push_back({self->samples.size(), ns, time.ticks});
            for (std::size_t k = 0; k < frames; ++k)
                self->samples.push_back(data[2 * k]);
        }
        // The buffer goes back even when it held no data; otherwise the stream would run out of
        // buffers to fill.
        pw_stream_queue_buffer(self->stream, buffer);
    }
};

PipeWireCapture::PipeWireCapture(std::uint32_t rateHz) : m_impl(std::make_unique<Impl>())
{
    m_impl->rateHz = rateHz;
    pw_init(nullptr, nullptr);
}

PipeWireCapture::~PipeWireCapture()
{
    stop();
}

// A failed step returns at once and leaves what was built to stop(), which the destructor also
// calls.
bool PipeWireCapture::start()
{
    Impl &d = *m_impl;
    d.events.version = PW_VERSION_STREAM_EVENTS;
    d.events.process = &Impl::onProcess;
    d.loop = pw_thread_loop_new("tikton-capture", nullptr);
    if (!d.loop)
        return false;
    pw_properties *props = pw_properties_new(PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY,
                                             "Capture", PW_KEY_STREAM_CAPTURE_SINK, "true",
                                             PW_KEY_NODE_NAME, "tikton-test-capture", nullptr);
    d.stream = pw_stream_new_simple(pw_thread_loop_get_loop(d.loop), "tikton test capture", props,
                                    &d.events, &d);
    if (!d.stream)
        return false;
    std::uint8_t pod[1024];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(pod, sizeof pod);
    spa_audio_info_raw info{};
    info.format = SPA_AUDIO_FORMAT_F32;
    info.channels = 2;
    info.rate = d.rateHz;
    const spa_pod *params[1] = {spa_format_audio_raw_build(&builder, SPA_PARAM_EnumFormat, &info)};
    const auto flags = pw_stream_flags(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS |
                                       PW_STREAM_FLAG_RT_PROCESS);
    if (pw_stream_connect(d.stream, PW_DIRECTION_INPUT, PW_ID_ANY, flags, params, 1) < 0)
        return false;
    if (pw_thread_loop_start(d.loop) < 0)
        return false;
    // The lock is dropped before each sleep so that the callback can append. At 48000 Hz, success
    // needs more than 4800 samples.
    for (int k = 0; k < 200; ++k) {
        {
            std::lock_guard<std::mutex> lock(d.mutex);
            if (d.samples.size() > d.rateHz / 10)
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

Recording PipeWireCapture::stop()
{
    Impl &d = *m_impl;
    if (d.loop) {
        // The loop's thread ends first, so the stream can be destroyed without the loop's lock.
        // Once the stream is gone no callback runs, and the samples are read unlocked below.
        pw_thread_loop_stop(d.loop);
        if (d.stream)
            pw_stream_destroy(d.stream);
        pw_thread_loop_destroy(d.loop);
        d.loop = nullptr;
        d.stream = nullptr;
    }
    Recording recording;
    recording.rateHz = d.rateHz;
    recording.left.reserve(d.samples.size());
    for (const float s : d.samples)
        recording.left.push_back(std::int16_t(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
    return recording;
}

// Counts on from the last block starting at or before the index. With blocks at 0 and 1024 at
// 48000 Hz, sample 1504 lies 480 samples, or 10 ms, after the second block's time. Without such a
// block the result is the clock's epoch.
std::chrono::steady_clock::time_point PipeWireCapture::timeOf(std::size_t index) const
{
    const Impl &d = *m_impl;
    auto it =
        std::upper_bound(d.blocks.begin(), d.blocks.end(), index,
                         [](std::size_t i, const Impl::Block &block) { return i < block.index; });
    if (it == d.blocks.begin())
        return {};
    --it;
    const std::int64_t ns = it->ns + std::int64_t(index - it->index) * 1000000000LL / d.rateHz;
    return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(ns));
}

std::size_t PipeWireCapture::quantum() const
{
    const Impl &d = *m_impl;
    std::vector<std::size_t> lengths;
    for (std::size_t k = 1; k < d.blocks.size(); ++k)
        lengths.push_back(d.blocks[k].index - d.blocks[k - 1].index);
    if (lengths.empty())
        return 0;
    // Takes the middle length, so a few odd blocks don't shift the result; only that one element
    // needs its sorted place.
    std::nth_element(lengths.begin(), lengths.begin() + lengths.size() / 2, lengths.end());
    return lengths[lengths.size() / 2];
}

std::vector<PipeWireCapture::Loss> PipeWireCapture::losses() const
{
    const Impl &d = *m_impl;
    std::vector<Loss> found;
    for (const std::size_t index : d.starved)
        found.push_back({index, 0.0});
    // Between two blocks the graph's clock moves by the first block's length; more, and cycles
    // went by that the capture did not see. Ticks are compared in the capture's frames, with a
    // frame's slack for rounding between rates.
    if (d.tickRate > 0) {
        for (std::size_t k = 1; k < d.blocks.size(); ++k) {
            const Impl::Block &before = d.blocks[k - 1];
            const Impl::Block &block = d.blocks[k];
            // The ticks are unsigned: a count that went back would wrap to a huge loss.
            if (block.ticks < before.ticks)
                continue;
            const double movedFrames =
                double(block.ticks - before.ticks) * d.rateHz / double(d.tickRate);
            const double heldFrames = double(block.index - before.index);
            // At 48000 Hz for both clocks, 2048 ticks across a block of 1024 frames give a loss of
            // 1024 frames, 21.33 ms.
            if (movedFrames > heldFrames + 1.5)
                found.push_back({block.index, (movedFrames - heldFrames) * 1000.0 / d.rateHz});
        }
    }
    std::sort(found.begin(), found.end(),
              [](const Loss &a, const Loss &b) { return a.index < b.index; });
    return found;
}

} // namespace e2e
