// The operating drills as transmission modes of the main window: their items after the window's
// own four, one mode of the nine at a time and remembered; their material in the editor, in the
// copy check and the record, in sending practice; a list that can't be used refused.

#include "platform/AppDir.h"
#include "platform/Codec1251.h"
#include "platform/Error.h"
#include "platform/testing/Doubles.h"
#include "platform/widgets/Application.h"
#include "record/Record.h"
#include "settings/TrainingSheet.h"
#include "settings/Unit2.h"
#include "training/widgets/DrillsSheet.h"
#include "ui/CallRacePractice.h"
#include "ui/CopySession.h"
#include "ui/OperatingDrills.h"
#include "ui/RaceResultWindow.h"
#include "ui/RaceWindow.h"
#include "ui/ReactionWindow.h"
#include "ui/RecognitionPractice.h"
#include "ui/ResultWindow.h"
#include "ui/SendingPractice.h"
#include "ui/Unit1.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

#include <algorithm>
#include <cmath>
#include <memory>

namespace material = training::material;

class DrillsTests : public QObject
{
    Q_OBJECT

    std::unique_ptr<platform::testing::TestServices> services;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<TForm1> form1;
    std::unique_ptr<TForm2> form2;

    QString recordPath() const { return dir->filePath(QStringLiteral("record.sqlite")); }
    OperatingDrills &drills() const { return *form1->FDrills; }
    CopySession &session() const { return *form1->FCopySession; }
    QAction *item(material::Kind kind) const { return drills().items[std::size_t(kind)]; }

    // A new start of the program over the same Morse.ini.
    void start()
    {
        form1.reset();
        form2.reset();
        Form2 = nullptr;
        form1 = std::make_unique<TForm1>();
        form1->FCopySession->recordPath = recordPath();
        form1->FDrills->setListFolder(QStringLiteral(TIKTON_DATA_DIR));
        form2 = std::make_unique<TForm2>();
        Form2 = form2.get();
        form1->FormActivate();
        Form2->Edit1->setText(QStringLiteral("1000"));
        Form2->Edit2->setText(QStringLiteral("30"));
        Form2->Edit5->setText(QStringLiteral("5"));
        Form2->Edit4->setText(QStringLiteral("6"));
        Form2->ComboBox1->setCurrentText(QStringLiteral("3/1"));
        Form2->CheckBox1->setChecked(false);
        Form2->CheckBox2->setChecked(false);
    }

    // The modes checked now, by their captions.
    QStringList checkedModes() const
    {
        QStringList checked;
        for (QAction *action : form1->N2->actions())
            if (action->isCheckable() && action->isChecked() && action != session().checkOption)
                checked << action->text();
        return checked;
    }

    // The groups of the editor (blanks and line breaks between them).
    QStringList editorGroups() const
    {
        return platform::fromWindows1251(form1->Memo1->text())
            .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    }

