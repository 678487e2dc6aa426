// Tones through the real player into the test sound server, checked in the recording of its
// sink: length, frequency, channel gains, looping, cutting off, and when a synchronous play
// returns. Also the player's reading of wave headers and its behaviour without a server.

#include "Analyser.h"

#include "platform/PulseSound.h"
#include "platform/Services.h"
#include "platform/SystemServices.h"
#include "tonesynth/ToneSynth.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtTest>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

namespace {

void putLe32(std::vector<std::uint8_t> &image, std::size_t at, std::uint32_t v)
{
    for (int k = 0; k < 4; ++k)
        image[at + std::size_t(k)] = std::uint8_t((v >> (8 * k)) & 0xFFu);
}

void putLe16(std::vector<std::uint8_t> &image, std::size_t at, std::uint16_t v)
{
    image[at] = std::uint8_t(v & 0xFFu);
    image[at + 1] = std::uint8_t(v >> 8);
}

double elapsedMs(Steady::time_point since)
{
    return std::chrono::duration<double, std::milli>(Steady::now() - since).count();
}

// Installs the player as the process's sound and volume service for the test's lifetime.
class PlayerServices
{
public:
    explicit PlayerServices(platform::PulseSound &player) : m_saved(platform::services())
    {
        platform::services().sound = &player;
        platform::services().volume = &player;
    }
    ~PlayerServices() { platform::services() = m_saved; }

private:
    platform::Services m_saved;
};

// Sends standard error to a file while it lives and hands back what was written.
class StderrCapture
{
public:
    StderrCapture()
    {
        m_file.open();
        std::fflush(stderr);
        m_saved = dup(STDERR_FILENO);
        dup2(m_file.handle(), STDERR_FILENO);
    }
    ~StderrCapture() { restore(); }
    QString text()
    {
        restore();
        m_file.seek(0);
        return QString::fromUtf8(m_file.readAll());
    }

private:
    void restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        dup2(m_saved, STDERR_FILENO);
        close(m_saved);
        m_saved = -1;
    }
    QTemporaryFile m_file;
    int m_saved = -1;
};

} // namespace

class TestTone : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void readsWaveHeaders_data();
    void readsWaveHeaders();
    void runsSilentlyWithoutServer();
    void analyserMeasuresKnownTones_data();
    void analyserMeasuresKnownTones();
    void analyserReadsWhatItWrote();

    void toneSoundsItsLengthAtItsFrequency_data();
    void toneSoundsItsLengthAtItsFrequency();
    void volumeWordsAreChannelGains_data();
    void volumeWordsAreChannelGains();
    void syncPlayReturnsAfterTheToneHasSounded();
    void gapsSoundAsLongAsTheyAreSlept();
    void platformSleepsSoundAsAsked_data();
    void platformSleepsSoundAsAsked();
    void loopRepeatsUntilStopped();
    void newPlayCutsOffLoop();
    void volumeChangeReachesLoopInProgress();
    void streamEndedByServerIsOpenedAgain();
    void restingStreamIsCorkedAndPlaysItsNextToneInFull();
    void restingStreamLetsGoOfTheSinksLatency();
    void toneAfterSilenceSoundsInFull_data();
    void toneAfterSilenceSoundsInFull();
    void syncPlayOnSuspendedSinkReturns();

private:
    bool hasServer() const;
    // The test script asks for the server: then a missing one is a failure, not a skip.
    static bool serverRequired();
    std::optional<e2e::Recording> record(const std::function<void()> &body);
    // The lengths of the tones heard while `tone` is played once, synchronously.
    std::vector<std::size_t> heardLengths(const std::vector<std::uint8_t> &tone);

    std::unique_ptr<platform::PulseSound> m_player;
    bool m_server = false;
};

void TestTone::initTestCase()
{
    m_server = e2e::soundServerReachable();
    if (m_server)
        m_player = std::make_unique<platform::PulseSound>();
}

void TestTone::cleanupTestCase()
{
    m_player.reset();
}

bool TestTone::hasServer() const
{
    return m_server && m_player && m_player->hasOutput();
}

bool TestTone::serverRequired()
{
    const QByteArray required = qgetenv("TIKTON_E2E_REQUIRED");
    return !required.isEmpty() && required != "0";
}

std::optional<e2e::Recording> TestTone::record(const std::function<void()> &body)
{
    QString error;
    std::optional<e2e::Recording> recording = e2e::recordSink(body, &error);
    if (!recording) {
        qWarning("recording failed: %s", qPrintable(error));
        return recording;
    }
    // For a look at what was heard: TIKTON_E2E_RECORDINGS names a folder to keep them in.
    const QString folder = qEnvironmentVariable("TIKTON_E2E_RECORDINGS");
    if (!folder.isEmpty()) {
        QString name = QString("%1 %2").arg(QTest::currentTestFunction(), QTest::currentDataTag());
        name.replace(QRegularExpression("[^A-Za-z0-9]+"), "-");
        e2e::writeWav(folder + '/' + name + ".wav", *recording);
    }
    return recording;
}

