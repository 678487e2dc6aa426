// The rhythm through the real sound path, as a learner meets it: keys after idle time, pauses,
// group transmissions, waits of hours that a stop or a close must end, and a sound server that
// restarts under the running program. Recorded from the test server's sink.

#include "Analyser.h"
#include "MorseDecoder.h"
#include "RealServices.h"

#include "settings/Unit2.h"
#include "ui/Unit1.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

namespace {

using Steady = std::chrono::steady_clock;

double MsSince(Steady::time_point from)
{
    return std::chrono::duration<double, std::milli>(Steady::now() - from).count();
}

QString Describe(const std::vector<double> &values)
{
    QStringList parts;
    for (const double v : values)
        parts << QString::number(v, 'f', 2);
    return parts.join(QLatin1Char(' '));
}

// Every value within tolerance of nominal.
bool Near(const std::vector<double> &values, double nominal, double tolerance)
{
    return !values.empty() && std::all_of(values.begin(), values.end(), [&](double v) {
        return std::abs(v - nominal) <= tolerance;
    });
}

// The program waits for the user: its event loop blocks, as the main loop does between keys.
void Idle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

void Type(QWidget *button, const QString &text)
{
    QTest::sendKeyEvent(QTest::Press, button, Qt::Key(text.toUpper()[0].unicode()), text,
                        Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, button, Qt::Key(text.toUpper()[0].unicode()), text,
                        Qt::NoModifier);
}

// Ends the process with a message when a step does not come back in time: a wait that nothing
// ends would otherwise hang the test for hours.
class Watchdog
{
public:
    Watchdog(const char *what, std::chrono::seconds limit)
        : m_thread([this, what, limit] {
              const auto until = Steady::now() + limit;
              while (!m_done && Steady::now() < until)
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
              if (!m_done) {
                  std::fprintf(stderr, "FAIL: %s did not end within %lld s\n", what,
                               static_cast<long long>(limit.count()));
                  std::_Exit(1);
              }
          })
    {}
    ~Watchdog()
    {
        m_done = true;
        m_thread.join();
    }

private:
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

int SamplesToMs(const e2e::Recording &recording, std::size_t samples)
{
    return int(recording.ms(samples));
}

} // namespace

class RhythmE2eTests : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<e2e::RealServices> m_real;
    std::unique_ptr<TForm1> m_form1;
    std::unique_ptr<TForm2> m_form2;

    void settings(int dotMs, int groups, int signs, const char *pauseFactor, bool intro)
    {
        Form2->Edit1->setText(QStringLiteral("700"));
        Form2->Edit2->setText(QString::number(dotMs));
        Form2->ComboBox1->setCurrentText(QStringLiteral("3/1"));
        Form2->Edit3->setText(QStringLiteral("1"));
        Form2->Edit4->setText(QString::number(groups));
        Form2->Edit5->setText(QString::number(signs));
        Form2->Edit6->setText(QString::fromLatin1(pauseFactor));
        Form2->CheckBox1->setChecked(intro);
        Form2->CheckBox2->setChecked(false);
        m_form1->TrackBar1->setValue(100);
    }

private slots:
    void init()
    {
        E2E_REQUIRE_SERVER();
        m_real = std::make_unique<e2e::RealServices>();
        m_form1 = std::make_unique<TForm1>();
        m_form2 = std::make_unique<TForm2>();
        Form2 = m_form2.get();
        m_form1->show();
        QTest::qWait(100); // the first activation loads the settings file
    }

    void cleanup()
    {
        m_form1.reset();
        m_form2.reset();
        Form2 = nullptr;
        m_real.reset();
    }

