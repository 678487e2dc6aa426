// The rhythm's gaps, PARIS lengths and speed units; the shape and spectrum of edged tones made
// by the tone generator and shaped in front of the player.

#include "platform/Services.h"
#include "platform/WaveImage.h"
#include "platform/testing/Doubles.h"
#include "sound/EdgeShaper.h"
#include "sound/Rhythm.h"
#include "tonesynth/ToneSynth.h"

#include <QTest>

#include <cmath>
#include <complex>
#include <numbers>
#include <optional>
#include <vector>

using sound::RhythmOptions;
using sound::Spacing;

Q_DECLARE_METATYPE(RhythmOptions)

namespace {

constexpr double Close = 0.001; // ms

// A tone of the generator, durationMs long, through an edge shaper of edgeMs: its samples,
// -1..1, at 44100 Hz.
std::vector<double> shapedTone(int frequencyHz, int durationMs, double edgeMs,
                               TTSResolution resolution = ts16Bit)
{
    platform::testing::TestServices services;
    sound::EdgeShaper edges(services.sound);
    edges.setEdgeMs(edgeMs);
    platform::services().sound = &edges;
    TToneSynth synth;
    synth.SetResolution(resolution);
    synth.SetQuality(tsLoQ);
    synth.SetWaveform(tsSine);
    synth.SetFrequency(std::int16_t(frequencyHz));
    synth.SetDuration(std::int16_t(durationMs));
    synth.SetAsync(false);
    synth.Play();
    std::vector<double> samples;
    if (services.sound.m_played.size() != 1)
        return samples;
    const std::vector<std::uint8_t> &image = services.sound.m_played[0].image;
    const std::optional<platform::WaveTone> tone =
        platform::parseWaveImage(image.data(), image.size());
    if (!tone)
        return samples;
    for (std::size_t k = 0; k < tone->frameCount; ++k)
        samples.push_back(tone->sampleAt(k));
    return samples;
}

// The amplitude of a tone of frequencyHz at every sample: demodulated against the tone's own
// frequency and averaged over one period of its double, which for 2205 Hz at 44100 Hz is ten
// samples, so a steady tone gives a flat line.
std::vector<double> envelope(const std::vector<double> &x, double frequencyHz, int averaged)
{
    std::vector<std::complex<double>> mixed(x.size());
    const double w = 2 * std::numbers::pi * frequencyHz / 44100.0;
    for (std::size_t n = 0; n < x.size(); ++n)
        mixed[n] = 2.0 * x[n] * std::polar(1.0, -w * double(n));
    std::vector<double> amplitude(x.size(), 0.0);
    for (std::size_t n = 0; n < x.size(); ++n) {
        std::complex<double> sum = 0;
        int count = 0;
        for (int k = -averaged / 2; k < averaged - averaged / 2; ++k) {
            const long i = long(n) + k;
            if (i >= 0 && i < long(x.size())) {
                sum += mixed[std::size_t(i)];
                ++count;
            }
        }
        // Past the ends the tone is silent: the missing samples count as zeros.
        amplitude[n] = std::abs(sum) / double(averaged);
        (void)count;
    }
    return amplitude;
}

// The time, ms, at which the amplitude first reaches level going up from the start (rising) or
// last falls below it (falling), interpolated between samples.
double crossing(const std::vector<double> &amplitude, double level, bool rising)
{
    const std::size_t n = amplitude.size();
    if (rising) {
        for (std::size_t i = 1; i < n; ++i)
            if (amplitude[i] >= level)
                return (double(i - 1) +
                        (level - amplitude[i - 1]) / (amplitude[i] - amplitude[i - 1])) *
                       1000.0 / 44100.0;
    } else {
        for (std::size_t i = n - 1; i > 0; --i)
            if (amplitude[i - 1] >= level)
                return (double(i - 1) +
                        (amplitude[i - 1] - level) / (amplitude[i - 1] - amplitude[i])) *
                       1000.0 / 44100.0;
    }
    return -1;
}

// The power more than 150 Hz away from toneHz against the power within 150 Hz of it, dB: the
// tone padded with silence to one second, so that the transform's bins are 1 Hz apart, and the
// power near the tone summed from them (both halves of the spectrum of a real signal); the rest
// is the whole energy less that.
double splatterDb(const std::vector<double> &x, double toneHz)
{
    const double n = 44100;
    double total = 0;
    for (const double v : x)
        total += v * v;
    double near = 0;
    for (int k = int(toneHz) - 150; k <= int(toneHz) + 150; ++k) {
        std::complex<double> bin = 0;
        const std::complex<double> step = std::polar(1.0, -2 * std::numbers::pi * k / n);
        std::complex<double> turn = 1;
        for (const double v : x) {
            bin += v * turn;
            turn *= step;
        }
        near += 2 * std::norm(bin) / n;
    }
    return 10 * std::log10((total - near) / near);
}

} // namespace

