// The keyer, the keypad, the keyboard and the layout switch on the virtual clock.
// Characters are Windows-1251 bytes; row names show them readable.

#include "keying/SymvolTable.h"
#include "platform/Codec1251.h"
#include "platform/Error.h"
#include "platform/Services.h"
#include "platform/testing/Doubles.h"
#include "settings/Unit2.h"
#include "sound/EdgeShaper.h"
#include "sound/Rhythm.h"
#include "ui/Unit1.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using platform::testing::TestServices;

namespace {

// Times are doubles while the expected values are mostly whole milliseconds, so they are compared
// within a tenth of a millisecond and not for equality.
constexpr double ToleranceMs = 0.1;

// n must not be negative: the cast to size_t would turn it into a huge length.
std::string sp(int n)
{
    return std::string(std::size_t(n), ' ');
}

// The hint lines of a sign, each ended by CR LF as the editor keeps them.
std::string signLine(char sign)
{
    // The hint tests compare the whole text of the memo, so the 37 blanks count as much as the
    // sign itself.
    return sp(37) + sign + "\r\n";
}
std::string codeLine(const char *kod)
{
    return sp(34) + "( " + kod + " )\r\n";
}
std::string chantLine(const char *chant)
{
    return sp(22) + chant + "\r\n";
}

// The keypad button whose caption is the sign (Windows-1251), in the layout shown; 0 when none.
int keypadButtonOf(char sign)
{
    // Captions are Unicode and the sign is one Windows-1251 byte, so the byte is decoded before
    // comparing. The first match wins, and keys count from 1, which leaves 0 free to mean that no
    // button shows the sign.
    for (int key = 1; key <= 46; ++key) {
        if (Form1->Button(key)->text() == QString(platform::fromWindows1251Char(sign)))
            return key;
    }
    return 0;
}

// Passes every play on to the recording player, then runs the action set for that play
// (1 = the first), as a change made in the settings window while a tone sounds.
class HookedPlayer : public platform::SoundPlayer
{
public:
    // Keeps only a reference: the inner player must outlive this one.
    explicit HookedPlayer(platform::SoundPlayer &inner) : m_inner(inner) {}
    void play(const std::uint8_t *image, std::size_t size, platform::PlayMode mode) override
    {
        // The tone goes to the inner player before the action runs, so it is already recorded with
        // its own length. A setting changed by the action can only reach what is read after this
        // play.
        m_inner.play(image, size, mode);
        // The count goes up before the lookup, so the first play looks for key 1. As the count
        // only rises, an action runs at most once.
        if (auto it = m_after.find(++m_plays); it != m_after.end())
            it->second();
    }
    void stop() override { m_inner.stop(); }

    // Actions by play number. They run inside play(), before the keyer gets control back, and a
    // play without an entry is simply passed on.
    std::map<int, std::function<void()>> m_after;

private:
    platform::SoundPlayer &m_inner;
    int m_plays = 0;
};

// Notes the virtual time of every message step before the scripted actions run in it.
class TimedPump : public platform::EventPump
{
public:
    // Both references are kept, so the wrapped pump and the clock must outlive this object.
    TimedPump(platform::EventPump &inner, const platform::Clock &clock)
        : m_inner(inner), m_clock(clock)
    {}
    void processEvents() override
    {
        // The time is taken before the inner pump runs, since a scripted action may handle a key
        // or sound something and move the clock on.
        m_times.push_back(m_clock.nowMs());
        m_inner.processEvents();
    }
    // Passed on without being noted, so the size of m_times counts processEvents calls alone.
    void waitForEvents(int timeoutMs) override { m_inner.waitForEvents(timeoutMs); }

    // One entry for each message step, in the order the steps were entered. The tests read its
    // size as the number of signs that reached their step.
    std::vector<double> m_times;

private:
    platform::EventPump &m_inner;
    const platform::Clock &m_clock;
};

} // namespace

// Qt Test runs each private slot as a test and takes the rows from the slot of the same name
// ending in _data. init() and cleanup() run around every row, so each row has new windows, an
// empty recording and a virtual clock of its own.
class KeyingTests : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void timeline_data();
    void timeline();
    void volume_data();
    void volume();
    void waveform_data();
    void waveform();
    void settingChangedMidSign();
    void settingChangedInMessageStep();
    void badSetting_data();
    void badSetting();
    void negativeDotLength();
    void saturation_data();
    void saturation();
    void hints_data();
    void hints();
    void notASign_data();
    void notASign();
    void keyPressedWhileSignSounds();
    void keysTypedAheadStaySigns();
    void rhythmTimeline_data();
    void rhythmTimeline();

    void keypadReach_data();
    void keypadReach();
    void pointKey();
    void layoutSwitch();
    void typedKey_data();
    void typedKey();
    void keypadFailure_data();
    void keypadFailure();

private:
    void setSettings(const QString &frequency, const QString &dot, const QString &ratio);
    std::string codeSounded(std::size_t fromTone) const;
    // A reference to the live recording, not a copy: it grows while a sign plays, so a size taken
    // earlier marks where the later tones begin.
    const std::vector<platform::testing::PlayedTone> &tones() const
    {
        return m_services->sound.m_played;
    }

    // Declared before the two wrappers that refer into it, so it is also destroyed after them if
    // cleanup() has not released them already.
    std::unique_ptr<TestServices> m_services;
    std::unique_ptr<HookedPlayer> m_player;
    std::unique_ptr<TimedPump> m_pump;
};

void KeyingTests::init()
{
    // The doubles come first because the player and the pump below wrap two of them.
    m_services = std::make_unique<TestServices>();
    m_player = std::make_unique<HookedPlayer>(m_services->sound);
    m_pump = std::make_unique<TimedPump>(m_services->pump, m_services->clock);
    // The program reaches sound and messages through the global services, so replacing the two
    // pointers is enough to put the wrappers in its path. This must follow the creation of
    // TestServices and of both wrappers.
    platform::services().sound = m_player.get();
    platform::services().pump = m_pump.get();
    Form2 = new TForm2;
    Form1 = new TForm1;
    // Needs Form2, as it writes into its fields. The values are the common starting point: a dot
    // of 30 ms, a dash of 90 ms and a closing gap of 90 ms, unless a test sets others.
    setSettings("800", "30", "3/1");
    Form2->RadioGroup1->setItemIndex(0);
    Form1->TrackBar1->setValue(100);
    // Sign and chant hints are on and the code hint is off, so a test that wants all three lines
    // ticks CheckBox2 itself.
    Form1->CheckBox1->setChecked(true);
    Form1->CheckBox2->setChecked(false);
    Form1->CheckBox3->setChecked(true);
}

