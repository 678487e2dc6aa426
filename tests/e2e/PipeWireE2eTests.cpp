// A word typed on the real main window (offscreen), played through the real sound path into
// PipeWire's PulseAudio server, recorded from its null sink and read back as Morse.
// pipewire_test.sh starts the server. Through the server's PulseAudio monitor only the signs
// are checked: it drops and shortens tones even of a plain paplay. The rhythm is measured from
// a native PipeWire capture of the monitor, which is exact.

#include "Analyser.h"
#include "KeyInput.h"
#include "MorseDecoder.h"
#include "PipeWireCapture.h"
#include "RealServices.h"

#include "settings/Unit2.h"
#include "ui/Unit1.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr double DotMs = 60;

// The main window and the settings window, at a 700 Hz tone, the test's dot and full volume.
struct Windows
{
    Windows()
    {
        Form2 = form2.get();
        form1->show();
        QTest::qWait(100);
        Form2->Edit1->setText(QStringLiteral("700"));
        Form2->Edit2->setText(QString::number(DotMs));
        form1->TrackBar1->setValue(100);
    }
    ~Windows()
    {
        form1.reset();
        Form2 = nullptr;
    }

    std::unique_ptr<TForm1> form1 = std::make_unique<TForm1>();
    std::unique_ptr<TForm2> form2 = std::make_unique<TForm2>();
};

} // namespace

class PipeWireE2eTests : public QObject
{
    Q_OBJECT

private slots:
    void typedWordIsHeard()
    {
        E2E_REQUIRE_SERVER();
        e2e::RealServices real;
        Windows windows;
        TForm1 *form1 = windows.form1.get();

        TForm1 *window = form1;
        const QString word = QString::fromUtf8("париж");
        const auto body = [window, &word] {
            // Typed at once: the keys wait in the queue and sound as one word.
            for (const QChar c : word)
                e2e::Type(window->Button(46), QString(c));
        };
        QString error;
        const std::optional<e2e::Recording> recording = e2e::recordSink(body, &error, 400);
        QVERIFY2(recording, qPrintable(error));
        if (!qEnvironmentVariable("TIKTON_E2E_DUMP").isEmpty())
            e2e::writeWav(qEnvironmentVariable("TIKTON_E2E_DUMP"), *recording);
        const std::vector<e2e::Segment> tones = e2e::findTones(recording->left, recording->rateHz);
        const e2e::DecodedMorse decoded = e2e::decodeMorse(tones, *recording, DotMs, 7 * DotMs);
        QStringList codes;
        for (const std::string &code : decoded.codes)
            codes << QString::fromStdString(code);
        qInfo("%d tones, codes %s", int(tones.size()), qPrintable(codes.join(QLatin1Char(' '))));
        // П А Р И Ж in Windows-1251.
        QCOMPARE(decoded.text, std::string("\xCF\xC0\xD0\xC8\xC6"));
        // The pitch of the word: the median of its tones, within 4 %. The monitor's dropped
        // pieces leave seams that make a tone's count of zero crossings run high (705 to 790 Hz
        // seen for 700 Hz); a wrong sample rate (44100 taken for 48000) would be 9 % off.
        std::vector<double> pitches;
        QStringList shown;
        for (const e2e::Segment &tone : tones) {
            pitches.push_back(e2e::frequencyHz(recording->left, recording->rateHz, tone));
            shown << QString::number(pitches.back(), 'f', 1);
        }
        std::sort(pitches.begin(), pitches.end());
        QVERIFY(!pitches.empty());
        QVERIFY2(std::abs(pitches[pitches.size() / 2] - 700) < 28, qPrintable(shown.join(' ')));
    }
    // Two keyed signs, five dots and five dashes: every tone its length and every gap inside a
    // sign one dot, to the tenth of a millisecond, at the quantum the server picks (the 44100 Hz
    // tones resampled to the graph's 48000 Hz, as on a desktop).
    void keyedSignsKeepTheirRhythm()
    {
        E2E_REQUIRE_SERVER();
        e2e::RealServices real;
        Windows windows;
        TForm1 *form1 = windows.form1.get();
        // The stream is opened by a first sign, outside the capture.
        e2e::Type(form1->Button(46), QStringLiteral("5"));
        QTest::qWait(300);

        // The capture can itself miss a cycle of the graph on a busy machine, which shortens a
        // tone in it by a quantum; a take it lost sound in while the signs sounded says so and
        // is taken again, up to three times.
        e2e::Recording recording;
        std::vector<e2e::Segment> tones;
        QStringList lost;
        std::size_t quantum = 0;
        std::uint64_t underflows = 0; // the player's stream found empty by the server
        for (int take = 0; take < 3; ++take) {
            e2e::PipeWireCapture capture;
            const std::uint64_t underflowsBefore = real.sound.underflows();
            QVERIFY2(capture.start(), "the native capture of the sink's monitor did not start");
            QTest::qWait(200);
            e2e::Type(form1->Button(46), QStringLiteral("5"));
            e2e::Type(form1->Button(46), QStringLiteral("0"));
            QTest::qWait(400);
            recording = capture.stop();
            quantum = capture.quantum();
            underflows = real.sound.underflows() - underflowsBefore;
            tones = e2e::findTones(recording.left, recording.rateHz);
            lost.clear();
            for (const e2e::PipeWireCapture::Loss &loss : capture.losses()) {
                const bool amongTones = !tones.empty() &&
                                        loss.index + quantum >= tones.front().onset &&
                                        loss.index <= tones.back().offset + quantum;
                if (amongTones)
                    lost << QString("%1 ms at %2 ms")
                                .arg(loss.ms, 0, 'f', 2)
                                .arg(recording.ms(loss.index), 0, 'f', 1);
            }
            if (lost.isEmpty())
                break;
            qInfo("the capture lost sound among the tones (%s): taken again",
                  qPrintable(lost.join(", ")));
        }
        QVERIFY2(lost.isEmpty(),
                 qPrintable("the capture lost sound in every take: " + lost.join(", ")));
        QStringList shown;
        for (std::size_t k = 0; k < tones.size(); ++k) {
            shown << QString::number(recording.ms(tones[k].length()), 'f', 2);
            if (k + 1 < tones.size())
                shown << QString("(%1)").arg(recording.ms(tones[k + 1].onset - tones[k].offset), 0,
                                             'f', 2);
        }
        qInfo("quantum %d, underflows %d; tones and gaps, ms: %s", int(quantum), int(underflows),
              qPrintable(shown.join(' ')));
        QCOMPARE(tones.size(), std::size_t(10));
        for (std::size_t k = 0; k < tones.size(); ++k) {
            const double expectedMs = k < 5 ? DotMs : 3 * DotMs;
            // The resampler's filter blurs an edge by a few samples.
            QVERIFY2(std::abs(recording.ms(tones[k].length()) - expectedMs) <= 0.25,
                     qPrintable(shown.join(' ')));
            const double hz = e2e::frequencyHz(recording.left, recording.rateHz, tones[k]);
            QVERIFY2(std::abs(hz - 700) <= 700 * 0.002, qPrintable(QString::number(hz)));
            if (k == 4 || k + 1 == tones.size())
                continue;
            const double onsetsMs = recording.ms(tones[k + 1].onset - tones[k].onset);
            QVERIFY2(std::abs(onsetsMs - expectedMs - DotMs) <= 0.1, qPrintable(shown.join(' ')));
        }
    }
};

QTEST_MAIN(PipeWireE2eTests)
#include "PipeWireE2eTests.moc"
