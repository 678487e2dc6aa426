#include "tonesynth/ToneSynth.h"

#include "ReferenceWave.h"
#include "ToneSynthTests.h"
#include "platform/Services.h"
#include "platform/testing/Doubles.h"

#include <QTest>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

using platform::PlayMode;
using platform::testing::TestServices;

// Lets a PlayMode travel through the QVariant-based test table of playModes. The macro has to
// stand at global scope, ahead of the first use of the type as a column.
Q_DECLARE_METATYPE(PlayMode)

namespace {

// Builds the value byte by byte, so the result depends neither on the host's byte order nor on the
// alignment of p. The casts come before the shifts because a byte of 0x80 or more shifted by 24 as
// an int would run into the sign bit. The bytes 00 4B 00 00 give 0x4B00 = 19200.
std::uint32_t Le32(const std::uint8_t *p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

// The shift binds tighter than the or, and both run in int, where the largest result, 0xFFFF, fits
// without overflow.
std::uint16_t Le16(const std::uint8_t *p)
{
    return std::uint16_t(p[0] | p[1] << 8);
}

// A sample of the current image: the unsigned byte at 8 bits, the signed word at 16 bits.
std::int32_t Sample(const TToneSynth &synth, std::size_t index)
{
    // The samples start after the 44 header bytes. The pointer is fetched anew at each call, so a
    // rebuild between two calls does no harm, but an image must exist: call this after a
    // successful Prepare or PrepareADSR.
    const std::uint8_t *data = synth.WaveImage() + 44;
    if (synth.Resolution() == ts8Bit)
        return data[index];
    // The index counts samples, so it is doubled to reach the byte. The cast restores the sign: 01
    // 80 reads as 0x8001 and becomes -32767. Nothing checks the index against DataSize, and the
    // envelope tests use that to read the sample lying in the spare bytes behind the data.
    return std::int16_t(Le16(data + 2 * index));
}

// Answers every draw with the same value (clamped to n - 1) and counts the draws.
class FixedRandom : public platform::Random
{
public:
    // A value at or above the bound becomes the highest legal answer, so m_value = 0xFFFFFFFF with
    // n = 256 answers 255. The test for zero comes first because n - 1 would wrap to 0xFFFFFFFF
    // and let m_value through unclamped.
    std::uint32_t random(std::uint32_t n) override
    {
        ++m_draws;
        m_lastBound = n;
        return n == 0 ? 0 : std::min(m_value, n - 1);
    }
    // Seeding is ignored, as is randomize, so code that reseeds the generator cannot change the
    // constant answer.
    void seed(std::uint64_t) override {}
    void randomize() override {}

    std::uint32_t m_value = 0;
    // Grows for the life of the object. Tests compare it before and after an action to learn
    // whether samples were generated.
    std::uint64_t m_draws = 0;
    // Bound of the latest draw, which tells the noise test what range the synth asked for.
    std::uint32_t m_lastBound = 0;
};

// Applies the five settings that shape the plain tone. Each of these setters marks the image stale
// even when the value does not change, so a Play after this call builds anew. The numbers are
// already 16 bits wide here: callers holding an int narrow it themselves, and the setters then
// clamp it.
void Configure(TToneSynth &synth, std::int16_t frequency, std::int16_t duration, TTSWave wave,
               TTSResolution resolution, TTSQuality quality)
{
    synth.SetFrequency(frequency);
    synth.SetDuration(duration);
    synth.SetWaveform(wave);
    synth.SetResolution(resolution);
    synth.SetQuality(quality);
}

// Both ends are included: Range(0, 44) holds 45 indices, one 44-sample period and the first sample
// of the next. A last below first gives an empty list.
QList<int> Range(int first, int last)
{
    QList<int> r;
    for (int i = first; i <= last; ++i)
        r << i;
    return r;
}

// The round brackets matter: in braces the two numbers would become a list of two elements, count
// and value.
QList<int> Repeat(int value, int count)
{
    return QList<int>(count, value);
}

} // namespace

// The data size follows from bytes per second times milliseconds over 1000, cut to a whole byte
// and not to a whole sample. At 16 bits and 44100, 55 ms give 88200 * 55 / 1000 = 4851 bytes, or
// 2425 and a half samples; 32767 ms give 2890049.4, stored as 2890049.
void TestToneSynth::header_data()
{
    QTest::addColumn<TTSResolution>("resolution");
    QTest::addColumn<TTSQuality>("quality");
    QTest::addColumn<int>("duration");
    // Qt Test compares the type of each streamed value with its column's type at run time, so the
    // numbers in the quint32 columns need their u suffix and the others must stay plain int.
    QTest::addColumn<quint32>("dataSize");
    QTest::addColumn<quint32>("rate");
    QTest::addColumn<quint32>("bytesPerSecond");
    QTest::addColumn<int>("align");
    QTest::addColumn<int>("bits");

    QTest::newRow("8 bit, 44100, 1000 ms")
        << ts8Bit << tsLoQ << 1000 << 44100u << 44100u << 44100u << 1 << 8;
    QTest::newRow("defaults: 16 bit, 96000, 100 ms")
        << ts16Bit << tsHiQ << 100 << 19200u << 96000u << 192000u << 2 << 16;
    QTest::newRow("16 bit, 44100, 55 ms: odd data size")
        << ts16Bit << tsLoQ << 55 << 4851u << 44100u << 88200u << 2 << 16;
    QTest::newRow("8 bit, 44100, 10 ms: the smallest image")
        << ts8Bit << tsLoQ << 10 << 441u << 44100u << 44100u << 1 << 8;
    QTest::newRow("8 bit, 96000, 1000 ms")
        << ts8Bit << tsHiQ << 1000 << 96000u << 96000u << 96000u << 1 << 8;
    QTest::newRow("16 bit, 96000, 32767 ms: the largest image")
        << ts16Bit << tsHiQ << 32767 << 6291264u << 96000u << 192000u << 2 << 16;
    QTest::newRow("16 bit, 44100, 32767 ms")
        << ts16Bit << tsLoQ << 32767 << 2890049u << 44100u << 88200u << 2 << 16;
}

void TestToneSynth::header()
{
    QFETCH(TTSResolution, resolution);
    QFETCH(TTSQuality, quality);
    QFETCH(int, duration);
    QFETCH(quint32, dataSize);
    QFETCH(quint32, rate);
    QFETCH(quint32, bytesPerSecond);
    QFETCH(int, align);
    QFETCH(int, bits);

    TestServices services;
    TToneSynth synth;
    Configure(synth, 1000, std::int16_t(duration), tsSquare, resolution, quality);
    QVERIFY(synth.Prepare());
    const std::uint8_t *h = synth.WaveImage();
    // Four spare bytes follow the data. They count in the image size but not in the data size, so
    // 4851 data bytes make an image of 4899.
    QCOMPARE(synth.WaveImageSize(), std::size_t(44 + dataSize + 4));
    QCOMPARE(synth.DataSize(), dataSize);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(h), 4), QByteArray("RIFF"));
    // The RIFF size leaves out the 8 bytes up to and including itself, so it is 44 - 8 = 36 more
    // than the data size. The spare bytes stay out of it, as they do out of the size at offset 40.
    QCOMPARE(Le32(h + 4), dataSize + 36);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(h + 8), 4), QByteArray("WAVE"));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(h + 12), 4), QByteArray("fmt "));
    QCOMPARE(Le32(h + 16), 16u);
    // Format tag 1 is plain PCM, and the 1 after it is the channel count: the tone is mono, which
    // is why the alignment equals the bytes of one sample.
    QCOMPARE(Le16(h + 20), 1);
    QCOMPARE(Le16(h + 22), 1);
    QCOMPARE(Le32(h + 24), rate);
    QCOMPARE(Le32(h + 28), bytesPerSecond);
    QCOMPARE(int(Le16(h + 32)), align);
    QCOMPARE(int(Le16(h + 34)), bits);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(h + 36), 4), QByteArray("data"));
    QCOMPARE(Le32(h + 40), dataSize);
}