void KeyingTests::cleanup()
{
    // The windows go while the services still exist, and their global pointers are cleared so that
    // nothing keeps the address of a deleted form.
    delete Form1;
    Form1 = nullptr;
    delete Form2;
    Form2 = nullptr;
    // These two are globals that outlive the forms. Without the reset, the wait set by one
    // typedKey row would delay the keys of the rows after it.
    KeyDelay = 0;
    DotTime = 0;
    // The wrappers refer to the sound, the pump and the clock inside m_services, so they are
    // released first.
    m_pump.reset();
    m_player.reset();
    m_services.reset();
}

void KeyingTests::setSettings(const QString &frequency, const QString &dot, const QString &ratio)
{
    Form2->Edit1->setText(frequency);
    Form2->Edit2->setText(dot);
    Form2->ComboBox1->setCurrentText(ratio);
    // A combo box that is not editable ignores a text outside its list, so the text is read back.
    // On a mismatch QCOMPARE marks the test as failed and returns from this helper only; the
    // caller goes on.
    QCOMPARE(Form2->ComboBox1->currentText(), ratio);
}

// The tones from the given one on as dots and dashes: a tone shorter than twice the dot
// length set in the settings is a dot.
std::string KeyingTests::codeSounded(std::size_t fromTone) const
{
    // The dot length is read when this is called, not when the tones sounded, so the setting must
    // not have changed in between. At 30 ms the limit is 60: a tone of 30 is a dot and one of 90 a
    // dash. With a ratio that leaves dashes as long as dots, they would read as dots.
    const double dot = Form2->Edit2->text().toDouble();
    std::string code;
    for (std::size_t i = fromTone; i < tones().size(); ++i)
        code += tones()[i].durationMs < 2 * dot ? '.' : '-';
    return code;
}

void KeyingTests::timeline_data()
{
    QTest::addColumn<QByteArray>("sign");
    QTest::addColumn<QString>("dot");
    QTest::addColumn<QString>("ratio");
    QTest::addColumn<QList<int>>("toneLengths");
    // The gaps are the exact sleeps asked of the clock, so there is one more of them than there
    // are tones.
    QTest::addColumn<QList<int>>("gaps"); // the gap after each tone, then the closing gap
    // When the message step comes: after the gap of the last tone and before the closing gap. For
    // А that is 30 + 30 + 90 + 30 = 180, and the closing gap of 90 brings the total to 270.
    QTest::addColumn<int>("stepAt");
    QTest::addColumn<int>("total");

    QTest::newRow("Е at 30: tone, gap, step, closing gap")
        << QByteArray("\xC5") << "30"
        << "3/1" << QList<int>{30} << QList<int>{30, 90} << 60 << 150;
    QTest::newRow("А at 30 and 3/1: 270 ms")
        << QByteArray("\xC0") << "30"
        << "3/1" << QList<int>{30, 90} << QList<int>{30, 30, 90} << 180 << 270;
    QTest::newRow("Т at 30 and 6/1")
        << QByteArray("\xD2") << "30"
        << "6/1" << QList<int>{180} << QList<int>{30, 90} << 210 << 300;
    // Four elements with a gap after each: 100 + 20 + 20 + 20 + 100 + 20 + 20 + 20 = 320, then
    // three dots of 20 to close, 380.
    QTest::newRow("Ц at 20 and 5/1")
        << QByteArray("\xD6") << "20"
        << "5/1" << QList<int>{100, 20, 100, 20} << QList<int>{20, 20, 20, 20, 60} << 320 << 380;
    QTest::newRow("4/1") << QByteArray("\xD2") << "25"
                         << "4/1" << QList<int>{100} << QList<int>{25, 75} << 125 << 200;
    // The text "4" matches none of the ratios, so a dash sets no length and the tone keeps the one
    // last set. Before the first dot that is 1000 ms: 1000 + 30 = 1030 to the step, and 1120 with
    // the closing gap.
    QTest::newRow("ratio 4: a first dash after start lasts 1000 ms")
        << QByteArray("\xD2") << "30"
        << "4" << QList<int>{1000} << QList<int>{30, 90} << 1030 << 1120;
    // Here the dot has set 30 ms and the dash that follows keeps it, so both elements of А last
    // 30.
    QTest::newRow("ratio 4: a dash after a dot lasts a dot")
        << QByteArray("\xC0") << "30"
        << "4" << QList<int>{30, 30} << QList<int>{30, 30, 90} << 120 << 210;
    QTest::newRow("ratio 4: a dot then sets the length of the dashes after it")
        << QByteArray("\xC9") << "40"
        << "4" << QList<int>{40, 40, 40, 40} << QList<int>{40, 40, 40, 40, 120} << 320 << 440;
    // No dot comes between the dashes, so both keep 1000 ms: 2 x 1030 = 2060 to the step, 2150 in
    // all.
    QTest::newRow("ratio 4: М's second dash as long as the first")
        << QByteArray("\xCC") << "30"
        << "4" << QList<int>{1000, 1000} << QList<int>{30, 30, 90} << 2060 << 2150;
    // The ratio is compared as written, without trimming, so the leading blank gives the same
    // result as an unknown ratio.
    QTest::newRow("ratio with a blank before it matches none")
        << QByteArray("\xD2") << "30"
        << " 3/1" << QList<int>{1000} << QList<int>{30, 90} << 1030 << 1120;
}

void KeyingTests::timeline()
{
    QFETCH(QByteArray, sign);
    QFETCH(QString, dot);
    QFETCH(QString, ratio);
    QFETCH(QList<int>, toneLengths);
    QFETCH(QList<int>, gaps);
    QFETCH(int, stepAt);
    QFETCH(int, total);
    setSettings("800", dot, ratio);

    Form1->PlaySymvol_1(sign.toStdString());

    // Checked before the loop, which indexes the recorded tones by the expected count; a mismatch
    // returns here.
    QCOMPARE(int(tones().size()), toneLengths.size());
    double start = 0;
    for (int i = 0; i < toneLengths.size(); ++i) {
        QVERIFY(std::abs(tones()[std::size_t(i)].startMs - start) < ToleranceMs);
        QVERIFY(std::abs(tones()[std::size_t(i)].durationMs - toneLengths[i]) < ToleranceMs);
        // The next start is built from the measured length and the expected gap, so a small
        // deviation in one tone does not add up over the sign.
        start += tones()[std::size_t(i)].durationMs + gaps[i];
    }
    const std::vector<std::int32_t> &sleeps = m_services->clock.sleeps();
    // The sleeps are compared exactly and in order, which shows that the closing gap is a single
    // sleep of three dots and not three short ones.
    QCOMPARE(QList<int>(sleeps.begin(), sleeps.end()), gaps);
    QCOMPARE(m_pump->m_times.size(), std::size_t{1});
    QVERIFY(std::abs(m_pump->m_times[0] - stepAt) < ToleranceMs);
    QVERIFY(std::abs(m_services->clock.nowMs() - total) < ToleranceMs);
    // The global keeps the dot length the last element read.
    QCOMPARE(DotTime, dot.toInt());
    QCOMPARE(int(Form1->ToneSynth1->Frequency()), 800);
}