std::vector<std::size_t> TestTone::heardLengths(const std::vector<std::uint8_t> &tone)
{
    const std::optional<e2e::Recording> recording =
        record([&] { m_player->play(tone.data(), tone.size(), platform::PlayMode::Sync); });
    std::vector<std::size_t> lengths;
    if (recording) {
        for (const e2e::Segment &heard : e2e::findTones(recording->left, recording->rateHz))
            lengths.push_back(heard.length());
    }
    return lengths;
}

#define REQUIRE_SERVER()                                                                           \
    do {                                                                                           \
        if (!hasServer() && serverRequired())                                                      \
            QFAIL("TIKTON_E2E_REQUIRED is set, but no sound server answers");                      \
        if (!hasServer())                                                                          \
            QSKIP("no sound server answers (TIKTON_E2E_REQUIRED=1 makes this a failure)");         \
    } while (false)

void TestTone::readsWaveHeaders_data()
{
    QTest::addColumn<QByteArray>("image");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<quint32>("rateHz");
    QTest::addColumn<int>("bits");
    QTest::addColumn<qulonglong>("frames");

    const auto bytes = [](const std::vector<std::uint8_t> &v) {
        return QByteArray(reinterpret_cast<const char *>(v.data()), qsizetype(v.size()));
    };
    const std::vector<std::uint8_t> tone16 = e2e::sineImage(1000, 10, 44100, 16); // 441 frames
    const std::vector<std::uint8_t> tone8 = e2e::sineImage(1000, 10, 96000, 8);   // 960 frames

    QTest::newRow("16-bit 44100 Hz mono") << bytes(tone16) << true << 44100u << 16 << 441ull;
    QTest::newRow("8-bit 96000 Hz mono") << bytes(tone8) << true << 96000u << 8 << 960ull;

    std::vector<std::uint8_t> v = tone16;
    putLe32(v, 40, 100000);
    QTest::newRow("data size beyond the image is clipped to it")
        << bytes(v) << true << 44100u << 16 << 441ull;
    v = tone16;
    putLe32(v, 40, 881);
    v.resize(44 + 881 + 4); // the generator's spare bytes after an odd data block
    QTest::newRow("odd 16-bit data size plays whole samples only")
        << bytes(v) << true << 44100u << 16 << 440ull;
    v = tone16;
    v.resize(44);
    QTest::newRow("empty data chunk") << bytes(v) << true << 44100u << 16 << 0ull;

    std::vector<std::uint8_t> withList(tone16.begin(), tone16.begin() + 36);
    const char list[] = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
    withList.insert(withList.end(), list, list + sizeof list);
    withList.insert(withList.end(), tone16.begin() + 36, tone16.end());
    QTest::newRow("odd-sized chunk before data is skipped with its pad byte")
        << bytes(withList) << true << 44100u << 16 << 441ull;

    const auto invalid = [&](const char *row, std::vector<std::uint8_t> image) {
        QTest::newRow(row) << bytes(image) << false << 0u << 0 << 0ull;
    };
    v = tone16;
    v.resize(30);
    invalid("header cut inside the format chunk", v);
    invalid("nothing but RIFF", {'R', 'I', 'F', 'F'});
    v = tone16;
    v[0] = 'X';
    invalid("no RIFF identifier", v);
    v = tone16;
    v[8] = 'X';
    invalid("no WAVE form", v);
    v = tone16;
    putLe16(v, 22, 2);
    putLe16(v, 32, 4);
    invalid("stereo", v);
    v = tone16;
    putLe32(v, 24, 22050);
    invalid("22050 Hz", v);
    v = tone16;
    putLe16(v, 34, 24);
    putLe16(v, 32, 3);
    invalid("24 bits", v);
    v = tone16;
    putLe16(v, 20, 3);
    invalid("floating-point format tag", v);
    v = tone16;
    putLe16(v, 32, 4);
    invalid("block alignment that does not fit the samples", v);
    v = tone16;
    v[36] = 'X';
    invalid("no data chunk", v);
    std::vector<std::uint8_t> huge(tone16.begin(), tone16.begin() + 36);
    const char hugeList[] = {'L', 'I', 'S', 'T', char(0xF0), char(0xFF), char(0xFF), char(0xFF)};
    huge.insert(huge.end(), hugeList, hugeList + sizeof hugeList);
    huge.insert(huge.end(), tone16.begin() + 36, tone16.end());
    invalid("chunk size running past the image", huge);
    std::vector<std::uint8_t> dataFirst(tone16.begin(), tone16.begin() + 12);
    dataFirst.insert(dataFirst.end(), tone16.begin() + 36, tone16.end());
    invalid("data before any format chunk", dataFirst);
}

void TestTone::readsWaveHeaders()
{
    QFETCH(QByteArray, image);
    QFETCH(bool, valid);
    // A copy of exactly the image's size, so that reading past it is caught by the sanitizer.
    std::vector<std::uint8_t> exact(image.begin(), image.end());
    const std::optional<platform::WaveTone> tone =
        platform::parseWaveImage(exact.data(), exact.size());
    QCOMPARE(tone.has_value(), valid);
    if (!valid)
        return;
    QFETCH(quint32, rateHz);
    QFETCH(int, bits);
    QFETCH(qulonglong, frames);
    QCOMPARE(tone->sampleRateHz, rateHz);
    QCOMPARE(int(tone->bitsPerSample), bits);
    QCOMPARE(qulonglong(tone->frameCount), frames);
    QCOMPARE(tone->samples, exact.data() + 44 + (exact.size() > 44 && exact[36] == 'L' ? 12 : 0));
}