    void writeList(const QString &folder, const QString &name, const QByteArray &bytes)
    {
        QFile file(folder + QLatin1Char('/') + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

private slots:
    void init()
    {
        services = std::make_unique<platform::testing::TestServices>();
        dir = std::make_unique<QTemporaryDir>();
        platform::setAppDirForTesting(dir->path());
        start();
    }

    void cleanup()
    {
        form1.reset();
        form2.reset();
        Form2 = nullptr;
        services.reset();
        platform::setAppDirForTesting(QString());
        dir.reset();
    }

    // The five items follow the window's own four modes, and one mode of all nine is checked,
    // whichever is clicked and whether by the learner or by code.
    void itemsFollowTheFourModesAndOneIsChecked()
    {
        const QList<QAction *> actions = form1->N2->actions();
        const qsizetype four = actions.indexOf(form1->N13);
        QVERIFY(four >= 0);
        QStringList following;
        for (int i = 1; i <= OperatingDrills::KindCount; ++i)
            following << actions.at(four + i)->text();
        QCOMPARE(following, (QStringList{"Позывные", "Слова", "Сокращения", "QSO", "Радиограмма"}));

        QCOMPARE(checkedModes(), QStringList{"только цифры"});
        item(material::Kind::Words)->trigger();
        QCOMPARE(checkedModes(), QStringList{"Слова"});
        QCOMPARE(drills().checked(), std::optional(material::Kind::Words));
        item(material::Kind::Qso)->trigger();
        QCOMPARE(checkedModes(), QStringList{"QSO"});
        form1->N13->trigger();
        QCOMPARE(checkedModes(), QStringList{"текст в окне"});
        QCOMPARE(drills().checked(), std::nullopt);
        item(material::Kind::Calls)->trigger();
        form1->N11Click(); // as the lesson's start checks letters
        QCOMPARE(checkedModes(), QStringList{"только буквы"});
    }

    void drillSurvivesARestart_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("calls") << int(material::Kind::Calls);
        QTest::newRow("words") << int(material::Kind::Words);
        QTest::newRow("abbreviations") << int(material::Kind::Abbreviations);
        QTest::newRow("qso") << int(material::Kind::Qso);
        QTest::newRow("radiogram") << int(material::Kind::Radiogram);
    }
    void drillSurvivesARestart()
    {
        QFETCH(int, kind);
        item(material::Kind(kind))->trigger();
        start();
        QCOMPARE(drills().checked(), std::optional(material::Kind(kind)));
        QCOMPARE(checkedModes().size(), 1);
        // And back to a mode of the window's own.
        form1->N12->trigger();
        start();
        QCOMPARE(checkedModes(), QStringList{"смешанный"});
    }

    // A radiogram is sent as the training window's drills tab sets it, and after a restart as
    // the tab stored it.
    void radiogramAsTheTabSetsIt_data()
    {
        QTest::addColumn<int>("groups"); // material::RadiogramGroups
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("pattern"); // every group after the header matches it
        QTest::newRow("digits, 12 groups")
            << int(material::RadiogramGroups::Digits) << 12 << "^[0-9]{5}$";
        QTest::newRow("mixed, 3 groups: a letter and a digit in each")
            << int(material::RadiogramGroups::Mixed) << 3 << "^(?=.*[0-9])(?=.*[А-Я])[А-Я0-9]{5}$";
        QTest::newRow("letters, 25 groups")
            << int(material::RadiogramGroups::Letters) << 25 << "^[А-Я]{5}$";
    }
    void radiogramAsTheTabSetsIt()
    {
        QFETCH(int, groups);
        QFETCH(int, count);
        QFETCH(QString, pattern);
        training::DrillsSheet *tab = Form2->TabSheet11;
        tab->groupsButtons[std::size_t(groups)]->click();
        tab->countEdit->setValue(count);
        item(material::Kind::Radiogram)->trigger();
        form1->SpeedButton1Click();
        const QStringList written = editorGroups();
        QCOMPARE(written.size(), 4 + count);
        QCOMPARE(written[0], QStringLiteral("НР"));
        QCOMPARE(written[2], QStringLiteral("ГР"));
        QCOMPARE(written[3], QString::number(count));
        const QRegularExpression valid(pattern);
        for (const QString &group : written.mid(4))
            QVERIFY2(valid.match(group).hasMatch(), qPrintable(group));

        start();
        QCOMPARE(drills().radiogramGroups, material::RadiogramGroups(groups));
        QCOMPARE(drills().radiogramCount, count);
        QVERIFY(Form2->TabSheet11->groupsButtons[std::size_t(groups)]->isChecked());
        QCOMPARE(Form2->TabSheet11->countEdit->value(), count);
    }

    // Unchecked, a drill's start writes its material into the editor, as group passes do.
    void materialGoesIntoTheEditor_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("latin");
        QTest::addColumn<int>("groups");
        QTest::addColumn<QString>("pattern"); // every group matches it
        QTest::newRow("calls, Cyrillic layout: still Latin")
            << int(material::Kind::Calls) << false << 6
            << "^[A-Z0-9]{1,3}[0-9][A-Z]{1,4}(/[A-Z]+)?$";
        QTest::newRow("words, Cyrillic")
            << int(material::Kind::Words) << false << 6 << "^[А-ЯЁ]{2,8}$";
        QTest::newRow("words, Latin") << int(material::Kind::Words) << true << 6 << "^[A-Z]{2,8}$";
        QTest::newRow("radiogram of letters, Cyrillic")
            << int(material::Kind::Radiogram) << false << -1 << "^[А-Я0-9/]+$";
    }
    void materialGoesIntoTheEditor()
    {
        QFETCH(int, kind);
        QFETCH(bool, latin);
        QFETCH(int, groups);
        QFETCH(QString, pattern);
        if (latin)
            form1->BitBtn4Click();
        item(material::Kind(kind))->trigger();
        form1->SpeedButton1Click();
        const QStringList written = editorGroups();
        if (groups >= 0)
            QCOMPARE(written.size(), groups);
        else
            QVERIFY2(written.size() > 50, qPrintable(written.join(' '))); // 50 and a header
        const QRegularExpression valid(pattern);
        for (const QString &group : written)
            QVERIFY2(valid.match(group).hasMatch(), qPrintable(group));
        // Every sign sounded: one tone or more a sign, and the gauge's end reached.
        QVERIFY(!services->sound.m_played.empty());
        QVERIFY(form1->Gauge1->isHidden());
    }