    // A wait counts from the last tone's end only inside one run of the program's work: a key
    // typed after idle time waits its whole KeyDelay from the moment it is typed.
    void keyAfterIdleWaitsItsWholeKeyDelay()
    {
        settings(50, 1, 1, "1", false);
        KeyDelay = 800;
        constexpr int IdleMs = 1000;
        QWidget *key = m_form1->Button(46);
        Steady::time_point handled;
        Steady::time_point typedAgain;
        QString error;
        const std::optional<e2e::Recording> recording = e2e::recordSink(
            [&] {
                Type(key, QStringLiteral("e"));
                handled = Steady::now();
                Idle(IdleMs);
                typedAgain = Steady::now();
                Type(key, QStringLiteral("e"));
            },
            &error);
        KeyDelay = 0;
        QVERIFY2(recording, qPrintable(error));
        const auto tones = e2e::findTones(recording->left, recording->rateHz);
        QCOMPARE(int(tones.size()), 2);
        const double silenceMs = recording->ms(tones[1].onset - tones[0].offset);
        // After the first dot: its gaps (4 dots), the idle time, then the whole KeyDelay.
        const double idleMs =
            std::chrono::duration<double, std::milli>(typedAgain - handled).count();
        const double expectedMs = 4 * 50 + idleMs + 800;
        qInfo("silence %.2f ms, expected %.2f ms (idle %.2f ms)", silenceMs, expectedMs, idleMs);
        QVERIFY2(silenceMs > expectedMs - 15 && silenceMs < expectedMs + 30,
                 qPrintable(QString::number(silenceMs)));
    }

    // A pause at a space: after the release the word gap is slept in full.
    void pauseAtSpaceKeepsTheWordGap()
    {
        settings(40, 1, 1, "1", false); // GroupPause 240 ms
        m_form1->N13Click();
        m_form1->Memo1->setText("\xD2 \xD2"); // Т Т
        constexpr int PauseMs = 900;
        e2e::SinkRecorder recorder;
        QString error;
        QVERIFY2(recorder.start(&error), qPrintable(error));
        QTest::qWait(100);
        std::int64_t releasedAt = -1;
        // The pause is pressed while the first sign sounds and takes effect before the space;
        // it is released after PauseMs.
        QTimer::singleShot(30, m_form1.get(), [&] {
            m_form1->SpeedButton2->click();
            QTimer::singleShot(PauseMs, m_form1.get(), [&] {
                releasedAt = recorder.captureIndexNow();
                m_form1->SpeedButton2->click();
            });
        });
        QTimer::singleShot(0, m_form1.get(), [&] { m_form1->SpeedButton1->click(); });
        QTest::qWait(20);
        QTest::qWait(PauseMs + 1200);
        const e2e::Recording recording = recorder.stop();
        const auto tones = e2e::findTones(recording.left, recording.rateHz);
        QCOMPARE(int(tones.size()), 2);
        QVERIFY(releasedAt > 0);
        const double afterReleaseMs = recording.ms(tones[1].onset - std::size_t(releasedAt));
        qInfo("from the release to the next word: %.2f ms (GroupPause 240)", afterReleaseMs);
        QVERIFY2(afterReleaseMs > 240 - 3 && afterReleaseMs < 240 + 30,
                 qPrintable(QString::number(afterReleaseMs)));
        QVERIFY(SamplesToMs(recording, tones[1].onset - tones[0].offset) > PauseMs);
    }

