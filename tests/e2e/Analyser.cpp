/*
 * Records what a PulseAudio source delivers, reads and writes 16-bit stereo WAV files, and
 * measures the tones in their samples. recordSink drives a SinkRecorder: a callback on the
 * mainloop's thread appends interleaved samples, and stop splits them into the two channels of a
 * Recording. One channel at a time then goes to findTones, whose segments are the ranges that
 * frequencyHz, rms and peak measure. While a stream is open, the samples and the PulseAudio
 * objects are touched only under the mainloop's lock.
 */
#include "Analyser.h"

#include <QByteArray>
#include <QFile>

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <thread>

namespace e2e {

namespace {

using Steady = std::chrono::steady_clock;

std::uint32_t getLe32(const char *p)
{
    // Unsigned bytes keep a value of 0x80 or more from being sign-extended over the higher bits.
    // Reading byte by byte also works at odd addresses and on a host of either byte order: 44 AC
    // 00 00 gives 44100.
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return std::uint32_t(u[0]) | (std::uint32_t(u[1]) << 8) | (std::uint32_t(u[2]) << 16) |
           (std::uint32_t(u[3]) << 24);
}

std::uint16_t getLe16(const char *p)
{
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return std::uint16_t(u[0] | (u[1] << 8));
}

// Overwrites bytes in place, as the other put functions do; the caller must have sized the vector
// beforehand.
void putLe16(std::vector<std::uint8_t> &out, std::size_t at, std::uint16_t v)
{
    out[at] = std::uint8_t(v & 0xFFu);
    out[at + 1] = std::uint8_t(v >> 8);
}

void putLe32(std::vector<std::uint8_t> &out, std::size_t at, std::uint32_t v)
{
    for (int k = 0; k < 4; ++k)
        out[at + std::size_t(k)] = std::uint8_t((v >> (8 * k)) & 0xFFu);
}

void putId(std::vector<std::uint8_t> &out, std::size_t at, const char *id)
{
    // Exactly four characters, without the terminating zero.
    std::memcpy(out.data() + at, id, 4);
}

void fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

const char *sourceName()
{
    const char *name = std::getenv("TIKTON_E2E_SOURCE");
    // An empty variable counts as an unset one.
    return name && *name ? name : "tikton.monitor";
}

// A threaded mainloop with a connected context, or nothing.
struct Connection
{
    pa_threaded_mainloop *loop = nullptr;
    pa_context *context = nullptr;

    // Polls the context's state until it is ready, has failed or the time is up. On failure the
    // loop and context stay allocated, and close() frees them from the destructor.
    bool open(QString *error, std::chrono::milliseconds timeout = std::chrono::milliseconds(2000))
    {
        loop = pa_threaded_mainloop_new();
        context = pa_context_new(pa_threaded_mainloop_get_api(loop), "Tikton tests");
        if (pa_threaded_mainloop_start(loop) < 0) {
            fail(error, "the mainloop did not start");
            return false;
        }
        pa_threaded_mainloop_lock(loop);
        bool ready = false;
        // The default server is used, and none is started when it is absent, so that a missing
        // server shows up as an error.
        if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
            const auto deadline = Steady::now() + timeout;
            for (;;) {
                const pa_context_state_t state = pa_context_get_state(context);
                if (state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state) ||
                    Steady::now() >= deadline)
                    break;
                unlockedSleep();
            }
            // The loop above also ends on failure and at the deadline; the lock is still held, so
            // this reads the state that ended it.
            ready = pa_context_get_state(context) == PA_CONTEXT_READY;
        }
        pa_threaded_mainloop_unlock(loop);
        if (!ready)
            fail(error, QStringLiteral("no sound server answered (%1)")
                            .arg(QString::fromUtf8(pa_strerror(pa_context_errno(context)))));
        return ready;
    }

    // Call with the lock held; it is held again on return. The mainloop's thread can handle events
    // only during the gap, so a wait that kept the lock would never see a change.
    void unlockedSleep()
    {
        pa_threaded_mainloop_unlock(loop);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        pa_threaded_mainloop_lock(loop);
    }

    void close()
    {
        if (!loop)
            return;
        pa_threaded_mainloop_lock(loop);
        pa_context_disconnect(context);
        pa_context_unref(context);
        context = nullptr;
        pa_threaded_mainloop_unlock(loop);
        // Stopping waits for the mainloop's thread to end, so the lock must be released first or
        // both threads would wait for each other.
        pa_threaded_mainloop_stop(loop);
        pa_threaded_mainloop_free(loop);
        loop = nullptr;
    }

