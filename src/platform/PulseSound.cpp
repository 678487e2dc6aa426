#include "platform/PulseSound.h"

#include "platform/LongWait.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

namespace platform {

namespace {

using Steady = std::chrono::steady_clock;

constexpr std::uint32_t frameBytes = 2 * sizeof(float); // stereo float32
constexpr pa_usec_t targetLatencyUs = 20000;            // buffer plus sink, microseconds
// The server asks for data in chunks of at least this: large requests leave most of the
// latency to the buffer, which rides out a slow wake-up, and little to the sink, which
// renders that far ahead.
constexpr pa_usec_t minRequestUs = 8000;
// A tone that starts a new run is placed at least this far ahead of the sample sounding now,
// so that every such tone starts the same time after its play, whatever the phase of the
// sink's rendering. A sink seen to render further ahead (its latency) raises a stream's lead
// for good: a tone placed inside what the sink has already taken would lose its first
// milliseconds.
constexpr pa_usec_t minLeadUs = 5000;
constexpr pa_usec_t leadMarginUs = 2000;
// When a tone's start reached the server only after the sink had taken that stretch (a busy
// machine, or a server that reads further ahead than it says), the lead grows by the lateness
// and a step, up to a limit.
constexpr pa_usec_t leadStepUs = 1000;
constexpr pa_usec_t maxLeadUs = 120000;
// A wait on the timeline returns this long before the next tone has to be written, for the
// caller's work in between (building the image, processing messages) and a late wake-up.
constexpr pa_usec_t workMarginUs = 4000;
// How long a new stream may take for the sink's latency to come down to what it asked for.
constexpr auto settleTime = std::chrono::milliseconds(500);
constexpr auto pollStep = std::chrono::microseconds(200);
// How long a synchronous play may wait beyond its tone's end before it gives up on a stream
// whose time has stopped (for instance corked by the server).
constexpr auto stalledStreamGrace = std::chrono::milliseconds(250);
// After the server was lost, a play tries to connect again at most this often, and gives a
// new connection this long: a server that is away costs a play next to nothing.
constexpr auto reconnectInterval = std::chrono::milliseconds(200);
constexpr auto reconnectTimeout = std::chrono::milliseconds(300);
// A synchronous tone longer than this keeps the windows painted while it sounds; its last
// stretch is waited for precisely.
constexpr auto longToneTime = std::chrono::milliseconds(100);
constexpr auto longToneTail = std::chrono::milliseconds(30);

std::uint16_t getLe16(const std::uint8_t *p)
{
    return std::uint16_t(p[0] | (p[1] << 8));
}

std::uint32_t getLe32(const std::uint8_t *p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}

bool isId(const std::uint8_t *p, const char *id)
{
    return std::memcmp(p, id, 4) == 0;
}

void dropOperation(pa_operation *op)
{
    if (op)
        pa_operation_unref(op);
}

// Drops an operation whose callback must not run any more.
void cancelOperation(pa_operation *op)
{
    if (op) {
        pa_operation_cancel(op);
        pa_operation_unref(op);
    }
}

} // namespace

std::optional<WaveTone> parseWaveImage(const std::uint8_t *image, std::size_t size)
{
    if (!image || size < 12 || !isId(image, "RIFF") || !isId(image + 8, "WAVE"))
        return std::nullopt;
    WaveTone tone;
    std::size_t blockAlign = 0;
    std::size_t pos = 12;
    while (size - pos >= 8) {
        const std::uint8_t *id = image + pos;
        const std::uint32_t chunkSize = getLe32(image + pos + 4);
        pos += 8;
        const std::size_t available = size - pos;
        if (isId(id, "fmt ")) {
            if (chunkSize < 16 || available < 16)
                return std::nullopt;
            const std::uint8_t *f = image + pos;
            const std::uint16_t formatTag = getLe16(f);
            const std::uint16_t channels = getLe16(f + 2);
            tone.sampleRateHz = getLe32(f + 4);
            blockAlign = getLe16(f + 12);
            tone.bitsPerSample = getLe16(f + 14);
            if (formatTag != 1 || channels != 1 ||
                (tone.sampleRateHz != 44100 && tone.sampleRateHz != 96000) ||
                (tone.bitsPerSample != 8 && tone.bitsPerSample != 16) ||
                blockAlign != tone.bitsPerSample / 8u)
                return std::nullopt;
        } else if (isId(id, "data")) {
            if (blockAlign == 0)
                return std::nullopt;
            tone.samples = image + pos;
            tone.frameCount = std::min<std::size_t>(chunkSize, available) / blockAlign;
            return tone;
        }
        // Chunks are padded to an even length.
        const std::uint64_t skip = std::uint64_t(chunkSize) + (chunkSize & 1u);
        if (skip > available)
            return std::nullopt;
        pos += std::size_t(skip);
    }
    return std::nullopt;
}

struct PulseSound::Impl
{
    struct Stream
    {
        Impl *owner = nullptr;
        std::uint32_t rateHz = 0;
        pa_sample_spec sampleSpec{};
        pa_stream *handle = nullptr;
        pa_usec_t leadUs = minLeadUs;
        // The stream rests (corked, so neither the server nor the mainloop's thread wakes for
        // it) while the program waits for the user; the next play starts it again.
        bool corked = false;
        bool restWhenSounded = false; // rest once the tone in it has sounded

