// A key's tone through the real player into the test sound server: it sounds while the key is
// held, rises and falls with the edge asked for, loops without a click however long it is held,
// and never sounds on after the key is up, a play or a stop.

#include "Analyser.h"
#include "RealServices.h"

#include "platform/PulseSound.h"

#include <QtTest>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr double Hz = 700;
// The tone at three quarters of full scale.
constexpr double Amplitude = 0.75;
constexpr double FullScale = 32767 * Amplitude;

platform::KeyTone Key(double rampMs)
{
    return platform::KeyTone{44100, Hz, Amplitude, rampMs};
}

// The largest step between neighbouring samples inside [from, to): a clean sine of the tone
// never steps more than its slope allows.
double LargestStep(const std::vector<std::int16_t> &samples, std::size_t from, std::size_t to)
{
    double largest = 0;
    for (std::size_t n = std::max<std::size_t>(from, 1); n < to && n < samples.size(); ++n)
        largest = std::max(largest, std::abs(double(samples[n]) - double(samples[n - 1])));
    return largest;
}

// The peak of |sample| in [from, to).
double Peak(const std::vector<std::int16_t> &samples, std::size_t from, std::size_t to)
{
    double peak = 0;
    for (std::size_t n = from; n < to && n < samples.size(); ++n)
        peak = std::max(peak, std::abs(double(samples[n])));
    return peak;
}

} // namespace

class KeyToneE2eTests : public QObject
{
    Q_OBJECT

private slots:
    void tonesFollowTheKey_data()
    {
        QTest::addColumn<double>("rampMs");
        QTest::addColumn<bool>("rested");
        QTest::newRow("no edge, stream running") << 0.0 << false;
        QTest::newRow("8.5 ms ramp, stream running") << 8.5 << false;
        QTest::newRow("8.5 ms ramp, after the stream rested") << 8.5 << true;
    }

    // Four keyings held 60, 180, 60 and 700 ms: four tones, each as long as its key was held
    // and its fall, at the tone's frequency, with no step in them that a clean sine would not
    // take (the loop's seam included), and silence after the last.
    void tonesFollowTheKey()
    {
        QFETCH(double, rampMs);
        QFETCH(bool, rested);
        E2E_REQUIRE_SERVER();
        platform::PulseSound player;
        QVERIFY(player.hasOutput());
        // Opened beforehand, the stream's first key down starts as quickly as any other.
        player.prepare(44100);
        // A tone just before keeps the stream running; or it rests a second.
        player.keyDown(Key(rampMs));
        player.keyUp();
        std::this_thread::sleep_for(100ms);
        const std::vector<int> heldMs{60, 180, 60, 700};
        std::vector<double> measuredHeldMs;
        QString error;
        const std::optional<e2e::Recording> recording = e2e::recordSink(
            [&] {
                if (rested) {
                    player.breakTimeline();
                    std::this_thread::sleep_for(1s);
                }
                for (const int held : heldMs) {
                    const auto down = std::chrono::steady_clock::now();
                    player.keyDown(Key(rampMs));
                    std::this_thread::sleep_for(std::chrono::milliseconds(held));
                    measuredHeldMs.push_back(std::chrono::duration<double, std::milli>(
                                                 std::chrono::steady_clock::now() - down)
                                                 .count());
                    player.keyUp();
                    std::this_thread::sleep_for(60ms);
                    player.breakTimeline();
                }
            },
            &error, 400);
        QVERIFY2(recording, qPrintable(error));
        const std::vector<e2e::Segment> tones = e2e::findTones(recording->left, recording->rateHz);
        QCOMPARE(tones.size(), heldMs.size());
        for (std::size_t i = 0; i < tones.size(); ++i) {
            const double lengthMs = recording->ms(tones[i].length());
            qInfo("held %.1f ms: tone of %.2f ms", measuredHeldMs[i], lengthMs);
            // The fall follows the key up; the server's scheduling moves either end by a few ms.
            QVERIFY2(std::abs(lengthMs - (measuredHeldMs[i] + rampMs)) < 15,
                     qPrintable(QString::number(lengthMs)));
            const double frequency = e2e::frequencyHz(recording->left, recording->rateHz, tones[i]);
            QVERIFY2(std::abs(frequency - Hz) < 2, qPrintable(QString::number(frequency)));
        }
        // A sine of this frequency and amplitude steps at most 2 pi f / rate of its amplitude
        // from one sample to the next; a ramp only less. Without a ramp the key's ends are
        // steps of their own: they are left out there.
        const double cleanStep = FullScale * 2 * std::numbers::pi * Hz / recording->rateHz;
        for (const e2e::Segment &tone : tones) {
            const std::size_t ends = rampMs > 0 ? 0 : 2;
            const double step = LargestStep(recording->left, tone.onset + ends, tone.offset - ends);
            QVERIFY2(step < cleanStep * 1.05 + 2, qPrintable(QString::number(step)));
            QVERIFY2(Peak(recording->left, tone.onset, tone.offset) > FullScale * 0.97,
                     qPrintable(QString::number(Peak(recording->left, tone.onset, tone.offset))));
            if (rampMs > 0) {
                // The first millisecond of a rise of 8.5 ms stays under a twentieth of full.
                const std::size_t ms = recording->rateHz / 1000;
                QVERIFY2(Peak(recording->left, tone.onset, tone.onset + ms) < FullScale * 0.05,
                         qPrintable(
                             QString::number(Peak(recording->left, tone.onset, tone.onset + ms))));
            }
        }
        // Nothing after the last fall, not even a blip too short to be a tone.
        QVERIFY(Peak(recording->left, tones.back().offset, recording->left.size()) <= 64);
    }

    // A key up at once after the key down (a bounce), a play while the key is held, and a stop:
    // none leaves a tone sounding.
    void nothingSoundsOn()
    {
        E2E_REQUIRE_SERVER();
        platform::PulseSound player;
        QVERIFY(player.hasOutput());
        const std::vector<std::uint8_t> image = e2e::sineImage(1000, 100, 44100, 16);
        QString error;
        const std::optional<e2e::Recording> recording = e2e::recordSink(
            [&] {
                player.keyDown(Key(8.5));
                player.keyUp();
                std::this_thread::sleep_for(200ms);
                player.keyDown(Key(8.5));
                std::this_thread::sleep_for(100ms);
                player.play(image.data(), image.size(), platform::PlayMode::Sync);
                std::this_thread::sleep_for(200ms);
                player.keyDown(Key(8.5));
                std::this_thread::sleep_for(100ms);
                player.stop();
            },
            &error, 500);
        QVERIFY2(recording, qPrintable(error));
        const std::vector<e2e::Segment> tones = e2e::findTones(recording->left, recording->rateHz);
        // The bounce may sound as a blip of its fall or not at all; then the held key and the
        // play's tone in its place, then the last key's tone, cut by the stop.
        QVERIFY2(tones.size() >= 2 && tones.size() <= 4, qPrintable(QString::number(tones.size())));
        const e2e::Segment &last = tones.back();
        QVERIFY2(recording->ms(last.length()) < 130, qPrintable(QString::number(last.length())));
        QVERIFY(Peak(recording->left, last.offset, recording->left.size()) <= 64);
    }
};

QTEST_MAIN(KeyToneE2eTests)
#include "KeyToneE2eTests.moc"
