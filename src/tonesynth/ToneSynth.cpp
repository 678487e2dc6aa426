#include "tonesynth/ToneSynth.h"

#include "platform/Services.h"
#include "platform/SystemServices.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <numeric>
#include <vector>

std::int32_t TToneSynth::InstanceCount = 0;
std::uint32_t TToneSynth::SavedVolume = 0;

namespace {

constexpr std::int32_t True32 = -1;
constexpr std::int32_t False32 = 0;

// 2 pi to the 64-bit significand of the extended type.
constexpr long double TwoPi = 6.283185307179586476925286766559005768L;

int FailingAllocations = 0;

__extension__ typedef unsigned __int128 TUInt128;

void putLe16(std::uint8_t *p, std::uint16_t v)
{
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}

void putLe32(std::uint8_t *p, std::uint32_t v)
{
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
    p[2] = std::uint8_t(v >> 16);
    p[3] = std::uint8_t(v >> 24);
}

// The sample levels of one resolution.
struct TLevels
{
    std::uint32_t BytesPerSample;
    std::int32_t Floor;
    std::int32_t Span;
    std::int32_t SineOffset;
    std::int32_t SquareTop;
    std::int32_t Top() const { return Floor + Span; }
};

TLevels LevelsOf(TTSResolution resolution)
{
    if (resolution == ts8Bit)
        return {1, 0, 255, 1, 255};
    return {2, -32767, 65534, 0, 32767};
}

std::uint32_t KOf(TTSQuality quality)
{
    return quality == tsHiQ ? 960 : 441;
}

void StoreSample(std::uint8_t *p, std::uint32_t bytesPerSample, std::int32_t v)
{
    if (bytesPerSample == 1)
        p[0] = std::uint8_t(std::uint32_t(v));
    else
        putLe16(p, std::uint16_t(std::uint32_t(v)));
}

std::int32_t LoadSample(const std::uint8_t *p, std::uint32_t bytesPerSample)
{
    if (bytesPerSample == 1)
        return std::int32_t(p[0]) - 128;
    return std::int16_t(std::uint16_t(p[0] | p[1] << 8));
}

void StoreShaped(std::uint8_t *p, std::uint32_t bytesPerSample, std::int64_t v)
{
    if (bytesPerSample == 1)
        p[0] = std::uint8_t(std::uint64_t(v + 128));
    else
        putLe16(p, std::uint16_t(std::uint64_t(v)));
}

// The end of the n-th period in samples from the start of the tone, Trunc(n x P), with the
// product rounded to the 64-bit significand of the extended type as the x87 unit does it.
// Worked out in integers: P is M x 2^E exactly, n x M is exact in 128 bits, and rounding it
// to 64 significant bits (to nearest, ties to even) gives the extended product.
class TPeriodEnds
{
public:
    explicit TPeriodEnds(double p)
    {
        int e = 0;
        const double f = std::frexp(p, &e); // p = f x 2^e, 0.5 <= f < 1
        FMantissa = std::uint64_t(std::ldexp(f, 53));
        FShift = 53 - e; // P = M / 2^FShift; P < 2^53 here, so FShift > 0
    }