void TestTone::runsSilentlyWithoutServer()
{
    const QByteArray savedServer = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", "unix:/nonexistent/tikton-no-server");
    StderrCapture capture;
    const auto constructed = Steady::now();
    std::optional<platform::PulseSound> player(std::in_place, 300ms);
    const double constructMs = elapsedMs(constructed);

    const std::vector<std::uint8_t> tone = e2e::sineImage(1000, 100, 44100, 16);
    const auto syncStart = Steady::now();
    player->play(tone.data(), tone.size(), platform::PlayMode::Sync);
    const double syncMs = elapsedMs(syncStart);
    const auto asyncStart = Steady::now();
    player->play(tone.data(), tone.size(), platform::PlayMode::Async);
    player->play(tone.data(), tone.size(), platform::PlayMode::Loop);
    const double asyncMs = elapsedMs(asyncStart);
    player->stop();
    player->setVolume(0x7FFF7FFFu);
    const std::uint32_t volume = player->volume();
    const bool output = player->hasOutput();
    player.reset();
    const QString written = capture.text();
    if (savedServer.isNull())
        qunsetenv("PULSE_SERVER");
    else
        qputenv("PULSE_SERVER", savedServer);

    QVERIFY(!output);
    // The connection gives up after its timeout instead of hanging.
    QVERIFY2(constructMs < 300 + 2000, qPrintable(QString::number(constructMs)));
    QVERIFY2(syncMs >= 100.0, qPrintable(QString::number(syncMs)));
    QVERIFY2(asyncMs < 100.0, qPrintable(QString::number(asyncMs)));
    QCOMPARE(volume, 0x7FFF7FFFu);
    QCOMPARE(written.count('\n'), 1);
    QVERIFY2(written.contains("no sound output"), qPrintable(written));
}

void TestTone::analyserMeasuresKnownTones_data()
{
    QTest::addColumn<int>("firstStart");
    QTest::addColumn<int>("firstLength");
    QTest::addColumn<int>("secondStart"); // -1: one tone only
    QTest::addColumn<int>("secondLength");
    QTest::addColumn<double>("hz");
    QTest::addColumn<double>("amplitude");
    QTest::addColumn<int>("segments");

    QTest::newRow("one 100 ms tone at 1000 Hz") << 1000 << 4410 << -1 << 0 << 1000.0 << 0.5 << 1;
    QTest::newRow("one 10 ms tone at 440 Hz") << 500 << 441 << -1 << 0 << 440.0 << 0.9 << 1;
    QTest::newRow("two tones 2 ms apart") << 1000 << 1323 << 2411 << 1323 << 1000.0 << 0.5 << 2;
    QTest::newRow("two tones 0.5 ms apart are one")
        << 1000 << 1323 << 2345 << 1323 << 2000.0 << 0.5 << 1;
    QTest::newRow("a tone below the threshold is silence")
        << 1000 << 4410 << -1 << 0 << 1000.0 << 0.001 << 0;
}

void TestTone::analyserMeasuresKnownTones()
{
    QFETCH(int, firstStart);
    QFETCH(int, firstLength);
    QFETCH(int, secondStart);
    QFETCH(int, secondLength);
    QFETCH(double, hz);
    QFETCH(double, amplitude);
    QFETCH(int, segments);

    // Cosines, so that a tone's first sample is already loud.
    std::vector<std::int16_t> channel(20000, 0);
    const auto put = [&](int start, int length) {
        for (int k = 0; k < length; ++k)
            channel[std::size_t(start + k)] = std::int16_t(
                std::lround(32767.0 * amplitude * std::cos(2.0 * M_PI * hz * k / 44100.0)));
    };
    put(firstStart, firstLength);
    if (secondStart >= 0)
        put(secondStart, secondLength);

    const std::vector<e2e::Segment> tones = e2e::findTones(channel, 44100);
    QCOMPARE(int(tones.size()), segments);
    if (segments == 0)
        return;
    QCOMPARE(tones[0].onset, std::size_t(firstStart));
    const int lastEnd = secondStart >= 0 ? secondStart + secondLength : firstStart + firstLength;
    QCOMPARE(tones.back().offset, std::size_t(lastEnd));
    if (segments == 2) {
        QCOMPARE(tones[0].offset, std::size_t(firstStart + firstLength));
        QCOMPARE(tones[1].onset, std::size_t(secondStart));
    }
    const e2e::Segment whole{std::size_t(firstStart), std::size_t(firstStart + firstLength)};
    const double measured = e2e::frequencyHz(channel, 44100, whole);
    QVERIFY2(qAbs(measured - hz) < hz * 0.001, qPrintable(QString::number(measured)));
    QVERIFY(qAbs(e2e::rms(channel, whole) - amplitude / std::sqrt(2.0)) < amplitude * 0.02);
    QVERIFY(qAbs(e2e::peak(channel, whole) - amplitude) < 0.001);
}