void KeyingTests::volume_data()
{
    QTest::addColumn<int>("position");
    QTest::newRow("track bar at 0: silent") << 0;
    QTest::newRow("track bar at 37") << 37;
    QTest::newRow("track bar at 100") << 100;
}

void KeyingTests::volume()
{
    QFETCH(int, position);
    Form1->TrackBar1->setValue(position);
    Form1->PlaySymvol_1("\xC0");

    QCOMPARE(int(Form1->ToneSynth1->LeftVolume()), position);
    QCOMPARE(int(Form1->ToneSynth1->RightVolume()), position);
    QCOMPARE(tones().size(), std::size_t{2});
    // Only silence is compared between the recording and the track bar: a recorded volume of zero
    // goes with position 0 and with no other position here.
    for (const auto &tone : tones())
        QCOMPARE(tone.volume == 0, position == 0);
    // Holds for position 0 as well: a silent tone takes its full time, so the dash of А still
    // starts at 30 + 30 = 60 and the sign still ends at 270.
    QVERIFY(std::abs(tones()[1].startMs - 60) < ToleranceMs);
    QVERIFY(std::abs(m_services->clock.nowMs() - 270) < ToleranceMs);
}

void KeyingTests::waveform_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<int>("wave");
    QTest::newRow("item 0 tsSine") << 0 << int(tsSine);
    QTest::newRow("item 1 tsNoise") << 1 << int(tsNoise);
    QTest::newRow("item 2 tsSquare") << 2 << int(tsSquare);
    QTest::newRow("item 3 tsSawtooth") << 3 << int(tsSawtooth);
    QTest::newRow("item 4 tsTriangle") << 4 << int(tsTriangle);
    // With no item selected nothing is chosen, so the expected value is the sawtooth that the test
    // sets beforehand.
    QTest::newRow("no item: the waveform stays") << -1 << int(tsSawtooth);
}

void KeyingTests::waveform()
{
    QFETCH(int, item);
    QFETCH(int, wave);
    // A known waveform other than the sine that item 0 selects, so that a waveform left alone can
    // be told from one that was set.
    Form1->ToneSynth1->SetWaveform(tsSawtooth);
    Form2->RadioGroup1->setItemIndex(item);
    QCOMPARE(Form2->RadioGroup1->itemIndex(), item);
    // Both kinds of element are called, as each must leave the selected waveform in the
    // synthesizer.
    Form1->play_tochki();
    QCOMPARE(int(Form1->ToneSynth1->Waveform()), wave);
    Form1->play_tire();
    QCOMPARE(int(Form1->ToneSynth1->Waveform()), wave);
}

// The dot length is changed while the first element of А sounds: the gap after it keeps the
// length that element read, the dash and everything after use the new one.
void KeyingTests::settingChangedMidSign()
{
    // Runs inside the first play, when the dot of А has been recorded with 30 ms but its gap has
    // not begun.
    m_player->m_after[1] = [] {
        Form2->Edit2->setText("50");
        Form2->Edit1->setText("1200");
    };
    Form1->PlaySymvol_1("\xC0");

    QCOMPARE(tones().size(), std::size_t{2});
    QVERIFY(std::abs(tones()[0].durationMs - 30) < ToleranceMs);
    QVERIFY(std::abs(tones()[1].startMs - 60) < ToleranceMs);
    QVERIFY(std::abs(tones()[1].durationMs - 150) < ToleranceMs);
    // The first gap is still 30. The dash reads 50, which gives 3 x 50 = 150 for its tone, 50 for
    // its gap and 150 for the closing gap.
    QCOMPARE(m_services->clock.sleeps(), (std::vector<std::int32_t>{30, 50, 150}));
    QCOMPARE(int(Form1->ToneSynth1->Frequency()), 1200);
    QCOMPARE(DotTime, 50);
}

// Changed in the message step, the new length is read only by the next element: the running
// sign's closing gap keeps the old one.
void KeyingTests::settingChangedInMessageStep()
{
    // The first message step belongs to the first Е and comes after its tone and its gap of 30.
    m_services->pump.at(1, [] { Form2->Edit2->setText("50"); });
    Form1->PlaySymvol_1("\xC5");
    Form1->PlaySymvol_1("\xC5");

    // The first Е closes with 3 x 30 = 90 although the field already says 50. The second reads 50
    // and so sleeps 50 and 150, starting at 30 + 30 + 90 = 150.
    QCOMPARE(m_services->clock.sleeps(), (std::vector<std::int32_t>{30, 90, 50, 150}));
    QCOMPARE(tones().size(), std::size_t{2});
    QVERIFY(std::abs(tones()[1].startMs - 150) < ToleranceMs);
    QVERIFY(std::abs(tones()[1].durationMs - 50) < ToleranceMs);
}

void KeyingTests::badSetting_data()
{
    QTest::addColumn<QString>("frequency");
    QTest::addColumn<QString>("dot");
    QTest::addColumn<int>("failAfterTone"); // 0: the texts are bad from the start
    QTest::addColumn<QString>("message");
    // The frequency expected in the synthesizer afterwards; -1 means it must be what it was before
    // the call.
    QTest::addColumn<int>("frequencySet");
    QTest::addColumn<int>("tonesSounded");
    QTest::addColumn<QList<int>>("gaps");

    // The frequency is read before the dot length, so a bad one stops the element with neither
    // value taken.
    QTest::newRow("frequency not a number")
        << "12a"
        << "30" << 0 << "'12a' is not a valid integer value" << -1 << 0 << QList<int>{};
    // The frequency has already been stored when the dot length fails, so 800 stays set although
    // no tone sounds.
    QTest::newRow("dot length empty: the frequency is set")
        << "800"
        << "" << 0 << "'' is not a valid integer value" << 800 << 0 << QList<int>{};
    QTest::newRow("dot length with a blank")
        << "800"
        << "30 " << 0 << "'30 ' is not a valid integer value" << 800 << 0 << QList<int>{};
    // The first element has read its settings before the text goes bad, so its tone and its gap of
    // 30 are complete. The second element fails on reading, before it plays.
    QTest::newRow("dot length bad from the second element on")
        << "800"
        << "x" << 1 << "'x' is not a valid integer value" << 800 << 1 << QList<int>{30};
}