        void observe(const pa_timing_info &info)
        {
            leadUs = std::max(leadUs, info.sink_usec + leadMarginUs);
        }
    };

    // The tone in the stream: written by the write callback, on the mainloop's thread.
    struct Tone
    {
        std::vector<float> samples; // mono, -1..1
        Stream *stream = nullptr;
        std::size_t next = 0; // next sample to write
        bool loop = false;
        bool writing = false;                // samples are still to be written
        std::uint64_t writtenSinceFlush = 0; // bytes written to the stream since the flush
        pa_operation *timing = nullptr;      // timing update asked for after the flush
        bool endKnown = false;
        std::uint64_t startIndex = 0; // the stream's byte index of the first sample
        std::uint64_t endIndex = 0;   // the stream's byte index just after the last sample
        // Where the rhythm's cursor stood at the tone's start, the part of a frame included.
        std::uint64_t startMilliFrames = 0;
    };

    // The rhythm's cursor (caller's thread, under the mainloop's lock): where on `stream` the
    // next tone goes while a run of tones and waits goes on, counted in thousandths of a frame
    // of the stream, as the file renderer counts: a wait of ms milliseconds moves it by
    // ms × rate exactly, and a tone starts at the whole frame it stands in. No stream: the run
    // is broken, the next tone starts as soon as it can.
    struct Timeline
    {
        Stream *stream = nullptr;
        std::uint64_t milliFrames = 0;

        std::uint64_t frame() const { return milliFrames / 1000; }
        double us(std::uint32_t rateHz) const { return double(milliFrames) * 1000.0 / rateHz; }
    };

    pa_threaded_mainloop *loop = nullptr;
    pa_context *context = nullptr;
    std::vector<std::unique_ptr<Stream>> streams;
    Tone tone;
    std::uint64_t generation = 0; // counts plays and stops
    std::vector<float> scratch;
    std::atomic<std::uint32_t> volume{0xFFFFFFFFu};
    Timeline timeline;
    bool resting = true; // caller's thread: every stream rests or will once its tone sounded
    bool reported = false;
    bool everConnected = false;
    Steady::time_point lastAttempt{};
    std::chrono::milliseconds timeout{1500};

    ~Impl() { shutdown(); }

    void reportNoOutput()
    {
        if (reported)
            return;
        reported = true;
        std::fputs(everConnected
                       ? "tikton: the sound server went away; tones are silent until it is back\n"
                       : "tikton: no sound output (no sound server answered); tones are silent\n",
                   stderr);
    }

    bool contextReady() const
    {
        return context && pa_context_get_state(context) == PA_CONTEXT_READY;
    }

    // Waits, with the mainloop locked, until `done` holds or the time is up; the lock is let go
    // while sleeping so that the mainloop's thread can run.
    template <class Done> bool waitLocked(Done done, Steady::time_point deadline)
    {
        while (!done()) {
            if (Steady::now() >= deadline)
                return false;
            pa_threaded_mainloop_unlock(loop);
            std::this_thread::sleep_for(pollStep);
            pa_threaded_mainloop_lock(loop);
        }
        return true;
    }

    void start()
    {
        loop = pa_threaded_mainloop_new();
        if (!loop || pa_threaded_mainloop_start(loop) < 0) {
            if (loop)
                pa_threaded_mainloop_free(loop);
            loop = nullptr;
            reportNoOutput();
            return;
        }
        pa_threaded_mainloop_lock(loop);
        openContext(timeout);
        pa_threaded_mainloop_unlock(loop);
        if (!contextReady())
            reportNoOutput();
    }

