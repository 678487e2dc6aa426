#pragma once

// Band conditions: what a receiver makes of our signal on the air. Our tones (the program's own
// timeline, silence between them) come in; out comes one continuous stream with the signal
// fading (QSB), other stations around it (QRM), static crashes (QRN) and white noise at a stated
// signal-to-noise ratio, everything through the receiver's band-pass of the set bandwidth around
// our tone.
//
// The SNR is the power of our tone while keyed over the power of the noise within the bandwidth
// (both as they leave the receiver), as a file of it measures them. The players give our tone at
// full scale and apply their volume to the output. That is scaled so that tone and noise together
// carry a thirty-second of the power of the clean tone (for a tone at full scale an RMS of 0.125),
// which leaves the noise's peaks room below half of full scale even at -20 dB; an automatic gain
// keeps what would stand over half of full scale (static crashes, strong stations) under it. A gain
// that acted on the noise itself would work harder while the tone is keyed than between its
// elements, and the SNR heard would not be the one stated.
//
// Every random draw comes from one generator seeded by the caller, in the order of the samples,
// so the stream is the same for the same seed however it is cut into blocks: a file holds what a
// live run with that seed plays.

#include "platform/SoundPlayer.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace sound {

struct BandSettings
{
    bool on = false;
    double snrDb = 10;        // -20 .. 30
    double bandwidthHz = 500; // 100 .. 3000
    double qsbDepthDb = 0;    // 0 .. 30; 0: no fading
    double qsbPerMinute = 6;  // fades per minute, 0 .. 60; 0: no fading
    int qrmStations = 0;      // 0 .. 5
    double qrnPerMinute = 0;  // static crashes per minute, 0 .. 600

    bool operator==(const BandSettings &) const = default;
};

inline constexpr double MinSnrDb = -20, MaxSnrDb = 30;
inline constexpr double MinBandwidthHz = 100, MaxBandwidthHz = 3000;
inline constexpr double MaxQsbDepthDb = 30, MaxQsbPerMinute = 60;
inline constexpr int MaxQrmStations = 5;
inline constexpr double MaxQrnPerMinute = 600;

// What the receiver listens to: our tone's frequency, its amplitude while keyed (-1..1 scale, a
// sine's peak), its dot length (the other stations key at 0.7 to 1.3 times its speed).
struct BandSignal
{
    std::uint32_t rateHz = 44100;
    double toneHz = 800;
    double amplitude = 1;
    double dotMs = 60;
};

// A setting outside its range, and what it was taken as.
struct BandAdjustment
{
    enum class Field
    {
        Snr,
        Bandwidth,
        QsbDepth,
        QsbRate,
        QrmStations,
        QrnRate
    } field;
    double given;
    double taken;
};

// The settings within their ranges, the bandwidth also within what the sample rate carries
// (the band's upper edge at most 0.45 of the rate); each change is listed.
BandSettings withinRanges(const BandSettings &settings, const BandSignal &signal,
                          std::vector<BandAdjustment> *adjustments = nullptr);

// The receiver's band for settings within their ranges, Hz: the bandwidth centred on the tone,
// moved or narrowed where that would reach below 20 Hz or beyond 0.45 of the sample rate.
std::pair<double, double> receiverBand(const BandSettings &settings, const BandSignal &signal);

class BandMixer : public platform::StreamProcessor
{
public:
    // The settings are taken within their ranges (withinRanges).
    BandMixer(const BandSettings &settings, const BandSignal &signal, std::uint64_t seed);
    ~BandMixer() override;
    BandMixer(const BandMixer &) = delete;
    BandMixer &operator=(const BandMixer &) = delete;

    // Replaces count samples of our signal (mono, -1..1) by what the receiver puts out.
    // Frames may be processed again from up to four seconds back (see StreamProcessor).
    void process(float *samples, std::size_t count, std::uint64_t firstFrame) override;

    const BandSettings &settings() const;
    // The receiver's band, Hz.
    double bandLowHz() const;
    double bandHighHz() const;
    // The other stations' tone frequencies, Hz.
    std::vector<double> stationFrequencies() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// Band conditions over a transmission or a sign: while the object lives, a mixer of the
// settings stands in front of the player's stream (none while the settings are off). Only the
// outermost one of nested objects puts one there: a transmission started from a sign's message
// step keeps the sign's conditions.
class ScopedBand
{
public:
    ScopedBand(platform::SoundPlayer *player, const BandSettings &settings,
               const BandSignal &signal, std::uint64_t seed);
    ~ScopedBand();
    ScopedBand(const ScopedBand &) = delete;
    ScopedBand &operator=(const ScopedBand &) = delete;

private:
    platform::SoundPlayer *m_player = nullptr;
    static inline bool s_installed = false;
};

} // namespace sound