// Period n ends at the whole part of n * rate / frequency, so the fraction builds up and now and
// then makes a period one sample longer. Rounding every period by itself would give equal lengths
// and let the pitch drift.
void TestToneSynth::periodLengths_data()
{
    QTest::addColumn<int>("frequency");
    QTest::addColumn<TTSQuality>("quality");
    QTest::addColumn<QList<int>>("lengths");

    // 1000 Hz at 44100 needs 44.1 samples a period. The ninth ends at 396 (from 396.9) and the
    // tenth at 441, so the tenth has 45 samples and the nine before it 44.
    QList<int> at44100;
    for (int n = 1; n <= 20; ++n)
        at44100 << (n % 10 == 0 ? 45 : 44);
    QTest::newRow("1000 Hz at 44100: every tenth period is 45 samples") << 1000 << tsLoQ << at44100;
    QTest::newRow("1000 Hz at 96000: every period is 96 samples")
        << 1000 << tsHiQ << Repeat(96, 20);
    // 96000 / 440 is 218.18. Five periods end at 1090 (from 1090.9) and six at 1309 (from
    // 1309.09), which makes the sixth 219 long.
    QTest::newRow("440 Hz at 96000: the 6th, 11th, 17th, 22nd periods are 219 samples")
        << 440 << tsHiQ
        << (Repeat(218, 5) << 219 << Repeat(218, 4) << 219 << Repeat(218, 5) << 219
                           << Repeat(218, 4) << 219 << 218);
    // 44100 / 20000 is 2.205. Four periods end at 8 (from 8.82) and five at 11 (from 11.025), so
    // the fifth has 3 samples.
    QTest::newRow("20000 Hz at 44100: every fifth period is 3 samples")
        << 20000 << tsLoQ << (Repeat(2, 4) << 3 << Repeat(2, 4) << 3 << Repeat(2, 4) << 3);
}

void TestToneSynth::periodLengths()
{
    QFETCH(int, frequency);
    QFETCH(TTSQuality, quality);
    QFETCH(QList<int>, lengths);

    // An 8-bit sawtooth is 0 only on the first sample of every period.
    TestServices services;
    TToneSynth synth;
    Configure(synth, std::int16_t(frequency), 1000, tsSawtooth, ts8Bit, quality);
    QVERIFY(synth.Prepare());
    QList<int> found;
    std::size_t start = 0;
    // The scan starts at 1 because sample 0 is the opening zero of the first period. It ends at
    // the data's end or once enough lengths are found; too few periods leave a shorter list, which
    // fails the comparison.
    for (std::size_t i = 1; i < synth.DataSize() && found.size() < lengths.size(); ++i) {
        if (Sample(synth, i) == 0) {
            // A length is recorded when the next period opens, so a period cut off by the end of
            // the tone is not counted.
            found << int(i - start);
            start = i;
        }
    }
    QCOMPARE(found, lengths);
}

// The indices and values columns are parallel: value k belongs to sample index k of the same row.
// The indices count samples from the start of the tone, at both resolutions.
void TestToneSynth::samples_data()
{
    QTest::addColumn<TTSWave>("wave");
    QTest::addColumn<TTSResolution>("resolution");
    QTest::addColumn<TTSQuality>("quality");
    QTest::addColumn<int>("frequency");
    QTest::addColumn<QList<int>>("indices");
    QTest::addColumn<QList<int>>("values");

    // The listed values equal the whole part of 127.5 * (1 + sin(2 pi j / 44)), with j the
    // position in the period. For j = 1 that is 127.5 * 1.1423 = 145.6, so 145; for j = 11 the
    // sine is 1 and gives 255. The divisor is the whole length 44 of the first period, not 44.1.
    QTest::newRow("8-bit sine 1000 Hz: first samples, top at j = 11")
        << tsSine << ts8Bit << tsLoQ << 1000 << (Range(0, 5) << 11)
        << QList<int>{127, 145, 163, 180, 196, 210, 255};
    // Sample 440 is position 44 of the period that opened at 396. A full turn has passed there, so
    // it repeats the middle value 127 just before sample 441 opens the next period with 127.
    QTest::newRow("8-bit sine 1000 Hz: two samples of 127 at the end of a 45-sample period")
        << tsSine << ts8Bit << tsLoQ << 1000 << QList<int>{440, 441} << QList<int>{127, 127};
    // At 16 bits the values equal the whole part of 32767 * sin(2 pi j / 218): j = 1 gives 944.3,
    // stored as 944.
    QTest::newRow("16-bit sine 440 Hz at 96000: first samples")
        << tsSine << ts16Bit << tsHiQ << 440 << Range(0, 3) << QList<int>{0, 944, 1887, 2829};
    QTest::newRow("8-bit square 1000 Hz: 22 low then 22 high")
        << tsSquare << ts8Bit << tsLoQ << 1000 << Range(0, 44)
        << (Repeat(0, 22) << Repeat(255, 22) << 0);
    // The low part keeps half of the first period's length, 44 / 2 = 22, so the extra sample of a
    // long period goes to the high part.
    QTest::newRow("8-bit square 1000 Hz: the 45-sample period is 22 low then 23 high")
        << tsSquare << ts8Bit << tsLoQ << 1000 << Range(396, 441)
        << (Repeat(0, 22) << Repeat(255, 23) << 0);
    // Periods open at samples 0, 2, 4, 6, 8 and 11. The one from 8 to 10 is the long one: one
    // floor sample and two tops.
    QTest::newRow("16-bit square 20000 Hz at 44100: floor and top, two tops in long periods")
        << tsSquare << ts16Bit << tsLoQ << 20000 << Range(0, 12)
        << QList<int>{-32767, 32767,  -32767, 32767, -32767, 32767, -32767,
                      32767,  -32767, 32767,  32767, -32767, 32767};
    // The rise takes 22 steps of 255 / 22 = 11.59, cut to whole numbers: 11.59, 23.18 and 34.77
    // are stored as 11, 23 and 34. On the way down, position 43 is one step above the floor, so
    // 11.
    QTest::newRow("8-bit triangle 1000 Hz: rise, top at j = 22, fall to 11, then 0")
        << tsTriangle << ts8Bit << tsLoQ << 1000 << QList<int>{0, 1, 2, 3, 22, 43, 44}
        << QList<int>{0, 11, 23, 34, 255, 11, 0};
    QTest::newRow("8-bit triangle 1000 Hz: a 45-sample period falls to 0, then 0 again")
        << tsTriangle << ts8Bit << tsLoQ << 1000 << QList<int>{396, 418, 439, 440, 441}
        << QList<int>{0, 255, 11, 0, 0};
    QTest::newRow("16-bit triangle 1000 Hz: floor, middle, top")
        << tsTriangle << ts16Bit << tsLoQ << 1000 << QList<int>{0, 11, 22, 44}
        << QList<int>{-32767, 0, 32767, -32767};
    // The period is 43.2 samples, so the first has 43 and a rise of 21 steps of 255 / 21 = 12.14.
    // The fifth, samples 172 to 215, has 44 and climbs 22 steps: 267 at sample 194, which must be
    // held at 255. Stored in a byte without the limit, it would wrap to 11.
    QTest::newRow("8-bit triangle 1020 Hz: the overshoot in the first 44-sample period is 255")
        << tsTriangle << ts8Bit << tsLoQ << 1020 << QList<int>{0, 43, 172, 194, 216}
        << QList<int>{0, 0, 0, 255, 0};
    // Here the 22 steps of 65534 / 21 lead from -32767 to about 35888, beyond a signed word;
    // without the limit it would come out negative.
    QTest::newRow("16-bit triangle 1020 Hz: the overshoot is held at 32767")
        << tsTriangle << ts16Bit << tsLoQ << 1020 << QList<int>{0, 194}
        << QList<int>{-32767, 32767};
    // Samples 43 and 439 are both position 43 of their periods and agree at 249. Position 44
    // exists in the 45-sample periods alone, which is where 254 appears.
    QTest::newRow("8-bit sawtooth 1000 Hz: 0, 5, 11, 17 up to 249, 254 in long periods")
        << tsSawtooth << ts8Bit << tsLoQ << 1000 << QList<int>{0, 1, 2, 3, 43, 44, 439, 440, 441}
        << QList<int>{0, 5, 11, 17, 249, 0, 249, 254, 0};
}

