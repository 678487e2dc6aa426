#include "platform/PulseSound.h"

#include "platform/LongWait.h"
#include "platform/PulseConnection.h"
#include "platform/PulseStream.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <numeric>
#include <thread>
#include <utility>
#include <vector>

namespace platform {

namespace {

using Steady = std::chrono::steady_clock;

// The first write of a tone covers at least this much of the stream, tone and silence after it.
constexpr std::uint64_t firstWriteUs = 20000;
// and the whole tone up to this length: a tone written whole sounds whole however late this
// program answers the server's next requests (a busy machine), which a tone fed only as the
// server asks for it does not: a late answer leaves a hole in it.
constexpr std::uint64_t wholeToneUs = 2000000;
// A wait on the timeline returns this long before the next tone has to be written, for the
// caller's work in between (building the image, processing messages) and a late wake-up.
constexpr double workMarginMs = 4.0;
// How long a synchronous play may wait beyond its tone's end before it gives up on a stream
// whose time has stopped (for instance corked by the server).
constexpr auto stalledStreamGrace = std::chrono::milliseconds(250);
// After the server was lost, a play gives a new connection this long.
constexpr auto reconnectTimeout = std::chrono::milliseconds(300);
// A synchronous tone longer than this keeps the windows painted while it sounds; its last
// stretch is waited for precisely.
constexpr auto longToneTime = std::chrono::milliseconds(100);
constexpr auto longToneTail = std::chrono::milliseconds(30);
// PipeWire's server starts a resting stream again only after its graph has changed quantum, tens
// of milliseconds; there the stream plays silence this long after the program began to wait
// for the user before it rests, so that a key typed meanwhile sounds at once.
constexpr auto pipeWireRestDelay = std::chrono::seconds(5);

} // namespace

struct PulseSound::Impl
{
    // The tone in the stream: written by the write callback, on the mainloop's thread.
    struct Tone
    {
        std::vector<float> samples; // mono, -1..1
        PulseStream *stream = nullptr;
        std::size_t next = 0; // next sample to write
        bool loop = false;
        bool writing = false;                // samples are still to be written
        std::uint64_t writtenSinceFlush = 0; // frames written to the stream since the flush
        pa_operation *timing = nullptr;      // timing update asked for after the first write
        bool startKnown = false;
        std::uint64_t startFrame = 0; // the stream's frame of the first sample
        std::uint64_t endFrame = 0;   // the stream's frame just after the last sample
        // A key's tone: its rise, then whole periods that loop from loopFrom; it ends with its
        // fall from the sample fallFrom on (counted from the first sample, as index counts the
        // samples written).
        bool keyed = false;
        std::size_t loopFrom = 0;
        std::uint64_t index = 0;
        std::optional<std::uint64_t> fallFrom;
        std::vector<float> fall;

        // Samples from the first to the end: a key's tone ends with its fall.
        std::uint64_t length() const
        {
            return keyed && fallFrom ? *fallFrom + fall.size() : samples.size();
        }
    };

    PulseConnection connection;
    std::vector<std::unique_ptr<PulseStream>> streams;
    Tone tone;
    std::uint64_t generation = 0; // counts plays and stops
    std::vector<float> scratch;
    std::atomic<std::uint32_t> volume{0xFFFFFFFFu};
    // The stage every frame passes while one is set (mainloop locked), and how the stream's
    // frames are counted for it: its frames follow on from bandNext, the stream's frame plus
    // bandOffset, which is learnt again after a flush (until then the frames just follow on).
    std::shared_ptr<StreamProcessor> processor;
    std::vector<float> mono;
    std::uint64_t bandNext = 0;
    std::optional<std::int64_t> bandOffset;
    std::uint64_t lostUnderflows = 0; // of the streams closed since
    bool resting = true; // caller's thread: every stream rests or will once its tone sounded
    bool reported = false;
    std::chrono::milliseconds timeout{1500};

    ~Impl()
    {
        if (!connection.hasLoop())
            return;
        connection.lock();
        dropConnection();
        connection.unlock();
        connection.stopLoop();
    }

