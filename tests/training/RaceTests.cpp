// The callsign race's rules on a virtual clock: the speed after right and wrong answers, its
// bounds, the points and the cost of replays, the answer time, how a typed answer is read, and
// whole rounds.

#include "TrainingTests.h"

#include "training/CallRace.h"

#include <QList>
#include <QTest>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A source of calls that hands out the given ones in turn and counts how often it was asked.
struct CallList
{
    // Needs at least one call: source() takes the count modulo the size, and a modulo by zero is
    // undefined.
    std::vector<std::string> calls;
    // Serves twice: the next index into calls and the number of draws so far. The tests compare it
    // with the calls begun, so a race that drew ahead or drew after its end would show here.
    int asked = 0;

    // The function returned holds a pointer to this list, so the list must stay in place and
    // outlive the race. Each test declares its list before its race, which makes the race go first
    // at the end of the scope.
    std::function<std::string()> source()
    {
        // The count goes up after the index is taken and wraps round: with three calls the draws
        // give 0, 1, 2, then 0 again, and asked stands at 4.
        return [this] { return calls[std::size_t(asked++) % calls.size()]; };
    }
};

// Answers the call now right ('R') or wrong ('W'), one letter a call.
void answerAll(training::CallRace &race, const QString &answers, double &clockMs)
{
    // The clock is the caller's and is moved on by 1700 ms a letter, so a test can answer in
    // several goes without time running back.
    for (const QChar answer : answers) {
        clockMs += 1000;
        race.sounded(clockMs);
        clockMs += 700;
        // The call is read before the answer goes in, since the answer moves the race to the next
        // call. Q0QQQ stands in none of the lists used with this helper, so it is wrong for each
        // of them.
        race.answer(answer == u'R' ? race.call() : std::string("Q0QQQ"), clockMs);
    }
}

} // namespace

// Qt Test runs each private slot as a test, and a slot with a twin ending in _data once for each
// row of that twin, with QFETCH reading the columns by name. Each run builds its own list and
// race, so no row depends on another.
class RaceTests : public QObject
{
    Q_OBJECT
private slots:
    // A right call multiplies the speed by 1 + step/100 and a wrong one divides by the same
    // factor, so one of each cancels out. The speeds column needs one entry for each letter of the
    // answers column.
    void speedSteps_data()
    {
        QTest::addColumn<double>("startWpm");
        QTest::addColumn<double>("stepPercent");
        QTest::addColumn<QString>("answers");
        QTest::addColumn<QList<double>>("speeds"); // after each answer
        QTest::addColumn<double>("topWpm");
        // The top is 20 and not 20.8: it is the speed the right call was sent at, not the speed it
        // earned. Rows without a right call expect a top of 0.
        QTest::newRow("a right call: 20 times 1.04") << 20.0 << 4.0 << "R" << QList{20.8} << 20.0;
        QTest::newRow("two right: 20.8, then 21.632")
            << 20.0 << 4.0 << "RR" << QList{20.8, 21.632} << 20.8;
        QTest::newRow("a wrong call: 20 divided by 1.04")
            << 20.0 << 4.0 << "W" << QList{19.23076923076923} << 0.0;
        QTest::newRow("three wrong: divided by 1.04 three times")
            << 20.0 << 4.0 << "WWW"
            << QList{19.23076923076923, 18.49112426035503, 17.779927173418297} << 0.0;
        QTest::newRow("right then wrong: back at 20")
            << 20.0 << 4.0 << "RW" << QList{20.8, 20.0} << 20.0;
        // QCOMPARE compares doubles with a small relative tolerance, so the rounding left by 20 /
        // 1.04 * 1.04 does not fail the row.
        QTest::newRow("wrong then right: back at 20")
            << 20.0 << 4.0 << "WR" << QList{19.23076923076923, 20.0} << 19.23076923076923;
        // The third call goes out at 21.632 but is answered wrong, so the top stays at the 20.8 of
        // the second.
        QTest::newRow("the top is the fastest right call, not the fastest sent")
            << 20.0 << 4.0 << "RRW" << QList{20.8, 21.632, 20.8} << 20.8;
        QTest::newRow("a 10 % step from 30: 33, 36.3, back to 33")
            << 30.0 << 10.0 << "RRW" << QList{33.0, 36.3, 33.0} << 33.0;
    }
    void speedSteps()
    {
        QFETCH(double, startWpm);
        QFETCH(double, stepPercent);
        QFETCH(QString, answers);
        QFETCH(QList<double>, speeds);
        QFETCH(double, topWpm);
        training::RaceSettings settings;
        settings.startWpm = startWpm;
        settings.stepPercent = stepPercent;
        CallList source{{"UA3ABC", "DL1XY", "R3A/P"}};
        training::CallRace race(settings, source.source());
        QCOMPARE(race.wpm(), startWpm);
        double clockMs = 0;
        for (qsizetype i = 0; i < answers.size(); ++i) {
            // Taken before the answer, because answering steps the speed; the record has to keep
            // the speed the call was heard at.
            const double sentAt = race.wpm();
            // One letter at a time, so that the speed can be checked between the steps and not
            // just at the end.
            answerAll(race, answers.mid(i, 1), clockMs);
            QCOMPARE(race.calls().back().wpm, sentAt);
            QCOMPARE(race.wpm(), speeds[i]);
        }
        QCOMPARE(race.topWpm(), topWpm);
    }