    // Checked, a drill's groups are the copy check's, the session goes into the record as the
    // drill's, and an abbreviation's meaning is shown with the result.
    void checkedDrillGoesIntoTheRecord()
    {
        session().checkOption->setChecked(true);
        item(material::Kind::Abbreviations)->trigger();
        form1->SpeedButton1Click();
        QStringList sent;
        for (const std::u32string &group : session().sentGroups())
            sent << QString::fromStdU32String(group);
        QCOMPARE(sent.size(), 6);
        QVERIFY(form1->Memo1->text().empty()); // the learner copies into the cleared editor
        form1->Memo1->setPlainText(sent.join(' ').toLower());
        session().checkCopyClick();
        QCOMPARE(session().lastResult()->right, session().lastResult()->sent);

        const std::vector<record::Session> stored = record::Record(recordPath()).sessions();
        QCOMPARE(stored.size(), std::size_t{1});
        QCOMPARE(stored.back().mode, QStringLiteral("abbreviations"));
        QCOMPARE(stored.back().lesson, std::nullopt);

        const ResultWindow *result = session().resultWindow();
        QVERIFY(result != nullptr && !result->meaningsView->isHidden());
        const QString meanings = result->meaningsView->toPlainText();
        for (const QString &group : sent)
            QVERIFY2(meanings.contains(group + QStringLiteral(" — ")), qPrintable(meanings));
        // Random groups show no meanings.
        form1->N11->trigger();
        form1->SpeedButton1Click();
        form1->Memo1->setPlainText(QStringLiteral("x"));
        session().checkCopyClick();
        QVERIFY(result->meaningsView->isHidden());
    }