    // Each call moves n on by one, from n = 1, and returns Trunc(n x P).
    std::uint64_t Next()
    {
        FProduct += FMantissa;
        const std::uint64_t high = std::uint64_t(FProduct >> 64);
        TUInt128 rounded = FProduct;
        int roundShift = 0;
        if (high != 0) {
            roundShift = 64 - __builtin_clzll(high);
            const TUInt128 rest = FProduct & ((TUInt128(1) << roundShift) - 1);
            const TUInt128 half = TUInt128(1) << (roundShift - 1);
            rounded = FProduct >> roundShift;
            if (rest > half || (rest == half && (rounded & 1) != 0))
                ++rounded;
        }
        return std::uint64_t(rounded >> (FShift - roundShift));
    }

private:
    std::uint64_t FMantissa = 0;
    int FShift = 0;
    TUInt128 FProduct = 0;
};

// After how many samples the tone repeats exactly from the end of its first period on, or 0
// when that cannot be shown for the given number of periods.
//
// P is the double nearest rate / frequency = a / b (in lowest terms), off by e = P - a / b.
// While periods x b x |e| stays well below 1 / b, Trunc(n x P) is Trunc(n x a / b) for every n
// that is not a multiple of b, since n x a / b lies at least 1 / b from a whole number; at the
// multiples it is n x a / b, less 1 when e < 0. The rounding of the product to 64 bits can lift
// such a multiple back to the whole number only when b x |e| < a x 2^-64, which is ruled out
// here. Then the ends of periods n and n + b are a samples apart for every n >= 1, so period
// n + b is as long as period n from n = 2 on, and the samples repeat every a.
std::uint64_t RepeatSamples(double p, std::uint32_t rate, std::uint32_t frequency,
                            std::uint64_t periods)
{
    const std::uint32_t g = std::gcd(rate, frequency);
    const std::uint64_t a = rate / g;
    const std::uint64_t b = frequency / g;
    int e = 0;
    const double f = std::frexp(p, &e);
    const auto mantissa = std::uint64_t(std::ldexp(f, 53));
    const int shift = 53 - e; // P = mantissa / 2^shift
    if (shift < 20 || shift > 60)
        return 0;
    const TUInt128 scaledB = TUInt128(mantissa) * b;                      // b x P x 2^shift
    const TUInt128 scaledA = TUInt128(a) << shift;                        // a x 2^shift
    const bool below = scaledB < scaledA;                                 // e < 0
    const TUInt128 offBy = below ? scaledA - scaledB : scaledB - scaledA; // b x |e| x 2^shift
    if (offBy == 0)
        return a;
    // Drift: 2 x (periods + b) x b |e| < 1, scaled by 2^shift.
    if (2 * (TUInt128(periods) + b) * offBy >= (TUInt128(1) << shift))
        return 0;
    // No lift by rounding: b |e| > 2 a x 2^-64, scaled by 2^shift.
    if (below && (offBy << (64 - shift)) <= 2 * TUInt128(a))
        return 0;
    return a;
}

// Trunc((sin(j x w) + sine offset) / 2 x span), the angle and the sine taken to extended
// precision. The double sine of the double angle lands within 1e-10 of that value, so its
// truncation is the same unless the value lies within a hair of a whole number; there the
// extended sine decides.
std::int32_t SineSample(std::uint32_t j, double w, const TLevels &lv)
{
    const double fast = (std::sin(double(j) * w) + lv.SineOffset) / 2 * lv.Span;
    const auto v = std::int32_t(fast);
    const double fraction = std::fabs(fast - v);
    if (fraction > 1e-6 && fraction < 1 - 1e-6)
        return v;
    return std::int32_t((sinl((long double)j * w) + lv.SineOffset) / 2 * lv.Span);
}

// Writes the samples of one period of length L into out (L samples). Every period of the
// same length holds the same samples: the ramps restart at the floor, the sine at angle 0,
// and the steps are fixed for the whole image.
void SynthesizePeriod(std::uint8_t *out, std::uint32_t L, TTSWave wave, const TLevels &lv, double w,
                      double step)
{
    const std::uint32_t half = L / 2;
    const std::uint32_t bps = lv.BytesPerSample;
    double level = lv.Floor;
    for (std::uint32_t j = 0; j < L; ++j) {
        std::int32_t v = 0;
        switch (wave) {
        case tsSine:
            v = SineSample(j, w, lv);
            break;
        case tsSquare:
            v = j < half ? lv.Floor : lv.SquareTop;
            break;
        case tsTriangle:
            // The step is sized for the first period's half; a longer period after an odd
            // first one climbs one step past the top, and that sample is held at the top.
            v = std::min(std::int32_t(level), lv.Top());
            level =
                j < half ? double((long double)level + step) : double((long double)level - step);
            break;
        case tsSawtooth:
            v = std::int32_t(level);
            level = double((long double)level + step);
            break;
        case tsNoise:
            break;
        }
        StoreSample(out + j * bps, bps, v);
    }
}

platform::Random &NoiseSource()
{
    if (platform::Random *r = platform::services().random)
        return *r;
    static platform::SystemClock clock;
    static platform::XoshiroRandom fallback{clock};
    return fallback;
}

// Fills writeBytes bytes from data (D rounded up to whole samples) with the tone.
void SynthesizeWave(std::uint8_t *data, std::uint64_t writeBytes, std::int16_t frequency,
                    TTSWave wave, const TLevels &lv, std::uint32_t k)
{
    const std::uint32_t bps = lv.BytesPerSample;
    if (wave == tsNoise) {
        platform::Random &random = NoiseSource();
        const std::uint32_t n = std::uint32_t(lv.Span + 1);
        // Drawn in blocks: one call per block instead of one per sample.
        constexpr std::size_t Block = 4096;
        std::uint32_t draws[Block];
        std::uint64_t i = 0;
        while (i < writeBytes) {
            const std::size_t count =
                std::size_t(std::min<std::uint64_t>(Block, (writeBytes - i + bps - 1) / bps));
            random.fill(n, draws, count);
            for (std::size_t d = 0; d < count; ++d, i += bps)
                StoreSample(data + i, bps, std::int32_t(draws[d]));
        }
        return;
    }

    const double p = double((long double)(k * 100) / frequency);
    const std::uint32_t first = std::uint32_t(p);
    double w = 0;
    double step = 0;
    switch (wave) {
    case tsSine:
        w = double(TwoPi / first);
        break;
    case tsTriangle:
        step = double((long double)lv.Span / (first / 2));
        break;
    case tsSawtooth:
        step = double((long double)lv.Span / first);
        break;
    default:
        break;
    }

    // Periods are first or first + 1 samples long; each length is synthesised once. The sine
    // and the sawtooth depend on the position in the period alone, so the shorter period is
    // the start of the longer one.
    const bool prefix = wave == tsSine || wave == tsSawtooth;
    std::vector<std::uint8_t> longPeriod(std::size_t(first + 1) * bps);
    SynthesizePeriod(longPeriod.data(), first + 1, wave, lv, w, step);
    std::vector<std::uint8_t> shortPeriod;
    if (!prefix) {
        shortPeriod.resize(std::size_t(first) * bps);
        SynthesizePeriod(shortPeriod.data(), first, wave, lv, w, step);
    }
    const std::uint8_t *shortSource = prefix ? longPeriod.data() : shortPeriod.data();

    // Whole periods, one after the other, up to headBytes (cut at writeBytes).
    TPeriodEnds ends(p);
    std::uint64_t previousEnd = 0;
    std::uint64_t i = 0;
    const auto writePeriods = [&](std::uint64_t headBytes) {
        while (i < headBytes) {
            const std::uint64_t end = ends.Next();
            const std::uint64_t L = end - previousEnd;
            previousEnd = end;
            const std::uint8_t *source = L == first ? shortSource : longPeriod.data();
            const std::uint64_t bytes = std::min<std::uint64_t>(L * bps, writeBytes - i);
            std::memcpy(data + i, source, std::size_t(bytes));
            i += bytes;
        }
    };

    const std::uint64_t samples = writeBytes / bps;
    const std::uint64_t repeat =
        RepeatSamples(p, k * 100, std::uint32_t(frequency), samples / first + 2);
    if (repeat == 0) {
        writePeriods(writeBytes);
        return;
    }
    // From the end of the first period on the tone repeats every repeat samples: write one
    // stretch of that length, then copy what is written, in growing pieces.
    writePeriods(std::min(writeBytes, (std::uint64_t(first) + repeat) * bps));
    const std::uint64_t repeatBytes = repeat * bps;
    const std::uint64_t spanCap =
        std::max<std::uint64_t>(repeatBytes, (256u << 10) / repeatBytes * repeatBytes);
    while (i < writeBytes) {
        const std::uint64_t written = i - std::uint64_t(first) * bps;
        const std::uint64_t span = std::min(written / repeatBytes * repeatBytes, spanCap);
        const std::uint64_t bytes = std::min(span, writeBytes - i);
        std::memcpy(data + i, data + i - span, std::size_t(bytes));
        i += bytes;
    }
}

} // namespace

