// The rhythm tab on its own: fields of its own making, its keys in a Morse.ini of the test's, the
// rhythm it shows and its notes.

#include "OwnFields.h"
#include "SheetFile.h"
#include "TrainingTests.h"

#include "training/widgets/RhythmSheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include <memory>

// Drives a RhythmSheet through its own widgets and through an ini file, checking the options it
// reports, the two signals it emits and the texts of its rhythm and note labels. Every test
// function and data row gets a new file, new fields and a new sheet from init, so no row depends
// on another. Load tests go from ini bytes to controls and options; save tests go from controls to
// exact bytes and back again. Rhythm and edge tests also change the dot and pause fields outside
// the sheet, which it has to follow. The metatype lets RhythmOptions travel in test data columns
// and be read back from recorded signal arguments.
Q_DECLARE_METATYPE(sound::RhythmOptions)

class RhythmSheetTests : public QObject
{
    Q_OBJECT

    std::unique_ptr<trainingtests::OwnFields> own;
    // Borrowed pointers to the edits reached through own. They are set anew by init and may be
    // used only while own lives.
    QLineEdit *dot = nullptr, *signPause = nullptr;
    // Declared after own, so that even without cleanup the sheet is destroyed before the fields it
    // was built on.
    std::unique_ptr<training::RhythmSheet> sheet;
    std::unique_ptr<trainingtests::SheetFile> file;

    // The path belongs to the present SheetFile, so it changes with each init and must not be kept
    // from one row to the next.
    QString iniPath() const { return file->path(); }
    void load(const QByteArray &bytes) { file->load(*sheet, bytes); }
    void save() { file->save(*sheet); }

private slots:
    // Qt Test calls this before each test function and again before each data row. The order
    // matters: the fields must exist before the sheet that is built on them.
    void init()
    {
        file = std::make_unique<trainingtests::SheetFile>();
        // A failed check here makes Qt Test skip the test body, so no test goes on to use the
        // sheet pointer that is still null.
        QVERIFY(file->isValid());
        own = std::make_unique<trainingtests::OwnFields>();
        dot = own->dot;
        signPause = own->signPause;
        sheet = std::make_unique<training::RhythmSheet>(own->fields());
    }
    // Takes things down in the reverse order of use: the sheet goes before the fields it was
    // given.
    void cleanup()
    {
        sheet.reset();
        own.reset();
        file.reset();
    }

    void defaultsAreThePlainRhythm()
    {
        // Checked before any control is touched, so this is the state of a new sheet that has
        // loaded nothing.
        QVERIFY(sheet->options().plain());
        QCOMPARE(sheet->spacingBox->count(), 2);
        QVERIFY(sheet->spacingBox->itemText(0).contains(QStringLiteral("1, 4 и 10 точек")));
        QVERIFY(sheet->spacingBox->itemText(1).contains(QStringLiteral("1, 3 и 7 точек")));
        QVERIFY(!sheet->farnsworthBox->isChecked());
        QVERIFY(!sheet->effectiveEdit->isEnabled());
        // The precision and the limits here match what the load rows expect of the ini key: one
        // decimal, from 1 to 60. If the box changes, those rows and their note texts must change
        // with it.
        QCOMPARE(sheet->effectiveEdit->decimals(), 1);
        QCOMPARE(sheet->effectiveEdit->minimum(), 1.0);
        QCOMPARE(sheet->effectiveEdit->maximum(), 60.0);
        // Zero has to be allowed, since it means no edge; 20 is also the value to which a longer
        // edge in the file is cut.
        QCOMPARE(sheet->edgeEdit->minimum(), 0);
        QCOMPARE(sheet->edgeEdit->maximum(), 20);
        QCOMPARE(sheet->noteLabel->text(), QString());
        // Ticking Farnsworth spacing offers the effective speed.
        sheet->farnsworthBox->setChecked(true);
        QVERIFY(sheet->effectiveEdit->isEnabled());
        QCOMPARE(sheet->options().effectiveWpm, training::RhythmSheet::DefaultEffectiveWpm);
    }

