// Sign sets, lessons, the lesson step and the speed of a rhythm.

#include "TrainingTests.h"

#include "platform/Codec1251.h"
#include "training/Lessons.h"
#include "training/SignSet.h"
#include "training/Speed.h"

#include <QTest>

#include <cmath>
#include <optional>
#include <set>
#include <string>

Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(sound::RhythmOptions)

namespace {

// The helpers work on single-byte signs, so a Cyrillic letter has to be one char here; in UTF-8 it
// would be two.
std::string W(const QString &text)
{
    return platform::toWindows1251(text);
}

} // namespace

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

    // In Latin a Cyrillic letter is its Latin twin and one without a twin is left out; figures
    // and marks stay; in Cyrillic the set is as it is.
    void signSetInALayout_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("cyrillic");
        QTest::addColumn<QString>("latin");
        QTest::newRow("letters with twins") << "ЖКМ"
                                            << "ЖКМ"
                                            << "VKM";
        QTest::newRow("letters without, figures and a mark") << "ЮЭЧ5?"
                                                             << "5ЧЭЮ?"
                                                             << "5?";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
    }
    void signSetInALayout()
    {
        QFETCH(QString, text);
        QFETCH(QString, cyrillic);
        QFETCH(QString, latin);
        const training::SignSet set = training::SignSet::fromText(W(text));
        QCOMPARE(platform::fromWindows1251(set.textIn(false)), cyrillic);
        QCOMPARE(platform::fromWindows1251(set.textIn(true)), latin);
        // Every Cyrillic letter of the whole table becomes a Latin capital or nothing.
        for (const char c : training::SignSet::all().textIn(true))
            QVERIFY2(static_cast<unsigned char>(c) < 0x80, qPrintable(QString::number(int(c))));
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

    void groupSpeed_data()
    {
        QTest::addColumn<QString>("signs");
        QTest::addColumn<int>("dotMs");
        QTest::addColumn<int>("dashDots");
        QTest::addColumn<int>("pauseFactor");
        QTest::addColumn<int>("perGroup");
        QTest::addColumn<sound::RhythmOptions>("options");
        QTest::addColumn<int>("signsPerMinute"); // 0: no speed
        QTest::addColumn<int>("groupsPerMinute");
        const sound::RhythmOptions plain;
        // Т: dash 3 + gap 1 + closing 3 = 7 dots; five of them and a pause of 6: 41 dots of
        // 30 ms = 1230 ms a group: 48.8 groups, 243.9 signs a minute.
        QTest::newRow("Т at 30 ms") << "Т" << 30 << 3 << 1 << 5 << plain << 244 << 49;
        // Е: 5 dots; 25 + 6 = 31 dots = 930 ms: 64.5 groups, 322.6 signs.
        QTest::newRow("Е at 30 ms") << "Е" << 30 << 3 << 1 << 5 << plain << 323 << 65;
        // Е and Т evenly: 6 dots a sign; 30 + 6 = 36 dots = 1080 ms.
        QTest::newRow("Е and Т evenly") << "ЕТ" << 30 << 3 << 1 << 5 << plain << 278 << 56;
        // Т with dashes of 5: 9 dots; 45 + 12 = 57 dots of 60 ms = 3420 ms.
        QTest::newRow("ratio 5/1, pause factor 2, dot 60")
            << "Т" << 60 << 5 << 2 << 5 << plain << 88 << 18;
        // A negative factor sleeps no pause: 35 dots = 1050 ms.
        QTest::newRow("negative pause factor: no pause")
            << "Т" << 30 << 3 << -1 << 5 << plain << 286 << 57;
        QTest::newRow("characters outside the table count for nothing")
            << "Т#." << 30 << 3 << 1 << 5 << plain << 244 << 49;
        QTest::newRow("dot 0: none") << "Т" << 0 << 3 << 1 << 5 << plain << 0 << 0;
        QTest::newRow("no sign in a group: none") << "Т" << 30 << 3 << 1 << 0 << plain << 0 << 0;
        QTest::newRow("no signs: none") << "" << 30 << 3 << 1 << 5 << plain << 0 << 0;

        const sound::RhythmOptions itu{sound::Spacing::Itu, 0, 0};
        // Т in the international spacing: dash 3 + closing 3 = 6 dots; five and a pause of 4:
        // 34 dots of 30 ms = 1020 ms: 58.8 groups, 294.1 signs.
        QTest::newRow("international spacing: Т at 30 ms")
            << "Т" << 30 << 3 << 1 << 5 << itu << 294 << 59;
        // A pause factor of 2 doubles the international 4: 30 + 8 = 38 dots = 1140 ms.
        QTest::newRow("international spacing, pause factor 2")
            << "Т" << 30 << 3 << 2 << 5 << itu << 263 << 53;
        QTest::newRow("an edge changes no length")
            << "Т" << 30 << 3 << 1 << 5 << sound::RhythmOptions{sound::Spacing::Itu, 0, 10} << 294
            << 59;
        // Farnsworth 20 WPM at 30 ms: a PARIS word takes 3000 ms where it took 50 dots =
        // 1500 ms, so 1500 ms are added a word, 19 parts of 78.95 ms: 3 to a sign gap, 4 more
        // to a word's. Five signs and a pause are 19 parts again: 1020 + 1500 = 2520 ms a group,
        // 119.05 signs and 23.8 groups a minute.
        QTest::newRow("international, Farnsworth 20 WPM: Т at 30 ms")
            << "Т" << 30 << 3 << 1 << 5 << sound::RhythmOptions{sound::Spacing::Itu, 20, 0} << 119
            << 24;
        // The program's own PARIS is 57 dots = 1710 ms: 1290 ms added, 19 parts; five signs
        // and a pause add the 1290 ms to the group's 41 dots: 2520 ms again.
        QTest::newRow("program's spacing, Farnsworth 20 WPM: Т at 30 ms")
            << "Т" << 30 << 3 << 1 << 5 << sound::RhythmOptions{sound::Spacing::Program, 20, 0}
            << 119 << 24;
        // Pause factor 2: 38 dots = 1140 ms, and 5 x 3 + 2 x 4 = 23 parts of 1500 / 19 ms =
        // 1815.8 ms: 2955.8 ms, 101.5 signs and 20.3 groups a minute.
        QTest::newRow("international, Farnsworth 20 WPM, pause factor 2")
            << "Т" << 30 << 3 << 2 << 5 << sound::RhythmOptions{sound::Spacing::Itu, 20, 0} << 101
            << 20;
        QTest::newRow("Farnsworth at the characters' own speed stretches nothing")
            << "Т" << 30 << 3 << 1 << 5 << sound::RhythmOptions{sound::Spacing::Itu, 40, 0} << 294
            << 59;
    }
    void groupSpeed()
    {
        QFETCH(QString, signs);
        QFETCH(int, dotMs);
        QFETCH(int, dashDots);
        QFETCH(int, pauseFactor);
        QFETCH(int, perGroup);
        QFETCH(sound::RhythmOptions, options);
        QFETCH(int, signsPerMinute);
        QFETCH(int, groupsPerMinute);
        const std::optional<training::Speed> speed =
            training::groupSpeed(W(signs), {dotMs, dashDots, pauseFactor, perGroup}, options);
        if (signsPerMinute == 0) {
            QVERIFY(!speed);
            return;
        }
        QVERIFY(speed);
        QCOMPARE(int(speed->signsPerMinute), signsPerMinute);
        QCOMPARE(int(speed->groupsPerMinute), groupsPerMinute);
    }

    void dotOfSignsPerMinute_data()
    {
        QTest::addColumn<QString>("signs");
        QTest::addColumn<int>("spacing");
        QTest::addColumn<int>("pauseFactor");
        QTest::addColumn<double>("signsPerMinute");
        QTest::addColumn<double>("dotMs"); // 0: none
        // 41 dots a group of five Т: 300000 / (244 x 41) = 29.99 ms.
        QTest::newRow("Т, 244 a minute") << "Т" << 0 << 1 << 244.0 << 300000.0 / (244 * 41);
        // 34 dots in the international spacing: 300000 / (294 x 34) = 30.01 ms.
        QTest::newRow("Т international, 294 a minute")
            << "Т" << 1 << 1 << 294.0 << 300000.0 / (294 * 34);
        // Е and Т: 36 dots for five signs of the two.
        QTest::newRow("Е and Т, 100 a minute") << "ЕТ" << 0 << 1 << 100.0 << 300000.0 / (100 * 36);
        QTest::newRow("0 a minute: none") << "Т" << 0 << 1 << 0.0 << 0.0;
        QTest::newRow("a negative speed: none") << "Т" << 0 << 1 << -5.0 << 0.0;
        QTest::newRow("no signs: none") << "" << 0 << 1 << 100.0 << 0.0;
    }
    void dotOfSignsPerMinute()
    {
        QFETCH(QString, signs);
        QFETCH(int, spacing);
        QFETCH(int, pauseFactor);
        QFETCH(double, signsPerMinute);
        QFETCH(double, dotMs);
        const std::optional<double> dot = training::dotOfSignsPerMinute(
            W(signs), {0, 3, pauseFactor, 5}, sound::Spacing(spacing), signsPerMinute);
        if (dotMs == 0) {
            QVERIFY(!dot);
            return;
        }
        QVERIFY(dot);
        QVERIFY2(std::abs(*dot - dotMs) < 1e-9, qPrintable(QString::number(*dot)));
    }

    // The dot of a group speed's figure is that speed's dot again: the figure, rounded by up to
    // half a sign, moves the dot it gives back by at most dot / (2 x figure), under half a
    // millisecond while the dot in ms is below the figure.
    void dotOfSignsPerMinuteUndoesGroupSpeed_data()
    {
        QTest::addColumn<QString>("signs");
        QTest::addColumn<int>("spacing");
        QTest::addColumn<int>("pauseFactor");
        QTest::addColumn<int>("perGroup");
        QTest::newRow("Т, program's spacing") << "Т" << 0 << 1 << 5;
        QTest::newRow("Т, international") << "Т" << 1 << 1 << 5;
        QTest::newRow("the whole table, program's spacing, pause factor 3")
            << "1234567890АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЫЬЭЮЯ-,/?" << 0 << 3 << 4;
        QTest::newRow("КМ, international, no pause") << "КМ" << 1 << 0 << 7;
    }
    void dotOfSignsPerMinuteUndoesGroupSpeed()
    {
        QFETCH(QString, signs);
        QFETCH(int, spacing);
        QFETCH(int, pauseFactor);
        QFETCH(int, perGroup);
        const sound::RhythmOptions options{sound::Spacing(spacing), 0, 0};
        int checked = 0;
        for (int dotMs = 10; dotMs <= 1200; ++dotMs) {
            const training::Rhythm rhythm{dotMs, 3, pauseFactor, perGroup};
            const std::optional<training::Speed> speed =
                training::groupSpeed(W(signs), rhythm, options);
            QVERIFY(speed);
            if (dotMs >= speed->signsPerMinute)
                break;
            const std::optional<double> dot = training::dotOfSignsPerMinute(
                W(signs), rhythm, options.spacing, double(speed->signsPerMinute));
            QVERIFY(dot);
            QCOMPARE(int(std::lround(*dot)), dotMs);
            ++checked;
        }
        QVERIFY2(checked >= 30, qPrintable(QString::number(checked)));
    }
};

TRAINING_TEST_CLASS(CoreTests);
#include "CoreTests.moc"
