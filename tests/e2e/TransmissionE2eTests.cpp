// A text transmission through the real sound path into the test sound server, recorded from
// the sink and read back as Morse.

#include "Analyser.h"
#include "MorseDecoder.h"
#include "RealServices.h"

#include "platform/Codec1251.h"
#include "settings/Unit2.h"
#include "ui/Unit1.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

QString Describe(const std::vector<double> &values)
{
    QStringList parts;
    for (const double v : values)
        parts << QString::number(v, 'f', 2);
    return parts.join(QLatin1Char(' '));
}

// A stream processor that leaves every frame as it is.
class PassThrough : public platform::StreamProcessor
{
public:
    void process(float *, std::size_t, std::uint64_t) override {}
};

// A stream processor that adds a steady tone of its own to every frame, as band conditions add
// their noise: a sine of hz at amplitude, its phase counted from the stream's first frame.
class SteadyTone : public platform::StreamProcessor
{
public:
    SteadyTone(double hz, double amplitude) : m_hz(hz), m_amplitude(amplitude) {}
    void process(float *samples, std::size_t count, std::uint64_t firstFrame) override
    {
        for (std::size_t k = 0; k < count; ++k)
            samples[k] += float(m_amplitude * std::sin(2 * 3.141592653589793 * m_hz *
                                                       double(firstFrame + k) / 44100));
    }

private:
    double m_hz, m_amplitude;
};

// The amplitude of a tone of hz in channel[from, to), as a fraction of full scale, by
// correlation.
double AmplitudeAt(const std::vector<std::int16_t> &channel, double rateHz, double hz,
                   std::size_t from, std::size_t to)
{
    double i = 0, q = 0;
    for (std::size_t n = from; n < to; ++n) {
        const double phase = 2 * 3.141592653589793 * hz * double(n) / rateHz;
        i += channel[n] / 32768.0 * std::cos(phase);
        q += channel[n] / 32768.0 * std::sin(phase);
    }
    return 2 * std::hypot(i, q) / double(to - from);
}

// 700 Hz, dots of 60 ms, dashes of three, pause factors 1, no opening or closing signal, full
// volume; groups of the given count and size.
void SetUp(TForm1 &form1, const char *groups, const char *signsPerGroup)
{
    Form2->Edit1->setText(QStringLiteral("700"));
    Form2->Edit2->setText(QStringLiteral("60"));
    Form2->ComboBox1->setCurrentText(QStringLiteral("3/1"));
    Form2->Edit3->setText(QStringLiteral("1"));
    Form2->Edit4->setText(QString::fromLatin1(groups));
    Form2->Edit5->setText(QString::fromLatin1(signsPerGroup));
    Form2->Edit6->setText(QStringLiteral("1"));
    Form2->CheckBox1->setChecked(false);
    Form2->CheckBox2->setChecked(false);
    form1.TrackBar1->setValue(100);
}

// The tones of a recording in noise: the amplitude at hz over 10 ms around every millisecond, a
// tone wherever it stands over half the keyed level (the amplitude most tone windows reach: the
// 90th percentile, as tones fill some half of the time; the strongest window alone holds a peak
// of noise too). Noise on the tone can still pull a window under that for a millisecond or two
// in a long run: a dip shorter than a third of a dot is no gap.
std::vector<e2e::Segment> TonesInNoise(const e2e::Recording &recording, double hz, double dotMs)
{
    const std::size_t step = recording.rateHz / 1000, window = 10 * step;
    std::vector<double> amplitude;
    for (std::size_t at = 0; at + window <= recording.left.size(); at += step) {
        double i = 0, q = 0;
        for (std::size_t n = at; n < at + window; ++n) {
            const double phase = 2 * 3.141592653589793 * hz * double(n) / recording.rateHz;
            i += recording.left[n] * std::cos(phase);
            q += recording.left[n] * std::sin(phase);
        }
        amplitude.push_back(std::hypot(i, q));
    }
    if (amplitude.empty())
        return {};
    std::vector<double> sorted = amplitude;
    const auto p90 = sorted.begin() + std::ptrdiff_t(sorted.size() * 9 / 10);
    std::nth_element(sorted.begin(), p90, sorted.end());
    const double half = *p90 / 2;
    std::vector<e2e::Segment> tones;
    const std::size_t shortestGap = std::size_t(dotMs / 3 * double(recording.rateHz) / 1000);
    for (std::size_t k = 0; k < amplitude.size(); ++k) {
        const bool loud = amplitude[k] > half;
        const std::size_t centre = k * step + window / 2;
        if (loud && (tones.empty() || tones.back().offset != 0)) {
            if (!tones.empty() && centre - tones.back().offset < shortestGap)
                tones.back().offset = 0; // the tone goes on
            else
                tones.push_back({centre, 0});
        } else if (!loud && !tones.empty() && tones.back().offset == 0) {
            tones.back().offset = centre;
        }
    }
    if (!tones.empty() && tones.back().offset == 0)
        tones.back().offset = recording.left.size();
    // Nor is a swell of noise shorter than that a tone.
    std::erase_if(tones,
                  [&](const e2e::Segment &tone) { return tone.offset - tone.onset < shortestGap; });
    return tones;
}

} // namespace