void KeyingTests::badSetting()
{
    QFETCH(QString, frequency);
    QFETCH(QString, dot);
    QFETCH(int, failAfterTone);
    QFETCH(QString, message);
    QFETCH(int, frequencySet);
    QFETCH(int, tonesSounded);
    QFETCH(QList<int>, gaps);

    const int frequencyBefore = Form1->ToneSynth1->Frequency();
    // Sine is set here and square selected below, so the final check shows that the waveform is
    // taken over before the texts are read, even when the first element fails.
    Form1->ToneSynth1->SetWaveform(tsSine);
    Form2->RadioGroup1->setItemIndex(2); // tsSquare
    if (failAfterTone == 0) {
        setSettings(frequency, dot, "3/1");
    } else {
        // The texts are captured by value, so the action keeps its own copies. It makes the
        // settings bad only after the given tone has been recorded.
        m_player->m_after[failAfterTone] = [frequency, dot] {
            Form2->Edit1->setText(frequency);
            Form2->Edit2->setText(dot);
        };
    }
    Form1->CheckBox2->setChecked(true);
    QString caught;
    try {
        Form1->PlaySymvol("\xC0");
    } catch (const platform::Error &e) {
        caught = QString::fromUtf8(e.what());
    }
    QCOMPARE(caught, message);
    // All three hints stand complete in each row, since they are written before the first element
    // reads the settings.
    QCOMPARE(Form1->Memo1->text(), " \r\n" + signLine('\xC0') + " \r\n" + codeLine(".-") + " \r\n" +
                                       chantLine("\xE0\xE9-\xC4\xC0"));
    QCOMPARE(int(tones().size()), tonesSounded);
    const std::vector<std::int32_t> &sleeps = m_services->clock.sleeps();
    QCOMPARE(QList<int>(sleeps.begin(), sleeps.end()), gaps);
    // The message step follows the last element, so a sign that fails on the way does not reach
    // it.
    QVERIFY(m_pump->m_times.empty());
    QCOMPARE(int(Form1->ToneSynth1->Waveform()), int(tsSquare));
    QCOMPARE(int(Form1->ToneSynth1->Frequency()),
             frequencySet < 0 ? frequencyBefore : frequencySet);
}

// A negative dot length: the generator gives the shortest tone, and the gaps take no time.
void KeyingTests::negativeDotLength()
{
    setSettings("800", "-30", "3/1");
    Form1->PlaySymvol_1("\xC0");

    // The global takes the negative value as it is; the limit applies to the tone length alone.
    QCOMPARE(DotTime, -30);
    QCOMPARE(tones().size(), std::size_t{2});
    const double shortest = tones()[0].durationMs;
    // The dash would be 3 x -30 = -90, and it too comes out as the shortest tone of 10 ms.
    QVERIFY(std::abs(shortest - 10) < ToleranceMs);
    QVERIFY(std::abs(tones()[1].startMs - shortest) < ToleranceMs);
    QVERIFY(std::abs(tones()[1].durationMs - 10) < ToleranceMs);
    // Two tones of 10 ms and nothing else: neither the gaps nor the closing gap move the clock,
    // yet the message step below still happens.
    QVERIFY(std::abs(m_services->clock.nowMs() - 20) < ToleranceMs);
    QCOMPARE(m_pump->m_times.size(), std::size_t{1});
}

void KeyingTests::saturation_data()
{
    QTest::addColumn<QByteArray>("sign");
    QTest::addColumn<QString>("frequency");
    QTest::addColumn<QString>("dot");
    QTest::addColumn<int>("frequencySet");
    QTest::addColumn<int>("durationSet");

    // 70000 is above 65535 and is held there; the synthesizer then brings it down to its own limit
    // of 20000.
    QTest::newRow("frequency 70000 takes the 16-bit top, then the 20000 limit")
        << QByteArray("\xC5") << "70000"
        << "30" << 20000 << 30;
    // Dropping the upper bits would give 65556 - 65536 = 20, a low tone. Holding the value at the
    // top gives 20000.
    QTest::newRow("frequency 65556 is no 20 Hz tone") << QByteArray("\xC5") << "65556"
                                                      << "30" << 20000 << 30;
    QTest::newRow("dot length 70000 gives 32767 ms") << QByteArray("\xC5") << "800"
                                                     << "70000" << 800 << 32767;
    // The dot of 20000 fits into 16 bits but the dash of 60000 does not, so the limit must be
    // applied to the product.
    QTest::newRow("dash of 3 x 20000 gives 32767 ms") << QByteArray("\xD2") << "800"
                                                      << "20000" << 800 << 32767;
    // 3 x 1000000000 is 3000000000, which wraps in 32 bits to -1294967296. Being negative it ends
    // as the shortest tone, 10 ms, and not as the longest.
    QTest::newRow("dash beyond the 32-bit range wraps, then takes the bottom")
        << QByteArray("\xD2") << "800"
        << "1000000000" << 800 << 10;
    QTest::newRow("dot length -70000 gives the shortest tone") << QByteArray("\xC5") << "800"
                                                               << "-70000" << 800 << 10;
}

void KeyingTests::saturation()
{
    QFETCH(QByteArray, sign);
    QFETCH(QString, frequency);
    QFETCH(QString, dot);
    QFETCH(int, frequencySet);
    QFETCH(int, durationSet);
    setSettings(frequency, dot, "3/1");

    Form1->PlaySymvol_1(sign.toStdString());

    QCOMPARE(int(Form1->ToneSynth1->Frequency()), frequencySet);
    QCOMPARE(int(Form1->ToneSynth1->Duration()), durationSet);
    // Е and Т are signs of one element, so the length left in the synthesizer is that of the only
    // tone.
    QCOMPARE(tones().size(), std::size_t{1});
    QVERIFY(std::abs(tones()[0].durationMs - durationSet) < ToleranceMs);
    // The gaps use the whole dot length, not the saturated one.
    QCOMPARE(m_services->clock.sleeps().front(), dot.toInt());
}