    void reportNoOutput()
    {
        if (reported)
            return;
        reported = true;
        std::fputs(connection.everConnected()
                       ? "tikton: the sound server went away; tones are silent until it is back\n"
                       : "tikton: no sound output (no sound server answered); tones are silent\n",
                   stderr);
    }

    void start()
    {
        if (!connection.startLoop()) {
            reportNoOutput();
            return;
        }
        LockedLoop locked(connection);
        connect(timeout);
        if (!connection.ready())
            reportNoOutput();
    }

    // Connects a new context (mainloop locked); whatever the old one held is dropped.
    void connect(std::chrono::milliseconds within)
    {
        dropConnection();
        connection.connect(within);
        if (connection.ready())
            reported = false;
    }

    // After the server went away (killed, restarted, an update): a play connects again, at
    // most every reconnect interval, so that a server that is away never holds a play up.
    void reconnectIfLost()
    {
        if (!connection.shouldRetry())
            return;
        const bool wasConnected = connection.everConnected();
        connect(reconnectTimeout);
        if (connection.ready() && wasConnected)
            std::fputs("tikton: connected to the sound server again\n", stderr);
    }

    void dropConnection()
    {
        cancelOperation(tone.timing);
        tone = Tone{};
        for (const auto &stream : streams)
            lostUnderflows += stream->underflows();
        streams.clear();
        connection.disconnect();
    }

    static void onWrite(PulseStream &stream, std::size_t bytes, void *owner)
    {
        auto *self = static_cast<Impl *>(owner);
        try {
            self->feed(stream, bytes / PulseStream::frameBytes);
            self->restIfSounded(stream);
        } catch (...) {
            // Out of memory for the scratch buffer: the server asks again.
        }
    }

    // The answer to the timing update asked for right after a tone was written at its place.
    static void onStartTiming(pa_stream *handle, int success, void *userdata)
    {
        auto *self = static_cast<Impl *>(userdata);
        PulseStream *stream = self->tone.stream;
        if (success && stream && stream->handle() == handle && self->tone.startKnown)
            stream->checkStart(self->tone.startFrame);
    }

    // Lets the stream rest once nothing of a tone in it is still to sound.
    void restIfSounded(PulseStream &stream)
    {
        if (!stream.restWhenSounded || Steady::now() < stream.restAt)
            return;
        if (tone.stream == &stream) {
            const std::optional<std::uint64_t> read = stream.readFrame();
            if (tone.writing || !tone.startKnown || !read || *read < tone.endFrame)
                return;
        }
        stream.cork();
    }

    // Writes `frames` frames to the stream, at `at` or after what it holds: the tone's next
    // samples if the tone plays on this stream, silence for the rest.
    void feed(PulseStream &stream, std::size_t frames, std::optional<std::uint64_t> at = {})
    {
        if (frames == 0)
            return;
        scratch.resize(2 * frames);
        const auto [gainLeft, gainRight] = gains();
        const bool ours = tone.stream == &stream;
        if (processor)
            mono.resize(frames);
        for (std::size_t k = 0; k < frames; ++k) {
            float s = 0.0f;
            if (ours && tone.writing) {
                s = tone.samples[tone.next++];
                if (tone.fallFrom && tone.index >= *tone.fallFrom) {
                    const std::uint64_t into = tone.index - *tone.fallFrom;
                    s = into < tone.fall.size() ? s * tone.fall[into] : 0.0f;
                    if (into + 1 >= tone.fall.size())
                        tone.writing = false;
                }
                ++tone.index;
                if (tone.next == tone.samples.size()) {
                    tone.next = tone.loopFrom;
                    tone.writing = tone.writing && tone.loop;
                }
            }
            if (processor) {
                // The processor's input: the tone at full scale; the volume applies to what it
                // puts out, so that moving it changes the noise with the tone.
                mono[k] = s;
                continue;
            }
            scratch[2 * k] = s * gainLeft;
            scratch[2 * k + 1] = s * gainRight;
        }
        if (processor)
            process(stream, frames, at, gainLeft, gainRight);
        if (stream.write(scratch.data(), frames, at) && ours)
            tone.writtenSinceFlush += frames;
    }

