// The training tab in the settings window, its keys in Morse.ini, the lesson step after a
// session, and group passes that draw from a sign set (on the virtual clock).

#include "TrainingTests.h"

#include "keying/GroupLists.h"
#include "keying/SymvolTable.h"
#include "platform/AppDir.h"
#include "platform/Codec1251.h"
#include "platform/Error.h"
#include "platform/ProfileFile.h"
#include "platform/SystemServices.h"
#include "platform/testing/Doubles.h"
#include "record/Record.h"
#include "settings/Unit2.h"
#include "training/Lessons.h"
#include "training/widgets/BandSheet.h"
#include "training/widgets/DrillsSheet.h"
#include "training/widgets/KeyingSheet.h"
#include "ui/CopySession.h"
#include "ui/OperatingDrills.h"
#include "ui/ResultWindow.h"
#include "ui/TrainingWindow.h"
#include "ui/Unit1.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <memory>
#include <set>
#include <string>

namespace {

QByteArray ReadBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}

void WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

QString Ticked(const TTrainingSheet &sheet)
{
    QString signs;
    for (const QCheckBox *box : sheet.SignBoxes) {
        if (box->isChecked())
            signs += box->text();
    }
    return signs;
}

// The signs sounded, from the codes of the tones the player recorded: a sign ends where a gap
// of more than one dot follows a tone.
std::string SoundedSigns(const platform::testing::TestServices &services, double dotMs)
{
    std::string signs, kod;
    const auto &played = services.sound.m_played;
    for (std::size_t i = 0; i < played.size(); ++i) {
        kod += played[i].durationMs < 2 * dotMs ? '.' : '-';
        const bool last = i + 1 == played.size();
        const double gap =
            last ? 1e9 : played[i + 1].startMs - (played[i].startMs + played[i].durationMs);
        if (gap > 1.5 * dotMs) {
            for (const TSymvolRec &rec : SymvolTable) {
                if (kod == rec.Kod)
                    signs += rec.Symvol;
            }
            kod.clear();
        }
    }
    return signs;
}

// Presses a caption's Alt and letter, a Cyrillic one too (which the key clicks of the test library,
// made for Latin keys, refuse).
void PressMnemonic(QWidget *window, const QString &caption)
{
    const QKeySequence keys = QKeySequence::mnemonic(caption);
    QVERIFY2(!keys.isEmpty(), qPrintable(caption));
    const QKeyCombination combination = keys[0];
    const QString text = QString(QChar(char16_t(combination.key()))).toLower();
    QTest::sendKeyEvent(QTest::Press, window, combination.key(), text,
                        combination.keyboardModifiers());
    QTest::sendKeyEvent(QTest::Release, window, combination.key(), text,
                        combination.keyboardModifiers());
}

// Every shown control of a laid out tab whole and inside it, no text cut, none over another.
void CheckLaidOut(const QWidget &tab)
{
    QList<QWidget *> controls = tab.findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    controls.removeIf([](const QWidget *control) { return control->isHidden(); });
    for (const QWidget *control : controls) {
        const QRect place = control->geometry();
        QVERIFY2(tab.rect().contains(place), qPrintable(control->objectName()));
        QVERIFY2(place.width() >= control->minimumSizeHint().width(),
                 qPrintable(control->objectName()));
        if (const auto *label = qobject_cast<const QLabel *>(control))
            QVERIFY2(place.height() >= label->heightForWidth(place.width()),
                     qPrintable(control->objectName()));
        for (const QWidget *other : controls)
            QVERIFY2(control == other || !place.intersects(other->geometry()),
                     qPrintable(control->objectName() + " " + other->objectName()));
    }
}

} // namespace

Q_DECLARE_METATYPE(sound::RhythmOptions)

class SheetTests : public QObject
{
    Q_OBJECT

    std::unique_ptr<platform::testing::TestServices> services;
    std::unique_ptr<TForm1> form1;
    std::unique_ptr<TForm2> form2;
    std::unique_ptr<QTemporaryDir> dir;

