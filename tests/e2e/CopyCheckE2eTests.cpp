// A checked transmission through the real sound path into the test sound server: the groups
// that sound are read back from the sink, typed as the copy with one sign wrong, and checked;
// the record then holds the session and the wrong place.

#include "Analyser.h"
#include "MorseDecoder.h"
#include "RealServices.h"

#include "platform/AppDir.h"
#include "settings/Unit2.h"
#include "ui/CopySession.h"
#include "ui/LearnerPath.h"
#include "ui/ResultWindow.h"
#include "ui/Unit1.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Keeps a recording that did not sound as expected, in TIKTON_E2E_RECORDINGS or the temporary
// folder; returns its name.
QString keepRecording(const e2e::Recording &recording)
{
    const QString folder = qEnvironmentVariableIsSet("TIKTON_E2E_RECORDINGS")
                               ? qEnvironmentVariable("TIKTON_E2E_RECORDINGS")
                               : QDir::tempPath();
    const QString name = QStringLiteral("%1/tikton-copycheck-%2.wav")
                             .arg(folder)
                             .arg(QCoreApplication::applicationPid());
    return e2e::writeWav(name, recording) ? name
                                          : QStringLiteral("(not kept: cannot write %1)").arg(name);
}

} // namespace

class CopyCheckE2eTests : public QObject
{
    Q_OBJECT

private slots:
    void checkedTransmissionIsScoredAndRecorded()
    {
        E2E_REQUIRE_SERVER();
        e2e::RealServices real;
        QTemporaryDir dir;
        platform::setAppDirForTesting(dir.path());
        const QString recordPath = dir.filePath(QStringLiteral("record.sqlite"));
        double soundMs = 0;
        {
            auto form1 = std::make_unique<TForm1>();
            auto form2 = std::make_unique<TForm2>();
            Form2 = form2.get();
            form1->FCopySession->recordPath = recordPath;
            Form2->Edit1->setText(QStringLiteral("700"));
            Form2->Edit2->setText(QStringLiteral("60"));
            Form2->ComboBox1->setCurrentText(QStringLiteral("3/1"));
            Form2->Edit3->setText(QStringLiteral("1"));
            Form2->Edit4->setText(QStringLiteral("2"));
            Form2->Edit5->setText(QStringLiteral("3"));
            Form2->Edit6->setText(QStringLiteral("1"));
            Form2->CheckBox1->setChecked(false);
            Form2->CheckBox2->setChecked(false);
            form1->TrackBar1->setValue(100);
            form1->show();
            form1->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(form1.get()));
            form1->N10Click();
            form1->FCopySession->checkOption->trigger(); // "с проверкой приёма"

            QString error;
            const std::optional<e2e::Recording> recording =
                e2e::recordSink([&] { form1->SpeedButton1Click(); }, &error);
            QVERIFY2(recording, qPrintable(error));
            QVERIFY(real.sound.hasOutput());
            // Nothing was written: the editor waits for the copy.
            QCOMPARE(form1->Memo1->toPlainText(), QString());
            QVERIFY(form1->Memo1->isEnabled());

            // What the learner hears: two groups of three digits.
            const e2e::DecodedMorse decoded = e2e::decodeMorse(
                e2e::findTones(recording->left, recording->rateHz), *recording, 60, 420);
            const QString heard = QString::fromLatin1(decoded.text.c_str());
            // What the program wrote down as sent, to be compared with what sounded.
            QString sent;
            for (const std::u32string &group : form1->FCopySession->sentGroups())
                sent += (sent.isEmpty() ? QString() : QStringLiteral(" ")) +
                        QString::fromUcs4(group.data(), qsizetype(group.size()));
            QCOMPARE(sent.size(), 7);
            if (heard != sent) {
                const QString kept = keepRecording(*recording);
                QFAIL(qPrintable(QStringLiteral("sent \"%1\", heard \"%2\" (%3); the recording "
                                                "is kept in %4")
                                     .arg(sent, heard, e2e::describe(decoded), kept)));
            }
            // How long the groups take to sound: each element and its gap, three dots more
            // after each sign, and the pause of 6 dots after the first group.
            for (const std::string &code : decoded.codes) {
                for (const char element : code)
                    soundMs += (element == '.' ? 60 : 180) + 60;
                soundMs += 180;
            }
            soundMs += 360;

            // The copy, typed key by key, with the second sign of the second group wrong.
            QString copy = sent;
            copy[5] = sent[5] == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
            QTest::keyClicks(form1->Memo1, copy);
            QTest::keyClick(form1->Memo1, Qt::Key_Return, Qt::ControlModifier);

            ResultWindow *result = form1->FCopySession->resultWindow();
            QVERIFY(result && result->isVisible());
            QCOMPARE(result->scoreLabel->text(), QStringLiteral("Верно 5 знаков из 6: 83 %"));
            qInfo("heard \"%s\", copied \"%s\"; %s", qPrintable(heard), qPrintable(copy),
                  qPrintable(result->speedLabel->text()));
            form1.reset();
            Form2 = nullptr;
        }

        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("e2e"));
        db.setDatabaseName(recordPath);
        QVERIFY(db.open());
        {
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("SELECT mode, latin, dot_ms, signs_sent, signs_right,"
                                          " signs_per_minute FROM sessions")));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toString(), QStringLiteral("digits"));
            QCOMPARE(q.value(1).toInt(), 0);
            QCOMPARE(q.value(2).toInt(), 60);
            QCOMPARE(q.value(3).toInt(), 6);
            QCOMPARE(q.value(4).toInt(), 5);
            // Six signs in the time they took to sound, within 3 % (the player's lead and the
            // program's own work between tones).
            const double expected = 6 / (soundMs / 60000.0);
            QVERIFY2(qAbs(q.value(5).toDouble() - expected) < 0.03 * expected,
                     qPrintable(
                         QStringLiteral("%1 against %2").arg(q.value(5).toDouble()).arg(expected)));
            QVERIFY(!q.next());
            QVERIFY(q.exec(
                QStringLiteral("SELECT position, sent, copied FROM signs WHERE correct = 0")));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toInt(), 4);
            QVERIFY(q.value(1).toString() != q.value(2).toString());
            QVERIFY(!q.next());
            QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM signs")));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toInt(), 6);
        }
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("e2e"));
        platform::setAppDirForTesting(QString());
    }

    // "Начать урок" on a first start (no Morse.ini): lesson 2's letters К and М, one Cyrillic
    // pass, heard through the sound server; nothing of the Latin pass that both layout buttons
    // would otherwise add.
    void lessonOnAFreshStartSoundsItsSignsOnce()
    {
        E2E_REQUIRE_SERVER();
        e2e::RealServices real;
        QTemporaryDir dir;
        platform::setAppDirForTesting(dir.path());
        {
            auto form1 = std::make_unique<TForm1>();
            auto form2 = std::make_unique<TForm2>();
            Form2 = form2.get();
            form1->FCopySession->recordPath = dir.filePath(QStringLiteral("record.sqlite"));
            // The settings window's defaults, but a dot of 60 ms and three groups, so that the
            // signs are told apart well and the test is short.
            Form2->Edit2->setText(QStringLiteral("60"));
            Form2->Edit4->setText(QStringLiteral("3"));
            Form2->CheckBox1->setChecked(false);
            Form2->CheckBox2->setChecked(false);
            form1->TrackBar1->setValue(100);
            form1->show();
            form1->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(form1.get()));

            QString error;
            const std::optional<e2e::Recording> recording =
                e2e::recordSink([&] { form1->FLearnerPath->startLessonItem->trigger(); }, &error);
            QVERIFY2(recording, qPrintable(error));
            const e2e::DecodedMorse decoded = e2e::decodeMorse(
                e2e::findTones(recording->left, recording->rateHz), *recording, 60, 420);
            // Three groups of five, once, each sign К (-.-) or М (--).
            bool asExpected =
                decoded.codes.size() == std::size_t(15) && decoded.wordGapsMs.size() == 2;
            for (const std::string &code : decoded.codes)
                asExpected = asExpected && (code == "-.-" || code == "--");
            if (!asExpected) {
                const QString kept = keepRecording(*recording);
                QFAIL(qPrintable(QStringLiteral("heard \"%1\" (%2); the recording is kept in %3")
                                     .arg(QString::fromLatin1(decoded.text.c_str()),
                                          e2e::describe(decoded), kept)));
            }
            // Written down for the check as the Cyrillic letters they are, in the order heard.
            std::string sent;
            for (const std::u32string &group : form1->FCopySession->sentGroups()) {
                for (const char32_t c : group) {
                    QVERIFY(c == U'К' || c == U'М');
                    sent += c == U'К' ? "-.-" : "--";
                }
            }
            std::string heard;
            for (const std::string &code : decoded.codes)
                heard += code;
            QCOMPARE(heard, sent);
            qInfo("heard \"%s\"", decoded.text.c_str());
            form1.reset();
            Form2 = nullptr;
        }
        platform::setAppDirForTesting(QString());
    }
};

QTEST_MAIN(CopyCheckE2eTests)
#include "CopyCheckE2eTests.moc"