    // A word list that can't be used refuses the words with a message naming it; nothing
    // starts, and the calls still work.
    void damagedListIsRefused_data()
    {
        QTest::addColumn<QByteArray>("words"); // words-ru.txt; null: missing
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("not UTF-8") << QByteArray("\xCC\xC0\xCC\xC0\n");
        QTest::newRow("a word of a sign not sent") << QByteArray("мама\nобъём\n");
    }
    void damagedListIsRefused()
    {
        QFETCH(QByteArray, words);
        QTemporaryDir lists;
        for (const char *name : {"words-en.txt", "abbreviations.txt"}) {
            QFile source(QStringLiteral(TIKTON_DATA_DIR "/") + QLatin1String(name));
            QVERIFY(source.open(QIODevice::ReadOnly));
            writeList(lists.path(), QLatin1String(name), source.readAll());
        }
        if (!words.isNull())
            writeList(lists.path(), QStringLiteral("words-ru.txt"), words);
        drills().setListFolder(lists.path());
        form1->Memo1->setText("\xF2\xE5\xEA\xF1\xF2"); // the learner's text
        item(material::Kind::Words)->trigger();
        const bool editorEnabled = form1->Memo1->isEnabled();
        try {
            form1->SpeedButton1Click();
            QFAIL("the words were sent");
        } catch (const platform::Error &error) {
            const QString message = QString::fromUtf8(error.what());
            QVERIFY2(message.contains(QStringLiteral("Слова")) &&
                         message.contains(QStringLiteral("words-ru.txt")),
                     qPrintable(message));
        }
        QVERIFY(services->sound.m_played.empty());
        QCOMPARE(form1->Memo1->text(), std::string("\xF2\xE5\xEA\xF1\xF2"));
        QVERIFY(form1->Gauge1->isHidden());
        QCOMPARE(form1->Memo1->isEnabled(), editorEnabled);
        QCOMPARE(form1->CheckBox1->isEnabled(), true);

        item(material::Kind::Calls)->trigger();
        form1->SpeedButton1Click();
        QCOMPARE(editorGroups().size(), 6);
    }

    // The callsign race from the menu: each call sounds through the window's keyer at the
    // round's speed, the settings window showing its own dot all the while, and the rounds go
    // into the record, whose top list the result shows.
    void callRaceSendsAtItsSpeedAndStoresTheRound()
    {
        // Looked at whenever the keyer lets events through, between the signs of a call.
        int settingsChanged = 0;
        int looks = 0;
        services->pump.every([&] {
            ++looks;
            settingsChanged += Form2->Edit2->text() != QStringLiteral("30");
        });
        form1->FCallRace->item->trigger();
        race::RaceWindow *window = form1->FCallRace->window();
        QVERIFY(window != nullptr && window->isVisible());
        QCOMPARE(window->speedBox->value(), 40.0); // the settings' dot of 30 ms
        window->speedBox->setValue(20);
        window->callsBox->setValue(3);
        for (int round = 0; round < 2; ++round) {
            // The second round through band conditions: each call one stream through them.
            form1->FBand.on = round == 1;
            window->start();
            std::vector<double> dots; // the shortest tone of each call
            while (window->running()) {
                const std::size_t before = services->sound.m_played.size();
                QCoreApplication::processEvents(); // the call sounds
                QVERIFY(services->sound.m_played.size() > before);
                double shortest = 1e9;
                for (std::size_t i = before; i < services->sound.m_played.size(); ++i)
                    shortest = std::min(shortest, services->sound.m_played[i].durationMs);
                dots.push_back(shortest);
                QCOMPARE(Form2->Edit2->text(), QStringLiteral("30"));
                const QString call = QString::fromStdString(window->race()->call());
                // The second round's last call wrong.
                window->answerField->setText(
                    round == 1 && window->race()->index() == 2 ? call + QStringLiteral("Q") : call);
                window->answer();
            }
            // 20 WPM is a dot of 60 ms; 20.8 of 58; 21.63 of 55 (a call may hold no dot: then its
            // shortest tone is a dash of three).
            const std::vector<double> expected{60, 58, 55};
            for (std::size_t i = 0; i < dots.size(); ++i)
                // (to the sample: the tone's image holds whole samples)
                QVERIFY2(std::abs(dots[i] - expected[i]) < 0.05 ||
                             std::abs(dots[i] - 3 * expected[i]) < 0.05,
                         qPrintable(QString::number(dots[i])));
        }
        record::Record rec(recordPath());
        const std::vector<record::RaceRound> top = rec.raceTop();
        QCOMPARE(top.size(), std::size_t{2});
        QVERIFY(top[0].score > top[1].score);
        QCOMPARE(top[1].callsRight, 2);
        QCOMPARE(top[0].band, std::nullopt);
        QVERIFY(top[1].band.has_value());
        QCOMPARE(top[1].band->snrDb, form1->FBand.snrDb);
        // The conditions' processor was put in front of the player three times, once a call,
        // and taken away after each.
        const auto &changes = services->sound.m_processorChanges;
        QCOMPARE(
            std::count_if(changes.begin(), changes.end(), [](const auto &c) { return c.first; }),
            3);
        QVERIFY(!changes.empty() && !changes.back().first);
        QVERIFY(window->resultWindow() != nullptr && window->resultWindow()->isVisible());
        services->pump.every({});
        QVERIFY(looks > 0);
        QCOMPARE(settingsChanged, 0);
        QCOMPARE(form1->FDotOverride, 0);
    }