    ~Connection() { close(); }
};

} // namespace

// Walks the chunks in file order and returns the samples of the first data chunk, which must come
// after the format chunk. Unknown chunks are skipped.
std::optional<Recording> readWav(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(error, QStringLiteral("cannot open %1").arg(path));
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    const char *p = bytes.constData();
    const std::size_t size = std::size_t(bytes.size());
    if (size < 12 || std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0) {
        fail(error, "not a RIFF/WAVE file");
        return std::nullopt;
    }
    Recording out;
    bool haveFormat = false;
    std::size_t pos = 12;
    // pos never passes size: it starts at 12 in a file of at least 12 bytes, and a chunk is
    // skipped only when it fits. The unsigned subtraction therefore cannot wrap.
    while (size - pos >= 8) {
        const char *id = p + pos;
        const std::uint32_t chunkSize = getLe32(p + pos + 4);
        pos += 8;
        const std::size_t available = size - pos;
        if (std::memcmp(id, "fmt ", 4) == 0) {
            // Both the declared size and the bytes present must cover the 16 bytes read below.
            if (chunkSize < 16 || available < 16) {
                fail(error, "short format chunk");
                return std::nullopt;
            }
            const std::uint16_t tag = getLe16(p + pos);
            const std::uint16_t channels = getLe16(p + pos + 2);
            out.rateHz = getLe32(p + pos + 4);
            const std::uint16_t bits = getLe16(p + pos + 14);
            // parecord may write the extensible form of the same PCM layout.
            if ((tag != 1 && tag != 0xFFFE) || channels != 2 || bits != 16 || out.rateHz == 0) {
                fail(error, "not 16-bit stereo PCM");
                return std::nullopt;
            }
            haveFormat = true;
        } else if (std::memcmp(id, "data", 4) == 0) {
            if (!haveFormat) {
                fail(error, "data before format");
                return std::nullopt;
            }
            // A writer that cannot seek back leaves 0 or the largest value as the size; the rest
            // of the file is taken then. A size beyond the end is cut: 1000 declared with 400
            // present gives 400 bytes, or 100 frames.
            const std::size_t bytesPresent = chunkSize == 0 || chunkSize == 0xFFFFFFFFu
                                                 ? available
                                                 : std::min<std::size_t>(chunkSize, available);
            // Four bytes make a frame, two for each channel; an incomplete last frame is dropped.
            const std::size_t frames = bytesPresent / 4;
            out.left.resize(frames);
            out.right.resize(frames);
            for (std::size_t k = 0; k < frames; ++k) {
                out.left[k] = std::int16_t(getLe16(p + pos + 4 * k));
                out.right[k] = std::int16_t(getLe16(p + pos + 4 * k + 2));
            }
            return out;
        }
        // Chunks are padded to an even length, so one of 5 bytes takes 6. In 64 bits the largest
        // size plus its padding does not wrap to 0.
        const std::uint64_t skip = std::uint64_t(chunkSize) + (chunkSize & 1u);
        if (skip > available)
            break;
        pos += std::size_t(skip);
    }
    fail(error, "no data chunk");
    return std::nullopt;
}