void TestToneSynth::samples()
{
    QFETCH(TTSWave, wave);
    QFETCH(TTSResolution, resolution);
    QFETCH(TTSQuality, quality);
    QFETCH(int, frequency);
    QFETCH(QList<int>, indices);
    QFETCH(QList<int>, values);
    // Keeps a row with a forgotten index or value from being mistaken for a wrong sample.
    QCOMPARE(indices.size(), values.size());

    TestServices services;
    TToneSynth synth;
    Configure(synth, std::int16_t(frequency), 1000, wave, resolution, quality);
    QVERIFY(synth.Prepare());
    QList<int> got;
    for (int index : indices)
        got << Sample(synth, std::size_t(index));
    QCOMPARE(got, values);
}

void TestToneSynth::sixteenBitEncoding()
{
    TestServices services;
    TToneSynth synth;
    Configure(synth, 1000, 100, tsSquare, ts16Bit, tsLoQ);
    QVERIFY(synth.Prepare());
    const std::uint8_t *data = synth.WaveImage() + 44;
    // The floor -32767 is 01 80, the top 32767 is FF 7F.
    QCOMPARE(data[0], 0x01);
    // Low byte first: -32767 is 0x8001 in two's complement.
    QCOMPARE(data[1], 0x80);
    // Sample 22 is the first high one in a 44-sample period, and at two bytes a sample it starts
    // at data byte 44.
    QCOMPARE(data[2 * 22], 0xFF);
    QCOMPARE(data[2 * 22 + 1], 0x7F);

    // A negative sine sample is stored in two's complement.
    Configure(synth, 1000, 100, tsSine, ts16Bit, tsHiQ);
    QVERIFY(synth.Prepare());
    const std::int32_t v = Sample(synth, 72); // three quarters into a 96-sample period
    QCOMPARE(v, -32767);
    // The image was built again since data was last set, so the pointer has to be fetched anew.
    // Sample 72 starts at byte 144.
    data = synth.WaveImage() + 44;
    QCOMPARE(data[144], 0x01);
    QCOMPARE(data[145], 0x80);
}

// An odd data size splits the last 16-bit sample: 55 ms hold 2425.5 samples, so the word of sample
// 2425 begins inside the data and ends behind it. The spare bytes give that write room inside the
// buffer.
void TestToneSynth::oddSixteenBitSize()
{
    TestServices services;
    TToneSynth synth;
    Configure(synth, 1000, 55, tsSquare, ts16Bit, tsLoQ);
    QVERIFY(synth.Prepare());
    QCOMPARE(synth.DataSize(), 4851u);
    const std::uint8_t *image = synth.WaveImage();
    QCOMPARE(Le32(image + 4), 4887u);
    // Sample 2425 opens the 56th period (periods end at Trunc(44.1 n)): the floor, 01 80.
    // Its low byte is the last data byte, its high byte the first spare byte.
    QCOMPARE(image[44 + 4850], 0x01);
    QCOMPARE(image[44 + 4851], 0x80);
    // The other spare bytes stay zero: the build writes one byte past the data here and no more.
    QCOMPARE(image[44 + 4852], 0x00);
    QCOMPARE(image[44 + 4853], 0x00);
    QCOMPARE(image[44 + 4854], 0x00);
    QCOMPARE(synth.WaveImageSize(), std::size_t(44 + 4851 + 4));
}

// The rows aim at the places where a quick way of placing periods could part from the reference:
// the ends of the frequency range, the longest durations, where small errors have the most periods
// to build up, odd sizes and fractional period lengths.
void TestToneSynth::fastPathMatchesReference_data()
{
    QTest::addColumn<int>("frequency");
    QTest::addColumn<int>("duration");
    QTest::addColumn<TTSResolution>("resolution");
    QTest::addColumn<TTSQuality>("quality");

    struct Case
    {
        const char *name;
        int frequency;
        int duration;
        TTSResolution resolution;
        TTSQuality quality;
    };
    // Some rows in numbers: 441 Hz at 44100 has periods of exactly 100 samples, and 10 ms hold
    // four of them and 41 samples of a fifth. 3005 ms at 16 bits and 44100 make 265041 bytes, an
    // odd size on a tone of many periods. 1020 Hz returns to the triangle whose long periods climb
    // past the top, here over a whole second.
    const Case cases[] = {
        {"1000 Hz, 8 bit, 44100, 1 s", 1000, 1000, ts8Bit, tsLoQ},
        {"440 Hz, 16 bit, 96000, largest image", 440, 32767, ts16Bit, tsHiQ},
        {"20000 Hz, 16 bit, 44100, longest, odd size", 20000, 32767, ts16Bit, tsLoQ},
        {"20000 Hz, 16 bit, 96000, longest", 20000, 32767, ts16Bit, tsHiQ},
        {"19997 Hz, 8 bit, 96000, longest", 19997, 32767, ts8Bit, tsHiQ},
        {"20 Hz, 8 bit, 96000, longest", 20, 32767, ts8Bit, tsHiQ},
        {"21 Hz, 16 bit, 96000, 5 s", 21, 5000, ts16Bit, tsHiQ},
        {"1020 Hz, 8 bit, 44100: triangle overshoot case", 1020, 1000, ts8Bit, tsLoQ},
        {"1020 Hz, 16 bit, 44100, 55 ms, odd size", 1020, 55, ts16Bit, tsLoQ},
        {"7919 Hz, 16 bit, 44100, 3 s", 7919, 3005, ts16Bit, tsLoQ},
        {"3001 Hz, 16 bit, 96000, 10 s", 3001, 10000, ts16Bit, tsHiQ},
        {"12345 Hz, 8 bit, 44100, longest", 12345, 32767, ts8Bit, tsLoQ},
        {"441 Hz, 8 bit, 44100, 10 ms", 441, 10, ts8Bit, tsLoQ},
        // Here n x P lies just below a whole number and rounds up to it in extended precision.
        {"13409 Hz, 8 bit, 44100, longest: rounded products", 13409, 32767, ts8Bit, tsLoQ},
        {"9323 Hz, 16 bit, 96000, longest: rounded products", 9323, 32767, ts16Bit, tsHiQ},
        {"15011 Hz, 8 bit, 96000, longest: some products rounded, some not", 15011, 32767, ts8Bit,
         tsHiQ},
    };
    for (const Case &c : cases)
        QTest::newRow(c.name) << c.frequency << c.duration << c.resolution << c.quality;
}

void TestToneSynth::fastPathMatchesReference()
{
    QFETCH(int, frequency);
    QFETCH(int, duration);
    QFETCH(TTSResolution, resolution);
    QFETCH(TTSQuality, quality);

    TestServices services;
    TToneSynth synth;
    // One synth serves all four waveforms in turn, so bytes left over from the previous shape
    // would show as a difference. Noise stays out, since its samples are drawn at random.
    for (TTSWave wave : {tsSine, tsSquare, tsTriangle, tsSawtooth}) {
        Configure(synth, std::int16_t(frequency), std::int16_t(duration), wave, resolution,
                  quality);
        QVERIFY(synth.Prepare());
        const std::vector<std::uint8_t> expected = ReferenceWaveImage(
            std::int16_t(frequency), std::int16_t(duration), wave, resolution, quality);
        // Has to come before the byte comparison, which takes its length from expected alone and
        // would otherwise read past a shorter image.
        QCOMPARE(synth.WaveImageSize(), expected.size());
        const auto mismatch =
            std::mismatch(expected.begin(), expected.end(), synth.WaveImage()).first;
        // The reported position counts from the start of the image; subtract 44 for the offset in
        // the data.
        QVERIFY2(mismatch == expected.end(), qPrintable(QString("waveform %1 differs at byte %2")
                                                            .arg(int(wave))
                                                            .arg(mismatch - expected.begin())));
    }
}

void TestToneSynth::sineAtEveryFrequency_data()
{
    QTest::addColumn<TTSResolution>("resolution");
    QTest::addColumn<TTSQuality>("quality");
    QTest::newRow("8 bit, 44100") << ts8Bit << tsLoQ;
    QTest::newRow("8 bit, 96000") << ts8Bit << tsHiQ;
    QTest::newRow("16 bit, 44100") << ts16Bit << tsLoQ;
    QTest::newRow("16 bit, 96000") << ts16Bit << tsHiQ;
}

