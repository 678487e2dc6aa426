// The recognition drill's rules on a virtual clock: reaction times from the keys' own times,
// early keys, misses after the limit, autorepeated and held keys, words and calls typed and
// ended with Enter, the per-item summaries and the weighted draws.

#include "TrainingTests.h"

#include "platform/Codec1251.h"
#include "training/Reaction.h"

#include <QList>
#include <QTest>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

// The round's items and key texts are Windows-1251, one byte a sign, so a Cyrillic letter is a
// single char to it. Literals have to pass through here before they are compared with or given to
// the round.
std::string cp(const QString &text)
{
    return platform::toWindows1251(text);
}

// Runs steps on a reaction round, one a string: "end 1000" (the item has sounded, ending at
// 1000 ms), "Ж 1420" (a key typing Ж goes down at 1420 ms, "Ж 1420 repeat" autorepeated),
// "up Ж" (it goes up), "Enter 1600", "Back 1400", "Space 1100", "tick 3001".
void run(training::Reaction &round, const QStringList &steps)
{
    // Steps are run in the order given, which is the order of delivery; the times in them may run
    // the other way, as for a key delivered after the end but pressed before it.
    for (const QString &step : steps) {
        const QStringList words = step.split(u' ');
        // value() gives an empty text for a word that is not there, so steps of one, two or three
        // words need no length checks.
        const QString what = words.value(0);
        // For "up Ж" the second word is no number and the result is 0, which that branch does not
        // use.
        const double ms = words.value(1).toDouble();
        if (what == u"end")
            round.sounded(ms);
        else if (what == u"tick")
            round.tick(ms);
        else if (what == u"up")
            round.keyUp(cp(words.value(1)));
        else {
            // Enter, Backspace and blank reach the round as the characters a key event carries for
            // them. They need names in the script because a blank separates its words.
            const std::string text = what == u"Enter"   ? std::string("\r")
                                     : what == u"Back"  ? std::string("\b")
                                     : what == u"Space" ? std::string(" ")
                                                        : cp(what);
            // The result is dropped here; the tests look at the answers and the index instead.
            round.keyDown(text, ms, words.value(2) == u"repeat");
        }
    }
}

// A pool of one item, so the item is known whatever the seed, and a round of several items repeats
// it.
training::Reaction roundOf(const QString &item, int items = 1, double limitMs = 2000)
{
    training::ReactionSettings settings;
    settings.items = items;
    settings.limitMs = limitMs;
    return training::Reaction(settings, {{cp(item), 1}}, 7);
}

// Answers by their items and outcomes, one a word: "Ж+300" right in 300 ms, "Ж-250" wrong
// after 250 ms, "Ж~" missed.
std::vector<training::ReactionAnswer> answersOf(const QString &script)
{
    // Needs at least two characters a word, the item and its outcome sign; a longer item would not
    // fit, as one character is taken for it.
    std::vector<training::ReactionAnswer> answers;
    for (const QString &word : script.split(u' ', Qt::SkipEmptyParts)) {
        training::ReactionAnswer answer;
        answer.sent = cp(word.left(1));
        const QChar outcome = word.at(1);
        answer.right = outcome == u'+';
        answer.missed = outcome == u'~';
        // A missed item carries the limit as its time, as the round itself records it, so a
        // summary that counted misses would show a wrong mean.
        answer.reactionMs = answer.missed ? 2000 : word.mid(2).toDouble();
        // A wrong answer holds Б even when the item is Б itself, so the summary has to go by the
        // right flag and not by comparing the texts.
        answer.pressed = answer.missed ? std::string() : answer.right ? answer.sent : cp("Б");
        answers.push_back(answer);
    }
    return answers;
}

// A summary as text: "Ж 3/3 600 500 <1s; Б 0/1 0 0".
QString summaryText(const training::ReactionSummary &summary)
{
    // Items are written in the order the summary holds them, so comparing the text checks the
    // order along with the numbers.
    QStringList items;
    for (const training::ReactionItemSummary &item : summary.items) {
        items << QStringLiteral("%1 %2/%3 %4 %5%6")
                     .arg(platform::fromWindows1251(item.item))
                     .arg(item.right)
                     .arg(item.count)
                     .arg(item.meanMs)
                     .arg(item.medianMs)
                     .arg(item.underSecond ? QStringLiteral(" <1s") : QString());
    }
    return items.join(QStringLiteral("; "));
}

} // namespace

