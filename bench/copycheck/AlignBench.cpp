// Aligning a copy of 1000 groups of 5 signs with the groups sent: an exact copy, and a copy
// with a wrong, a missed or an extra sign in about one group of ten and a few groups lost.

#include "training/CopyCheck.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

struct Copy
{
    std::vector<std::u32string> sent;
    std::u32string copy;
};

Copy makeCopy(bool withMistakes)
{
    std::mt19937 random(1224);
    const std::u32string signs = U"0123456789АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЫЬЭЮЯ";
    Copy c;
    for (int g = 0; g < 1000; ++g) {
        std::u32string group;
        for (int s = 0; s < 5; ++s)
            group += signs[random() % signs.size()];
        c.sent.push_back(group);
        if (withMistakes) {
            const unsigned what = random() % 40;
            if (what == 0)
                continue; // a group lost
            if (what < 4)
                group[random() % 5] = signs[random() % signs.size()];
            else if (what < 6)
                group.erase(random() % 5, 1);
            else if (what < 8)
                group.insert(random() % 5, 1, signs[random() % signs.size()]);
        }
        c.copy += group + U"  ";
    }
    return c;
}

void alignThousandGroupsOfFive(benchmark::State &state)
{
    const Copy c = makeCopy(state.range(0) != 0);
    int right = 0;
    for (auto _ : state) {
        const training::CopyResult result = training::checkCopy(c.sent, c.copy);
        right = result.right;
        benchmark::DoNotOptimize(right);
    }
    state.counters["right"] = right;
}

} // namespace

BENCHMARK(alignThousandGroupsOfFive)->Arg(0)->ArgName("mistakes")->Unit(benchmark::kMillisecond);
BENCHMARK(alignThousandGroupsOfFive)->Arg(1)->ArgName("mistakes")->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