    // Connects a new context (mainloop locked); whatever the old one held is dropped.
    void openContext(std::chrono::milliseconds within)
    {
        dropConnection();
        lastAttempt = Steady::now();
        pa_proplist *props = pa_proplist_new();
        pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "Tikton");
        pa_proplist_sets(props, PA_PROP_APPLICATION_ID, "tikton");
        context = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(loop), "Tikton", props);
        pa_proplist_free(props);
        if (!context)
            return;
        if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0)
            waitLocked(
                [this] {
                    const pa_context_state_t state = pa_context_get_state(context);
                    return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
                },
                Steady::now() + within);
        if (contextReady()) {
            everConnected = true;
            reported = false;
        } else {
            dropConnection();
        }
    }

    // After the server went away (killed, restarted, an update): a play connects again, at
    // most every reconnectInterval, so that a server that is away never holds a play up.
    void reconnectIfLost()
    {
        if (contextReady() || Steady::now() - lastAttempt < reconnectInterval)
            return;
        openContext(reconnectTimeout);
        if (contextReady() && everConnected)
            std::fputs("tikton: connected to the sound server again\n", stderr);
    }

    void dropConnection()
    {
        cancelOperation(tone.timing);
        tone = Tone{};
        timeline = {};
        for (auto &stream : streams) {
            pa_stream_set_write_callback(stream->handle, nullptr, nullptr);
            pa_stream_disconnect(stream->handle);
            pa_stream_unref(stream->handle);
        }
        streams.clear();
        if (context) {
            pa_context_disconnect(context);
            pa_context_unref(context);
            context = nullptr;
        }
    }

    void shutdown()
    {
        if (!loop)
            return;
        pa_threaded_mainloop_lock(loop);
        dropConnection();
        pa_threaded_mainloop_unlock(loop);
        pa_threaded_mainloop_stop(loop);
        pa_threaded_mainloop_free(loop);
        loop = nullptr;
    }

    static void onWrite(pa_stream *, std::size_t bytes, void *userdata)
    {
        auto *stream = static_cast<Stream *>(userdata);
        try {
            stream->owner->feed(*stream, bytes);
            stream->owner->restIfSounded(*stream);
        } catch (...) {
            // Out of memory for the scratch buffer: the server asks again.
        }
    }

    // The answer to the timing update asked for right after a tone was written: had the sink
    // already read past the tone's first sample, that start came too late and was lost.
    static void onStartTiming(pa_stream *handle, int success, void *userdata)
    {
        auto *self = static_cast<Impl *>(userdata);
        Stream *stream = self->tone.stream;
        const pa_timing_info *info = success ? pa_stream_get_timing_info(handle) : nullptr;
        if (!info || !stream || stream->handle != handle || info->read_index_corrupt ||
            info->read_index < 0)
            return;
        // A server whose reading runs further ahead of the sample it says is sounding than its
        // sink's latency tells (PipeWire hands its graph whole quanta) needs that much lead.
        pa_usec_t nowUs = 0;
        const pa_usec_t readUs =
            pa_bytes_to_usec(std::uint64_t(info->read_index), &stream->sampleSpec);
        if (pa_stream_get_time(handle, &nowUs) == 0 && readUs > nowUs)
            stream->leadUs =
                std::min(std::max(stream->leadUs, readUs - nowUs + leadMarginUs), maxLeadUs);
        if (std::uint64_t(info->read_index) <= self->tone.startIndex)
            return;
        // Late by this much: the lead grows by it at once, and by a step beyond.
        const pa_usec_t lateUs = pa_bytes_to_usec(
            std::uint64_t(info->read_index) - self->tone.startIndex, &stream->sampleSpec);
        stream->leadUs = std::min(stream->leadUs + lateUs + leadStepUs, maxLeadUs);
    }

    void cork(Stream &stream)
    {
        stream.restWhenSounded = false;
        if (stream.corked || pa_stream_get_state(stream.handle) != PA_STREAM_READY)
            return;
        dropOperation(pa_stream_cork(stream.handle, 1, nullptr, nullptr));
        stream.corked = true;
    }

    // Lets the stream rest once nothing of a tone in it is still to sound.
    void restIfSounded(Stream &stream)
    {
        if (!stream.restWhenSounded)
            return;
        if (tone.stream == &stream) {
            pa_usec_t now = 0;
            if (tone.writing || !tone.endKnown || pa_stream_get_time(stream.handle, &now) != 0 ||
                now < pa_bytes_to_usec(tone.endIndex, &stream.sampleSpec))
                return;
        }
        cork(stream);
    }

    // Writes `bytes` (whole frames) to the stream: the tone's next samples if the tone plays on
    // this stream, silence for the rest.
    void feed(Stream &stream, std::size_t bytes, std::int64_t offset = 0,
              pa_seek_mode_t seek = PA_SEEK_RELATIVE)
    {
        const std::size_t frames = bytes / frameBytes;
        if (frames == 0)
            return;
        scratch.resize(2 * frames);
        const std::uint32_t v = volume.load(std::memory_order_relaxed);
        const float gainLeft = float(v & 0xFFFFu) / 65535.0f;
        const float gainRight = float(v >> 16) / 65535.0f;
        const bool ours = tone.stream == &stream;
        for (std::size_t k = 0; k < frames; ++k) {
            float s = 0.0f;
            if (ours && tone.writing) {
                s = tone.samples[tone.next++];
                if (tone.next == tone.samples.size()) {
                    tone.next = 0;
                    tone.writing = tone.loop;
                }
            }
            scratch[2 * k] = s * gainLeft;
            scratch[2 * k + 1] = s * gainRight;
        }
        if (pa_stream_write(stream.handle, scratch.data(), frames * frameBytes, nullptr, offset,
                            seek) == 0 &&
            ours)
            tone.writtenSinceFlush += frames * frameBytes;
    }

    Stream *streamFor(std::uint32_t rateHz)
    {
        for (auto it = streams.begin(); it != streams.end(); ++it) {
            Stream *found = it->get();
            if (found->rateHz != rateHz)
                continue;
            const pa_stream_state_t state = pa_stream_get_state(found->handle);
            if (PA_STREAM_IS_GOOD(state))
                return state == PA_STREAM_READY ? found : nullptr;
            // The server ended the stream (its sink went away, say): open a new one.
            if (tone.stream == found)
                cutOff();
            if (timeline.stream == found)
                timeline = {};
            pa_stream_set_write_callback(found->handle, nullptr, nullptr);
            pa_stream_disconnect(found->handle);
            pa_stream_unref(found->handle);
            streams.erase(it);
            break;
        }
        auto stream = std::make_unique<Stream>();
        stream->owner = this;
        stream->rateHz = rateHz;
        stream->sampleSpec = pa_sample_spec{PA_SAMPLE_FLOAT32LE, rateHz, 2};
        pa_channel_map map;
        pa_channel_map_init_stereo(&map);
        pa_proplist *props = pa_proplist_new();
        // No media role: whatever the server keeps for this stream is then the program's own,
        // not shared with other programs of a role. Its volume is left alone.
        pa_proplist_sets(props, PA_PROP_MEDIA_NAME, "Tikton tones");
        stream->handle =
            pa_stream_new_with_proplist(context, "Tikton tones", &stream->sampleSpec, &map, props);
        pa_proplist_free(props);
        if (!stream->handle)
            return nullptr;
        pa_stream_set_write_callback(stream->handle, &Impl::onWrite, stream.get());
        pa_buffer_attr attr;
        attr.maxlength = std::uint32_t(-1);
        attr.tlength = std::uint32_t(pa_usec_to_bytes(targetLatencyUs, &stream->sampleSpec));
        attr.prebuf = 0; // never stop on an underrun: the timeline runs on
        attr.minreq = std::uint32_t(pa_usec_to_bytes(minRequestUs, &stream->sampleSpec));
        attr.fragsize = std::uint32_t(-1);
        const auto flags = pa_stream_flags_t(
            PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_ADJUST_LATENCY);
        Stream *raw = stream.get();
        streams.push_back(std::move(stream));
        if (pa_stream_connect_playback(raw->handle, nullptr, &attr, flags, nullptr, nullptr) < 0)
            return nullptr;
        waitLocked(
            [raw] {
                const pa_stream_state_t state = pa_stream_get_state(raw->handle);
                return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
            },
            Steady::now() + timeout);
        if (pa_stream_get_state(raw->handle) != PA_STREAM_READY)
            return nullptr;
        // A new stream's clock is only worth trusting once the sink takes data from it (until
        // then its time may run ahead of what is heard), and the sink renders ahead only as far
        // as this stream asked: what it rendered before the stream came lasts a while.
        pa_operation *update = nullptr;
        const auto settled = Steady::now() + settleTime;
        waitLocked(
            [raw, &update, settled] {
                if (update && pa_operation_get_state(update) == PA_OPERATION_RUNNING)
                    return false;
                dropOperation(update);
                update = nullptr;
                const pa_timing_info *info = pa_stream_get_timing_info(raw->handle);
                if (info && info->playing && info->read_index > 0 &&
                    (info->sink_usec + leadMarginUs <= minLeadUs || Steady::now() >= settled)) {
                    raw->observe(*info);
                    return true;
                }
                update = pa_stream_update_timing_info(raw->handle, nullptr, nullptr);
                return false;
            },
            Steady::now() + timeout);
        dropOperation(update);
        return raw;
    }

    // Drops what the tone's stream holds and forgets the tone.
    void cutOff()
    {
        if (tone.stream && pa_stream_get_state(tone.stream->handle) == PA_STREAM_READY)
            dropOperation(pa_stream_flush(tone.stream->handle, nullptr, nullptr));
        cancelOperation(tone.timing);
        tone.timing = nullptr;
        tone.stream = nullptr;
        tone.writing = false;
        ++generation;
    }

    // True while a tone is still to sound on its stream (mainloop locked).
    bool toneSounding()
    {
        if (!tone.stream)
            return false;
        if (tone.writing || !tone.endKnown)
            return true;
        pa_usec_t now = 0;
        return pa_stream_get_time(tone.stream->handle, &now) == 0 &&
               now < pa_bytes_to_usec(tone.endIndex, &tone.stream->sampleSpec);
    }

    // Waits until the stream's time has passed the tone's last sample. Returns false when the
    // stream cannot tell (it failed, or its time stopped).
    bool waitSounded(std::uint64_t playGeneration, Steady::time_point deadline)
    {
        pa_threaded_mainloop_lock(loop);
        for (;;) {
            if (generation != playGeneration) {
                pa_threaded_mainloop_unlock(loop);
                return true;
            }
            Stream *stream = tone.stream;
            if (!contextReady() || !stream ||
                pa_stream_get_state(stream->handle) != PA_STREAM_READY ||
                Steady::now() >= deadline) {
                pa_threaded_mainloop_unlock(loop);
                return false;
            }
            auto remaining = std::chrono::microseconds(0);
            bool known = false;
            if (tone.timing && pa_operation_get_state(tone.timing) != PA_OPERATION_RUNNING) {
                dropOperation(tone.timing);
                tone.timing = nullptr;
            }
            const pa_timing_info *info = pa_stream_get_timing_info(stream->handle);
            if (info)
                stream->observe(*info);
            if (!tone.endKnown && !tone.timing && info && !info->write_index_corrupt) {
                // After the flush the stream wrote on from its read index; the tone started
                // where that was.
                const std::uint64_t start =
                    std::uint64_t(info->write_index) - tone.writtenSinceFlush;
                tone.startIndex = start;
                tone.endIndex = start + tone.samples.size() * std::uint64_t(frameBytes);
                tone.startMilliFrames = start / frameBytes * 1000;
                tone.endKnown = true;
            } else if (!tone.endKnown && !tone.timing) {
                tone.timing = pa_stream_update_timing_info(stream->handle, nullptr, nullptr);
            }
            pa_usec_t now = 0;
            if (tone.endKnown && pa_stream_get_time(stream->handle, &now) == 0) {
                known = true;
                const pa_usec_t end = pa_bytes_to_usec(tone.endIndex, &stream->sampleSpec);
                if (now >= end) {
                    pa_threaded_mainloop_unlock(loop);
                    return true;
                }
                remaining = std::chrono::microseconds(end - now);
            }
            pa_threaded_mainloop_unlock(loop);
            std::this_thread::sleep_for(known ? std::min<std::chrono::microseconds>(
                                                    remaining, std::chrono::milliseconds(20))
                                              : pollStep);
            pa_threaded_mainloop_lock(loop);
        }
    }
};

