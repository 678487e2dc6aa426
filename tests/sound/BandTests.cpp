// The band conditions' mixer measured on what it puts out: the SNR, the noise's spectrum, the
// depth of fading, the other stations' tones, static, repeatability and bad settings.

#include "Spectrum.h"
#include "platform/WaveImage.h"
#include "render/RenderPlayer.h"
#include "sound/Band.h"
#include "sound/Draws.h"
#include "tonesynth/ToneSynth.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

using sound::BandMixer;
using sound::BandSettings;
using sound::BandSignal;

namespace {

constexpr double Rate = 44100;

// Seconds of our signal through a mixer: a steady tone of the signal's amplitude when keyed,
// else silence; cut into blocks of blockFrames.
std::vector<float> mixed(const BandSettings &settings, const BandSignal &signal, double seconds,
                         bool keyed, std::uint64_t seed = 1, std::size_t blockFrames = 1024)
{
    BandMixer mixer(settings, signal, seed);
    std::vector<float> samples(std::size_t(seconds * signal.rateHz));
    if (keyed)
        for (std::size_t n = 0; n < samples.size(); ++n)
            samples[n] = float(signal.amplitude * std::sin(2 * std::numbers::pi * signal.toneHz *
                                                           double(n) / signal.rateHz));
    for (std::size_t at = 0; at < samples.size(); at += blockFrames)
        mixer.process(samples.data() + at, std::min(blockFrames, samples.size() - at), at);
    return samples;
}

using spectrum::Spectrum;

// The amplitude of a tone of hz in x[from, to), by correlation.
double amplitudeOf(const std::vector<float> &x, double hz, std::size_t from, std::size_t to)
{
    double i = 0, q = 0;
    for (std::size_t n = from; n < to; ++n) {
        const double phase = 2 * std::numbers::pi * hz * double(n) / Rate;
        i += x[n] * std::cos(phase);
        q += x[n] * std::sin(phase);
    }
    return 2 * std::hypot(i, q) / double(to - from);
}

BandSettings noiseAt(double snrDb, double bandwidthHz = 500)
{
    BandSettings s;
    s.on = true;
    s.snrDb = snrDb;
    s.bandwidthHz = bandwidthHz;
    return s;
}

const BandSignal Signal{44100, 800, 0.5, 60};

} // namespace

class BandTests : public QObject
{
    Q_OBJECT
private slots:
    void statedSnrIsMeasured_data();
    void statedSnrIsMeasured();
    void noiseSpectrum_data();
    void noiseSpectrum();
    void fadingDepth_data();
    void fadingDepth();
    void otherStations();
    void staticCrashes();
    void sameSeedSameStream();
    void badSettings_data();
    void badSettings();
    void fileHoldsTheProcessedStream_data();
    void fileHoldsTheProcessedStream();
    void volumeScalesTheConditionsWithTheTone_data();
    void volumeScalesTheConditionsWithTheTone();
    void writtenOverFromAnEarlierFrame_data();
    void writtenOverFromAnEarlierFrame();
    void normalDraws();
};

void BandTests::statedSnrIsMeasured_data()
{
    QTest::addColumn<double>("snrDb");
    QTest::addColumn<double>("bandwidthHz");
    QTest::newRow("-10 dB in 500 Hz") << -10.0 << 500.0;
    QTest::newRow("0 dB in 500 Hz") << 0.0 << 500.0;
    QTest::newRow("+10 dB in 500 Hz") << 10.0 << 500.0;
    QTest::newRow("-7 dB in 2000 Hz") << -7.0 << 2000.0;
    QTest::newRow("+20 dB in 100 Hz") << 20.0 << 100.0;
}

// A minute of a steady keyed tone: its power from its amplitude by correlation, the noise's as
// what else the band holds.
void BandTests::statedSnrIsMeasured()
{
    QFETCH(double, snrDb);
    QFETCH(double, bandwidthHz);
    const BandSettings settings = noiseAt(snrDb, bandwidthHz);
    const std::vector<float> out = mixed(settings, Signal, 60, true);
    BandMixer mixer(settings, Signal, 1);
    const double a = amplitudeOf(out, Signal.toneHz, 4410, out.size());
    const double tone = a * a / 2;
    const double band = spectrum::welch(out, Rate).power(mixer.bandLowHz(), mixer.bandHighHz());
    const double measured = 10 * std::log10(tone / (band - tone));
    qInfo("stated %.1f dB, measured %.2f dB", snrDb, measured);
    QVERIFY2(std::abs(measured - snrDb) <= 0.5, qPrintable(QString::number(measured)));
}

