// Keypad clicks and typed keys on the real main window (offscreen), through the real sound path
// into the test sound server, recorded from the sink and read back as Morse.

#include "Analyser.h"
#include "KeyInput.h"
#include "MorseDecoder.h"
#include "RealServices.h"

#include "settings/Unit2.h"
#include "sound/Rhythm.h"
#include "ui/Unit1.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>

Q_DECLARE_METATYPE(sound::RhythmOptions)

namespace {

constexpr double DotMs = 40;
// Presses lie this far apart, so that the decoder sees each as a word of its own.
constexpr int PressPauseMs = 400;

bool Within(const std::vector<double> &values, double low, double high)
{
    return !values.empty() && std::all_of(values.begin(), values.end(),
                                          [&](double v) { return v >= low && v <= high; });
}

// The main window shown, with a 700 Hz tone, the dot length, 3/1 dashes and full volume; form2
// is the settings window it reads them from.
std::unique_ptr<TForm1> openWindow(TForm2 &form2)
{
    Form2 = &form2;
    auto form1 = std::make_unique<TForm1>();
    form1->show();
    QTest::qWait(100); // the first activation loads the settings file
    Form2->Edit1->setText(QStringLiteral("700"));
    Form2->Edit2->setText(QString::number(DotMs));
    Form2->ComboBox1->setCurrentText(QStringLiteral("3/1"));
    form1->TrackBar1->setValue(100);
    return form1;
}

} // namespace

class KeyingE2eTests : public QObject
{
    Q_OBJECT

private slots:
    void keysAreHeardAsPressed()
    {
        E2E_REQUIRE_SERVER();
        e2e::RealServices real;

        {
            auto form2 = std::make_unique<TForm2>();
            std::unique_ptr<TForm1> form1 = openWindow(*form2);

            TForm1 *window = form1.get();
            const auto body = [window] {
                QTest::mouseClick(window->Button(28), Qt::LeftButton); // А
                QTest::qWait(PressPauseMs);
                QTest::mouseClick(window->Button(46), Qt::LeftButton); // the separator
                QTest::qWait(PressPauseMs);
                e2e::Type(window->Button(46), QString::fromUtf8("ю"));
                QTest::qWait(PressPauseMs);
                QTest::keyClick(window->Button(46), 'q'); // Щ
                QTest::qWait(PressPauseMs);
                QTest::mouseClick(window->BitBtn4, Qt::LeftButton);    // to the Latin layout
                QTest::mouseClick(window->Button(37), Qt::LeftButton); // X plays Ь
                QTest::qWait(PressPauseMs);
                QTest::mouseClick(window->Button(11), Qt::LeftButton); // "." plays Т Ч К
            };
            QString error;
            const std::optional<e2e::Recording> recording = e2e::recordSink(body, &error);
            QVERIFY2(recording, qPrintable(error));

            const std::vector<e2e::Segment> tones =
                e2e::findTones(recording->left, recording->rateHz);
            const e2e::DecodedMorse decoded =
                e2e::decodeMorse(tones, *recording, DotMs, PressPauseMs * 0.75);
            qInfo("dots %s | dashes %s | element gaps %s | sign gaps %s (ms)",
                  qPrintable(e2e::describe(decoded.dotsMs)),
                  qPrintable(e2e::describe(decoded.dashesMs)),
                  qPrintable(e2e::describe(decoded.elementGapsMs)),
                  qPrintable(e2e::describe(decoded.signGapsMs)));

            QCOMPARE(decoded.text, std::string("\xC0 - \xDE \xD9 \xDC \xD2\xD7\xCA"));
            QVERIFY2(Within(decoded.dotsMs, DotMs - 1, DotMs + 1),
                     qPrintable(e2e::describe(decoded.dotsMs)));
            QVERIFY2(Within(decoded.dashesMs, 3 * DotMs - 1, 3 * DotMs + 1),
                     qPrintable(e2e::describe(decoded.dashesMs)));
            // Tones and waits lie on one timeline, the stream's sample clock: each silence is
            // the slept gap, to a sample or so.
            QVERIFY2(Within(decoded.elementGapsMs, DotMs - 0.25, DotMs + 0.25),
                     qPrintable(e2e::describe(decoded.elementGapsMs)));
            // The "." key's three signs lie a dot plus three dots apart.
            QCOMPARE(int(decoded.signGapsMs.size()), 2);
            QVERIFY2(Within(decoded.signGapsMs, 4 * DotMs - 0.25, 4 * DotMs + 0.25),
                     qPrintable(e2e::describe(decoded.signGapsMs)));
            for (const e2e::Segment &tone : tones) {
                const double hz = e2e::frequencyHz(recording->left, recording->rateHz, tone);
                QVERIFY2(std::abs(hz - 700) < 5, qPrintable(QString::number(hz)));
            }
            QCOMPARE(real.beep.m_beeps, 1);
            form1.reset();
            Form2 = nullptr;
        }
    }

