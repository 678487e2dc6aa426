// Reading the editor's text character by character, as the text transmission does: each
// charAt() and length() must cost the same whatever the text's length, once it is converted.

#include "platform/widgets/Memo.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string SampleText(std::size_t bytes)
{
    const std::string line = "\xCF\xD0\xC8\xC2\xC5\xD2 123 abc, \xCC\xC8\xD0?\r\n";
    std::string text;
    while (text.size() < bytes)
        text += line;
    return text;
}

void ReadEveryCharacter(benchmark::State &state)
{
    platform::Memo memo;
    memo.setText(SampleText(std::size_t(state.range(0))));
    for (auto _ : state) {
        long sum = 0;
        for (int pos = 1; pos <= memo.length(); ++pos)
            sum += memo.charAt(pos);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * memo.length());
}
BENCHMARK(ReadEveryCharacter)->Arg(1 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// The first read after a change converts the whole text once.
void FirstReadAfterChange(benchmark::State &state)
{
    platform::Memo memo;
    memo.setText(SampleText(std::size_t(state.range(0))));
    for (auto _ : state) {
        memo.appendText("x");
        benchmark::DoNotOptimize(memo.charAt(1));
    }
}
BENCHMARK(FirstReadAfterChange)->Arg(1 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