void BandTests::noiseSpectrum_data()
{
    QTest::addColumn<double>("toneHz");
    QTest::addColumn<double>("bandwidthHz");
    QTest::newRow("500 Hz around 800 Hz") << 800.0 << 500.0;
    QTest::newRow("100 Hz around 600 Hz") << 600.0 << 100.0;
    QTest::newRow("2000 Hz around 1500 Hz") << 1500.0 << 2000.0;
}

// Flat within a decibel over the band's middle 60 % (the band-pass is 3 dB down at the edges,
// and 8192 samples resolve 5 Hz), at least 30 dB down an octave outside it.
void BandTests::noiseSpectrum()
{
    QFETCH(double, toneHz);
    QFETCH(double, bandwidthHz);
    BandSignal signal = Signal;
    signal.toneHz = toneHz;
    const BandSettings settings = noiseAt(0, bandwidthHz);
    const Spectrum s = spectrum::welch(mixed(settings, signal, 30, false), Rate);
    BandMixer mixer(settings, signal, 1);
    const double low = mixer.bandLowHz(), high = mixer.bandHighHz();
    const double width = high - low;
    const double middle = s.meanDb(low + 0.4 * width, high - 0.4 * width);
    for (int part = 2; part < 8; ++part) {
        const double from = low + width * part / 10;
        const double level = s.meanDb(from, from + width / 10);
        QVERIFY2(std::abs(level - middle) < 1, qPrintable(QString::number(level - middle)));
    }
    const double below = 10 * std::log10(s.at(low / 2)), above = 10 * std::log10(s.at(2 * high));
    QVERIFY2(below < middle - 30, qPrintable(QString::number(below - middle)));
    QVERIFY2(above < middle - 30, qPrintable(QString::number(above - middle)));
}

void BandTests::fadingDepth_data()
{
    QTest::addColumn<double>("depthDb");
    QTest::addColumn<double>("perMinute");
    QTest::newRow("10 dB, 6 a minute") << 10.0 << 6.0;
    QTest::newRow("20 dB, 12 a minute") << 20.0 << 12.0;
    QTest::newRow("30 dB, 3 a minute") << 30.0 << 3.0;
}

// The tone's amplitude over 400 ms windows of a minute at +30 dB: from its strongest to its
// weakest as deep as set, and fading about as often as set.
void BandTests::fadingDepth()
{
    QFETCH(double, depthDb);
    QFETCH(double, perMinute);
    BandSettings settings = noiseAt(30);
    settings.qsbDepthDb = depthDb;
    settings.qsbPerMinute = perMinute;
    const std::vector<float> out = mixed(settings, Signal, 60, true);
    std::vector<double> levels;
    const std::size_t window = 17640;
    for (std::size_t at = 0; at + window <= out.size(); at += window)
        levels.push_back(20 * std::log10(amplitudeOf(out, Signal.toneHz, at, at + window)));
    const auto [weakest, strongest] = std::minmax_element(levels.begin(), levels.end());
    // At the bottom of a 30 dB fade the tone is as strong as the noise in the band, some 20 dB
    // over what of it a 400 ms window takes in: read to a decibel or so.
    QVERIFY2(std::abs(*strongest - *weakest - depthDb) < 1.5,
             qPrintable(QString::number(*strongest - *weakest)));
    int fades = 0;
    const double middle = (*strongest + *weakest) / 2;
    for (std::size_t i = 1; i < levels.size(); ++i)
        fades += levels[i - 1] >= middle && levels[i] < middle;
    QVERIFY2(fades >= perMinute * 0.5 && fades <= perMinute * 1.5 + 1,
             qPrintable(QString::number(fades)));
}