    // The speeds column is one longer than the answers column, because its first entry is the
    // speed before any answer.
    void speedBounds_data()
    {
        QTest::addColumn<double>("startWpm");
        QTest::addColumn<QString>("answers");
        QTest::addColumn<QList<double>>("speeds"); // the start, then after each answer
        // The bounds are the defaults: 8 to 80 WPM, a 4 % step.
        QTest::newRow("right at 78: held at 80, then a wrong call steps down from 80")
            << 78.0 << "RRW" << QList{78.0, 80.0, 80.0, 76.92307692307692};
        // 8.2 / 1.04 is 7.88 and is held at 8, and the second wrong call leaves it there. The
        // right call then gives 8 * 1.04 = 8.32, which shows that the step starts from the held
        // speed and no undershoot is remembered.
        QTest::newRow("wrong at 8.2: held at 8, then a right call steps up from 8")
            << 8.2 << "WWR" << QList{8.2, 8.0, 8.0, 8.32};
        QTest::newRow("right at the top stays at the top") << 80.0 << "R" << QList{80.0, 80.0};
        QTest::newRow("wrong at the bottom stays at the bottom") << 8.0 << "W" << QList{8.0, 8.0};
        // The start is brought within the bounds before the first call, so the wrong answer gives
        // 80 / 1.04 = 76.92 and not 100 / 1.04 = 96.15 cut to 80.
        QTest::newRow("a start above the top starts at the top")
            << 100.0 << "W" << QList{80.0, 76.92307692307692};
        QTest::newRow("a start below the bottom starts at the bottom")
            << 5.0 << "R" << QList{8.0, 8.32};
    }
    void speedBounds()
    {
        QFETCH(double, startWpm);
        QFETCH(QString, answers);
        QFETCH(QList<double>, speeds);
        training::RaceSettings settings;
        settings.startWpm = startWpm;
        CallList source{{"UA3ABC"}};
        training::CallRace race(settings, source.source());
        // Checked before any answer: the bounds apply on construction, not just when the speed
        // steps.
        QCOMPARE(race.wpm(), speeds[0]);
        double clockMs = 0;
        for (qsizetype i = 0; i < answers.size(); ++i) {
            answerAll(race, answers.mid(i, 1), clockMs);
            // Shifted by one, as entry 0 is the start.
            QCOMPARE(race.wpm(), speeds[i + 1]);
        }
    }

