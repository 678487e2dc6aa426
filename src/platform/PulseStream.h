#pragma once

#include "platform/PulseConnection.h"
#include "platform/Timeline.h"

#include <pulse/pulseaudio.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace platform {

// One stereo float playback stream of the sound server and what is known of its clock. Every
// call with the connection's mainloop locked.
//
// The stream's clock is the frame the server reads next: the read index of the latest timing
// update that came after the stream last started to play, moved on by the time passed since
// that update. It is neither libpulse's interpolated time, which some servers let wander tens
// of milliseconds away from what they read, nor the sample being heard, which lies a sink's
// latency behind: a tone written at or after it is never cut, however far the sink has
// rendered. A tone that starts a run is placed a lead ahead of it, which covers what the server
// takes at once (a sink's render block, a graph's quantum) and the trip of the write there; a
// tone that still came late raises the lead by its lateness.
class PulseStream
{
public:
    // The server asks for `bytes` more of the stream (mainloop's thread).
    using WriteRequest = void (*)(PulseStream &stream, std::size_t bytes, void *owner);
    static constexpr std::uint32_t frameBytes = 2 * sizeof(float);

    // Connects a stream at rateHz and waits, at most `within`, until its clock can be trusted.
    // Empty when the server refuses it.
    static std::unique_ptr<PulseStream> open(PulseConnection &connection, std::uint32_t rateHz,
                                             WriteRequest onWrite, void *owner,
                                             std::chrono::milliseconds within);
    ~PulseStream();
    PulseStream(const PulseStream &) = delete;
    PulseStream &operator=(const PulseStream &) = delete;

    std::uint32_t rateHz() const { return m_spec.rate; }
    // How often the server found the stream empty while it played (mainloop locked).
    std::uint64_t underflows() const { return m_underflows; }
    pa_stream *handle() const { return m_handle; }
    bool ready() const;
    // The server ended the stream (its sink went away, say).
    bool ended() const;

    // The frame the server reads next; empty while the stream rests or until a timing update
    // since it started again has come.
    std::optional<std::uint64_t> readFrame() const;
    // The time of readFrame() on the stream's clock, milliseconds.
    std::optional<double> readMs() const;
    std::uint64_t leadFrames() const { return m_leadUs * m_spec.rate / 1000000; }
    double leadMs() const { return double(m_leadUs) / 1000.0; }
    // The write index of the latest timing update, in frames; empty while unknown.
    std::optional<std::uint64_t> writeFrame() const;

    // Writes `frames` interleaved stereo frames at the frame `at`, or after what was written
    // last when empty.
    bool write(const float *samples, std::size_t frames, std::optional<std::uint64_t> at);
    // Drops what the server holds of the stream and not yet read; writing goes on from its
    // read index.
    void flush();
    // Asks for a timing update; `onAnswer` (may be null) runs with it on the mainloop's thread.
    pa_operation *askTiming(pa_stream_success_cb_t onAnswer = nullptr, void *userdata = nullptr);
    // A tone written to start at `startFrame`: the answer to a timing update asked right after
    // it says whether the server had read past that already, and the lead grows by as much.
    void checkStart(std::uint64_t startFrame);

    bool corked() const { return m_corked; }
    void cork();
    void uncork();
    // Asks for the timing update that makes the clock known again, unless one is on its way.
    void renewClock();

    Timeline timeline;
    bool restWhenSounded = false; // rest once the tone in it has sounded, and not before restAt
    std::chrono::steady_clock::time_point restAt{};

private:
    PulseStream(std::uint32_t rateHz);
    bool settle(PulseConnection &connection, std::chrono::milliseconds within);
    void learnLead();
    static void onWriteRequest(pa_stream *, std::size_t bytes, void *userdata);
    static void onFreshTiming(pa_stream *, int success, void *userdata);
    void cancelRelax();
    static void onRelax(pa_mainloop_api *, pa_time_event *, const struct timeval *, void *userdata);

    pa_sample_spec m_spec{};
    pa_stream *m_handle = nullptr;
    WriteRequest m_onWrite = nullptr;
    void *m_owner = nullptr;
    std::uint64_t m_leadUs = 0;
    std::uint64_t m_underflows = 0;
    bool m_corked = false;
    bool m_fresh = false;                  // a timing update came since the stream last started
    pa_operation *m_freshTiming = nullptr; // the update asked for when it started
    pa_context *m_context = nullptr;
    pa_mainloop_api *m_api = nullptr;
    pa_time_event *m_relaxTimer = nullptr; // lets go of the sink's latency after a long rest
    bool m_relaxed = false;                // asks for a long buffer while it rests
};

} // namespace platform