// Each test drives a round by hand through sounded, keyDown, keyUp and tick with times of its own,
// so nothing waits for a real clock. The seeds are fixed, which makes the draws the same on each
// run.
class ReactionTests : public QObject
{
    Q_OBJECT
private slots:
    // Each row is a round of one item with a limit of 2000 ms. In rows that leave the item
    // undecided the columns after decided are not looked at.
    void answers_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("decided");
        QTest::addColumn<QString>("pressed");
        QTest::addColumn<bool>("right");
        QTest::addColumn<bool>("missed");
        QTest::addColumn<bool>("early");
        QTest::addColumn<double>("reactionMs");

        QTest::newRow("a sign pressed 420 ms after its end")
            << "Ж" << QStringList{"end 1000", "Ж 1420"} << true << "Ж" << true << false << false
            << 420.0;
        QTest::newRow("a sign as a small letter") << "Ж" << QStringList{"end 1000", "ж 1300"}
                                                  << true << "ж" << true << false << false << 300.0;
        // Ж and V share a Morse code, so either is right. The record keeps the key as it was typed
        // and not the item's own letter.
        QTest::newRow("a sign as its Latin twin") << "Ж" << QStringList{"end 1000", "V 1250"}
                                                  << true << "V" << true << false << false << 250.0;
        QTest::newRow("Ё for Е") << "Е" << QStringList{"end 1000", "Ё 1100"} << true << "Ё" << true
                                 << false << false << 100.0;
        QTest::newRow("the first key decides a sign: wrong, the right one after is too late")
            << "Ж" << QStringList{"end 1000", "Б 1300", "up Б", "Ж 1400"} << true << "Б" << false
            << false << false << 300.0;
        // The key is held back until the item has sounded and decides it then. Its time is 0 and
        // not 900 - 1000 = -100.
        QTest::newRow("a key while the sign sounds: early, at 0, taken once it has sounded")
            << "Ж" << QStringList{"Ж 900", "end 1000"} << true << "Ж" << true << false << true
            << 0.0;
        // The key's stamp makes it early, not the order in which the events arrive.
        QTest::newRow("a key delivered after the end but stamped before it: early")
            << "Ж" << QStringList{"end 1000", "Б 980"} << true << "Б" << false << false << true
            << 0.0;
        // The repeat counts as the key being held, so without the release the press at 1500 would
        // be refused like the one in the next row.
        QTest::newRow("an autorepeated key is no answer; the next press is")
            << "Ж" << QStringList{"end 1000", "Ж 1100 repeat", "up Ж", "Ж 1500"} << true << "Ж"
            << true << false << false << 500.0;
        // The press at 1100 is not marked as a repeat, yet it is refused: what counts is that the
        // key has not been let go since it was first seen down.
        QTest::newRow("a key held from before, pressed again without its release: no answer")
            << "Ж" << QStringList{"end 1000", "Ж 1050 repeat", "Ж 1100", "up Ж"} << false << ""
            << false << false << false << 0.0;
        QTest::newRow("blank and Enter answer no sign")
            << "Ж" << QStringList{"end 1000", "Space 1100", "Enter 1200", "Ж 1300"} << true << "Ж"
            << true << false << false << 300.0;
        // The limit itself still belongs to the answer: 3000 - 1000 = 2000 is not past it.
        QTest::newRow("a first key at the limit is still taken")
            << "Ж" << QStringList{"end 1000", "Ж 3000"} << true << "Ж" << true << false << false
            << 2000.0;
        // The key's own stamp decides the miss, without any tick. The key is not recorded as
        // pressed, and the time is the limit instead of 2001.
        QTest::newRow("a first key past the limit is a miss, however late it is delivered")
            << "Ж" << QStringList{"end 1000", "Ж 3001"} << true << "" << false << true << false
            << 2000.0;
        QTest::newRow("no key: a miss once the clock is past the limit")
            << "Ж" << QStringList{"end 1000", "tick 3000", "tick 3001"} << true << "" << false
            << true << false << 2000.0;
        // 1300 - 1000 = 300; the time taken to type the rest and press Enter does not count.
        QTest::newRow("a word typed and Enter: the reaction to its first key")
            << "МИР" << QStringList{"end 1000", "М 1300", "И 1400", "Р 1500", "Enter 1900"} << true
            << "МИР" << true << false << false << 300.0;
        QTest::newRow("a word in Latin twins, small letters")
            << "МИР" << QStringList{"end 1000", "m 1200", "i 1300", "r 1400", "Enter 1500"} << true
            << "mir" << true << false << false << 200.0;
        // Backspace takes the last sign back, but the reaction stays that of the first key at
        // 1300, not of the corrected one.
        QTest::newRow("a word put right with Backspace")
            << "МИР" << QStringList{"end 1000", "М 1300", "Ы 1350",    "Back 1400",
                                    "И 1450",   "Р 1500", "Enter 1600"}
            << true << "МИР" << true << false << false << 300.0;
        // The blank at 1200 must not start the word either, or the reaction would be 200 instead
        // of 300.
        QTest::newRow("a blank typed in a word is passed over")
            << "МИР" << QStringList{"end 1000",   "Space 1200", "М 1300",    "И 1400",
                                    "Space 1450", "Р 1500",     "Enter 1600"}
            << true << "МИР" << true << false << false << 300.0;
        QTest::newRow("a word a sign short is wrong")
            << "МИР" << QStringList{"end 1000", "М 1300", "И 1400", "Enter 1500"} << true << "МИ"
            << false << false << false << 300.0;
        // Enter needs something typed to end; the item stays open instead of being taken as a
        // wrong, empty answer.
        QTest::newRow("Enter after all that was typed was taken back ends nothing")
            << "МИР" << QStringList{"end 1000", "М 1300", "Back 1400", "Enter 1500"} << false
            << "" << false << false << false << 0.0;
        QTest::newRow("Enter before any key ends nothing")
            << "МИР" << QStringList{"end 1000", "Enter 1100"} << false << "" << false << false
            << false << 0.0;
        // U comes 1900 ms after the end, inside the limit, and from then on the limit no longer
        // applies. Without Enter the word stays undecided.
        QTest::newRow("a word begun within the limit is not missed while it is typed")
            << "UA3ABC" << QStringList{"end 1000", "U 2900", "tick 5000", "A 5100"} << false << ""
            << false << false << false << 0.0;
        // The W at 960 is refused because the first W is still down; the one at 980 follows a
        // release and completes W1AW. Enter ends the word at 990, but it is decided once the end
        // at 1000 is reported.
        QTest::newRow("a call typed while it sounded: early; a W pressed before the last was let "
                      "go not typed")
            << "W1AW" << QStringList{"W 900", "1 920", "A 940",     "W 960",
                                     "up W",  "W 980", "Enter 990", "end 1000"}
            << true << "W1AW" << true << false << true << 0.0;
    }
    void answers()
    {
        QFETCH(QString, item);
        QFETCH(QStringList, steps);
        QFETCH(bool, decided);
        QFETCH(QString, pressed);
        QFETCH(bool, right);
        QFETCH(bool, missed);
        QFETCH(bool, early);
        QFETCH(double, reactionMs);

        training::Reaction round = roundOf(item);
        // The item is there before it has sounded, since the caller has to know what to send.
        QCOMPARE(round.item(), cp(item));
        run(round, steps);
        QCOMPARE(round.finished(), decided);
        // An undecided item must leave no half-filled record behind.
        QCOMPARE(int(round.answers().size()), decided ? 1 : 0);
        if (!decided)
            return;
        const training::ReactionAnswer &answer = round.answers().front();
        QCOMPARE(answer.sent, cp(item));
        QCOMPARE(platform::fromWindows1251(answer.pressed), pressed);
        QCOMPARE(answer.right, right);
        QCOMPARE(answer.missed, missed);
        QCOMPARE(answer.early, early);
        QCOMPARE(answer.reactionMs, reactionMs);
        // The only item is decided, so there is none now and the text is empty.
        QVERIFY(round.item().empty());
    }

    // A key held down over the end of one item answers neither the next item nor the one after
    // until it has been let go.
    void aKeyHeldOverIsNoAnswerToTheNext()
    {
        training::ReactionSettings settings;
        settings.items = 3;
        // With two items and no item drawn twice in a row, the second is sure to be the other one,
        // whichever the seed draws first.
        training::Reaction round(settings, {{cp("Ж"), 1}, {cp("Б"), 1}}, 1);
        // Copied, because the key below replaces the item now.
        const std::string first = round.item();
        round.sounded(1000);
        QVERIFY(round.keyDown(first, 1300, false));
        QCOMPARE(round.index(), 1);
        const std::string second = round.item();
        QVERIFY(second != first);
        round.sounded(2000);
        // Not marked as a repeat, as after a lost repeat flag; the round has seen no release since
        // 1300 and must refuse it by itself.
        QVERIFY(!round.keyDown(first, 2100, false));
        QVERIFY(!round.keyDown(first, 2150, true));
        round.keyUp(first);
        QVERIFY(round.keyDown(second, 2400, false));
        // 2400 - 2000: had one of the two refused presses been taken, the item would have been
        // decided at 2100 or 2150, and wrongly.
        QCOMPARE(round.answers().back().reactionMs, 400.0);
        QVERIFY(round.answers().back().right);
    }

    // The item ends at 1000 in each row, so a miss is expected when the tick is later than 1000
    // plus the limit, and not when it is equal.
    void misses_data()
    {
        QTest::addColumn<double>("limitMs");
        QTest::addColumn<double>("tickMs");
        QTest::addColumn<bool>("missed");

        QTest::newRow("2 s limit, 1 ms before it") << 2000.0 << 2999.0 << false;
        QTest::newRow("2 s limit, at it") << 2000.0 << 3000.0 << false;
        QTest::newRow("2 s limit, past it") << 2000.0 << 3000.5 << true;
        QTest::newRow("a half-second limit, past it") << 500.0 << 1501.0 << true;
        QTest::newRow("a 5 s limit, well past 2 s") << 5000.0 << 4000.0 << false;
    }
    void misses()
    {
        QFETCH(double, limitMs);
        QFETCH(double, tickMs);
        QFETCH(bool, missed);

        // Two items, so that a miss does not end the round and the state of the next item can be
        // looked at.
        training::Reaction round = roundOf(QStringLiteral("Ж"), 2, limitMs);
        QVERIFY(!round.tick(100000)); // nothing is missed before the item has sounded
        // With no end reported there is no deadline yet, and the optional is empty.
        QVERIFY(!round.missAtMs());
        round.sounded(1000);
        QCOMPARE(*round.missAtMs(), 1000 + limitMs);
        // tick returns true when it has just made a miss, which tells the caller that the round
        // has moved on.
        QCOMPARE(round.tick(tickMs), missed);
        QCOMPARE(round.index(), missed ? 1 : 0);
        if (!missed)
            return;
        // The limit and not the moment of the tick: a tick at 3000.5 still records 2000, so a
        // coarse timer does not change the times.
        QCOMPARE(round.answers().front().reactionMs, limitMs);
        QVERIFY(round.answers().front().pressed.empty());
        // The next item is drawn at once, waiting for its own sounding after the pause.
        QVERIFY(!round.finished());
        // waiting() is false here although an item is drawn: it has not sounded, so there is no
        // limit running.
        QVERIFY(!round.waiting());
        // However late the tick, it cannot miss an item that has not sounded.
        QVERIFY(!round.tick(tickMs + 100000));
    }

    // After a miss with no key the next item waits a pause; a key stamped in it is the learner's
    // late answer to the missed item and answers nothing, the next item sounding or not. A key
    // past the limit (a miss it decides itself) and an answer bring the next item at once.
    void thePauseAfterAMiss_data()
    {
        QTest::addColumn<QStringList>("steps");
        // One value a row; -1 stands for an empty optional, that is, for an item that may sound at
        // once.
        QTest::addColumn<QList<double>>("soundAt"); // of the second item, none: -1
        QTest::addColumn<int>("answered");
        QTest::addColumn<int>("lateKeys");
        QTest::addColumn<double>("reactionMs"); // of the second answer

        // The first item ends at 1000 and is missed at 3000; the pause lasts to 3600.
        QTest::newRow("a key at the miss is late; the next item sounds after the pause")
            << QStringList{"end 1000", "tick 3010", "Б 3100", "up Б", "end 4000", "Б 4300"}
            << QList<double>{3600} << 2 << 1 << 300.0;
        // The pause runs 600 ms from the miss at 3000, not from the tick at 3010 that noticed it.
        // 3590 is before 3600, so the key counts as late by its stamp even though the next item
        // has ended by then. Its release makes the press at 4200 a fresh one.
        QTest::newRow("a key stamped in the pause, delivered once the next item sounded")
            << QStringList{"end 1000", "tick 3010", "end 4000", "Б 3590", "up Б", "Б 4200"}
            << QList<double>{3600} << 2 << 1 << 200.0;
        // 3600 no longer belongs to the pause: the key is kept as an early answer, with time 0,
        // and decides the item when it has sounded.
        QTest::newRow("a key at the end of the pause is an early answer to the next item")
            << QStringList{"end 1000", "tick 3010", "Б 3600", "end 4000"} << QList<double>{3600}
            << 2 << 0 << 0.0;
        // The key at 3100 shows that the learner has already reacted, so it is neither counted as
        // late nor followed by a pause.
        QTest::newRow("a key past the limit decides the miss: no pause, no late key")
            << QStringList{"end 1000", "Ж 3100", "up Ж", "end 4000", "Б 4250"} << QList<double>{-1}
            << 2 << 0 << 250.0;
    }
    void thePauseAfterAMiss()
    {
        QFETCH(QStringList, steps);
        QFETCH(QList<double>, soundAt);
        QFETCH(int, answered);
        QFETCH(int, lateKeys);
        QFETCH(double, reactionMs);

        // Ж first, then Б: never the same item twice in a row.
        training::ReactionSettings settings;
        settings.items = 3;
        training::Reaction round(settings, {{cp("Ж"), 1}, {cp("Б"), 1}}, 1);
        // Guards the seed: the steps are written for Ж then Б and would mean something else in the
        // other order.
        QCOMPARE(round.item(), cp("Ж"));
        QVERIFY(!round.soundAtMs()); // the first item sounds at once
        for (const QString &step : steps) {
            // One step a call, so that the state straight after the miss can be looked at before
            // the next step changes it.
            run(round, {step});
            // True just after the tick that made the miss, while the second item is still open.
            if (round.index() == 1 && step.startsWith(u"tick")) {
                QCOMPARE(round.item(), cp("Б"));
                QCOMPARE(round.soundAtMs().value_or(-1), soundAt.front());
            }
            // The row in which the key itself decides the miss; "up Ж" begins otherwise and is not
            // checked here.
            if (round.index() == 1 && step.startsWith(u"Ж"))
                QCOMPARE(round.soundAtMs().value_or(-1), soundAt.front());
        }
        // One item of the three stays open, so the back of the list is the second answer.
        QCOMPARE(int(round.answers().size()), answered);
        QCOMPARE(round.lateKeys(), lateKeys);
        QVERIFY(round.answers().front().missed);
        const training::ReactionAnswer &second = round.answers().back();
        QCOMPARE(second.sent, cp("Б"));
        QVERIFY(second.right);
        QCOMPARE(second.reactionMs, reactionMs);
        QVERIFY(!round.soundAtMs()); // an answer brings the third at once
    }

    // The mean and the median are taken over the right answers of all items together, and again
    // for each item by itself.
    void summaries_data()
    {
        QTest::addColumn<QString>("answers");
        QTest::addColumn<int>("right");
        QTest::addColumn<double>("meanMs");
        QTest::addColumn<double>("medianMs");
        QTest::addColumn<QString>("items");

        // No right answers give 0 for both times, so neither may divide by the number of them.
        QTest::newRow("no answers") << "" << 0 << 0.0 << 0.0 << "";
        // Sorted, the times are 300, 500, 1000: the median is the middle by size, not the one in
        // the middle of the round.
        QTest::newRow("one sign three times right: odd median")
            << "Ж+300 Ж+1000 Ж+500" << 3 << 600.0 << 500.0 << "Ж 3/3 600 500 <1s";
        // Sorted 300, 500, 900, 1200: the median is (500 + 900) / 2 = 700 and the mean 2900 / 4 =
        // 725.
        QTest::newRow("even count: the median between the middle two")
            << "Ж+300 Ж+900 Ж+500 Ж+1200" << 4 << 725.0 << 700.0 << "Ж 4/4 725 700 <1s";
        // (400 + 600) / 2 = 500; with the wrong 100 and the missed 2000 counted in, the mean would
        // be 775.
        QTest::newRow("wrong and missed answers count, their times do not")
            << "Ж+400 Ж-100 Ж~ Ж+600" << 2 << 500.0 << 500.0 << "Ж 2/4 500 500 <1s";
        // Over both items the times sort to 700, 900, 1000, 1000, which gives the median (900 +
        // 1000) / 2 = 950.
        QTest::newRow("a mean of exactly a second is not under it; slowest first")
            << "Ж+900 Б+1000 Ж+700 Б+1000" << 4 << 900.0 << 950.0
            << "Б 2/2 1000 1000; Ж 2/2 800 800 <1s";
        // Б has a mean of 0 for want of right answers. Taken as a time it would sort last and
        // count as under a second, so an item never right needs a case of its own in both places.
        QTest::newRow("a sign never right comes first and is not under a second")
            << "Ж+200 Б~ Ш+1500 Б-50" << 2 << 850.0 << 850.0
            << "Б 0/2 0 0; Ш 1/1 1500 1500; Ж 1/1 200 200 <1s";
    }
    void summaries()
    {
        QFETCH(QString, answers);
        QFETCH(int, right);
        QFETCH(double, meanMs);
        QFETCH(double, medianMs);
        QFETCH(QString, items);

        const std::vector<training::ReactionAnswer> list = answersOf(answers);
        const training::ReactionSummary summary = training::summarise(list);
        // All answers count here, missed ones too, while the right count below covers a part of
        // them.
        QCOMPARE(summary.count, int(list.size()));
        QCOMPARE(summary.right, right);
        QCOMPARE(summary.meanMs, meanMs);
        QCOMPARE(summary.medianMs, medianMs);
        QCOMPARE(summaryText(summary), items);
    }

    // If the next item is drawn by weight from all but the last one, an item's long-run share goes
    // as its weight times the sum of the others' weights. For 6, 1, 1 that is 6 * 2 = 12, 1 * 7 =
    // 7 and 7 out of 26.
    void draws_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QList<double>>("weights");
        QTest::addColumn<QList<double>>("shareLow");  // each item's share of the draws, at least
        QTest::addColumn<QList<double>>("shareHigh"); // ... and at most

        // Without repeats, weights 6, 1, 1 settle at shares 6/13, 7/26, 7/26.
        QTest::newRow("a heavy item drawn most, though never twice in a row")
            << QStringList{"А", "Б", "В"} << QList<double>{6, 1, 1}
            << QList<double>{0.42, 0.24, 0.24} << QList<double>{0.50, 0.30, 0.30};
        // Each share is expected at 0.25. The margin of 0.03 is over four times the spread of
        // about 0.007 that 4000 independent draws would have.
        QTest::newRow("even weights: even shares")
            << QStringList{"А", "Б", "В", "Г"} << QList<double>{1, 1, 1, 1}
            << QList<double>{0.22, 0.22, 0.22, 0.22} << QList<double>{0.28, 0.28, 0.28, 0.28};
        // Weights 2, 1, 1 without repeats settle at 2/5, 3/10, 3/10.
        QTest::newRow("an item of no weight is never drawn")
            << QStringList{"А", "Б", "В", "Г"} << QList<double>{2, 1, 1, 0}
            << QList<double>{0.37, 0.27, 0.27, 0} << QList<double>{0.43, 0.33, 0.33, 0};
        // The rule against repeats has to give way here, as there is no other item to draw.
        QTest::newRow("a pool of one: drawn every time")
            << QStringList{"А"} << QList<double>{3} << QList<double>{1} << QList<double>{1};
    }
    void draws()
    {
        QFETCH(QStringList, items);
        QFETCH(QList<double>, weights);
        QFETCH(QList<double>, shareLow);
        QFETCH(QList<double>, shareHigh);

        std::vector<training::ReactionCandidate> pool;
        for (qsizetype i = 0; i < items.size(); ++i)
            pool.push_back({cp(items[i]), weights[i]});
        // Plays a whole round from a fresh start and gives back the items in the order drawn. Each
        // is answered right at once, so the sequence shows the draws alone.
        const auto drawn = [&](std::uint64_t seed) {
            training::ReactionSettings settings;
            settings.items = 4000;
            training::Reaction round(settings, pool, seed);
            std::vector<std::string> sequence;
            double ms = 0;
            while (!round.finished()) {
                const std::string item = round.item();
                sequence.push_back(item);
                // The clock moves on inside the argument, so the key on the next line is stamped
                // 300 ms after the new end.
                round.sounded(ms += 1000);
                round.keyDown(item, ms + 300, false);
                // Without the release the key would count as held when its item comes up again;
                // the press would be refused and the loop would not end.
                round.keyUp(item);
            }
            return sequence;
        };
        const std::vector<std::string> sequence = drawn(2027);
        QCOMPARE(int(sequence.size()), 4000);
        // The same seed has to give the same round again, item for item.
        QCOMPARE(drawn(2027), sequence);
        // A pool of one gives the same sequence for any seed and repeats its item throughout, so
        // neither check fits it.
        if (items.size() > 1) {
            QVERIFY(drawn(2028) != sequence);
            // adjacent_find returns the end when no two neighbours are equal.
            QVERIFY(std::adjacent_find(sequence.begin(), sequence.end()) == sequence.end());
        }
        for (qsizetype i = 0; i < items.size(); ++i) {
            const double share =
                double(std::count(sequence.begin(), sequence.end(), cp(items[i]))) / 4000;
            // On failure the message names the item and the share it got, which a bare QVERIFY
            // would not show.
            QVERIFY2(share >= shareLow[i] && share <= shareHigh[i],
                     qPrintable(QStringLiteral("%1: %2").arg(items[i]).arg(share)));
        }
    }

    void roundLength_data()
    {
        QTest::addColumn<int>("items");
        QTest::addColumn<bool>("emptyPool");
        QTest::addColumn<int>("expected");

        QTest::newRow("the default round of 50") << 50 << false << 50;
        QTest::newRow("a round of 3") << 3 << false << 3;
        QTest::newRow("an empty pool: no items") << 50 << true << 0;
    }
    void roundLength()
    {
        QFETCH(int, items);
        QFETCH(bool, emptyPool);
        QFETCH(int, expected);

        training::ReactionSettings settings;
        settings.items = items;
        std::vector<training::ReactionCandidate> pool;
        if (!emptyPool)
            pool = {{cp("Ж"), 1}, {cp("Б"), 2}};
        training::Reaction round(settings, pool, 3);
        // items() tells the length the round really has: 0 for an empty pool, though 50 were asked
        // for.
        QCOMPARE(round.items(), expected);
        double ms = 0;
        for (int i = 0; i < expected; ++i) {
            QVERIFY(!round.finished());
            QCOMPARE(round.index(), i);
            round.sounded(ms += 1000);
            // One ms past a limit of 2000, so each item is missed; the test relies on the default
            // limit being no longer than that. The next end is stamped 1001 ms before this tick,
            // which does no harm as an item's limit counts from its own end.
            QVERIFY(round.tick(ms + 2001));
        }
        QVERIFY(round.finished());
        QVERIFY(round.item().empty());
        QCOMPARE(int(round.answers().size()), expected);
        // Keys and ticks after the end change nothing.
        QVERIFY(!round.sounded(ms + 5000));
        // Ж was never pressed in this round, so it is refused because the round is over and not as
        // a held key.
        QVERIFY(!round.keyDown(cp("Ж"), ms + 5100, false));
        QVERIFY(!round.tick(ms + 100000));
        QCOMPARE(int(round.answers().size()), expected);
    }
};

TRAINING_TEST_CLASS(ReactionTests);
#include "ReactionTests.moc"