class TransmissionE2eTests : public QObject
{
    Q_OBJECT

private slots:
    void textIsHeardAsSent_data()
    {
        QTest::addColumn<bool>("throughProcessor");
        QTest::newRow("plain stream") << false;
        // The path band conditions take: the stream runs on from the first tone to the last,
        // every frame, silence too, through the processor; here one that leaves them as they are.
        QTest::newRow("through a stream processor") << true;
    }

    void textIsHeardAsSent()
    {
        QFETCH(bool, throughProcessor);
        E2E_REQUIRE_SERVER();
        e2e::RealServices real;
        if (throughProcessor)
            real.sound.setProcessor(std::make_shared<PassThrough>());

        {
            auto form1 = std::make_unique<TForm1>();
            auto form2 = std::make_unique<TForm2>();
            Form2 = form2.get();
            SetUp(*form1, "1", "1");
            form1->N13Click();
            // Cyrillic, a Latin letter, a digit, a line break and a "." that plays nothing.
            form1->Memo1->setText("\xD2\xC8\xCA 5 q\r\n\xCC\xC8\xD0.");

            QString error;
            const std::optional<e2e::Recording> recording =
                e2e::recordSink([&] { form1->SpeedButton1Click(); }, &error);
            QVERIFY2(recording, qPrintable(error));
            QVERIFY(real.sound.hasOutput());

            const std::vector<e2e::Segment> tones =
                e2e::findTones(recording->left, recording->rateHz);
            // GroupPause is 1 x 6 x 60 = 360 ms; after a space it follows the sign's closing
            // gaps (4 dots), so words lie 600 ms apart and signs 240 ms.
            const e2e::DecodedMorse decoded = e2e::decodeMorse(tones, *recording, 60, 420);
            QCOMPARE(QByteArray::fromStdString(decoded.text),
                     QByteArray("\xD2\xC8\xCA 5 \xD9\xCC\xC8\xD0"));

            qInfo("dots %s | dashes %s | element gaps %s | sign gaps %s | word gaps %s (ms)",
                  qPrintable(Describe(decoded.dotsMs)), qPrintable(Describe(decoded.dashesMs)),
                  qPrintable(Describe(decoded.elementGapsMs)),
                  qPrintable(Describe(decoded.signGapsMs)),
                  qPrintable(Describe(decoded.wordGapsMs)));
            const auto within = [](const std::vector<double> &values, double lowMs, double highMs) {
                return !values.empty() && std::all_of(values.begin(), values.end(), [&](double v) {
                    return v >= lowMs && v <= highMs;
                });
            };
            // Tones are sample-exact, and so is every silence: tones and waits lie on one
            // timeline, the stream's sample clock.
            QVERIFY2(within(decoded.dotsMs, 59.75, 60.25), qPrintable(Describe(decoded.dotsMs)));
            QVERIFY2(within(decoded.dashesMs, 179.75, 180.25),
                     qPrintable(Describe(decoded.dashesMs)));
            QVERIFY2(within(decoded.elementGapsMs, 59.75, 60.25),
                     qPrintable(Describe(decoded.elementGapsMs)));
            QVERIFY2(within(decoded.signGapsMs, 239.75, 240.25),
                     qPrintable(Describe(decoded.signGapsMs)));
            QCOMPARE(int(decoded.wordGapsMs.size()), 2);
            QVERIFY2(within(decoded.wordGapsMs, 599.75, 600.25),
                     qPrintable(Describe(decoded.wordGapsMs)));
            const double frequency =
                e2e::frequencyHz(recording->left, recording->rateHz, tones.front());
            QVERIFY2(std::abs(frequency - 700) < 3, qPrintable(QString::number(frequency)));
            form1.reset();
            Form2 = nullptr;
        }
        real.sound.setProcessor(nullptr);
    }