    void loadTakesWhatItCan_data()
    {
        // A bare string literal goes into a row as a QString, so values for this column have to be
        // spelled out as QByteArray or the row would not match its column type.
        QTest::addColumn<QByteArray>("keys");
        QTest::addColumn<sound::RhythmOptions>("options");
        QTest::addColumn<QString>("note"); // the whole note, at a dot of 60 ms (20 WPM)
        using sound::Spacing;
        QTest::newRow("no keys: the plain rhythm, silently")
            << QByteArray() << sound::RhythmOptions{} << "";
        QTest::newRow("itu") << QByteArray("spacing=itu\r\n")
                             << sound::RhythmOptions{Spacing::Itu, 0, 0} << "";
        QTest::newRow("program") << QByteArray("spacing=program\r\n") << sound::RhythmOptions{}
                                 << "";
        QTest::newRow("unknown spacing: the program's, noted")
            << QByteArray("spacing=morse\r\n") << sound::RhythmOptions{}
            << "Паузы «morse» не известны: взяты паузы программы.";
        QTest::newRow("ITU in capitals is no key's text: the program's, noted")
            << QByteArray("spacing=ITU\r\n") << sound::RhythmOptions{}
            << "Паузы «ITU» не известны: взяты паузы программы.";
        QTest::newRow("effective 12.5") << QByteArray("effective=12.5\r\n")
                                        << sound::RhythmOptions{Spacing::Program, 12.5, 0} << "";
        QTest::newRow("effective with a decimal comma")
            << QByteArray("effective=12,5\r\n") << sound::RhythmOptions{Spacing::Program, 12.5, 0}
            << "";
        // Zero is the stored form of "off", so it gives no note, unlike text that cannot be read
        // as a speed.
        QTest::newRow("effective 0: off")
            << QByteArray("effective=0\r\n") << sound::RhythmOptions{} << "";
        QTest::newRow("effective abc: off, noted")
            << QByteArray("effective=abc\r\n") << sound::RhythmOptions{}
            << "Средняя скорость «abc» не число: паузы по Фарнсворту выключены.";
        // A negative speed is refused as unreadable and not raised to the lowest value: -5 turns
        // the spacing off, while 0.5 in the next row becomes 1.
        QTest::newRow("effective -5 is no number: off, noted")
            << QByteArray("effective=-5\r\n") << sound::RhythmOptions{}
            << "Средняя скорость «-5» не число: паузы по Фарнсворту выключены.";
        QTest::newRow("effective 0.5: the lowest, 1, noted")
            << QByteArray("effective=0.5\r\n") << sound::RhythmOptions{Spacing::Program, 1, 0}
            << "Средняя скорость «0.5» взята как 1 слов/мин (от 1 до 60).";
        // Two notes come from one key. The load cuts 75 to 60, and then 60 is compared with the
        // unstretched speed: 57 dots of 60 ms are 3420 ms a word, and 60000 / 3420 is about 17.5.
        // The options still keep 60, though the pauses are not stretched.
        QTest::newRow("effective 75: the highest, 60, noted")
            << QByteArray("effective=75\r\n") << sound::RhythmOptions{Spacing::Program, 60, 0}
            << "Средняя скорость «75» взята как 60 слов/мин (от 1 до 60). Средняя скорость 60 "
               "слов/мин не ниже скорости без растяжки 17,5 слов/мин: паузы не растянуты.";
        // A tie, rounded upwards: 17.25 becomes 17.3. That is still below the unstretched 17.5, so
        // no second note follows.
        QTest::newRow("effective 17.25: to one decimal, noted")
            << QByteArray("effective=17.25\r\n") << sound::RhythmOptions{Spacing::Program, 17.3, 0}
            << "Средняя скорость «17.25» взята как 17,3 слов/мин.";
        QTest::newRow("edge 5") << QByteArray("edge=5\r\n")
                                << sound::RhythmOptions{Spacing::Program, 0, 5} << "";
        QTest::newRow("edge abc: none, noted")
            << QByteArray("edge=abc\r\n") << sound::RhythmOptions{}
            << "Фронт «abc» не число: взят 0 мс.";
        QTest::newRow("edge 25: the longest, 20, noted")
            << QByteArray("edge=25\r\n") << sound::RhythmOptions{Spacing::Program, 0, 20}
            << "Фронт «25» взят как 20 мс (от 0 до 20).";
        // The edge is rounded to the nearest whole number, not cut off: 2.6 gives 3. The range is
        // left out of the note because 2.6 lies inside it.
        QTest::newRow("edge 2.6: whole ms, noted")
            << QByteArray("edge=2.6\r\n") << sound::RhythmOptions{Spacing::Program, 0, 3}
            << "Фронт «2.6» взят как 3 мс.";
        // Fixes the order of the notes: spacing, speed, edge, then the remark on stretching. One
        // bad key does not stop the others from being read.
        QTest::newRow("all three bad: three notes")
            << QByteArray("spacing=x\r\neffective=99\r\nedge=?\r\n")
            << sound::RhythmOptions{Spacing::Program, 60, 0}
            << "Паузы «x» не известны: взяты паузы программы. Средняя скорость «99» взята как 60 "
               "слов/мин (от 1 до 60). Фронт «?» не число: взят 0 мс. Средняя скорость 60 "
               "слов/мин не ниже скорости без растяжки 17,5 слов/мин: паузы не растянуты.";
    }
    void loadTakesWhatItCan()
    {
        QFETCH(QByteArray, keys);
        QFETCH(sound::RhythmOptions, options);
        QFETCH(QString, note);
        // The controls first away from their defaults: a load sets every one.
        sheet->spacingBox->setCurrentIndex(1);
        sheet->farnsworthBox->setChecked(true);
        sheet->effectiveEdit->setValue(33);
        sheet->edgeEdit->setValue(7);
        dot->setText(QStringLiteral("60")); // an edge of 20 ms is within half the dot
        // Both spies are made after the controls and the dot have been set, so they count only
        // what the load itself emits.
        QSignalSpy changed(sheet.get(), &training::RhythmSheet::changed);
        QSignalSpy handed(sheet.get(), &training::RhythmSheet::optionsChanged);
        // The row's keys are appended right after the section header, which puts them in
        // [Training].
        load("[Config]\r\nLong=60\r\n[Training]\r\n" + keys);
        QCOMPARE(sheet->options(), options);
        QCOMPARE(sheet->noteLabel->text(), note);
        // The tick is not stored as a key of its own; it follows from the speed being above zero,
        // and so does whether the speed box is enabled.
        QCOMPARE(sheet->farnsworthBox->isChecked(), options.effectiveWpm > 0);
        QCOMPARE(sheet->effectiveEdit->isEnabled(), options.effectiveWpm > 0);
        // Handed on once; a load is no change of the learner's, so nothing is stored for it.
        QCOMPARE(handed.count(), 1);
        QCOMPARE(handed.first().first().value<sound::RhythmOptions>(), options);
        QCOMPARE(changed.count(), 0);
    }

