#pragma once

// Welch's estimate of a power spectral density with FFTW, for the tests that measure band
// conditions: Hann windows, one-sided, in power per hertz, so that summed over a band times the
// bins' width it is the power in that band.

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

namespace spectrum {

struct Spectrum
{
    std::vector<double> density;
    double binHz = 0;

    double power(double lowHz, double highHz) const
    {
        double sum = 0;
        for (std::size_t k = 0; k < density.size(); ++k) {
            const double f = double(k) * binHz;
            if (f >= lowHz && f <= highHz)
                sum += density[k] * binHz;
        }
        return sum;
    }
    double at(double hz) const { return density[std::size_t(std::lround(hz / binHz))]; }
    // The mean density over a band, dB.
    double meanDb(double lowHz, double highHz) const
    {
        return 10 * std::log10(power(lowHz, highHz) / (highHz - lowHz));
    }
};

// The mean over the windows of n samples of x that start at each of starts.
inline Spectrum welch(const std::vector<float> &x, double rateHz, int n,
                      const std::vector<std::size_t> &starts)
{
    const std::size_t length = std::size_t(n);
    std::vector<double> window(length), frame(length);
    double windowPower = 0;
    for (int i = 0; i < n; ++i) {
        window[std::size_t(i)] = 0.5 * (1 - std::cos(2 * std::numbers::pi * i / n));
        windowPower += window[std::size_t(i)] * window[std::size_t(i)];
    }
    std::vector<fftw_complex> out(std::size_t(n / 2 + 1));
    fftw_plan plan = fftw_plan_dft_r2c_1d(n, frame.data(), out.data(), FFTW_ESTIMATE);
    Spectrum s;
    s.binHz = rateHz / n;
    s.density.assign(std::size_t(n / 2 + 1), 0.0);
    for (const std::size_t at : starts) {
        for (int i = 0; i < n; ++i)
            frame[std::size_t(i)] = double(x[at + std::size_t(i)]) * window[std::size_t(i)];
        fftw_execute(plan);
        for (int k = 0; k <= n / 2; ++k) {
            const double p = out[std::size_t(k)][0] * out[std::size_t(k)][0] +
                             out[std::size_t(k)][1] * out[std::size_t(k)][1];
            s.density[std::size_t(k)] +=
                (k == 0 || k == n / 2 ? 1 : 2) * p / (rateHz * windowPower);
        }
    }
    fftw_destroy_plan(plan);
    for (double &d : s.density)
        d /= double(std::max<std::size_t>(starts.size(), 1));
    return s;
}

// Over all of x: windows of 8192 samples, half overlapping.
inline Spectrum welch(const std::vector<float> &x, double rateHz)
{
    const std::size_t n = 8192;
    std::vector<std::size_t> starts;
    for (std::size_t at = 0; at + n <= x.size(); at += n / 2)
        starts.push_back(at);
    return welch(x, rateHz, int(n), starts);
}

} // namespace spectrum