    // The processor's output for the `frames` frames of `mono` written at `at` (or after what
    // the stream holds), at the volume's gains, into scratch.
    void process(PulseStream &stream, std::size_t frames, std::optional<std::uint64_t> at,
                 float gainLeft, float gainRight)
    {
        const std::optional<std::uint64_t> written = at ? at : stream.writeFrame();
        std::uint64_t first = bandNext;
        if (written) {
            if (!bandOffset)
                bandOffset = std::int64_t(bandNext) - std::int64_t(*written);
            first = std::uint64_t(std::int64_t(*written) + *bandOffset);
        } else {
            bandOffset.reset();
        }
        processor->process(mono.data(), frames, first);
        bandNext = std::max(bandNext, first + frames);
        for (std::size_t k = 0; k < frames; ++k) {
            scratch[2 * k] = mono[k] * gainLeft;
            scratch[2 * k + 1] = mono[k] * gainRight;
        }
    }

    // The volume's gains, left and right.
    std::pair<float, float> gains() const
    {
        const std::uint32_t v = volume.load(std::memory_order_relaxed);
        return {float(v & 0xFFFFu) / 65535.0f, float(v >> 16) / 65535.0f};
    }

    // Writes `frames` frames of silence at `at`.
    void silence(PulseStream &stream, std::size_t frames, std::uint64_t at)
    {
        scratch.assign(2 * frames, 0.0f);
        if (processor) {
            mono.assign(frames, 0.0f);
            const auto [gainLeft, gainRight] = gains();
            process(stream, frames, at, gainLeft, gainRight);
        }
        stream.write(scratch.data(), frames, at);
    }

    PulseStream *streamFor(std::uint32_t rateHz)
    {
        for (auto it = streams.begin(); it != streams.end(); ++it) {
            PulseStream *found = it->get();
            if (found->rateHz() != rateHz)
                continue;
            if (!found->ended())
                return found->ready() ? found : nullptr;
            // The server ended the stream (its sink went away, say): open a new one.
            if (tone.stream == found)
                cutOff();
            lostUnderflows += found->underflows();
            streams.erase(it);
            break;
        }
        std::unique_ptr<PulseStream> stream =
            PulseStream::open(connection, rateHz, &Impl::onWrite, this, timeout);
        if (!stream)
            return nullptr;
        streams.push_back(std::move(stream));
        return streams.back().get();
    }

    // Drops what the tone's stream holds and forgets the tone.
    void cutOff()
    {
        if (tone.stream) {
            tone.stream->flush();
            bandOffset.reset();
        }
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
        if (tone.writing || !tone.startKnown)
            return true;
        const std::optional<std::uint64_t> read = tone.stream->readFrame();
        return read && *read < tone.endFrame;
    }

    // Learns where a tone written after a flush started: the stream wrote on from its read
    // index, which the write index of a timing update after the writes tells.
    void learnStart()
    {
        if (tone.timing && pa_operation_get_state(tone.timing) != PA_OPERATION_RUNNING) {
            dropOperation(tone.timing);
            tone.timing = nullptr;
        }
        if (tone.startKnown || tone.timing)
            return;
        const std::optional<std::uint64_t> written = tone.stream->writeFrame();
        if (!written) {
            tone.timing = tone.stream->askTiming();
            return;
        }
        const std::uint64_t head = *written - tone.writtenSinceFlush;
        tone.startFrame =
            tone.keyed ? head : tone.stream->timeline.place(head, tone.samples.size());
        tone.endFrame = tone.startFrame + tone.length();
        tone.startKnown = true;
    }

    // Waits until the server has read the tone's last sample. Returns false when the stream
    // cannot tell (it failed, or its time stopped).
    bool waitSounded(std::uint64_t playGeneration, Steady::time_point deadline)
    {
        LockedLoop locked(connection);
        for (;;) {
            if (generation != playGeneration)
                return true;
            PulseStream *stream = tone.stream;
            if (!connection.ready() || !stream || !stream->ready() || Steady::now() >= deadline)
                return false;
            learnStart();
            auto remaining = std::chrono::microseconds(0);
            bool known = false;
            if (tone.startKnown) {
                stream->renewClock();
                if (const std::optional<std::uint64_t> read = stream->readFrame()) {
                    if (*read >= tone.endFrame)
                        return true;
                    known = true;
                    remaining = std::chrono::microseconds((tone.endFrame - *read) * 1000000 /
                                                          stream->rateHz());
                }
            }
            connection.unlock();
            std::this_thread::sleep_for(known ? std::min<std::chrono::microseconds>(
                                                    remaining, std::chrono::milliseconds(20))
                                              : PulseConnection::pollStep);
            connection.lock();
        }
    }