void MakeWaveHeader(std::uint8_t *header, std::uint16_t channels, std::uint16_t bitsPerSample,
                    std::uint32_t samplesPerSecond, std::uint32_t dataSize)
{
    std::memcpy(header + 0, "RIFF", 4);
    putLe32(header + 4, dataSize + 36);
    std::memcpy(header + 8, "WAVE", 4);
    std::memcpy(header + 12, "fmt ", 4);
    putLe32(header + 16, 16);
    putLe16(header + 20, 1);
    putLe16(header + 22, channels);
    putLe32(header + 24, samplesPerSecond);
    putLe32(header + 28, channels * samplesPerSecond * (bitsPerSample / 8u));
    putLe16(header + 32, std::uint16_t((bitsPerSample / 8u) * channels));
    putLe16(header + 34, bitsPerSample);
    std::memcpy(header + 36, "data", 4);
    putLe32(header + 40, dataSize);
}

TToneSynth::TToneSynth()
{
    if (InstanceCount == 0 && !Designing()) {
        SavedVolume = ReadDeviceVolume();
        ApplyVolume();
    }
    ++InstanceCount;
}

TToneSynth::~TToneSynth()
{
    Stop();
    FWaveImage.reset();
    FWaveImageSize = 0;
    FDataSize = 0;
    --InstanceCount;
    if (InstanceCount == 0 && !Designing()) {
        if (platform::OutputVolume *volume = platform::services().volume)
            volume->setVolume(SavedVolume);
    }
}

