// The rhythm of whole transmissions as the sound server's sink hears them: the real main window
// (offscreen), the real player and event pump, a recording of the "tikton" null sink's monitor.
//
//   gaps      for the text pass and the three group modes: every silence against what the
//             program asked for (a dot inside a sign, four dots between signs, four dots and
//             GroupPause between groups or after a space, twice GroupPause after the intro);
//             p50, p99 and max of the error
//   length    digit groups at several dot lengths: the heard length of the whole transmission,
//             from the first tone's onset to the last tone's end, against its nominal length
//             computed from the signs sent
//
// Usage: bench_transmission_rhythm [groups [dot ms ...]]   (default 20 groups; 10 20 30 60)
// Run it through run_rhythm.sh, which starts the private sound server.

#include "Analyser.h"

#include "keying/SymvolTable.h"
#include "platform/Codec1251.h"
#include "platform/PulseSound.h"
#include "platform/Services.h"
#include "platform/SystemServices.h"
#include "platform/testing/Doubles.h"
#include "settings/Unit2.h"
#include "ui/Unit1.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

void Report(const char *name, std::vector<double> errors)
{
    if (errors.empty()) {
        std::printf("%-34s no gaps\n", name);
        return;
    }
    std::sort(errors.begin(), errors.end());
    const auto at = [&](double q) {
        return errors[std::min(errors.size() - 1, std::size_t(q * double(errors.size())))];
    };
    std::printf("%-34s n=%4zu  |error| p50 %.3f  p99 %.3f  max %.3f ms\n", name, errors.size(),
                at(0.5), at(0.99), errors.back());
}

// The nominal silences between the tones of what was sent, in order: `signs` is the sent text
// with a blank where a group or a space ended.
struct Nominal
{
    std::vector<double> toneMs;
    std::vector<double> gapMs; // after each tone but the last
};

Nominal NominalOf(const std::string &signs, double dotMs, double groupPauseMs, bool intro)
{
    Nominal nominal;
    bool pendingGroupPause = false;
    bool first = true;
    const auto addSign = [&](const char *kod) {
        for (const char *e = kod; *e; ++e) {
            if (!first) {
                double gap = dotMs;
                if (e == kod)
                    gap = 4 * dotMs + (pendingGroupPause ? groupPauseMs : 0);
                nominal.gapMs.push_back(gap);
            }
            first = false;
            nominal.toneMs.push_back(*e == '.' ? dotMs : 3 * dotMs);
            if (e == kod)
                pendingGroupPause = false;
        }
    };
    if (intro) {
        for (int i = 0; i < 3; ++i)
            addSign("...-");
        pendingGroupPause = true;
        groupPauseMs *= 2;
    }
    const double plainPause = intro ? groupPauseMs / 2 : groupPauseMs;
    for (const char c : signs) {
        if (c == ' ') {
            pendingGroupPause = true;
            continue;
        }
        const TSymvolRec *rec = FindSymvol(std::string(1, c));
        if (!rec)
            continue;
        addSign(rec->Kod);
        groupPauseMs = plainPause;
    }
    return nominal;
}

struct Run
{
    std::vector<double> elementErrors, signErrors, groupErrors, toneErrors;
    double heardMs = 0, nominalMs = 0;
    bool matched = false;
};

