// A transmission played live through the test sound server and the same transmission rendered
// to a file: the recording and the file hold the same signs with the same rhythm.

#include "Analyser.h"
#include "MorseDecoder.h"
#include "RealServices.h"
#include "RenderFixture.h"
#include "render/RenderPlayer.h"
#include "settings/Unit2.h"
#include "ui/Unit1.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <QTest>

#include <memory>

namespace {

using renderfixture::MemorySink;
using renderfixture::Settings;
using renderfixture::Windows;

// The text is in Windows-1251 and goes into the editor as it is; with both signals on, their
// double group pauses are compared too.
Settings TextSettings(const std::string &text, const QString &dot)
{
    Settings s;
    s.frequency = "700";
    s.dot = dot;
    s.intro = s.end = true;
    s.text = text;
    return s;
}

} // namespace

class LiveFileE2eTests : public QObject
{
    Q_OBJECT

private slots:
    void liveSoundsAsTheFile_data()
    {
        QTest::addColumn<QString>("dot");
        QTest::newRow("dot 30: whole samples") << "30";
        // At 44100 Hz a 30 ms dot is 1323 samples, but 25 ms is 1102.5, so rounding each wait by
        // itself would drift.
        QTest::newRow("dot 25: waits of half samples") << "25";
    }
    void liveSoundsAsTheFile()
    {
        E2E_REQUIRE_SERVER();
        QFETCH(QString, dot);
        // МИР 73, ЭХО in Windows-1251.
        const std::string text = "\xCC\xC8\xD0 73, \xDD\xD5\xCE";
        MemorySink file;
        renderfixture::RenderToMemory(TextSettings(text, dot), file);
        std::optional<e2e::Recording> live;
        QString error;
        {
            // The services are declared before the windows, so the windows are destroyed while the
            // services still exist.
            e2e::RealServices real;
            Windows windows(TextSettings(text, dot));
            live = e2e::recordSink([&] { windows.form1->SpeedButton1Click(); }, &error);
        }
        QVERIFY2(live.has_value(), qPrintable(error));

        e2e::Recording rendered;
        rendered.rateHz = 44100;
        rendered.left = file.m_samples;
        const auto fileTones = e2e::findTones(rendered.left, 44100);
        const auto liveTones = e2e::findTones(live->left, 44100);
        const double dotMs = dot.toDouble();
        // 5.5 dots lies between the 4 dots of silence after a sign and the 10 where a blank adds
        // its 6-dot pause.
        QCOMPARE(e2e::decodeMorse(liveTones, *live, dotMs, 5.5 * dotMs).text,
                 e2e::decodeMorse(fileTones, rendered, dotMs, 5.5 * dotMs).text);
        // Must hold before the loop, which indexes both lists by the live count; a failed QCOMPARE
        // returns here.
        QCOMPARE(liveTones.size(), fileTones.size());
        double worstGap = 0, worstTone = 0;
        for (std::size_t i = 0; i < liveTones.size(); ++i) {
            worstTone = std::max(
                worstTone, std::abs(double(liveTones[i].length()) - double(fileTones[i].length())));
            // Gaps run from one tone's end to the next one's start, so the recording's lead-in
            // cancels out; the last tone has none.
            if (i + 1 < liveTones.size())
                worstGap = std::max(worstGap,
                                    std::abs(double(liveTones[i + 1].onset - liveTones[i].offset) -
                                             double(fileTones[i + 1].onset - fileTones[i].offset)));
        }
        // Logged before the comparisons, so a failing run still shows its figures; 22 samples
        // would read 0.499 ms.
        qInfo("%zu tones: worst tone %.0f samples, worst gap %.0f samples (%.3f ms) off the file's",
              liveTones.size(), worstTone, worstGap, worstGap * 1000.0 / 44100.0);
        QCOMPARE(worstTone, 0.0);
        // The live timeline counts as the file does: every gap to the sample, also where a wait
        // ends inside a sample.
        QCOMPARE(worstGap, 0.0);
    }
};

QTEST_MAIN(LiveFileE2eTests)
#include "LiveFileE2eTests.moc"