void TToneSynth::FailAllocationsForTesting(int count)
{
    FailingAllocations = count;
}

std::int16_t TToneSynth::CheckRange(std::int16_t Min, std::int16_t Max, std::int16_t Value) const
{
    if (Min <= Value && Value <= Max)
        return Value;
    // No form designer here, so the designer's message box never shows.
    return Value < Min ? Min : Max;
}

void TToneSynth::SetFrequency(std::int16_t value)
{
    FWaveChanged = True32;
    FFrequency = CheckRange(TSMinFrequency, TSMaxFrequency, value);
}

void TToneSynth::SetDuration(std::int16_t value)
{
    FWaveChanged = True32;
    FDuration = CheckRange(10, 32767, value);
}

void TToneSynth::SetWaveform(TTSWave value)
{
    FWaveChanged = True32;
    FWaveform = value;
}

void TToneSynth::SetResolution(TTSResolution value)
{
    FWaveChanged = True32;
    FResolution = value;
}

void TToneSynth::SetQuality(TTSQuality value)
{
    FWaveChanged = True32;
    FQuality = value;
}

void TToneSynth::SetAttack(std::int16_t value)
{
    FEnvelopeStale = True32;
    FAttack = CheckPercent(value);
}

void TToneSynth::SetDecay(std::int16_t value)
{
    FEnvelopeStale = True32;
    FDecay = CheckPercent(value);
}

void TToneSynth::SetSustain(std::int16_t value)
{
    FEnvelopeStale = True32;
    FSustain = CheckPercent(value);
}

void TToneSynth::SetRelease(std::int16_t value)
{
    FEnvelopeStale = True32;
    FRelease = CheckPercent(value);
}

void TToneSynth::SetLeftVolume(std::int16_t value)
{
    FLeftVolume = CheckPercent(value);
    if (Loading() || FIdle != 0)
        ApplyVolume();
}

void TToneSynth::SetRightVolume(std::int16_t value)
{
    FRightVolume = CheckPercent(value);
    if (Loading() || FIdle != 0)
        ApplyVolume();
}

void TToneSynth::ApplyVolume()
{
    const std::uint32_t left = std::uint32_t(FLeftVolume) * 65535u / 100u;
    const std::uint32_t right = std::uint32_t(FRightVolume) * 65535u / 100u;
    if (platform::OutputVolume *volume = platform::services().volume)
        volume->setVolume(left + (right << 16));
}

std::uint32_t TToneSynth::ReadDeviceVolume()
{
    std::uint32_t value = 0;
    platform::OutputVolume *volume = platform::services().volume;
    if (volume == nullptr)
        return value;
    value = volume->volume();
    if (!volume->hasLeftRight())
        value = value + (value << 16); // the mono level in both words, modulo 2^32
    return value;
}

void TToneSynth::Stop()
{
    if (platform::SoundPlayer *sound = platform::services().sound)
        sound->stop();
    FIdle = True32;
}

void TToneSynth::PresetVolume()
{
    ApplyVolume();
}

void TToneSynth::PlayWave()
{
    Stop();
    ApplyVolume();
    platform::PlayMode mode = platform::PlayMode::Sync;
    if (FLoop)
        mode = platform::PlayMode::Loop;
    else if (FAsync)
        mode = platform::PlayMode::Async;
    if (FWaveImage) {
        if (platform::SoundPlayer *sound = platform::services().sound)
            sound->play(FWaveImage.get(), FWaveImageSize, mode);
    }
}

void TToneSynth::Play()
{
    if (FWaveChanged != 0 || FPlainStale != 0)
        BuildWave(false);
    PlayWave();
    FIdle = (!FAsync && !FLoop) ? True32 : False32;
}

void TToneSynth::PlayADSR()
{
    if (FWaveChanged != 0 || FEnvelopeStale != 0)
        BuildWave(true);
    PlayWave();
    FIdle = (!FAsync && !FLoop) ? True32 : False32;
}

bool TToneSynth::Prepare()
{
    ApplyVolume();
    return BuildWave(false);
}

bool TToneSynth::PrepareADSR()
{
    ApplyVolume();
    return BuildWave(true);
}