// Five stations in a wide band: each heard at its own tone, 100 to 800 Hz from ours; none of
// them in a narrow band around ours but what lies inside it.
void BandTests::otherStations()
{
    BandSettings settings = noiseAt(10, 3000);
    settings.qrmStations = 5;
    const BandSignal signal{44100, 1500, 0.5, 50};
    BandMixer mixer(settings, signal, 7);
    const std::vector<double> tones = mixer.stationFrequencies();
    QCOMPARE(tones.size(), std::size_t{5});
    const Spectrum s = spectrum::welch(mixed(settings, signal, 60, false, 7), Rate);
    const double floor = s.meanDb(mixer.bandLowHz() + 50, mixer.bandLowHz() + 90);
    for (const double hz : tones) {
        const double offset = std::abs(hz - signal.toneHz);
        QVERIFY2(offset >= 100 && offset <= 800, qPrintable(QString::number(hz)));
        QVERIFY2(10 * std::log10(s.power(hz - 3, hz + 3) / 6) > floor + 10,
                 qPrintable(QString::number(hz)));
    }
    // Through 100 Hz around our tone every station lies at least 100 Hz away, far down.
    settings.bandwidthHz = 100;
    const Spectrum narrow = spectrum::welch(mixed(settings, signal, 60, false, 7), Rate);
    const double inBand = narrow.meanDb(1460, 1540);
    for (const double hz : tones)
        QVERIFY2(10 * std::log10(narrow.at(hz)) < inBand - 20, qPrintable(QString::number(hz)));
}

// Crashes at 60 a minute stand over the noise, about once a second.
void BandTests::staticCrashes()
{
    BandSettings settings = noiseAt(10);
    settings.qrnPerMinute = 60;
    const std::vector<float> out = mixed(settings, Signal, 60, false, 3);
    const std::vector<float> quiet = mixed(noiseAt(10), Signal, 60, false, 3);
    double noisePower = 0;
    for (const float v : quiet)
        noisePower += double(v) * v;
    noisePower /= double(quiet.size());
    // Windows of 10 ms whose power is three times the noise's (crashes stand 6 to 20 dB over
    // it), counted once per run of them.
    int crashes = 0;
    bool inCrash = false;
    for (std::size_t at = 0; at + 441 <= out.size(); at += 441) {
        double p = 0;
        for (std::size_t n = at; n < at + 441; ++n)
            p += double(out[n]) * out[n];
        const bool loud = p / 441 > 3 * noisePower;
        crashes += loud && !inCrash;
        inCrash = loud;
    }
    QVERIFY2(crashes >= 35 && crashes <= 85, qPrintable(QString::number(crashes)));
}

// The same seed gives the same stream however it is cut into blocks; another seed another one.
void BandTests::sameSeedSameStream()
{
    BandSettings settings = noiseAt(0);
    settings.qsbDepthDb = 10;
    settings.qrmStations = 3;
    settings.qrnPerMinute = 30;
    const std::vector<float> a = mixed(settings, Signal, 10, true, 42, 1024);
    const std::vector<float> b = mixed(settings, Signal, 10, true, 42, 1);
    const std::vector<float> c = mixed(settings, Signal, 10, true, 42, 4097);
    const std::vector<float> other = mixed(settings, Signal, 10, true, 43, 1024);
    QVERIFY(a == b);
    QVERIFY(a == c);
    QVERIFY(a != other);
}

void BandTests::badSettings_data()
{
    QTest::addColumn<double>("snrDb");
    QTest::addColumn<double>("bandwidthHz");
    QTest::addColumn<double>("qsbPerMinute");
    QTest::addColumn<int>("stations");
    QTest::addColumn<double>("toneHz");
    QTest::addColumn<int>("rateHz");
    QTest::addColumn<int>("adjusted"); // settings taken otherwise
    const double nan = std::nan("");
    QTest::newRow("all within") << 0.0 << 500.0 << 6.0 << 2 << 800.0 << 44100 << 0;
    QTest::newRow("SNR 50 and -40, bandwidth 10")
        << 50.0 << 10.0 << 6.0 << 2 << 800.0 << 44100 << 2;
    QTest::newRow("not numbers") << nan << nan << nan << 2 << 800.0 << 44100 << 3;
    QTest::newRow("bandwidth 30000 at 44100") << 0.0 << 30000.0 << 6.0 << 5 << 800.0 << 44100 << 1;
    QTest::newRow("a fading rate of 0, 9 stations")
        << 0.0 << 500.0 << 0.0 << 9 << 800.0 << 44100 << 1;
    QTest::newRow("a tone at 20 Hz") << 0.0 << 3000.0 << 6.0 << 5 << 20.0 << 44100 << 0;
    QTest::newRow("a tone at 20 kHz") << 0.0 << 3000.0 << 6.0 << 5 << 20000.0 << 44100 << 0;
    QTest::newRow("a tone at 20 kHz at 96000")
        << 0.0 << 3000.0 << 6.0 << 5 << 20000.0 << 96000 << 0;
}