void TestToneSynth::sineAtEveryFrequency()
{
    QFETCH(TTSResolution, resolution);
    QFETCH(TTSQuality, quality);

    // The sine's samples depend on the position in the period alone: two periods at every
    // frequency hold them all but the extra sample of the long periods.
    TestServices services;
    TToneSynth synth;
    for (int frequency = 20; frequency <= 20000; ++frequency) {
        // Whole milliseconds enough for two periods: 20 Hz needs 100 ms and gets 101. From 223 Hz
        // up the formula falls below 10, the shortest duration the synth keeps, and 10 is used.
        const int duration = std::max(10, 2000 / frequency + 1);
        Configure(synth, std::int16_t(frequency), std::int16_t(duration), tsSine, resolution,
                  quality);
        QVERIFY(synth.Prepare());
        // Two periods in bytes. The division comes before the factor for the sample width, so the
        // count is cut to whole samples: 20000 Hz at 44100 gives 88200 / 20000 = 4 samples, which
        // is 8 bytes at 16 bits. The explicit type is needed because DataSize and the product
        // differ in type.
        const std::int64_t bytes = std::min<std::int64_t>(
            synth.DataSize(),
            2 * (quality == tsHiQ ? 96000 : 44100) / frequency * (resolution == ts16Bit ? 2 : 1));
        const std::vector<std::uint8_t> expected = ReferenceWaveImage(
            std::int16_t(frequency), std::int16_t(duration), tsSine, resolution, quality, bytes);
        // Compares the header and the first two periods; what follows in the image is left to the
        // other tests.
        if (!std::equal(expected.begin(), expected.begin() + 44 + bytes, synth.WaveImage()))
            QFAIL(qPrintable(QString("%1 Hz differs").arg(frequency)));
    }
}

void TestToneSynth::triangleStaysInRange_data()
{
    QTest::addColumn<TTSResolution>("resolution");
    QTest::addColumn<TTSQuality>("quality");
    QTest::newRow("8 bit, 44100") << ts8Bit << tsLoQ;
    QTest::newRow("8 bit, 96000") << ts8Bit << tsHiQ;
    QTest::newRow("16 bit, 44100") << ts16Bit << tsLoQ;
    QTest::newRow("16 bit, 96000") << ts16Bit << tsHiQ;
}

void TestToneSynth::triangleStaysInRange()
{
    QFETCH(TTSResolution, resolution);
    QFETCH(TTSQuality, quality);

    // The step is sized for the first period; a longer period after an odd first one climbs
    // one step past the top. That sample is held at the top, so the triangle never jumps:
    // each sample is the floor (a period start) or within one step of the one before it.
    const int floorLevel = resolution == ts8Bit ? 0 : -32767;
    const int top = resolution == ts8Bit ? 255 : 32767;
    const int span = top - floorLevel;
    TestServices services;
    TToneSynth synth;
    int overshootPeriods = 0;
    // The step of 37 visits 541 frequencies and lands exactly on 20000, so both ends of the range
    // take part.
    for (int frequency = 20; frequency <= 20000; frequency += 37) {
        Configure(synth, std::int16_t(frequency), 200, tsTriangle, resolution, quality);
        QVERIFY(synth.Prepare());
        const double rate = quality == tsHiQ ? 96000.0 : 44100.0;
        // Repeats the synth's sizing: whole length of the first period, then half of it as the
        // number of rising steps. 1019 Hz at 44100 gives 43, then 21, so a step of 12.14 at 8
        // bits. The shortest first period is 2 samples, so the divisor is at least 1.
        const int first = int(rate / frequency);
        const double step = double(span) / (first / 2);
        const std::size_t count = synth.DataSize() / (resolution == ts8Bit ? 1 : 2);
        for (std::size_t i = 1; i < count; ++i) {
            const int v = Sample(synth, i);
            const int before = Sample(synth, i - 1);
            // Two tops in a row mean that the sample past the top was held there. In the 1019 Hz
            // case the fourth period runs from 129 to 172, and its samples 150 and 151 are both
            // 255.
            if (v == top && before == top)
                ++overshootPeriods;
            // The extra 1 allows for cutting to whole numbers: with a step of 12.14, steps 7 and 8
            // are 84.98 and 97.14, stored as 84 and 97, which is 13 apart. The floor is exempt
            // because a new period may drop to it from higher up.
            if (v != floorLevel && std::abs(v - before) > step + 1)
                QFAIL(qPrintable(QString("%1 Hz: sample %2 is %3 after %4")
                                     .arg(frequency)
                                     .arg(i)
                                     .arg(v)
                                     .arg(before)));
        }
    }
    // The sweep does meet the overshooting periods (two top samples in a row).
    QVERIFY(overshootPeriods > 0);
}

// The 16-bit bound is 65535 and not 65536, so the word FFFF is left out. The highest draw, 65534,
// is the word FFFE and reads as -2 when signed.
void TestToneSynth::noiseDrawsFromSharedGenerator_data()
{
    QTest::addColumn<TTSResolution>("resolution");
    QTest::addColumn<quint32>("bound");
    QTest::addColumn<int>("highestSample");
    QTest::newRow("8 bit: 0 to 255") << ts8Bit << 256u << 255;
    QTest::newRow("16 bit: 0 to 65534, the highest stored as -2") << ts16Bit << 65535u << -2;
}

void TestToneSynth::noiseDrawsFromSharedGenerator()
{
    QFETCH(TTSResolution, resolution);
    QFETCH(quint32, bound);
    QFETCH(int, highestSample);

    TestServices services;
    FixedRandom random;
    // Larger than either bound, so each draw returns the highest value the synth allowed and
    // Sample shows where that value ends up.
    random.m_value = 0xFFFFFFFFu;
    // Replaces the generator that TestServices supplied. It has to happen before Prepare, where
    // the samples are drawn, and the object must outlive its use by the synth.
    platform::services().random = &random;
    TToneSynth synth;
    Configure(synth, 1000, 100, tsNoise, resolution, tsLoQ);
    QVERIFY(synth.Prepare());
    const std::size_t count = 4410; // 100 ms at 44100
    // One draw per sample at both widths: the 16-bit tone has 8820 data bytes but still makes 4410
    // draws.
    QCOMPARE(random.m_draws, std::uint64_t(count));
    QCOMPARE(random.m_lastBound, bound);
    QCOMPARE(Sample(synth, 0), highestSample);
    QCOMPARE(Sample(synth, count - 1), highestSample);
}

// The durations make a gap by chance practically impossible. At 96000, one second gives 96000
// samples for 256 values, about 375 apiece. 65535 values need the longest tone, whose 3145632
// samples still come to about 48 apiece.
void TestToneSynth::noiseCoversRange_data()
{
    QTest::addColumn<TTSResolution>("resolution");
    QTest::addColumn<int>("duration");
    QTest::newRow("8 bit covers 0 to 255") << ts8Bit << 1000;
    QTest::newRow("16 bit covers every word but FFFF") << ts16Bit << 32767;
}

void TestToneSynth::noiseCoversRange()
{
    QFETCH(TTSResolution, resolution);
    QFETCH(int, duration);

    TestServices services;
    TToneSynth synth;
    Configure(synth, 440, std::int16_t(duration), tsNoise, resolution, tsHiQ);
    QVERIFY(synth.Prepare());
    const std::uint8_t *data = synth.WaveImage() + 44;
    // The 16-bit table has a slot for FFFF too, so a stray draw would be counted and reported
    // instead of written out of bounds.
    std::vector<std::uint32_t> seen(resolution == ts8Bit ? 256 : 65536, 0);
    if (resolution == ts8Bit) {
        for (std::size_t i = 0; i < synth.DataSize(); ++i)
            ++seen[data[i]];
        QVERIFY(std::all_of(seen.begin(), seen.end(), [](std::uint32_t c) { return c > 0; }));
    } else {
        // Counts whole words: the condition i + 1 < DataSize keeps the second byte of each pair
        // inside the data.
        for (std::size_t i = 0; i + 1 < synth.DataSize(); i += 2)
            ++seen[Le16(data + i)];
        QCOMPARE(seen[0xFFFF], 0u);
        // Leaves out the last slot, FFFF, which the line before requires to be empty.
        QVERIFY(std::all_of(seen.begin(), seen.end() - 1, [](std::uint32_t c) { return c > 0; }));
    }
}

