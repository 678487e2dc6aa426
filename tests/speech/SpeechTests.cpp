// Spoken answers: real speech from the installed voices, measured; and the resampling, trimming
// and level matching on signals made here.

#include "speech/Samples.h"
#include "speech/Speech.h"
#include "speech/Synthesiser.h"

#include "../sound/Spectrum.h"

#include <QTest>

#include <cmath>
#include <memory>
#include <numbers>

using speech::Language;

// Data rows hand texts, rates and levels to the tests, which check figures measured on the samples
// that come back rather than a stored recording. One Speaker, made in initTestCase, serves the
// tests that speak, so each has to hold whatever was said before it. Two tests also reach
// Synthesiser::instance(), shared by the whole process, so a setting changed there has to be put
// back. Trimming and resampling use no voice: short lists and sines go straight to the functions.
// Language is declared a metatype so that it can be a column of the data tables.
Q_DECLARE_METATYPE(Language)

namespace {

// speech() takes its comparison length at this rate, and keptTextsStayBounded() counts a second of
// kept samples by it.
constexpr std::uint32_t nativeRateHz = 22050;

// The most energy any 50 Hz band holds, as a fraction of all of it.
double strongestBandShare(const std::vector<float> &x, std::uint32_t rateHz)
{
    // The window is the smallest power of two not below a twentieth of a second in samples: at
    // 8000 Hz, 400 gives 512 and bins of 15.6 Hz; at 44100 Hz, 2205 gives 4096 and bins of 10.8
    // Hz.
    int n = 1;
    while (n < int(rateHz / 20)) // bins of 20 Hz or narrower
        n *= 2;
    std::vector<std::size_t> starts;
    // Only whole windows are taken. A signal shorter than one would leave no starts, a total of 0
    // and a share that is not a number; speech() has by then checked for 0.2 s, which at 8000 Hz
    // is 1600 samples against a window of 512.
    for (std::size_t at = 0; at + std::size_t(n) <= x.size(); at += std::size_t(n / 2))
        starts.push_back(at);
    const spectrum::Spectrum s = spectrum::welch(x, double(rateHz), n, starts);
    const double total = s.power(0, rateHz / 2.0);
    double strongest = 0;
    // A band is tried from every bin, so a peak cannot hide by falling across the border of two
    // bands. Near half the rate the band runs past the last bin and just holds fewer of them.
    for (std::size_t k = 0; k < s.density.size(); ++k) {
        const double low = double(k) * s.binHz;
        strongest = std::max(strongest, s.power(low, low + 50));
    }
    // Near 1 for a steady tone, whose energy sits in one band, and low for a sound spread over
    // many.
    return strongest / total;
}

// The highest magnitude, whatever the sign. The caller keeps from + count within x, as the index
// is not checked; a count of 0 gives 0.
float loudest(const std::vector<float> &x, std::size_t from, std::size_t count)
{
    float highest = 0;
    for (std::size_t i = from; i < from + count; ++i)
        highest = std::max(highest, std::fabs(x[i]));
    return highest;
}

// The amplitude is the peak, so over whole periods the RMS is amplitude / sqrt(2): 0.5 gives
// 0.354. Each phase is worked out from the index, so rounding does not build up along the signal.
std::vector<float> sine(double hz, std::uint32_t rateHz, std::size_t count, double amplitude)
{
    std::vector<float> x(count);
    for (std::size_t i = 0; i < count; ++i)
        x[i] = float(amplitude * std::sin(2 * std::numbers::pi * hz * double(i) / rateHz));
    return x;
}

} // namespace

class SpeechTests : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<speech::Speaker> m_speaker;