    TTrainingSheet &sheet() { return *Form2->TabSheet7; }
    TRhythmSheet &rhythm() { return *Form2->TabSheet8; }
    QString iniPath() const { return dir->path() + "/Morse.ini"; }
    void setOwn(const QString &signs)
    {
        sheet().SetOwnSigns(training::SignSet::fromText(platform::toWindows1251(signs)));
    }
    void load()
    {
        const platform::ProfileFile ini(iniPath());
        sheet().Load(ini);
    }

private slots:
    void init()
    {
        DotTime = 0;
        GroupPause = 0;
        KeyDelay = 0;
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        platform::setAppDirForTesting(dir->path());
        services = std::make_unique<platform::testing::TestServices>();
        form1 = std::make_unique<TForm1>();
        // Never the learner's own record.
        form1->FCopySession->recordPath = dir->path() + "/record.sqlite";
        form2 = std::make_unique<TForm2>();
        Form2 = form2.get();
        Form2->Edit2->setText("30");
        Form2->Edit5->setText("3");
        Form2->Edit4->setText("4");
        Form2->CheckBox1->setChecked(false);
        Form2->CheckBox2->setChecked(false);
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

    void tabShowsTheTableAndTheDefaults()
    {
        // The first tab of the training window, not one of the settings window's.
        QCOMPARE(Form2->PageControl1->indexOf(&sheet()), -1);
        QTabWidget *pages = Form2->TrainingWindow1->pages;
        QCOMPARE(pages->tabText(0), QString("Знаки и уроки"));
        QVERIFY(pages->widget(0)->isAncestorOf(&sheet()));
        QCOMPARE(Form2->TrainingWindow1->windowTitle(), QString("Тренировка"));
        QString captions;
        for (std::size_t i = 0; i < SymvolTable.size(); ++i) {
            QCOMPARE(sheet().SignBoxes[i]->objectName(), QString("SignBox%1").arg(i + 1));
            captions += sheet().SignBoxes[i]->text();
        }
        QCOMPARE(captions, QString("1234567890АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЫЬЭЮЯ-,/?"));
        QCOMPARE(Ticked(sheet()), QString());
        QVERIFY(!sheet().LessonBox->isChecked());
        QVERIFY(!sheet().LessonEdit->isEnabled());
        QVERIFY(sheet().AdvanceBox->isChecked());
        QVERIFY(!sheet().WeightedBox->isChecked());
        QVERIFY(sheet().Signs().empty());
        // Every control inside the sheet, none overlapping another.
        const QList<QWidget *> controls =
            sheet().findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        for (const QWidget *a : controls) {
            QVERIFY2(sheet().rect().contains(a->geometry()), qPrintable(a->objectName()));
            for (const QWidget *b : controls)
                QVERIFY2(a == b || !a->geometry().intersects(b->geometry()),
                         qPrintable(a->objectName() + " " + b->objectName()));
        }
    }

    void ticksMakeTheSetAndALessonShowsItsOwn()
    {
        sheet().SignBoxes[22]->click(); // М
        sheet().SignBoxes[20]->click(); // К
        QCOMPARE(platform::fromWindows1251(sheet().Signs().text()), QString("КМ"));
        sheet().LessonBox->click();
        sheet().LessonEdit->setValue(5);
        QCOMPARE(Ticked(sheet()), QString("КМРСУ"));
        QVERIFY(!sheet().SignBoxes[0]->isEnabled());
        QVERIFY(sheet().AdvanceBox->isEnabled());
        QCOMPARE(sheet().LessonLabel->text(), QString("знаков 5, новый «У»"));
        // The learner's own ticks come back when the lesson is switched off.
        sheet().LessonBox->click();
        QCOMPARE(Ticked(sheet()), QString("КМ"));
        QVERIFY(sheet().SignBoxes[0]->isEnabled());
    }

    void speedFollowsTheFields()
    {
        form1->N11Click();
        setOwn("Т");
        Form2->Edit5->setText("5");
        // Т: 7 dots a sign, 41 a group of five: 1230 ms at 30 ms.
        QCOMPARE(sheet().SpeedLabel->text(), QString("≈ 244 зн/мин, 49 гр/мин"));
        QCOMPARE(sheet().SpeedLabel2->text(), sheet().SpeedLabel->text());
        QCOMPARE(sheet().SpeedLabel2->parentWidget(), Form2->TabSheet2);
        Form2->Edit2->setText("60");
        QCOMPARE(sheet().SpeedLabel2->text(), QString("≈ 122 зн/мин, 24 гр/мин"));
        Form2->ComboBox1->setEditText("5/1");
        Form2->Edit6->setText("2");
        QCOMPARE(sheet().SpeedLabel->text(), QString("≈ 88 зн/мин, 18 гр/мин"));
        Form2->Edit2->setText("fast");
        QCOMPARE(sheet().SpeedLabel->text(), QString("≈ — зн/мин, — гр/мин"));
        Form2->Edit2->setText("60");
        Form2->ComboBox1->setEditText("4");
        QCOMPARE(sheet().SpeedLabel->text(), QString("≈ — зн/мин, — гр/мин"));
        // The mode counts: in the digits mode the set Т leaves nothing to send.
        Form2->ComboBox1->setEditText("3/1");
        form1->N10Click();
        QCOMPARE(sheet().SpeedLabel->text(), QString("≈ — зн/мин, — гр/мин"));
        QVERIFY(sheet().NoteLabel->text().contains("нет ни одного"));
        // So does the layout: Ч has no Latin twin.
        form1->N11Click();
        setOwn("Ч");
        // Ч: 3 dashes of 4 dots with their gaps, a dot of 2, 3 closing: 17; five and a pause of
        // 12: 97 dots of 60 ms = 5820 ms a group.
        QCOMPARE(sheet().SpeedLabel->text(), QString("≈ 52 зн/мин, 10 гр/мин"));
        form1->BitBtn4->click(); // the Latin layout only
        QCOMPARE(sheet().SpeedLabel->text(), QString("≈ — зн/мин, — гр/мин"));
    }

    void loadTakesWhatItCan_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("own");
        QTest::addColumn<QString>("ticked");
        QTest::addColumn<bool>("lesson");
        QTest::addColumn<QString>("note");
        const QByteArray head = "[Training]\r\n";
        QTest::newRow("no Training section: the defaults")
            << QByteArray("[Config]\r\nLong=30\r\n") << ""
            << "" << false << "Ни один знак";
        QTest::newRow("signs in table order, duplicates dropped")
            << head + platform::toWindows1251(QStringLiteral("signs=ММКК\r\n")).c_str() << "КМ"
            << "КМ" << false << "Из «ММКК» взяты знаки «КМ».";
        QTest::newRow("characters outside the table ignored and named")
            << head + platform::toWindows1251(QStringLiteral("signs=К#кQ\r\n")).c_str() << "К"
            << "К" << false << "Из «К#кQ» взяты знаки «К», пропущено «#кQ».";
        QTest::newRow("lesson 0 is lesson 2") << head + "lesson=0\r\n"
                                              << ""
                                              << "КМ" << true << "Урок «0» взят как 2";
        QTest::newRow("lesson 99 is lesson 45")
            << head + "lesson=99\r\n"
            << ""
            << "1234567890АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЫЬЭЮЯ-,/?" << true << "Урок «99» взят как 45";
        QTest::newRow("lesson abc is off")
            << head + platform::toWindows1251(QStringLiteral("signs=Я\r\nlesson=abc\r\n")).c_str()
            << "Я"
            << "Я" << false << "Урок «abc» не число: урок выключен.";
    }
    void loadTakesWhatItCan()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, own);
        QFETCH(QString, ticked);
        QFETCH(bool, lesson);
        QFETCH(QString, note);
        WriteBytes(iniPath(), file);
        load();
        QCOMPARE(platform::fromWindows1251(sheet().OwnSigns().text()), own);
        QCOMPARE(Ticked(sheet()), ticked);
        QCOMPARE(sheet().Lesson().has_value(), lesson);
        QVERIFY2(sheet().NoteLabel->text().contains(note), qPrintable(sheet().NoteLabel->text()));
    }

    void closeStoresTheTrainingKeys()
    {
        // At the defaults nothing but the seven keys is written.
        Form2->show();
        Form2->close();
        QVERIFY(!ReadBytes(iniPath()).contains("Training"));
        // Changed values go to their own section, Windows-1251, after the seven keys.
        Form2->show();
        setOwn("МК?");
        sheet().SetLesson(7);
        sheet().WeightedBox->setChecked(true);
        Form2->close();
        const QByteArray bytes = ReadBytes(iniPath());
        QVERIFY2(bytes.endsWith(QByteArray("[Training]\r\nsigns=\xCA\xCC?\r\nlesson=7\r\n"
                                           "advance=1\r\nweighted=1\r\nlastlesson=7\r\n")),
                 bytes.constData());
        QVERIFY(bytes.startsWith("[Config]\r\nLong=30\r\n"));
        // Back at the defaults, the keys that are there are kept up to date.
        Form2->show();
        setOwn("");
        sheet().SetLesson(std::nullopt);
        sheet().WeightedBox->setChecked(false);
        Form2->close();
        QVERIFY(ReadBytes(iniPath()).endsWith("[Training]\r\nsigns=\r\nlesson=off\r\nadvance=1\r\n"
                                              "weighted=0\r\nlastlesson=7\r\n"));
        // ...and read back on the main window's activation, with the "Config" keys.
        setOwn("Я");
        form1->FormActivate();
        QVERIFY(sheet().OwnSigns().empty());
    }

    void rhythmIsTheSecondTab()
    {
        QTabWidget *pages = Form2->TrainingWindow1->pages;
        QCOMPARE(pages->count(), 5); // and "Эфир", "Ключ" and "Упражнения" after it
        QCOMPARE(pages->tabText(1), QString("Ритм"));
        QCOMPARE(pages->widget(1), static_cast<QWidget *>(&rhythm()));
        QCOMPARE(Form2->PageControl1->indexOf(&rhythm()), -1);
        // Shown, every text whole and inside the tab.
        Form2->TrainingWindow1->open();
        QVERIFY(QTest::qWaitForWindowExposed(Form2->TrainingWindow1));
        pages->setCurrentIndex(1);
        QCoreApplication::processEvents();
        rhythm().farnsworthBox->setChecked(true);
        rhythm().edgeEdit->setValue(20); // both notes and the longest rhythm line
        rhythm().effectiveEdit->setValue(50);
        QVERIFY(!rhythm().noteLabel->text().isEmpty());
        QCoreApplication::processEvents();
        CheckLaidOut(rhythm());
        Form2->TrainingWindow1->hide();
    }

    // Every control of the tab by keyboard: the captions' letters with Alt, and Tab in the
    // order they stand.
    void rhythmControlsByKeyboard()
    {
        TrainingWindow *window = Form2->TrainingWindow1;
        window->open();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        window->pages->setCurrentIndex(1);
        QCoreApplication::processEvents();
        const auto mnemonic = [window](const QLabel *caption) {
            PressMnemonic(window, caption->text());
        };
        mnemonic(rhythm().spacingLabel);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(rhythm().spacingBox));
        QTest::keyClick(rhythm().spacingBox, Qt::Key_Down);
        QCOMPARE(rhythm().Options().spacing, sound::Spacing::Itu);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(rhythm().farnsworthBox));
        QTest::keyClick(rhythm().farnsworthBox, Qt::Key_Space);
        QVERIFY(rhythm().farnsworthBox->isChecked());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(rhythm().effectiveEdit));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(rhythm().edgeEdit));
        QTest::keyClick(rhythm().edgeEdit, Qt::Key_Up);
        QCOMPARE(rhythm().Options().edgeMs, 1.0);
        // The check box by its letter, the effective speed and the edge by their captions'.
        // A button's letter clicks it as a mouse would, after a moment's press.
        PressMnemonic(window, rhythm().farnsworthBox->text());
        QTRY_VERIFY(!rhythm().farnsworthBox->isChecked());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(rhythm().farnsworthBox));
        PressMnemonic(window, rhythm().farnsworthBox->text());
        QTRY_VERIFY(rhythm().farnsworthBox->isChecked());
        mnemonic(rhythm().effectiveLabel);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(rhythm().effectiveEdit));
        mnemonic(rhythm().edgeLabel);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(rhythm().edgeEdit));
        // No two of the window's captions share a letter.
        QSet<QKeySequence> letters;
        for (const QString &caption :
             {rhythm().spacingLabel->text(), rhythm().farnsworthBox->text(),
              rhythm().effectiveLabel->text(), rhythm().edgeLabel->text()})
            letters.insert(QKeySequence::mnemonic(caption));
        QCOMPARE(letters.size(), 4);
        window->hide();
    }

    // The main window's keyer and transmissions get the tab's options, loaded with the "Config"
    // keys and at every change, and the training tab counts its speed in them; a change is
    // stored at once.
    void rhythmIsHandedToTheMainWindow()
    {
        WriteBytes(iniPath(),
                   "[Config]\r\nLong=48\r\nfreg=1000\r\ntime_znak=1\r\ntime_slow=1\r\n"
                   "tire/tck=3/1\r\ngroup=4\r\nzn_group=5\r\n[Training]\r\nsigns=\xD2\r\n"
                   "spacing=itu\r\neffective=10\r\nedge=4\r\n");
        QVERIFY(form1->FRhythm.plain());
        form1->N11Click(); // letters
        form1->FormActivate();
        QCOMPARE(form1->FRhythm, (sound::RhythmOptions{sound::Spacing::Itu, 10, 4}));
        QCOMPARE(rhythm().Options(), form1->FRhythm);
        // Т at 48 ms, five to a group, international: 34 dots = 1632 ms; a PARIS word at 10 WPM
        // takes 6000 ms for 2400: 19 parts of 189.47 ms, the 19 of a group: 5232 ms, 57.3 signs
        // and 11.47 groups a minute.
        QCOMPARE(sheet().SpeedLabel->text(), QString("≈ 57 зн/мин, 11 гр/мин"));

        rhythm().farnsworthBox->setChecked(false);
        QCOMPARE(form1->FRhythm, (sound::RhythmOptions{sound::Spacing::Itu, 0, 4}));
        // 300000 / 1632 = 183.8 signs and 36.8 groups a minute.
        QCOMPARE(sheet().SpeedLabel->text(), QString("≈ 184 зн/мин, 37 гр/мин"));
        {
            const platform::ProfileFile ini(iniPath());
            QCOMPARE(ini.readString("Training", "effective", ""), QString("0"));
            QCOMPARE(ini.readString("Training", "spacing", ""), QString("itu"));
        }
        rhythm().spacingBox->setCurrentIndex(0);
        rhythm().edgeEdit->setValue(0);
        QVERIFY(form1->FRhythm.plain());
        const platform::ProfileFile ini(iniPath());
        QCOMPARE(ini.readString("Training", "spacing", ""), QString("program"));
        QCOMPARE(ini.readString("Training", "edge", ""), QString("0"));
    }

    // The band tab is the training window's third; its conditions reach the main window's
    // transmissions with the "Config" keys and at every change, and a change is stored at once.
    void bandIsHandedToTheMainWindow()
    {
        QTabWidget *pages = Form2->TrainingWindow1->pages;
        QCOMPARE(pages->widget(2), static_cast<QWidget *>(Form2->TabSheet9));
        QCOMPARE(pages->tabText(2), QString("Эфир"));
        WriteBytes(iniPath(),
                   "[Config]\r\nLong=48\r\nfreg=1000\r\ntime_znak=1\r\ntime_slow=1\r\n"
                   "tire/tck=3/1\r\ngroup=4\r\nzn_group=5\r\n[Band]\r\non=1\r\nsnr=-7\r\n"
                   "qrm=2\r\n");
        QVERIFY(!form1->FBand.on);
        form1->FormActivate();
        sound::BandSettings expected;
        expected.on = true;
        expected.snrDb = -7;
        expected.qrmStations = 2;
        QVERIFY(form1->FBand == expected);
        Form2->TabSheet9->qsbDepthEdit->setValue(15);
        expected.qsbDepthDb = 15;
        QVERIFY(form1->FBand == expected);
        QCOMPARE(platform::ProfileFile(iniPath()).readString("Band", "qsb_depth", ""),
                 QString("15"));
        Form2->TabSheet9->onBox->click();
        QVERIFY(!form1->FBand.on);
    }

    // The keying tab is the training window's fourth; its settings reach the main window with
    // the "Config" keys and at every change, a change is stored at once, and its speed and tone
    // show the settings window's dot and frequency.
    void keyingIsHandedToTheMainWindow()
    {
        training::KeyingSheet &keying = *Form2->TabSheet10;
        TrainingWindow *window = Form2->TrainingWindow1;
        QCOMPARE(window->pages->widget(3), static_cast<QWidget *>(&keying));
        QCOMPARE(window->pages->tabText(3), QString("Ключ"));
        QCOMPARE(Form2->PageControl1->indexOf(&keying), -1);
        WriteBytes(iniPath(),
                   "[Config]\r\nLong=48\r\nfreg=800\r\ntime_znak=1\r\ntime_slow=1\r\n"
                   "tire/tck=3/1\r\ngroup=4\r\nzn_group=5\r\n[Keying]\r\nmode=iambic_a\r\n"
                   "swap_paddles=1\r\ndebounce=50\r\n");
        QVERIFY(form1->FKeying == training::KeyingSettings());
        form1->FormActivate();
        training::KeyingSettings expected;
        expected.mode = training::KeyingMode::IambicA;
        expected.swapPaddles = true;
        expected.debounceMs = 20;
        QVERIFY(form1->FKeying == expected);
        QCOMPARE(keying.wpmEdit->value(), 25.0); // a dot of 48 ms
        QCOMPARE(keying.toneEdit->value(), 800);
        QCOMPARE(keying.noteLabel->text(),
                 QString("«debounce» = 50 взято как 20 (от 0 до 20 мс)."));

        keying.modeBox->setCurrentIndex(int(training::KeyingMode::Straight));
        expected.mode = training::KeyingMode::Straight;
        QVERIFY(form1->FKeying == expected);
        keying.assignButton->click();
        QKeyEvent rightCtrl(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier, 105, 0xffe4, 0);
        QApplication::sendEvent(window, &rightCtrl);
        expected.straightKey = {Qt::Key_Control, training::KeySide::Right};
        QVERIFY(form1->FKeying == expected);
        {
            const platform::ProfileFile ini(iniPath());
            QCOMPARE(ini.readString("Keying", "mode", ""), QString("straight"));
            QCOMPARE(ini.readString("Keying", "key_side", ""), QString("right"));
        }

        // Shown: Escape while a key is chosen ends the choice, not the window.
        window->open();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        window->pages->setCurrentIndex(3);
        QCoreApplication::processEvents();
        keying.assignButton->click();
        QTest::keyClick(window, Qt::Key_Escape);
        QVERIFY(!keying.capturing());
        QVERIFY(window->isVisible());
        // Every text whole and inside the tab in either kind of mode, with the longest notes.
        Form2->Edit2->setText("10");
        Form2->Edit1->setText("15000");
        if (keying.serialPortBox != nullptr)
            keying.serialPortBox->setEditText("ttyUSB0");
        QCoreApplication::processEvents();
        CheckLaidOut(keying);
        const QRect speedPlace = keying.wpmEdit->geometry();
        keying.modeBox->setCurrentIndex(int(training::KeyingMode::Ultimatic));
        QCoreApplication::processEvents();
        CheckLaidOut(keying);
        QCOMPARE(keying.wpmEdit->geometry(), speedPlace); // the rows below the mode's stay put
        QTest::keyClick(window, Qt::Key_Escape);
        QVERIFY(!window->isVisible());
    }

    // The window's tabs in their order, each the settings window's sheet and none of them in the
    // settings window; shown, every tab's caption whole on the bar, no scrolling.
    void tabsStandInOrder()
    {
        TrainingWindow *window = Form2->TrainingWindow1;
        QTabWidget *pages = window->pages;
        const QList<QWidget *> sheets{window->signsPage, Form2->TabSheet8, Form2->TabSheet9,
                                      Form2->TabSheet10, Form2->TabSheet11};
        const QStringList captions{"Знаки и уроки", "Ритм", "Эфир", "Ключ", "Упражнения"};
        QCOMPARE(pages->count(), sheets.size());
        for (int i = 0; i < pages->count(); ++i) {
            QCOMPARE(pages->tabText(i), captions[i]);
            QCOMPARE(pages->widget(i), sheets[i]);
            QCOMPARE(Form2->PageControl1->indexOf(sheets[i]), -1);
        }
        window->open();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QTabBar *bar = pages->tabBar();
        const QRect last = bar->tabRect(pages->count() - 1);
        QVERIFY2(bar->tabRect(0).left() >= 0 && last.right() < bar->width() &&
                     bar->mapTo(window, last.topRight()).x() < window->width(),
                 qPrintable(QStringLiteral("the last tab ends at %1 of %2")
                                .arg(bar->mapTo(window, last.topRight()).x())
                                .arg(window->width())));
        for (QToolButton *scroll : bar->findChildren<QToolButton *>())
            QVERIFY(scroll->isHidden());
        window->hide();
    }

    // The drills tab is the training window's fifth; the radiogram it sets reaches the main
    // window's drills with the "Config" keys and at every change, and a change is stored at once.
    void drillsAreHandedToTheMainWindow()
    {
        training::DrillsSheet &drills = *Form2->TabSheet11;
        TrainingWindow *window = Form2->TrainingWindow1;
        QCOMPARE(window->pages->widget(4), static_cast<QWidget *>(&drills));
        QCOMPARE(window->pages->tabText(4), QString("Упражнения"));
        WriteBytes(iniPath(),
                   "[Config]\r\nLong=48\r\nfreg=800\r\ntime_znak=1\r\ntime_slow=1\r\n"
                   "tire/tck=3/1\r\ngroup=4\r\nzn_group=5\r\n[Training]\r\nradiogram=mixed\r\n"
                   "radiogram_groups=900\r\n");
        OperatingDrills &handed = *form1->FDrills;
        QCOMPARE(handed.radiogramGroups, training::material::RadiogramGroups::Letters);
        QCOMPARE(handed.radiogramCount, 50);
        form1->FormActivate();
        QCOMPARE(handed.radiogramGroups, training::material::RadiogramGroups::Mixed);
        QCOMPARE(handed.radiogramCount, 500);
        QCOMPARE(drills.noteLabel->text(),
                 QString("«radiogram_groups» = 900 взято как 500 (от 1 до 500)."));

        drills.groupsButtons[std::size_t(training::material::RadiogramGroups::Digits)]->click();
        QCOMPARE(handed.radiogramGroups, training::material::RadiogramGroups::Digits);
        QCOMPARE(handed.radiogramCount, 500);
        drills.countEdit->setValue(20);
        QCOMPARE(handed.radiogramGroups, training::material::RadiogramGroups::Digits);
        QCOMPARE(handed.radiogramCount, 20);
        {
            const platform::ProfileFile ini(iniPath());
            QCOMPARE(ini.readString("Training", "radiogram", ""), QString("digits"));
            QCOMPARE(ini.readString("Training", "radiogram_groups", ""), QString("20"));
        }
        // The file changed behind the window: the next activation hands its values on.
        WriteBytes(iniPath(), "[Config]\r\nLong=48\r\n[Training]\r\nradiogram=letters\r\n"
                              "radiogram_groups=7\r\n");
        form1->FormActivate();
        QCOMPARE(handed.radiogramGroups, training::material::RadiogramGroups::Letters);
        QCOMPARE(handed.radiogramCount, 7);

        // Shown with the longest note: every text whole and inside the tab and its group.
        WriteBytes(iniPath(), "[Config]\r\nLong=48\r\n[Training]\r\nradiogram=five\r\n"
                              "radiogram_groups=9999999\r\n");
        form1->FormActivate();
        QCOMPARE(drills.noteLabel->text().count(QLatin1Char('.')), 2);
        window->open();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->pages->setCurrentIndex(4);
        QCoreApplication::processEvents();
        CheckLaidOut(drills);
        CheckLaidOut(*drills.radiogramBox);
        window->hide();
    }

    void rhythmIsStoredOnCloseAndOnlyWhenNeeded()
    {
        // A learner who never used the tab: the seven keys only, as before.
        Form2->show();
        Form2->close();
        QCOMPARE(ReadBytes(iniPath()), QByteArray("[Config]\r\nLong=30\r\nfreg=1000\r\n"
                                                  "time_znak=1\r\ntime_slow=1\r\n"
                                                  "tire/tck=3/1\r\ngroup=4\r\nzn_group=3\r\n"));
        // A change, with the settings window closed: the training window's own close stores
        // it too, and so does the settings window's.
        {
            const QSignalBlocker quiet(&rhythm());
            rhythm().edgeEdit->setValue(6);
        }
        QVERIFY(!ReadBytes(iniPath()).contains("edge"));
        Form2->TrainingWindow1->open();
        Form2->TrainingWindow1->close();
        QVERIFY(ReadBytes(iniPath()).endsWith("[Training]\r\nspacing=program\r\neffective=0\r\n"
                                              "edge=6\r\n"));
        {
            const QSignalBlocker quiet(&rhythm());
            rhythm().spacingBox->setCurrentIndex(1);
        }
        Form2->show();
        Form2->close();
        QVERIFY(ReadBytes(iniPath()).endsWith("[Training]\r\nspacing=itu\r\neffective=0\r\n"
                                              "edge=6\r\n"));
    }

    void lessonAdvancesOnAMadeUpRecord()
    {
        // A made-up record of checked sessions: signs sent and signs right, one after another.
        struct Session
        {
            int sent, right;
            int lessonAfter;
            const char *said;
        };
        const Session sessions[] = {
            {50, 44, 2, "Урок 2 остаётся: нужно не меньше 50 знаков и 90 %: было 50 знаков, 88 %."},
            {40, 40, 2,
             "Урок 2 остаётся: нужно не меньше 50 знаков и 90 %: было 40 знаков, 100 %."},
            {60, 54, 3, "Урок 2 пройден: следующий урок 3, новый знак «Р»."},   // 90 %
            {120, 119, 4, "Урок 3 пройден: следующий урок 4, новый знак «С»."}, // 99 %
            {51, 45, 4, "Урок 4 остаётся: нужно не меньше 50 знаков и 90 %: было 51 знак, 88 %."},
            {200, 179, 4,
             "Урок 4 остаётся: нужно не меньше 50 знаков и 90 %: было 200 знаков, 89 %."},
        };
        sheet().SetLesson(2);
        for (const Session &session : sessions) {
            sheet().GroupOptions(); // the session's transmission starts
            const QString said = sheet().AdvanceLesson(session.sent, session.right);
            QCOMPARE(said, QString::fromUtf8(session.said));
            QCOMPARE(sheet().Lesson(), std::optional<int>(session.lessonAfter));
        }
        QCOMPARE(Ticked(sheet()), QString("КМРС"));
        // Stored at once, so the next activation loads the lesson reached.
        const platform::ProfileFile ini(iniPath());
        QCOMPARE(ini.readString("Training", "lesson", ""), QString("4"));
        form1->FormActivate();
        QCOMPARE(sheet().Lesson(), std::optional<int>(4));

        // A session that started under another lesson, the step switched off, or no lesson:
        // nothing moves, and the first two say why.
        sheet().SetLesson(3);
        sheet().GroupOptions();
        sheet().SetLesson(4);
        QCOMPARE(sheet().AdvanceLesson(100, 100),
                 QString("Урок 3 не засчитан: урок сменился во время занятия."));
        QCOMPARE(sheet().Lesson(), std::optional<int>(4));
        sheet().GroupOptions();
        sheet().AdvanceBox->setChecked(false);
        QCOMPARE(sheet().AdvanceLesson(100, 100),
                 QString("Урок 4 остаётся: переход к следующему уроку выключен."));
        QCOMPARE(sheet().Lesson(), std::optional<int>(4));
        sheet().AdvanceBox->setChecked(true);
        sheet().SetLesson(std::nullopt);
        sheet().GroupOptions();
        QCOMPARE(sheet().AdvanceLesson(100, 100), QString());
        sheet().SetLesson(45);
        sheet().GroupOptions();
        QCOMPARE(sheet().AdvanceLesson(100, 100), QString("Урок 45 пройден: это последний урок."));
        QCOMPARE(sheet().Lesson(), std::optional<int>(45));
    }

    // The speed line tells what a transmission sends: the groups' period on the virtual clock,
    // in every rhythm, gives the figures shown.
    void speedLineIsWhatIsSent_data()
    {
        QTest::addColumn<sound::RhythmOptions>("options");
        QTest::addColumn<QString>("pauseFactor");
        QTest::newRow("the program's rhythm") << sound::RhythmOptions{} << "1";
        QTest::newRow("international") << sound::RhythmOptions{sound::Spacing::Itu, 0, 0} << "1";
        QTest::newRow("international, Farnsworth 20 WPM")
            << sound::RhythmOptions{sound::Spacing::Itu, 20, 0} << "1";
        QTest::newRow("program's, Farnsworth 15 WPM, edge 5 ms, pause factor 2")
            << sound::RhythmOptions{sound::Spacing::Program, 15, 5} << "2";
    }
    void speedLineIsWhatIsSent()
    {
        QFETCH(sound::RhythmOptions, options);
        QFETCH(QString, pauseFactor);
        form1->N11Click();
        form1->BitBtn4Click(); // the Latin pass only
        setOwn("Т");
        Form2->Edit6->setText(pauseFactor);
        rhythm().spacingBox->setCurrentIndex(int(options.spacing));
        rhythm().farnsworthBox->setChecked(options.effectiveWpm > 0);
        if (options.effectiveWpm > 0)
            rhythm().effectiveEdit->setValue(options.effectiveWpm);
        rhythm().edgeEdit->setValue(int(options.edgeMs));
        QCOMPARE(form1->FRhythm, options);
        form1->SpeedButton1Click();
        // Four groups of three Т, a tone each: a group's period from one group's first tone to
        // the next one's.
        const auto &played = services->sound.m_played;
        QCOMPARE(int(played.size()), 12);
        const double periodMs = played[9].startMs - played[6].startMs;
        QCOMPARE(played[6].startMs - played[3].startMs, periodMs);
        const QString measured = QStringLiteral("≈ %1 зн/мин, %2 гр/мин")
                                     .arg(std::lround(3 * 60000 / periodMs))
                                     .arg(std::lround(60000 / periodMs));
        QCOMPARE(sheet().SpeedLabel->text(), measured);
    }

    void lettersWithASetSendOnlyItsSigns()
    {
        form1->N11Click();
        setOwn("КМ");
        form1->SpeedButton1Click();
        // Both layouts shown: the Cyrillic pass, then the Latin one, 4 groups of 3 each.
        const std::string sounded = SoundedSigns(*services, 30);
        QCOMPARE(int(sounded.size()), 24);
        QCOMPARE(std::set<char>(sounded.begin(), sounded.end()), (std::set<char>{'\xCA', '\xCC'}));
        const std::string text = form1->Memo1->text();
        QCOMPARE(int(text.size()), 4 * 5);
        QCOMPARE(std::set<char>(text.begin(), text.end()), (std::set<char>{' ', 'K', 'M'}));
    }

    void aPassWithNothingLeftIsSkipped()
    {
        // Ч has no Latin twin: the Cyrillic pass sends Ч only, the Latin pass is skipped and
        // leaves the Cyrillic groups in the editor.
        form1->N11Click();
        setOwn("Ч");
        form1->SpeedButton1Click();
        QCOMPARE(SoundedSigns(*services, 30), std::string(12, '\xD7'));
        QCOMPARE(form1->Memo1->text(), std::string("\xD7\xD7\xD7  \xD7\xD7\xD7  \xD7\xD7\xD7  "
                                                   "\xD7\xD7\xD7  "));
        QCOMPARE(form1->Gauge1->isHidden(), true);
    }

    void aSetThatLeavesTheModeNothingRefusesToStart_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("signs");
        QTest::addColumn<bool>("latinOnly");
        QTest::newRow("digits with letters only") << "N10"
                                                  << "КМ" << false;
        QTest::newRow("letters with digits only") << "N11"
                                                  << "05" << false;
        QTest::newRow("Latin letters with Ч only") << "N11"
                                                   << "Ч" << true;
        QTest::newRow("mixed Latin with Ш only") << "N12"
                                                 << "Ш" << true;
    }
    void aSetThatLeavesTheModeNothingRefusesToStart()
    {
        QFETCH(QString, mode);
        QFETCH(QString, signs);
        QFETCH(bool, latinOnly);
        form1->findChild<QAction *>(mode)->trigger();
        if (latinOnly)
            form1->BitBtn4Click();
        setOwn(signs);
        form1->Memo1->setText("before");
        QString error;
        try {
            form1->SpeedButton1Click();
        } catch (const platform::Error &e) {
            error = QString::fromUtf8(e.what());
        }
        QVERIFY2(error.startsWith(
                     QStringLiteral("В наборе знаков «%1» нет ни одного знака режима")
                         .arg(platform::fromWindows1251(
                             training::SignSet::fromText(platform::toWindows1251(signs)).text()))),
                 qPrintable(error));
        QVERIFY(error.endsWith("передача не начата."));
        // Nothing started: no sound, the editor and the window as they were.
        QVERIFY(services->sound.m_played.empty());
        QCOMPARE(form1->Memo1->text(), std::string("before"));
        QVERIFY(form1->Gauge1->isHidden());
        QCOMPARE(form1->SpeedButton1->palette().color(QPalette::ButtonText), TForm1::CaptionLime);
    }

    void checkedSessionMovesTheLessonOnAndTheResultWindowSaysSo()
    {
        form1->N11Click();
        form1->BitBtn4Click(); // the Latin pass only
        sheet().SetLesson(2);
        Form2->Edit5->setText("5");
        Form2->Edit4->setText("10");
        form1->FCopySession->checkOption->trigger();
        form1->SpeedButton1Click();
        // The copy: every group as sent (the Latin K and M), one sign wrong in the last group:
        // 49 of 50, 98 %.
        QStringList groups;
        for (const std::u32string &group : form1->FCopySession->sentGroups())
            groups << QString::fromStdU32String(group);
        QCOMPARE(groups.size(), 10);
        for (const QString &group : groups)
            QVERIFY2(!group.contains(QRegularExpression("[^KM]")), qPrintable(group));
        groups.last()[0] =
            groups.last()[0] == QLatin1Char('K') ? QLatin1Char('M') : QLatin1Char('K');
        form1->Memo1->setPlainText(groups.join("  "));
        form1->FCopySession->checkCopyClick();
        QCOMPARE(form1->FCopySession->lastResult()->right, 49);
        const QLabel *note = form1->FCopySession->resultWindow()->lessonNote;
        QCOMPARE(note->text(), QString("Урок 2 пройден: следующий урок 3, новый знак «Р»."));
        QVERIFY(!note->isHidden());
        QCOMPARE(sheet().Lesson(), std::optional<int>(3));

        // The next session, copied badly, stays at lesson 3, and the window says why.
        form1->SpeedButton1Click();
        form1->Memo1->setPlainText("KKKKK");
        form1->FCopySession->checkCopyClick();
        QVERIFY(!note->isHidden());
        QVERIFY2(note->text().startsWith("Урок 3 остаётся: нужно не меньше 50 знаков и 90 %: было "
                                         "50 знаков, "),
                 qPrintable(note->text()));
        QCOMPARE(sheet().Lesson(), std::optional<int>(3));
        // Each session keeps the lesson it was drawn from; one without a lesson keeps none.
        sheet().SetLesson(std::nullopt);
        form1->SpeedButton1Click();
        form1->Memo1->setPlainText("KKKKK");
        form1->FCopySession->checkCopyClick();
        std::vector<std::optional<int>> lessons;
        for (const record::Session &stored :
             record::Record(dir->path() + "/record.sqlite").sessions())
            lessons.push_back(stored.lesson);
        QCOMPARE(lessons, (std::vector<std::optional<int>>{2, 3, std::nullopt}));
    }

    // A text copied well, however long, passes no lesson: its signs were no lesson's groups.
    void checkedTextPassesNoLesson()
    {
        sheet().SetLesson(3);
        form1->FCopySession->checkOption->trigger();
        form1->N13Click();
        const QString text = QString("ПАРИЖ ").repeated(12); // 60 signs
        form1->Memo1->setPlainText(text);
        form1->SpeedButton1Click();
        form1->Memo1->setPlainText(text);
        form1->FCopySession->checkCopyClick();
        QCOMPARE(form1->FCopySession->lastResult()->right, 60);
        const QLabel *note = form1->FCopySession->resultWindow()->lessonNote;
        QVERIFY2(note->isHidden() || note->text().isEmpty(), qPrintable(note->text()));
        QCOMPARE(sheet().Lesson(), std::optional<int>(3));
    }

    void weightedDrawFollowsTheRecord()
    {
        // A made-up record: К sent 100 times as К and copied wrong, 100 times as the Latin K and
        // copied right (200 copies, half wrong: weight 3); М 100 times, always right (weight 1).
        const QString path = dir->path() + "/record.sqlite";
        {
            record::Record made(path);
            record::Session session;
            session.started = QDateTime::currentDateTimeUtc();
            session.mode = "letters";
            for (int i = 0; i < 100; ++i) {
                session.places.push_back({"К", "М", false, i / 5});
                session.places.push_back({"K", "K", true, i / 5});
                session.places.push_back({"М", "М", true, i / 5});
            }
            session.signsSent = 300;
            session.signsRight = 200;
            made.addSession(session);
        }
        form1->FCopySession->recordPath = path;
        setOwn("КМ");
        sheet().WeightedBox->setChecked(true);
        const training::GroupOptions options = sheet().GroupOptions();
        QVERIFY(options.tallies);
        const training::Tally k = (*options.tallies)[*training::tableIndex('\xCA')];
        const training::Tally m = (*options.tallies)[*training::tableIndex('\xCC')];
        QCOMPARE(int(k.copies), 200);
        QCOMPARE(int(k.errors), 100);
        QCOMPARE(int(m.copies), 100);
        QCOMPARE(int(m.errors), 0);
        QVERIFY(!sheet().NoteLabel->text().contains("недоступна"));

        const training::GroupDraw draw(GroupLists[glLatin], options);
        platform::XoshiroRandom random(services->clock);
        random.seed(11);
        int ks = 0;
        const int draws = 100000;
        for (int i = 0; i < draws; ++i)
            ks += draw.next(random).Text == 'K';
        // 3 : 1, so 75 % K; six standard deviations of a binomial count are about 820.
        QVERIFY2(std::abs(ks - 75000) < 820, qPrintable(QString::number(ks)));
    }

    void weightedDrawWithADamagedRecordIsPlain()
    {
        const QString path = dir->path() + "/record.sqlite";
        WriteBytes(path, QByteArray("this is no database\n").repeated(100));
        form1->FCopySession->recordPath = path;
        setOwn("КМ");
        sheet().WeightedBox->setChecked(true);
        form1->N11Click();
        form1->SpeedButton1Click();
        const std::string sounded = SoundedSigns(*services, 30);
        QCOMPARE(int(sounded.size()), 24);
        QCOMPARE(std::set<char>(sounded.begin(), sounded.end()), (std::set<char>{'\xCA', '\xCC'}));
    }

    void weightedWithoutARecordDrawsPlain()
    {
        // No record file yet: no sign has copies, so all weigh the same; none is made for it.
        form1->N11Click();
        setOwn("КМ");
        sheet().WeightedBox->setChecked(true);
        form1->SpeedButton1Click();
        const std::string sounded = SoundedSigns(*services, 30);
        QCOMPARE(int(sounded.size()), 24);
        QVERIFY(!QFile::exists(form1->FCopySession->recordPath));
        QVERIFY(!sheet().NoteLabel->text().contains("недоступна"));

        // A record that fails to answer: the plain draw, and the tab says why.
        class Failing : public training::ErrorRates
        {
        public:
            training::Tallies recentTallies(int) override
            {
                throw record::Error("Запись занятий не читается");
            }
        } failing;
        sheet().SetErrorRates(&failing);
        services->sound.m_played.clear();
        form1->SpeedButton1Click();
        QCOMPARE(int(SoundedSigns(*services, 30).size()), 24);
        QVERIFY(sheet().NoteLabel->text().contains("Запись приёма недоступна"));
        sheet().SetErrorRates(nullptr);
    }
};

TRAINING_TEST_CLASS(SheetTests);
#include "SheetTests.moc"