    // The points are signs times speed, divided by one more than the replays, and rounded once at
    // the end to a whole number.
    void points_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<double>("wpm");
        QTest::addColumn<int>("replays");
        QTest::addColumn<int>("points");
        QTest::newRow("UA3ABC at 30: 6 signs times 30") << "UA3ABC" << 30.0 << 0 << 180;
        QTest::newRow("UA3ABC at 30 after one replay: half") << "UA3ABC" << 30.0 << 1 << 90;
        QTest::newRow("UA3ABC at 30 after two replays: a third") << "UA3ABC" << 30.0 << 2 << 60;
        QTest::newRow("the slash of a /P is a sign: 8 signs") << "UA3ABC/P" << 30.0 << 0 << 240;
        QTest::newRow("R3A at 20.8: 62.4 rounds down to 62") << "R3A" << 20.8 << 0 << 62;
        // 20.5 has an exact binary form, so the product is a true half. The row tells rounding
        // halves up from rounding them to even, which would give 102.
        QTest::newRow("5 signs at 20.5: 102.5 rounds up to 103") << "DL1XY" << 20.5 << 0 << 103;
        // 6 * 21 / 4 = 31.5; cutting the fraction off would give 31.
        QTest::newRow("UA3ABC at 21 after three replays: 31.5 rounds up to 32")
            << "UA3ABC" << 21.0 << 3 << 32;
        QTest::newRow("UA3ABC at 21.632: 129.792 rounds up to 130")
            << "UA3ABC" << 21.632 << 0 << 130;
        // Six signs over a divisor of six leave the speed itself: 6 * 80 / 6 = 80.
        QTest::newRow("UA3ABC at 80 after 5 replays: 80") << "UA3ABC" << 80.0 << 5 << 80;
    }
    void points()
    {
        QFETCH(QString, call);
        QFETCH(double, wpm);
        QFETCH(int, replays);
        QFETCH(int, points);
        // First the bare rule, then the same numbers through a race, so that a difference between
        // the two shows up as a race that scores by other values.
        QCOMPARE(training::racePoints(call.toStdString(), wpm, replays), points);

        // The race scores a right call by the same rule, at the speed it was sent at.
        training::RaceSettings settings;
        // The race holds its start within 8 to 80 WPM, so a row outside that range would be scored
        // at another speed than the one in its column.
        settings.startWpm = wpm;
        CallList source{{call.toStdString()}};
        training::CallRace race(settings, source.source());
        for (int i = 0; i < replays; ++i)
            QVERIFY(race.replay());
        // The replays have to be asked for before the answer, since the answer moves on to the
        // next call and its own count.
        QCOMPARE(race.replays(), replays);
        // Typed in small letters, so the answer is right only if it is normalised first. The
        // reference points at the race's own record, and no further answer is given while it is in
        // use.
        const training::RaceCall &scored = race.answer(call.toLower().toStdString(), 0);
        QVERIFY(scored.right);
        QCOMPARE(scored.replays, replays);
        QCOMPARE(scored.points, points);
        QCOMPARE(race.score(), points);
    }

    // Replays are counted for the call now only, and a wrong call scores nothing whatever its
    // replays.
    void replaysBelongToTheirCall()
    {
        CallList source{{"UA3ABC", "DL1XY", "R3A"}};
        training::CallRace race({}, source.source());
        QVERIFY(race.replay());
        QVERIFY(race.replay());
        QCOMPARE(race.replays(), 2);
        // One letter off, so it scores nothing.
        QCOMPARE(race.answer("UA3ABD", 0).points, 0);
        // The record keeps the two replays even though they made no difference to the points.
        QCOMPARE(race.calls().back().replays, 2);
        // The answer has moved the race on, and the new call starts from no replays.
        QCOMPARE(race.replays(), 0);
        QVERIFY(race.replay());
        const training::RaceCall &second = race.answer("dl1xy", 0);
        QCOMPARE(second.replays, 1);
        // The first call was wrong, so this one went out at 20 / 1.04 = 19.23 WPM: 5 signs * 19.23
        // / 2 = 48.08, which is 48 points.
        QCOMPARE(second.points, training::racePoints("DL1XY", second.wpm, 1));
        // A replay of the second call must not reach back into the first one's record.
        QCOMPARE(race.calls().front().replays, 2);
        QCOMPARE(race.score(), second.points);
    }

    // The time runs from the end of the latest sending to the answer and is held at 0 from below.
    void answerTime_data()
    {
        QTest::addColumn<QList<double>>("soundedMs"); // the ends of the call's sendings
        QTest::addColumn<double>("atMs");
        QTest::addColumn<double>("answerMs");
        QTest::newRow("850 ms after the call ended") << QList{1200.0} << 2050.0 << 850.0;
        QTest::newRow("at the moment the call ended") << QList{1200.0} << 1200.0 << 0.0;
        QTest::newRow("after a replay: from the replay's end")
            << QList{1200.0, 3000.0} << 3400.0 << 400.0;
        // 1000 - 1200 would be -200; a negative time must not reach the record.
        QTest::newRow("before the call ended: no time") << QList{1200.0} << 1000.0 << 0.0;
        QTest::newRow("before the call sounded at all: no time") << QList<double>{} << 500.0 << 0.0;
    }
    void answerTime()
    {
        QFETCH(QList<double>, soundedMs);
        QFETCH(double, atMs);
        QFETCH(double, answerMs);
        CallList source{{"UA3ABC"}};
        training::CallRace race({}, source.source());
        for (qsizetype i = 0; i < soundedMs.size(); ++i) {
            // The first entry is the call's own sending; each later one is a replay, which has to
            // be asked for before its end is reported.
            if (i > 0)
                QVERIFY(race.replay());
            race.sounded(soundedMs[i]);
        }
        QCOMPARE(race.answer("UA3ABC", atMs).answerMs, answerMs);
    }

    // The next call's time is its own: the sounding of the call before does not carry over.
    void answerTimeStartsAgainWithEachCall()
    {
        CallList source{{"UA3ABC", "DL1XY"}};
        training::CallRace race({}, source.source());
        race.sounded(1000);
        QCOMPARE(race.answer("UA3ABC", 1500).answerMs, 500.0);
        // The second call was never reported as sounded. A sounding carried over from the first
        // would give 4000 - 1000 = 3000 here.
        QCOMPARE(race.answer("DL1XY", 4000).answerMs, 0.0);
    }

    // An answer is normalised by dropping blanks, raising letters to capitals and turning Cyrillic
    // letters into the Latin ones with the same Morse code; after that the comparison is sign by
    // sign. The kept column holds the text after those steps, also for refused answers.
    void typedAnswer_data()
    {
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("right");
        QTest::addColumn<QString>("kept"); // the answer as normalised
        QTest::newRow("as sent") << "UA3ABC"
                                 << "UA3ABC" << true << "UA3ABC";
        QTest::newRow("small letters") << "UA3ABC"
                                       << "ua3abc" << true << "UA3ABC";
        QTest::newRow("mixed case") << "UA3ABC"
                                    << "Ua3aBc" << true << "UA3ABC";
        QTest::newRow("Cyrillic twins: у а б ц for U A B C") << "UA3ABC"
                                                             << "уа3абц" << true << "UA3ABC";
        QTest::newRow("Cyrillic capitals") << "UA3ABC"
                                           << "УА3АБЦ" << true << "UA3ABC";
        QTest::newRow("Latin and Cyrillic mixed") << "UA3ABC"
                                                  << "uа3aбc" << true << "UA3ABC";
        // These Cyrillic letters look like A, B, C, but twins go by Morse code and not by shape,
        // so the last two come out as W and S.
        QTest::newRow("в is the twin of W, с of S: ua3авс is UA3AWS")
            << "UA3ABC"
            << "ua3авс" << false << "UA3AWS";
        QTest::newRow("ж ь ы щ й for V X Y Q J") << "VX9YQJ"
                                                 << "жь9ыщй" << true << "VX9YQJ";
        QTest::newRow("ё as е, the twin of E") << "RE1A"
                                               << "rё1a" << true << "RE1A";
        QTest::newRow("blanks and tabs anywhere") << "UA3ABC"
                                                  << " UA 3A\tB C\t" << true << "UA3ABC";
        QTest::newRow("a portable call, slash kept") << "UA3ABC/P"
                                                     << "ua3abc/p" << true << "UA3ABC/P";
        QTest::newRow("the slash left out is refused") << "UA3ABC/P"
                                                       << "UA3ABCP" << false << "UA3ABCP";
        QTest::newRow("a wrong letter is refused") << "UA3ABC"
                                                   << "UA3ABD" << false << "UA3ABD";
        QTest::newRow("a wrong digit is refused") << "UA3ABC"
                                                  << "UA4ABC" << false << "UA4ABC";
        QTest::newRow("a letter missed is refused") << "UA3ABC"
                                                    << "UA3AB" << false << "UA3AB";
        QTest::newRow("a letter too many is refused") << "UA3ABC"
                                                      << "UA3ABCD" << false << "UA3ABCD";
        QTest::newRow("signs swapped are refused") << "UA3ABC"
                                                   << "UA3ACB" << false << "UA3ACB";
        // The letter stays in the text: dropping it would turn the answer into UA3AB and hide from
        // the record what was typed.
        QTest::newRow("a letter with no Latin twin is kept, in capitals, and refused")
            << "UA3ABC"
            << "ua3abч" << false << "UA3ABЧ";
        QTest::newRow("an empty answer is refused") << "UA3ABC"
                                                    << "" << false << "";
        QTest::newRow("blanks alone are refused") << "UA3ABC"
                                                  << " \t " << false << "";
    }
    void typedAnswer()
    {
        QFETCH(QString, sent);
        QFETCH(QString, typed);
        QFETCH(bool, right);
        QFETCH(QString, kept);
        // toStdString gives UTF-8, so the Cyrillic letters here take two bytes each; normalising
        // has to read whole characters and not bytes.
        const std::string typedUtf8 = typed.toStdString();
        QCOMPARE(training::sameCall(sent.toStdString(), typedUtf8), right);
        QCOMPARE(QString::fromStdString(training::normalisedCall(typedUtf8)), kept);

        // The same pair again through a race, whose record must agree with the free functions.
        CallList source{{sent.toStdString()}};
        training::CallRace race({}, source.source());
        // Read before the answer, as the points are worked out at the speed before the step.
        const double wpm = race.wpm();
        const training::RaceCall &scored = race.answer(typedUtf8, 0);
        QCOMPARE(QString::fromStdString(scored.sent), sent);
        QCOMPARE(QString::fromStdString(scored.typed), kept);
        QCOMPARE(scored.right, right);
        QCOMPARE(scored.points, right ? training::racePoints(sent.toStdString(), wpm, 0) : 0);
        // Right must raise the speed and wrong must not. The default start of 20 WPM is well below
        // the top bound, so there is room for the rise.
        QCOMPARE(race.wpm() > wpm, right);
    }

    // A whole round: each call drawn as the round reaches it, 50 answered, the score their
    // points; once over, nothing more is drawn, replayed or scored.
    void wholeRound()
    {
        // Seven calls for a round of 50, so the list is gone through seven times and its first
        // call comes up once more as the last.
        CallList source{{"UA3ABC", "DL1XY", "R3A/P", "OH2BH", "UA9CDE", "K1ABC", "RA0AA"}};
        training::CallRace race({}, source.source());
        QCOMPARE(race.settings().calls, 50);
        // The first call is drawn on construction, and each later one by the answer before it.
        QCOMPARE(source.asked, 1);

        double clockMs = 0;
        int expectedScore = 0;
        double fastestRight = 0;
        for (int i = 0; i < 50; ++i) {
            QVERIFY(!race.finished());
            QCOMPARE(race.index(), i);
            QCOMPARE(source.asked, i + 1);
            // A copy, because the answer below replaces the call now.
            const std::string sent = race.call();
            QCOMPARE(sent, source.calls[std::size_t(i) % source.calls.size()]);
            // Calls 0, 5, 10 and so on get a replay, and calls 0, 3, 6 and so on a wrong answer.
            // The two patterns meet at 0, 15, 30 and 45, so replayed calls occur both right and
            // wrong.
            const int replays = i % 5 == 0 ? 1 : 0;
            for (int r = 0; r < replays; ++r)
                QVERIFY(race.replay());
            // Time is reported after the replay, so the 600 ms below count from the last sending.
            clockMs += 1500;
            race.sounded(clockMs);
            clockMs += 600;
            const bool right = i % 3 != 0;
            const double wpm = race.wpm();
            const training::RaceCall &scored = race.answer(right ? sent : "XX", clockMs);
            QCOMPARE(scored.right, right);
            QCOMPARE(scored.answerMs, 600.0);
            QCOMPARE(scored.points, right ? training::racePoints(sent, wpm, replays) : 0);
            expectedScore += scored.points;
            // Worked out apart from the race, from right calls alone. With one wrong and two right
            // in each three calls the speed ends near 20 * 1.04^16 = 37.5 WPM, so the bounds never
            // come into play.
            if (right)
                fastestRight = std::max(fastestRight, wpm);
        }

        QVERIFY(race.finished());
        QCOMPARE(race.index(), 50);
        QCOMPARE(race.calls().size(), std::size_t(50));
        QCOMPARE(source.asked, 50);
        // With the round over there is no call now, and the getter gives an empty text instead of
        // the last call.
        QVERIFY(race.call().empty());
        QVERIFY(expectedScore > 0);
        QCOMPARE(race.score(), expectedScore);
        QCOMPARE(race.topWpm(), fastestRight);

        // An answer after the round changes nothing and gives the last call back.
        const double endWpm = race.wpm();
        QVERIFY(!race.replay());
        race.sounded(clockMs + 1000);
        // The text would be right for the last call, so scoring it a second time would show in the
        // score, the speed or the number of records.
        const training::RaceCall &late = race.answer(race.calls().back().sent, clockMs + 2000);
        // The addresses are compared: it has to be the stored record itself, not an equal copy.
        QCOMPARE(&late, &race.calls().back());
        QCOMPARE(race.calls().size(), std::size_t(50));
        QCOMPARE(race.score(), expectedScore);
        QCOMPARE(race.wpm(), endWpm);
        QCOMPARE(source.asked, 50);
    }

    // A round of a few calls, and a round of none: over at once, nothing drawn.
    void roundLength_data()
    {
        QTest::addColumn<int>("calls");
        QTest::addColumn<int>("score"); // every call right
        QTest::newRow("a round of one call: 120 at 20") << 1 << 120;
        // Each call is rounded by itself before it is added: 124.8 gives 125 and 129.792 gives
        // 130.
        QTest::newRow("a round of three calls: 120 at 20, 125 at 20.8, 130 at 21.632") << 3 << 375;
        QTest::newRow("a round of no calls") << 0 << 0;
    }
    void roundLength()
    {
        QFETCH(int, calls);
        QFETCH(int, score);
        training::RaceSettings settings;
        settings.calls = calls;
        CallList source{{"UA3ABC"}};
        training::CallRace race(settings, source.source());
        for (int i = 0; i < calls; ++i) {
            QVERIFY(!race.finished());
            race.answer("UA3ABC", 0);
        }
        QVERIFY(race.finished());
        QVERIFY(race.call().empty());
        // With no calls in the round even the draw on construction must be left out, so the source
        // is asked 0 times.
        QCOMPARE(source.asked, calls);
        QCOMPARE(race.calls().size(), std::size_t(calls));
        QCOMPARE(race.score(), score);
        // A round of none has no last record to give back, yet the answer still returns a
        // reference that can be read: a record with nothing sent.
        const training::RaceCall &late = race.answer("UA3ABC", 0);
        QCOMPARE(race.calls().size(), std::size_t(calls));
        QCOMPARE(late.sent, calls == 0 ? std::string() : std::string("UA3ABC"));
        QCOMPARE(race.score(), score);
    }
};

TRAINING_TEST_CLASS(RaceTests);
#include "RaceTests.moc"
