/*
 * Turns raw speech samples into what a listener gets, as steps that a caller chains: change the
 * rate, cut the quiet ends, set the loudness. Trimming and levelling both measure against the peak
 * of the samples they are given.
 */
#include "speech/Samples.h"

#include "speech/Speech.h"

#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace speech {

std::vector<float> resample(const std::vector<float> &x, std::uint32_t fromHz, std::uint32_t toHz)
{
    if (fromHz == toHz || x.empty())
        return x;
    const double ratio = double(toHz) / double(fromHz);
    // Room for the rounded-up length and one more: 100 samples from 22050 to 44100 Hz get 201
    // places, and the count really made cuts the rest off.
    std::vector<float> y(std::size_t(std::ceil(double(x.size()) * ratio)) + 1);
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    std::size_t used = 0;
    std::size_t made = 0;
    const soxr_error_t error =
        soxr_oneshot(double(fromHz), double(toHz), 1, x.data(), x.size(), &used, y.data(), y.size(),
                     &made, &io, &quality, nullptr);
    if (error)
        throw SpeechError(std::string("Не удалось пересчитать частоту дискретизации речи: ") +
                          error);
    y.resize(made);
    return y;
}

std::vector<float> trimSilence(const std::vector<float> &x)
{
    const float threshold = silenceFraction * peak(x);
    // Covers empty input too, whose peak is 0; past this point the peak sample itself is loud, so
    // both searches succeed.
    if (threshold == 0)
        return {};
    const auto loud = [threshold](float s) { return std::fabs(s) >= threshold; };
    const auto first = std::find_if(x.begin(), x.end(), loud);
    const auto last = std::find_if(x.rbegin(), x.rend(), loud).base();
    return std::vector<float>(first, last);
}

void matchLevel(std::vector<float> &x, double rmsLevel)
{
    const double level = rms(x);
    if (level == 0)
        return;
    // The smaller gain wins: RMS 0.1 and peak 0.7 with 0.2 asked for give min(2, 1.4), so the RMS
    // ends at 0.14.
    const double gain = std::min(rmsLevel / level, double(peakLimit) / double(peak(x)));
    for (float &s : x)
        s = float(double(s) * gain);
}

double rms(const std::vector<float> &x)
{
    if (x.empty())
        return 0;
    double sum = 0;
    for (const float s : x)
        sum += double(s) * double(s);
    return std::sqrt(sum / double(x.size()));
}

float peak(const std::vector<float> &x)
{
    float highest = 0;
    for (const float s : x)
        highest = std::max(highest, std::fabs(s));
    return highest;
}

} // namespace speech