// Writes the plain PCM form that readWav accepts. Channels of unequal length are cut to the
// shorter one; false means that the file could not be opened or fully written.
bool writeWav(const QString &path, const Recording &recording)
{
    const std::size_t frames = std::min(recording.left.size(), recording.right.size());
    std::vector<std::uint8_t> out(44 + 4 * frames);
    putId(out, 0, "RIFF");
    // The RIFF size leaves out its own first 8 bytes: the other 36 of the 44-byte header plus the
    // samples.
    putLe32(out, 4, std::uint32_t(36 + 4 * frames));
    putId(out, 8, "WAVE");
    putId(out, 12, "fmt ");
    putLe32(out, 16, 16);
    putLe16(out, 20, 1);
    putLe16(out, 22, 2);
    putLe32(out, 24, recording.rateHz);
    // Bytes per second: 44100 Hz gives 176400.
    putLe32(out, 28, recording.rateHz * 4);
    putLe16(out, 32, 4);
    putLe16(out, 34, 16);
    putId(out, 36, "data");
    putLe32(out, 40, std::uint32_t(4 * frames));
    for (std::size_t k = 0; k < frames; ++k) {
        putLe16(out, 44 + 4 * k, std::uint16_t(recording.left[k]));
        putLe16(out, 44 + 4 * k + 2, std::uint16_t(recording.right[k]));
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(reinterpret_cast<const char *>(out.data()),
                                                         qint64(out.size())) == qint64(out.size());
}

// A tone begins at the first sample louder than the threshold and ends once no loud sample has
// come for the hold time. The hold must outlast the quiet samples around each zero crossing of a
// wave, or one tone would fall into many pieces.
std::vector<Segment> findTones(const std::vector<std::int16_t> &channel, std::uint32_t rateHz,
                               const ToneSearch &search)
{
    // At least one sample, so that a hold of zero ends the tone at the first quiet sample. 2 ms at
    // 44100 Hz give 88 samples.
    const auto hold = std::size_t(std::max(1.0, search.holdMs * rateHz / 1000.0));
    const auto minLength = std::size_t(search.minLengthMs * rateHz / 1000.0);
    std::vector<Segment> tones;
    bool inTone = false;
    Segment current;
    std::size_t lastLoud = 0;
    const auto close = [&] {
        // The end is exclusive and leaves out the hold: loud samples from 100 to 299 give onset
        // 100 and offset 300, however long the silence that confirmed it.
        current.offset = lastLoud + 1;
        if (current.length() >= minLength)
            tones.push_back(current);
        inTone = false;
    };
    for (std::size_t k = 0; k < channel.size(); ++k) {
        const bool loud = std::abs(int(channel[k])) > search.threshold;
        if (loud) {
            if (!inTone) {
                inTone = true;
                current.onset = k;
            }
            lastLoud = k;
        } else if (inTone && k - lastLoud >= hold) {
            close();
        }
    }
    // A tone that lasts to the end of the channel has no silence after it to close it.
    if (inTone)
        close();
    return tones;
}

// Measures the time between the first and last upward zero crossings and divides the whole periods
// between them by it. Fewer than two crossings give 0.
double frequencyHz(const std::vector<std::int16_t> &channel, std::uint32_t rateHz,
                   const Segment &segment)
{
    double first = -1.0;
    double last = -1.0;
    std::size_t crossings = 0;
    // The steady part of the tone: a resampler on the way rings at the edges.
    const std::size_t edge = rateHz / 1000;
    // The loop compares each sample with the one before it, so it starts one past the onset.
    std::size_t begin = segment.onset + 1;
    std::size_t end = std::min(segment.offset, channel.size());
    // The inner min turns a start beyond the end into a length of 0 instead of a wrapped one.
    // About 1 ms goes from each side only when more than about 4 ms are there, so short tones keep
    // all their samples.
    if (end - std::min(end, begin) > 4 * edge) {
        begin += edge;
        end -= edge;
    }
    for (std::size_t k = begin; k < end; ++k) {
        const int a = channel[k - 1];
        const int b = channel[k];
        if (a < 0 && b >= 0) {
            // A straight line between the two samples places the crossing within a fraction of a
            // sample: -300 at 10 and 100 at 11 cross at 10.75. As a < 0 <= b, the divisor is above
            // zero.
            const double at = double(k - 1) + double(-a) / double(b - a);
            if (crossings == 0)
                first = at;
            last = at;
            ++crossings;
        }
    }
    if (crossings < 2 || last <= first)
        return 0.0;
    // There is one period fewer than crossings: 101 crossings over 4410 samples at 44100 Hz give
    // 1000 Hz.
    return double(crossings - 1) * rateHz / (last - first);
}

// The level as a fraction of full scale: a constant 16384 gives 0.5, a full-scale sine about
// 0.707. A range with no samples in the channel gives 0.
double rms(const std::vector<std::int16_t> &channel, const Segment &segment)
{
    const std::size_t end = std::min(segment.offset, channel.size());
    if (end <= segment.onset)
        return 0.0;
    double sum = 0.0;
    for (std::size_t k = segment.onset; k < end; ++k)
        sum += double(channel[k]) * double(channel[k]);
    return std::sqrt(sum / double(end - segment.onset)) / 32768.0;
}

// On the same scale as rms; a sample of -32768 gives exactly 1.
double peak(const std::vector<std::int16_t> &channel, const Segment &segment)
{
    int top = 0;
    const std::size_t end = std::min(segment.offset, channel.size());
    for (std::size_t k = segment.onset; k < end; ++k)
        top = std::max(top, std::abs(int(channel[k])));
    return top / 32768.0;
}

// Makes a complete mono WAV file in memory. bitsPerSample has to be 8 or 16, since the layout
// knows only one-byte and two-byte samples, and amplitude must lie within 0 to 1 to keep the
// samples in range.
std::vector<std::uint8_t> sineImage(double frequencyHz, double durationMs, std::uint32_t rateHz,
                                    int bitsPerSample, double amplitude)
{
    // Rounded to the nearest frame: 50 ms at 44100 Hz are 2205 frames.
    const auto frames = std::size_t(std::llround(durationMs * rateHz / 1000.0));
    const std::size_t bytesPerSample = bitsPerSample == 8 ? 1 : 2;
    const std::size_t dataSize = frames * bytesPerSample;
    std::vector<std::uint8_t> image(44 + dataSize);
    putId(image, 0, "RIFF");
    putLe32(image, 4, std::uint32_t(36 + dataSize));
    putId(image, 8, "WAVE");
    putId(image, 12, "fmt ");
    putLe32(image, 16, 16);
    putLe16(image, 20, 1);
    putLe16(image, 22, 1);
    putLe32(image, 24, rateHz);
    putLe32(image, 28, std::uint32_t(rateHz * bytesPerSample));
    putLe16(image, 32, std::uint16_t(bytesPerSample));
    putLe16(image, 34, std::uint16_t(bitsPerSample));
    putId(image, 36, "data");
    putLe32(image, 40, std::uint32_t(dataSize));
    for (std::size_t k = 0; k < frames; ++k) {
        const double s =
            amplitude * std::sin(2.0 * std::numbers::pi * frequencyHz * double(k) / rateHz);
        // 8-bit WAV samples are unsigned around 128, so s from -1 to 1 gives 1 to 255; 16-bit
        // samples are signed around 0.
        if (bitsPerSample == 8)
            image[44 + k] = std::uint8_t(std::lround(128.0 + 127.0 * s));
        else
            putLe16(image, 44 + 2 * k, std::uint16_t(std::int16_t(std::lround(32767.0 * s))));
    }
    return image;
}

struct SinkRecorder::Impl
{
    Connection connection;
    pa_stream *stream = nullptr;
    // The format asked of the server, which converts the source to it; onRead and stop rely on two
    // 16-bit channels.
    pa_sample_spec sampleSpec{PA_SAMPLE_S16LE, 44100, 2};
    std::vector<std::int16_t> interleaved; // written by the mainloop's thread, under its lock

    // Called by the mainloop's thread with the lock held. Takes every fragment that is ready, so
    // that none waits for the next call.
    static void onRead(pa_stream *s, std::size_t, void *userdata)
    {
        auto *self = static_cast<Impl *>(userdata);
        const void *data = nullptr;
        std::size_t bytes = 0;
        while (pa_stream_readable_size(s) > 0 && pa_stream_peek(s, &data, &bytes) == 0) {
            // Nothing is buffered; an empty peek must not be followed by a drop.
            if (bytes == 0)
                break;
            const std::size_t values = bytes / 2;
            const std::size_t at = self->interleaved.size();
            self->interleaved.resize(at + values);
            // A null pointer with a size marks a hole in the recording. Filling it with silence
            // keeps later samples at their true position in time.
            if (data)
                std::memcpy(self->interleaved.data() + at, data, values * 2);
            else
                std::fill(self->interleaved.begin() + std::ptrdiff_t(at), self->interleaved.end(),
                          std::int16_t(0));
            // Moves on to the next fragment; without it the next peek would return the same one
            // again.
            pa_stream_drop(s);
        }
    }

    void closeStream()
    {
        if (!stream)
            return;
        pa_threaded_mainloop_lock(connection.loop);
        // Removed before the disconnect, so that onRead no longer runs for this stream. Once this
        // function returns, the samples can be read without the lock.
        pa_stream_set_read_callback(stream, nullptr, nullptr);
        pa_stream_disconnect(stream);
        pa_stream_unref(stream);
        stream = nullptr;
        pa_threaded_mainloop_unlock(connection.loop);
    }

    // This body runs before the members are destroyed, so the stream goes while its context and
    // loop still exist.
    ~Impl() { closeStream(); }
};

SinkRecorder::SinkRecorder() : m_impl(std::make_unique<Impl>())
{}

// Defined here because unique_ptr needs the complete Impl to delete it.
SinkRecorder::~SinkRecorder() = default;

// Returns true only once samples have arrived, so what is played afterwards falls into a running
// recording. Call it once for each recorder: another call would replace the open loop and context.
bool SinkRecorder::start(QString *error)
{
    Impl &d = *m_impl;
    if (!d.connection.open(error))
        return false;
    pa_threaded_mainloop *loop = d.connection.loop;
    pa_threaded_mainloop_lock(loop);
    d.stream = pa_stream_new(d.connection.context, "Tikton test recording", &d.sampleSpec, nullptr);
    pa_stream_set_read_callback(d.stream, &Impl::onRead, &d);
    // A fragment well above the sink's latency, so that the recording does not pull the sink's
    // latency down and change what is measured.
    pa_buffer_attr attr;
    // The largest value leaves a field to the server's default; only fragsize is chosen here.
    attr.maxlength = std::uint32_t(-1);
    attr.tlength = std::uint32_t(-1);
    attr.prebuf = std::uint32_t(-1);
    attr.minreq = std::uint32_t(-1);
    // 50 ms at 44100 Hz are 2205 frames of 4 bytes, 8820 bytes.
    attr.fragsize = std::uint32_t(pa_usec_to_bytes(50000, &d.sampleSpec));
    // Keeps the timing data fresh and interpolates between updates, which captureIndexNow needs to
    // ask for the stream's time.
    const auto flags =
        pa_stream_flags_t(PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE);
    bool ok = pa_stream_connect_record(d.stream, sourceName(), &attr, flags) >= 0;
    const auto deadline = Steady::now() + std::chrono::seconds(3);
    // The callback fills the samples while unlockedSleep has released the lock; a stream that
    // connects but delivers nothing fails after 3 seconds.
    while (ok && d.interleaved.empty()) {
        if (!PA_STREAM_IS_GOOD(pa_stream_get_state(d.stream)) || Steady::now() >= deadline) {
            ok = false;
            break;
        }
        d.connection.unlockedSleep();
    }
    if (!ok)
        fail(error,
             QStringLiteral("cannot record %1 (%2)")
                 .arg(QString::fromUtf8(sourceName()),
                      QString::fromUtf8(pa_strerror(pa_context_errno(d.connection.context)))));
    pa_threaded_mainloop_unlock(loop);
    if (!ok)
        d.closeStream();
    return ok;
}

// The stream's present time as a frame count, to relate a moment in a test to the recording. Gives
// -1 without an open stream or while its timing is still unknown.
std::int64_t SinkRecorder::captureIndexNow()
{
    Impl &d = *m_impl;
    if (!d.stream)
        return -1;
    pa_threaded_mainloop_lock(d.connection.loop);
    pa_usec_t now = 0;
    const bool known = pa_stream_get_time(d.stream, &now) == 0;
    pa_threaded_mainloop_unlock(d.connection.loop);
    // Microseconds to frames: 250000 at 44100 Hz give 11025.
    return known ? std::int64_t(now * d.sampleSpec.rate / 1000000u) : -1;
}

Recording SinkRecorder::stop()
{
    Impl &d = *m_impl;
    Recording out;
    out.rateHz = d.sampleSpec.rate;
    // Without a stream, before start or after an earlier stop, the result has a rate but no
    // samples.
    if (!d.stream)
        return out;
    // The stream must be closed first, as the samples are read below without the lock.
    d.closeStream();
    const std::size_t frames = d.interleaved.size() / 2;
    out.left.resize(frames);
    out.right.resize(frames);
    for (std::size_t k = 0; k < frames; ++k) {
        out.left[k] = d.interleaved[2 * k];
        out.right[k] = d.interleaved[2 * k + 1];
    }
    d.interleaved.clear();
    return out;
}

bool soundServerReachable()
{
    Connection connection;
    return connection.open(nullptr, std::chrono::milliseconds(1000));
}

// Runs body on the calling thread while the recorder listens. If recording cannot start, body is
// not run at all.
std::optional<Recording> recordSink(const std::function<void()> &body, QString *error, int tailMs)
{
    SinkRecorder recorder;
    if (!recorder.start(error))
        return std::nullopt;
    // Leaves a stretch before body, so that its first sound does not fall on the very start of the
    // recording.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    body();
    // Sound still on its way through the server when body returns needs this time to reach the
    // recording; too short a tail cuts the last tone.
    std::this_thread::sleep_for(std::chrono::milliseconds(tailMs));
    return recorder.stop();
}

} // namespace e2e