void TestTone::analyserReadsWhatItWrote()
{
    e2e::Recording written;
    written.rateHz = 44100;
    for (int k = 0; k < 1000; ++k) {
        written.left.push_back(std::int16_t(k * 37 - 18000));
        written.right.push_back(std::int16_t(-k * 29 + 15000));
    }
    QTemporaryDir folder;
    const QString path = folder.filePath("recording.wav");
    QVERIFY(e2e::writeWav(path, written));

    std::optional<e2e::Recording> read = e2e::readWav(path);
    QVERIFY(read);
    QCOMPARE(read->rateHz, 44100u);
    QCOMPARE(read->left, written.left);
    QCOMPARE(read->right, written.right);

    // A recorder stopped before it filled in the sizes: the data runs to the end of the file.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.seek(40));
    QCOMPARE(file.write("\xFF\xFF\xFF\xFF", 4), qint64(4));
    file.close();
    read = e2e::readWav(path);
    QVERIFY(read);
    QCOMPARE(read->left, written.left);
}

void TestTone::toneSoundsItsLengthAtItsFrequency_data()
{
    QTest::addColumn<int>("resolution");
    QTest::addColumn<int>("quality");
    QTest::addColumn<int>("frequencyHz");
    QTest::addColumn<int>("durationMs");

    QTest::newRow("1000 Hz 100 ms, 16 bits at 44100") << int(ts16Bit) << int(tsLoQ) << 1000 << 100;
    QTest::newRow("1000 Hz 100 ms, 8 bits at 44100") << int(ts8Bit) << int(tsLoQ) << 1000 << 100;
    QTest::newRow("1000 Hz 100 ms, 16 bits at 96000") << int(ts16Bit) << int(tsHiQ) << 1000 << 100;
    QTest::newRow("1000 Hz 100 ms, 8 bits at 96000") << int(ts8Bit) << int(tsHiQ) << 1000 << 100;
    QTest::newRow("700 Hz 10 ms, the shortest tone") << int(ts16Bit) << int(tsLoQ) << 700 << 10;
    QTest::newRow("440 Hz 1000 ms, longer than any buffer")
        << int(ts16Bit) << int(tsLoQ) << 440 << 1000;
}

void TestTone::toneSoundsItsLengthAtItsFrequency()
{
    REQUIRE_SERVER();
    QFETCH(int, resolution);
    QFETCH(int, quality);
    QFETCH(int, frequencyHz);
    QFETCH(int, durationMs);

    PlayerServices services(*m_player);
    TToneSynth synth;
    synth.SetAsync(false);
    synth.SetResolution(TTSResolution(resolution));
    synth.SetQuality(TTSQuality(quality));
    synth.SetFrequency(std::int16_t(frequencyHz));
    synth.SetDuration(std::int16_t(durationMs));
    const std::optional<e2e::Recording> recording = record([&] { synth.Play(); });
    QVERIFY(recording);

    for (const auto *channel : {&recording->left, &recording->right}) {
        const std::vector<e2e::Segment> tones = e2e::findTones(*channel, recording->rateHz);
        QCOMPARE(tones.size(), std::size_t(1));
        const double lengthMs = recording->ms(tones[0].length());
        QVERIFY2(qAbs(lengthMs - durationMs) <= 1.0, qPrintable(QString::number(lengthMs)));
        const double hz = e2e::frequencyHz(*channel, recording->rateHz, tones[0]);
        QVERIFY2(qAbs(hz - frequencyHz) <= frequencyHz * 0.002, qPrintable(QString::number(hz)));
    }
}

void TestTone::volumeWordsAreChannelGains_data()
{
    QTest::addColumn<int>("leftPercent");
    QTest::addColumn<int>("rightPercent");
    QTest::addColumn<quint32>("word");

    QTest::newRow("left 50, right 100") << 50 << 100 << 0xFFFF7FFFu;
    QTest::newRow("left 100, right 50") << 100 << 50 << 0x7FFFFFFFu;
    QTest::newRow("left 25, right 75") << 25 << 75 << 0xBFFF3FFFu;
    QTest::newRow("left silent, right full") << 0 << 100 << 0xFFFF0000u;
}

void TestTone::volumeWordsAreChannelGains()
{
    REQUIRE_SERVER();
    QFETCH(int, leftPercent);
    QFETCH(int, rightPercent);
    QFETCH(quint32, word);

    PlayerServices services(*m_player);
    TToneSynth synth;
    synth.SetAsync(false);
    synth.SetQuality(tsLoQ);
    synth.SetFrequency(1000);
    synth.SetDuration(100);
    synth.SetLeftVolume(std::int16_t(leftPercent));
    synth.SetRightVolume(std::int16_t(rightPercent));
    QCOMPARE(m_player->volume(), word);
    const std::optional<e2e::Recording> recording = record([&] { synth.Play(); });
    m_player->setVolume(0xFFFFFFFFu);
    QVERIFY(recording);

    // At full volume the generator's sine peaks at 32767 of 32768.
    const auto gainOf = [&](const std::vector<std::int16_t> &channel) {
        const std::vector<e2e::Segment> tones = e2e::findTones(channel, recording->rateHz);
        return tones.size() == 1 ? e2e::peak(channel, tones[0]) : 0.0;
    };
    const double expectedLeft = (word & 0xFFFFu) / 65535.0;
    const double expectedRight = (word >> 16) / 65535.0;
    const double left = gainOf(recording->left);
    const double right = gainOf(recording->right);
    QVERIFY2(qAbs(left - expectedLeft) <= 0.002, qPrintable(QString::number(left)));
    QVERIFY2(qAbs(right - expectedRight) <= 0.002, qPrintable(QString::number(right)));
    if (leftPercent == 0)
        QVERIFY(e2e::findTones(recording->left, recording->rateHz).empty());
}

