// The learner's way through the course: the training window, "Начать урок", the mode and layout
// remembered across starts, the lesson kept while it is off, the keyboard's way to the
// transmission buttons, Escape, and hints that Ctrl+Z takes back.

#include "platform/AppDir.h"
#include "platform/Codec1251.h"
#include "platform/ProfileFile.h"
#include "platform/testing/Doubles.h"
#include "platform/widgets/Application.h"
#include "settings/TrainingSheet.h"
#include "settings/Unit2.h"
#include "ui/CopySession.h"
#include "ui/LearnerPath.h"
#include "ui/SendingPractice.h"
#include "ui/SendingWindow.h"
#include "ui/TrainingWindow.h"
#include "ui/Unit1.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

#include "record/Record.h"

class LearnerPathTests : public QObject
{
    Q_OBJECT

    std::unique_ptr<platform::testing::TestServices> services;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<TForm1> form1;
    std::unique_ptr<TForm2> form2;

    QString iniPath() const { return dir->filePath(QStringLiteral("Morse.ini")); }
    LearnerPath &path() const { return *form1->FLearnerPath; }
    CopySession &session() const { return *form1->FCopySession; }
    TTrainingSheet &sheet() const { return *Form2->TabSheet7; }

    // A new start of the program: the windows made again over the same Morse.ini, which the
    // main window's activation loads.
    void start()
    {
        form1.reset();
        form2.reset();
        Form2 = nullptr;
        form1 = std::make_unique<TForm1>();
        form1->FCopySession->recordPath = dir->filePath(QStringLiteral("record.sqlite"));
        form2 = std::make_unique<TForm2>();
        Form2 = form2.get();
        form1->FormActivate();
        Form2->Edit1->setText(QStringLiteral("1000"));
        Form2->Edit2->setText(QStringLiteral("30"));
        Form2->Edit5->setText(QStringLiteral("5"));
        Form2->Edit4->setText(QStringLiteral("10"));
        Form2->ComboBox1->setCurrentText(QStringLiteral("3/1"));
        Form2->CheckBox1->setChecked(false);
        Form2->CheckBox2->setChecked(false);
    }

    int checkedMode() const
    {
        const QAction *modes[] = {form1->N10, form1->N11, form1->N12, form1->N13};
        int checked = -1;
        for (int i = 0; i < 4; ++i) {
            if (modes[i]->isChecked())
                checked = checked == -1 ? i : -2; // -2: more than one
        }
        return checked;
    }
    QString layout() const
    {
        const bool ru = !form1->BitBtn4->isHidden(), en = !form1->BitBtn3->isHidden();
        return ru && en ? QStringLiteral("start")
               : ru     ? QStringLiteral("ru")
                        : QStringLiteral("en");
    }

    void showActive()
    {
        form1->show();
        form1->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form1.get()));
    }