    // A pause between groups: the group gap before it is exact, the next group starts at once
    // after the release (nothing more is owed), and its own gaps are exact again.
    void pauseBetweenGroupsKeepsTheRhythm()
    {
        settings(30, 2, 2, "1", false); // GroupPause 180 ms
        m_form1->N10Click();
        e2e::SinkRecorder recorder;
        QString error;
        QVERIFY2(recorder.start(&error), qPrintable(error));
        QTest::qWait(100);
        std::int64_t releasedAt = -1;
        bool paused = false;
        // Pressed as the first group ends (its blanks are written), so that it is acted on
        // in the message step after the group; released 800 ms later.
        QObject::connect(m_form1->Memo1, &QPlainTextEdit::textChanged, m_form1.get(), [&] {
            if (paused || !m_form1->Memo1->toPlainText().endsWith(QStringLiteral("  ")))
                return;
            paused = true;
            QTimer::singleShot(0, m_form1.get(), [&] {
                m_form1->SpeedButton2->click();
                QTimer::singleShot(800, m_form1.get(), [&] {
                    releasedAt = recorder.captureIndexNow();
                    m_form1->SpeedButton2->click();
                });
            });
        });
        QTimer::singleShot(0, m_form1.get(), [&] { m_form1->SpeedButton1->click(); });
        QTest::qWait(3500);
        const e2e::Recording recording = recorder.stop();
        const auto tones = e2e::findTones(recording.left, recording.rateHz);
        const e2e::DecodedMorse decoded = e2e::decodeMorse(tones, recording, 30, 200);
        qInfo("%s | element gaps %s | sign gaps %s | word gaps %s", decoded.text.c_str(),
              qPrintable(Describe(decoded.elementGapsMs)), qPrintable(Describe(decoded.signGapsMs)),
              qPrintable(Describe(decoded.wordGapsMs)));
        QCOMPARE(int(decoded.text.size()), 2 + 1 + 2);
        QVERIFY(releasedAt > 0);
        QVERIFY2(Near(decoded.elementGapsMs, 30, 0.25),
                 qPrintable(Describe(decoded.elementGapsMs)));
        QVERIFY2(Near(decoded.signGapsMs, 120, 0.25), qPrintable(Describe(decoded.signGapsMs)));
        // The first sign of the second group follows the release by the player's lead.
        std::size_t next = 0;
        while (next < tones.size() && std::int64_t(tones[next].onset) < releasedAt)
            ++next;
        QVERIFY(next < tones.size());
        const double afterReleaseMs = recording.ms(tones[next].onset - std::size_t(releasedAt));
        qInfo("from the release to the next group: %.2f ms", afterReleaseMs);
        QVERIFY2(afterReleaseMs >= 0 && afterReleaseMs < 30,
                 qPrintable(QString::number(afterReleaseMs)));
    }