    void saveWritesTheKeysOnlyWhenNeeded_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<sound::RhythmOptions>("options");
        QTest::addColumn<QByteArray>("after");
        const QByteArray config = "[Config]\r\nLong=30\r\n";
        QTest::newRow("defaults, no keys: the file as it was")
            << config << sound::RhythmOptions{} << config;
        QTest::newRow("defaults, another training key: the file as it was")
            << config + "[Training]\r\nlesson=4\r\n"
            << sound::RhythmOptions{} << config + "[Training]\r\nlesson=4\r\n";
        // A key already in the file keeps its place and gets the new value, and the missing ones
        // are added after it. That is why edge comes first here, while a file without the keys
        // gets spacing, effective, edge.
        QTest::newRow("defaults, one of the keys there: all three kept up to date")
            << config + "[Training]\r\nedge=6\r\n"
            << sound::RhythmOptions{}
            << config + "[Training]\r\nedge=0\r\nspacing=program\r\neffective=0\r\n";
        QTest::newRow("international spacing: all three")
            << config << sound::RhythmOptions{sound::Spacing::Itu, 0, 0}
            << config + "[Training]\r\nspacing=itu\r\neffective=0\r\nedge=0\r\n";
        // The speed is written with a point, 12.5, although the labels show a decimal comma.
        QTest::newRow("Farnsworth 12.5 and an edge of 4, locale-free")
            << config << sound::RhythmOptions{sound::Spacing::Program, 12.5, 4}
            << config + "[Training]\r\nspacing=program\r\neffective=12.5\r\nedge=4\r\n";
    }
    void saveWritesTheKeysOnlyWhenNeeded()
    {
        QFETCH(QByteArray, before);
        QFETCH(sound::RhythmOptions, options);
        QFETCH(QByteArray, after);
        // The sheet is not loaded from these bytes, so whether the keys are already there has to
        // be found out when saving.
        writeBytes(iniPath(), before);
        // The enum value doubles as the index in the combo box, so the two orders must stay the
        // same. The read-back below also relies on there being just two entries, as 1 minus the
        // index picks the other one.
        sheet->spacingBox->setCurrentIndex(int(options.spacing));
        sheet->farnsworthBox->setChecked(options.effectiveWpm > 0);
        // Zero means off and lies below the box's minimum of 1, so it is never put into the box.
        if (options.effectiveWpm > 0)
            sheet->effectiveEdit->setValue(options.effectiveWpm);
        sheet->edgeEdit->setValue(int(options.edgeMs));
        // Makes sure the controls gave the intended options first, so that a difference in the
        // bytes below points to the saving.
        QCOMPARE(sheet->options(), options);
        save();
        // Compared byte for byte: line ends, key order and untouched sections all count.
        QCOMPARE(readBytes(iniPath()), after);
        // Read back as saved.
        sheet->spacingBox->setCurrentIndex(1 - int(options.spacing));
        load(after);
        QCOMPARE(sheet->options(), options);
        QCOMPARE(sheet->noteLabel->text(), QString());
    }

    // Every change of a control is handed on and stored; the options follow the controls.
    void changesAreHandedOnAndStored()
    {
        QSignalSpy changed(sheet.get(), &training::RhythmSheet::changed);
        QSignalSpy handed(sheet.get(), &training::RhythmSheet::optionsChanged);
        sheet->spacingBox->setCurrentIndex(1);
        sheet->farnsworthBox->setChecked(true);
        sheet->effectiveEdit->setValue(15.5);
        sheet->edgeEdit->setValue(5);
        // Each of the four calls must really change its control, because a Qt setter given the
        // present value emits nothing. A default speed of 15.5, for example, would leave only
        // three signals here.
        QCOMPARE(changed.count(), 4);
        QCOMPARE(handed.count(), 4);
        const sound::RhythmOptions last{sound::Spacing::Itu, 15.5, 5};
        // Each signal carries the whole set of options, not just the one changed, so the last
        // holds all three values.
        QCOMPARE(handed.last().first().value<sound::RhythmOptions>(), last);
        // Unticked, the speed stays in its box but Farnsworth spacing is off.
        sheet->farnsworthBox->setChecked(false);
        QCOMPARE(handed.last().first().value<sound::RhythmOptions>(),
                 (sound::RhythmOptions{sound::Spacing::Itu, 0, 5}));
        QCOMPARE(sheet->effectiveEdit->value(), 15.5);
    }

    // The rhythm line, worked out by hand: a dot of 48 ms is 25 WPM. International spacing,
    // Farnsworth 10 WPM: a PARIS word takes 6000 ms instead of 50 dots = 2400 ms; the 3600 ms
    // added are 19 parts of 189.47 ms, 3 to a sign gap (144 + 568.4 = 712 ms) and 7 to a word
    // gap (336 + 1326.3 = 1662 ms).
    void rhythmLine_data()
    {
        QTest::addColumn<QString>("dotMs");
        QTest::addColumn<QString>("factor");
        QTest::addColumn<sound::RhythmOptions>("options");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("note");
        // PARIS is 31 dots of signs and element gaps, four sign gaps and one group gap: 31 + 4 x 4
        // + 10 = 57. At 30 ms that is 1710 ms a word, and 60000 / 1710 gives 35.1. The characters'
        // speed counts the standard 50 dots instead: 1500 ms, so 40.
        QTest::newRow("the program's rhythm at 30 ms: PARIS is 57 dots, 35.1 WPM")
            << "30"
            << "1" << sound::RhythmOptions{}
            << "Скорость знаков 40 слов/мин, по слову PARIS 35,1 слов/мин.\nПаузы: между "
               "элементами 30 мс, между знаками 120 мс, между группами 300 мс."
            << "";
        // The 19 parts are four sign gaps of 3 and one word gap of 7. Only those gaps take up the
        // added time, so the element gap stays at 48 ms and the characters' speed at 25.
        QTest::newRow("international at 48 ms, Farnsworth 10 WPM")
            << "48"
            << "1" << sound::RhythmOptions{sound::Spacing::Itu, 10, 0}
            << "Скорость знаков 25 слов/мин, по слову PARIS 10 слов/мин.\nПаузы: между "
               "элементами 48 мс, между знаками 712 мс, между группами 1662 мс."
            << "";
        // A pause factor of 2 adds the group pause twice: 712.4 + 2 x 949.9 = 2612 ms.
        QTest::newRow("the same with a pause factor of 2")
            << "48"
            << "2" << sound::RhythmOptions{sound::Spacing::Itu, 10, 0}
            << "Скорость знаков 25 слов/мин, по слову PARIS 10 слов/мин.\nПаузы: между "
               "элементами 48 мс, между знаками 712 мс, между группами 2612 мс."
            << "";
        QTest::newRow("international at 30 ms: 1, 3 and 7 dots")
            << "30"
            << "1" << sound::RhythmOptions{sound::Spacing::Itu, 0, 0}
            << "Скорость знаков 40 слов/мин, по слову PARIS 40 слов/мин.\nПаузы: между "
               "элементами 30 мс, между знаками 90 мс, между группами 210 мс."
            << "";
        QTest::newRow("Farnsworth at the characters' speed: nothing stretched, noted")
            << "30"
            << "1" << sound::RhythmOptions{sound::Spacing::Itu, 40, 0}
            << "Скорость знаков 40 слов/мин, по слову PARIS 40 слов/мин.\nПаузы: между "
               "элементами 30 мс, между знаками 90 мс, между группами 210 мс."
            << "Средняя скорость 40 слов/мин не ниже скорости без растяжки 40 слов/мин: паузы "
               "не растянуты.";
        // The limit is the PARIS speed with the chosen spacing, not the characters' speed: 36 is
        // below 40 but above 35.1, so there is nothing to stretch.
        QTest::newRow("Farnsworth above the program's own PARIS speed: noted")
            << "30"
            << "1" << sound::RhythmOptions{sound::Spacing::Program, 36, 0}
            << "Скорость знаков 40 слов/мин, по слову PARIS 35,1 слов/мин.\nПаузы: между "
               "элементами 30 мс, между знаками 120 мс, между группами 300 мс."
            << "Средняя скорость 36 слов/мин не ниже скорости без растяжки 35,1 слов/мин: паузы "
               "не растянуты.";
        // Only the group gap depends on the factor, so it alone becomes a dash and the speeds
        // stay.
        QTest::newRow("a pause factor that is no number: no group gap")
            << "30"
            << "x" << sound::RhythmOptions{}
            << "Скорость знаков 40 слов/мин, по слову PARIS 35,1 слов/мин.\nПаузы: между "
               "элементами 30 мс, между знаками 120 мс, между группами — мс."
            << "";
        // Without a dot length there is nothing to compare with, so the long edge and the
        // Farnsworth speed bring no notes either.
        QTest::newRow("a dot that is no number: no rhythm")
            << "fast"
            << "1" << sound::RhythmOptions{sound::Spacing::Itu, 10, 20}
            << "Длительность точки «fast» не задана числом: ритм не посчитан."
            << "";
    }
    void rhythmLine()
    {
        QFETCH(QString, dotMs);
        QFETCH(QString, factor);
        QFETCH(sound::RhythmOptions, options);
        QFETCH(QString, line);
        QFETCH(QString, note);
        dot->setText(dotMs);
        // The factor multiplies only what a group gap has beyond the sign gap: at 30 ms with
        // international spacing, 90 + 1 x 120 = 210. The PARIS speed leaves the factor out, which
        // is why the row with a factor of 2 still reads 10.
        signPause->setText(factor);
        sheet->spacingBox->setCurrentIndex(int(options.spacing));
        sheet->farnsworthBox->setChecked(options.effectiveWpm > 0);
        if (options.effectiveWpm > 0)
            sheet->effectiveEdit->setValue(options.effectiveWpm);
        sheet->edgeEdit->setValue(int(options.edgeMs));
        QCOMPARE(sheet->rhythmLabel->text(), line);
        QCOMPARE(sheet->noteLabel->text(), note);
    }

    // The edge is kept to half the dot, whole ms: the note follows the dot length as it changes.
    void edgeNoteFollowsTheDot_data()
    {
        QTest::addColumn<int>("edgeMs");
        QTest::addColumn<QString>("dotMs");
        QTest::addColumn<QString>("note");
        QTest::newRow("20 ms at a dot of 30: 15 ms")
            << 20 << "30"
            << "Фронт 20 мс длиннее половины точки: взят 15 мс.";
        // Half of 39 is 19.5, and the edge is rounded down to 19 so that it never passes half the
        // dot.
        QTest::newRow("20 ms at a dot of 39: 19 ms")
            << 20 << "39"
            << "Фронт 20 мс длиннее половины точки: взят 19 мс.";
        // An edge of exactly half the dot is allowed: 40 / 2 = 20, so nothing is cut and no note
        // appears.
        QTest::newRow("20 ms at a dot of 40: whole") << 20 << "40"
                                                     << "";
        QTest::newRow("5 ms at a dot of 10: whole") << 5 << "10"
                                                    << "";
        QTest::newRow("6 ms at a dot of 11: 5 ms")
            << 6 << "11"
            << "Фронт 6 мс длиннее половины точки: взят 5 мс.";
        QTest::newRow("no edge at a dot of 10: no note") << 0 << "10"
                                                         << "";
    }
    void edgeNoteFollowsTheDot()
    {
        QFETCH(int, edgeMs);
        QFETCH(QString, dotMs);
        QFETCH(QString, note);
        // Half of 100 ms is 50, more than the longest edge the box allows, so every row starts
        // without a note.
        dot->setText(QStringLiteral("100"));
        sheet->edgeEdit->setValue(edgeMs);
        QCOMPARE(sheet->noteLabel->text(), QString());
        // Only the outside field changes here; the sheet has to notice it and renew the note by
        // itself.
        dot->setText(dotMs);
        QCOMPARE(sheet->noteLabel->text(), note);
        // And goes when the dot is long enough again.
        dot->setText(QStringLiteral("100"));
        QCOMPARE(sheet->noteLabel->text(), QString());
    }

    // The effective speed's box takes a decimal point as well as the program's comma.
    void effectiveSpeedTakesAPointOrAComma_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("wpm");
        QTest::newRow("comma") << "12,5" << 12.5;
        QTest::newRow("point") << "12.5" << 12.5;
        QTest::newRow("whole") << "7" << 7.0;
    }
    void effectiveSpeedTakesAPointOrAComma()
    {
        QFETCH(QString, typed);
        QFETCH(double, wpm);
        // The speed box is disabled until this is ticked, and a disabled widget takes no typed
        // keys.
        sheet->farnsworthBox->setChecked(true);
        // Selects the old value so that the typed text replaces it instead of being added to it.
        sheet->effectiveEdit->selectAll();
        QTest::keyClicks(sheet->effectiveEdit, typed);
        // Return makes the spin box take the typed text as its value before it is read.
        QTest::keyClick(sheet->effectiveEdit, Qt::Key_Return);
        QCOMPARE(sheet->effectiveEdit->value(), wpm);
        QCOMPARE(sheet->options().effectiveWpm, wpm);
    }
};

TRAINING_TEST_CLASS(RhythmSheetTests);
#include "RhythmSheetTests.moc"
