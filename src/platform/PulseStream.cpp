#include "platform/PulseStream.h"

#include <algorithm>

namespace platform {

namespace {

using Steady = std::chrono::steady_clock;

constexpr pa_usec_t targetLatencyUs = 20000; // buffer plus sink, microseconds
// The server asks for data in chunks of at least this: large requests leave most of the
// latency to the buffer, which rides out a slow wake-up, and little to the sink, which
// renders that far ahead.
constexpr pa_usec_t minRequestUs = 8000;
// The least lead, and what it keeps beyond what the server takes at once.
constexpr pa_usec_t minLeadUs = 5000;
constexpr pa_usec_t leadMarginUs = 2000;
// A tone that came late raises the lead by its lateness and this step, up to a limit.
constexpr pa_usec_t leadStepUs = 1000;
constexpr pa_usec_t maxLeadUs = 120000;
// How long a new stream may take for the sink's latency to come down to what it asked for.
constexpr auto settleTime = std::chrono::milliseconds(500);
// A stream that rested this long lets go of the sink's latency: while it asks for a long
// buffer, a sink that keeps to its inputs' latency (corked ones too) need not wake every few
// milliseconds for it.
constexpr pa_usec_t relaxAfterUs = 5000000;
constexpr pa_usec_t restingLatencyUs = 2000000;

pa_buffer_attr bufferAttr(pa_usec_t latencyUs, pa_usec_t requestUs, const pa_sample_spec &format)
{
    pa_buffer_attr attr;
    attr.maxlength = std::uint32_t(-1);
    attr.tlength = std::uint32_t(pa_usec_to_bytes(latencyUs, &format));
    attr.prebuf = 0; // never stop on an underrun: the timeline runs on
    attr.minreq = std::uint32_t(pa_usec_to_bytes(requestUs, &format));
    attr.fragsize = std::uint32_t(-1);
    return attr;
}

} // namespace

PulseStream::PulseStream(std::uint32_t rateHz)
    : timeline(rateHz), m_spec{PA_SAMPLE_FLOAT32LE, rateHz, 2}, m_leadUs(minLeadUs)
{}

std::unique_ptr<PulseStream> PulseStream::open(PulseConnection &connection, std::uint32_t rateHz,
                                               WriteRequest onWrite, void *owner,
                                               std::chrono::milliseconds within)
{
    std::unique_ptr<PulseStream> stream(new PulseStream(rateHz));
    stream->m_onWrite = onWrite;
    stream->m_owner = owner;
    pa_channel_map map;
    pa_channel_map_init_stereo(&map);
    pa_proplist *props = pa_proplist_new();
    // No media role: whatever the server keeps for this stream is then the program's own,
    // not shared with other programs of a role. Its volume is left alone.
    pa_proplist_sets(props, PA_PROP_MEDIA_NAME, "Tikton tones");
    stream->m_handle = pa_stream_new_with_proplist(connection.context(), "Tikton tones",
                                                   &stream->m_spec, &map, props);
    pa_proplist_free(props);
    if (!stream->m_handle)
        return nullptr;
    pa_stream_set_write_callback(stream->m_handle, &PulseStream::onWriteRequest, stream.get());
    pa_stream_set_underflow_callback(
        stream->m_handle,
        [](pa_stream *, void *userdata) { ++static_cast<PulseStream *>(userdata)->m_underflows; },
        stream.get());
    stream->m_context = connection.context();
    stream->m_api = connection.api();
    const pa_buffer_attr attr = bufferAttr(targetLatencyUs, minRequestUs, stream->m_spec);
    const auto flags = pa_stream_flags_t(PA_STREAM_INTERPOLATE_TIMING |
                                         PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_ADJUST_LATENCY);
    if (pa_stream_connect_playback(stream->m_handle, nullptr, &attr, flags, nullptr, nullptr) < 0)
        return nullptr;
    pa_stream *handle = stream->m_handle;
    connection.waitLocked(
        [handle] {
            const pa_stream_state_t state = pa_stream_get_state(handle);
            return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
        },
        Steady::now() + within);
    if (!stream->ready() || !stream->settle(connection, within))
        return nullptr;
    return stream;
}

// A new stream's clock is only worth trusting once the sink takes data from it, and the sink
// renders ahead only as far as this stream asked: what it rendered before the stream came
// lasts a while.
bool PulseStream::settle(PulseConnection &connection, std::chrono::milliseconds within)
{
    pa_operation *update = nullptr;
    const auto settled = Steady::now() + settleTime;
    const bool done = connection.waitLocked(
        [this, &update, settled] {
            if (update && pa_operation_get_state(update) == PA_OPERATION_RUNNING)
                return false;
            dropOperation(update);
            update = nullptr;
            const pa_timing_info *info = pa_stream_get_timing_info(m_handle);
            if (info && info->playing && info->read_index > 0 &&
                (info->sink_usec + leadMarginUs <= minLeadUs || Steady::now() >= settled))
                return true;
            update = pa_stream_update_timing_info(m_handle, nullptr, nullptr);
            return false;
        },
        Steady::now() + within);
    cancelOperation(update);
    m_fresh = true;
    learnLead();
    return done || ready();
}

PulseStream::~PulseStream()
{
    cancelOperation(m_freshTiming);
    cancelRelax();
    if (m_handle) {
        pa_stream_set_write_callback(m_handle, nullptr, nullptr);
        pa_stream_set_underflow_callback(m_handle, nullptr, nullptr);
        pa_stream_disconnect(m_handle);
        pa_stream_unref(m_handle);
    }
}

bool PulseStream::ready() const
{
    return m_handle && pa_stream_get_state(m_handle) == PA_STREAM_READY;
}

bool PulseStream::ended() const
{
    return !m_handle || !PA_STREAM_IS_GOOD(pa_stream_get_state(m_handle));
}

std::optional<std::uint64_t> PulseStream::readFrame() const
{
    if (m_corked || !m_fresh || !ready())
        return std::nullopt;
    const pa_timing_info *info = pa_stream_get_timing_info(m_handle);
    if (!info || info->read_index_corrupt || info->read_index < 0)
        return std::nullopt;
    std::uint64_t frame = std::uint64_t(info->read_index) / frameBytes;
    if (info->playing)
        frame += pa_timeval_age(&info->timestamp) * m_spec.rate / 1000000;
    return frame;
}

std::optional<double> PulseStream::readMs() const
{
    const std::optional<std::uint64_t> frame = readFrame();
    if (!frame)
        return std::nullopt;
    return double(*frame) * 1000.0 / double(m_spec.rate);
}

std::optional<std::uint64_t> PulseStream::writeFrame() const
{
    if (!ready())
        return std::nullopt;
    const pa_timing_info *info = pa_stream_get_timing_info(m_handle);
    if (!info || info->write_index_corrupt || info->write_index < 0)
        return std::nullopt;
    return std::uint64_t(info->write_index) / frameBytes;
}

bool PulseStream::write(const float *samples, std::size_t frames, std::optional<std::uint64_t> at)
{
    if (frames == 0)
        return true;
    return pa_stream_write(m_handle, samples, frames * frameBytes, nullptr,
                           at ? std::int64_t(*at * frameBytes) : 0,
                           at ? PA_SEEK_ABSOLUTE : PA_SEEK_RELATIVE) == 0;
}

void PulseStream::flush()
{
    if (ready())
        dropOperation(pa_stream_flush(m_handle, nullptr, nullptr));
}

pa_operation *PulseStream::askTiming(pa_stream_success_cb_t onAnswer, void *userdata)
{
    return pa_stream_update_timing_info(m_handle, onAnswer, userdata);
}

void PulseStream::checkStart(std::uint64_t startFrame)
{
    learnLead();
    const pa_timing_info *info = pa_stream_get_timing_info(m_handle);
    if (!info || info->read_index_corrupt || info->read_index < 0)
        return;
    const std::uint64_t read = std::uint64_t(info->read_index) / frameBytes;
    if (read <= startFrame)
        return;
    // Late by this much: the lead grows by it at once, and by a step beyond.
    const pa_usec_t lateUs = (read - startFrame) * 1000000 / m_spec.rate;
    m_leadUs = std::min(m_leadUs + lateUs + leadStepUs, maxLeadUs);
}

// What the server takes at once: a sink renders its latency ahead in one block; a server that
// hands its graph whole quanta takes the stream's target length less two requests at a time.
void PulseStream::learnLead()
{
    pa_usec_t takenUs = 0;
    if (const pa_timing_info *info = pa_stream_get_timing_info(m_handle))
        takenUs = info->sink_usec;
    if (const pa_buffer_attr *attr = pa_stream_get_buffer_attr(m_handle)) {
        if (attr->tlength != std::uint32_t(-1) && attr->minreq != std::uint32_t(-1) &&
            attr->tlength > 2 * attr->minreq)
            takenUs =
                std::max(takenUs, pa_bytes_to_usec(attr->tlength - 2 * attr->minreq, &m_spec));
    }
    m_leadUs = std::min(std::max(m_leadUs, takenUs + leadMarginUs), maxLeadUs);
}

void PulseStream::cork()
{
    restWhenSounded = false;
    if (m_corked || !ready())
        return;
    cancelOperation(m_freshTiming);
    m_freshTiming = nullptr;
    dropOperation(pa_stream_cork(m_handle, 1, nullptr, nullptr));
    m_corked = true;
    m_fresh = false;
    cancelRelax();
    m_relaxTimer = pa_context_rttime_new(m_context, pa_rtclock_now() + relaxAfterUs,
                                         &PulseStream::onRelax, this);
}

void PulseStream::cancelRelax()
{
    if (m_relaxTimer) {
        m_api->time_free(m_relaxTimer);
        m_relaxTimer = nullptr;
    }
}

void PulseStream::onRelax(pa_mainloop_api *, pa_time_event *, const struct timeval *,
                          void *userdata)
{
    auto *stream = static_cast<PulseStream *>(userdata);
    stream->cancelRelax();
    if (!stream->m_corked || !stream->ready())
        return;
    const pa_buffer_attr attr = bufferAttr(restingLatencyUs, restingLatencyUs / 4, stream->m_spec);
    dropOperation(pa_stream_set_buffer_attr(stream->m_handle, &attr, nullptr, nullptr));
    stream->m_relaxed = true;
}

void PulseStream::uncork()
{
    if (!m_corked)
        return;
    cancelRelax();
    if (m_relaxed) {
        const pa_buffer_attr attr = bufferAttr(targetLatencyUs, minRequestUs, m_spec);
        dropOperation(pa_stream_set_buffer_attr(m_handle, &attr, nullptr, nullptr));
        m_relaxed = false;
    }
    dropOperation(pa_stream_cork(m_handle, 0, nullptr, nullptr));
    m_corked = false;
    m_fresh = false;
    cancelOperation(m_freshTiming);
    m_freshTiming = nullptr;
    renewClock();
}

void PulseStream::renewClock()
{
    if (m_fresh || m_freshTiming || m_corked || !ready())
        return;
    m_freshTiming = pa_stream_update_timing_info(m_handle, &PulseStream::onFreshTiming, this);
}

void PulseStream::onWriteRequest(pa_stream *, std::size_t bytes, void *userdata)
{
    auto *stream = static_cast<PulseStream *>(userdata);
    stream->m_onWrite(*stream, bytes, stream->m_owner);
}

void PulseStream::onFreshTiming(pa_stream *, int success, void *userdata)
{
    auto *stream = static_cast<PulseStream *>(userdata);
    dropOperation(stream->m_freshTiming);
    stream->m_freshTiming = nullptr;
    if (success)
        stream->m_fresh = true;
}

} // namespace platform
