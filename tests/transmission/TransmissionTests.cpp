// Transmissions on the virtual clock: the start sequence and its sound timeline, pause and stop,
// failures, modes, the group passes and the text pass.

#include "keying/GroupLists.h"
#include "keying/SymvolTable.h"
#include "platform/AppDir.h"
#include "platform/Codec1251.h"
#include "platform/Error.h"
#include "platform/WaveImage.h"
#include "platform/testing/Doubles.h"
#include "render/Course.h"
#include "settings/Unit2.h"
#include "sound/EdgeShaper.h"
#include "sound/Rhythm.h"
#include "transmission/Transmission.h"
#include "ui/Unit1.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <complex>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// One step of the expected sound: a sign (its tones and gaps as the keyer plays them) or a
// silence of pauseMs.
struct Step
{
    std::string kod;
    std::int32_t pauseMs = 0;
    int dotMs = 0; // the sign's own dot length; 0: the one given for the whole timeline
};

Step Sign(char symvol)
{
    const TSymvolRec *rec = FindSymvol(std::string(1, symvol));
    return Step{rec ? rec->Kod : "", 0};
}

Step Pause(std::int32_t ms)
{
    return Step{"", ms};
}

// The tones the steps sound, as "start+length" lines, then the time the last gap ends. Each
// element is followed by a gap of one dot, each sign by three dots more.
QStringList Expected(const std::vector<Step> &steps, int dotMs, int dashDots = 3)
{
    QStringList lines;
    double t = 0;
    for (const Step &step : steps) {
        if (step.kod.empty()) {
            t += std::max(0, step.pauseMs);
            continue;
        }
        const int dot = step.dotMs ? step.dotMs : dotMs;
        for (const char element : step.kod) {
            const double length = element == '.' ? dot : dot * dashDots;
            lines << QStringLiteral("%1+%2").arg(t, 0, 'f', 2).arg(length, 0, 'f', 2);
            t += length + dot;
        }
        t += 3.0 * dot;
    }
    lines << QStringLiteral("end %1").arg(t, 0, 'f', 2);
    return lines;
}

QStringList Recorded(const platform::testing::TestServices &services, double originMs = 0)
{
    QStringList lines;
    for (const platform::testing::PlayedTone &tone : services.sound.m_played)
        lines << QStringLiteral("%1+%2")
                     .arg(tone.startMs - originMs, 0, 'f', 2)
                     .arg(tone.durationMs, 0, 'f', 2);
    lines << QStringLiteral("end %1").arg(services.clock.nowMs() - originMs, 0, 'f', 2);
    return lines;
}

// Signs of a group text as steps, with the group's closing pause after its last sign.
std::vector<Step> GroupSteps(const std::string &text, std::int32_t groupPauseMs)
{
    std::vector<Step> steps;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ' ') {
            if (i > 0 && text[i - 1] != ' ')
                steps.push_back(Pause(groupPauseMs));
            continue;
        }
        char played = text[i];
        if (const char twin = LatinSymvol(played))
            played = twin;
        steps.push_back(Sign(played));
    }
    return steps;
}

// A rhythm's sound: each element's start and length on the nominal timeline, measured at half
// amplitude, every gap the rhythm's.
struct RhythmGaps
{
    double dotMs, dashMs, signMs, groupPauseMs;
};

// The steps of a transmission in a rhythm: a sign, or a number of group pauses after the sign
// gap of the sign before.
struct RhythmStep
{
    std::string kod;
    int groupPauses = 0;
};

using Tones = std::vector<std::pair<double, double>>; // the gap before each tone, its length; ms

Tones RhythmExpected(const std::vector<RhythmStep> &steps, const RhythmGaps &gaps)
{
    Tones tones;
    double gap = 0;
    for (const RhythmStep &step : steps) {
        gap += step.groupPauses * gaps.groupPauseMs;
        for (std::size_t i = 0; i < step.kod.size(); ++i) {
            const double length = step.kod[i] == '.' ? gaps.dotMs : gaps.dashMs;
            tones.emplace_back(gap, length);
            gap = i + 1 < step.kod.size() ? gaps.dotMs : gaps.signMs;
        }
    }
    return tones;
}

// The recorded tones as heard: a tone played extraMs longer than its element for its edges is
// heard at half amplitude from extraMs / 2 after it starts to extraMs / 2 before it ends.
Tones RhythmRecorded(const platform::testing::TestServices &services, int extraMs)
{
    Tones tones;
    double end = 0;
    for (const platform::testing::PlayedTone &tone : services.sound.m_played) {
        const double start = tone.heardMs + extraMs / 2.0;
        tones.emplace_back(start - end, tone.durationMs - extraMs);
        end = start + tone.durationMs - extraMs;
    }
    tones.front().first -= extraMs / 2.0;
    return tones;
}

// The first tone whose gap or length differs by more than a tenth of a millisecond (a tone's
// samples are whole, so a 67 ms tone lasts 66.984 ms), or an empty text.
QString FirstDifference(const Tones &actual, const Tones &expected)
{
    for (std::size_t i = 0; i < std::max(actual.size(), expected.size()); ++i) {
        const auto text = [](const Tones &tones, std::size_t i) {
            return i < tones.size() ? QStringLiteral("%1+%2")
                                          .arg(tones[i].first, 0, 'f', 3)
                                          .arg(tones[i].second, 0, 'f', 3)
                                    : QStringLiteral("none");
        };
        if (i >= actual.size() || i >= expected.size() ||
            std::abs(actual[i].first - expected[i].first) > 0.1 ||
            std::abs(actual[i].second - expected[i].second) > 0.1)
            return QStringLiteral("tone %1: %2, expected %3")
                .arg(i)
                .arg(text(actual, i), text(expected, i));
    }
    return QString();
}

} // namespace

class TransmissionTests : public QObject
{
    Q_OBJECT

    std::unique_ptr<platform::testing::TestServices> services;
    std::unique_ptr<QTemporaryDir> iniDir;
    std::unique_ptr<TForm1> form1;
    std::unique_ptr<TForm2> form2;

    void settings(const char *dot, const char *signsPerGroup, const char *groups,
                  const char *signPause = "1", const char *elementPause = "1")
    {
        Form2->Edit2->setText(QString::fromLatin1(dot));
        Form2->Edit5->setText(QString::fromLatin1(signsPerGroup));
        Form2->Edit4->setText(QString::fromLatin1(groups));
        Form2->Edit6->setText(QString::fromLatin1(signPause));
        Form2->Edit3->setText(QString::fromLatin1(elementPause));
    }

    void start() { form1->SpeedButton1Click(); }

    bool idleLook() const
    {
        return FontColor(form1->SpeedButton1) == TForm1::CaptionLime && form1->Gauge1->isHidden() &&
               form1->CheckBox1->isEnabled() && !form1->CheckBox2->isHidden() &&
               !form1->CheckBox3->isHidden() && !form1->SpeedButton2->isChecked();
    }

    static QColor FontColor(const QWidget *control)
    {
        return control->palette().color(QPalette::ButtonText);
    }

private slots:
    void init()
    {
        DotTime = 0;
        GroupPause = 0;
        KeyDelay = 0;
        // A Morse.ini of the test's own: the window remembers its mode and layout there.
        iniDir = std::make_unique<QTemporaryDir>();
        platform::setAppDirForTesting(iniDir->path());
        services = std::make_unique<platform::testing::TestServices>();
        form1 = std::make_unique<TForm1>();
        form2 = std::make_unique<TForm2>();
        Form2 = form2.get();
        Form2->Edit1->setText(QStringLiteral("1000"));
        Form2->ComboBox1->setCurrentText(QStringLiteral("3/1"));
        Form2->CheckBox1->setChecked(false);
        Form2->CheckBox2->setChecked(false);
        settings("30", "3", "2");
        // A scripted pause that is never released would wait for ever: stop it eventually.
        services->pump.at(200000, [this] { form1->btStopClick(); });
    }