void TestToneSynth::rebuildIdenticalExceptNoise()
{
    TestServices services;
    TToneSynth synth;
    for (TTSWave wave : {tsSine, tsSquare, tsTriangle, tsSawtooth, tsNoise}) {
        Configure(synth, 523, 300, wave, ts16Bit, tsLoQ);
        QVERIFY(synth.Prepare());
        // A copy is needed because the second Prepare builds into the synth's own image and the
        // first bytes would be gone.
        const std::vector<std::uint8_t> first(synth.WaveImage(),
                                              synth.WaveImage() + synth.WaveImageSize());
        QVERIFY(synth.Prepare());
        const bool same = std::equal(first.begin(), first.end(), synth.WaveImage());
        // The four periodic shapes must repeat exactly. Noise must not: both builds draw on from
        // one running generator, so a build that restarted it from a fixed seed would fail here.
        QCOMPARE(same, wave != tsNoise);
    }
}

// Column builds holds 1 for a step that must generate samples and 0 for one that must not. The
// rows fix three rules: a setter for the plain tone makes both Play and PlayADSR build, an
// envelope setter concerns PlayADSR alone, and volume or Stop concerns neither.
void TestToneSynth::buildFlags_data()
{
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QList<int>>("builds");

    QTest::newRow("the first Play builds, the second plays the same image")
        << QStringList{"Play", "Play"} << QList<int>{1, 0};
    QTest::newRow("Frequency set to its own value makes Play build")
        << QStringList{"Play", "Frequency", "Play"} << QList<int>{1, 0, 1};
    QTest::newRow("Duration set to its own value makes Play build")
        << QStringList{"Play", "Duration", "Play"} << QList<int>{1, 0, 1};
    QTest::newRow("Waveform set to its own value makes Play build")
        << QStringList{"Play", "Waveform", "Play"} << QList<int>{1, 0, 1};
    QTest::newRow("Resolution set to its own value makes Play build")
        << QStringList{"Play", "Resolution", "Play"} << QList<int>{1, 0, 1};
    QTest::newRow("Quality set to its own value makes Play build")
        << QStringList{"Play", "Quality", "Play"} << QList<int>{1, 0, 1};
    QTest::newRow("an envelope setter leaves the plain image to Play")
        << QStringList{"Play", "Attack", "Play"} << QList<int>{1, 0, 0};
    QTest::newRow("volume, Async, Loop and Stop leave the image")
        << QStringList{"Play", "LeftVolume", "RightVolume", "Stop", "Play"}
        << QList<int>{1, 0, 0, 0, 0};
    // The plain and the shaped tone share one image, so making one uses up the other and a switch
    // between them costs a build even when no setting has changed.
    QTest::newRow("Play, PlayADSR, Play: each builds anew")
        << QStringList{"Play", "PlayADSR", "Play"} << QList<int>{1, 1, 1};
    QTest::newRow("the second PlayADSR plays the same image")
        << QStringList{"PlayADSR", "PlayADSR"} << QList<int>{1, 0};
    QTest::newRow("Sustain set to its own value makes PlayADSR build")
        << QStringList{"PlayADSR", "Sustain", "PlayADSR"} << QList<int>{1, 0, 1};
    QTest::newRow("Decay and Release make PlayADSR build")
        << QStringList{"PlayADSR", "Decay", "PlayADSR", "Release", "PlayADSR"}
        << QList<int>{1, 0, 1, 0, 1};
    QTest::newRow("Frequency makes PlayADSR build")
        << QStringList{"PlayADSR", "Frequency", "PlayADSR"} << QList<int>{1, 0, 1};
    // Prepare builds unconditionally, as its second call shows, and leaves an image that Play
    // accepts as current.
    QTest::newRow("Prepare builds whatever the flags say and serves Play")
        << QStringList{"Play", "Prepare", "Play", "Prepare"} << QList<int>{1, 1, 0, 1};
    QTest::newRow("PrepareADSR serves PlayADSR, not Play")
        << QStringList{"PrepareADSR", "PlayADSR", "Play"} << QList<int>{1, 0, 1};
}

void TestToneSynth::buildFlags()
{
    QFETCH(QStringList, actions);
    QFETCH(QList<int>, builds);
    QCOMPARE(actions.size(), builds.size());

    // A noise tone draws one number per sample, so a build shows in the draw count.
    TestServices services;
    FixedRandom random;
    platform::services().random = &random;
    TToneSynth synth;
    // Synchronous play, so each Play has finished before the next step starts and the table tests
    // the build flags alone.
    synth.SetAsync(false);
    Configure(synth, 1000, 10, tsNoise, ts8Bit, tsLoQ);
    int plays = 0;
    for (int i = 0; i < actions.size(); ++i) {
        // Taken afresh at each step. A build of this tone, 10 ms at 44100, makes 441 draws, while
        // a step that reuses the image makes none.
        const std::uint64_t before = random.m_draws;
        const QString &a = actions[i];
        if (a == "Play") {
            synth.Play();
            ++plays;
        } else if (a == "PlayADSR") {
            synth.PlayADSR();
            ++plays;
        } else if (a == "Prepare") {
            QVERIFY(synth.Prepare());
        } else if (a == "PrepareADSR") {
            QVERIFY(synth.PrepareADSR());
        } else if (a == "Frequency") {
            // Writes back the value just read, here and in the setters below: the mark is set by
            // the call itself, not by a change of value.
            synth.SetFrequency(synth.Frequency());
        } else if (a == "Duration") {
            synth.SetDuration(synth.Duration());
        } else if (a == "Waveform") {
            synth.SetWaveform(synth.Waveform());
        } else if (a == "Resolution") {
            synth.SetResolution(synth.Resolution());
        } else if (a == "Quality") {
            synth.SetQuality(synth.Quality());
        } else if (a == "Attack") {
            synth.SetAttack(synth.Attack());
        } else if (a == "Decay") {
            synth.SetDecay(synth.Decay());
        } else if (a == "Sustain") {
            synth.SetSustain(synth.Sustain());
        } else if (a == "Release") {
            synth.SetRelease(synth.Release());
        } else if (a == "LeftVolume") {
            synth.SetLeftVolume(40);
        } else if (a == "RightVolume") {
            synth.SetRightVolume(60);
        } else if (a == "Stop") {
            synth.Stop();
        } else {
            // A misspelt action stops the test instead of passing as a step that builds nothing.
            QFAIL(qPrintable("unknown action " + a));
        }
        const int built = random.m_draws != before ? 1 : 0;
        QVERIFY2(built == builds[i], qPrintable(QString("step %1 (%2)").arg(i + 1).arg(a)));
    }
    // Every Play and PlayADSR reached the sound service, including those that reused an image.
    QCOMPARE(int(services.sound.m_played.size()), plays);
}

