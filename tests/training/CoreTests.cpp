// Sign sets, lessons, the lesson step and the speed of a rhythm.

#include "TrainingTests.h"

#include "platform/Codec1251.h"
#include "training/Lessons.h"
#include "training/SignSet.h"
#include "training/Speed.h"

#include <QTest>

#include <optional>
#include <set>
#include <string>

// Checks the training helpers row by row: each slot whose name ends in _data fills a table, and Qt
// Test runs the slot of the same name once for each row. Signs written as QString go to
// Windows-1251 before the helpers see them, and results come back to QString for comparison, so a
// failure prints readable Cyrillic. The slots share no state and may run in any order. The
// declaration below lets std::optional<int> serve as a column type, which the lesson tables use
// for "no lesson".
Q_DECLARE_METATYPE(std::optional<int>)

namespace {

// The helpers work on single-byte signs, so a Cyrillic letter has to be one char here; in UTF-8 it
// would be two.
std::string W(const QString &text)
{
    return platform::toWindows1251(text);
}

} // namespace

// With Q_OBJECT in a .cpp file the moc output has to be included at the end of that file, or the
// class has no meta-object to link or to find its slots by.
class CoreTests : public QObject
{
    Q_OBJECT
private slots:
    void signSetFromText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("ignored");
        QTest::newRow("two letters") << "КМ"
                                     << "КМ"
                                     << "";
        // Input order is lost: the digit comes out first and К before М, whatever order they were
        // typed in.
        QTest::newRow("duplicates and table order") << "ММ5КК5"
                                                    << "5КМ"
                                                    << "";
        // The Latin K only looks like К and is a different character, so it is refused. Refused
        // characters keep the order of the input.
        QTest::newRow("outside the table: small, Latin, Ё, Ъ, space, dot") << "кKЁЪ .М"
                                                                           << "М"
                                                                           << "кKЁЪ .";
        QTest::newRow("an ignored character is named once") << "##К#"
                                                            << "К"
                                                            << "#";
        QTest::newRow("punctuation signs of the table") << "?/,-"
                                                        << "-,/?"
                                                        << "";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
    }
    void signSetFromText()
    {
        QFETCH(QString, text);
        QFETCH(QString, kept);
        QFETCH(QString, ignored);
        std::string left;
        const training::SignSet set = training::SignSet::fromText(W(text), &left);
        QCOMPARE(platform::fromWindows1251(set.text()), kept);
        QCOMPARE(platform::fromWindows1251(left), ignored);
        // Each kept sign is one UTF-16 unit, so the length of the QString equals the number of
        // signs in the set.
        QCOMPARE(int(set.size()), kept.size());
    }

    void lessonOrderHoldsEverySignOnce()
    {
        std::set<char> seen(training::LessonOrder.begin(), training::LessonOrder.end());
        // Equal sizes, with the lookups below, leave no room in the lesson order for a sign the
        // table lacks.
        QCOMPARE(seen.size(), SymvolTable.size());
        for (const TSymvolRec &rec : SymvolTable)
            QCOMPARE(int(seen.count(rec.Symvol)), 1);
        QCOMPARE(training::lessonSigns(training::LastLesson), training::SignSet::all());
    }

    void lessonSigns_data()
    {
        QTest::addColumn<int>("lesson");
        QTest::addColumn<QString>("signs");
        // In these rows lesson n holds n signs, so the count starts at 2 and there is no lesson 1.
        QTest::newRow("lesson 2: К and М") << 2 << "КМ";
        QTest::newRow("lesson 5 in table order") << 5 << "КМРСУ";
        QTest::newRow("lesson 17 brings the first digit") << 17 << "0АВЕИЙКЛМНОПРСТУФ";
        QTest::newRow("below the first: lesson 2") << 0 << "КМ";
    }
    void lessonSigns()
    {
        QFETCH(int, lesson);
        QFETCH(QString, signs);
        QCOMPARE(platform::fromWindows1251(training::lessonSigns(lesson).text()), signs);
    }

    void parseLesson_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<int>>("lesson");
        // The enum travels as int, which needs no metatype of its own.
        QTest::addColumn<int>("read");
        using Read = training::LessonValue::Read;
        // A column takes only its exact type. The parameter turns both std::nullopt and a plain 2
        // into std::optional<int>, which the rows could not stream as they are.
        const auto row = [](const char *name, const char *text, std::optional<int> lesson,
                            Read read) {
            QTest::newRow(name) << QString::fromUtf8(text) << lesson << int(read);
        };
        row("off", "off", std::nullopt, Read::Exact);
        row("empty: off", "", std::nullopt, Read::Exact);
        row("first lesson", "2", 2, Read::Exact);
        row("last lesson", "45", 45, Read::Exact);
        row("with a plus sign", "+7", 7, Read::Exact);
        // A number out of range still gives a usable lesson; Clamped only tells the caller that it
        // differs from the text.
        row("0 clamped to 2", "0", 2, Read::Clamped);
        row("1 clamped to 2", "1", 2, Read::Clamped);
        row("99 clamped to 45", "99", 45, Read::Clamped);
        row("negative clamped to 2", "-3", 2, Read::Clamped);
        row("abc: not a number, off", "abc", std::nullopt, Read::NotNumber);
        row("trailing letters", "3x", std::nullopt, Read::NotNumber);
        row("a lone sign", "-", std::nullopt, Read::NotNumber);
        row("two signs", "+-3", std::nullopt, Read::NotNumber);
        // Too large for an int is not the same as too large for a lesson: 99 becomes 45, but this
        // turns lessons off.
        row("beyond 32 bits", "99999999999", std::nullopt, Read::NotNumber);
    }
    void parseLesson()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<int>, lesson);
        QFETCH(int, read);
        const training::LessonValue value = training::parseLesson(W(text));
        QCOMPARE(value.lesson, lesson);
        QCOMPARE(int(value.read), read);
        // What was read must survive being written out and read again: "99" gives 45, whose text
        // gives 45 once more. Text that is no number has no value to carry round.
        if (value.read != training::LessonValue::Read::NotNumber)
            QCOMPARE(training::parseLesson(training::lessonText(value.lesson)).lesson, lesson);
    }

    // A step needs at least 50 signs sent and at least 90 % of them right, and goes up by one
    // lesson; otherwise the result is empty.
    void advance_data()
    {
        QTest::addColumn<int>("lesson");
        QTest::addColumn<int>("sent");
        QTest::addColumn<int>("right");
        QTest::addColumn<std::optional<int>>("next");
        QTest::newRow("50 signs at exactly 90 %: on") << 4 << 50 << 45 << std::optional<int>(5);
        QTest::newRow("50 signs at 88 %: stays") << 4 << 50 << 44 << std::optional<int>();
        QTest::newRow("49 signs all right: too short") << 4 << 49 << 49 << std::optional<int>();
        // 179 of 200 would pass if the percentage were rounded to a whole number first, so this
        // row holds the comparison to the exact share.
        QTest::newRow("200 signs at 89.5 %: stays") << 4 << 200 << 179 << std::optional<int>();
        QTest::newRow("200 signs at 90 %: on") << 4 << 200 << 180 << std::optional<int>(5);
        QTest::newRow("the last lesson has no next") << 45 << 100 << 100 << std::optional<int>();
        QTest::newRow("44 goes to the last") << 44 << 100 << 100 << std::optional<int>(45);
        // 60 of 50 would be 120 % and pass the threshold, so impossible counts have to be turned
        // away separately.
        QTest::newRow("more right than sent is no session")
            << 4 << 50 << 60 << std::optional<int>();
    }
    void advance()
    {
        QFETCH(int, lesson);
        QFETCH(int, sent);
        QFETCH(int, right);
        QFETCH(std::optional<int>, next);
        QCOMPARE(training::advancedLesson(lesson, sent, right), next);
    }

    // A group lasts perGroup times the average length of a sign, plus a pause of 6 dots times the
    // factor, all times dotMs. Groups a minute are 60000 divided by that, signs a minute perGroup
    // times as many; the expected values are rounded to the nearest whole number.
    void groupSpeed_data()
    {
        QTest::addColumn<QString>("signs");
        QTest::addColumn<int>("dotMs");
        QTest::addColumn<int>("dashDots");
        QTest::addColumn<int>("pauseFactor");
        QTest::addColumn<int>("perGroup");
        QTest::addColumn<int>("signsPerMinute"); // 0: no speed
        QTest::addColumn<int>("groupsPerMinute");
        // Т: dash 3 + gap 1 + closing 3 = 7 dots; five of them and a pause of 6: 41 dots of
        // 30 ms = 1230 ms a group: 48.8 groups, 243.9 signs a minute.
        QTest::newRow("Т at 30 ms") << "Т" << 30 << 3 << 1 << 5 << 244 << 49;
        // Е: 5 dots; 25 + 6 = 31 dots = 930 ms: 64.5 groups, 322.6 signs.
        QTest::newRow("Е at 30 ms") << "Е" << 30 << 3 << 1 << 5 << 323 << 65;
        // Е and Т evenly: 6 dots a sign; 30 + 6 = 36 dots = 1080 ms.
        QTest::newRow("Е and Т evenly") << "ЕТ" << 30 << 3 << 1 << 5 << 278 << 56;
        // Т with dashes of 5: 9 dots; 45 + 12 = 57 dots of 60 ms = 3420 ms.
        QTest::newRow("ratio 5/1, pause factor 2, dot 60") << "Т" << 60 << 5 << 2 << 5 << 88 << 18;
        // A negative factor sleeps no pause: 35 dots = 1050 ms.
        QTest::newRow("negative pause factor: no pause") << "Т" << 30 << 3 << -1 << 5 << 286 << 57;
        // Only Т enters the average, so the result equals the first row; counting # and the dot as
        // signs would change the average length.
        QTest::newRow("characters outside the table count for nothing")
            << "Т#." << 30 << 3 << 1 << 5 << 244 << 49;
        QTest::newRow("dot 0: none") << "Т" << 0 << 3 << 1 << 5 << 0 << 0;
        QTest::newRow("no sign in a group: none") << "Т" << 30 << 3 << 1 << 0 << 0 << 0;
        QTest::newRow("no signs: none") << "" << 30 << 3 << 1 << 5 << 0 << 0;
    }
    void groupSpeed()
    {
        QFETCH(QString, signs);
        QFETCH(int, dotMs);
        QFETCH(int, dashDots);
        QFETCH(int, pauseFactor);
        QFETCH(int, perGroup);
        QFETCH(int, signsPerMinute);
        QFETCH(int, groupsPerMinute);
        // All four values are int, so a swapped pair would still compile; the order here is that
        // of the columns.
        const std::optional<training::Speed> speed =
            training::groupSpeed(W(signs), {dotMs, dashDots, pauseFactor, perGroup});
        // Rows without a speed end here, as there is no value to dereference below.
        if (signsPerMinute == 0) {
            QVERIFY(!speed);
            return;
        }
        QVERIFY(speed);
        QCOMPARE(int(speed->signsPerMinute), signsPerMinute);
        QCOMPARE(int(speed->groupsPerMinute), groupsPerMinute);
    }
};

TRAINING_TEST_CLASS(CoreTests);
#include "CoreTests.moc"