    // Through band conditions at +10 dB the transmission is one stream: noise in every gap,
    // and the signs still read from the recording.
    void textIsHeardThroughBandConditions()
    {
        E2E_REQUIRE_SERVER();
        e2e::RealServices real;
        auto form1 = std::make_unique<TForm1>();
        auto form2 = std::make_unique<TForm2>();
        Form2 = form2.get();
        SetUp(*form1, "1", "1");
        form1->N13Click();
        form1->Memo1->setText("\xD2\xC8\xCA 5 \xCC\xC8\xD0");
        form1->FBand.on = true;
        form1->FBand.snrDb = 10;

        QString error;
        const std::optional<e2e::Recording> recording =
            e2e::recordSink([&] { form1->SpeedButton1Click(); }, &error);
        QVERIFY2(recording, qPrintable(error));
        const std::vector<e2e::Segment> tones = TonesInNoise(*recording, 700, 60);
        QVERIFY(!tones.empty());
        const e2e::DecodedMorse decoded = e2e::decodeMorse(tones, *recording, 60, 420);
        QCOMPARE(QByteArray::fromStdString(decoded.text),
                 QByteArray("\xD2\xC8\xCA 5 \xCC\xC8\xD0"));
        // From the first tone to the last, no run of digital silence longer than a millisecond.
        std::size_t quiet = 0, longestQuiet = 0;
        for (std::size_t n = tones.front().onset; n < tones.back().offset; ++n) {
            quiet = recording->left[n] == 0 ? quiet + 1 : 0;
            longestQuiet = std::max(longestQuiet, quiet);
        }
        QVERIFY2(longestQuiet < recording->rateHz / 1000,
                 qPrintable(QString::number(longestQuiet)));
        qInfo("heard through +10 dB: dots %s | sign gaps %s (ms)",
              qPrintable(Describe(decoded.dotsMs)), qPrintable(Describe(decoded.signGapsMs)));
        form1.reset();
        Form2 = nullptr;
    }

