// A round of the callsign race through the real sound path into the test sound server: the calls
// heard and decoded from the sink's recording are the calls the record says were sent, at the
// speeds it says.

#include "Analyser.h"
#include "MorseDecoder.h"
#include "RealServices.h"

#include "keying/SymvolTable.h"
#include "platform/AppDir.h"
#include "platform/Codec1251.h"
#include "record/Record.h"
#include "settings/Unit2.h"
#include "training/CallRace.h"
#include "ui/CallRacePractice.h"
#include "ui/CopySession.h"
#include "ui/RaceResultWindow.h"
#include "ui/RaceWindow.h"
#include "ui/Unit1.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class CallRaceE2eTests : public QObject
{
    Q_OBJECT

private slots:
    void roundHeardIsTheRoundRecorded()
    {
        E2E_REQUIRE_SERVER();
        e2e::RealServices real;
        QTemporaryDir dir;
        platform::setAppDirForTesting(dir.path());
        const QString recordPath = dir.filePath(QStringLiteral("record.sqlite"));
        constexpr int Calls = 5;
        QStringList answered;
        std::optional<e2e::Recording> recording;
        {
            auto form1 = std::make_unique<TForm1>();
            auto form2 = std::make_unique<TForm2>();
            Form2 = form2.get();
            form1->FCopySession->recordPath = recordPath;
            Form2->Edit1->setText(QStringLiteral("700"));
            Form2->Edit2->setText(QStringLiteral("80")); // 15 WPM
            Form2->ComboBox1->setCurrentText(QStringLiteral("3/1"));
            form1->TrackBar1->setValue(100);
            form1->show();

            form1->FCallRace->item->trigger();
            race::RaceWindow *window = form1->FCallRace->window();
            QVERIFY(window != nullptr && window->isVisible());
            QCOMPARE(window->speedBox->value(), 15.0);
            window->callsBox->setValue(Calls);

            QString error;
            recording = e2e::recordSink(
                [&] {
                    window->start();
                    // Each call as it sounded, answered a moment later: right but for the third,
                    // so the speed goes up, down and up again.
                    while (window->running()) {
                        QTest::qWait(50);
                        if (window->sending() || !window->race())
                            continue;
                        QTest::qWait(400);
                        const QString call = QString::fromStdString(window->race()->call());
                        const QString typed =
                            window->race()->index() == 2 ? call + QStringLiteral("X") : call;
                        answered << typed;
                        window->answerField->setText(typed.toLower());
                        window->answer();
                    }
                },
                &error);
            QVERIFY2(recording, qPrintable(error));
            // With TIKTON_E2E_SHOTS, pictures of the race and its result as they stand.
            if (qEnvironmentVariableIsSet("TIKTON_E2E_SHOTS")) {
                const QDir shots(qEnvironmentVariable("TIKTON_E2E_SHOTS"));
                window->grab().save(shots.filePath(QStringLiteral("race-window.png")));
                if (window->resultWindow() != nullptr)
                    window->resultWindow()->grab().save(
                        shots.filePath(QStringLiteral("race-result.png")));
            }
            form1.reset();
            Form2 = nullptr;
        }
        QCOMPARE(answered.size(), Calls);

        record::Record rec(recordPath);
        const std::vector<record::RaceRound> rounds = rec.raceRounds();
        QCOMPARE(rounds.size(), std::size_t{1});
        QVERIFY(rounds.front().finished);
        QCOMPARE(rounds.front().callsRight, Calls - 1);
        const std::vector<record::RaceCall> calls = rec.raceCalls(rounds.front().id);
        QCOMPARE(int(calls.size()), Calls);

        // What sounded, call by call (a Latin letter sounds as its Cyrillic twin), against what
        // the record says was sent.
        const e2e::DecodedMorse decoded = e2e::decodeMorse(
            e2e::findTones(recording->left, recording->rateHz), *recording, 74, 600);
        QString sent;
        for (const record::RaceCall &call : calls) {
            std::string signs;
            for (const char c : platform::toWindows1251(call.sent))
                signs += CharSymvol(c);
            sent += (sent.isEmpty() ? QString() : QStringLiteral(" ")) +
                    platform::fromWindows1251(signs);
        }
        const QString heard = platform::fromWindows1251(decoded.text).trimmed();
        QVERIFY2(heard == sent, qPrintable(QStringLiteral("sent \"%1\", heard \"%2\" (%3)")
                                               .arg(sent, heard, e2e::describe(decoded))));
        // The speeds: up after a right answer, down after the wrong one.
        QCOMPARE(calls[0].wpm, 15.0);
        QVERIFY(calls[1].wpm > calls[0].wpm && calls[2].wpm > calls[1].wpm);
        QVERIFY(calls[3].wpm < calls[2].wpm && calls[4].wpm > calls[3].wpm);
        QVERIFY(!calls[2].correct && calls[2].points == 0);
        qInfo("heard \"%s\"; score %d, top %.1f WPM", qPrintable(heard), rounds.front().score,
              rounds.front().topWpm);
        platform::setAppDirForTesting(QString());
    }
};

QTEST_MAIN(CallRaceE2eTests)
#include "CallRaceE2eTests.moc"
