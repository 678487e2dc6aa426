#pragma once

// What is done to the synthesiser's samples before they are handed out: resampled to the rate
// asked for, silence cut off at both ends, the level matched. Plain functions, no synthesiser.

#include <cstdint>
#include <vector>

namespace speech {

// Below this fraction of the peak a sample counts as silence (-40 dB): well under speech, above
// the synthesiser's and the resampler's low tails.
inline constexpr float silenceFraction = 0.01f;

// The highest peak the level matching allows, so that nothing clips.
inline constexpr float peakLimit = 0.98f;

// x from fromHz to toHz with libsoxr's high quality; the same samples when the rates agree.
std::vector<float> resample(const std::vector<float> &x, std::uint32_t fromHz, std::uint32_t toHz);

// x without the samples before the first and after the last one whose magnitude reaches
// silenceFraction of x's peak; empty when x is all zeros.
std::vector<float> trimSilence(const std::vector<float> &x);

// x scaled so that its RMS is rmsLevel, unless that would lift the peak above peakLimit: then
// the gain is limited so that the peak is peakLimit and the RMS stays below rmsLevel (a quieter
// answer rather than a clipped or compressed one).
void matchLevel(std::vector<float> &x, double rmsLevel);

double rms(const std::vector<float> &x);
float peak(const std::vector<float> &x);

} // namespace speech