    // Through a processor the volume is a gain on what the processor puts out: what it adds
    // (band conditions' noise) follows the volume with the tone. A tone at full volume, then the
    // volume halved and the tone again: in the second both the tone and what the processor adds
    // stand at half their level in the first, in either channel.
    void volumeAppliesAfterTheProcessor()
    {
        E2E_REQUIRE_SERVER();
        e2e::RealServices real;
        const std::vector<std::uint8_t> tone = e2e::sineImage(700, 400, 44100, 16, 0.5);
        real.sound.setVolume(0xFFFFFFFFu);
        real.sound.setProcessor(std::make_shared<SteadyTone>(1500, 0.2));
        QString error;
        const std::optional<e2e::Recording> recording = e2e::recordSink(
            [&] {
                real.sound.play(tone.data(), tone.size(), platform::PlayMode::Sync);
                real.clock.sleep(300);
                real.sound.setVolume(0x7FFF7FFFu);
                real.sound.play(tone.data(), tone.size(), platform::PlayMode::Sync);
                real.clock.sleep(300);
            },
            &error);
        real.sound.setProcessor(nullptr);
        real.sound.setVolume(0xFFFFFFFFu);
        QVERIFY2(recording, qPrintable(error));
        const double rate = recording->rateHz;
        // Our tone's 10 ms windows, every millisecond: the tones are where it stands over 0.1.
        const std::size_t step = recording->rateHz / 1000, window = 10 * step;
        std::vector<e2e::Segment> tones;
        bool in = false;
        for (std::size_t at = 0; at + window <= recording->left.size(); at += step) {
            const bool loud = AmplitudeAt(recording->left, rate, 700, at, at + window) > 0.1;
            if (loud && !in)
                tones.push_back({at + window / 2, 0});
            else if (!loud && in)
                tones.back().offset = at + window / 2;
            in = loud;
        }
        QCOMPARE(int(tones.size()), 2);
        for (const e2e::Segment &t : tones)
            QVERIFY2(std::abs(recording->ms(t.length()) - 400) < 15,
                     qPrintable(QString::number(recording->ms(t.length()))));
        for (const std::vector<std::int16_t> *channel : {&recording->left, &recording->right}) {
            // The middle 300 ms of each tone.
            double ours[2], added[2];
            for (int i = 0; i < 2; ++i) {
                const std::size_t from = tones[std::size_t(i)].onset + 50 * step;
                const std::size_t to = tones[std::size_t(i)].offset - 50 * step;
                ours[i] = AmplitudeAt(*channel, rate, 700, from, to);
                added[i] = AmplitudeAt(*channel, rate, 1500, from, to);
            }
            qInfo("tone %.3f then %.3f, the processor's %.3f then %.3f", ours[0], ours[1], added[0],
                  added[1]);
            QVERIFY2(std::abs(ours[0] - 0.5) < 0.02 && std::abs(added[0] - 0.2) < 0.02,
                     qPrintable(QString("%1 %2").arg(ours[0]).arg(added[0])));
            QVERIFY2(std::abs(ours[1] / ours[0] - 0.5) < 0.02,
                     qPrintable(QString::number(ours[1] / ours[0])));
            QVERIFY2(std::abs(added[1] / added[0] - 0.5) < 0.02,
                     qPrintable(QString::number(added[1] / added[0])));
        }
    }

    void letterGroupsOfASignSetAreHeardAsItsSigns()
    {
        E2E_REQUIRE_SERVER();
        e2e::RealServices real;

        auto form1 = std::make_unique<TForm1>();
        auto form2 = std::make_unique<TForm2>();
        Form2 = form2.get();
        SetUp(*form1, "2", "3");
        form1->N11Click();
        // "signs" = "КМ", as the tab's ticks give it.
        Form2->TabSheet7->SignBoxes[20]->click();
        Form2->TabSheet7->SignBoxes[22]->click();

        QString error;
        const std::optional<e2e::Recording> recording =
            e2e::recordSink([&] { form1->SpeedButton1Click(); }, &error);
        QVERIFY2(recording, qPrintable(error));
        QVERIFY(real.sound.hasOutput());
        const std::vector<e2e::Segment> tones = e2e::findTones(recording->left, recording->rateHz);
        const e2e::DecodedMorse decoded = e2e::decodeMorse(tones, *recording, 60, 420);
        const QString heard = platform::fromWindows1251(decoded.text);
        qInfo("heard: %s", qPrintable(heard));
        // Both layouts are shown: the Cyrillic pass, then the Latin one (K and M sound as К and
        // М), two groups of three each.
        const QStringList groups = heard.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QCOMPARE(groups.size(), 4);
        for (const QString &group : groups) {
            QCOMPARE(group.size(), 3);
            for (const QChar sign : group)
                QVERIFY2(sign == QChar(0x41A) || sign == QChar(0x41C), qPrintable(heard));
        }
        QVERIFY(heard.contains(QChar(0x41A)) && heard.contains(QChar(0x41C)));
        const std::string written = form1->Memo1->text();
        for (const char c : written)
            QVERIFY2(c == 'K' || c == 'M' || c == ' ', written.c_str());
        form1.reset();
        Form2 = nullptr;
    }
};

QTEST_MAIN(TransmissionE2eTests)
#include "TransmissionE2eTests.moc"