// The text always opens with a line of one blank. The sign and the code are each followed by
// another such line, while the chant is the last line and has none after it.
void KeyingTests::hints_data()
{
    QTest::addColumn<QByteArray>("sign");
    QTest::addColumn<bool>("signs");
    QTest::addColumn<bool>("code");
    QTest::addColumn<bool>("chant");
    QTest::addColumn<QByteArray>("text");

    const std::string a = signLine('\xC0');
    const std::string aCode = codeLine(".-");
    const std::string aChant = chantLine("\xE0\xE9-\xC4\xC0");
    // The expected text is carried as bytes, so the Windows-1251 characters reach the comparison
    // without any conversion.
    const auto row = [](const std::string &s) { return QByteArray::fromStdString(s); };
    // With nothing ticked the memo is still rewritten: the earlier text gives way to a single
    // blank line.
    QTest::newRow("none ticked: one line of one space")
        << QByteArray("\xC0") << false << false << false << row(" \r\n");
    QTest::newRow("sign only") << QByteArray("\xC0") << true << false << false
                               << row(" \r\n" + a + " \r\n");
    QTest::newRow("code only") << QByteArray("\xC0") << false << true << false
                               << row(" \r\n" + aCode + " \r\n");
    QTest::newRow("chant only") << QByteArray("\xC0") << false << false << true
                                << row(" \r\n" + aChant);
    QTest::newRow("sign and code") << QByteArray("\xC0") << true << true << false
                                   << row(" \r\n" + a + " \r\n" + aCode + " \r\n");
    QTest::newRow("sign and chant, as at start: four lines")
        << QByteArray("\xC0") << true << false << true << row(" \r\n" + a + " \r\n" + aChant);
    QTest::newRow("code and chant")
        << QByteArray("\xC0") << false << true << true << row(" \r\n" + aCode + " \r\n" + aChant);
    QTest::newRow("all three") << QByteArray("\xC0") << true << true << true
                               << row(" \r\n" + a + " \r\n" + aCode + " \r\n" + aChant);
    QTest::newRow(", with the longest code, whole")
        << QByteArray(",") << true << true << true
        << row(" \r\n" + signLine(',') + " \r\n" + codeLine(".-.-.-") + " \r\n" +
               chantLine("\xE0\xE9-\xC4\xC0-\xE0\xE9-\xC4\xC0-\xE0\xE9-\xC4\xC0"));
    QTest::newRow("? with the longest chant, whole")
        << QByteArray("?") << false << false << true
        << row(" \r\n" +
               chantLine("\xE7\xED\xE0\xEA-\xE2\xEE\xEF-\xD0\xCE-\xD1\xC0-\xE8-\xE4\xE8"));
}

void KeyingTests::hints()
{
    QFETCH(QByteArray, sign);
    QFETCH(bool, signs);
    QFETCH(bool, code);
    QFETCH(bool, chant);
    QFETCH(QByteArray, text);
    Form1->CheckBox1->setChecked(signs);
    Form1->CheckBox2->setChecked(code);
    Form1->CheckBox3->setChecked(chant);
    // Text from before, so that hints appended to it instead of replacing it would show in the
    // comparison.
    Form1->Memo1->setText("earlier text\r\nof two lines");
    QByteArray hintsBeforeTone;
    // Takes a copy of the memo at the first tone, which shows that the hints are complete before
    // the sign is heard. The capture by reference holds because the action runs within the
    // PlaySymvol call below, while the local is alive.
    m_player->m_after[1] = [&] {
        hintsBeforeTone = QByteArray::fromStdString(Form1->Memo1->text());
    };

    Form1->PlaySymvol(sign.toStdString());

    QCOMPARE(QByteArray::fromStdString(Form1->Memo1->text()), text);
    QCOMPARE(hintsBeforeTone, text);
    // The result of FindSymvol is used without a null check, so each row must name a sign that is
    // in the table.
    QCOMPARE(codeSounded(0), std::string(FindSymvol(sign.toStdString())->Kod));
}

void KeyingTests::notASign_data()
{
    QTest::addColumn<QByteArray>("text");
    // The lookup takes capitals only; small letters are turned into signs by the key handler, not
    // here.
    QTest::newRow("small а") << QByteArray("\xE0");
    QTest::newRow("Latin A") << QByteArray("A");
    QTest::newRow("space") << QByteArray(" ");
    QTest::newRow("empty") << QByteArray();
    // The whole text must be one sign; a text that merely begins with one is not played.
    QTest::newRow("two signs") << QByteArray("\xC0\xC0");
    QTest::newRow(".") << QByteArray(".");
}

void KeyingTests::notASign()
{
    QFETCH(QByteArray, text);
    Form1->Memo1->setText("kept");
    Form1->PlaySymvol(text.toStdString());
    Form1->PlaySymvol_1(text.toStdString());
    // A text that is no sign must leave no trace: the memo keeps its content, and there is no
    // tone, no sleep and no message step.
    QCOMPARE(Form1->Memo1->text(), std::string("kept"));
    QVERIFY(tones().empty());
    QVERIFY(m_services->clock.sleeps().empty());
    QVERIFY(m_pump->m_times.empty());
}

// A key typed while Е sounds is handled in Е's message step, and its sign waits for Е's whole
// closing gap: it sounds after it, with its own hints, a sign of its own.
void KeyingTests::keyPressedWhileSignSounds()
{
    // Е's step comes at 60 ms. The key is the small letter; the sign it stands for is the capital,
    // as the hints below show.
    m_services->pump.at(1, [] { Form1->FormKeyPress('\xF2'); }); // т
    Form1->PlaySymvol("\xC5");

    QCOMPARE(tones().size(), std::size_t{2});
    // 30 for Е's tone, 30 for its gap and 90 for its closing gap.
    QVERIFY(std::abs(tones()[1].startMs - 150) < ToleranceMs);
    QVERIFY(std::abs(tones()[1].durationMs - 90) < ToleranceMs);
    // Е's gap, Т's key wait, Е's closing gap, then Т's gap and closing gap.
    QCOMPARE(m_services->clock.sleeps(), (std::vector<std::int32_t>{30, 0, 90, 30, 90}));
    // Т starts at 150 and adds 90 + 30 + 90.
    QVERIFY(std::abs(m_services->clock.nowMs() - 360) < ToleranceMs);
    QCOMPARE(Form1->Memo1->text(),
             " \r\n" + signLine('\xD2') + " \r\n" + chantLine("\xD2\xC0\xCA"));
    QVERIFY(Form1->FTypedAhead.empty());
}

// "paris" typed faster than it sounds, keys and keypad alike: each sign in the order pressed,
// each after the whole closing gap of the one before, none joined to another.
void KeyingTests::keysTypedAheadStaySigns()
{
    // П sounds; а and р come in its message step, и (a keypad click) in а's, с in р's.
    m_services->pump.at(1, [] {
        Form1->FormKeyPress('\xE0'); // а
        Form1->FormKeyPress('\xF0'); // р
    });
    // Steps are counted over the whole run, so the second one is the step of а and the third that
    // of р. The button is looked up by its caption when the step runs.
    m_services->pump.at(2, [] { Form1->PressSymvol(Form1->Button(keypadButtonOf('\xC8'))); });
    m_services->pump.at(3, [] { Form1->FormKeyPress('\xF1'); }); // с
    // This one call returns only after all five signs have sounded, so the checks can follow
    // directly.
    Form1->FormKeyPress('\xEF');                                 // п

    // The codes of П, А, Р, И and С, in the order the keys were pressed.
    const std::vector<std::string> codes{".--.", ".-", ".-.", "..", "..."};
    std::size_t tone = 0;
    double expectedStart = 0;
    for (const std::string &code : codes) {
        for (const char element : code) {
            QVERIFY2(tone < tones().size(), code.c_str());
            const double length = element == '.' ? 30 : 90;
            QVERIFY2(std::abs(tones()[tone].startMs - expectedStart) < ToleranceMs, code.c_str());
            QVERIFY2(std::abs(tones()[tone].durationMs - length) < ToleranceMs, code.c_str());
            // Each element is followed by a gap of one dot, the last one included. П thus takes
            // 240 of tones and 120 of gaps, 360 in all, and with its closing gap the next sign is
            // expected at 450.
            expectedStart += length + 30;
            ++tone;
        }
        expectedStart += 90; // the sign's closing gap
    }
    // Every recorded tone has been matched, so no sign sounded twice.
    QCOMPARE(tones().size(), tone);
    QVERIFY(Form1->FTypedAhead.empty());
    QCOMPARE(Form1->FSounding, 0);
}

