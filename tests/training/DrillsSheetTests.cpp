// The "Упражнения" tab alone: the radiogram's two keys in a Morse.ini of the test's, values out of
// range, not numbers or of no kind, and a file of a learner who never used the tab left as it was.

#include "SheetFile.h"
#include "TrainingTests.h"

#include "platform/ProfileFile.h"
#include "training/widgets/DrillsSheet.h"

#include <QLabel>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include <memory>

using training::DrillsSheet;
using training::material::RadiogramGroups;

// The enum travels through QVariant when it is a column of a test table, so it needs this
// declaration for addColumn and QFETCH. It stands at global scope because it specializes a Qt
// template, which an unnamed namespace would not allow.
Q_DECLARE_METATYPE(training::material::RadiogramGroups)

namespace {

// A file with no [Training] section. The rows append their own section to it, and the save rows
// compare whole files byte by byte, so the CRLF line ends count.
const QByteArray Config = "[Config]\r\nLong=30\r\n";

} // namespace

class DrillsSheetTests : public QObject
{
    Q_OBJECT

    std::unique_ptr<DrillsSheet> sheet;
    std::unique_ptr<trainingtests::SheetFile> file;

private slots:
    // Qt Test runs init and cleanup around each data row, not just around each function, so no row
    // sees the controls or the file of the row before.
    void init()
    {
        file = std::make_unique<trainingtests::SheetFile>();
        QVERIFY(file->isValid());
        sheet = std::make_unique<DrillsSheet>();
    }
    void cleanup()
    {
        sheet.reset();
        file.reset();
    }

    // The keys' values in the controls, what the note says; a load is no change of the
    // learner's, and what an earlier load set or said is gone.
    void load_data()
    {
        QTest::addColumn<QByteArray>("training");
        QTest::addColumn<RadiogramGroups>("groups");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("note");
        // The null QByteArray makes load() leave out the [Training] header as well, so this row
        // covers a missing section, not an empty one.
        QTest::newRow("no keys: letters, 50 groups")
            << QByteArray() << RadiogramGroups::Letters << 50 << QString();
        QTest::newRow("digits, 20 groups, beside the other training keys")
            << QByteArray("spacing=itu\r\nradiogram=digits\r\nradiogram_groups=20\r\nedge=5\r\n")
            << RadiogramGroups::Digits << 20 << QString();
        QTest::newRow("mixed, the range's ends kept: 1 and 500")
            << QByteArray("radiogram=mixed\r\nradiogram_groups=1\r\n") << RadiogramGroups::Mixed
            << 1 << QString();
        QTest::newRow("500 groups kept") << QByteArray("radiogram_groups=500\r\n")
                                         << RadiogramGroups::Letters << 500 << QString();
        QTest::newRow("0 groups: 1, said")
            << QByteArray("radiogram=digits\r\nradiogram_groups=0\r\n") << RadiogramGroups::Digits
            << 1 << QStringLiteral("«radiogram_groups» = 0 взято как 1 (от 1 до 500).");
        QTest::newRow("900 groups: 500, said")
            << QByteArray("radiogram_groups=900\r\n") << RadiogramGroups::Letters << 500
            << QStringLiteral("«radiogram_groups» = 900 взято как 500 (от 1 до 500).");
        // The value is written with a decimal comma. 12,6 rounds to 13, and the note quotes the
        // text as it stood in the file.
        QTest::newRow("a count with decimals: rounded, said")
            << QByteArray("radiogram_groups=12,6\r\n") << RadiogramGroups::Letters << 13
            << QStringLiteral("«radiogram_groups» = 12,6 взято как 13 (от 1 до 500).");
        // Each key is judged on its own: the unknown kind falls back to letters while the count of
        // 30 beside it is kept.
        QTest::newRow("groups of words: letters, said")
            << QByteArray("radiogram=words\r\nradiogram_groups=30\r\n") << RadiogramGroups::Letters
            << 30
            << QStringLiteral("«radiogram» = «words» не из letters, digits, mixed: взято letters.");
        // Kinds match by case, so "Digits" is refused, and "5o" ends in a letter, so it gives the
        // default 50 and not 5. The file has the count first, yet the note names the kind first.
        QTest::newRow("both of no use: the defaults, both said in the tab's order")
            << QByteArray("radiogram_groups=5o\r\nradiogram=Digits\r\n") << RadiogramGroups::Letters
            << 50
            << QStringLiteral("«radiogram» = «Digits» не из letters, digits, mixed: взято "
                              "letters. «radiogram_groups» = «5o» не число: взято 50.");
    }
    void load()
    {
        QFETCH(QByteArray, training);
        QFETCH(RadiogramGroups, groups);
        QFETCH(int, count);
        QFETCH(QString, note);
        QSignalSpy changed(sheet.get(), &DrillsSheet::changed);
        // An earlier load of other values with a note of its own.
        file->load(*sheet, Config + "[Training]\r\nradiogram=mixed\r\nradiogram_groups=x\r\n");
        // The failed count "x" has already left the default 50 here. Moving it to 7 makes a load
        // that forgets to set the control show up in the rows that expect 50.
        sheet->countEdit->setValue(7);
        // Setting the count above reports a change of its own; dropping it leaves only what the
        // second load emits.
        changed.clear();
        file->load(*sheet,
                   Config + (training.isNull() ? QByteArray() : "[Training]\r\n" + training));
        QCOMPARE(sheet->radiogramGroups(), groups);
        QCOMPARE(sheet->radiogramCount(), count);
        QVERIFY(sheet->groupsButtons[std::size_t(groups)]->isChecked());
        QCOMPARE(sheet->noteLabel->text(), note);
        QCOMPARE(changed.count(), 0);
    }