PulseSound::PulseSound(std::chrono::milliseconds connectTimeout) : m_impl(std::make_unique<Impl>())
{
    m_impl->timeout = connectTimeout;
    m_impl->start();
}

PulseSound::~PulseSound() = default;

void PulseSound::play(const std::uint8_t *image, std::size_t size, PlayMode mode)
{
    Impl &d = *m_impl;
    const std::optional<WaveTone> wave = parseWaveImage(image, size);
    const auto started = Steady::now();
    const auto toneLength = std::chrono::duration_cast<Steady::duration>(
        std::chrono::duration<double, std::milli>(wave ? wave->durationMs() : 0.0));
    const auto sleepRest = [&] {
        if (mode == PlayMode::Sync)
            std::this_thread::sleep_until(started + toneLength);
    };

    std::vector<float> samples;
    if (wave) {
        samples.resize(wave->frameCount);
        for (std::size_t k = 0; k < wave->frameCount; ++k)
            samples[k] = wave->bitsPerSample == 8
                             ? float(int(wave->samples[k]) - 128) / 128.0f
                             : float(std::int16_t(getLe16(wave->samples + 2 * k))) / 32768.0f;
    }

    // After a stop or a close request ended a long wait, the rest of the run's long tones
    // are not played (see LongWait.h).
    const bool longTone = mode == PlayMode::Sync && toneLength > longToneTime && canKeepWindows();
    if (longTone && longWaitsCut())
        return;
    if (!d.loop) {
        sleepRest();
        return;
    }
    pa_threaded_mainloop_lock(d.loop);
    d.resting = false;
    Impl::Stream *stream = nullptr;
    d.reconnectIfLost();
    if (!d.contextReady()) {
        d.cutOff();
        pa_threaded_mainloop_unlock(d.loop);
        d.reportNoOutput();
        sleepRest();
        return;
    }
    if (!samples.empty())
        stream = d.streamFor(wave->sampleRateHz);
    // Taken after streamFor, which forgets a cursor on a stream that the server ended.
    const Impl::Timeline timeline = std::exchange(d.timeline, Impl::Timeline{});
    // A tone on another stream stops at once; one on this stream sounds on until the new one
    // starts in its place.
    if (!stream || d.tone.stream != stream)
        d.cutOff();
    if (!stream) {
        pa_threaded_mainloop_unlock(d.loop);
        if (!samples.empty())
            sleepRest();
        return;
    }
    for (auto &other : d.streams) {
        if (other.get() != stream)
            d.cork(*other);
    }
    stream->restWhenSounded = false;
    cancelOperation(d.tone.timing);
    d.tone.timing = nullptr;
    ++d.generation;
    d.tone.samples = std::move(samples);
    d.tone.stream = stream;
    d.tone.next = 0;
    d.tone.loop = mode == PlayMode::Loop;
    d.tone.writing = true;
    d.tone.writtenSinceFlush = 0;
    d.tone.endKnown = false;
    std::size_t firstBytes = pa_usec_to_bytes(targetLatencyUs, &stream->sampleSpec);
    const pa_timing_info *info = pa_stream_get_timing_info(stream->handle);
    pa_usec_t now = 0;
    if (!stream->corked && info && pa_stream_get_time(stream->handle, &now) == 0) {
        // A tone that goes on the run of tones and waits starts at the cursor; any other a
        // fixed distance ahead of the sample sounding now, so that it starts the same time
        // after its play. A cursor that fell behind that (the program's work between took
        // longer than the wait) starts the run afresh.
        stream->observe(*info);
        const std::uint64_t earliestFrame =
            pa_usec_to_bytes(now + stream->leadUs, &stream->sampleSpec) / frameBytes;
        std::uint64_t startMilliFrames = earliestFrame * 1000;
        if (timeline.stream == stream && timeline.frame() >= earliestFrame)
            startMilliFrames = timeline.milliFrames;
        const std::uint64_t start = startMilliFrames / 1000 * frameBytes;
        d.tone.startMilliFrames = startMilliFrames;
        if (!info->write_index_corrupt && info->write_index > 0 &&
            std::uint64_t(info->write_index) > start)
            firstBytes = std::max<std::size_t>(firstBytes, info->write_index - start);
        d.tone.startIndex = start;
        d.tone.endIndex = start + d.tone.samples.size() * std::uint64_t(frameBytes);
        d.tone.endKnown = true;
        d.feed(*stream, firstBytes, std::int64_t(start), PA_SEEK_ABSOLUTE);
        d.tone.timing = pa_stream_update_timing_info(stream->handle, &Impl::onStartTiming, &d);
    } else {
        // A resting stream, or one without its time: drop what it holds and start at its read
        // index; a resting stream starts again with the tone at its head.
        dropOperation(pa_stream_flush(stream->handle, nullptr, nullptr));
        d.feed(*stream, firstBytes);
        if (stream->corked) {
            dropOperation(pa_stream_cork(stream->handle, 0, nullptr, nullptr));
            stream->corked = false;
        }
        d.tone.timing = pa_stream_update_timing_info(stream->handle, nullptr, nullptr);
    }
    const std::uint64_t playGeneration = d.generation;
    const auto deadline =
        Steady::now() + toneLength + std::chrono::microseconds(stream->leadUs) + stalledStreamGrace;
    pa_threaded_mainloop_unlock(d.loop);

    if (mode != PlayMode::Sync)
        return;
    // A long tone keeps the windows painted while it sounds; a stop or a close request
    // silences it (see LongWait.h).
    if (longTone && !waitKeepingWindows(started + toneLength - longToneTail)) {
        pa_threaded_mainloop_lock(d.loop);
        if (d.generation == playGeneration)
            d.cutOff();
        pa_threaded_mainloop_unlock(d.loop);
        cutLongWaits();
        return;
    }
    if (!d.waitSounded(playGeneration, deadline)) {
        // A tone that could not sound in its time must not sound later, after its play.
        pa_threaded_mainloop_lock(d.loop);
        if (d.generation == playGeneration)
            d.cutOff();
        pa_threaded_mainloop_unlock(d.loop);
        sleepRest();
        return;
    }
    pa_threaded_mainloop_lock(d.loop);
    if (d.generation == playGeneration && d.tone.stream == stream && d.tone.endKnown)
        d.timeline = {stream,
                      d.tone.startMilliFrames + std::uint64_t(d.tone.samples.size()) * 1000};
    pa_threaded_mainloop_unlock(d.loop);
}