// The gaps as heard, measured at half amplitude: a shaped tone reaches it halfway through the
// time it is played longer than its element, at either end. Sign gaps of Farnsworth spacing by
// Bloom's formula: at c WPM for the signs and s WPM effective, ta = (60 c - 37.2 s) / (s c)
// seconds a word, 3/19 of it to a sign gap; the program's own spacing adds the same share of
// 60 / s less its 57-dot word to its 4-dot gap.
void KeyingTests::rhythmTimeline_data()
{
    QTest::addColumn<QString>("dot");
    QTest::addColumn<QString>("ratio");
    QTest::addColumn<int>("spacing");
    // 0 means that no slower effective speed is asked for, and the sign gap is the plain one of
    // the spacing.
    QTest::addColumn<double>("effectiveWpm");
    QTest::addColumn<double>("edgeMs");
    // Whether the edge shaper stands in front of the recording player.
    QTest::addColumn<bool>("shaper");
    QTest::addColumn<double>("signGapMs");
    QTest::addColumn<int>("extraMs"); // how much longer each tone is played

    const int program = int(sound::Spacing::Program), itu = int(sound::Spacing::Itu);
    // The program's sign gap is four dots: the gap after the last element and the closing gap of
    // three, 30 + 90 = 120.
    QTest::newRow("program at 30 ms: 30 and 120")
        << "30"
        << "3/1" << program << 0.0 << 0.0 << true << 120.0 << 0;
    // The international sign gap is three dots in all, 3 x 60 = 180.
    QTest::newRow("international at 60 ms: 60 and 180")
        << "60"
        << "3/1" << itu << 0.0 << 0.0 << true << 180.0 << 0;
    // A dot of 60 ms is 20 WPM. With 10 effective, ta = (1200 - 372) / 200 = 4.14 s, and 3/19 of
    // 4140 ms is 653.7.
    QTest::newRow("international 20/10: 653.7")
        << "60"
        << "3/1" << itu << 10.0 << 0.0 << true << 4140.0 * 3 / 19 << 0;
    // A dot of 48 ms is 25 WPM: ta = (1500 - 186) / 125 = 10.512 s, and 3/19 of that is 1659.8 ms.
    QTest::newRow("international 25/5: 1659.8")
        << "48"
        << "3/1" << itu << 5.0 << 0.0 << true << 10512.0 * 3 / 19 << 0;
    // A dot of 67 ms is about 17.9 WPM, already slower than the 18 asked for. Gaps are not
    // shortened to catch up, so the plain 3 x 67 = 201 stays.
    QTest::newRow("international 18/18 at 67 ms: unstretched")
        << "67"
        << "3/1" << itu << 18.0 << 0.0 << true << 201.0 << 0;
    // A word at 10 WPM lasts 6000 ms and the program's own 57 dots take 3420. The sign gap gets
    // 3/19 of the remaining 2580 on top of its 240, about 647.4 ms.
    QTest::newRow("program 20/10")
        << "60"
        << "3/1" << program << 10.0 << 0.0 << true << 240 + 2580.0 * 3 / 19 << 0;
    // 54 dots of 60 ms are 3240, which leaves 2760 of the 6000 ms word. 3/19 of that goes on top
    // of the plain 180, about 615.8 ms.
    QTest::newRow("dashes of 4 dots, 20/10: a 54-dot word stretched")
        << "60"
        << "4/1" << itu << 10.0 << 0.0 << true << 180 + 2760.0 * 3 / 19 << 0;
    QTest::newRow("5 ms edges: tones 9 ms longer, gaps kept")
        << "60"
        << "3/1" << itu << 0.0 << 5.0 << true << 180.0 << 9;
    QTest::newRow("5 ms edges with 20/10")
        << "60"
        << "3/1" << itu << 10.0 << 5.0 << true << 4140.0 * 3 / 19 << 9;
    // The edge asked for is longer than half the 30 ms dot and is held at that half, so two edges
    // still fit into the shortest element.
    QTest::newRow("edge 20 at 30 ms is 15: tones 26 ms longer")
        << "30"
        << "3/1" << program << 0.0 << 20.0 << true << 120.0 << 26;
    // Tones are played longer only if the player can shape them; otherwise the extra time would be
    // heard as a longer element.
    QTest::newRow("edges without a shaping player: tones as long as their elements")
        << "60"
        << "3/1" << itu << 0.0 << 5.0 << false << 180.0 << 0;
}