private slots:
    // Qt Test runs this first and skips the other tests if it fails, so a missing voice shows here
    // and not as a wrong length or level later.
    void initTestCase()
    {
        m_speaker = std::make_unique<speech::Speaker>();
        QVERIFY(m_speaker->has(Language::Russian));
        QVERIFY(m_speaker->has(Language::English));
    }

    void speech_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Language>("language");
        QTest::addColumn<std::uint32_t>("rateHz");
        struct Word
        {
            const char *name;
            const char *text;
            Language language;
        };
        const Word words[] = {
            {"Russian word", "слово", Language::Russian},
            {"Russian digit", "семь", Language::Russian},
            {"English word", "answer", Language::English},
            {"English call spelled", "U A 3 A B C", Language::English},
        };
        for (const Word &w : words) {
            for (const std::uint32_t rateHz : {8000u, 22050u, 44100u, 48000u}) {
                const QByteArray name = QByteArray(w.name) + " at " + QByteArray::number(rateHz);
                QTest::newRow(name.constData())
                    << QString::fromUtf8(w.text) << w.language << rateHz;
            }
        }
    }

    // Length, level, trimmed ends, a broad spectrum, and the same samples twice.
    void speech()
    {
        QFETCH(QString, text);
        QFETCH(Language, language);
        QFETCH(std::uint32_t, rateHz);
        const double rmsLevel = 0.1;
        const std::string utf8 = text.toStdString();
        const std::vector<float> x = m_speaker->say(utf8, language, rateHz, rmsLevel);

        const double seconds = double(x.size()) / rateHz;
        // This bound also keeps the edge and spectrum measurements below within the samples.
        QVERIFY2(seconds >= 0.2 && seconds <= 3, qPrintable(QString::number(seconds)));
        // As long as at the synthesiser's own rate, to a few milliseconds of the resampler's
        // tails cut off with the silence.
        const std::vector<float> native = m_speaker->say(utf8, language, nativeRateHz, rmsLevel);
        const double nativeSeconds = double(native.size()) / nativeRateHz;
        QVERIFY2(std::fabs(seconds - nativeSeconds) < 0.003,
                 qPrintable(QString("%1 s against %2 s").arg(seconds).arg(nativeSeconds)));

        // Within 1 %: for 0.1 asked, from 0.099 to 0.101.
        QVERIFY2(std::fabs(speech::rms(x) / rmsLevel - 1) < 0.01,
                 qPrintable(QString::number(speech::rms(x))));
        QVERIFY(speech::peak(x) <= 1.0f);

        // 5 ms in whole samples: 40 at 8000 Hz, 110 at 22050 Hz.
        const std::size_t edge = rateHz * 5 / 1000;
        // The threshold follows the peak of this very signal, so the check does not depend on the
        // level asked for.
        const float threshold = speech::silenceFraction * speech::peak(x);
        // One sample at the threshold within the first 5 ms is enough, and likewise within the
        // last 5 ms.
        QVERIFY2(loudest(x, 0, edge) >= threshold, "silent start");
        QVERIFY2(loudest(x, x.size() - edge, edge) >= threshold, "silent end");

        const double share = strongestBandShare(x, rateHz);
        QVERIFY2(share < 0.4, qPrintable(QString::number(share)));

        // Again after another text, which leaves the synthesiser's pitch and phase elsewhere.
        m_speaker->say("другое", Language::Russian, rateHz, rmsLevel);
        // Compared sample for sample with no tolerance, so any state carried over from the text
        // between would show.
        QVERIFY(m_speaker->say(utf8, language, rateHz, rmsLevel) == x);
    }

    // What is kept of the texts said stays within its limit: past it, it is let go and begun
    // again, and a text said within one keeping still comes out the same.
    void keptTextsStayBounded()
    {
        speech::Synthesiser &synthesiser = speech::Synthesiser::instance();
        const std::size_t second = nativeRateHz; // about a word and a half
        // Room for about three words, while seven different ones are said, so the limit has to be
        // met on the way.
        synthesiser.setKeptSamples(2 * second);
        const char *words[] = {"один", "два", "три", "четыре", "пять", "шесть", "семь"};
        std::size_t most = 0;
        for (const char *word : words) {
            const std::vector<float> first = m_speaker->say(word, Language::Russian, 22050, 0.1);
            // The repeat has to match whether it comes from what was kept or is made anew.
            QVERIFY(m_speaker->say(word, Language::Russian, 22050, 0.1) == first);
            most = std::max(most, synthesiser.keptSamples());
        }
        // Put back before the checks below, because a failed check returns at once and the later
        // tests would run with the small limit.
        synthesiser.setKeptSamples(speech::Synthesiser::defaultKeptSamples);
        QVERIFY2(most <= 2 * second, qPrintable(QString::number(most)));
        // Without this, a synthesiser that kept nothing would pass the bound above.
        QVERIFY(most > 0);
    }

    void level_data()
    {
        QTest::addColumn<double>("rmsLevel");
        QTest::addColumn<bool>("limited");
        // The tone figures in the names are peak / sqrt(2): 0.1 gives 0.071 and 1 gives 0.707.
        QTest::newRow("quiet, 0.02") << 0.02 << false;
        QTest::newRow("as tones at peak 0.1, 0.071") << 0.071 << false;
        QTest::newRow("as tones at full scale, 0.707: limited to peak 0.98") << 0.707 << true;
    }

    // The RMS asked for, unless the peak would pass the limit: then the limit and less RMS.
    void level()
    {
        QFETCH(double, rmsLevel);
        QFETCH(bool, limited);
        const std::vector<float> x = m_speaker->say("проверка", Language::Russian, 44100, rmsLevel);
        const double rms = speech::rms(x);
        const float peak = speech::peak(x);
        // The factor leaves about a millionth for float rounding when the samples are scaled to
        // the limit.
        QVERIFY(peak <= speech::peakLimit * 1.000001f);
        if (limited) {
            QCOMPARE(peak, speech::peakLimit);
            // Scaling down to the peak limit has to cost level, so the RMS falls short of the one
            // asked for.
            QVERIFY2(rms < rmsLevel, qPrintable(QString::number(rms)));
        } else {
            QVERIFY2(std::fabs(rms / rmsLevel - 1) < 0.01, qPrintable(QString::number(rms)));
        }
    }

    // A voice not installed: an error in Russian naming it, and the installed ones still speak.
    void missingVoice_data()
    {
        QTest::addColumn<QString>("voiceName");
        QTest::addColumn<Language>("language");
        QTest::addColumn<QString>("message");
        // Both rows are said with the same Russian word, so the adjective that opens the message
        // has to come from the voice's language, not from the text.
        QTest::newRow("Russian voice not installed")
            << "zz-none" << Language::Russian
            << "Русский голос синтеза речи «zz-none» не установлен (пакет espeak-ng-data)";
        QTest::newRow("English voice not installed")
            << "en-zz-none" << Language::English
            << "Английский голос синтеза речи «en-zz-none» не установлен (пакет espeak-ng-data)";
    }

    void missingVoice()
    {
        QFETCH(QString, voiceName);
        QFETCH(Language, language);
        QFETCH(QString, message);
        speech::Synthesiser &synthesiser = speech::Synthesiser::instance();
        // Makes sure the name really is absent; otherwise the error expected below would have no
        // cause.
        QVERIFY(!synthesiser.has(voiceName.toStdString()));
        try {
            synthesiser.say("слово", speech::Voice{voiceName.toStdString(), language}, 22050, 0.1);
            // Reached only if say() returns normally, so a missing error fails the test instead of
            // passing unseen.
            QFAIL("no error");
        } catch (const speech::SpeechError &e) {
            QCOMPARE(QString::fromUtf8(e.what()), message);
        }
        // The failed request must not leave the shared synthesiser unable to speak in either
        // language.
        QVERIFY(!m_speaker->say("слово", Language::Russian, 22050, 0.1).empty());
        QVERIFY(!m_speaker->say("word", Language::English, 22050, 0.1).empty());
    }

    void trim_data()
    {
        QTest::addColumn<std::vector<float>>("x");
        QTest::addColumn<std::vector<float>>("trimmed");
        // The peak is 0 here, so a threshold taken from it is 0 too and every zero would reach it;
        // the result still has to be empty.
        QTest::newRow("all zeros: nothing") << std::vector<float>{0, 0, 0} << std::vector<float>{};
        QTest::newRow("zeros both ends cut off")
            << std::vector<float>{0, 0, 0.5f, -1, 0.25f, 0} << std::vector<float>{0.5f, -1, 0.25f};
        // The peak is 1 and the threshold 0.01: 0.009 goes at both ends, while 0 and 0.001 stay
        // because louder samples stand on either side.
        QTest::newRow("below a hundredth of the peak cut off, the quiet inside kept")
            << std::vector<float>{0.009f, -0.5f, 0, 0.001f, 1, -0.009f}
            << std::vector<float>{-0.5f, 0, 0.001f, 1};
        // Samples exactly at the threshold count as sound, whatever their sign.
        QTest::newRow("a hundredth of the peak kept")
            << std::vector<float>{-0.01f, 1, 0.01f} << std::vector<float>{-0.01f, 1, 0.01f};
        QTest::newRow("nothing to cut") << std::vector<float>{1, -1} << std::vector<float>{1, -1};
    }

    void trim()
    {
        QFETCH(std::vector<float>, x);
        QFETCH(std::vector<float>, trimmed);
        QCOMPARE(speech::trimSilence(x), trimmed);
    }

    void resample_data()
    {
        QTest::addColumn<std::uint32_t>("fromHz");
        QTest::addColumn<std::uint32_t>("toHz");
        QTest::newRow("22050 to 8000") << 22050u << 8000u;
        QTest::newRow("22050 to 44100") << 22050u << 44100u;
        QTest::newRow("22050 to 48000") << 22050u << 48000u;
        QTest::newRow("48000 to 22050") << 48000u << 22050u;
    }

    // A second of 1 kHz stays a second of 1 kHz at its level.
    void resample()
    {
        QFETCH(std::uint32_t, fromHz);
        QFETCH(std::uint32_t, toHz);
        const std::vector<float> y =
            speech::resample(sine(1000, fromHz, fromHz, 0.5), fromHz, toHz);
        // One second goes in, so toHz samples should come out, give or take one for rounding.
        QVERIFY2(std::abs(int(y.size()) - int(toHz)) <= 1, qPrintable(QString::number(y.size())));
        // One window, a quarter of a second in. At 48000 Hz its bins are 23.4 Hz, and the Hann
        // window spreads a tone two bins to each side, 47 Hz, which still fits the 50 Hz allowed
        // around 1000.
        const spectrum::Spectrum s = spectrum::welch(y, double(toHz), 2048, {toHz / 4});
        const double share = s.power(950, 1050) / s.power(0, toHz / 2.0);
        QVERIFY2(share > 0.999, qPrintable(QString::number(share)));
        // The middle half, away from the filter's start and end.
        const std::vector<float> middle(y.begin() + toHz / 4, y.begin() + toHz * 3 / 4);
        // Half a second holds 500 whole periods of 1 kHz, so the RMS should be 0.5 / sqrt(2) =
        // 0.3536, here to a tenth of a per cent.
        QVERIFY2(std::fabs(speech::rms(middle) / (0.5 / std::numbers::sqrt2) - 1) < 0.001,
                 qPrintable(QString::number(speech::rms(middle))));
    }
};

QTEST_GUILESS_MAIN(SpeechTests)

#include "SpeechTests.moc"