private slots:
    void init()
    {
        services = std::make_unique<platform::testing::TestServices>();
        dir = std::make_unique<QTemporaryDir>();
        platform::setAppDirForTesting(dir->path());
        start();
        services->pump.at(200000, [this] { form1->btStopClick(); });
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

    void modeAndLayoutSurviveARestart_data()
    {
        QTest::addColumn<int>("mode");    // the item clicked: 0..3 for N10..N13
        QTest::addColumn<int>("layouts"); // clicks on the layout toggle shown, from the start
        QTest::addColumn<QString>("layout");
        QTest::newRow("letters, Latin") << 1 << 1 << "en";
        QTest::newRow("mixed, Cyrillic again") << 2 << 2 << "ru";
        QTest::newRow("text, the start layout") << 3 << 0 << "start";
        QTest::newRow("digits, Latin again") << 0 << 3 << "en";
    }
    void modeAndLayoutSurviveARestart()
    {
        QFETCH(int, mode);
        QFETCH(int, layouts);
        QFETCH(QString, layout);
        QAction *modes[] = {form1->N10, form1->N11, form1->N12, form1->N13};
        modes[mode]->trigger();
        for (int i = 0; i < layouts; ++i)
            (form1->BitBtn4->isHidden() ? form1->BitBtn3 : form1->BitBtn4)->click();
        const QString captionBefore = form1->Button(24)->text();
        start();
        QCOMPARE(checkedMode(), mode);
        QCOMPARE(this->layout(), layout);
        // The keypad shows the layout's captions, "/" and "?" where the switches left them.
        QCOMPARE(form1->Button(24)->text(), captionBefore);
        QCOMPARE(form1->BitBtn3->isEnabled(), layout != QStringLiteral("ru"));
    }

    void garbageInMorseIniGivesTheStartState_data()
    {
        QTest::addColumn<QByteArray>("section");
        QTest::newRow("no keys") << QByteArray("[Training]\r\n");
        QTest::newRow("unknown words") << QByteArray("[Training]\r\nmode=morse\r\nlayout=de\r\n");
        QTest::newRow("numbers") << QByteArray("[Training]\r\nmode=2\r\nlayout=1\r\n");
        QTest::newRow("empty values") << QByteArray("[Training]\r\nmode=\r\nlayout=\r\n");
    }
    void garbageInMorseIniGivesTheStartState()
    {
        QFETCH(QByteArray, section);
        QFile ini(iniPath());
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(section);
        ini.close();
        start();
        QCOMPARE(checkedMode(), 0);
        QCOMPARE(layout(), QStringLiteral("start"));
    }

    // "Начать урок" on a first start: lesson 2, letters, one Cyrillic pass, the check on.
    void startLessonSendsOnePassOfTheLesson()
    {
        path().startLessonItem->trigger();
        QCOMPARE(sheet().Lesson(), std::optional<int>(2));
        QCOMPARE(checkedMode(), 1);
        QCOMPARE(layout(), QStringLiteral("ru"));
        QVERIFY(session().checkOption->isChecked());
        QCOMPARE(form1->StatusBar1Panel->text(),
                 QStringLiteral("Урок не был выбран: начат урок 2."));
        // Ten groups of five, once: only К and М, as the Cyrillic pass writes them.
        const std::vector<std::u32string> &groups = session().sentGroups();
        QCOMPARE(groups.size(), std::size_t(10));
        for (const std::u32string &group : groups) {
            QCOMPARE(group.size(), std::size_t(5));
            for (const char32_t c : group)
                QVERIFY2(c == U'К' || c == U'М', qPrintable(QString::fromStdU32String(group)));
        }
        QVERIFY(session().checkCopy->isEnabled());
        // All of it is remembered for the next start.
        start();
        QCOMPARE(sheet().Lesson(), std::optional<int>(2));
        QCOMPARE(checkedMode(), 1);
        QCOMPARE(layout(), QStringLiteral("ru"));
        QVERIFY(session().checkOption->isChecked());
    }

    // Each lesson's new sign is among what it sends, the marks too, which no group list holds:
    // the lessons that add "?", "/", "-" and "," send them beside the digits and letters.
    void everyLessonSendsItsNewSign_data()
    {
        QTest::addColumn<int>("lesson");
        QTest::addColumn<QString>("sign");
        QTest::newRow("lesson 28, Б") << 28 << "Б";
        QTest::newRow("lesson 29, ?") << 29 << "?";
        QTest::newRow("lesson 38, /") << 38 << "/";
        QTest::newRow("lesson 44, -") << 44 << "-";
        QTest::newRow("lesson 45, the comma") << 45 << ",";
    }
    void everyLessonSendsItsNewSign()
    {
        QFETCH(int, lesson);
        QFETCH(QString, sign);
        sheet().SetLesson(lesson);
        Form2->Edit4->setText(QStringLiteral("100")); // 500 signs
        path().startLessonItem->trigger();
        int count = 0;
        for (const std::u32string &group : session().sentGroups())
            count += int(std::count(group.begin(), group.end(), sign.front().unicode()));
        // About 500 / lesson of them: fewer than 2 in one pass of five thousand.
        QVERIFY2(count >= 2, qPrintable(QString::number(count)));
    }

    void startLessonKeepsTheLearnersChoices_data()
    {
        QTest::addColumn<int>("lesson");
        QTest::addColumn<bool>("latin");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("signs"); // what the groups may hold
        QTest::newRow("Latin chosen: the Latin pass") << 3 << true << 1 << "KMR";
        QTest::newRow("a lesson with a digit: mixed") << 17 << false << 2 << "КМРСУАПТЛОВИНЙЕФ0";
    }
    void startLessonKeepsTheLearnersChoices()
    {
        QFETCH(int, lesson);
        QFETCH(bool, latin);
        QFETCH(int, mode);
        QFETCH(QString, signs);
        if (latin)
            form1->BitBtn4->click();
        sheet().SetLesson(lesson);
        path().startLessonItem->trigger();
        QCOMPARE(checkedMode(), mode);
        QCOMPARE(layout(), latin ? QStringLiteral("en") : QStringLiteral("ru"));
        QCOMPARE(form1->StatusBar1Panel->text(),
                 QStringLiteral("Урок %1: слушайте и записывайте принятое.").arg(lesson));
        QString sent;
        for (const std::u32string &group : session().sentGroups())
            sent += QString::fromStdU32String(group);
        QCOMPARE(sent.size(), 50);
        for (const QChar c : sent)
            QVERIFY2(signs.contains(c), qPrintable(sent));
    }

    // The training window's button does what the menu item does, and the window makes way
    // for the copy: the editor keeps the keys, also when the main window's activation (which
    // reloads Morse.ini) comes while the groups sound.
    void trainingWindowStartsALesson()
    {
        // A Morse.ini exists, so the activation moves the focus.
        Form2->FormClose();
        showActive();
        path().trainingItem->trigger();
        TrainingWindow *window = Form2->TrainingWindow1;
        QVERIFY(window->isVisible());
        QCOMPARE(window->pages->tabText(0), QStringLiteral("Знаки и уроки"));
        QVERIFY(window->introLabel->text().contains(QStringLiteral("Начать урок")));
        QWidget *focusAfterActivation = nullptr;
        services->pump.at(5, [&] {
            form1->FormActivate();
            focusAfterActivation = form1->focusWidget();
        });
        window->startLesson->click();
        QVERIFY(!window->isVisible());
        QCOMPARE(focusAfterActivation, static_cast<QWidget *>(form1->Memo1));
        QCOMPARE(session().sentGroups().size(), std::size_t(10));
        // Without a copy to take, the activation focuses the "-" key as before.
        session().checkCopyClick();
        form1->FormActivate();
        QCOMPARE(form1->focusWidget(), static_cast<QWidget *>(form1->Button(46)));
        // Ctrl+L there starts a lesson as in the main window's menu.
        path().trainingItem->trigger();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window, Qt::Key_L, Qt::ControlModifier);
        QVERIFY(!window->isVisible());
        QVERIFY(session().checkCopy->isEnabled());
        // Escape closes it, as its close button does.
        path().trainingItem->trigger();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window, Qt::Key_Escape);
        QVERIFY(!window->isVisible());
    }

    void lessonIsKeptWhileItIsOff()
    {
        path().trainingItem->trigger();
        sheet().LessonBox->click();
        sheet().LessonEdit->setValue(5);
        sheet().LessonBox->click(); // off
        QCOMPARE(sheet().Lesson(), std::nullopt);
        // Stored at once: the main window's activation reloads the file.
        form1->FormActivate();
        QCOMPARE(sheet().Lesson(), std::nullopt);
        sheet().LessonBox->click();
        QCOMPARE(sheet().Lesson(), std::optional<int>(5));
        sheet().LessonBox->click();
        // ...and across a restart.
        start();
        QCOMPARE(sheet().Lesson(), std::nullopt);
        sheet().LessonBox->click();
        QCOMPARE(sheet().Lesson(), std::optional<int>(5));
        // "Начать урок" takes the kept lesson, not lesson 2.
        sheet().LessonBox->click();
        path().startLessonItem->trigger();
        QCOMPARE(sheet().Lesson(), std::optional<int>(5));
        QCOMPARE(form1->StatusBar1Panel->text(),
                 QStringLiteral("Урок не был выбран: начат урок 5."));
    }

    void keptLessonFromAnOlderFileIsClamped_data()
    {
        QTest::addColumn<QByteArray>("kept");
        QTest::addColumn<int>("lesson");
        QTest::newRow("below the first") << QByteArray("1") << 2;
        QTest::newRow("beyond the last") << QByteArray("99") << 45;
        QTest::newRow("not a number") << QByteArray("five") << 2;
        QTest::newRow("in range") << QByteArray("12") << 12;
    }
    void keptLessonFromAnOlderFileIsClamped()
    {
        QFETCH(QByteArray, kept);
        QFETCH(int, lesson);
        QFile ini(iniPath());
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(
            "[Config]\r\nLong=30\r\nfreg=1000\r\ntime_znak=1\r\ntime_slow=1\r\n"
            "tire/tck=3/1\r\ngroup=10\r\nzn_group=5\r\n[Training]\r\nlesson=off\r\nlastlesson=" +
            kept + "\r\n");
        ini.close();
        start();
        QCOMPARE(sheet().Lesson(), std::nullopt);
        QCOMPARE(sheet().KeptLesson(), lesson);
    }

    // F5, F6 and F7 are the start, pause and stop buttons.
    void transmissionButtonsFromTheKeyboard()
    {
        showActive();
        bool pausedByKey = false, stoppedByKey = false;
        services->pump.at(3, [&] {
            QTest::keyClick(form1.get(), Qt::Key_F6);
            pausedByKey = form1->FPaused && form1->SpeedButton2->isChecked();
            QTest::keyClick(form1.get(), Qt::Key_F7);
            stoppedByKey = form1->FStopped;
        });
        QTest::keyClick(form1.get(), Qt::Key_F5);
        QVERIFY(!services->sound.m_played.empty());
        QVERIFY(pausedByKey);
        QVERIFY(stoppedByKey);
        QVERIFY(form1->Gauge1->isHidden());
        QVERIFY(!form1->SpeedButton2->isChecked());
    }

    void escapeClosesTheSettingsWindowAndStores()
    {
        Form2->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form2));
        Form2->Edit2->setText(QStringLiteral("45"));
        QTest::keyClick(Form2, Qt::Key_Escape);
        QVERIFY(!Form2->isVisible());
        const platform::ProfileFile ini(iniPath());
        QCOMPARE(ini.readString(QStringLiteral("Config"), QStringLiteral("Long"), QString()),
                 QStringLiteral("45"));
    }

    // A key's hints replace a loaded text; Ctrl+Z brings it back, also a long line whole.
    // "Передача на ключе…" (Ctrl+K): the practice window keys with the settings window's dot
    // and tone through the player's key tone, and its check goes into the record with each
    // sign's keyed timing.
    void sendingPracticeGoesIntoTheRecord()
    {
        QCOMPARE(form1->FSendingPractice->item->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_K));
        form1->FSendingPractice->item->trigger();
        sending::SendingWindow *window = form1->FSendingPractice->window();
        QVERIFY(window != nullptr && window->isVisible());
        window->start();
        // "ТЕ" at a dot of 30 ms: a dash of 90, a sign gap of 90, a dot of 30; either Ctrl keys.
        const double start = services->clock.nowMs();
        const std::vector<std::pair<double, bool>> changes{
            {0, true}, {90, false}, {180, true}, {210, false}};
        for (const auto &[at, down] : changes) {
            services->clock.advance(start + at - services->clock.nowMs());
            QKeyEvent event(down ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_Control,
                            down ? Qt::ControlModifier : Qt::NoModifier, 37, 0xffe3, 0);
            event.setTimestamp(ulong(5000000 + at));
            QApplication::sendEvent(window, &event);
            window->advance();
        }
        for (int i = 0; i < 100; ++i) {
            services->clock.advance(10);
            window->advance();
        }
        QCOMPARE(window->decodedView->toPlainText().trimmed(), QStringLiteral("ТЕ"));
        const auto &tones = services->sound.m_keyChanges;
        QCOMPARE(tones.size(), std::size_t{4});
        QCOMPARE(tones.front().tone.hz, 1000.0);
        window->check();

        const std::optional<record::SendingSession> &stored =
            form1->FSendingPractice->lastSession();
        QVERIFY(stored.has_value());
        record::Record rec(dir->filePath(QStringLiteral("record.sqlite")));
        const std::vector<record::SendingSession> sessions = rec.sendingSessions();
        QCOMPARE(sessions.size(), std::size_t{1});
        QCOMPARE(sessions.front().decoded, QStringLiteral("ТЕ"));
        QCOMPARE(sessions.front().keyer, QStringLiteral("straight"));
        QCOMPARE(sessions.front().source, QStringLiteral("digits")); // the menu's mode
        QCOMPARE(sessions.front().signsSent, 50);
        std::vector<std::vector<double>> elements;
        for (const record::SendingPlace &place : rec.sendingPlaces(sessions.front().id))
            if (!place.decoded.isEmpty())
                elements.push_back(place.elementsMs);
        const std::vector<std::vector<double>> keyed{{90.0}, {30.0}};
        QCOMPARE(elements, keyed);
    }

    // The echo drill stores each place with the sign of the group's first try that stood there
    // and its timing, also after a group that took a second try: АН ЕТ keyed back as АТ (wrong),
    // АН, then ЕТ.
    void sendingEchoStoresTheFirstTries()
    {
        form1->Memo1->setText("\xE0\xED \xE5\xF2"); // ан ет
        form1->FSendingPractice->item->trigger();
        sending::SendingWindow *window = form1->FSendingPractice->window();
        QVERIFY(window != nullptr && window->isVisible());
        window->editorSource->setChecked(true);
        window->echoBox->setChecked(true);
        QCoreApplication::sendPostedEvents();
        // A group at a dot of 30 ms, then a second for the word space and the verdict.
        auto keyBack = [&](const std::string &codes) {
            for (const char element : codes) {
                if (element == ' ') {
                    services->clock.advance(60);
                    continue;
                }
                for (const bool down : {true, false}) {
                    QKeyEvent event(down ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_Control,
                                    down ? Qt::ControlModifier : Qt::NoModifier, 37, 0xffe3, 0);
                    event.setTimestamp(ulong(5000000 + services->clock.nowMs()));
                    QApplication::sendEvent(window, &event);
                    window->advance();
                    services->clock.advance(down ? (element == '-' ? 90 : 30) : 30);
                }
            }
            for (int i = 0; i < 100; ++i) {
                services->clock.advance(10);
                window->advance();
                QCoreApplication::sendPostedEvents();
            }
        };
        keyBack(".- -");  // АТ
        keyBack(".- -."); // АН
        keyBack(". -");   // ЕТ, the last: the check follows
        QCOMPARE(window->decodedView->toPlainText().trimmed(), QStringLiteral("АТ АН ЕТ"));

        const std::optional<record::SendingSession> &stored =
            form1->FSendingPractice->lastSession();
        QVERIFY(stored.has_value());
        QVERIFY(stored->echo);
        QCOMPARE(stored->signsRight, 3);
        QStringList targets, decoded;
        std::vector<std::vector<double>> elements;
        for (const record::SendingPlace &place : stored->places) {
            targets << place.target;
            decoded << place.decoded;
            elements.push_back(place.elementsMs);
        }
        QCOMPARE(targets, (QStringList{"А", "Н", "Е", "Т"}));
        QCOMPARE(decoded, (QStringList{"А", "Т", "Е", "Т"}));
        const std::vector<std::vector<double>> keyed{{30, 90}, {90}, {30}, {90}};
        QCOMPARE(elements, keyed);
    }

    // A serial port of the keying tab that cannot be opened is said in the practice window; the
    // keyboard keys as before.
    void sendingPracticeSaysWhenItsPortDoesNotOpen()
    {
        form1->FKeying.serialPort = dir->filePath(QStringLiteral("no-such-port"));
        form1->FSendingPractice->item->trigger();
        sending::SendingWindow *window = form1->FSendingPractice->window();
        QVERIFY(window != nullptr);
        QVERIFY2(window->noteLabel->text().contains(QStringLiteral("клавиатура и мышь")),
                 qPrintable(window->noteLabel->text()));
    }

    void hintsCanBeTakenBack_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("two lines") << QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2\r\n\xEC\xE8\xF0");
        QTest::newRow("a line longer than the editor holds in one piece")
            << QByteArray(3 * platform::Memo::SoftLineLength, 'a') + "\r\nb";
    }
    void hintsCanBeTakenBack()
    {
        QFETCH(QByteArray, text);
        showActive();
        form1->Memo1->setText(text.toStdString());
        form1->Button(46)->setFocus();
        QTest::keyClick(form1->Button(46), Qt::Key_P, Qt::NoModifier); // Latin p plays П
        QVERIFY(form1->Memo1->text() != text.toStdString());
        QCOMPARE(services->sound.m_played.size(), std::size_t(4));
        QTest::keyClick(form1->Button(46), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(QByteArray::fromStdString(form1->Memo1->text()), text);
    }

    // Alt+p is a command, not a typed p: nothing sounds and the text stays.
    void keysHeldWithAltTypeNothing()
    {
        showActive();
        form1->Memo1->setText("text");
        form1->Button(46)->setFocus();
        QTest::keyClick(form1->Button(46), Qt::Key_P, Qt::AltModifier);
        QVERIFY(services->sound.m_played.empty());
        QCOMPARE(form1->Memo1->text(), std::string("text"));
    }
};

int main(int argc, char **argv)
{
    platform::Application app(argc, argv);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    QApplication::setFont(font);
    LearnerPathTests tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "LearnerPathTests.moc"