    // "Узнавание" from the menu: the training tab's lesson is the pool, each item's end is its
    // last tone's, a key pressed 400 ms after the sending returned (the sign's closing gap of
    // 4 dots, 120 ms, after that end) is a reaction of 520 ms, and the round goes into the
    // record.
    // With the training tab's weighting on, the lesson's signs weigh by their mean reaction in
    // the record, a second a weight of 1; a sign never answered right weighs as the slowest of
    // the lesson's, not of a call kept in the same record.
    void recognitionWeighsTheLessonsSignsByTheRecord()
    {
        const auto roundOf = [](const QString &source,
                                const std::vector<record::ReactionItem> &items) {
            record::ReactionRound round;
            round.started = QDateTime::currentDateTimeUtc().addDays(-1);
            round.finished = true;
            round.source = source;
            round.dotMs = 30;
            round.limitMs = 5000;
            round.itemCount = int(items.size());
            round.items = items;
            return round;
        };
        {
            record::Record rec(recordPath());
            record::ReactionRound signs =
                roundOf(QStringLiteral("signs"),
                        {{QStringLiteral("К"), QStringLiteral("К"), true, false, 500},
                         {QStringLiteral("М"), QStringLiteral("М"), true, false, 1500},
                         {QStringLiteral("Р"), QStringLiteral("Л"), false, false, 700}});
            rec.addReactionRound(signs);
            record::ReactionRound calls =
                roundOf(QStringLiteral("calls"),
                        {{QStringLiteral("UA3ABC"), QStringLiteral("UA3ABC"), true, false, 3500}});
            rec.addReactionRound(calls);
        }
        Form2->TabSheet7->LessonBox->setChecked(true);
        Form2->TabSheet7->LessonEdit->setValue(3); // К М Р
        Form2->TabSheet7->WeightedBox->setChecked(true);
        const std::vector<training::ReactionCandidate> pool =
            form1->FRecognition->pool(reaction::Source::Signs);
        QStringList weights;
        for (const training::ReactionCandidate &candidate : pool)
            weights << platform::fromWindows1251(candidate.item) + QLatin1Char(' ') +
                           QString::number(candidate.weight);
        weights.sort();
        QCOMPARE(weights, (QStringList{"К 0.5", "М 1.5", "Р 1.5"}));
    }

    // Closing the main window (the program's end) ends a race's and a recognition round under
    // way as closing their own windows does: what was answered goes into the record.
    void closingTheMainWindowStoresTheRoundsUnderWay()
    {
        form1->FCallRace->item->trigger();
        race::RaceWindow *race = form1->FCallRace->window();
        race->callsBox->setValue(5);
        race->start();
        QCoreApplication::processEvents(); // the first call sounds
        race->answerField->setText(QString::fromStdString(race->race()->call()));
        race->answer();
        QCoreApplication::processEvents();

        Form2->TabSheet7->LessonBox->setChecked(true);
        Form2->TabSheet7->LessonEdit->setValue(3); // К М Р
        form1->FRecognition->item->trigger();
        reaction::ReactionWindow *recognition = form1->FRecognition->window();
        recognition->itemsBox->setValue(5);
        recognition->start();
        QCoreApplication::processEvents(); // the first item sounds
        const QString sign = platform::fromWindows1251(recognition->round()->item());
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent key(type, Qt::Key_unknown, Qt::NoModifier, sign);
            key.setTimestamp(ulong(5000000 + services->clock.nowMs()));
            QApplication::sendEvent(recognition, &key);
        }
        QVERIFY(race->running() && recognition->running());