// "па" typed ahead in each rhythm: every element of its length, every gap inside a sign a dot,
// the gap between the signs the rhythm's whole sign gap.
void KeyingTests::rhythmTimeline()
{
    QFETCH(QString, dot);
    QFETCH(QString, ratio);
    QFETCH(int, spacing);
    QFETCH(double, effectiveWpm);
    QFETCH(double, edgeMs);
    QFETCH(bool, shaper);
    QFETCH(double, signGapMs);
    QFETCH(int, extraMs);
    setSettings("800", dot, ratio);
    // Stands in front of the hooked player, so the recording holds the tones as the shaper passes
    // them on.
    sound::EdgeShaper edges(*m_player);
    if (shaper)
        platform::services().sound = &edges;
    // Set directly in the form and before the first key, so that both signs use this rhythm.
    Form1->FRhythm = {sound::Spacing(spacing), effectiveWpm, edgeMs};
    m_services->pump.at(1, [] { Form1->FormKeyPress('\xE0'); }); // а, while п sounds
    Form1->FormKeyPress('\xEF');                                 // п

    const double dotMs = dot.toDouble();
    // The ratio text gives the dash in dots, 3 for "3/1" and 4 for "4/1". value() throws if the
    // text yields no number, so the rows must use known ratios.
    const double dashMs = dotMs * sound::dashDotsOfRatio(ratio.toStdString()).value();
    // The four elements of П followed by the two of А.
    const std::vector<double> lengths{dotMs, dashMs, dashMs, dotMs, dotMs, dashMs};
    QCOMPARE(tones().size(), lengths.size());
    double previousEnd = 0;
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        const platform::testing::PlayedTone &tone = tones()[i];
        const QString where =
            QStringLiteral("tone %1 at %2+%3").arg(i).arg(tone.heardMs).arg(tone.durationMs);
        QVERIFY2(std::abs(tone.durationMs - lengths[i] - extraMs) < ToleranceMs, qPrintable(where));
        // At half amplitude a shaped tone begins half its extra time after it is first heard: with
        // 9 ms extra, 4.5 ms later.
        const double start = tone.heardMs + extraMs / 2.0;
        if (i > 0) {
            // Tone 4 is the first of А, so the gap before it is the one between the signs; the
            // others lie inside a sign and last one dot.
            const double gap = i == 4 ? signGapMs : dotMs;
            QVERIFY2(std::abs(start - previousEnd - gap) < ToleranceMs, qPrintable(where));
        }
        // Uses the length of the element and not that of the longer tone, which puts the end at
        // half amplitude too.
        previousEnd = start + lengths[i];
    }
    // The sign ends where a next tone would be played from: half its extra time before it is heard.
    QVERIFY(std::abs(m_services->clock.nowMs() - (previousEnd - extraMs / 2.0 + signGapMs)) <
            ToleranceMs);
    // The shaper is a local object, so the services are pointed back at the hooked player before
    // it goes out of scope.
    platform::services().sound = m_player.get();
}

void KeyingTests::keypadReach_data()
{
    QTest::addColumn<int>("switches");     // 0 none, 1 to Latin, 2 to Latin and back
    QTest::addColumn<QByteArray>("plays"); // the sign of Button1 .. Button46, '_' for none
    // Button11 is the "." key, with a handler of its own.
    const QByteArray row1 = "1234567890_,";
    // One character for each key, in key order. At the start Button24 plays "?" and Button45 plays
    // "/".
    QTest::newRow("start") << 0
                           << row1 + "\xC9\xD6\xD3\xCA\xC5\xCD\xC3\xD8\xD9\xC7\xD5?"
                                     "\xD4\xDB\xC2\xC0\xCF\xD0\xCE\xCB\xC4\xC6\xDD"
                                     "\xDF\xD7\xD1\xCC\xC8\xD2\xDC\xC1\xDE/-";
    QTest::newRow("Latin") << 1
                           << row1 + "\xD9\xC2\xC5\xD0\xD2\xDB\xD3\xC8\xCE\xCF_/"
                                     "\xC0\xD1\xC4\xD4\xC3\xD5\xC9\xCA\xCB__"
                                     "\xC7\xDC\xD6\xC6\xC1\xCD\xCC__?-";
    // Not the same as at the start: the first switch exchanges "?" and "/" on Button24 and
    // Button45, and switching back leaves them exchanged.
    QTest::newRow("Cyrillic after a switch")
        << 2
        << row1 + "\xC9\xD6\xD3\xCA\xC5\xCD\xC3\xD8\xD9\xC7\xD5/"
                  "\xD4\xDB\xC2\xC0\xCF\xD0\xCE\xCB\xC4\xC6\xDD"
                  "\xDF\xD7\xD1\xCC\xC8\xD2\xDC\xC1\xDE?-";
}

void KeyingTests::keypadReach()
{
    QFETCH(int, switches);
    QFETCH(QByteArray, plays);
    // The index key - 1 below needs exactly 46 characters, and a slip in the escapes would shift
    // every key after it.
    QCOMPARE(plays.size(), 46);
    setSettings("800", "10", "3/1");
    if (switches >= 1)
        Form1->BitBtn4Click();
    if (switches >= 2)
        Form1->BitBtn3Click();

    for (int key = 1; key <= 46; ++key) {
        if (key == 11)
            continue;
        const QByteArray name = "Button" + QByteArray::number(key);
        const char expected = plays[key - 1];
        // The memo, its text and the gauge are set anew for each key, so the effect of one press
        // cannot pass for that of the next.
        Form1->Memo1->setEnabled(true);
        Form1->Memo1->setText("kept");
        Form1->Gauge1->setProgress(5);
        const std::size_t before = tones().size();

        Form1->PressSymvol(Form1->Button(key));

        QVERIFY2(!Form1->Memo1->isEnabled(), name);
        QVERIFY2(Form1->Gauge1->progress() == 0, name);
        // A blank key still disables the memo and resets the gauge, as checked above, but it plays
        // nothing and leaves the text alone.
        if (expected == '_') {
            QVERIFY2(tones().size() == before, name);
            QVERIFY2(Form1->Memo1->text() == "kept", name);
            QVERIFY2(Form1->Button(key)->text().isEmpty(), name);
            continue;
        }
        const TSymvolRec *rec = FindSymvol(std::string(1, expected));
        QVERIFY2(rec, name);
        QVERIFY2(codeSounded(before) == rec->Kod, name);
        // rfind from position 0 tests for a prefix: the hints must begin with the line of this
        // sign, whatever chant follows.
        QVERIFY2(Form1->Memo1->text().rfind(" \r\n" + signLine(expected), 0) == 0, name);
    }
}

void KeyingTests::pointKey()
{
    Form1->CheckBox2->setChecked(true);
    Form1->Memo1->setText("kept");
    Form1->Memo1->setEnabled(true);
    Form1->Gauge1->setProgress(5);
    Form1->btnPointClick();

    // The memo ends up empty although all three hints are ticked, so this key clears the text and
    // shows none for its signs.
    QCOMPARE(Form1->Memo1->text(), std::string());
    // The three signs follow each other in one string, since codeSounded does not mark where a
    // sign ends.
    QCOMPARE(codeSounded(0), std::string("-"
                                         "---."
                                         "-.-")); // Т Ч К
    QCOMPARE(m_pump->m_times.size(), std::size_t{3});
    // Unlike the keys of PressSymvol, this one leaves both the memo's state and the gauge as they
    // were.
    QVERIFY(Form1->Memo1->isEnabled());
    QCOMPARE(Form1->Gauge1->progress(), 5);
}