// Taken within their ranges, each change listed; the stations inside the audible band and what
// the sample rate carries; no NaN and nothing beyond -1..1 in the stream.
void BandTests::badSettings()
{
    QFETCH(double, snrDb);
    QFETCH(double, bandwidthHz);
    QFETCH(double, qsbPerMinute);
    QFETCH(int, stations);
    QFETCH(double, toneHz);
    QFETCH(int, rateHz);
    QFETCH(int, adjusted);
    BandSettings settings = noiseAt(snrDb, bandwidthHz);
    settings.qsbDepthDb = 10;
    settings.qsbPerMinute = qsbPerMinute;
    settings.qrmStations = stations;
    settings.qrnPerMinute = 30;
    const BandSignal signal{std::uint32_t(rateHz), toneHz, 1.0, 60};
    std::vector<sound::BandAdjustment> adjustments;
    const BandSettings taken = sound::withinRanges(settings, signal, &adjustments);
    QCOMPARE(int(adjustments.size()), adjusted);
    QVERIFY(taken.snrDb >= sound::MinSnrDb && taken.snrDb <= sound::MaxSnrDb);
    QVERIFY(taken.bandwidthHz >= sound::MinBandwidthHz && taken.bandwidthHz <= 0.45 * rateHz);
    QVERIFY(taken.qrmStations >= 0 && taken.qrmStations <= sound::MaxQrmStations);
    BandMixer mixer(settings, signal, 5);
    QVERIFY(mixer.bandHighHz() <= 0.45 * rateHz && mixer.bandLowHz() >= 20);
    for (const double hz : mixer.stationFrequencies())
        QVERIFY2(hz >= 100 && hz <= std::min(20000.0, 0.45 * rateHz),
                 qPrintable(QString::number(hz)));
    const std::vector<float> out = mixed(settings, signal, 5, true, 5);
    QVERIFY(std::all_of(out.begin(), out.end(),
                        [](float v) { return std::isfinite(v) && v >= -1 && v <= 1; }));
}

namespace {

class KeptSamples : public render::SampleSink
{
public:
    void write(const std::int16_t *samples, std::size_t count) override
    {
        kept.insert(kept.end(), samples, samples + count);
    }
    void writeSilence(std::size_t count) override { kept.insert(kept.end(), count, 0); }
    std::vector<std::int16_t> kept;
};

} // namespace

void BandTests::fileHoldsTheProcessedStream_data()
{
    QTest::addColumn<int>("clearMs"); // the file before the conditions are put in front
    QTest::newRow("from the file's first sample") << 0;
    QTest::newRow("from a minute into the file") << 60000;
}

// The renderer puts every sample through the conditions, the silence between tones too, and
// what it writes is the mixer's output for the clean stream, sample for sample: what a live
// player feeding the same stream through a mixer of the same seed plays, its frames counted
// from where the mixer was put in front, however far into the file that is.
void BandTests::fileHoldsTheProcessedStream()
{
    QFETCH(int, clearMs);
    TToneSynth synth;
    synth.SetResolution(ts16Bit);
    synth.SetQuality(tsLoQ);
    synth.SetFrequency(800);
    synth.SetDuration(60);
    synth.Prepare();
    const std::optional<platform::WaveTone> tone =
        platform::parseWaveImage(synth.WaveImage(), synth.WaveImageSize());
    QVERIFY(tone);
    BandSettings settings = noiseAt(0);
    settings.qrmStations = 2;
    settings.qsbDepthDb = 10;
    const BandSignal signal{44100, 800, 1, 60};

    KeptSamples file;
    render::RenderPlayer player(file, 44100, 0);
    player.setVolume(0x7FFF7FFF);
    player.sleepFor(clearMs);
    const std::size_t clear = file.kept.size();
    QCOMPARE(clear, std::size_t(clearMs) * 441 / 10);
    player.setProcessor(std::make_shared<BandMixer>(settings, signal, 9));
    player.play(synth.WaveImage(), synth.WaveImageSize(), platform::PlayMode::Sync);
    player.sleepFor(180.5);
    player.play(synth.WaveImage(), synth.WaveImageSize(), platform::PlayMode::Sync);
    player.sleepFor(1000);
    player.setProcessor(nullptr);
    player.sleep(100);

    // The same clean stream at full scale through a mixer of the same seed, at the volume's gain
    // after it, written as the renderer writes.
    const float gain = float(0x7FFF) / 65535.0f;
    std::vector<float> clean;
    for (int twice = 0; twice < 2; ++twice) {
        for (std::size_t k = 0; k < tone->frameCount; ++k)
            clean.push_back(tone->sampleAt(k));
        clean.resize(clean.size() + (twice == 0 ? 7960 : 44100)); // 180.5 ms, then 1 s
    }
    BandMixer mixer(settings, signal, 9);
    mixer.process(clean.data(), clean.size(), 0);
    QCOMPARE(file.kept.size(), clear + clean.size() + 4410);
    std::size_t differing = 0;
    for (std::size_t n = 0; n < clean.size(); ++n) {
        const auto expected = std::int16_t(
            std::clamp(std::nearbyint(clean[n] * gain * 32768.0f), -32768.0f, 32767.0f));
        differing += file.kept[clear + n] != expected;
    }
    QCOMPARE(differing, std::size_t{0});
    // Noise in the gaps; after the conditions end, silence again.
    QVERIFY(std::any_of(file.kept.begin() + std::ptrdiff_t(clear + tone->frameCount),
                        file.kept.begin() + std::ptrdiff_t(clear + tone->frameCount + 7960),
                        [](std::int16_t v) { return v != 0; }));
    QVERIFY(std::all_of(file.kept.end() - 4410, file.kept.end(),
                        [](std::int16_t v) { return v == 0; }));
}