void TestTone::syncPlayReturnsAfterTheToneHasSounded()
{
    REQUIRE_SERVER();
    // The first tone on the left channel only, the one played right after its return on the
    // right only: had the first play returned early, the second would have cut its end off.
    const std::vector<std::uint8_t> first = e2e::sineImage(1000, 100, 44100, 16);
    const std::vector<std::uint8_t> second = e2e::sineImage(2000, 50, 44100, 16);
    double firstPlayMs = 0;
    const std::optional<e2e::Recording> recording = record([&] {
        m_player->setVolume(0x0000FFFFu);
        const auto start = Steady::now();
        m_player->play(first.data(), first.size(), platform::PlayMode::Sync);
        firstPlayMs = elapsedMs(start);
        m_player->setVolume(0xFFFF0000u);
        m_player->play(second.data(), second.size(), platform::PlayMode::Sync);
    });
    m_player->setVolume(0xFFFFFFFFu);
    QVERIFY(recording);

    QVERIFY2(firstPlayMs >= 100.0, qPrintable(QString::number(firstPlayMs)));
    const std::vector<e2e::Segment> left = e2e::findTones(recording->left, recording->rateHz);
    const std::vector<e2e::Segment> right = e2e::findTones(recording->right, recording->rateHz);
    QCOMPARE(left.size(), std::size_t(1));
    QCOMPARE(right.size(), std::size_t(1));
    // The sine's first sample is 0 and is not counted as sound.
    QCOMPARE(left[0].length(), std::size_t(4410 - 1));
    QVERIFY(right[0].onset >= left[0].offset);
    QVERIFY2(recording->ms(right[0].onset - left[0].offset) < 15.0,
             qPrintable(QString::number(recording->ms(right[0].onset - left[0].offset))));
}

void TestTone::gapsSoundAsLongAsTheyAreSlept()
{
    REQUIRE_SERVER();
    // The keyer's pattern: tone, sleep, tone, each play returning when its tone has sounded.
    const std::vector<std::uint8_t> dot = e2e::sineImage(1000, 30, 44100, 16);
    const std::vector<std::uint8_t> dash = e2e::sineImage(1000, 90, 44100, 16);
    // When each play was called, and the time the caller really spent between two plays.
    std::vector<Steady::time_point> calls;
    std::vector<double> slept;
    const std::optional<e2e::Recording> recording = record([&] {
        Steady::time_point returned;
        const auto play = [&](const std::vector<std::uint8_t> &tone) {
            const auto called = Steady::now();
            if (!calls.empty())
                slept.push_back(
                    std::chrono::duration<double, std::milli>(called - returned).count());
            calls.push_back(called);
            m_player->play(tone.data(), tone.size(), platform::PlayMode::Sync);
            returned = Steady::now();
        };
        for (int k = 0; k < 5; ++k) {
            play(dot);
            std::this_thread::sleep_for(30ms);
            play(dash);
            std::this_thread::sleep_for(120ms);
        }
    });
    QVERIFY(recording);

    const std::vector<e2e::Segment> tones = e2e::findTones(recording->left, recording->rateHz);
    QCOMPARE(tones.size(), std::size_t(10));
    QCOMPARE(slept.size(), std::size_t(9));
    for (std::size_t k = 0; k < tones.size(); ++k) {
        const std::size_t expected = k % 2 == 0 ? 1323 : 3969;
        QCOMPARE(tones[k].length(), expected - 1);
    }
    // A gap is never shorter than slept, and longer only by the player's start latency and the
    // time its play took to return after the tone had sounded.
    for (std::size_t k = 1; k < tones.size(); ++k) {
        const double longer = recording->ms(tones[k].onset - tones[k - 1].offset) - slept[k - 1];
        QVERIFY2(longer >= 0.0 && longer < 15.0,
                 qPrintable(QString("gap %1: %2 ms beyond the sleep").arg(k).arg(longer)));
    }
    // The start latency is the same for every tone: two tones start as far apart as their plays
    // were called, so the silence beyond a sleep depends on nothing of the tone or the moment.
    // The play's return is left out of this: on a loaded machine the caller wakes late after
    // its tone has sounded, and its sleep starts that much later; that lengthens the gap as
    // heard, but not by the player's placing of the tone. Within 2 ms: the caller may still be
    // preempted between its call and the player's reading of the stream's clock, and the
    // clock's estimate drifts by a few tenths of a millisecond between two calls. The first play
    // opens the stream, so the comparison starts at the second.
    for (std::size_t k = 2; k < tones.size(); ++k) {
        const double startsApart = recording->ms(tones[k].onset - tones[k - 1].onset);
        const double calledApart =
            std::chrono::duration<double, std::milli>(calls[k] - calls[k - 1]).count();
        QVERIFY2(std::abs(startsApart - calledApart) <= 2.0,
                 qPrintable(QString("tone %1 starts %2 ms after the one before, called %3 ms after")
                                .arg(k)
                                .arg(startsApart)
                                .arg(calledApart)));
    }
}

