#pragma once

// Reading and measuring recordings of the test sound server's sink: tone segments with sample
// resolution, their frequency and gain per channel. Shared by the end-to-end tests.

#include <QString>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace e2e {

struct Recording
{
    std::uint32_t rateHz = 0;
    std::vector<std::int16_t> left;
    std::vector<std::int16_t> right;

    double ms(std::size_t samples) const { return 1000.0 * double(samples) / double(rateHz); }
};

// A 16-bit stereo PCM WAV file as parecord writes it; a data chunk whose size was never filled
// in (a recording cut short) runs to the end of the file.
std::optional<Recording> readWav(const QString &path, QString *error = nullptr);
bool writeWav(const QString &path, const Recording &recording);

// One tone: samples [onset, offset) of a channel.
struct Segment
{
    std::size_t onset = 0;
    std::size_t offset = 0;
    std::size_t length() const { return offset - onset; }
};

struct ToneSearch
{
    int threshold = 64;       // |sample| above this is sound (digital silence is 0)
    double holdMs = 1.0;      // a quieter run at least this long ends a tone
    double minLengthMs = 1.0; // shorter bursts are ignored
};

// Tones of one channel in order. Onset is the first loud sample, offset one past the last.
std::vector<Segment> findTones(const std::vector<std::int16_t> &channel, std::uint32_t rateHz,
                               const ToneSearch &search = {});

// Frequency from the rising zero crossings inside the segment (interpolated between samples),
// leaving out its first and last millisecond when it is longer than four, where a resampler on
// the way rings; 0 when fewer than two crossings are found.
double frequencyHz(const std::vector<std::int16_t> &channel, std::uint32_t rateHz,
                   const Segment &segment);

// Root mean square and peak of |sample| inside the segment, as fractions of full scale.
double rms(const std::vector<std::int16_t> &channel, const Segment &segment);
double peak(const std::vector<std::int16_t> &channel, const Segment &segment);

// A mono PCM RIFF/WAVE image of a sine tone, as the tone generator would hand to the player.
std::vector<std::uint8_t> sineImage(double frequencyHz, double durationMs, std::uint32_t rateHz,
                                    int bitsPerSample, double amplitude = 0.8);

// Records the test server's sink monitor (16-bit stereo, 44100 Hz) through libpulse.
// The source is $TIKTON_E2E_SOURCE, "tikton.monitor" by default.
class SinkRecorder
{
public:
    SinkRecorder();
    ~SinkRecorder();
    SinkRecorder(const SinkRecorder &) = delete;
    SinkRecorder &operator=(const SinkRecorder &) = delete;

    // Connects and waits until samples arrive; false with a reason when no server answers.
    bool start(QString *error = nullptr);
    // Index of the sample that the source is capturing at this moment, from the record
    // stream's timing; -1 when unknown.
    std::int64_t captureIndexNow();
    Recording stop();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// True when a sound server answers on the current environment.
bool soundServerReachable();

// Records the sink around `body`: a lead-in of silence, the body, then `tailMs` more.
std::optional<Recording> recordSink(const std::function<void()> &body, QString *error = nullptr,
                                    int tailMs = 200);

} // namespace e2e