    // The program's own closing gap (a dot after the last element and three more); the
    // international spacing with Farnsworth spacing at 15 WPM effective and 5 ms edges, whose
    // tones are played 9 ms longer, so the silence between them is the sign gap less those 9 ms
    // (by Bloom's share: 120 ms and 3/19 of the 2000 ms that stretch a 2000 ms PARIS word to
    // 4000 ms), and up to 2 ms more where the ramps' feet lie under the detector's threshold.
    void keysTypedAheadAreHeardAsSigns_data()
    {
        QTest::addColumn<sound::RhythmOptions>("rhythm");
        QTest::addColumn<double>("silenceMs");
        QTest::addColumn<double>("feetMs");
        QTest::newRow("the program's rhythm") << sound::RhythmOptions{} << 4 * DotMs << 0.25;
        QTest::newRow("international, 30/15 WPM, 5 ms edges")
            << sound::RhythmOptions{sound::Spacing::Itu, 15, 5} << 120 + 2000.0 * 3 / 19 - 9 << 2.0;
    }

    // "paris" typed at 200 ms a key, faster than its signs sound: five signs, each after the
    // whole closing gap of the one before, none joined to the next.
    void keysTypedAheadAreHeardAsSigns()
    {
        QFETCH(sound::RhythmOptions, rhythm);
        QFETCH(double, silenceMs);
        QFETCH(double, feetMs);
        E2E_REQUIRE_SERVER();
        e2e::RealServices real;
        {
            auto form2 = std::make_unique<TForm2>();
            std::unique_ptr<TForm1> form1 = openWindow(*form2);
            form1->FRhythm = rhythm;

            QPushButton *key = form1->Button(46);
            const auto body = [key] {
                // The later keys come while the first signs still sound.
                const QString rest = QStringLiteral("aris");
                for (int k = 0; k < rest.size(); ++k)
                    QTimer::singleShot(200 * (k + 1), key,
                                       [key, c = rest[k]] { QTest::keyClick(key, c.toLatin1()); });
                QTest::keyClick(key, 'p');
                QTest::qWait(300);
            };
            QString error;
            const std::optional<e2e::Recording> recording = e2e::recordSink(body, &error);
            QVERIFY2(recording, qPrintable(error));
            const e2e::DecodedMorse decoded =
                e2e::decodeMorse(e2e::findTones(recording->left, recording->rateHz), *recording,
                                 DotMs, silenceMs + 2 * DotMs);
            qInfo("heard \"%s\"; sign gaps %s (ms)", decoded.text.c_str(),
                  qPrintable(e2e::describe(decoded.signGapsMs)));
            QCOMPARE(decoded.text, std::string("\xCF\xC0\xD0\xC8\xD1")); // П А Р И С
            QCOMPARE(int(decoded.signGapsMs.size()), 4);
            QVERIFY2(Within(decoded.signGapsMs, silenceMs - 0.25, silenceMs + feetMs),
                     qPrintable(e2e::describe(decoded.signGapsMs)));
            form1.reset();
            Form2 = nullptr;
        }
    }
};

QTEST_MAIN(KeyingE2eTests)
#include "KeyingE2eTests.moc"