void TestTone::platformSleepsSoundAsAsked_data()
{
    QTest::addColumn<int>("gapMs");
    QTest::newRow("30 ms gaps, longer than the player's lead") << 30;
    QTest::newRow("3 ms gaps, shorter than the lead: the lead is all that is left") << 3;
}

// The keyer sleeps through the platform's clock: there the player's start delay is part of the
// wait, so the silence heard between two tones is the gap asked for, not the gap plus the lead.
void TestTone::platformSleepsSoundAsAsked()
{
    REQUIRE_SERVER();
    QFETCH(int, gapMs);
    platform::SystemClock clock;
    platform::Services &services = platform::services();
    const platform::Services saved = services;
    services.sound = m_player.get();
    const std::vector<std::uint8_t> dot = e2e::sineImage(1000, 30, 44100, 16);
    const std::optional<e2e::Recording> recording = record([&] {
        for (int k = 0; k < 8; ++k) {
            m_player->play(dot.data(), dot.size(), platform::PlayMode::Sync);
            clock.sleep(gapMs);
        }
    });
    services = saved;
    QVERIFY(recording);

    const std::vector<e2e::Segment> tones = e2e::findTones(recording->left, recording->rateHz);
    QCOMPARE(tones.size(), std::size_t(8));
    // Gaps above the lead lie on the stream's sample clock, exact to a sample; a shorter gap
    // can't start before the lead, counted from the play's return (a late wake-up on a loaded
    // machine adds to it).
    const bool exact = gapMs > 10;
    const double expected = std::max(double(gapMs), 5.0);
    for (std::size_t k = 1; k < tones.size(); ++k) {
        const double gap = recording->ms(tones[k].onset - tones[k - 1].offset);
        QVERIFY2(exact ? std::abs(gap - expected) <= 0.25
                       : gap >= expected - 0.5 && gap <= expected + 3,
                 qPrintable(QString("gap %1: %2 ms").arg(k).arg(gap)));
    }
}

void TestTone::loopRepeatsUntilStopped()
{
    REQUIRE_SERVER();
    // 50 ms of 1000 Hz is 50 whole periods: the repeats join without a seam.
    const std::vector<std::uint8_t> tone = e2e::sineImage(1000, 50, 44100, 16);
    double loopMs = 0;
    const std::optional<e2e::Recording> recording = record([&] {
        const auto start = Steady::now();
        m_player->play(tone.data(), tone.size(), platform::PlayMode::Loop);
        QTest::qSleep(400);
        m_player->stop();
        loopMs = elapsedMs(start);
    });
    QVERIFY(recording);

    const std::vector<e2e::Segment> tones = e2e::findTones(recording->left, recording->rateHz);
    QCOMPARE(tones.size(), std::size_t(1));
    const double lengthMs = recording->ms(tones[0].length());
    QVERIFY2(lengthMs > 8 * 50.0 - 20.0 && lengthMs <= loopMs + 1.0,
             qPrintable(QString("%1 of %2").arg(lengthMs).arg(loopMs)));
    QVERIFY(qAbs(e2e::frequencyHz(recording->left, recording->rateHz, tones[0]) - 1000) < 2);
}

void TestTone::newPlayCutsOffLoop()
{
    REQUIRE_SERVER();
    const std::vector<std::uint8_t> looped = e2e::sineImage(1000, 50, 44100, 16);
    const std::vector<std::uint8_t> next = e2e::sineImage(2000, 100, 44100, 16);
    const std::optional<e2e::Recording> recording = record([&] {
        m_player->setVolume(0x0000FFFFu);
        m_player->play(looped.data(), looped.size(), platform::PlayMode::Loop);
        QTest::qSleep(200);
        m_player->setVolume(0xFFFF0000u);
        m_player->play(next.data(), next.size(), platform::PlayMode::Sync);
    });
    m_player->setVolume(0xFFFFFFFFu);
    QVERIFY(recording);

    const std::vector<e2e::Segment> left = e2e::findTones(recording->left, recording->rateHz);
    const std::vector<e2e::Segment> right = e2e::findTones(recording->right, recording->rateHz);
    QCOMPARE(left.size(), std::size_t(1));
    QCOMPARE(right.size(), std::size_t(1));
    QCOMPARE(right[0].length(), std::size_t(4410 - 1));
    // The loop ends where the new tone begins, give or take the sine's silent first sample.
    QVERIFY2(left[0].offset <= right[0].onset + 1 && right[0].onset <= left[0].offset + 2,
             qPrintable(QString("%1 %2").arg(left[0].offset).arg(right[0].onset)));
}