        form1->close();
        QVERIFY(!race->running() && !recognition->running());
        const record::Record rec(recordPath());
        const std::vector<record::RaceRound> races = rec.raceRounds();
        QCOMPARE(races.size(), std::size_t{1});
        QVERIFY(!races.front().finished);
        const std::vector<record::ReactionRound> rounds = rec.reactionRounds();
        QCOMPARE(rounds.size(), std::size_t{1});
        QCOMPARE(rounds.front().itemCount, 1);
        QVERIFY(!rounds.front().finished);
    }

    void recognitionTimesFromTheLastTonesEnd()
    {
        Form2->TabSheet7->LessonBox->setChecked(true);
        Form2->TabSheet7->LessonEdit->setValue(3); // К М Р
        form1->FRecognition->item->trigger();
        reaction::ReactionWindow *window = form1->FRecognition->window();
        QVERIFY(window != nullptr && window->isVisible());
        const std::vector<training::ReactionCandidate> pool =
            form1->FRecognition->pool(reaction::Source::Signs);
        QCOMPARE(int(pool.size()), 3);
        window->itemsBox->setValue(3);
        window->start();
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents(); // the item sounds
            QVERIFY(window->round() != nullptr && window->round()->waiting());
            const platform::testing::PlayedTone &last = services->sound.m_played.back();
            const double endMs = *window->round()->missAtMs() - window->round()->settings().limitMs;
            QVERIFY2(std::abs(endMs - (last.heardMs + last.durationMs)) < 0.05,
                     qPrintable(QStringLiteral("%1 against %2")
                                    .arg(endMs)
                                    .arg(last.heardMs + last.durationMs)));
            services->clock.advance(400);
            const QString sign = platform::fromWindows1251(window->round()->item());
            for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
                QKeyEvent key(type, Qt::Key_unknown, Qt::NoModifier, sign);
                key.setTimestamp(ulong(5000000 + services->clock.nowMs()));
                QApplication::sendEvent(window, &key);
            }
        }
        QVERIFY(!window->running());
        const std::vector<record::ReactionRound> rounds =
            record::Record(recordPath()).reactionRounds();
        QCOMPARE(rounds.size(), std::size_t{1});
        QCOMPARE(rounds.front().itemsRight, 3);
        QVERIFY2(std::abs(rounds.front().meanMs - 520) < 0.5,
                 qPrintable(QString::number(rounds.front().meanMs)));
        QCOMPARE(rounds.front().dotMs, 30);
    }

    // Sending practice draws its target from the drill checked, and records it as the drill's.
    void sendingPracticeDrawsTheDrill()
    {
        item(material::Kind::Calls)->trigger();
        const std::vector<std::string> groups = form1->FSendingPractice->drawGroups();
        QCOMPARE(groups.size(), std::size_t{6});
        const QRegularExpression call(QStringLiteral("^[A-Z0-9]{1,3}[0-9][A-Z]{1,4}(/[A-Z]+)?$"));
        for (const std::string &group : groups)
            QVERIFY2(call.match(QString::fromStdString(group)).hasMatch(), group.c_str());
    }
};

int main(int argc, char **argv)
{
    platform::Application app(argc, argv);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    QApplication::setFont(font);
    DrillsTests tests;
    return QTest::qExec(&tests, argc, argv);
}
#include "DrillsTests.moc"