    // Group transmissions: every gap within a quarter of a millisecond of what was asked.
    void groupGapsAreExact_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("digits, with the intro") << 10;
        QTest::newRow("letters") << 11;
        QTest::newRow("mixed") << 12;
    }

    void groupGapsAreExact()
    {
        QFETCH(int, mode);
        settings(30, 3, 3, "1", mode == 10); // GroupPause 180 ms
        if (mode == 10)
            m_form1->N10Click();
        else if (mode == 11)
            m_form1->N11Click();
        else
            m_form1->N12Click();
        QString error;
        const std::optional<e2e::Recording> recording =
            e2e::recordSink([&] { m_form1->SpeedButton1Click(); }, &error);
        QVERIFY2(recording, qPrintable(error));
        const auto tones = e2e::findTones(recording->left, recording->rateHz);
        const e2e::DecodedMorse decoded = e2e::decodeMorse(tones, *recording, 30, 200);
        qInfo("%s | element gaps %s | sign gaps %s | word gaps %s", decoded.text.c_str(),
              qPrintable(Describe(decoded.elementGapsMs)), qPrintable(Describe(decoded.signGapsMs)),
              qPrintable(Describe(decoded.wordGapsMs)));
        QVERIFY2(Near(decoded.elementGapsMs, 30, 0.25),
                 qPrintable(Describe(decoded.elementGapsMs)));
        QVERIFY2(Near(decoded.signGapsMs, 120, 0.25), qPrintable(Describe(decoded.signGapsMs)));
        // Between groups: the sign's gaps and GroupPause; after the intro twice GroupPause.
        std::vector<double> groupGaps = decoded.wordGapsMs;
        if (mode == 10) {
            QVERIFY(!groupGaps.empty());
            QVERIFY2(std::abs(groupGaps.front() - (120 + 360)) <= 0.25,
                     qPrintable(Describe(groupGaps)));
            groupGaps.erase(groupGaps.begin());
        }
        // The letter and mixed modes run a Cyrillic and a Latin pass.
        const int passes = mode == 10 ? 1 : 2;
        QCOMPARE(int(groupGaps.size()), 3 * passes - 1);
        QVERIFY2(Near(groupGaps, 120 + 180, 0.25), qPrintable(Describe(groupGaps)));
    }

    // A pause factor of a million: the wait after the intro would last for days. The window
    // stays painted, a stop ends the wait at once, a key typed meanwhile sounds only after
    // the stop, and a key typed after the stop sounds too.
    void stopEndsALongWait()
    {
        settings(20, 1, 1, "1000000", true);
        m_form1->N10Click();
        int paints = 0;
        class TPaintCount : public QObject
        {
        public:
            int *FPaints = nullptr;
            bool eventFilter(QObject *, QEvent *event) override
            {
                if (event->type() == QEvent::Paint)
                    ++*FPaints;
                return false;
            }
        } paintCount;
        paintCount.FPaints = &paints;
        m_form1->Gauge1->installEventFilter(&paintCount);
        Steady::time_point clicked;
        double stopToReturnMs = -1;
        e2e::SinkRecorder recorder;
        QString error;
        QVERIFY2(recorder.start(&error), qPrintable(error));
        QTest::qWait(100);
        std::int64_t typedAt = -1;
        std::int64_t stoppedAt = -1;
        int paintsBeforeStop = 0;
        // The intro takes under a second; the wait after it has run a second at 2 s.
        QTimer::singleShot(1500, m_form1.get(), [&] {
            typedAt = recorder.captureIndexNow();
            Type(m_form1->Button(46), QStringLiteral("e"));
        });
        QTimer::singleShot(1800, m_form1.get(), [&] { m_form1->Gauge1->update(); });
        QTimer::singleShot(2000, m_form1.get(), [&] {
            paintsBeforeStop = paints;
            stoppedAt = recorder.captureIndexNow();
            clicked = Steady::now();
            QTest::mouseClick(m_form1->SpeedButton3, Qt::LeftButton);
        });
        {
            Watchdog watchdog("the wait after the intro", std::chrono::seconds(20));
            m_form1->SpeedButton1->click();
            stopToReturnMs = MsSince(clicked);
        }
        QTest::qWait(600); // the held key sounds now
        Type(m_form1->Button(46), QStringLiteral("t"));
        QTest::qWait(500);
        const e2e::Recording recording = recorder.stop();
        m_form1->Gauge1->removeEventFilter(&paintCount);

        qInfo("from the stop click to the end of the transmission: %.2f ms; %d paints in the "
              "wait",
              stopToReturnMs, paintsBeforeStop);
        QVERIFY2(stopToReturnMs >= 0 && stopToReturnMs < 1000,
                 qPrintable(QString::number(stopToReturnMs)));
        QVERIFY(paintsBeforeStop > 0);
        const auto tones = e2e::findTones(recording.left, recording.rateHz);
        const e2e::DecodedMorse decoded = e2e::decodeMorse(tones, recording, 20, 200);
        QCOMPARE(QByteArray::fromStdString(decoded.text), QByteArray("\xC6\xC6\xC6 \xC5 \xD2"));
        // Nothing sounded between the key typed in the wait and the stop.
        for (const e2e::Segment &tone : tones)
            QVERIFY(!(std::int64_t(tone.onset) > typedAt && std::int64_t(tone.onset) < stoppedAt));
    }

    // A dot of five seconds: the tone itself is a long wait. A stop silences it at once and
    // the transmission ends; nothing of the sign sounds after the stop.
    void stopSilencesALongTone()
    {
        settings(5000, 1, 1, "1", false);
        m_form1->N10Click();
        e2e::SinkRecorder recorder;
        QString error;
        QVERIFY2(recorder.start(&error), qPrintable(error));
        QTest::qWait(100);
        Steady::time_point clicked;
        std::int64_t stoppedAt = -1;
        QTimer::singleShot(1000, m_form1.get(), [&] {
            stoppedAt = recorder.captureIndexNow();
            clicked = Steady::now();
            QTest::mouseClick(m_form1->SpeedButton3, Qt::LeftButton);
        });
        double stopToReturnMs = -1;
        {
            Watchdog watchdog("the five-second tones", std::chrono::seconds(60));
            m_form1->SpeedButton1->click();
            stopToReturnMs = MsSince(clicked);
        }
        QTest::qWait(300);
        const e2e::Recording recording = recorder.stop();
        const auto tones = e2e::findTones(recording.left, recording.rateHz);
        QCOMPARE(int(tones.size()), 1);
        QVERIFY(stoppedAt > 0);
        const double soundAfterStopMs =
            recording.ms(tones[0].offset) - recording.ms(std::size_t(stoppedAt));
        qInfo("from the stop click to the end of the transmission: %.2f ms; the tone sounded "
              "%.1f ms after the click",
              stopToReturnMs, soundAfterStopMs);
        QVERIFY2(stopToReturnMs >= 0 && stopToReturnMs < 1000,
                 qPrintable(QString::number(stopToReturnMs)));
        QVERIFY2(soundAfterStopMs < 100, qPrintable(QString::number(soundAfterStopMs)));
    }

    // The sound server goes away and comes back under the running program: no play hangs
    // while it is away, and the first sign after it is back sounds.
    void soundComesBackAfterAServerRestart()
    {
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (!QFile::exists(runtime + QStringLiteral("/server.pid")))
            QSKIP("not the test script's private sound server");
        settings(30, 1, 1, "1", false);
        const auto server = [](const char *command) {
            QProcess process;
            process.start(QStringLiteral(TIKTON_SOUND_SERVER_SCRIPT),
                          {QString::fromLatin1(command)});
            return process.waitForFinished(20000) && process.exitStatus() == QProcess::NormalExit &&
                   process.exitCode() == 0;
        };
        m_form1->PlaySymvol_1("\xC5"); // Е: the stream is open
        QVERIFY(m_real->sound.hasOutput());

        QVERIFY(server("kill"));
        // Away: a sign takes its own length (4 dots of gaps and a dot), silently.
        for (int i = 0; i < 3; ++i) {
            const auto start = Steady::now();
            m_form1->PlaySymvol_1("\xC5");
            const double tookMs = MsSince(start);
            QVERIFY2(tookMs < 5 * 30 + 100, qPrintable(QString::number(tookMs)));
        }
        QVERIFY(!m_real->sound.hasOutput());

        QVERIFY(server("restart"));
        const auto back = Steady::now();
        e2e::SinkRecorder recorder;
        QString error;
        QVERIFY2(recorder.start(&error), qPrintable(error));
        const double recorderMs = MsSince(back);
        const std::int64_t playedAt = recorder.captureIndexNow();
        m_form1->PlaySymvol_1("\xD2"); // Т
        QTest::qWait(300);
        const e2e::Recording recording = recorder.stop();
        const auto tones = e2e::findTones(recording.left, recording.rateHz);
        QCOMPARE(int(tones.size()), 1);
        QVERIFY(playedAt >= 0);
        qInfo("server back; recorder after %.1f ms; the first sign's play to its sound: %.1f ms",
              recorderMs, recording.ms(tones[0].onset - std::size_t(playedAt)));
        QVERIFY2(std::abs(int(tones[0].length()) - int(recording.rateHz * 90 / 1000)) <= 3,
                 qPrintable(QString::number(tones[0].length())));
        QVERIFY(m_real->sound.hasOutput());
    }

    // Closing the window in such a wait ends the program's main loop in a moment. (Runs
    // last: it ends the application's loop.)
    void closeEndsALongWait()
    {
        settings(20, 1, 1, "1000000", true);
        m_form1->N10Click();
        Steady::time_point closed;
        QTimer::singleShot(0, m_form1.get(), [&] { m_form1->SpeedButton1->click(); });
        QTimer::singleShot(2000, m_form1.get(), [&] {
            closed = Steady::now();
            m_form1->close();
        });
        double closeToEndMs = -1;
        {
            Watchdog watchdog("the main loop after closing the window", std::chrono::seconds(20));
            QCoreApplication::exec();
            closeToEndMs = MsSince(closed);
        }
        qInfo("from the close request to the end of the main loop: %.2f ms", closeToEndMs);
        QVERIFY2(closeToEndMs >= 0 && closeToEndMs < 1000,
                 qPrintable(QString::number(closeToEndMs)));
    }
};

QTEST_MAIN(RhythmE2eTests)
#include "RhythmE2eTests.moc"