    // What the learner does on the tab, the changes it reports, and the file it leaves: the two
    // keys written together once the file has either or a value is not its default, the file's
    // other keys left as they were.
    void save_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<int>("click");         // the button of the groups clicked; -1 none
        QTest::addColumn<QList<int>>("counts"); // set one after the other
        // How many times changed() is expected: one for a click that picks another kind, one for
        // each count that differs from the last.
        QTest::addColumn<int>("changes");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("never used: the file stays as it was")
            << Config << -1 << QList<int>{} << 0 << Config;
        // Clicking the button already checked and setting the value already shown alter nothing,
        // so no change is reported.
        QTest::newRow("the defaults chosen again: the file stays as it was")
            << Config << int(RadiogramGroups::Letters) << QList<int>{50} << 0 << Config;
        // Two changes are reported, 50 to 60 and back, yet nothing is written: saving goes by the
        // final values and the keys present, not by whether something was touched.
        QTest::newRow("a count set and set back: the file stays as it was")
            << Config << -1 << QList<int>{60, 50} << 2 << Config;
        QTest::newRow("digits: both keys written")
            << Config << int(RadiogramGroups::Digits) << QList<int>{} << 1
            << Config + "[Training]\r\nradiogram=digits\r\nradiogram_groups=50\r\n";
        QTest::newRow("a count alone: both keys written")
            << Config << -1 << QList<int>{120} << 1
            << Config + "[Training]\r\nradiogram=letters\r\nradiogram_groups=120\r\n";
        QTest::newRow("the other training keys kept, the two added after them")
            << Config + "[Training]\r\nspacing=itu\r\n"
            << int(RadiogramGroups::Mixed) << QList<int>{5} << 2
            << Config + "[Training]\r\nspacing=itu\r\nradiogram=mixed\r\nradiogram_groups=5\r\n";
        // Skipping defaults here would leave mixed and 7 in the file, and they would return at the
        // next load.
        QTest::newRow("back to the defaults in a file that has the keys: written as defaults")
            << Config + "[Training]\r\nradiogram=mixed\r\nradiogram_groups=7\r\n"
            << int(RadiogramGroups::Letters) << QList<int>{50} << 2
            << Config + "[Training]\r\nradiogram=letters\r\nradiogram_groups=50\r\n";
        QTest::newRow("the defaults stored already: kept as they are")
            << Config + "[Training]\r\nradiogram=letters\r\nradiogram_groups=50\r\n"
            << -1 << QList<int>{} << 0
            << Config + "[Training]\r\nradiogram=letters\r\nradiogram_groups=50\r\n";
        // Loading takes 900 as 500 without reporting a change, and saving writes that 500. The key
        // already there keeps its place and the missing one is added after it, hence the count
        // before the kind.
        QTest::newRow("a value taken within its range is written as taken")
            << Config + "[Training]\r\nradiogram_groups=900\r\n"
            << -1 << QList<int>{} << 0
            << Config + "[Training]\r\nradiogram_groups=500\r\nradiogram=letters\r\n";
    }
    void save()
    {
        QFETCH(QByteArray, before);
        QFETCH(int, click);
        QFETCH(QList<int>, counts);
        QFETCH(int, changes);
        QFETCH(QByteArray, after);
        // Loaded before the spy exists, so the count below holds only the learner's steps.
        file->load(*sheet, before);
        QSignalSpy changed(sheet.get(), &DrillsSheet::changed);
        // The check also keeps -1 from being cast to a huge index.
        if (click >= 0)
            sheet->groupsButtons[std::size_t(click)]->click();
        for (const int count : counts)
            sheet->countEdit->setValue(count);
        QCOMPARE(changed.count(), changes);
        file->save(*sheet);
        QCOMPARE(readBytes(file->path()), after);
        // Read back, the same.
        DrillsSheet again;
        // A second sheet starts without the first one's state, so its values can come only from
        // the file or the defaults. This also covers the rows where nothing was written.
        again.load(platform::ProfileFile(file->path()));
        QCOMPARE(again.radiogramGroups(), sheet->radiogramGroups());
        QCOMPARE(again.radiogramCount(), sheet->radiogramCount());
    }
};

TRAINING_TEST_CLASS(DrillsSheetTests);

#include "DrillsSheetTests.moc"