    // Makes samples the tone of `stream` (the other streams rest) and starts it. A key's tone
    // loops from loopFrom.
    void begin(PulseStream &stream, std::vector<float> samples, bool loop, bool keyed = false,
               std::size_t loopFrom = 0)
    {
        for (auto &other : streams) {
            if (other.get() != &stream) {
                other->timeline.breakRun();
                other->cork();
            }
        }
        stream.restWhenSounded = false;
        cancelOperation(tone.timing);
        tone.timing = nullptr;
        ++generation;
        tone.samples = std::move(samples);
        tone.stream = &stream;
        tone.next = 0;
        tone.loop = loop;
        tone.writing = true;
        tone.writtenSinceFlush = 0;
        tone.startKnown = false;
        tone.keyed = keyed;
        tone.loopFrom = loopFrom;
        tone.index = 0;
        tone.fallFrom.reset();
        tone.fall.clear();
        startTone(stream);
    }

    // Starts the tone set up in `tone` on `stream`: at its place on the stream's timeline
    // when the stream's clock is known, else at the head of what the stream plays next.
    void startTone(PulseStream &stream)
    {
        const bool onTimeline = !tone.keyed;
        // Through a processor the tone is not written whole: its frames must be worked out
        // before they are written, and seconds of them would make its head late; the stream
        // runs on fed by the server's requests, as it does between tones.
        const std::uint64_t firstFrames =
            std::max(std::uint64_t(firstWriteUs * stream.rateHz() / 1000000),
                     tone.loop || processor
                         ? 0
                         : std::min<std::uint64_t>(tone.samples.size(),
                                                   wholeToneUs * stream.rateHz() / 1000000));
        const std::optional<std::uint64_t> read = stream.readFrame();
        // PipeWire's server takes a whole quantum at once, and a lead that covers it costs a
        // new run up to two quanta; there a tone that starts a run goes at the head of what
        // the stream plays next, which its server reads at its next cycle.
        const bool atHead = connection.isPipeWire() && !stream.timeline.running();
        if (read && !atHead) {
            // A tone that goes on the run of tones and waits starts at the cursor; any other a
            // lead after what the server reads next, so that it starts the same time after
            // its play.
            const std::uint64_t start =
                onTimeline ? stream.timeline.place(*read + stream.leadFrames(), tone.samples.size())
                           : *read + stream.leadFrames();
            tone.startFrame = start;
            tone.endFrame = start + tone.length();
            tone.startKnown = true;
            // Whatever the stream held from the start on is written over; a start beyond what
            // it holds is reached through silence, never through a hole, which a server may
            // fill with what its buffer held before.
            const std::uint64_t written = stream.writeFrame().value_or(start);
            std::optional<std::uint64_t> at = start;
            if (written < start) {
                silence(stream, start - written, written);
                at.reset();
            }
            feed(stream, std::max(firstFrames, written > start ? written - start : 0), at);
            tone.timing = stream.askTiming(&Impl::onStartTiming, this);
            return;
        }
        // A resting stream, one without its time, or a new run on PipeWire: drop what the
        // stream holds and start at its read index; a resting stream starts again with the
        // tone at its head.
        stream.timeline.breakRun();
        stream.flush();
        bandOffset.reset();
        feed(stream, firstFrames);
        if (stream.corked())
            stream.uncork();
        else
            stream.renewClock();
        tone.timing = stream.askTiming();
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
            samples[k] = wave->sampleAt(k);
    }