class SoundTests : public QObject
{
    Q_OBJECT
private slots:
    void gaps_data();
    void gaps();
    void parisLength_data();
    void parisLength();
    void speedUnits();
    void settingTexts();
    void edgeShape_data();
    void edgeShape();
    void splatter();
    void shortTonesAndPassThrough();
};

RhythmOptions options(Spacing spacing, double effectiveWpm = 0, double edgeMs = 0)
{
    return RhythmOptions{spacing, effectiveWpm, edgeMs};
}

// Farnsworth figures by Bloom's formula for the international spacing: at c WPM for the signs
// and s WPM effective, ta = (60 c - 37.2 s) / (s c) seconds are shared out over a word, 3/19 of
// them to each sign gap and 7/19 to the word gap. For the program's own spacing the same share
// is added to its 4-dot sign gap and 10-dot word gap, ta then being 60 / s less its 57-dot word.
void SoundTests::gaps_data()
{
    QTest::addColumn<double>("dotMs");
    QTest::addColumn<double>("dashDots");
    QTest::addColumn<RhythmOptions>("rhythm");
    QTest::addColumn<double>("signMs");
    QTest::addColumn<double>("wordMs"); // sign gap and group pause at factor 1
    QTest::addColumn<double>("edgeMs");
    QTest::addColumn<bool>("stretched");
    QTest::addColumn<bool>("clamped");

    QTest::newRow("program at 30 ms: 4 and 10 dots")
        << 30.0 << 3.0 << options(Spacing::Program) << 120.0 << 300.0 << 0.0 << false << false;
    QTest::newRow("international at 60 ms: 3 and 7 dots")
        << 60.0 << 3.0 << options(Spacing::Itu) << 180.0 << 420.0 << 0.0 << false << false;
    QTest::newRow("international 20/10 WPM: 653.7 and 1525.3 ms")
        << 60.0 << 3.0 << options(Spacing::Itu, 10) << 4140.0 * 3 / 19 << 4140.0 * 7 / 19 << 0.0
        << true << false;
    QTest::newRow("international 25/5 WPM: ta 10.512 s")
        << 48.0 << 3.0 << options(Spacing::Itu, 5) << 10512.0 * 3 / 19 << 10512.0 * 7 / 19 << 0.0
        << true << false;
    QTest::newRow("18/18 WPM (67 ms: 17.9 WPM): no stretching")
        << 67.0 << 3.0 << options(Spacing::Itu, 18) << 201.0 << 469.0 << 0.0 << false << false;
    QTest::newRow("effective above the character speed: no stretching")
        << 60.0 << 3.0 << options(Spacing::Itu, 30) << 180.0 << 420.0 << 0.0 << false << false;
    QTest::newRow("program 20/10: 2580 ms added to a 3420 ms word")
        << 60.0 << 3.0 << options(Spacing::Program, 10) << 240 + 2580.0 * 3 / 19
        << 600 + 2580.0 * 7 / 19 << 0.0 << true << false;
    QTest::newRow("program, effective 19 below 20 WPM but above its 17.5: no stretching")
        << 60.0 << 3.0 << options(Spacing::Program, 19) << 240.0 << 600.0 << 0.0 << false << false;
    QTest::newRow("dashes of 4 dots: a 54-dot word stretched to 20/10")
        << 60.0 << 4.0 << options(Spacing::Itu, 10) << 180 + 2760.0 * 3 / 19
        << 420 + 2760.0 * 7 / 19 << 0.0 << true << false;
    QTest::newRow("edge 5 at 60 ms")
        << 60.0 << 3.0 << options(Spacing::Itu, 0, 5) << 180.0 << 420.0 << 5.0 << false << false;
    QTest::newRow("edge 20 at 30 ms: half the dot")
        << 30.0 << 3.0 << options(Spacing::Program, 0, 20) << 120.0 << 300.0 << 15.0 << false
        << true;
    QTest::newRow("edge 7 at 13 ms: 6, whole ms")
        << 13.0 << 3.0 << options(Spacing::Itu, 0, 7) << 39.0 << 91.0 << 6.0 << false << true;
    QTest::newRow("edge 2.7 ms: 2")
        << 60.0 << 3.0 << options(Spacing::Itu, 0, 2.7) << 180.0 << 420.0 << 2.0 << false << false;
    QTest::newRow("no dot, no edge")
        << 0.0 << 3.0 << options(Spacing::Itu, 10, 5) << 0.0 << 0.0 << 0.0 << false << true;
}

