// Measures a rendered sound file for edges.sh: the power of a tone burst more than a band away
// from its frequency against the power within the band, in dB, and the length of a PARIS word
// (the onset of the 15th tone less that of the first, PARIS being 14 tones).
//
// The file is taken whole, zero-padded: it starts and ends in silence, so its spectrum is the
// burst's own, with no window of the analyser's in it. By Parseval the bins' power splits the
// burst's energy between the band and the rest.
//
// Usage: bench_edge_spectrum FILE TONE_HZ BAND_HZ     prints "<dB out of band>"
//        bench_edge_spectrum --paris FILE             prints "<ms>"

#include <sndfile.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Sound
{
    int rateHz = 0;
    std::vector<double> samples; // the first channel, -1 .. 1
};

std::optional<Sound> readSound(const char *path)
{
    SF_INFO info{};
    SNDFILE *file = sf_open(path, SFM_READ, &info);
    if (file == nullptr)
        return std::nullopt;
    Sound sound;
    sound.rateHz = info.samplerate;
    std::vector<double> frame(std::size_t(info.channels) * 4096);
    for (;;) {
        const sf_count_t got = sf_readf_double(file, frame.data(), 4096);
        if (got <= 0)
            break;
        for (sf_count_t k = 0; k < got; ++k)
            sound.samples.push_back(frame[std::size_t(k * info.channels)]);
    }
    sf_close(file);
    return sound;
}

// In place, radix 2; size a power of two.
void fft(std::vector<std::complex<double>> &x)
{
    const std::size_t n = x.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(x[i], x[j]);
    }
    for (std::size_t length = 2; length <= n; length <<= 1) {
        const std::complex<double> step = std::polar(1.0, -2 * std::numbers::pi / double(length));
        for (std::size_t i = 0; i < n; i += length) {
            std::complex<double> w = 1;
            for (std::size_t k = 0; k < length / 2; ++k) {
                const std::complex<double> u = x[i + k];
                const std::complex<double> v = x[i + k + length / 2] * w;
                x[i + k] = u + v;
                x[i + k + length / 2] = u - v;
                w *= step;
            }
        }
    }
}

double outOfBandDb(const Sound &sound, double toneHz, double bandHz)
{
    std::size_t n = 1;
    while (n < 4 * sound.samples.size())
        n <<= 1;
    std::vector<std::complex<double>> x(n);
    for (std::size_t k = 0; k < sound.samples.size(); ++k)
        x[k] = sound.samples[k];
    fft(x);
    // Bins 0 .. n/2: the real signal's other half mirrors them.
    double inside = 0, outside = 0;
    for (std::size_t k = 0; k <= n / 2; ++k) {
        const double hz = double(k) * sound.rateHz / double(n);
        const double power = std::norm(x[k]);
        (std::abs(hz - toneHz) <= bandHz ? inside : outside) += power;
    }
    return 10 * std::log10(outside / inside);
}

// Onsets of the tones, samples: where the signal first reaches half its peak after at least
// 2 ms below it (a sine's own zero crossings are shorter).
std::vector<std::size_t> onsets(const Sound &sound)
{
    double peak = 0;
    for (const double s : sound.samples)
        peak = std::max(peak, std::abs(s));
    const auto quiet = std::size_t(0.002 * sound.rateHz);
    std::vector<std::size_t> found;
    std::size_t below = quiet;
    for (std::size_t k = 0; k < sound.samples.size(); ++k) {
        if (std::abs(sound.samples[k]) >= peak / 2) {
            if (below >= quiet)
                found.push_back(k);
            below = 0;
        } else {
            ++below;
        }
    }
    return found;
}

} // namespace

int main(int argc, char **argv)
{
    const bool paris = argc == 3 && std::string(argv[1]) == "--paris";
    if (!paris && argc != 4) {
        std::fprintf(stderr, "usage: %s FILE TONE_HZ BAND_HZ | --paris FILE\n", argv[0]);
        return 2;
    }
    const char *path = paris ? argv[2] : argv[1];
    const std::optional<Sound> sound = readSound(path);
    if (!sound || sound->samples.empty()) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], path);
        return 1;
    }
    if (paris) {
        const std::vector<std::size_t> found = onsets(*sound);
        if (found.size() < 15) {
            std::fprintf(stderr, "%s: %zu tones in %s, not two PARIS words\n", argv[0],
                         found.size(), path);
            return 1;
        }
        std::printf("%.2f\n", 1000.0 * double(found[14] - found[0]) / sound->rateHz);
        return 0;
    }
    std::printf("%.1f\n", outOfBandDb(*sound, std::atof(argv[2]), std::atof(argv[3])));
    return 0;
}