// One transmission in the given mode, recorded; the sent text comes from the editor (groups)
// or is the text given (text pass).
Run Transmit(TForm1 &form1, int mode, int dotMs, int groups, const std::string &text, bool intro)
{
    Form2->Edit2->setText(QString::number(dotMs));
    Form2->Edit4->setText(QString::number(groups));
    Form2->CheckBox1->setChecked(intro);
    if (mode == 13) {
        form1.N13Click();
        form1.Memo1->setText(text);
    } else if (mode == 10) {
        form1.N10Click();
    } else if (mode == 11) {
        form1.N11Click();
    } else {
        form1.N12Click();
    }
    std::string sent;
    std::string shown;
    QString error;
    const std::optional<e2e::Recording> recording = e2e::recordSink(
        [&] {
            if (mode != 13) {
                // Each pass clears the editor: keep what a pass wrote before it is cleared.
                QObject::connect(form1.Memo1, &QPlainTextEdit::textChanged, &form1, [&] {
                    const std::string now = form1.Memo1->text();
                    if (now.size() < shown.size())
                        sent += shown;
                    shown = now;
                });
            }
            form1.SpeedButton1Click();
            QObject::disconnect(form1.Memo1, &QPlainTextEdit::textChanged, nullptr, nullptr);
        },
        &error, 300);
    Run run;
    if (!recording) {
        std::fprintf(stderr, "bench_transmission_rhythm: %s\n", qPrintable(error));
        return run;
    }
    if (mode == 13) {
        for (const char c : text) {
            if (c == ' ')
                sent.push_back(' ');
            else if (const char symvol = CharSymvol(c))
                sent.push_back(symvol);
        }
    } else {
        sent += form1.Memo1->text();
        // Latin letters of the Latin passes play their Cyrillic twins.
        for (char &c : sent) {
            if (c != ' ' && !FindSymvol(std::string(1, c)))
                c = LatinSymvol(c);
        }
    }
    const Nominal nominal = NominalOf(sent, dotMs, 6.0 * dotMs, intro);
    const std::vector<e2e::Segment> tones = e2e::findTones(recording->left, recording->rateHz);
    if (tones.size() != nominal.toneMs.size()) {
        std::fprintf(stderr,
                     "mode %d dot %d: %zu tones heard, %zu sent; the signs sent end in \"%s\"\n",
                     mode, dotMs, tones.size(), nominal.toneMs.size(),
                     qPrintable(platform::fromWindows1251(
                         sent.substr(sent.size() > 24 ? sent.size() - 24 : 0))));
        for (std::size_t i = 0; i < std::min(tones.size(), nominal.toneMs.size()); ++i) {
            if (std::abs(recording->ms(tones[i].length()) - nominal.toneMs[i]) > 0.5) {
                std::fprintf(stderr,
                             "  first difference at tone %zu: %.2f ms heard at %.1f ms, "
                             "%.0f ms sent\n",
                             i, recording->ms(tones[i].length()), recording->ms(tones[i].onset),
                             nominal.toneMs[i]);
                break;
            }
        }
        const QString dump =
            QStringLiteral("/tmp/tikton-rhythm-mode%1-dot%2.wav").arg(mode).arg(dotMs);
        if (e2e::writeWav(dump, *recording))
            std::fprintf(stderr, "  recording kept in %s\n", qPrintable(dump));
        return run;
    }
    run.matched = true;
    for (std::size_t i = 0; i + 1 < tones.size(); ++i) {
        const double gap = recording->ms(tones[i + 1].onset - tones[i].offset);
        const double nominalGap = nominal.gapMs[i];
        const double error = std::abs(gap - nominalGap);
        if (nominalGap < 2 * dotMs)
            run.elementErrors.push_back(error);
        else if (nominalGap < 5 * dotMs)
            run.signErrors.push_back(error);
        else
            run.groupErrors.push_back(error);
    }
    for (std::size_t i = 0; i < tones.size(); ++i) {
        const double error = std::abs(recording->ms(tones[i].length()) - nominal.toneMs[i]);
        run.toneErrors.push_back(error);
        if (error > 0.5)
            std::printf("  tone %zu of %zu: %.2f ms heard, %.0f ms sent\n", i, tones.size(),
                        recording->ms(tones[i].length()), nominal.toneMs[i]);
    }
    run.heardMs = recording->ms(tones.back().offset - tones.front().onset);
    for (double t : nominal.toneMs)
        run.nominalMs += t;
    for (double g : nominal.gapMs)
        run.nominalMs += g;
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    const int groups = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    std::vector<int> dots;
    for (int i = 2; i < argc; ++i)
        dots.push_back(std::max(10, std::atoi(argv[i])));
    if (dots.empty())
        dots = {10, 20, 30, 60};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int appArgc = 1;
    char *appArgv[] = {argv[0], nullptr};
    QApplication app(appArgc, appArgv);
    if (!e2e::soundServerReachable()) {
        std::fprintf(stderr, "bench_transmission_rhythm: no sound server (run_rhythm.sh)\n");
        return 2;
    }
    platform::SystemClock clock;
    platform::XoshiroRandom random(clock);
    platform::QtEventPump pump;
    platform::testing::CountingBeep beep;
    platform::PulseSound sound;
    platform::services() = platform::Services{&sound, &sound, &clock, &random, &pump, &beep};
    int failures = 0;
    {
        auto form1 = std::make_unique<TForm1>();
        auto form2 = std::make_unique<TForm2>();
        Form2 = form2.get();
        form1->show();
        QTest::qWait(100);
        Form2->Edit1->setText("800");
        Form2->ComboBox1->setCurrentText("3/1");
        Form2->Edit3->setText("1");
        Form2->Edit5->setText("5");
        Form2->Edit6->setText("1");
        Form2->CheckBox2->setChecked(false);
        form1->TrackBar1->setValue(100);

        std::printf("gap errors at a 30 ms dot, %d groups of 5 (text: 30 words):\n", groups);
        std::string words;
        for (int w = 0; w < 30; ++w)
            words += std::string(w % 2 ? "\xD2\xC8\xCA" : "5 q") + ' ';
        const struct
        {
            int mode;
            const char *name;
            bool intro;
        } modes[] = {{13, "text in the window", false},
                     {10, "digits, with the intro", true},
                     {11, "letters", false},
                     {12, "mixed", false}};
        std::vector<double> allErrors;
        for (const auto &m : modes) {
            const Run run =
                Transmit(*form1, m.mode, 30, m.mode == 10 ? groups : groups / 2, words, m.intro);
            if (!run.matched) {
                ++failures;
                continue;
            }
            std::printf("%s\n", m.name);
            Report("  inside signs", run.elementErrors);
            Report("  between signs", run.signErrors);
            Report("  between groups / words / intro", run.groupErrors);
            Report("  tone lengths", run.toneErrors);
        }

        std::printf("\nheard against nominal length, digit groups, %d groups of 5:\n", groups);
        for (const int dot : dots) {
            const Run run = Transmit(*form1, 10, dot, groups, {}, false);
            if (!run.matched) {
                ++failures;
                continue;
            }
            std::printf("  dot %3d ms: heard %10.2f ms, nominal %10.2f ms, %+.3f %%\n", dot,
                        run.heardMs, run.nominalMs,
                        100.0 * (run.heardMs - run.nominalMs) / run.nominalMs);
        }
        form1.reset();
        Form2 = nullptr;
    }
    platform::services() = platform::Services{};
    return failures == 0 ? 0 : 1;
}
