#pragma once
// A native PipeWire capture of the default sink's monitor: the left channel, and for every
// block the monotonic time (steady_clock's) of its first sample, so that a tone's onset in the
// capture is placed on the same clock as the play that made it.

#include "Analyser.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

namespace e2e {

class PipeWireCapture
{
public:
    // rateHz: the capture's rate; the graph's own (48000 unless forced) resamples nothing.
    explicit PipeWireCapture(std::uint32_t rateHz = 48000);
    ~PipeWireCapture();
    PipeWireCapture(const PipeWireCapture &) = delete;
    PipeWireCapture &operator=(const PipeWireCapture &) = delete;

    // Connects and waits until samples arrive; false when none came within two seconds.
    bool start();
    // Ends the capture and returns it (the left channel in both channels' place: left only).
    Recording stop();
    // The steady_clock time of sample `index` of the capture returned by stop().
    std::chrono::steady_clock::time_point timeOf(std::size_t index) const;
    // The most common length of a captured block: the graph's quantum at the capture's rate.
    std::size_t quantum() const;

    // Where the capture itself lost sound: a cycle of the graph it was not given a buffer for,
    // or one its clock skipped. A tone across such a place is shorter in the capture than it
    // sounded, through no fault of the program's.
    struct Loss
    {
        std::size_t index; // the capture's sample where it happened
        double ms;         // how much was missed, 0 when unknown (no buffer was free)
    };
    std::vector<Loss> losses() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace e2e