bool TToneSynth::BuildWave(bool WithEnvelope)
{
    const TLevels lv = LevelsOf(FResolution);
    const std::uint32_t k = KOf(FQuality);
    const std::uint64_t dataSize =
        (std::uint64_t(lv.BytesPerSample) * std::uint64_t(FDuration) * k) / 10;
    std::uint8_t header[44];
    MakeWaveHeader(header, 1, std::uint16_t(lv.BytesPerSample * 8), k * 100,
                   std::uint32_t(dataSize));

    if (platform::SoundPlayer *sound = platform::services().sound)
        sound->stop();
    FWaveImage.reset();
    FWaveImageSize = 0;
    FDataSize = 0;

    const std::size_t size = std::size_t(44 + dataSize + 4);
    std::uint8_t *block = nullptr;
    if (FailingAllocations > 0)
        --FailingAllocations;
    else
        block = new (std::nothrow) std::uint8_t[size];
    if (block == nullptr)
        return false;
    FWaveImage.reset(block);
    FWaveImageSize = size;
    FDataSize = std::uint32_t(dataSize);

    // Every byte of the block is written: the header, the samples (whole samples while the
    // position is below D, so an odd 16-bit size reaches into the first spare byte), and
    // zeros in the spare bytes the samples leave.
    std::memcpy(block, header, 44);
    std::memset(block + 44 + dataSize, 0, 4);
    const std::uint64_t writeBytes =
        (dataSize + lv.BytesPerSample - 1) / lv.BytesPerSample * lv.BytesPerSample;
    try {
        SynthesizeWave(block + 44, writeBytes, FFrequency, FWaveform, lv, k);
    } catch (const std::bad_alloc &) {
        FWaveImage.reset();
        FWaveImageSize = 0;
        FDataSize = 0;
        return false;
    }

    FEnvelopeStale = True32;
    FWaveChanged = False32;
    FPlainStale = False32;
    if (WithEnvelope)
        ApplyEnvelope(block + 44, std::uint32_t(dataSize));
    return true;
}

void TToneSynth::ApplyEnvelope(std::uint8_t *Data, std::uint32_t Size)
{
    const std::uint32_t bps = FResolution == ts16Bit ? 2 : 1;
    const std::int64_t N = Size / bps;
    std::int64_t att = FAttack;
    std::int64_t dec = FDecay;
    std::int64_t rel = FRelease;
    const std::int64_t sum = att + dec + rel;
    if (sum > 100) {
        att = (100 * att) / sum;
        dec = (100 * dec) / sum;
        rel = 100 - att - dec;
    }
    const std::int64_t hold = 100 - att - dec - rel;
    const auto share = [&](std::int64_t x) {
        return (x * std::int64_t(Size)) / (std::int64_t(bps) * 100);
    };
    std::int64_t sus = FSustain;
    if (share(hold) < 1)
        sus = 0;
    const double SL = double((long double)sus / 100);

    std::int64_t p = 0;
    // Shapes the samples min(p, N) .. min(p + T, N) with k counting from 0, then moves p on.
    const auto phase = [&](std::int64_t T, auto shape) {
        const std::int64_t first = std::min(p, N);
        const std::int64_t last = std::min(p + T, N);
        for (std::int64_t i = first; i <= last; ++i) {
            std::uint8_t *s = Data + i * bps;
            StoreShaped(s, bps, shape(i - first, std::int64_t(LoadSample(s, bps))));
        }
        p = p + T + 1;
    };

    std::int64_t T = share(att);
    if (att > 0 && T > 0) {
        const double g = double(1.0L / T);
        phase(T, [&](std::int64_t k, std::int64_t v) {
            return std::int64_t((long double)(k * v) * g);
        });
    }
    T = share(dec);
    if (dec > 0 && T > 0) {
        const double g = double((long double)(100 - sus) / T / 100);
        phase(T, [&](std::int64_t k, std::int64_t v) {
            return v - std::int64_t((long double)(k * v) * g);
        });
    }
    T = rel != 0 ? share(hold) : std::max<std::int64_t>(N - p, 0);
    if (hold > 0) {
        phase(T, [&](std::int64_t, std::int64_t v) { return std::int64_t((long double)v * SL); });
    }
    T = std::max<std::int64_t>(N - p, 0);
    if (rel > 0 && T > 0) {
        const double g = double((long double)SL / T);
        phase(T, [&](std::int64_t k, std::int64_t v) {
            return std::int64_t((long double)((T - k) * v) * g);
        });
    }

    FEnvelopeStale = False32;
    FWaveChanged = False32;
    FPlainStale = True32;
}