void KeyingTests::layoutSwitch()
{
    // isHidden tells whether the button itself was hidden, so the checks do not depend on the form
    // being on screen. Both layout buttons are available until the first switch.
    QVERIFY(!Form1->BitBtn4->isHidden() && Form1->BitBtn4->isEnabled());
    QVERIFY(!Form1->BitBtn3->isHidden() && Form1->BitBtn3->isEnabled());
    QVERIFY(!(Form1->BitBtn3->focusPolicy() & Qt::TabFocus));

    Form1->Memo1->setText("typed by the user");
    Form1->BitBtn4Click();
    QCOMPARE(m_services->beep.m_beeps, 1);
    QCOMPARE(Form1->Memo1->text(), std::string());
    QVERIFY(Form1->BitBtn4->isHidden() && !Form1->BitBtn4->isEnabled());
    QVERIFY(!Form1->BitBtn3->isHidden() && Form1->BitBtn3->isEnabled());
    // The first switch brings BitBtn3 into the tab order, and it stays there even when it is
    // hidden later.
    QVERIFY(Form1->BitBtn3->focusPolicy() & Qt::TabFocus);
    QCOMPARE(Form1->Button(13)->text(), QString("Q"));
    QCOMPARE(Form1->Button(24)->text(), QString("/"));
    QCOMPARE(Form1->Button(45)->text(), QString("?"));
    // 31 keys carry letters in Cyrillic and the Latin alphabet has 26, so five are left without a
    // caption.
    for (int key : {23, 34, 35, 43, 44})
        QVERIFY(Form1->Button(key)->text().isEmpty());

    Form1->Memo1->setText("more text");
    Form1->BitBtn3Click();
    QCOMPARE(m_services->beep.m_beeps, 2);
    QCOMPARE(Form1->Memo1->text(), std::string());
    QVERIFY(!Form1->BitBtn4->isHidden() && Form1->BitBtn4->isEnabled());
    QVERIFY(Form1->BitBtn3->isHidden() && !Form1->BitBtn3->isEnabled());
    QVERIFY(Form1->BitBtn3->focusPolicy() & Qt::TabFocus);
    QCOMPARE(Form1->Button(13)->text(), QString::fromUtf8("Й"));
    QCOMPARE(Form1->Button(44)->text(), QString::fromUtf8("Ю"));
    // Row 1 and the wide key keep their captions.
    QCOMPARE(Form1->Button(12)->text(), QString(","));
    QCOMPARE(Form1->Button(46)->text(), QString("-"));
    // The switch itself plays nothing and waits for nothing.
    QVERIFY(tones().empty());
    QVERIFY(m_services->clock.sleeps().empty());
}

void KeyingTests::typedKey_data()
{
    QTest::addColumn<char>("key");
    QTest::addColumn<int>("keyDelay");
    // The wait before a key is handled, put into the global KeyDelay.
    QTest::addColumn<char>("sign"); // 0: plays nothing

    // A Latin letter plays the Cyrillic sign that has the same code, so q and щ, small or capital,
    // give the same tones.
    QTest::newRow("q plays Щ") << 'q' << 0 << '\xD9';
    QTest::newRow("Q plays Щ") << 'Q' << 0 << '\xD9';
    QTest::newRow("щ plays Щ") << '\xF9' << 0 << '\xD9';
    QTest::newRow("Щ plays Щ") << '\xD9' << 0 << '\xD9';
    QTest::newRow("? plays ?") << '?' << 0 << '?';
    QTest::newRow("ё plays Е") << '\xB8' << 0 << '\xC5';
    QTest::newRow("ъ plays nothing") << '\xFA' << 0 << '\0';
    // The minus sounds from Button46 of the keypad but not when typed.
    QTest::newRow("- plays nothing") << '-' << 0 << '\0';
    QTest::newRow(". plays nothing") << '.' << 0 << '\0';
    QTest::newRow("space plays nothing") << ' ' << 0 << '\0';
    QTest::newRow("after a transmission start a key waits first") << 'e' << 60 << '\xC5';
    QTest::newRow("a key that plays nothing waits too") << '\xFA' << 60 << '\0';
    QTest::newRow("a negative wait takes no time") << 'e' << -40 << '\xC5';
}

void KeyingTests::typedKey()
{
    QFETCH(char, key);
    QFETCH(int, keyDelay);
    QFETCH(char, sign);
    KeyDelay = keyDelay;
    Form1->Memo1->setText("kept");
    Form1->Memo1->setEnabled(false);
    Form1->Gauge1->setProgress(5);

    Form1->FormKeyPress(key);

    // The wait is the first sleep for every key, and the clock is asked for it even when it is
    // zero or negative.
    QCOMPARE(m_services->clock.sleeps().front(), keyDelay);
    QCOMPARE(Form1->Gauge1->progress(), 0);
    QVERIFY(!Form1->Memo1->isEnabled());
    if (!sign) {
        QVERIFY(tones().empty());
        QCOMPARE(Form1->Memo1->text(), std::string("kept"));
        // A key without a sign costs its wait and no more; a negative wait counts as none.
        QVERIFY(std::abs(m_services->clock.nowMs() - std::max(keyDelay, 0)) < ToleranceMs);
        return;
    }
    QCOMPARE(codeSounded(0), std::string(FindSymvol(std::string(1, sign))->Kod));
    QVERIFY(std::abs(tones()[0].startMs - std::max(keyDelay, 0)) < ToleranceMs);
    QVERIFY(Form1->Memo1->text().rfind(" \r\n" + signLine(sign), 0) == 0);
}

void KeyingTests::keypadFailure_data()
{
    QTest::addColumn<int>("input"); // 0 typed е, 1 key Button17 at start, 2 Button17 in Latin
    QTest::addColumn<int>("gauge");
    // For a typed key and a Cyrillic one the gauge is reset only after the sign has played, so a
    // failure leaves it at 5.
    QTest::newRow("typed key: the gauge is not reset") << 0 << 5;
    QTest::newRow("Cyrillic key: the gauge is not reset") << 1 << 5;
    // In the Latin layout the key resets the gauge itself and then hands over to the key of its
    // sign, where the failure happens.
    QTest::newRow("Latin key: the gauge was reset before its twin failed") << 2 << 0;
}

void KeyingTests::keypadFailure()
{
    QFETCH(int, input);
    QFETCH(int, gauge);
    // Switched before the dot length is spoiled and the gauge is set, so what is checked
    // afterwards comes from the key press alone.
    if (input == 2)
        Form1->BitBtn4Click();
    Form2->Edit2->setText("x");
    Form1->Gauge1->setProgress(5);
    bool thrown = false;
    try {
        if (input == 0)
            Form1->FormKeyPress('\xE5');
        else
            Form1->PressSymvol(Form1->Button(17));
    } catch (const platform::Error &) {
        // The error must reach the caller of the key handler and not be swallowed on the way.
        thrown = true;
    }
    QVERIFY(thrown);
    QCOMPARE(Form1->Gauge1->progress(), gauge);
    QVERIFY(tones().empty());
}

// Provides main() with the Qt application that widgets need, then runs the slots. The moc output
// is included after it because the class with Q_OBJECT is defined in this source and not in a
// header.
QTEST_MAIN(KeyingTests)
#include "KeyingTests.moc"