// Two things happen in order: the caller's int loses its upper 16 bits, then the setter clamps
// what is left. So 70000 does not become 20000: 70000 - 65536 = 4464 is within range and kept,
// while 40000 - 65536 = -25536 is raised to 20. Duration has no upper row that clamps, because
// 32767 is the largest value its type can hold.
void TestToneSynth::clamps_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<int>("value"); // a 32-bit caller's value; its low 16 bits pass
    QTest::addColumn<int>("stored");

    QTest::newRow("Frequency 10 -> 20") << "Frequency" << 10 << 20;
    QTest::newRow("Frequency 25000 -> 20000") << "Frequency" << 25000 << 20000;
    QTest::newRow("Frequency 40000 passes -25536 -> 20") << "Frequency" << 40000 << 20;
    QTest::newRow("Frequency 70000 passes 4464") << "Frequency" << 70000 << 4464;
    QTest::newRow("Frequency 20 and 20000 kept") << "Frequency" << 20 << 20;
    QTest::newRow("Frequency 20000 kept") << "Frequency" << 20000 << 20000;
    QTest::newRow("Duration 5 -> 10") << "Duration" << 5 << 10;
    QTest::newRow("Duration 32767 kept") << "Duration" << 32767 << 32767;
    QTest::newRow("Duration 32768 passes -32768 -> 10") << "Duration" << 32768 << 10;
    QTest::newRow("Sustain -3 -> 0") << "Sustain" << -3 << 0;
    QTest::newRow("Attack 101 -> 100") << "Attack" << 101 << 100;
    QTest::newRow("Decay 65636 passes 100") << "Decay" << 65636 << 100;
    QTest::newRow("Release -1 -> 0") << "Release" << -1 << 0;
    QTest::newRow("LeftVolume 250 -> 100") << "LeftVolume" << 250 << 100;
    QTest::newRow("RightVolume -20 -> 0") << "RightVolume" << -20 << 0;
}

void TestToneSynth::clamps()
{
    QFETCH(QString, property);
    QFETCH(int, value);
    QFETCH(int, stored);

    // Pairs a setter with its getter. These properties share the same two signatures, so one test
    // body serves them and a further property needs just a map entry.
    struct Property
    {
        void (TToneSynth::*set)(std::int16_t);
        std::int16_t (TToneSynth::*get)() const;
    };
    static const std::map<QString, Property> Properties{
        {"Frequency", {&TToneSynth::SetFrequency, &TToneSynth::Frequency}},
        {"Duration", {&TToneSynth::SetDuration, &TToneSynth::Duration}},
        {"Attack", {&TToneSynth::SetAttack, &TToneSynth::Attack}},
        {"Decay", {&TToneSynth::SetDecay, &TToneSynth::Decay}},
        {"Sustain", {&TToneSynth::SetSustain, &TToneSynth::Sustain}},
        {"Release", {&TToneSynth::SetRelease, &TToneSynth::Release}},
        {"LeftVolume", {&TToneSynth::SetLeftVolume, &TToneSynth::LeftVolume}},
        {"RightVolume", {&TToneSynth::SetRightVolume, &TToneSynth::RightVolume}},
    };
    const auto found = Properties.find(property);
    // Has to stop the test on an unknown name, since found is dereferenced below.
    QVERIFY2(found != Properties.end(), qPrintable("unknown property " + property));

    TestServices services;
    TToneSynth synth;
    (synth.*found->second.set)(std::int16_t(value));
    QCOMPARE(int((synth.*found->second.get)()), stored);
}

// Left sits in the low word and right in the high word, each as the whole part of percent * 65535
// / 100. 50 gives 32767.5, stored as 7FFF, and 1 gives 655.35, stored as 655.
void TestToneSynth::volumeWords_data()
{
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("right");
    QTest::addColumn<quint32>("word");
    QTest::newRow("50 and 100") << 50 << 100 << 0xFFFF7FFFu;
    QTest::newRow("100 and 100") << 100 << 100 << 0xFFFFFFFFu;
    QTest::newRow("0 and 0") << 0 << 0 << 0u;
    QTest::newRow("1 and 0: 655 in the low word") << 1 << 0 << 655u;
    QTest::newRow("0 and 1: 655 in the high word") << 0 << 1 << (655u << 16);
    QTest::newRow("100 and 50") << 100 << 50 << 0x7FFFFFFFu;
}

void TestToneSynth::volumeWords()
{
    QFETCH(int, left);
    QFETCH(int, right);
    QFETCH(quint32, word);

    TestServices services;
    TToneSynth synth;
    synth.SetLeftVolume(std::int16_t(left));
    synth.SetRightVolume(std::int16_t(right));
    // Nothing is playing, so both setters have already passed their value to the device.
    QCOMPARE(services.volume.m_volume, word);
    // Changes the device behind the synth's back. PresetVolume must then send the stored
    // percentages again rather than trust what it sent before.
    services.volume.m_volume = 0x12345678u;
    synth.PresetVolume();
    QCOMPARE(services.volume.m_volume, word);
}

// Column idleAfter tells whether the synth is idle once Play has returned: true for the
// synchronous row, false for the three others. Loop decides the mode whatever Async says.
void TestToneSynth::playModes_data()
{
    QTest::addColumn<bool>("async");
    QTest::addColumn<bool>("loop");
    QTest::addColumn<PlayMode>("mode");
    QTest::addColumn<bool>("idleAfter");

    QTest::newRow("synchronous") << false << false << PlayMode::Sync << true;
    QTest::newRow("Async") << true << false << PlayMode::Async << false;
    QTest::newRow("Loop without Async still plays asynchronously")
        << false << true << PlayMode::Loop << false;
    QTest::newRow("Loop wins over Async") << true << true << PlayMode::Loop << false;
}

void TestToneSynth::playModes()
{
    QFETCH(bool, async);
    QFETCH(bool, loop);
    QFETCH(PlayMode, mode);
    QFETCH(bool, idleAfter);

    TestServices services;
    TToneSynth synth;
    synth.SetAsync(async);
    synth.SetLoop(loop);
    synth.SetLeftVolume(50);
    synth.Play();
    QCOMPARE(int(services.sound.m_played.size()), 1);
    QCOMPARE(services.sound.m_played[0].mode, mode);
    // Left at 50 in the low word, with right still at its default of 100 in the high word.
    QCOMPARE(services.sound.m_played[0].volume, 0xFFFF7FFFu); // sent before the tone starts
    // The service receives the whole image, header and spare bytes included.
    QCOMPARE(services.sound.m_played[0].image.size(), synth.WaveImageSize());
    QCOMPARE(synth.Idle(), idleAfter);

    // A volume change reaches the device at once only when no asynchronous play runs.
    synth.SetLeftVolume(100);
    QCOMPARE(services.volume.m_volume, idleAfter ? 0xFFFFFFFFu : 0xFFFF7FFFu);
    // Sends the stored volume even while a tone runs, which the setter in the asynchronous rows
    // did not do.
    synth.PresetVolume();
    QCOMPARE(services.volume.m_volume, 0xFFFFFFFFu);

    synth.Stop();
    QVERIFY(synth.Idle());
    // After Stop the setter reaches the device directly again in every row: left 100 in the low
    // word, right 0 in the high word.
    synth.SetRightVolume(0);
    QCOMPARE(services.volume.m_volume, 0x0000FFFFu);

    // The next play carries a volume stored while the previous one ran.
    synth.Play();
    synth.SetRightVolume(100);
    synth.Play();
    // In the synchronous row the setter has already sent this volume; in the others the last Play
    // sends it. Both ways the tone starts with both channels full.
    QCOMPARE(services.sound.m_played.back().volume, 0xFFFFFFFFu);
}

void TestToneSynth::stopWithNothingPlaying()
{
    TestServices services;
    TToneSynth synth;
    synth.SetAsync(true);
    synth.Play();
    QVERIFY(!synth.Idle());
    // Taken after Play, so stop requests made while starting the tone do not count. Both Stop
    // calls must reach the service, the second one although the synth is idle by then.
    const int stopsBefore = services.sound.m_stops;
    synth.Stop();
    synth.Stop();
    QVERIFY(synth.Idle());
    QCOMPARE(services.sound.m_stops, stopsBefore + 2);
    QCOMPARE(int(services.sound.m_played.size()), 1);
}

void TestToneSynth::volumeWhileLoading()
{
    // Stored volumes read in while loading reach the device at once, even while an
    // asynchronous play runs.
    TestServices services;
    TToneSynth synth;
    synth.SetAsync(true);
    synth.Play();
    QVERIFY(!synth.Idle());
    synth.SetLoading(true);
    synth.SetLeftVolume(50);
    QCOMPARE(services.volume.m_volume, 0xFFFF7FFFu);
    synth.SetLoading(false);
    // With loading switched off the running tone holds the change back. Had it been sent, the
    // device would read 7FFF7FFF.
    synth.SetRightVolume(50);
    QCOMPARE(services.volume.m_volume, 0xFFFF7FFFu);
}