    // After a stop or a close request ended a long wait, the rest of the run's long tones
    // are not played (see LongWait.h).
    const bool longTone = mode == PlayMode::Sync && toneLength > longToneTime && canKeepWindows();
    if (longTone && longWaitsCut())
        return;
    if (!d.connection.hasLoop()) {
        sleepRest();
        return;
    }
    d.connection.lock();
    d.resting = false;
    PulseStream *stream = nullptr;
    d.reconnectIfLost();
    if (!d.connection.ready()) {
        d.cutOff();
        d.connection.unlock();
        d.reportNoOutput();
        sleepRest();
        return;
    }
    if (!samples.empty())
        stream = d.streamFor(wave->sampleRateHz);
    // A tone on another stream stops at once; one on this stream sounds on until the new one
    // starts in its place.
    if (!stream || d.tone.stream != stream)
        d.cutOff();
    if (!stream) {
        d.connection.unlock();
        if (!samples.empty())
            sleepRest();
        return;
    }
    d.begin(*stream, std::move(samples), mode == PlayMode::Loop);
    const std::uint64_t playGeneration = d.generation;
    const auto deadline = Steady::now() + toneLength +
                          std::chrono::microseconds(std::int64_t(stream->leadMs() * 1000)) +
                          stalledStreamGrace;
    d.connection.unlock();