void TestTone::volumeChangeReachesLoopInProgress()
{
    REQUIRE_SERVER();
    const std::vector<std::uint8_t> tone = e2e::sineImage(1000, 50, 44100, 16, 0.8);
    const std::optional<e2e::Recording> recording = record([&] {
        m_player->play(tone.data(), tone.size(), platform::PlayMode::Loop);
        QTest::qSleep(300);
        m_player->setVolume(0x7FFF3FFFu);
        QTest::qSleep(300);
        m_player->stop();
    });
    m_player->setVolume(0xFFFFFFFFu);
    QVERIFY(recording);

    const std::vector<e2e::Segment> left = e2e::findTones(recording->left, recording->rateHz);
    const std::vector<e2e::Segment> right = e2e::findTones(recording->right, recording->rateHz);
    QCOMPARE(left.size(), std::size_t(1));
    QCOMPARE(right.size(), std::size_t(1));
    QVERIFY(left[0].length() > std::size_t(recording->rateHz / 2));
    // The first and the last 100 ms of the loop, away from the change.
    const std::size_t tenth = recording->rateHz / 10;
    const e2e::Segment before{left[0].onset, left[0].onset + tenth};
    const e2e::Segment after{left[0].offset - tenth, left[0].offset};
    QVERIFY(qAbs(e2e::peak(recording->left, before) - 0.8) < 0.005);
    QVERIFY(qAbs(e2e::peak(recording->right, before) - 0.8) < 0.005);
    QVERIFY2(qAbs(e2e::peak(recording->left, after) - 0.8 * 0x3FFF / 65535.0) < 0.005,
             qPrintable(QString::number(e2e::peak(recording->left, after))));
    QVERIFY2(qAbs(e2e::peak(recording->right, after) - 0.8 * 0x7FFF / 65535.0) < 0.005,
             qPrintable(QString::number(e2e::peak(recording->right, after))));
}

void TestTone::streamEndedByServerIsOpenedAgain()
{
    REQUIRE_SERVER();
    const std::vector<std::uint8_t> tone = e2e::sineImage(1000, 50, 44100, 16);
    m_player->play(tone.data(), tone.size(), platform::PlayMode::Sync);

    // The sink goes away and comes back: the server ends the streams that played into it.
    const auto pactl = [](const QStringList &arguments) {
        QProcess process;
        process.start("pactl", arguments);
        return process.waitForFinished(5000) && process.exitStatus() == QProcess::NormalExit &&
               process.exitCode() == 0;
    };
    QVERIFY(pactl({"unload-module", "module-null-sink"}));
    QVERIFY(pactl({"load-module", "module-null-sink", "sink_name=tikton", "norewinds=1",
                   "rate=44100", "channels=2"}));
    QVERIFY(pactl({"set-default-sink", "tikton"}));
    QTest::qSleep(100);

    const std::optional<e2e::Recording> recording =
        record([&] { m_player->play(tone.data(), tone.size(), platform::PlayMode::Sync); });
    QVERIFY(recording);
    const std::vector<e2e::Segment> tones = e2e::findTones(recording->left, recording->rateHz);
    QCOMPARE(tones.size(), std::size_t(1));
    QCOMPARE(tones[0].length(), std::size_t(2205 - 1));
}

void TestTone::restingStreamIsCorkedAndPlaysItsNextToneInFull()
{
    REQUIRE_SERVER();
    const std::vector<std::uint8_t> tone = e2e::sineImage(1000, 50, 44100, 16);
    m_player->play(tone.data(), tone.size(), platform::PlayMode::Sync);
    // The program waits for the user: the stream rests, so that neither the server nor the
    // player's thread wakes for it.
    m_player->breakTimeline();
    QTest::qSleep(200);
    QProcess pactl;
    pactl.start("pactl", {"list", "sink-inputs"});
    QVERIFY(pactl.waitForFinished(5000));
    const QString inputs = QString::fromUtf8(pactl.readAllStandardOutput());
    QVERIFY2(inputs.contains(QStringLiteral("Corked: yes")) &&
                 !inputs.contains(QStringLiteral("Corked: no")),
             qPrintable(inputs));

    // The next tone starts it again, and sounds from its first sample to its last.
    const std::optional<e2e::Recording> recording =
        record([&] { m_player->play(tone.data(), tone.size(), platform::PlayMode::Sync); });
    QVERIFY(recording);
    const std::vector<e2e::Segment> tones = e2e::findTones(recording->left, recording->rateHz);
    QCOMPARE(tones.size(), std::size_t(1));
    QCOMPARE(tones[0].length(), std::size_t(2205 - 1));
}

// The sink's latency as configured, from the server's own listing; -1 when it cannot be read.
static long configuredSinkLatencyUs()
{
    QProcess pactl;
    pactl.start("pactl", {"list", "sinks"});
    if (!pactl.waitForFinished(5000))
        return -1;
    const QRegularExpression configured(QStringLiteral("configured (\\d+) usec"));
    const QRegularExpressionMatch match =
        configured.match(QString::fromUtf8(pactl.readAllStandardOutput()));
    return match.hasMatch() ? match.captured(1).toLong() : -1;
}