void SoundTests::gaps()
{
    QFETCH(double, dotMs);
    QFETCH(double, dashDots);
    QFETCH(RhythmOptions, rhythm);
    QFETCH(double, signMs);
    QFETCH(double, wordMs);
    QFETCH(double, edgeMs);
    QFETCH(bool, stretched);
    QFETCH(bool, clamped);
    const sound::Gaps gaps = sound::gapsFor(dotMs, dashDots, rhythm);
    QCOMPARE(gaps.elementMs, dotMs);
    QVERIFY2(std::abs(gaps.signMs - signMs) < Close, qPrintable(QString::number(gaps.signMs)));
    QVERIFY2(std::abs(gaps.signMs + gaps.groupPauseMs - wordMs) < Close,
             qPrintable(QString::number(gaps.signMs + gaps.groupPauseMs)));
    QCOMPARE(gaps.edgeMs, edgeMs);
    QCOMPARE(gaps.stretched, stretched);
    QCOMPARE(gaps.edgeClamped, clamped);
}

void SoundTests::parisLength_data()
{
    QTest::addColumn<double>("dotMs");
    QTest::addColumn<RhythmOptions>("rhythm");
    QTest::addColumn<double>("wordMs");
    QTest::newRow("program: 57 dots") << 60.0 << options(Spacing::Program) << 57 * 60.0;
    QTest::newRow("international: 50 dots") << 60.0 << options(Spacing::Itu) << 50 * 60.0;
    QTest::newRow("international 20/10: 6 s") << 60.0 << options(Spacing::Itu, 10) << 6000.0;
    QTest::newRow("program 20/10: 6 s") << 60.0 << options(Spacing::Program, 10) << 6000.0;
    QTest::newRow("international 25/5: 12 s") << 48.0 << options(Spacing::Itu, 5) << 12000.0;
    QTest::newRow("18/18 at 67 ms: 50 dots, unstretched")
        << 67.0 << options(Spacing::Itu, 18) << 50 * 67.0;
    QTest::newRow("edges change no length") << 60.0 << options(Spacing::Itu, 10, 10) << 6000.0;
}

void SoundTests::parisLength()
{
    QFETCH(double, dotMs);
    QFETCH(RhythmOptions, rhythm);
    QFETCH(double, wordMs);
    QVERIFY2(std::abs(sound::parisMs(dotMs, 3, rhythm) - wordMs) < Close,
             qPrintable(QString::number(sound::parisMs(dotMs, 3, rhythm))));
}