void BandTests::volumeScalesTheConditionsWithTheTone_data()
{
    QTest::addColumn<int>("fromPercent");
    QTest::addColumn<int>("toPercent");
    QTest::newRow("100 % down to 50 %") << 100 << 50;
    QTest::newRow("40 % up to 80 %") << 40 << 80;
    QTest::newRow("70 % down to 10 %") << 70 << 10;
}

// The volume is a gain on what leaves the conditions, the noise as well as the tone: moved in
// the middle of a stream, it leaves their ratio as it was. Each sample after the move is the
// volume's share of what the same stream at full volume holds, in the tones and between them;
// each sample before it, the first volume's share.
void BandTests::volumeScalesTheConditionsWithTheTone()
{
    QFETCH(int, fromPercent);
    QFETCH(int, toPercent);
    TToneSynth synth;
    synth.SetResolution(ts16Bit);
    synth.SetQuality(tsLoQ);
    synth.SetFrequency(800);
    synth.SetDuration(180);
    synth.Prepare();
    BandSettings settings = noiseAt(0);
    settings.qrmStations = 1;
    settings.qsbDepthDb = 10;
    const BandSignal signal{44100, 800, 1, 60};
    const auto volumeWord = [](int percent) {
        const std::uint32_t word = std::uint32_t(percent) * 65535u / 100u;
        return word + (word << 16);
    };
    // Three tones and their gaps, the volume changed before the second; the gap after each tone
    // ends on a whole sample.
    const auto render = [&](int before, int after) {
        KeptSamples file;
        render::RenderPlayer player(file, 44100, 0);
        player.setVolume(volumeWord(before));
        player.setProcessor(std::make_shared<BandMixer>(settings, signal, 4));
        for (int i = 0; i < 3; ++i) {
            if (i == 1)
                player.setVolume(volumeWord(after));
            player.play(synth.WaveImage(), synth.WaveImageSize(), platform::PlayMode::Sync);
            player.sleepFor(300);
        }
        player.setProcessor(nullptr);
        return file.kept;
    };
    const std::vector<std::int16_t> full = render(100, 100);
    const std::vector<std::int16_t> moved = render(fromPercent, toPercent);
    QCOMPARE(moved.size(), full.size());
    const std::size_t change = std::size_t(44100 * 480 / 1000); // the second tone's start
    std::size_t differing = 0, gapNoise = 0;
    for (std::size_t n = 0; n < full.size(); ++n) {
        const double share = (n < change ? fromPercent : toPercent) / 100.0;
        // 16-bit rounding of both, and the volume word's own rounding.
        differing += std::abs(moved[n] - share * full[n]) > 1.5 + std::abs(full[n]) * 1e-4;
        const bool inGap = n % change >= 7938; // 180 ms of 480
        gapNoise += inGap && n > change && moved[n] != 0;
    }
    QCOMPARE(differing, std::size_t{0});
    QVERIFY(gapNoise > 10000);
}