    void cleanup()
    {
        form1.reset();
        form2.reset();
        Form2 = nullptr;
        services.reset();
        platform::setAppDirForTesting(QString());
        iniDir.reset();
    }

    void pauseValues_data()
    {
        QTest::addColumn<QString>("dot");
        QTest::addColumn<QString>("signPause");
        QTest::addColumn<QString>("elementPause");
        QTest::addColumn<int>("groupPause");
        QTest::addColumn<int>("keyDelay");
        QTest::newRow("dot 30, factors 1 and 1: 180 and 30") << "30"
                                                             << "1"
                                                             << "1" << 180 << 30;
        QTest::newRow("sign-pause factor 2: 360") << "30"
                                                  << "2"
                                                  << "1" << 360 << 30;
        QTest::newRow("negative factor gives negative pauses") << "30"
                                                               << "-1"
                                                               << "-2" << -180 << -60;
        QTest::newRow("products wrap around at 32 bits")
            << "1000000"
            << "1000"
            << "5000" << int(std::int32_t(std::uint32_t(6000000000u)))
            << int(std::int32_t(std::uint32_t(5000000000u)));
    }
    void pauseValues()
    {
        QFETCH(QString, dot);
        QFETCH(QString, signPause);
        QFETCH(QString, elementPause);
        QFETCH(int, groupPause);
        QFETCH(int, keyDelay);
        Form2->Edit2->setText(dot);
        Form2->Edit6->setText(signPause);
        Form2->Edit3->setText(elementPause);
        // No group is sent: signs per group and groups both -1 (a positive product of 1).
        Form2->Edit5->setText(QStringLiteral("-1"));
        Form2->Edit4->setText(QStringLiteral("-1"));
        start();
        QCOMPARE(DotTime, dot.toInt());
        QCOMPARE(GroupPause, groupPause);
        QCOMPARE(KeyDelay, keyDelay);
        QVERIFY(services->sound.m_played.empty());
        QVERIFY(idleLook());
    }

    void digitsTimelineWithIntroAndEnd()
    {
        Form2->CheckBox1->setChecked(true);
        Form2->CheckBox2->setChecked(true);
        form1->Memo1->setText("previous");
        std::string textAfterIntro, textAtFirstGroupSign;
        services->pump.at(3, [&] { textAfterIntro = form1->Memo1->text(); });
        services->pump.at(4, [&] { textAtFirstGroupSign = form1->Memo1->text(); });
        start();

        const std::string text = form1->Memo1->text();
        QCOMPARE(int(text.size()), 10);
        for (const std::size_t i : {0, 1, 2, 5, 6, 7})
            QVERIFY2(text[i] >= '0' && text[i] <= '9', text.c_str());
        QCOMPARE(text.substr(3, 2), std::string("  "));
        QCOMPARE(text.substr(8, 2), std::string("  "));
        // The intro leaves the editor alone; the pass clears it before its first sign.
        QCOMPARE(textAfterIntro, std::string("previous"));
        QCOMPARE(textAtFirstGroupSign, std::string());

        std::vector<Step> steps{Sign('\xC6'), Sign('\xC6'), Sign('\xC6'), Pause(360)};
        for (const Step &step : GroupSteps(text, 180))
            steps.push_back(step);
        steps.push_back(Pause(360));
        steps.push_back(Sign('\xC0'));
        steps.push_back(Sign('\xD0'));
        QCOMPARE(Recorded(*services), Expected(steps, 30));
        QVERIFY(idleLook());
        QVERIFY(!form1->Memo1->isEnabled());
        QCOMPARE(form1->Gauge1->progress(), 0);
    }

    void runningLook()
    {
        bool running = false;
        services->pump.at(1, [&] {
            running = FontColor(form1->SpeedButton1) == clRunning && !form1->Gauge1->isHidden() &&
                      !form1->Memo1->isEnabled() && !form1->CheckBox1->isEnabled() &&
                      form1->CheckBox2->isHidden() && form1->CheckBox3->isHidden();
        });
        form1->Memo1->setEnabled(true);
        start();
        QVERIFY(running);
        QVERIFY(idleLook());
    }

    void gaugeShowsSignsPlayedBefore()
    {
        std::vector<int> shown;
        // At every message step: the check before a sign, the step after it, a group's end.
        // The progress is set after each check, before its sign.
        services->pump.every([&] { shown.push_back(form1->Gauge1->progress()); });
        start();
        QCOMPARE(form1->Gauge1->maxValue(), 5);
        QCOMPARE(shown, (std::vector<int>{0, 0, 0, 1, 1, 2, 2, 2, 3, 3, 4, 4, 5, 5}));
    }

    void gaugeMaximum_data()
    {
        QTest::addColumn<QString>("signsPerGroup");
        QTest::addColumn<QString>("groups");
        QTest::addColumn<int>("maximum");
        QTest::newRow("5 signs, 10 groups: 49") << "5"
                                                << "10" << 49;
        QTest::newRow("1 sign, 1 group: 0") << "1"
                                            << "1" << 0;
        QTest::newRow("both negative: positive product") << "-2"
                                                         << "-3" << 5;
    }
    void gaugeMaximum()
    {
        QFETCH(QString, signsPerGroup);
        QFETCH(QString, groups);
        QFETCH(int, maximum);
        Form2->Edit5->setText(signsPerGroup);
        Form2->Edit4->setText(groups);
        int seen = -1;
        services->pump.at(1, [&] { seen = form1->Gauge1->maxValue(); });
        // A first check to read the maximum at: stop at once there.
        services->pump.at(1, [&] { form1->btStopClick(); });
        start();
        if (signsPerGroup.toInt() > 0)
            QCOMPARE(seen, maximum);
        else
            QCOMPARE(form1->Gauge1->maxValue(), maximum);
    }

    void negativeCountsPlayNothing()
    {
        settings("30", "-2", "-3");
        form1->Memo1->setText("old");
        start();
        QVERIFY(services->sound.m_played.empty());
        QCOMPARE(form1->Memo1->text(), std::string());
        QVERIFY(idleLook());
    }