    if (mode != PlayMode::Sync)
        return;
    // A long tone keeps the windows painted while it sounds; a stop or a close request
    // silences it (see LongWait.h).
    if (longTone && !waitKeepingWindows(started + toneLength - longToneTail)) {
        LockedLoop locked(d.connection);
        if (d.generation == playGeneration)
            d.cutOff();
        cutLongWaits();
        return;
    }
    if (!d.waitSounded(playGeneration, deadline)) {
        // A tone that could not sound in its time must not sound later, after its play.
        {
            LockedLoop locked(d.connection);
            if (d.generation == playGeneration)
                d.cutOff();
        }
        sleepRest();
        return;
    }
    LockedLoop locked(d.connection);
    if (d.generation == playGeneration && d.tone.stream == stream && d.tone.startKnown)
        stream->timeline.follow();
}

double PulseSound::takeWaitCredit(double ms)
{
    Impl &d = *m_impl;
    if (!d.connection.hasLoop() || ms <= 0)
        return 0;
    // The timelines are the caller's: only this thread moves or breaks them.
    const auto run = std::find_if(d.streams.begin(), d.streams.end(),
                                  [](const auto &stream) { return stream->timeline.running(); });
    if (run == d.streams.end())
        return 0;
    PulseStream &stream = **run;
    LockedLoop locked(d.connection);
    const std::optional<double> nowMs =
        d.connection.ready() && !stream.corked() ? stream.readMs() : std::nullopt;
    if (!nowMs) {
        stream.timeline.breakRun();
        return 0;
    }
    return stream.timeline.creditWait(ms, *nowMs, stream.leadMs() + workMarginMs);
}

void PulseSound::breakTimeline()
{
    Impl &d = *m_impl;
    for (auto &stream : d.streams)
        stream->timeline.breakRun();
    // Through a processor the stream runs on while the program waits (only this thread sets it).
    if (d.resting || !d.connection.hasLoop() || d.processor)
        return;
    d.resting = true;
    LockedLoop locked(d.connection);
    const auto restAt =
        d.connection.isPipeWire() ? Steady::now() + pipeWireRestDelay : Steady::time_point();
    for (auto &stream : d.streams) {
        if (restAt != Steady::time_point() || (d.tone.stream == stream.get() && d.toneSounding())) {
            stream->restWhenSounded = true;
            stream->restAt = restAt;
        } else {
            stream->cork();
        }
    }
}

void PulseSound::setProcessor(std::shared_ptr<StreamProcessor> processor)
{
    Impl &d = *m_impl;
    if (!d.connection.hasLoop())
        return;
    LockedLoop locked(d.connection);
    d.processor = std::move(processor);
    d.bandNext = 0;
    d.bandOffset.reset();
    if (d.processor) {
        d.resting = false;
        for (auto &stream : d.streams)
            stream->restWhenSounded = false;
    }
}

void PulseSound::keyDown(const KeyTone &key)
{
    Impl &d = *m_impl;
    if (!d.connection.hasLoop() || key.rateHz == 0 || !(key.hz > 0))
        return;
    // The rise, then as many samples as hold a whole number of periods (of the tone rounded to
    // a hertz: at most a second of them), which loop.
    const double rate = key.rateHz;
    const std::size_t rise = std::size_t(std::max(0.0, std::round(key.rampMs * rate / 1000)));
    const auto hz = std::uint32_t(std::max(1.0, std::round(std::min(key.hz, rate / 2))));
    const std::size_t period = key.rateHz / std::gcd(key.rateHz, hz);
    std::vector<float> samples(rise + period);
    for (std::size_t k = 0; k < samples.size(); ++k) {
        const double gain =
            k < rise ? 0.5 * (1 - std::cos(std::numbers::pi * (double(k) + 0.5) / double(rise)))
                     : 1.0;
        samples[k] = float(key.amplitude * gain *
                           std::sin(2 * std::numbers::pi * hz * double(k % period) / rate));
    }
    LockedLoop locked(d.connection);
    d.resting = false;
    d.reconnectIfLost();
    if (!d.connection.ready()) {
        d.cutOff();
        d.reportNoOutput();
        return;
    }
    PulseStream *stream = d.streamFor(key.rateHz);
    if (!stream || d.tone.stream != stream)
        d.cutOff();
    if (!stream)
        return;
    stream->timeline.breakRun();
    d.begin(*stream, std::move(samples), true, true, rise);
    d.tone.fall.resize(rise);
    for (std::size_t k = 0; k < rise; ++k)
        d.tone.fall[k] =
            float(0.5 * (1 + std::cos(std::numbers::pi * (double(k) + 0.5) / double(rise))));
}

void PulseSound::keyUp()
{
    Impl &d = *m_impl;
    if (!d.connection.hasLoop())
        return;
    LockedLoop locked(d.connection);
    Impl::Tone &tone = d.tone;
    if (!tone.keyed || !tone.stream || !tone.writing || tone.fallFrom || !tone.stream->ready())
        return;
    PulseStream &stream = *tone.stream;
    d.learnStart();
    const std::optional<std::uint64_t> read = stream.readFrame();
    const std::optional<std::uint64_t> written = stream.writeFrame();
    // The fall starts a lead after what the server reads next; the samples written beyond that
    // are written over. Where the stream cannot tell, it starts with what is written next.
    std::uint64_t from = tone.index;
    if (tone.startKnown && read && written) {
        const std::uint64_t at = std::max(*read + stream.leadFrames(), tone.startFrame);
        from = std::min(at - tone.startFrame, tone.index);
    }
    tone.fallFrom = from;
    if (tone.startKnown)
        tone.endFrame = tone.startFrame + tone.length();
    if (from == tone.index)
        return;
    const std::uint64_t at = tone.startFrame + from;
    tone.index = from;
    tone.next = from < tone.loopFrom
                    ? std::size_t(from)
                    : tone.loopFrom + std::size_t((from - tone.loopFrom) %
                                                  (tone.samples.size() - tone.loopFrom));
    d.feed(stream, std::max<std::uint64_t>(*written - at, tone.fall.size() + 1), at);
}

std::uint64_t PulseSound::underflows() const
{
    Impl &d = *m_impl;
    if (!d.connection.hasLoop())
        return 0;
    LockedLoop locked(d.connection);
    std::uint64_t count = d.lostUnderflows;
    for (const auto &stream : d.streams)
        count += stream->underflows();
    return count;
}

void PulseSound::prepare(std::uint32_t rateHz)
{
    Impl &d = *m_impl;
    if (!d.connection.hasLoop())
        return;
    LockedLoop locked(d.connection);
    d.reconnectIfLost();
    if (d.connection.ready())
        d.streamFor(rateHz);
}

void PulseSound::stop()
{
    Impl &d = *m_impl;
    if (!d.connection.hasLoop())
        return;
    LockedLoop locked(d.connection);
    // A stop that silences nothing (the tone component stops before every play) leaves the
    // rhythm's cursor alone; one that cuts a tone short ends the run.
    if (d.toneSounding()) {
        d.tone.stream->timeline.breakRun();
        d.cutOff();
    }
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
    if (!d.connection.hasLoop())
        return false;
    LockedLoop locked(d.connection);
    return d.connection.ready();
}

} // namespace platform