double PulseSound::takeWaitCredit(double ms)
{
    Impl &d = *m_impl;
    if (!d.loop || !d.timeline.stream || ms <= 0)
        return 0;
    pa_threaded_mainloop_lock(d.loop);
    Impl::Stream *stream = d.timeline.stream;
    double credit = 0;
    pa_usec_t now = 0;
    if (d.contextReady() && !stream->corked &&
        pa_stream_get_state(stream->handle) == PA_STREAM_READY &&
        pa_stream_get_time(stream->handle, &now) == 0) {
        d.timeline.milliFrames += std::uint64_t(std::llround(ms * stream->sampleSpec.rate));
        // The caller wakes when the next tone must be written: its lead, and a margin for the
        // work that comes before it, ahead of the cursor.
        const double blockUs = d.timeline.us(stream->sampleSpec.rate) - double(now) -
                               double(stream->leadUs + workMarginUs);
        credit = std::clamp(ms - blockUs / 1000.0, 0.0, ms);
    } else {
        d.timeline = {};
    }
    pa_threaded_mainloop_unlock(d.loop);
    return credit;
}

void PulseSound::breakTimeline()
{
    Impl &d = *m_impl;
    d.timeline.stream = nullptr;
    if (d.resting || !d.loop)
        return;
    d.resting = true;
    pa_threaded_mainloop_lock(d.loop);
    d.timeline = {};
    for (auto &stream : d.streams) {
        if (d.tone.stream == stream.get() && d.toneSounding())
            stream->restWhenSounded = true;
        else
            d.cork(*stream);
    }
    pa_threaded_mainloop_unlock(d.loop);
}

void PulseSound::stop()
{
    Impl &d = *m_impl;
    if (!d.loop)
        return;
    pa_threaded_mainloop_lock(d.loop);
    // A stop that silences nothing (the tone component stops before every play) leaves the
    // rhythm's cursor alone; one that cuts a tone short ends the run.
    if (d.toneSounding()) {
        d.timeline = {};
        d.cutOff();
    }
    pa_threaded_mainloop_unlock(d.loop);
}

std::uint32_t PulseSound::volume() const
{
    return m_impl->volume.load();
}

void PulseSound::setVolume(std::uint32_t leftRight)
{
    m_impl->volume.store(leftRight);
}

bool PulseSound::hasOutput() const
{
    Impl &d = *m_impl;
    if (!d.loop)
        return false;
    pa_threaded_mainloop_lock(d.loop);
    const bool ready = d.contextReady();
    pa_threaded_mainloop_unlock(d.loop);
    return ready;
}

} // namespace platform