void TestToneSynth::instancesSaveAndRestoreVolume()
{
    TestServices services;
    services.volume.m_volume = 0x12345678u;
    // Holds only if the tests before this one have destroyed their synths; one left over would
    // keep the count up and prevent the save below.
    QCOMPARE(TToneSynth::InstanceCount, 0);
    auto first = std::make_unique<TToneSynth>();
    QCOMPARE(TToneSynth::InstanceCount, 1);
    QCOMPARE(TToneSynth::SavedVolume, 0x12345678u);
    QCOMPARE(services.volume.m_volume, 0xFFFFFFFFu); // the defaults: full on both channels

    first->SetLeftVolume(30);
    const std::uint32_t inForce = services.volume.m_volume;
    // The length of the history shows any write at all, even one that repeats the current value,
    // which comparing the volume alone would not reveal.
    const std::size_t changes = services.volume.m_history.size();
    auto second = std::make_unique<TToneSynth>();
    QCOMPARE(TToneSynth::InstanceCount, 2);
    // The second instance must not save: the device now holds the first one's 30 percent,
    // FFFF4CCC, and saving that would lose the volume found at the start.
    QCOMPARE(TToneSynth::SavedVolume, 0x12345678u);
    second.reset();
    QCOMPARE(TToneSynth::InstanceCount, 1);
    // Neither creating nor destroying the second instance touched the device. The first instance
    // alone set the defaults, and restoring waits for the last one to go.
    QCOMPARE(services.volume.m_history.size(), changes);
    QCOMPARE(services.volume.m_volume, inForce);

    first.reset();
    QCOMPARE(TToneSynth::InstanceCount, 0);
    QCOMPARE(services.volume.m_volume, 0x12345678u);

    // A later first instance saves afresh.
    services.volume.m_volume = 0x00010002u;
    auto again = std::make_unique<TToneSynth>();
    QCOMPARE(TToneSynth::SavedVolume, 0x00010002u);
    again.reset();
    QCOMPARE(services.volume.m_volume, 0x00010002u);
}

// With separate channels the device word is saved unchanged. A mono device's value v is saved as v
// + (v << 16) in 32 bits: 0x1234 becomes 0x12341234, and 0xFFFF8000 + 0x80000000 overflows to
// 0x7FFF8000.
void TestToneSynth::savedVolumeEncoding_data()
{
    QTest::addColumn<quint32>("device");
    QTest::addColumn<bool>("leftRight");
    QTest::addColumn<quint32>("saved");
    QTest::newRow("left and right kept as they are") << 0xABCD1234u << true << 0xABCD1234u;
    QTest::newRow("mono: the level in both words") << 0x00001234u << false << 0x12341234u;
    QTest::newRow("mono rule adds the shifted value modulo 2^32")
        << 0xFFFF8000u << false << 0x7FFF8000u;
    QTest::newRow("mono zero") << 0u << false << 0u;
}

void TestToneSynth::savedVolumeEncoding()
{
    QFETCH(quint32, device);
    QFETCH(bool, leftRight);
    QFETCH(quint32, saved);

    TestServices services;
    services.volume.m_volume = device;
    // Set before the synth is created, because the first instance reads and encodes the volume in
    // its constructor.
    services.volume.m_leftRight = leftRight;
    {
        TToneSynth synth;
        QCOMPARE(TToneSynth::SavedVolume, saved);
    }
    // Checked after the inner block, whose end destroys the synth and so writes the saved value
    // back. A mono device gets the doubled word, not its original one.
    QCOMPARE(services.volume.m_volume, saved);
}

void TestToneSynth::worksWithoutSoundOrVolume()
{
    TestServices services;
    // Must be set before the synth is constructed, so that its constructor and destructor also run
    // without the services.
    platform::services().sound = nullptr;
    platform::services().volume = nullptr;
    {
        TToneSynth synth;
        QCOMPARE(TToneSynth::SavedVolume, 0u);
        synth.SetLeftVolume(10);
        synth.Play();
        synth.PlayADSR();
        synth.Stop();
        // Building needs no sound device: Play stays silent, yet the image can still be made and
        // read.
        QVERIFY(synth.Prepare());
        QVERIFY(synth.WaveImage() != nullptr);
    }
    QVERIFY(services.volume.m_history.empty());
    QVERIFY(services.sound.m_played.empty());
}

void TestToneSynth::allocationFailure()
{
    TestServices services;
    TToneSynth synth;
    synth.SetAsync(false);
    // Starts from a good image with its flags cleared. SetFrequency then marks it stale, so the
    // failure below strikes a rebuild.
    QVERIFY(synth.Prepare());
    synth.SetFrequency(1000);

    // The 1 covers a single allocation: the build in the next Play fails and the one after it
    // succeeds.
    TToneSynth::FailAllocationsForTesting(1);
    synth.Play(); // no memory: no sound, no error
    QVERIFY(services.sound.m_played.empty());
    // The old image is gone as well: a failed rebuild does not fall back on the previous tone.
    QVERIFY(synth.WaveImage() == nullptr);
    QCOMPARE(synth.WaveImageSize(), std::size_t(0));
    QVERIFY(synth.WaveChanged());
    QVERIFY(synth.EnvelopeStale());
    // Prepare cleared this flag earlier and the failure does not set it, so the next attempt rests
    // on WaveChanged alone.
    QVERIFY(!synth.PlainStale());

    // The flags still ask for a build, so the next Play tries again.
    synth.Play();
    QCOMPARE(int(services.sound.m_played.size()), 1);
    QVERIFY(!synth.WaveChanged());
    // The default 100 ms at 16 bits and 96000: 192000 * 100 / 1000 = 19200 bytes.
    QCOMPARE(services.sound.m_played[0].dataSize, 19200u);

    TToneSynth::FailAllocationsForTesting(1);
    synth.SetAttack(0);
    synth.PlayADSR();
    QCOMPARE(int(services.sound.m_played.size()), 1);
    // The shaped build failed and its flag stays set, which is what makes the next PlayADSR try
    // again and succeed.
    QVERIFY(synth.EnvelopeStale());
    QVERIFY(!synth.PlainStale());
    synth.PlayADSR();
    QCOMPARE(int(services.sound.m_played.size()), 2);
}

// Prepare differs from Play here. After a failure inside Play the flags keep asking for a build;
// Prepare clears them even when it fails, so its return value is the caller's sign that there is
// no image.
void TestToneSynth::failedPrepareLeavesCleanFlags()
{
    TestServices services;
    TToneSynth synth;
    synth.SetAsync(false);
    synth.Play();
    QCOMPARE(int(services.sound.m_played.size()), 1);

    // A failed Prepare leaves no image and clean flags: Play plays nothing until a setter
    // marks the image stale.
    TToneSynth::FailAllocationsForTesting(1);
    QVERIFY(!synth.Prepare());
    QVERIFY(!synth.WaveChanged());
    QVERIFY(!synth.PlainStale());
    synth.Play();
    QCOMPARE(int(services.sound.m_played.size()), 1);
    // Writing back the same duration is enough to mark the image stale and let Play build again.
    synth.SetDuration(synth.Duration());
    synth.Play();
    QCOMPARE(int(services.sound.m_played.size()), 2);
}