void BandTests::writtenOverFromAnEarlierFrame_data()
{
    QTest::addColumn<int>("aheadFrames"); // silence processed ahead of the tone
    QTest::addColumn<int>("toneAt");
    QTest::newRow("20 ms ahead, the tone on a snapshot's frame") << 882 << 44032;
    QTest::newRow("2 s ahead, the tone between snapshots") << 88200 << 44101;
    QTest::newRow("a tone at the stream's first frame") << 4410 << 0;
}

// A live player writes silence ahead and then a tone over part of it: the stream from the
// tone on is what processing the stream in order would give, sample for sample.
void BandTests::writtenOverFromAnEarlierFrame()
{
    QFETCH(int, aheadFrames);
    QFETCH(int, toneAt);
    BandSettings settings = noiseAt(0);
    settings.qrmStations = 2;
    settings.qsbDepthDb = 10;
    settings.qrnPerMinute = 60;
    const std::size_t total = std::size_t(toneAt) + 44100;
    std::vector<float> inOrder(total, 0.0f);
    for (std::size_t n = std::size_t(toneAt); n < std::size_t(toneAt) + 2646; ++n)
        inOrder[n] = float(0.5 * std::sin(2 * std::numbers::pi * 800 * double(n) / Rate));
    std::vector<float> written = inOrder;
    BandMixer oneGo(settings, Signal, 11);
    oneGo.process(inOrder.data(), inOrder.size(), 0);

    BandMixer live(settings, Signal, 11);
    const std::size_t ahead = std::size_t(toneAt + aheadFrames);
    std::vector<float> silence(ahead, 0.0f);
    live.process(silence.data(), silence.size(), 0);
    live.process(written.data() + toneAt, total - std::size_t(toneAt), std::uint64_t(toneAt));
    for (std::size_t n = 0; n < std::size_t(toneAt); ++n)
        written[n] = silence[n];
    QVERIFY(written == inOrder);
}

QObject *newBandTests()
{
    return new BandTests;
}

// The noise's normal draws against the normal distribution: its share beyond each of a few
// points (the ziggurat's layers, its wedges and its tail each answer for some of them), its
// variance and kurtosis, over four million draws of each of two seeds, which differ.
void BandTests::normalDraws()
{
    // P(|x| > t) for a standard normal.
    const std::vector<std::pair<double, double>> beyond{{0.25, 0.802587},   {1, 0.317311},
                                                        {2, 0.0455003},     {3, 0.00269980},
                                                        {3.4426, 0.000576}, {4, 6.3342e-5}};
    constexpr int Draws = 4'000'000;
    std::vector<double> firstOfEach;
    for (const std::uint64_t seed : {1u, 2u}) {
        sound::Draws draws(seed);
        std::vector<int> counts(beyond.size(), 0);
        double sum = 0, squares = 0, fourths = 0;
        for (int n = 0; n < Draws; ++n) {
            const double x = draws.normal();
            if (n == 0)
                firstOfEach.push_back(x);
            sum += x;
            squares += x * x;
            fourths += x * x * x * x;
            for (std::size_t i = 0; i < beyond.size(); ++i)
                counts[i] += std::abs(x) > beyond[i].first;
        }
        const double mean = sum / Draws, variance = squares / Draws - mean * mean;
        QVERIFY2(std::abs(mean) < 0.003, qPrintable(QString::number(mean)));
        QVERIFY2(std::abs(variance - 1) < 0.005, qPrintable(QString::number(variance)));
        const double kurtosis = fourths / Draws / (variance * variance);
        QVERIFY2(std::abs(kurtosis - 3) < 0.03, qPrintable(QString::number(kurtosis)));
        for (std::size_t i = 0; i < beyond.size(); ++i) {
            // Within five standard deviations of the count expected.
            const double expected = beyond[i].second * Draws;
            QVERIFY2(std::abs(counts[i] - expected) < 5 * std::sqrt(expected) + 1,
                     qPrintable(QStringLiteral("beyond %1: %2 of %3 expected")
                                    .arg(beyond[i].first)
                                    .arg(counts[i])
                                    .arg(expected)));
        }
    }
    QVERIFY(firstOfEach[0] != firstOfEach[1]);
}

#include "BandTests.moc"