// A stream that rested a while stops holding the sink to its few milliseconds of latency, so
// that an idle program does not keep the server waking hundreds of times a second; the next
// tone still sounds from its first sample to its last.
void TestTone::restingStreamLetsGoOfTheSinksLatency()
{
    REQUIRE_SERVER();
    const std::vector<std::uint8_t> tone = e2e::sineImage(1000, 50, 44100, 16);
    m_player->play(tone.data(), tone.size(), platform::PlayMode::Sync);
    const long playing = configuredSinkLatencyUs();
    m_player->breakTimeline();
    QTest::qSleep(6000);
    const long resting = configuredSinkLatencyUs();
    QVERIFY2(playing > 0 && resting >= 4 * playing,
             qPrintable(QString("%1 us playing, %2 us resting").arg(playing).arg(resting)));
    QCOMPARE(heardLengths(tone), std::vector<std::size_t>{2205 - 1});
    QVERIFY2(configuredSinkLatencyUs() < resting, "the stream asks for its short latency again");
}

void TestTone::toneAfterSilenceSoundsInFull_data()
{
    QTest::addColumn<bool>("rewinds");
    QTest::newRow("a sink that rewinds what it rendered ahead") << true;
    QTest::newRow("a sink without rewinds") << false;
}

// A tone that starts a new run while the stream still plays (silence after the last tone, no
// wait for the user in between) goes where the server reads next, never into what the sink
// has already rendered: it sounds from its first sample, at every phase of the sink's blocks.
void TestTone::toneAfterSilenceSoundsInFull()
{
    REQUIRE_SERVER();
    QFETCH(bool, rewinds);
    const auto pactl = [](const QStringList &arguments) {
        QProcess process;
        process.start("pactl", arguments);
        return process.waitForFinished(5000) && process.exitStatus() == QProcess::NormalExit &&
               process.exitCode() == 0;
    };
    const auto loadSink = [&](bool withRewinds) {
        QStringList arguments = {"load-module", "module-null-sink", "sink_name=tikton",
                                 "rate=44100", "channels=2"};
        if (!withRewinds)
            arguments << "norewinds=1";
        return pactl({"unload-module", "module-null-sink"}) && pactl(arguments) &&
               pactl({"set-default-sink", "tikton"});
    };
    QVERIFY(loadSink(rewinds));
    const auto restore = qScopeGuard([&] { loadSink(false); });
    QTest::qSleep(100);
    const std::vector<std::uint8_t> tone = e2e::sineImage(1000, 50, 44100, 16);
    m_player->play(tone.data(), tone.size(), platform::PlayMode::Sync);

    const std::vector<int> silencesMs = {17, 53, 111, 229, 7, 71, 143, 31};
    const std::optional<e2e::Recording> recording = record([&] {
        for (const int ms : silencesMs) {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            m_player->play(tone.data(), tone.size(), platform::PlayMode::Sync);
        }
    });
    QVERIFY(recording);
    const std::vector<e2e::Segment> tones = e2e::findTones(recording->left, recording->rateHz);
    QCOMPARE(tones.size(), silencesMs.size());
    QStringList lengths;
    for (const e2e::Segment &heard : tones)
        lengths << QString::number(heard.length());
    for (const e2e::Segment &heard : tones)
        QVERIFY2(heard.length() == 2205 - 1, qPrintable(lengths.join(' ')));
}

void TestTone::syncPlayOnSuspendedSinkReturns()
{
    REQUIRE_SERVER();
    const std::vector<std::uint8_t> tone = e2e::sineImage(1000, 100, 44100, 16);
    m_player->play(tone.data(), tone.size(), platform::PlayMode::Sync);
    const auto suspend = [](const char *on) {
        QProcess process;
        process.start("pactl", {"suspend-sink", "tikton", on});
        return process.waitForFinished(5000) && process.exitCode() == 0;
    };

    // A suspended sink takes nothing: the stream's time stands still. The play still takes
    // the tone's length, then gives up instead of waiting for ever, and its tone does not
    // sound later when the sink comes back.
    e2e::SinkRecorder recorder;
    QString error;
    QVERIFY2(recorder.start(&error), qPrintable(error));
    QTest::qSleep(100);
    QVERIFY(suspend("1"));
    const auto start = Steady::now();
    m_player->play(tone.data(), tone.size(), platform::PlayMode::Sync);
    const double playMs = elapsedMs(start);
    QVERIFY(suspend("0"));
    QTest::qSleep(300);
    const std::vector<std::uint8_t> after = e2e::sineImage(2000, 50, 44100, 16);
    m_player->play(after.data(), after.size(), platform::PlayMode::Sync);
    QTest::qSleep(200);
    const e2e::Recording recording = recorder.stop();

    QVERIFY2(playMs >= 100.0 && playMs < 2000.0, qPrintable(QString::number(playMs)));
    const std::vector<e2e::Segment> tones = e2e::findTones(recording.left, recording.rateHz);
    QCOMPARE(tones.size(), std::size_t(1));
    QCOMPARE(tones[0].length(), std::size_t(2205 - 1));
    QVERIFY(qAbs(e2e::frequencyHz(recording.left, recording.rateHz, tones[0]) - 2000) < 4);
}

QTEST_GUILESS_MAIN(TestTone)
#include "tst_tone.moc"