// The columns run attack, decay, sustain, release, while the row names with slashes list attack,
// decay and release. Those three are shares of the tone's length in percent; sustain is a level.
// Bytes lie around the silent value 128, so a sustain of 50 turns 127 into 63 and the byte into
// 191. Attack 10 ends at 10 percent of 4410, index 441.
void TestToneSynth::envelope_data()
{
    QTest::addColumn<int>("attack");
    QTest::addColumn<int>("decay");
    QTest::addColumn<int>("sustain");
    QTest::addColumn<int>("release");
    QTest::addColumn<QList<int>>("indices");
    QTest::addColumn<QList<int>>("bytes");

    // 8 bits at 44100, Duration 100 (N = 4410), every data byte 255 (v = 127) before shaping.
    QTest::newRow("defaults: attack 0-441, decay 442-1324, sustain 1325-3089, release to 4410")
        << 10 << 20 << 50 << 30 << QList<int>{0, 441, 442, 1324, 1325, 3089, 3090, 4409, 4410}
        << QList<int>{128, 255, 255, 192, 191, 191, 191, 128, 128};
    QTest::newRow("shares fill the tone: decay falls to silence, release silent")
        << 30 << 30 << 50 << 40 << QList<int>{0, 1323, 1324, 2647, 2648, 4409}
        << QList<int>{128, 255, 255, 128, 128, 128};
    // The shares add up to 120 and are scaled to 100, so each becomes 50 and the attack ends at
    // 2205, half of 4410.
    QTest::newRow("60/60/0 normalised to 50/50/0: attack 0-2205, decay from 2206")
        << 60 << 60 << 50 << 0 << QList<int>{0, 2205, 2206, 4409} << QList<int>{128, 255, 255, 129};
    // The shares add up to 180: 50 scales to 27.7 and 60 to 33.3, cut to 27 and 33, and release
    // takes the remaining 40. The attack then ends at 27 percent of 4410, index 1190, and the
    // decay at 60 percent, index 2646. No length is left for sustain, so the decay falls to
    // silence.
    QTest::newRow("50/60/70 normalised to 27/33/40, sustain forced to 0")
        << 50 << 60 << 40 << 70 << QList<int>{0, 1190, 1191, 2646, 2647, 4409}
        << QList<int>{128, 255, 255, 128, 128, 128};
    QTest::newRow("no phases, Sustain 0: silence")
        << 0 << 0 << 0 << 0 << QList<int>{0, 1, 2205, 4409} << QList<int>{128, 128, 128, 128};
    QTest::newRow("no phases, Sustain 100: unchanged")
        << 0 << 0 << 100 << 0 << QList<int>{0, 1, 2205, 4409} << QList<int>{255, 255, 255, 255};
    QTest::newRow("Attack 0: the decay starts at index 0 at full amplitude")
        << 0 << 20 << 50 << 30 << QList<int>{0, 882, 883} << QList<int>{255, 192, 191};
    QTest::newRow("Release 0: the tone ends at the sustain level")
        << 10 << 20 << 50 << 0 << QList<int>{1325, 4409} << QList<int>{191, 191};
}

void TestToneSynth::envelope()
{
    QFETCH(int, attack);
    QFETCH(int, decay);
    QFETCH(int, sustain);
    QFETCH(int, release);
    QFETCH(QList<int>, indices);
    QFETCH(QList<int>, bytes);
    QCOMPARE(indices.size(), bytes.size());

    TestServices services;
    FixedRandom random;
    // A constant input makes each output byte a direct reading of the gain at that index.
    random.m_value = 255; // a noise tone of constant 255 bytes
    platform::services().random = &random;
    TToneSynth synth;
    Configure(synth, 1000, 100, tsNoise, ts8Bit, tsLoQ);
    synth.SetAttack(std::int16_t(attack));
    synth.SetDecay(std::int16_t(decay));
    synth.SetSustain(std::int16_t(sustain));
    synth.SetRelease(std::int16_t(release));
    QVERIFY(synth.PrepareADSR());
    QCOMPARE(synth.DataSize(), 4410u);
    QVERIFY(!synth.EnvelopeStale());
    QVERIFY(!synth.WaveChanged());
    // Shaping was done in the shared image, so a plain tone has to be built again.
    QVERIFY(synth.PlainStale());
    QList<int> got;
    for (int index : indices)
        got << Sample(synth, std::size_t(index));
    QCOMPARE(got, bytes);
    QCOMPARE(synth.Attack(), std::int16_t(attack)); // shaping works on copies
    QCOMPARE(synth.Decay(), std::int16_t(decay));
    QCOMPARE(synth.Release(), std::int16_t(release));
    QCOMPARE(synth.Sustain(), std::int16_t(sustain));
}

void TestToneSynth::envelopeShape_data()
{
    QTest::addColumn<int>("attack");
    QTest::addColumn<int>("decay");
    QTest::addColumn<int>("sustain");
    QTest::addColumn<int>("release");
    QTest::addColumn<int>("spareByte");
    QTest::newRow("defaults: the sample after the data is shaped by the release")
        << 10 << 20 << 50 << 30 << 128;
    // The spare byte holds 0, which is v = -128. At the sustain gain of one half that becomes -64,
    // stored as 64. In the row above the release has faded to nothing by then, which gives 128.
    QTest::newRow("Release 0: the sustain runs to the sample after the data")
        << 10 << 20 << 50 << 0 << 64;
}

void TestToneSynth::envelopeShape()
{
    QFETCH(int, attack);
    QFETCH(int, decay);
    QFETCH(int, sustain);
    QFETCH(int, release);
    QFETCH(int, spareByte);

    TestServices services;
    FixedRandom random;
    random.m_value = 255;
    platform::services().random = &random;
    TToneSynth synth;
    Configure(synth, 1000, 100, tsNoise, ts8Bit, tsLoQ);
    synth.SetAttack(std::int16_t(attack));
    synth.SetDecay(std::int16_t(decay));
    synth.SetSustain(std::int16_t(sustain));
    synth.SetRelease(std::int16_t(release));
    QVERIFY(synth.PrepareADSR());

    // Attack rises, decay and release fall, never by more than one level a sample (the gain
    // steps are under 1/127); the sustain is flat.
    const int attackEnd = 441, decayEnd = 1324, sustainEnd = 3089;
    for (int i = 1; i < 4410; ++i) {
        const int d = Sample(synth, std::size_t(i)) - Sample(synth, std::size_t(i - 1));
        if (i <= attackEnd)
            QVERIFY2(d >= 0 && d <= 1, qPrintable(QString("attack at %1").arg(i)));
        else if (i <= decayEnd)
            QVERIFY2(d <= 0 && d >= -1, qPrintable(QString("decay at %1").arg(i)));
        else if (i <= sustainEnd || release == 0)
            QVERIFY2(i == decayEnd + 1 ? d == -1 : d == 0,
                     qPrintable(QString("sustain at %1").arg(i)));
        else
            QVERIFY2(d <= 0 && d >= -1, qPrintable(QString("release at %1").arg(i)));
    }
    // The sample at index N lies in the first spare byte (there v = 0 - 128 before shaping).
    QCOMPARE(int(synth.WaveImage()[44 + 4410]), spareByte);
    // Shaping reaches one sample past the data and stops; the next spare byte keeps its zero.
    QCOMPARE(int(synth.WaveImage()[44 + 4411]), 0);
}

void TestToneSynth::envelopeSixteenBit()
{
    TestServices services;
    FixedRandom random;
    // Below the 16-bit bound of 65535, so it passes unclamped and is the highest positive sample.
    random.m_value = 32767;
    platform::services().random = &random;
    TToneSynth synth;
    Configure(synth, 1000, 100, tsNoise, ts16Bit, tsLoQ); // Size 8820, N 4410
    QVERIFY(synth.PrepareADSR());
    QCOMPARE(Sample(synth, 0), 0);
    QCOMPARE(Sample(synth, 441), 32767);
    // Half of 32767 is 16383.5, cut to 16383. At 16 bits silence is 0, so the gain applies to the
    // sample itself without an offset.
    QCOMPARE(Sample(synth, 2000), 16383);
    QCOMPARE(Sample(synth, 4409), 12); // the release gain SL / T on the last whole sample
    QCOMPARE(Sample(synth, 4410), 0);  // the sample past the data, in the spare bytes

    // Silence at 16 bits is 0; and an odd size shapes the sample that reaches past the data.
    synth.SetSustain(0);
    synth.SetAttack(0);
    synth.SetDecay(0);
    synth.SetRelease(0);
    synth.SetDuration(55); // Size 4851, N 2425: sample 2425 is the last byte and a spare one
    QVERIFY(synth.PrepareADSR());
    // The upper end is included on purpose, to reach the split sample in bytes 4850 and 4851. An
    // unshaped sample would still show the constant 32767.
    for (std::size_t i = 0; i <= 2425; ++i)
        QCOMPARE(Sample(synth, i), 0);
}

// Supplies main with a QCoreApplication, so the tests run without a display. Qt Test calls each
// _data function ahead of its test and runs the test once per row.
QTEST_GUILESS_MAIN(TestToneSynth)