    void failingStart_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("dotTime");
        QTest::addColumn<int>("groupPause");
        QTest::addColumn<int>("keyDelay");
        // Before the start: DotTime 30, GroupPause 180, KeyDelay 30; Edit2 holds 50.
        QTest::newRow("signs per group not a number")
            << "Edit5"
            << "x"
            << "'x' is not a valid integer value" << 30 << 180 << 30;
        QTest::newRow("groups empty") << "Edit4"
                                      << ""
                                      << "'' is not a valid integer value" << 30 << 180 << 30;
        QTest::newRow("dot length with a letter")
            << "Edit2"
            << "3O"
            << "'3O' is not a valid integer value" << 30 << 180 << 30;
        QTest::newRow("sign-pause factor bad: DotTime already new")
            << "Edit6"
            << "x"
            << "'x' is not a valid integer value" << 50 << 180 << 30;
        QTest::newRow("element-pause factor bad: GroupPause already new")
            << "Edit3"
            << "1.5"
            << "'1.5' is not a valid integer value" << 50 << 300 << 30;
        QTest::newRow("signs per group 0: the gauge refuses")
            << "Edit5"
            << "0"
            << "Property value out of range" << 30 << 180 << 30;
        QTest::newRow("one negative count: the gauge refuses")
            << "Edit4"
            << "-1"
            << "Property value out of range" << 30 << 180 << 30;
    }
    void failingStart()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, message);
        QFETCH(int, dotTime);
        QFETCH(int, groupPause);
        QFETCH(int, keyDelay);
        DotTime = 30;
        GroupPause = 180;
        KeyDelay = 30;
        settings("50", "3", "2");
        Form2->CheckBox1->setChecked(true);
        Form2->CheckBox2->setChecked(true);
        Form2->findChild<QLineEdit *>(field)->setText(value);
        form1->SpeedButton2->setChecked(true);
        form1->FPaused = true;
        form1->FStopped = true;

        QString raised;
        try {
            start();
        } catch (const platform::Error &error) {
            raised = QString::fromUtf8(error.what());
        }
        QCOMPARE(raised, message);
        QCOMPARE(DotTime, dotTime);
        QCOMPARE(GroupPause, groupPause);
        QCOMPARE(KeyDelay, keyDelay);
        QVERIFY(services->sound.m_played.empty());
        // The window stays busy; only the pause button is released, FPaused kept.
        QCOMPARE(FontColor(form1->SpeedButton1), clRunning);
        QVERIFY(!form1->Gauge1->isHidden());
        QVERIFY(!form1->Memo1->isEnabled());
        QVERIFY(!form1->CheckBox1->isEnabled());
        QVERIFY(form1->CheckBox2->isHidden() && form1->CheckBox3->isHidden());
        QVERIFY(!form1->SpeedButton2->isChecked());
        QVERIFY(form1->FPaused);
        QVERIFY(!form1->FStopped);

        form1->btStopClick();
        QVERIFY(idleLook());
        QVERIFY(form1->Memo1->isEnabled());
    }

    void errorWhileSigning()
    {
        // The keyer converts the frequency at every element; a bad one ends the transmission.
        services->pump.at(2, [&] { Form2->Edit1->setText(QStringLiteral("fast")); });
        QVERIFY_THROWS_EXCEPTION(platform::Error, start());
        QCOMPARE(int(form1->Memo1->length()), 1);
        QCOMPARE(FontColor(form1->SpeedButton1), clRunning);
        QVERIFY(!form1->SpeedButton2->isChecked());
    }

    void stopDuringSign_data()
    {
        QTest::addColumn<int>("call");
        QTest::addColumn<int>("written");
        QTest::addColumn<int>("groupEnds");
        // Calls: 1 check before sign 1, 2 after sign 1, 3 check, 4 after sign 2, 5 check,
        // 6 after sign 3, 7 the group's end.
        QTest::newRow("during the first sign") << 2 << 1 << 0;
        QTest::newRow("during the last sign of a group: its end follows") << 6 << 3 << 1;
    }
    void stopDuringSign()
    {
        QFETCH(int, call);
        QFETCH(int, written);
        QFETCH(int, groupEnds);
        Form2->CheckBox2->setChecked(true);
        services->pump.at(call, [&] { form1->SpeedButton3->click(); });
        start();
        const std::string text = form1->Memo1->text();
        QCOMPARE(int(text.size()), written + 2 * groupEnds);
        std::vector<Step> steps = GroupSteps(text, 180);
        QCOMPARE(Recorded(*services), Expected(steps, 30));
        QVERIFY(idleLook());
        QVERIFY(form1->Memo1->isEnabled());
        QVERIFY(form1->FStopped);
        // The next check after the stop processed no messages.
        QCOMPARE(services->pump.m_calls, call + (groupEnds ? 1 : 0));
    }

    void pauseThenStop()
    {
        services->pump.at(3, [&] { form1->SpeedButton2->click(); });
        bool redWhilePaused = false;
        services->pump.at(6, [&] {
            redWhilePaused = FontColor(form1->SpeedButton2) == clRunning && form1->FPaused;
        });
        double pausedAtMs = 0, stoppedAtMs = -1;
        services->pump.at(4, [&] { pausedAtMs = services->clock.nowMs(); });
        services->pump.at(8, [&] {
            stoppedAtMs = services->clock.nowMs();
            form1->SpeedButton3->click();
        });
        start();
        // The pause wait takes no sleep of its own.
        QCOMPARE(stoppedAtMs, pausedAtMs);
        QVERIFY(redWhilePaused);
        QCOMPARE(services->pump.m_calls, 8);
        QVERIFY(services->pump.m_waits >= 5);
        QCOMPARE(int(form1->Memo1->length()), 1);
        QVERIFY(!form1->FPaused);
        QVERIFY(!form1->SpeedButton2->isChecked());
        QCOMPARE(FontColor(form1->SpeedButton2), TForm1::CaptionLime);
        QVERIFY(idleLook());
    }

    void pauseReleasedGoesOn()
    {
        services->pump.at(3, [&] { form1->SpeedButton2->click(); });
        services->pump.at(9, [&] { form1->SpeedButton2->click(); });
        start();
        QCOMPARE(services->pump.m_waits, 6);
        QCOMPARE(int(form1->Memo1->length()), 10);
        QVERIFY(!form1->FPaused);
        QCOMPARE(FontColor(form1->SpeedButton2), TForm1::CaptionLime);
        QCOMPARE(Recorded(*services), Expected(GroupSteps(form1->Memo1->text(), 180), 30));
    }

    // The sound as heard, with a player that places tones as the live one does (a lead of
    // 5 ms, waits after a tone counted from its end): a pause is a wait for the user, so the
    // waits after it last as long as asked and the idle time owes them nothing.
    void heardGapsAroundAPause_data()
    {
        QTest::addColumn<bool>("textPass");
        QTest::addColumn<int>("pauseAt");
        QTest::addColumn<double>("silenceMs");
        // Т, space, Т at a 40 ms dot: the pause pressed after the first sign is acted on
        // before the space, and GroupPause (240) follows the release.
        QTest::newRow("text: a pause at a space, then the whole GroupPause")
            << true << 2 << 4 * 40 + 900 + 240.0;
        // Two groups of one digit at a 30 ms dot: pressed at the group's end, acted on before
        // the next group, after GroupPause (180) was slept.
        QTest::newRow("groups: a pause between groups") << false << 3 << 4 * 30 + 180 + 900.0;
    }

    void heardGapsAroundAPause()
    {
        QFETCH(bool, textPass);
        QFETCH(int, pauseAt);
        QFETCH(double, silenceMs);
        services->sound.m_leadMs = 5;
        if (textPass) {
            settings("40", "1", "1");
            form1->N13Click();
            form1->Memo1->setText("\xD2 \xD2");
        } else {
            settings("30", "1", "2");
        }
        services->pump.at(pauseAt, [&] { form1->SpeedButton2->click(); });
        services->pump.at(pauseAt + 2, [&] {
            services->clock.advance(900);
            form1->SpeedButton2->click();
        });
        start();
        const auto &played = services->sound.m_played;
        QVERIFY(played.size() >= 2);
        QVERIFY(services->sound.m_breaks > 0);
        // The longest silence is the one around the pause; every other is exact.
        std::vector<double> silences;
        for (std::size_t i = 0; i + 1 < played.size(); ++i)
            silences.push_back(played[i + 1].heardMs - played[i].heardMs - played[i].durationMs);
        const auto longest = std::max_element(silences.begin(), silences.end());
        QCOMPARE(*longest, silenceMs);
        const int dot = textPass ? 40 : 30;
        for (auto it = silences.begin(); it != silences.end(); ++it) {
            if (it != longest)
                QCOMPARE(*it, double(dot));
        }
    }

    // A key typed after idle time waits its whole KeyDelay from the moment it is typed; the
    // idle time before it owes it nothing.
    void keyAfterIdleWaitsItsWholeKeyDelay()
    {
        services->sound.m_leadMs = 5;
        Form2->Edit2->setText(QStringLiteral("50"));
        KeyDelay = 800;
        form1->FormKeyPress('e');
        services->pump.idle(services->clock, 1000);
        form1->FormKeyPress('e');
        const auto &played = services->sound.m_played;
        QCOMPARE(int(played.size()), 2);
        // The first dot's gaps (4 dots), the idle second, then KeyDelay.
        QCOMPARE(played[1].heardMs - played[0].heardMs - played[0].durationMs, 200 + 1000 + 800.0);
        // Inside one run the dot's gaps are exact, and the key's play comes the lead before
        // the sound.
        QCOMPARE(played[0].heardMs - played[0].startMs, 5.0);
    }

    void pauseClickedWhileIdle()
    {
        form1->SpeedButton2->click();
        QVERIFY(form1->FPaused);
        QCOMPARE(FontColor(form1->SpeedButton2), clRunning);
        Form2->CheckBox1->setChecked(true);
        std::size_t tonesWhenWaiting = 0;
        bool downWhileWaiting = false;
        // Calls 1 to 3 follow the intro's signs; 4 is the first check, which then waits.
        services->pump.at(6, [&] {
            tonesWhenWaiting = services->sound.m_played.size();
            downWhileWaiting = form1->SpeedButton2->isChecked();
            form1->SpeedButton2->click();
        });
        start();
        QCOMPARE(tonesWhenWaiting, std::size_t(12)); // Ж three times
        QVERIFY(downWhileWaiting);
        QCOMPARE(int(form1->Memo1->length()), 10);
        QVERIFY(idleLook());
    }

    void stopWhileIdle()
    {
        form1->Memo1->setEnabled(false);
        form1->Gauge1->show();
        form1->SpeedButton3->click();
        QVERIFY(form1->FStopped);
        QVERIFY(form1->Memo1->isEnabled());
        QVERIFY(form1->Gauge1->isHidden());
        start();
        QVERIFY(!form1->FStopped);
        QCOMPARE(int(form1->Memo1->length()), 10);
    }

    void endSignalClearedWhileRunning()
    {
        Form2->CheckBox2->setChecked(true);
        services->pump.at(3, [&] { Form2->CheckBox2->setChecked(false); });
        start();
        QCOMPARE(Recorded(*services), Expected(GroupSteps(form1->Memo1->text(), 180), 30));
    }

    void modeItems_data()
    {
        QTest::addColumn<int>("item");
        QTest::newRow("только цифры") << 10;
        QTest::newRow("только буквы") << 11;
        QTest::newRow("смешанный") << 12;
        QTest::newRow("текст в окне") << 13;
    }
    void modeItems()
    {
        QFETCH(int, item);
        const std::map<int, void (TForm1::*)()> handlers{{10, &TForm1::N10Click},
                                                         {11, &TForm1::N11Click},
                                                         {12, &TForm1::N12Click},
                                                         {13, &TForm1::N13Click}};
        QAction *items[] = {form1->N10, form1->N11, form1->N12, form1->N13};
        for (int twice = 0; twice < 2; ++twice) {
            (form1.get()->*handlers.at(item))();
            for (int n = 10; n <= 13; ++n)
                QCOMPARE(items[n - 10]->isChecked(), n == item);
        }
    }

    void modeSwitchedWhileRunning()
    {
        // Digits chosen at the start, "смешанный" chosen during the first group.
        std::vector<int> progressAtSigns;
        services->pump.at(2, [&] { form1->N12->trigger(); });
        services->pump.every([&] {
            if (!form1->N10->isChecked())
                progressAtSigns.push_back(form1->Gauge1->progress());
        });
        start();
        QVERIFY(form1->N12->isChecked());
        // Three passes (digits, mixed Cyrillic, mixed Latin) of 6 signs each; the editor shows
        // the last one.
        int signs = 0;
        for (const Step &step : GroupSteps(form1->Memo1->text(), 180))
            signs += step.kod.empty() ? 0 : 1;
        QCOMPARE(signs, 6);
        QVERIFY(form1->Gauge1->maxValue() == 5);
        // Every sign of the later passes shows more than the maximum: a full gauge.
        QVERIFY(!progressAtSigns.empty());
        QVERIFY(progressAtSigns.back() > form1->Gauge1->maxValue());
        QCOMPARE(services->pump.m_calls, 3 * (2 * 6 + 2));
    }

    void letterPasses_data()
    {
        QTest::addColumn<int>("clicks"); // 0 none, 1 "Ru" clicked, 2 then "En" clicked
        QTest::addColumn<int>("item");
        QTest::addColumn<int>("passes");
        QTest::addColumn<bool>("latinWritten");
        QTest::newRow("letters, no toggle clicked: Cyrillic, then Latin") << 0 << 11 << 2 << true;
        QTest::newRow("letters, only En shown: Latin") << 1 << 11 << 1 << true;
        QTest::newRow("letters, only Ru shown: Cyrillic") << 2 << 11 << 1 << false;
        QTest::newRow("mixed, no toggle clicked: both") << 0 << 12 << 2 << true;
        QTest::newRow("mixed, only Ru shown") << 2 << 12 << 1 << false;
    }
    void letterPasses()
    {
        QFETCH(int, clicks);
        QFETCH(int, item);
        QFETCH(int, passes);
        QFETCH(bool, latinWritten);
        if (clicks >= 1)
            form1->BitBtn4Click();
        if (clicks >= 2)
            form1->BitBtn3Click();
        if (item == 11)
            form1->N11Click();
        else
            form1->N12Click();
        std::vector<std::string> passTexts;
        // The editor's text at the end of each pass: read where the next pass clears it.
        std::string last;
        services->pump.every([&] {
            const std::string now = form1->Memo1->text();
            if (now.size() < last.size())
                passTexts.push_back(last);
            last = now;
        });
        start();
        passTexts.push_back(form1->Memo1->text());
        QCOMPARE(int(passTexts.size()), passes);

        // Every pass played and wrote 2 groups of 3; the sound is what the texts say, a Latin
        // letter sounding its Cyrillic twin.
        std::vector<Step> steps;
        for (const std::string &text : passTexts) {
            QCOMPARE(int(text.size()), 10);
            for (const Step &step : GroupSteps(text, 180))
                steps.push_back(step);
        }
        QCOMPARE(Recorded(*services), Expected(steps, 30));
        const std::string &final = passTexts.back();
        bool anyLatin = false;
        for (const char c : final)
            anyLatin = anyLatin || (c >= 'A' && c <= 'Z');
        bool anyCyrillic = false;
        for (const char c : final)
            anyCyrillic = anyCyrillic || static_cast<unsigned char>(c) >= 0xC0;
        if (latinWritten)
            QVERIFY2(!anyCyrillic, final.c_str());
        else
            QVERIFY(!anyLatin);
        if (item == 11)
            QVERIFY(latinWritten ? anyLatin : anyCyrillic);
    }

    void latinLettersSoundTheirTwins_data()
    {
        QTest::addColumn<char>("written");
        QTest::addColumn<QString>("kod");
        QTest::newRow("V sounds as Ж") << 'V' << "...-";
        QTest::newRow("Q sounds as Щ") << 'Q' << "--.-";
        QTest::newRow("X sounds as Ь") << 'X' << "-..-";
    }
    void latinLettersSoundTheirTwins()
    {
        QFETCH(char, written);
        QFETCH(QString, kod);
        const auto entry = std::find_if(GroupLatin.begin(), GroupLatin.end(),
                                        [&](const TGroupEntry &e) { return e.Text == written; });
        QVERIFY(entry != GroupLatin.end());
        QCOMPARE(QString::fromLatin1(FindSymvol(std::string(1, entry->Symvol))->Kod), kod);
    }

    void nestedStart()
    {
        // A second start inside the first, in the message step after the first sign.
        services->pump.at(2, [&] { form1->SpeedButton1->click(); });
        // Calls 3 to 16 are the inner transmission's; 17 the outer's check before its sign 2.
        std::string textAfterInner;
        bool innerLeftIdle = false;
        services->pump.at(17, [&] {
            textAfterInner = form1->Memo1->text();
            innerLeftIdle =
                FontColor(form1->SpeedButton1) == TForm1::CaptionLime && form1->Gauge1->isHidden();
        });
        start();
        const std::string text = form1->Memo1->text();
        // The inner one cleared the editor and wrote its groups; the outer one appends its own
        // signs to that, and its own end leaves the window idle again.
        QCOMPARE(int(textAfterInner.size()), 11);
        QVERIFY(innerLeftIdle);
        QCOMPARE(int(text.size()), 20);
        QCOMPARE(text.substr(0, 11), textAfterInner);
        int signs = 0;
        for (const Step &step : GroupSteps(text, 180))
            signs += step.kod.empty() ? 0 : 1;
        QCOMPARE(signs, 12);
        QVERIFY(idleLook());
    }

    void stopInNestedEndsBoth()
    {
        services->pump.at(2, [&] { form1->SpeedButton1->click(); });
        services->pump.at(4, [&] { form1->SpeedButton3->click(); });
        start();
        // Inner: one sign (calls 3 and 4), stopped; outer: its first sign only.
        QCOMPARE(services->pump.m_calls, 4);
        QCOMPARE(int(form1->Memo1->length()), 2);
        QVERIFY(idleLook());
    }

    void keypadDuringTransmission()
    {
        services->pump.at(2, [&] { form1->Button(28)->click(); }); // А with its hints
        start();
        const std::string text = form1->Memo1->text();
        // The hints replaced the editor's text; the pass went on appending to them.
        QVERIFY2(text.find("\xE0\xE9-\xC4\xC0") != std::string::npos, text.c_str());
        QCOMPARE(text.substr(text.size() - 2), std::string("  "));
    }

    void drawCoversEveryEntry_data()
    {
        QTest::addColumn<int>("list");
        QTest::addColumn<int>("item");
        QTest::addColumn<int>("toggleClicks");
        QTest::newRow("digits, 10 entries") << int(glDigits) << 10 << 0;
        QTest::newRow("Cyrillic letters, 31 entries") << int(glCyrillic) << 11 << 2;
        QTest::newRow("Latin letters, 26 entries") << int(glLatin) << 11 << 1;
        QTest::newRow("mixed Cyrillic, 41 entries") << int(glMixedCyrillic) << 12 << 2;
        QTest::newRow("mixed Latin, 36 entries") << int(glMixedLatin) << 12 << 1;
    }
    void drawCoversEveryEntry()
    {
        QFETCH(int, list);
        QFETCH(int, item);
        QFETCH(int, toggleClicks);
        if (toggleClicks >= 1)
            form1->BitBtn4Click();
        if (toggleClicks >= 2)
            form1->BitBtn3Click();
        if (item == 11)
            form1->N11Click();
        else if (item == 12)
            form1->N12Click();
        const std::span<const TGroupEntry> entries = GroupLists[std::size_t(list)];
        const int n = int(entries.size());
        const int perEntry = 120;
        settings("10", "40", QByteArray::number(n * perEntry / 40 + 1).constData(), "0", "0");
        start();
        std::map<char, int> counts;
        int draws = 0;
        for (const char c : form1->Memo1->text()) {
            if (c == ' ')
                continue;
            ++counts[c];
            ++draws;
        }
        // Chi-square against a uniform draw, 1 in n; the bound lies far above what a fair draw
        // reaches (p < 1e-6 for n - 1 degrees of freedom) and far below an entry never drawn.
        const double expected = double(draws) / n;
        double chi2 = 0;
        for (const TGroupEntry &entry : entries) {
            const int got = counts.count(entry.Text) ? counts[entry.Text] : 0;
            QVERIFY2(got > 0, "an entry was never drawn");
            chi2 += (got - expected) * (got - expected) / expected;
        }
        QCOMPARE(int(counts.size()), n);
        const double bound = (n - 1) + 7.0 * std::sqrt(2.0 * (n - 1));
        QVERIFY2(chi2 < bound,
                 qPrintable(QStringLiteral("chi2 %1, bound %2").arg(chi2).arg(bound)));
    }

    // What a text pass sounds: the signs ('_' a GroupPause), then the end signal.
    // Every mode in the rhythms beyond the plain one, intro and end signals included: the
    // elements, sign gaps and word gaps as heard. Sign and word gaps of Farnsworth spacing by
    // Bloom's formula: at c WPM for the signs and s WPM effective, ta = (60 c - 37.2 s) / (s c)
    // seconds a word, 3/19 of it to each sign gap, 7/19 to the word gap; the group pause is
    // their difference times the pause factor. The program's own spacing adds the same shares
    // of 60 / s less its 57-dot word to its 4-dot and 10-dot gaps.
    void rhythmTimeline_data()
    {
        QTest::addColumn<int>("mode"); // 10 digits, 11 letters, 12 mixed, 13 text
        QTest::addColumn<QString>("dot");
        QTest::addColumn<QString>("signFactor");
        QTest::addColumn<int>("spacing");
        QTest::addColumn<double>("effectiveWpm");
        QTest::addColumn<double>("edgeMs");
        QTest::addColumn<double>("signMs");
        QTest::addColumn<double>("wordMs"); // the sign gap and one group pause
        QTest::addColumn<int>("extraMs");
        QTest::addColumn<double>("parisMs"); // a text's first word to its second; 0: not a text

        const int program = int(sound::Spacing::Program), itu = int(sound::Spacing::Itu);
        QTest::newRow("text PARIS PARIS, international 20/10: 6 s a word")
            << 13 << "60"
            << "1" << itu << 10.0 << 0.0 << 4140.0 * 3 / 19 << 4140.0 * 7 / 19 << 0 << 6000.0;
        QTest::newRow("text PARIS PARIS, international: 50 dots a word")
            << 13 << "60"
            << "1" << itu << 0.0 << 0.0 << 180.0 << 420.0 << 0 << 3000.0;
        QTest::newRow("text PARIS PARIS, program 20/10: 6 s a word")
            << 13 << "60"
            << "1" << program << 10.0 << 0.0 << 240 + 2580.0 * 3 / 19 << 600 + 2580.0 * 7 / 19 << 0
            << 6000.0;
        QTest::newRow("text PARIS PARIS, 18/18 at 67 ms: unstretched, 50 dots")
            << 13 << "67"
            << "1" << itu << 18.0 << 0.0 << 201.0 << 469.0 << 0 << 3350.0;
        QTest::newRow("digits, international 25/5")
            << 10 << "48"
            << "1" << itu << 5.0 << 0.0 << 10512.0 * 3 / 19 << 10512.0 * 7 / 19 << 0 << 0.0;
        QTest::newRow("letters, international, 5 ms edges")
            << 11 << "60"
            << "1" << itu << 0.0 << 5.0 << 180.0 << 420.0 << 9 << 0.0;
        QTest::newRow("mixed, program 20/10, pause factor 2: the group pause twice")
            << 12 << "60"
            << "2" << program << 10.0 << 0.0 << 240 + 2580.0 * 3 / 19
            << 240 + 2580.0 * 3 / 19 + 2 * (360 + 2580.0 * 4 / 19) << 0 << 0.0;
        QTest::newRow("digits, program, 10 ms edges: the plain gaps")
            << 10 << "30"
            << "1" << program << 0.0 << 10.0 << 120.0 << 300.0 << 17 << 0.0;
    }
    void rhythmTimeline()
    {
        QFETCH(int, mode);
        QFETCH(QString, dot);
        QFETCH(QString, signFactor);
        QFETCH(int, spacing);
        QFETCH(double, effectiveWpm);
        QFETCH(double, edgeMs);
        QFETCH(double, signMs);
        QFETCH(double, wordMs);
        QFETCH(int, extraMs);
        QFETCH(double, parisMs);
        sound::EdgeShaper edges(services->sound);
        platform::services().sound = &edges;
        settings(dot.toLatin1().constData(), "3", "2", signFactor.toLatin1().constData());
        Form2->CheckBox1->setChecked(true);
        Form2->CheckBox2->setChecked(true);
        form1->FRhythm = {sound::Spacing(spacing), effectiveWpm, edgeMs};
        form1->BitBtn3Click(); // Cyrillic only
        const std::string text = "PARIS PARIS";
        if (mode == 13) {
            form1->N13Click();
            form1->Memo1->setText(text);
        } else if (mode == 10) {
            form1->N10Click();
        } else if (mode == 11) {
            form1->N11Click();
        } else {
            form1->N12Click();
        }
        start();
        platform::services().sound = &services->sound;

        const auto kodOf = [](char c) {
            const TSymvolRec *rec = FindSymvol(std::string(1, CharSymvol(c)));
            return std::string(rec ? rec->Kod : "");
        };
        // The intro, then the signs with a group pause after every group or space, two more
        // before the end signal.
        const std::string sent = mode == 13 ? text : form1->Memo1->text();
        std::vector<RhythmStep> steps(3, RhythmStep{kodOf('\xC6')}); // Ж
        int pauses = 2;
        for (std::size_t i = 0; i < sent.size(); ++i) {
            if (sent[i] == ' ') {
                if (mode == 13 || (i > 0 && sent[i - 1] != ' '))
                    ++pauses;
                continue;
            }
            steps.push_back({kodOf(sent[i]), pauses});
            pauses = 0;
        }
        steps.push_back({kodOf('\xC0'), pauses + 2}); // А
        steps.push_back({kodOf('\xD0'), 0});          // Р
        const double dotMs = dot.toDouble();
        const RhythmGaps gaps{dotMs, 3 * dotMs, signMs, wordMs - signMs};
        const QString difference =
            FirstDifference(RhythmRecorded(*services, extraMs), RhythmExpected(steps, gaps));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        if (parisMs > 0) {
            // The first P's first tone follows the intro's twelve; PARIS has fourteen, each up to
            // a sample short of its length (67 ms is 2954.7 samples).
            const double wordMeasured =
                services->sound.m_played[12 + 14].heardMs - services->sound.m_played[12].heardMs;
            QVERIFY2(std::abs(wordMeasured - parisMs) < 0.3,
                     qPrintable(QString::number(wordMeasured)));
        }
    }

    // With band conditions on, the whole transmission (intro, groups, end signal) and a sign
    // with the keys typed while it sounds each pass one mixer, put in front of the player before
    // the first tone and taken away after the last; with them off none is.
    void bandConditionsOverAWholeTransmission_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<bool>("keyer");
        QTest::newRow("transmission, conditions on") << true << false;
        QTest::newRow("transmission, conditions off") << false << false;
        QTest::newRow("keys typed ahead, conditions on") << true << true;
        QTest::newRow("keys typed ahead, conditions off") << false << true;
    }
    void bandConditionsOverAWholeTransmission()
    {
        QFETCH(bool, on);
        QFETCH(bool, keyer);
        Form2->CheckBox1->setChecked(true);
        Form2->CheckBox2->setChecked(true);
        form1->FBand.on = on;
        if (keyer) {
            services->pump.at(1, [this] { form1->FormKeyPress('\xE0'); }); // а, while п sounds
            form1->FormKeyPress('\xEF');                                   // п
        } else {
            form1->N10Click();
            start();
        }
        const std::size_t tones = services->sound.m_played.size();
        QVERIFY(tones > (keyer ? 5u : 20u));
        using Changes = std::vector<std::pair<bool, std::size_t>>;
        const Changes expected = on ? Changes{{true, 0}, {false, tones}} : Changes{};
        QCOMPARE(services->sound.m_processorChanges, expected);
        QVERIFY(services->sound.m_processor == nullptr);
    }

    // "Прослушать": Ж after Ж for five seconds through one mixer of the settings given, on even
    // while the tab's own are off, which stay as they were.
    void listeningToTheBand()
    {
        sound::BandSettings given;
        given.snrDb = -3;
        given.qrmStations = 2;
        form1->ListenToBand(given);
        const std::size_t tones = services->sound.m_played.size();
        // Ж is 4 tones over 9 dots and a 4-dot gap: 390 ms at 30 ms.
        QCOMPARE(tones, std::size_t(4 * 13));
        QVERIFY(services->clock.nowMs() >= 5000 && services->clock.nowMs() < 5400);
        using Changes = std::vector<std::pair<bool, std::size_t>>;
        const Changes expected{{true, 0}, {false, tones}};
        QCOMPARE(services->sound.m_processorChanges, expected);
        QVERIFY(!form1->FBand.on);
    }

    // The conditions' receiver listens where the generator sounds: a frequency field beyond the
    // generator's 20 to 20000 Hz is taken at its nearest end for both. A dash at 96000 samples a
    // second through the sign's own mixer, then as long a silence: the tone stands over the noise
    // at the stated 0 dB, and nothing reaches full scale.
    void bandListensAtTheToneSounded_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("soundedHz");
        QTest::newRow("0 Hz: 20 Hz") << "0" << 20;
        QTest::newRow("-100 Hz: 20 Hz") << "-100" << 20;
        QTest::newRow("40000 Hz: 20000 Hz") << "40000" << 20000;
        QTest::newRow("25000 Hz: 20000 Hz") << "25000" << 20000;
        QTest::newRow("1000 Hz as it is") << "1000" << 1000;
    }
    void bandListensAtTheToneSounded()
    {
        QFETCH(QString, field);
        QFETCH(int, soundedHz);
        Form2->Edit1->setText(field);
        Form2->Edit2->setText(QStringLiteral("300"));
        form1->FBand.on = true;
        form1->FBand.snrDb = 0;
        form1->ToneSynth1->SetQuality(tsHiQ);
        std::shared_ptr<platform::StreamProcessor> mixer;
        services->pump.at(1, [&] { mixer = services->sound.m_processor; });
        form1->PlaySymvol_1("\xD2"); // Т, one dash
        QVERIFY(mixer);
        QCOMPARE(int(form1->ToneSynth1->Frequency()), soundedHz);
        QCOMPARE(int(form1->BandSignalNow().toneHz), soundedHz);
        QCOMPARE(services->sound.m_played.size(), std::size_t(1));
        const std::vector<std::uint8_t> &image = services->sound.m_played[0].image;
        const std::optional<platform::WaveTone> tone =
            platform::parseWaveImage(image.data(), image.size());
        QVERIFY(tone);
        std::vector<float> heard(2 * tone->frameCount, 0.0f);
        for (std::size_t k = 0; k < tone->frameCount; ++k)
            heard[k] = tone->sampleAt(k);
        mixer->process(heard.data(), heard.size(), 0);
        QVERIFY(std::all_of(heard.begin(), heard.end(), [](float v) { return std::abs(v) < 1; }));
        // The dash's middle, 100 ms off either end; the noise over the silence after it, less
        // the band-pass's ringing.
        const double rate = tone->sampleRateHz;
        const std::size_t edge = tone->sampleRateHz / 10;
        std::complex<double> sum = 0;
        for (std::size_t n = edge; n < tone->frameCount - edge; ++n)
            sum += double(heard[n]) * std::polar(1.0, -2 * M_PI * soundedHz * double(n) / rate);
        const double amplitude = 2 * std::abs(sum) / double(tone->frameCount - 2 * edge);
        double noise = 0;
        for (std::size_t n = tone->frameCount + edge; n < heard.size(); ++n)
            noise += double(heard[n]) * heard[n];
        noise /= double(heard.size() - tone->frameCount - edge);
        const double snrDb = 10 * std::log10(amplitude * amplitude / 2 / noise);
        // Within 3 dB: at 20000 Hz the generator's periods are 4 or 5 samples, which leaves
        // some of the tone's power beside its frequency.
        QVERIFY2(std::abs(snrDb) < 3, qPrintable(QString::number(snrDb)));
    }

    // "Прослушать" while a transmission runs or is paused, or while a sign sounds, is ignored:
    // the stream being copied holds only its own signs, through its own conditions. Once it has
    // ended, listening works again.
    void listeningWhileTheBandIsInUse_data()
    {
        QTest::addColumn<QString>("when");
        QTest::newRow("a transmission running") << "running";
        QTest::newRow("a transmission paused") << "paused";
        QTest::newRow("a sign sounding") << "sign";
    }
    void listeningWhileTheBandIsInUse()
    {
        QFETCH(QString, when);
        sound::BandSettings given;
        given.snrDb = -3;
        given.qrmStations = 2;
        form1->FBand.on = true;
        const sound::BandSettings kept = form1->FBand;
        const auto listen = [&] { form1->ListenToBand(given); };
        QStringList expected;
        if (when == "sign") {
            services->pump.at(1, listen);
            form1->FormKeyPress('\xEF');             // п
            expected = Expected({Sign('\xCF')}, 30); // П
        } else {
            if (when == "paused") {
                services->pump.at(3, [&] { form1->SpeedButton2->click(); });
                services->pump.at(5, listen);
                services->pump.at(9, [&] { form1->SpeedButton2->click(); });
            } else {
                services->pump.at(3, listen);
            }
            start();
            expected = Expected(GroupSteps(form1->Memo1->text(), 180), 30);
        }
        QCOMPARE(Recorded(*services), expected);
        const std::size_t tones = services->sound.m_played.size();
        using Changes = std::vector<std::pair<bool, std::size_t>>;
        QCOMPARE(services->sound.m_processorChanges, (Changes{{true, 0}, {false, tones}}));
        QVERIFY(form1->FBand == kept);
        form1->ListenToBand(given);
        QCOMPARE(services->sound.m_played.size(), tones + 4 * 13);
    }

    // An audio lesson through band conditions: each sending of an item is one stream through
    // one mixer, put in front before its first tone and taken away after its last; the answer
    // between them is spoken in the clear.
    void bandConditionsOverEachItemOfALesson_data()
    {
        using Changes = std::vector<std::pair<bool, std::size_t>>;
        QTest::addColumn<bool>("repeat");
        QTest::addColumn<int>("tones");
        QTest::addColumn<Changes>("expected");
        // АБ is 6 tones, В 3, each answer one.
        QTest::newRow("each item once")
            << false << 11 << Changes{{true, 0}, {false, 6}, {true, 7}, {false, 10}};
        QTest::newRow("each item again after its answer")
            << true << 20 << Changes{{true, 0},  {false, 6},  {true, 7},  {false, 13},
                                     {true, 13}, {false, 16}, {true, 17}, {false, 20}};
    }
    void bandConditionsOverEachItemOfALesson()
    {
        using Changes = std::vector<std::pair<bool, std::size_t>>;
        QFETCH(bool, repeat);
        QFETCH(int, tones);
        QFETCH(Changes, expected);
        TToneSynth answer;
        answer.SetDuration(200);
        answer.Prepare();
        const std::vector<std::uint8_t> image(answer.WaveImage(),
                                              answer.WaveImage() + answer.WaveImageSize());
        render::CoursePlan plan;
        plan.items = {{"\xC0\xC1", "", speech::Language::Russian},
                      {"\xC2", "", speech::Language::Russian}};
        plan.answers = {image, image};
        plan.pauses = {500, 500, repeat};
        form1->FBand.on = true;
        QVERIFY(form1->CoursePass(plan));
        QCOMPARE(services->sound.m_played.size(), std::size_t(tones));
        QCOMPARE(services->sound.m_processorChanges, expected);
        QVERIFY(services->sound.m_processor == nullptr);
    }

    static std::vector<Step> TextPassSteps(const QByteArray &played)
    {
        std::vector<Step> steps;
        for (const char c : played)
            steps.push_back(c == '_' ? Pause(180) : Sign(c));
        steps.push_back(Pause(360));
        steps.push_back(Sign('\xC0'));
        steps.push_back(Sign('\xD0'));
        return steps;
    }

    void textPass_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("played"); // signs, '_' for a GroupPause
        QTest::addColumn<int>("maximum");
        QTest::newRow("empty: Х and И, nothing else")
            << QByteArray() << QByteArray("\xD5\xC8") << 0;
        QTest::newRow("initial line break plays nothing")
            << QByteArray("\r\n") << QByteArray() << 2;
        QTest::newRow("A, b, space, 1") << QByteArray("Ab 1") << QByteArray("\xC0\xC1_1") << 4;
        QTest::newRow("two lines without a space run together")
            << QByteArray("\xC4\xC0\r\n\xCD\xC5\xD2") << QByteArray("\xC4\xC0\xCD\xC5\xD2") << 7;
        QTest::newRow("each space adds a pause") << QByteArray("1  2") << QByteArray("1__2") << 4;
        QTest::newRow("leading space waits before the first sign")
            << QByteArray(" 1") << QByteArray("_1") << 2;
        QTest::newRow("dash and dot play nothing") << QByteArray("-.") << QByteArray() << 2;
        QTest::newRow("small ъ nothing, small ю plays Ю, q plays Щ")
            << QByteArray("\xFA\xFEq") << QByteArray("\xDE\xD9") << 3;
        QTest::newRow("Ёлка, ёж: Ё and ё are sent as Е")
            << QByteArray("\xA8\xEB\xEA\xE0, \xB8\xE6") << QByteArray("\xC5\xCB\xCA\xC0,_\xC5\xC6")
            << 8;
        QTest::newRow("punctuation with signs") << QByteArray(",/?") << QByteArray(",/?") << 3;
    }
    void textPass()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, played);
        QFETCH(int, maximum);
        form1->N13Click();
        Form2->CheckBox2->setChecked(true);
        form1->Memo1->setText(std::string(text.constData(), std::size_t(text.size())));
        std::vector<int> progress;
        services->pump.every([&] {
            if (!text.isEmpty() && services->pump.m_calls > 1)
                progress.push_back(form1->Gauge1->progress());
        });
        start();
        QCOMPARE(Recorded(*services), Expected(TextPassSteps(played), 30));
        QCOMPARE(form1->Gauge1->maxValue(), maximum);
        QVERIFY(form1->Memo1->isEnabled());
        QCOMPARE(form1->Memo1->text(), std::string(text.constData(), std::size_t(text.size())));
        QVERIFY(idleLook());
    }

    void textPassOfCharactersOutsideTheCodePage_data()
    {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QByteArray>("played");
        QTest::addColumn<int>("maximum");
        QTest::newRow("Latin e with acute plays nothing")
            << QString::fromUtf8("AéB") << QByteArray("\xC0\xC1") << 3;
        QTest::newRow("emoji plays nothing and counts one position")
            << QString::fromUtf8("A😀B") << QByteArray("\xC0\xC1") << 3;
        QTest::newRow("byte 0x98 of a document plays nothing")
            << platform::fromWindows1251("A\x98\x42") << QByteArray("\xC0\xC1") << 3;
        QTest::newRow("a space after an emoji still pauses")
            << QString::fromUtf8("🎵 1") << QByteArray("_1") << 3;
    }
    void textPassOfCharactersOutsideTheCodePage()
    {
        QFETCH(QString, pasted);
        QFETCH(QByteArray, played);
        QFETCH(int, maximum);
        form1->N13Click();
        Form2->CheckBox2->setChecked(true);
        form1->Memo1->setPlainText(pasted);
        start();
        QCOMPARE(Recorded(*services), Expected(TextPassSteps(played), 30));
        QCOMPARE(form1->Gauge1->maxValue(), maximum);
        QCOMPARE(form1->Memo1->toPlainText(), pasted);
    }

    void textProgress()
    {
        form1->N13Click();
        Form2->CheckBox2->setChecked(true);
        form1->Memo1->setText("Ab 1");
        std::vector<int> shown;
        // Calls: the check before each character, the message step after each sign, and the
        // steps after the end signal's two signs.
        services->pump.every([&] { shown.push_back(form1->Gauge1->progress()); });
        start();
        QCOMPARE(shown, (std::vector<int>{0, 0, 1, 1, 2, 3, 3, 4, 4}));
    }

    void textChangedWhileSent_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("replacement"); // set in the message step after sign 1
        QTest::addColumn<QByteArray>("played");
        QTest::newRow("shortened: positions beyond play nothing")
            << QByteArray("12345") << QByteArray("1") << QByteArray("1");
        QTest::newRow("changed ahead of the position is sent as changed")
            << QByteArray("123") << QByteArray("1\xC0\xC1") << QByteArray("1\xC0\xC1");
        QTest::newRow("added beyond the count is not sent")
            << QByteArray("12") << QByteArray("12345") << QByteArray("12");
        QTest::newRow("emptied: nothing more")
            << QByteArray("123") << QByteArray() << QByteArray("1");
        QTest::newRow("a blank put where the sign stood: its pause follows it")
            << QByteArray("12") << QByteArray(" 2") << QByteArray("1_2");
    }
    void textChangedWhileSent()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, replacement);
        QFETCH(QByteArray, played);
        form1->N13Click();
        form1->Memo1->setText(text.toStdString());
        services->pump.at(2, [&] { form1->Memo1->setText(replacement.toStdString()); });
        start();
        std::vector<Step> steps;
        for (const char c : played)
            steps.push_back(c == '_' ? Pause(180) : Sign(c));
        QCOMPARE(Recorded(*services), Expected(steps, 30));
        QCOMPARE(form1->Gauge1->progress(), 0);
        QVERIFY(idleLook());
    }

    void textStopDuringSign()
    {
        form1->N13Click();
        Form2->CheckBox2->setChecked(true);
        form1->Memo1->setText("1 2");
        int progressAfter = -1;
        services->pump.at(2, [&] { form1->SpeedButton3->click(); });
        services->pump.every([&] { progressAfter = form1->Gauge1->progress(); });
        start();
        // The character's handling finishes, its gauge step included; then the transmission
        // ends before the next character, without the end signal.
        QCOMPARE(Recorded(*services), Expected({Sign('1')}, 30));
        QCOMPARE(services->pump.m_calls, 2);
        QCOMPARE(progressAfter, 0); // the stop reset it; the pass then set it to 1
        QCOMPARE(form1->Gauge1->progress(), 1);
        QVERIFY(form1->Memo1->isEnabled());
    }

    void textThenGroupsInOneStart()
    {
        // "текст в окне" chosen, then digits chosen while the text is sent: both bodies run.
        form1->N13Click();
        form1->Memo1->setText("1");
        services->pump.at(2, [&] { form1->N10Click(); });
        start();
        QCOMPARE(int(form1->Memo1->length()), 10);
        // The text pass enabled the editor; the group pass leaves that as it is.
        QVERIFY(form1->Memo1->isEnabled());
    }

    void dotLengthChangedWhileRunning()
    {
        // Changed in the message step after the first sign: that sign's closing gap still has
        // the old length, every later element the new one; GroupPause keeps its start value.
        services->pump.at(2, [&] { Form2->Edit2->setText(QStringLiteral("50")); });
        start();
        std::vector<Step> steps = GroupSteps(form1->Memo1->text(), 180);
        for (std::size_t i = 1; i < steps.size(); ++i)
            steps[i].dotMs = 50;
        QCOMPARE(Recorded(*services), Expected(steps, 30));
        QCOMPARE(GroupPause, 180);
    }

    void exitDuringTransmission()
    {
        int closes = 0;
        class TCloseSpy : public QObject
        {
        public:
            int *FCloses = nullptr;
            bool eventFilter(QObject *, QEvent *event) override
            {
                if (event->type() == QEvent::Close)
                    ++*FCloses;
                return false;
            }
        } spy;
        spy.FCloses = &closes;
        form1->installEventFilter(&spy);
        std::size_t tonesBefore = 0, tonesAfter = 0;
        services->pump.at(2, [&] {
            tonesBefore = services->sound.m_played.size();
            form1->N9Click();
            tonesAfter = services->sound.m_played.size();
        });
        start();
        form1->removeEventFilter(&spy);
        // "7" and "3" sound between the first and second sign; the transmission runs to its end.
        QCOMPARE(tonesAfter - tonesBefore, std::size_t(10));
        QCOMPARE(closes, 1);
        QCOMPARE(int(form1->Memo1->length()), 10);
        QVERIFY(idleLook());
    }

    void eachGroupReseededFromTheClock()
    {
        settings("30", "4", "3");
        start();
        const std::string text = form1->Memo1->text();
        // Every digit sounds five elements; a group's draws follow a reseed with the time of
        // day at which the group began, which is when its first tone starts.
        for (int group = 0; group < 3; ++group) {
            const double startMs = services->sound.m_played.at(std::size_t(group * 4 * 5)).startMs;
            platform::testing::VirtualClock at;
            at.setTimeOfDayBase(services->clock.timeOfDayMs() -
                                std::int64_t(services->clock.nowMs()) + std::int64_t(startMs));
            platform::XoshiroRandom fresh(at);
            fresh.randomize();
            for (int sign = 0; sign < 4; ++sign)
                QCOMPARE(text.at(std::size_t(group * 6 + sign)),
                         GroupDigits.at(fresh.random(10)).Text);
        }
    }
};

QTEST_MAIN(TransmissionTests)
#include "TransmissionTests.moc"
