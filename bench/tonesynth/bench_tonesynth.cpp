// Building the largest wave image (16 bits, 96000 samples per second, 32767 ms) through
// Prepare(), for each waveform, beside memset of the same number of bytes.

#include "platform/Services.h"
#include "platform/SystemServices.h"
#include "tonesynth/ToneSynth.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

namespace {

constexpr std::size_t LargestImageBytes = 44 + 6291264 + 4;

// A registry with no player and no volume, and a real generator for the noise.
struct TBenchServices
{
    TBenchServices()
    {
        platform::services() = platform::Services{};
        platform::services().clock = &clock;
        platform::services().random = &random;
    }
    ~TBenchServices() { platform::services() = platform::Services{}; }
    platform::SystemClock clock;
    platform::XoshiroRandom random{clock};
};

const char *WaveName(TTSWave wave)
{
    switch (wave) {
    case tsSine:
        return "sine";
    case tsSquare:
        return "square";
    case tsTriangle:
        return "triangle";
    case tsSawtooth:
        return "sawtooth";
    case tsNoise:
        return "noise";
    }
    return "?";
}

void BM_Prepare(benchmark::State &state)
{
    TBenchServices services;
    const auto wave = TTSWave(state.range(0));
    const auto frequency = std::int16_t(state.range(1));
    TToneSynth synth;
    synth.SetResolution(ts16Bit);
    synth.SetQuality(tsHiQ);
    synth.SetDuration(32767);
    synth.SetFrequency(frequency);
    synth.SetWaveform(wave);
    for (auto _ : state) {
        const bool built = synth.Prepare();
        benchmark::DoNotOptimize(built);
        benchmark::DoNotOptimize(synth.WaveImage());
        benchmark::ClobberMemory();
    }
    if (synth.WaveImageSize() != LargestImageBytes)
        state.SkipWithError("unexpected image size");
    state.SetLabel(WaveName(wave));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(LargestImageBytes));
}

void BM_Memset(benchmark::State &state)
{
    const std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[LargestImageBytes]);
    int value = 0;
    for (auto _ : state) {
        std::memset(block.get(), value++ & 0xFF, LargestImageBytes);
        benchmark::DoNotOptimize(block.get());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(LargestImageBytes));
}

void WavesAt(benchmark::internal::Benchmark *b, int frequency)
{
    for (int wave = tsSine; wave <= tsNoise; ++wave)
        b->Args({wave, frequency});
}

} // namespace

BENCHMARK(BM_Memset)->Unit(benchmark::kMicrosecond);
// The component's default frequency, the lowest one (the longest period to synthesise) and
// the highest one (the most periods per image).
BENCHMARK(BM_Prepare)
    ->Apply([](benchmark::internal::Benchmark *b) { WavesAt(b, 440); })
    ->Apply([](benchmark::internal::Benchmark *b) { WavesAt(b, 21); })
    ->Apply([](benchmark::internal::Benchmark *b) { WavesAt(b, 20000); })
    ->ArgNames({"wave", "hz"})
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
