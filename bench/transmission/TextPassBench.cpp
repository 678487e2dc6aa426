// The text pass's cost per character, for a short and a long text: the pass reads the editor's
// text at every position, which must not cost more when the text is longer.

#include "BenchServices.h"

#include "platform/testing/Doubles.h"
#include "settings/Unit2.h"
#include "ui/Unit1.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

struct TBench
{
    platform::testing::VirtualClock clock;
    platform::testing::FakeVolume volume;
    TSilentPlayer sound;
    platform::XoshiroRandom random{clock};
    platform::testing::ScriptedPump pump;
    platform::testing::CountingBeep beep;
    std::unique_ptr<TForm1> form1;
    std::unique_ptr<TForm2> form2;

    TBench()
    {
        platform::services() = platform::Services{&sound, &volume, &clock, &random, &pump, &beep};
        form1 = std::make_unique<TForm1>();
        form2 = std::make_unique<TForm2>();
        Form2 = form2.get();
        Form2->Edit1->setText(QStringLiteral("1000"));
        Form2->Edit2->setText(QStringLiteral("30"));
        Form2->ComboBox1->setCurrentText(QStringLiteral("3/1"));
        Form2->Edit3->setText(QStringLiteral("1"));
        Form2->Edit4->setText(QStringLiteral("1"));
        Form2->Edit5->setText(QStringLiteral("1"));
        Form2->Edit6->setText(QStringLiteral("1"));
        Form2->CheckBox1->setChecked(false);
        Form2->CheckBox2->setChecked(false);
        form1->N13Click();
    }
    ~TBench()
    {
        form1.reset();
        form2.reset();
        Form2 = nullptr;
        platform::services() = platform::Services{};
    }
};

// A text of `size` characters made by repeating `pattern`.
std::string Text(const std::string &pattern, std::size_t size)
{
    std::string text;
    text.reserve(size);
    while (text.size() < size)
        text += pattern;
    text.resize(size);
    return text;
}

// Characters that play nothing: the pass's own work per position (check, two readings, gauge).
void SilentCharacters(benchmark::State &state)
{
    TBench bench;
    const std::size_t size = std::size_t(state.range(0));
    bench.form1->Memo1->setText(Text("-.\r\n#", size));
    for (auto _ : state)
        bench.form1->SpeedButton1Click();
    state.SetItemsProcessed(state.iterations() * std::int64_t(size));
    state.counters["ns_per_char"] =
        benchmark::Counter(double(state.iterations()) * double(size) * 1e-9,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Letters and spaces: every sign goes through the keyer and the tone synthesis (sounded by a
// silent player). The first 2000 characters are sent, then the pass is stopped, so a long text
// costs the same number of characters as a short one.
void SoundingCharacters(benchmark::State &state)
{
    TBench bench;
    const std::size_t size = std::size_t(state.range(0));
    const int sent = int(std::min<std::size_t>(2000, size));
    bench.form1->Memo1->setText(Text("\xD2\xC8\xCA \xD2\xCE\xCD ", size));
    for (auto _ : state) {
        state.PauseTiming();
        bench.pump = platform::testing::ScriptedPump();
        // The gauge shows the position handled last: stop once `sent` characters are done.
        bench.pump.every([&] {
            if (bench.form1->Gauge1->progress() >= sent)
                bench.form1->btStopClick();
        });
        state.ResumeTiming();
        bench.form1->SpeedButton1Click();
    }
    state.SetItemsProcessed(state.iterations() * sent);
    state.counters["ns_per_char"] =
        benchmark::Counter(double(state.iterations()) * sent * 1e-9,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(SilentCharacters)->Arg(1 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(SoundingCharacters)->Arg(1 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