void SoundTests::speedUnits()
{
    const std::vector<std::pair<double, std::int32_t>> dots{
        {20, 60}, {25, 48}, {13, 92}, {17, 71}, {1, 1200}, {120, 10}, {12.5, 96}};
    for (const auto &[wpm, dot] : dots)
        QCOMPARE(sound::dotOfWpm(wpm), dot);
    QCOMPARE(sound::wpmOfDot(60), 20.0);
    QCOMPARE(sound::wpmOfDot(0), 0.0);
}

void SoundTests::settingTexts()
{
    QCOMPARE(sound::spacingOfText("itu"), Spacing::Itu);
    for (const char *other : {"", "program", "ITU", " itu", "international"})
        QCOMPARE(sound::spacingOfText(other), Spacing::Program);
    QCOMPARE(std::string(sound::spacingText(Spacing::Itu)), std::string("itu"));

    const std::vector<std::pair<const char *, std::optional<double>>> numbers{
        {"12", 12.0},         {"12.5", 12.5},
        {"12,5", 12.5},       {"0.5", 0.5},
        {"0", 0.0},           {".5", 0.5},
        {"", std::nullopt},   {"abc", std::nullopt},
        {"-3", std::nullopt}, {"1.2.3", std::nullopt},
        {".", std::nullopt},  {" 5", std::nullopt},
        {"5 ", std::nullopt}, {"1e3", std::nullopt}};
    for (const auto &[text, value] : numbers)
        QVERIFY2(sound::parseNumber(text) == value, text);

    for (const char *ratio : {"3/1", "4/1", "5/1", "6/1"})
        QCOMPARE(sound::dashDotsOfRatio(ratio), std::optional<std::int32_t>(ratio[0] - '0'));
    for (const char *ratio : {"2/1", "7/1", "3/2", " 3/1", "3", ""})
        QCOMPARE(sound::dashDotsOfRatio(ratio), std::nullopt);
}

void SoundTests::edgeShape_data()
{
    QTest::addColumn<int>("resolution");
    QTest::newRow("16-bit") << int(ts16Bit);
    QTest::newRow("8-bit, the windows' resolution") << int(ts8Bit);
}

// A 60 ms element with 5 ms edges rises from 10 % to 90 % of its amplitude in 5 ms, on a
// raised-cosine ramp of 8.47 ms; it is played 9 ms longer, the ramps centred in that time, so it
// reaches half amplitude 4.5 ms into the tone and lasts 60 ms at half amplitude.
void SoundTests::edgeShape()
{
    QFETCH(int, resolution);
    QCOMPARE(sound::toneExtraMs(5), 9);
    QVERIFY(std::abs(sound::rampMs(5) - 8.4698) < 0.001);
    const std::vector<double> tone = shapedTone(2205, 69, 5, TTSResolution(resolution));
    QCOMPARE(tone.size(), std::size_t(69 * 441 / 10));
    const std::vector<double> amplitude = envelope(tone, 2205, 10);
    double full = 0;
    for (std::size_t n = 600; n < 2200; ++n)
        full = std::max(full, amplitude[n]);
    QVERIFY(full > 0.4);
    const double rise =
        crossing(amplitude, 0.9 * full, true) - crossing(amplitude, 0.1 * full, true);
    const double fall =
        crossing(amplitude, 0.1 * full, false) - crossing(amplitude, 0.9 * full, false);
    const double start = crossing(amplitude, 0.5 * full, true);
    const double end = crossing(amplitude, 0.5 * full, false);
    const QString figures =
        QStringLiteral("rise %1 fall %2 half %3..%4").arg(rise).arg(fall).arg(start).arg(end);
    QVERIFY2(std::abs(rise - 5) < 0.1, qPrintable(figures));
    QVERIFY2(std::abs(fall - 5) < 0.1, qPrintable(figures));
    QVERIFY2(std::abs(start - 4.5) < 0.05, qPrintable(figures));
    // The generator makes a 69 ms tone 3042 samples long, 0.9 of a sample short, and the 8-bit
    // tone's amplitude is read to a few samples.
    QVERIFY2(std::abs(end - start - 60) < 0.15, qPrintable(figures));
    // Between the ramps the tone is the generator's own, untouched.
    const std::vector<double> plain = shapedTone(2205, 69, 0, TTSResolution(resolution));
    QCOMPARE(plain.size(), tone.size());
    const std::size_t shaped = 9 * 441 / 10;
    for (std::size_t n = shaped; n + shaped < tone.size(); ++n)
        QCOMPARE(tone[n], plain[n]);
}

// A 60 ms dot at 800 Hz: a tone that starts and stops in one sample spreads -19 dB of its power
// more than 150 Hz away; raised-cosine edges keep it far closer to the tone, down to the
// generator's own floor near -34 dB (its waveform is built of periods of whole samples; a pure
// sine with 5 ms edges would reach -47 dB), which a 5 ms edge already meets.
void SoundTests::splatter()
{
    const auto dot = [](int edgeMs) {
        return splatterDb(shapedTone(800, 60 + sound::toneExtraMs(edgeMs), edgeMs), 800);
    };
    const double hard = dot(0), edge2 = dot(2), edge5 = dot(5), edge10 = dot(10);
    const QString figures = QStringLiteral("0 ms %1 dB, 2 ms %2, 5 ms %3, 10 ms %4")
                                .arg(hard)
                                .arg(edge2)
                                .arg(edge5)
                                .arg(edge10);
    qInfo("splatter: %s", qPrintable(figures));
    QVERIFY2(hard > -22, qPrintable(figures));
    QVERIFY2(edge5 < -32, qPrintable(figures));
    QVERIFY2(edge2 < hard - 3 && edge5 < edge2 - 3 && edge10 < edge5 + 0.5, qPrintable(figures));
}

// An edge longer than half the tone shapes it by half its length, so no sample is scaled twice
// to nothing; with no edge the image passes untouched, byte for byte. A key's tone gets the
// shaper's ramp.
void SoundTests::shortTonesAndPassThrough()
{
    std::vector<std::uint8_t> samples(10, 255); // 8-bit: full positive swing
    sound::shapeEdges(samples.data(), 8, samples.size(), 4, 36);
    QCOMPARE(samples.front(), std::uint8_t(128));
    QVERIFY(samples[4] > 200 && samples[5] > 200);
    for (std::size_t i = 0; i < 5; ++i)
        QCOMPARE(samples[i], samples[9 - i]);

    platform::testing::TestServices services;
    sound::EdgeShaper edges(services.sound);
    const std::vector<std::uint8_t> notAnImage{1, 2, 3, 4};
    edges.setEdgeMs(5);
    edges.play(notAnImage.data(), notAnImage.size(), platform::PlayMode::Sync);
    edges.setEdgeMs(0);
    std::vector<std::uint8_t> image(44 + 100, 0xFF);
    MakeWaveHeader(image.data(), 1, 8, 44100, 100);
    edges.play(image.data(), image.size(), platform::PlayMode::Sync);
    QCOMPARE(services.sound.m_played.size(), std::size_t{2});
    QCOMPARE(services.sound.m_played[0].image, notAnImage);
    QCOMPARE(services.sound.m_played[1].image, image);

    // A key's tone gets the shaper's ramp, whatever the caller asked; none without an edge.
    edges.setEdgeMs(5);
    edges.keyDown(platform::KeyTone{44100, 700, 0.5, 1});
    edges.keyUp();
    edges.setEdgeMs(0);
    edges.keyDown(platform::KeyTone{44100, 700, 0.5, 3});
    const auto &keys = services.sound.m_keyChanges;
    QCOMPARE(keys.size(), std::size_t{3});
    QVERIFY(keys[0].down && !keys[1].down && keys[2].down);
    QCOMPARE(keys[0].tone.rampMs, sound::rampMs(5));
    QCOMPARE(keys[0].tone.hz, 700.0);
    QCOMPARE(keys[2].tone.rampMs, 0.0);
}

QObject *newSoundTests()
{
    return new SoundTests;
}

#include "SoundTests.moc"
