// The recognition drill's windows driven through their hooks: a fake send that records each item
// it is asked for and moves a virtual clock by the item's length (running a scripted action
// halfway, as the learner's keys or a close would run nested inside the real one), key events
// carrying their own times, and the round handed to roundEnded.

#include "ReactionTests.h"
#include "WindowTestRun.h"

#include "platform/Codec1251.h"
#include "platform/testing/VirtualClock.h"
#include "ui/ReactionResultWindow.h"
#include "ui/ReactionWindow.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QScatterSeries>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using reaction::ReactionWindow;
using reaction::Source;

// Test data travels as QVariant, which is how wordsAndCalls_data can have a Source column.
Q_DECLARE_METATYPE(reaction::Source)

namespace {

constexpr double SoundMs = 1000;    // every item sounds this long on the virtual clock
// With the clock at 1300 ms, a key delivered on time is stamped 5001300. The large offset makes a
// test fail if a stamp is compared with the clock without first being put on the same base.
constexpr double StampBaseMs = 5e6; // the key events' own time base, ahead of the clock's
constexpr double KeyGapMs = 60;     // between the keys of a word typed
// Read from the default settings, so that the waits and the expected durations follow a change of
// the default.
const double PauseMs = training::ReactionSettings{}.pauseAfterMissMs; // after a miss

// Items go to and from the hooks as Windows-1251 bytes, while labels and records hold QString, so
// the tests convert at this border.
std::string cp(const QString &text)
{
    return platform::toWindows1251(text);
}

// A recognition window on a virtual clock, its hooks answered from the fields.
class Fixture
{
public:
    // The hooks capture this and the clock's address, so a Fixture has to stay where it was built
    // and must not be moved.
    Fixture()
    {
        reaction::ReactionHooks hooks;
        // Returns the time the item ended, which is what reactions are measured from: an item
        // begun at 0 ends at 1000, and a key at 1300 is a reaction of 300 ms.
        hooks.send = [this](const std::string &item) {
            sent.push_back(item);
            // Taken before the action runs, and counted from 1, so during[1] belongs to the first
            // sending.
            const int sending = int(sent.size());
            clock.advance(SoundMs / 2);
            if (const auto action = during.find(sending); action != during.end())
                action->second();
            // Asked after the action, since that is what may close the window or press Stop. A cut
            // sending returns at its half, 500 ms in, and the second half is not added to the
            // clock.
            if (window->sendingCut()) {
                ++cutShort;
                return clock.nowMs();
            }
            clock.advance(SoundMs / 2);
            return clock.nowMs();
        };
        // The list is built afresh from pools at each call, so a test may change pools after the
        // window exists, as long as it does so before start().
        hooks.pool = [this](Source source) {
            asked.push_back(source);
            std::vector<training::ReactionCandidate> candidates;
            for (const QString &item : pools[source])
                candidates.push_back({cp(item), 1});
            return candidates;
        };
        hooks.sources = {Source::Signs, Source::Words, Source::Calls};
        hooks.clock = &clock;
        // The round is kept before the error is thrown, so a test can look at it even when the
        // saving is made to fail.
        hooks.roundEnded = [this](const record::ReactionRound &round) {
            rounds.push_back(round);
            if (!recordError.empty())
                throw record::Error(recordError);
        };
        hooks.dotMs = [] { return 60; };
        // Read when the window asks, not when the hooks are made, so a test can set latin after
        // construction.
        hooks.latin = [this] { return latin; };
        window = std::make_unique<ReactionWindow>(std::move(hooks));
        window->show();
    }

    // Works the window as a learner would: sets the boxes, clicks Start, then lets the queued
    // sending run. With a filled pool the first item has sounded, or been cut short, by the time
    // this returns.
    void start(int items, Source source = Source::Signs)
    {
        window->itemsBox->setValue(items);
        // The box is searched by the Source number kept as item data, so the order of the entries
        // and their wording do not matter here.
        window->sourceBox->setCurrentIndex(window->sourceBox->findData(int(source)));
        QTest::mouseClick(window->startButton, Qt::LeftButton);
        settle();
    }
    // Runs what the window queued: the next sending.
    static void settle()
    {
        // Handling one event can queue another: an item answered while it sounds is followed by
        // the next sending. The passes repeat to carry such a chain to its end. No event loop runs
        // here, so tests call tick() by hand.
        for (int i = 0; i < 4; ++i)
            QCoreApplication::sendPostedEvents();
    }
    // The item sent last, whether or not it is answered yet. At least one sending must have
    // happened, as back() on an empty vector is undefined.
    QString now() const { return platform::fromWindows1251(sent.back()); }
    // A key typing text goes down now, stamped lateMs before it is delivered.
    void press(const QString &text, double lateMs = 0, bool autoRepeat = false) const
    {
        key(QEvent::KeyPress, text, lateMs, autoRepeat);
    }
    void release(const QString &text) const { key(QEvent::KeyRelease, text, 0, false); }
    // The release is stamped with the present time even when the press is late, so the key goes
    // down before it comes up. Without the release the key would count as held for the next item.
    void click(const QString &text, double lateMs = 0) const
    {
        press(text, lateMs);
        release(text);
    }
    // Gives -1 when the window holds no round, to tell that from a round with nothing answered
    // yet.
    int answered() const { return window->round() ? int(window->round()->answers().size()) : -1; }

    platform::testing::VirtualClock clock;
    // Words and calls have a single entry, so a test knows which item will be sent; signs have
    // three, so the next item can differ from the last.
    std::map<Source, QStringList> pools{
        {Source::Signs, {"Ж", "Б", "Ш"}}, {Source::Words, {"МИР"}}, {Source::Calls, {"UA3ABC"}}};
    std::vector<Source> asked; // the sources the pool was asked for
    std::vector<std::string> sent;
    std::map<int, std::function<void()>> during; // by sending, 1 first: run while it sounds
    int cutShort = 0;
    std::vector<record::ReactionRound> rounds; // as handed to roundEnded
    std::string recordError;                   // roundEnded throws it when set
    bool latin = false;                        // the latin hook's answer
    // Declared last and so destroyed first: its hooks reach into the fields above, which must
    // outlive it.
    std::unique_ptr<ReactionWindow> window;

private:
    // Text must not be empty, as front() is taken. Small and capital letters give the same key
    // code and differ in the event's text alone.
    void key(QEvent::Type type, const QString &text, double lateMs, bool autoRepeat) const
    {
        const int code = text == u"\r"   ? int(Qt::Key_Return)
                         : text == u"\b" ? int(Qt::Key_Backspace)
                                         : int(text.toUpper().front().unicode());
        QKeyEvent event(type, code, Qt::NoModifier, text, autoRepeat);
        // The lateness is taken off the stamp, not off the clock: at 2000 ms a key 150 ms late is
        // stamped 5001850, while the window handles it at 2000.
        event.setTimestamp(std::uint64_t(clock.nowMs() - lateMs + StampBaseMs));
        // Delivered at once, so the window has dealt with the key when this returns. The next
        // sending stays queued until settle().
        QApplication::sendEvent(window.get(), &event);
    }
};

// Whether a label the window shows, but for the rules, holds the text.
bool shows(const ReactionWindow &window, const QString &text)
{
    // Labels at any depth are looked at, hidden ones too, since visibility is not asked. The rules
    // are left out because their fixed text may well contain a single letter of the pool. The
    // search minds case, so a small ж does not match Ж.
    for (const QLabel *label : window.findChildren<QLabel *>()) {
        if (label != window.rulesLabel && label->text().contains(text))
            return true;
    }
    return window.windowTitle().contains(text);
}

// Line and scatter series share the base QXYSeries, so one lookup serves both. A name not found
// gives an empty list, which the size checks of the caller then catch.
QList<QPointF> pointsOf(const QChart *chart, const QString &name)
{
    for (QAbstractSeries *series : chart->series()) {
        if (series->name() == name) {
            if (auto *points = qobject_cast<QXYSeries *>(series))
                return points->points();
        }
    }
    return {};
}

} // namespace

void ReactionWindowTests::roundOfSigns_data()
{
    QTest::addColumn<double>("limitSeconds");
    // One answer an item: "right 300" (its key 300 ms after its end), "right 400 late 150" (the
    // key's event reaching the window 150 ms after its own time), "wrong 250", "miss", "early"
    // (its key while it sounds).
    QTest::addColumn<QStringList>("script");
    // The next three columns hold one entry for each step of the script. A miss has the limit as
    // its reaction.
    QTest::addColumn<QList<double>>("reactions");
    QTest::addColumn<QList<bool>>("correct");
    QTest::addColumn<QList<bool>>("missed");
    QTest::addColumn<double>("meanMs");
    QTest::addColumn<double>("medianMs");
    // Time from the start of the round to its last decision: the sounding items, the waits for
    // keys and the pause after a miss.
    QTest::addColumn<qint64>("durationMs");
    QTest::addColumn<QStringList>("verdicts");

    // The mean is (300 + 400 + 800) / 3 = 500 and the median 400. The late key counts 400 as a
    // reaction but 550 in the duration, since the round went on until the key was delivered.
    QTest::newRow("right answers, one delivered late: the key's own time counts")
        << 2.0 << QStringList{"right 300", "right 400 late 150", "right 800"}
        << QList<double>{300, 400, 800} << QList<bool>{true, true, true}
        << QList<bool>{false, false, false} << 500.0 << 400.0 << qint64(3000 + 300 + 550 + 800)
        << QStringList{"✓ верно", "✓ верно", "✓ верно"};
    // Two right answers remain, 300 and 500, so both mean and median are 400. The pause enters the
    // duration once: a miss brings it, a wrong key does not.
    QTest::newRow("a wrong key and a miss count against the accuracy, not the times")
        << 2.0 << QStringList{"right 300", "wrong 250", "miss", "right 500"}
        << QList<double>{300, 250, 2000, 500} << QList<bool>{true, false, false, true}
        << QList<bool>{false, false, true, false} << 400.0 << 400.0
        << qint64(4000 + 300 + 250 + 2000 + PauseMs + 500)
        << QStringList{"✓ верно", "✗ неверно: нажато Ы", "✗ нет ответа", "✓ верно"};
    // The early key counts as 0 in the mean, (300 + 0 + 600) / 3 = 300, and adds nothing to the
    // duration. The item still sounds to its end, hence the full 3000.
    QTest::newRow("a key while the item sounds: taken at 0 once it has sounded")
        << 2.0 << QStringList{"right 300", "early", "right 600"} << QList<double>{300, 0, 600}
        << QList<bool>{true, true, true} << QList<bool>{false, false, false} << 300.0 << 300.0
        << qint64(3000 + 300 + 600) << QStringList{"✓ верно", "✓ верно (раньше конца)", "✓ верно"};
    // The miss is recorded at the limit, 3000, but the round ends at the tick that finds it, 1 ms
    // later, so the duration has 3001.
    QTest::newRow("a limit of 3 s: 2.5 s is an answer, the miss comes at 3 s")
        << 3.0 << QStringList{"right 2500", "miss"} << QList<double>{2500, 3000}
        << QList<bool>{true, false} << QList<bool>{false, true} << 2500.0 << 2500.0
        << qint64(2000 + 2500 + 3001) << QStringList{"✓ верно", "✗ нет ответа"};
}

// Plays the script step by step, checking the labels after each, and then compares the round
// handed to roundEnded with the expected columns.
void ReactionWindowTests::roundOfSigns()
{
    QFETCH(double, limitSeconds);
    QFETCH(QStringList, script);
    QFETCH(QList<double>, reactions);
    QFETCH(QList<bool>, correct);
    QFETCH(QList<bool>, missed);
    QFETCH(double, meanMs);
    QFETCH(double, medianMs);
    QFETCH(qint64, durationMs);
    QFETCH(QStringList, verdicts);

    Fixture f;
    // Early keys have to be laid down before the start, because they are pressed from inside the
    // send hook. Script index i is sending i + 1.
    for (qsizetype i = 0; i < script.size(); ++i) {
        if (script[i] == u"early")
            f.during[int(i) + 1] = [&f] { f.click(f.now()); };
    }
    f.window->limitBox->setValue(limitSeconds);
    f.start(int(script.size()));
    QVERIFY(f.window->running());
    QVERIFY(!f.window->startButton->isEnabled());
    // One request to the pool serves the start of the round.
    QCOMPARE(f.asked, std::vector<Source>{Source::Signs});
    for (qsizetype i = 0; i < script.size(); ++i) {
        // An item answered while it sounded has its next one sent already.
        QCOMPARE(int(f.sent.size()), int(i) + (script[i] == u"early" ? 2 : 1));
        // The label follows the item being waited for. In the script with an early answer, step 1
        // already finds two answers and reads 3 of 3.
        QCOMPARE(f.window->progressLabel->text(),
                 QStringLiteral("Задание %1 из %2").arg(f.answered() + 1).arg(script.size()));
        const QStringList step = script[i].split(u' ');
        // Looked up by index, as now() would give the following item when this one was answered
        // while it sounded.
        const QString sent = platform::fromWindows1251(f.sent[std::size_t(i)]);
        if (step[0] == u"miss") {
            // The limit itself still belongs to the learner: a tick at exactly 2000 ms decides
            // nothing, one at 2001 makes it a miss.
            f.clock.advance(limitSeconds * 1000);
            f.window->tick();
            QCOMPARE(f.answered(), int(i));
            f.clock.advance(1);
            f.window->tick();
            // A miss on the last item ends the round, so there is no pause to check.
            if (i + 1 < script.size()) {
                // The next item waits out the pause; a late key in it answers nothing.
                f.settle();
                QCOMPARE(int(f.sent.size()), int(i) + 1);
                QVERIFY2(f.window->noteLabel->text().startsWith(QStringLiteral("Пауза")),
                         qPrintable(f.window->noteLabel->text()));
                f.click(sent);
                // The pause runs from the limit, not from the tick that found the miss. That tick
                // came at limit + 1, so this advance reaches 1 ms before the pause's end, where
                // nothing may be sent, and the next 1 ms completes it.
                f.clock.advance(PauseMs - 2);
                f.window->tick();
                f.settle();
                QCOMPARE(int(f.sent.size()), int(i) + 1);
                QCOMPARE(f.answered(), int(i) + 1);
                f.clock.advance(1);
                f.window->tick();
            }
        } else if (step[0] != u"early") {
            // "right 400 late 150" splits into four parts, the last being the lateness; the
            // shorter steps have none.
            const double late = step.size() > 3 ? step[3].toDouble() : 0;
            f.clock.advance(step[1].toDouble() + late);
            // Ы is not in the pool of signs, so it is wrong for whichever item was sent.
            f.click(step[0] == u"right" ? sent : QStringLiteral("Ы"), late);
        }
        f.settle();
        // The last item decided: this one, or the next when that was answered as it sounded.
        const int done = f.window->running() ? f.answered() : int(script.size());
        QVERIFY2(f.window->verdictLabel->text().contains(verdicts[done - 1]),
                 qPrintable(f.window->verdictLabel->text()));
        QCOMPARE(f.window->itemLabel->text(),
                 platform::fromWindows1251(f.sent[std::size_t(done - 1)]));
        // A miss shows a dash, though its record holds the limit as the reaction.
        QCOMPARE(f.window->reactionLabel->text(),
                 missed[done - 1] ? QStringLiteral("Реакция: —")
                                  : QStringLiteral("Реакция: %1 мс").arg(reactions[done - 1]));
    }
    // No item was sent beyond the number asked for.
    QCOMPARE(int(f.sent.size()), int(script.size()));
    QVERIFY(!f.window->running());
    QVERIFY(f.window->startButton->isEnabled());

    QCOMPARE(int(f.rounds.size()), 1);
    // What follows checks the record itself, which must hold by value what the labels showed in
    // passing.
    const record::ReactionRound &round = f.rounds.front();
    QVERIFY(round.finished);
    QVERIFY(round.started.isValid());
    QCOMPARE(round.started.timeSpec(), Qt::UTC);
    QCOMPARE(round.source, QStringLiteral("signs"));
    QVERIFY(!round.latin);
    QCOMPARE(round.dotMs, 60);
    QCOMPARE(round.limitMs, limitSeconds * 1000);
    QCOMPARE(round.itemCount, int(script.size()));
    QCOMPARE(round.itemsRight, int(correct.count(true)));
    QCOMPARE(round.meanMs, meanMs);
    QCOMPARE(round.medianMs, medianMs);
    QCOMPARE(round.durationMs, std::int64_t(durationMs));
    QCOMPARE(int(round.items.size()), int(script.size()));
    for (qsizetype i = 0; i < script.size(); ++i) {
        const record::ReactionItem &item = round.items[std::size_t(i)];
        QCOMPARE(item.sent, platform::fromWindows1251(f.sent[std::size_t(i)]));
        QCOMPARE(item.correct, correct[i]);
        QCOMPARE(item.missed, missed[i]);
        // Wrong answers and misses keep their times in the items, here 250 and 2000, although the
        // mean and the median leave them out.
        QCOMPARE(item.reactionMs, reactions[i]);
        // A miss has no key to record; a right answer records the item and a wrong one the key
        // that was pressed.
        QCOMPARE(item.pressed, missed[i]    ? QString()
                               : correct[i] ? item.sent
                                            : QStringLiteral("Ы"));
    }
    QVERIFY(f.window->resultWindow());
    QVERIFY(f.window->resultWindow()->isVisible());
}

void ReactionWindowTests::repeatedAndHeldKeys_data()
{
    // Steps on a round of signs, each with the answers counted after it: "press now:1" (the key
    // of the item sounding last goes down), "press first:1" (the first item's key), "repeat
    // now:0" (an autorepeat of it), "release first:1".
    QTest::addColumn<QStringList>("steps");
    // Read when a step list reaches a second answer. The first row stops at one, so its value
    // there has no effect.
    QTest::addColumn<bool>("secondRight"); // how the second item was answered, when it was

    QTest::newRow("an autorepeat answers nothing; the key pressed afresh does")
        << QStringList{"repeat now:0", "release now:0", "press now:1"} << true;
    // The second item differs from the first, so pressing the first item's key afresh does answer
    // it, but wrongly. The plain press before the release shows that the held key is recognised
    // even without the autorepeat mark.
    QTest::newRow("the last item's key, still held, answers nothing till it is let go")
        << QStringList{"press now:1", "press first:1", "repeat first:1", "release first:1",
                       "press first:2"}
        << false;
}

void ReactionWindowTests::repeatedAndHeldKeys()
{
    QFETCH(QStringList, steps);
    QFETCH(bool, secondRight);

    Fixture f;
    f.start(3);
    for (const QString &step : steps) {
        // "press now:1" becomes press, now and 1: the action, the key and the answers expected
        // after it.
        const QStringList parts = step.split(QRegularExpression(QStringLiteral("[ :]")));
        const QString text =
            parts[1] == u"first" ? platform::fromWindows1251(f.sent.front()) : f.now();
        f.clock.advance(200);
        if (parts[0] == u"release")
            f.release(text);
        else
            f.press(text, 0, parts[0] == u"repeat");
        // Lets the next item sound after an answer, so that a following "now" means the new item.
        f.settle();
        QVERIFY2(f.answered() == parts[2].toInt(), qPrintable(step));
    }
    if (f.answered() >= 2)
        QCOMPARE(f.window->round()->answers()[1].right, secondRight);
}

// A shifted sign whose Shift is let go first comes up as its unshifted key ("?" as "/", the
// same key on the keyboard): it is still the key that went down, and each next press answers.
void ReactionWindowTests::aShiftedSignLetGoAfterShift()
{
    Fixture f;
    // With one sign in the pool the same key answers three times running, so a release that went
    // unnoticed would block the second press.
    f.pools[Source::Signs] = {"?"};
    f.start(3);
    constexpr quint32 ScanCode = 61; // the key of "/" and "?"
    for (int i = 0; i < 3; ++i) {
        f.clock.advance(300);
        const auto stamp = std::uint64_t(f.clock.nowMs() + StampBaseMs);
        // The scan code is what ties the two events together: key code, modifier and text all
        // differ between press and release.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Question, Qt::ShiftModifier, ScanCode, 0x3f, 1,
                        QStringLiteral("?"));
        press.setTimestamp(stamp);
        QApplication::sendEvent(f.window.get(), &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Slash, Qt::NoModifier, ScanCode, 0x2f, 0,
                          QStringLiteral("/"));
        // The release is 80 ms later by its own stamp alone; the clock stands still, so the next
        // item starts at the time of the press.
        release.setTimestamp(stamp + 80);
        QApplication::sendEvent(f.window.get(), &release);
        f.settle();
    }
    // The round ends after three answers, so its being here shows that no press was taken for a
    // key still held.
    QCOMPARE(int(f.rounds.size()), 1);
    QCOMPARE(int(f.rounds.front().items.size()), 3);
    for (const record::ReactionItem &item : f.rounds.front().items) {
        QVERIFY(item.correct);
        QCOMPARE(item.reactionMs, 300.0);
    }
}

// A key pressed while the window's first item sounds reaches it only once the item has sounded,
// the events held back meanwhile; its own time still says it came before the end: early. The
// keys' time base is known from the click that started the round.
void ReactionWindowTests::aFirstKeyHeldBackIsStillEarly()
{
    Fixture f;
    f.window->itemsBox->setValue(1);
    const QPointF inside(5, 5);
    // The events are made by hand because the click needs a stamp on the same base as the keys.
    // From that stamp and the clock the window can tell how far apart the two are before a first
    // key arrives.
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent click(type, inside, f.window->startButton->mapToGlobal(inside), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        click.setTimestamp(std::uint64_t(f.clock.nowMs() + StampBaseMs));
        QApplication::sendEvent(f.window->startButton, &click);
    }
    f.settle();
    QCOMPARE(int(f.sent.size()), 1);
    // The item ended at 1000 ms on its own scale and the key is stamped 250 ms before that, at
    // 750, though delivered after the end.
    f.click(f.now(), SoundMs / 4); // pressed three quarters into the item
    f.settle();
    QCOMPARE(int(f.rounds.size()), 1);
    // An early key counts as 0, not as a negative time.
    QCOMPARE(f.rounds.front().items.front().reactionMs, 0.0);
    QVERIFY2(f.window->verdictLabel->text().contains(QStringLiteral("раньше конца")),
             qPrintable(f.window->verdictLabel->text()));
}

void ReactionWindowTests::wordsAndCalls_data()
{
    QTest::addColumn<Source>("source");
    QTest::addColumn<QString>("typed"); // "\b": Backspace
    QTest::addColumn<double>("firstKeyMs");
    QTest::addColumn<bool>("right");
    QTest::addColumn<QString>("pressed");
    QTest::addColumn<QString>("key");

    // The pool holds МИР: case does not matter for being right, but the record keeps the letters
    // as typed.
    QTest::newRow("a word in small letters: the reaction to its first key")
        << Source::Words << "мир" << 350.0 << true << "мир"
        << "words";
    // Backspace takes away the X, leaving UA3A, and the rest completes the call. The record holds
    // the final text without the slip.
    QTest::newRow("a call with a slip put right with Backspace")
        << Source::Calls << "UA3AX\bBC" << 500.0 << true << "UA3ABC"
        << "calls";
    QTest::newRow("a call a sign short") << Source::Calls << "UA3AB" << 700.0 << false << "UA3AB"
                                         << "calls";
}

void ReactionWindowTests::wordsAndCalls()
{
    QFETCH(Source, source);
    QFETCH(QString, typed);
    QFETCH(double, firstKeyMs);
    QFETCH(bool, right);
    QFETCH(QString, pressed);
    QFETCH(QString, key);

    Fixture f;
    // Set after the window was built, so the round's latin flag has to come from asking the hook
    // later on.
    f.latin = source == Source::Calls;
    QStringList offered;
    for (int i = 0; i < f.window->sourceBox->count(); ++i)
        offered << f.window->sourceBox->itemText(i);
    // The sources appear in the order the hook lists them.
    QCOMPARE(offered, (QStringList{"знаки", "слова", "позывные"}));
    f.start(1, source);
    QCOMPARE(f.asked, std::vector<Source>{source});
    f.clock.advance(firstKeyMs);
    for (const QChar c : typed) {
        f.click(QString(c));
        f.clock.advance(KeyGapMs);
    }
    // Even a complete, correct text is not an answer until Return is pressed, unlike a sign, which
    // its key answers at once.
    QCOMPARE(f.answered(), 0);
    QCOMPARE(f.window->typedLabel->text(), QStringLiteral("Набрано: %1").arg(pressed));
    // A wait longer than the limit misses nothing once typing began.
    f.clock.advance(5000);
    // The limit applies to the wait for the first key; from then on the learner may take as long
    // as needed.
    f.window->tick();
    QCOMPARE(f.answered(), 0);
    f.click(QStringLiteral("\r"));
    f.settle();

    QVERIFY(!f.window->running());
    QCOMPARE(int(f.rounds.size()), 1);
    const record::ReactionRound &round = f.rounds.front();
    QCOMPARE(round.source, key);
    QCOMPARE(round.latin, f.latin);
    QCOMPARE(int(round.items.size()), 1);
    QCOMPARE(round.items[0].correct, right);
    QCOMPARE(round.items[0].pressed, pressed);
    // Measured to the first key, not to Return: for мир that is 350 ms, though Return came at 350
    // + 3 * 60 + 5000 = 5530.
    QCOMPARE(round.items[0].reactionMs, firstKeyMs);
}

void ReactionWindowTests::theItemIsNeverShownBeforeItIsAnswered()
{
    Fixture f;
    // Two signs in the pool and no sign twice running make the second item the other one, so a
    // label still showing the first cannot be mistaken for it.
    f.pools[Source::Signs] = {"Ж", "Щ"};
    // Starts as true, so the test also fails if the second item never sounds and the check inside
    // it does not run.
    bool shownWhileSounding = true;
    f.during[2] = [&] { shownWhileSounding = shows(*f.window, f.now()); };
    f.start(3);
    QVERIFY(!shows(*f.window, f.now()));
    f.clock.advance(300);
    // Kept before the click, because settling sends the next item and now() moves on to it.
    const QString first = f.now();
    f.click(first);
    f.settle();
    QVERIFY(!shownWhileSounding);
    QCOMPARE(f.window->itemLabel->text(), first);
    // The second item differs from the first, and is not shown while it waits.
    QVERIFY(f.now() != first);
    QVERIFY(!shows(*f.window, f.now()));
}

void ReactionWindowTests::emptyPoolStartsNothing()
{
    Fixture f;
    // The source is still offered in the box; its pool merely comes back empty, and the window
    // must say so instead of starting.
    f.pools[Source::Words] = {};
    f.start(5, Source::Words);
    QVERIFY(!f.window->running());
    QVERIFY(f.sent.empty());
    QVERIFY(f.rounds.empty());
    QVERIFY(f.window->noteLabel->text().contains(QStringLiteral("Узнавать нечего")));
}

void ReactionWindowTests::closingMidRound_data()
{
    QTest::addColumn<int>("answered");
    QTest::addColumn<bool>("whileSounding");

    QTest::newRow("before any answer: no round handed on") << 0 << false;
    QTest::newRow("while the first item sounds: no round handed on") << 0 << true;
    QTest::newRow("after two answers: an unfinished round of two") << 2 << false;
    QTest::newRow("while the third sounds: cut short, a round of two") << 2 << true;
}

void ReactionWindowTests::closingMidRound()
{
    QFETCH(int, answered);
    QFETCH(bool, whileSounding);

    Fixture f;
    // Closes the window from inside the sending that follows the last answer: the first when
    // nothing is answered, the third after two answers.
    if (whileSounding)
        f.during[answered + 1] = [&f] { f.window->close(); };
    f.start(5);
    for (int i = 0; i < answered; ++i) {
        f.clock.advance(400);
        f.click(f.now());
        f.settle();
    }
    if (!whileSounding)
        f.window->close();
    // Gives a sending still queued the chance to run, so the count below proves that closing
    // dropped it.
    f.settle();

    QVERIFY(!f.window->running());
    QCOMPARE(f.cutShort, whileSounding ? 1 : 0);
    QCOMPARE(int(f.sent.size()), answered + 1);
    QCOMPARE(int(f.rounds.size()), answered > 0 ? 1 : 0);
    if (answered > 0) {
        const record::ReactionRound &round = f.rounds.front();
        QVERIFY(!round.finished);
        QCOMPARE(int(round.items.size()), answered);
        // The count is what was answered, 2, not the 5 that were asked for.
        QCOMPARE(round.itemCount, answered);
        QCOMPARE(round.meanMs, 400.0);
    }
    // Closing hands on the round without showing a result, whereas Stop shows one.
    QVERIFY(!f.window->resultWindow());
}

void ReactionWindowTests::stopEndsTheRoundAndShowsIt()
{
    Fixture f;
    f.recordError = "база занята";
    // Stop is pressed halfway through the third item, so two answers stand and the third sending
    // is cut.
    f.during[3] = [&f] { QTest::mouseClick(f.window->stopButton, Qt::LeftButton); };
    f.start(10);
    for (int i = 0; i < 2; ++i) {
        f.clock.advance(500);
        f.click(f.now());
        f.settle();
    }
    QVERIFY(!f.window->running());
    QCOMPARE(f.cutShort, 1);
    QCOMPARE(int(f.rounds.size()), 1);
    QVERIFY(!f.rounds.front().finished);
    // The result has to appear even though roundEnded threw: the learner still sees the round,
    // with the error in the note.
    reaction::ReactionResultWindow *result = f.window->resultWindow();
    QVERIFY(result);
    QVERIFY(result->isVisible());
    QVERIFY(result->leftLabel->isVisibleTo(result));
    QCOMPARE(result->leftLabel->text(),
             QStringLiteral("Раунд остановлен после 2-го задания из 10."));
    QVERIFY(result->recordNote->isVisibleTo(result));
    QCOMPARE(result->recordNote->text(), QStringLiteral("Раунд не сохранён: база занята"));
    // A new round starts after it.
    f.recordError.clear();
    f.start(1);
    QVERIFY(f.window->running());
    // Three sendings of the stopped round and the first of the new one.
    QCOMPARE(int(f.sent.size()), 4);
}

void ReactionWindowTests::resultWindow_data()
{
    // The round's items, one a word: "Ж+300" right in 300 ms, "Б-200" wrong after 200 ms,
    // "Ш~" missed (at the 2 s limit).
    QTest::addColumn<QString>("items");
    QTest::addColumn<QString>("mean");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("goal");
    // Cells of a row joined by spaces: the sign, how often it was sent, how often it was right,
    // then the mean and the median of its right answers.
    QTest::addColumn<QStringList>("rows"); // as shown, slowest first, ties in sign order
    QTest::addColumn<QList<int>>("slowRows");
    QTest::addColumn<int>("rightMarks");

    // The right times 300, 500 and 1200 give a mean of 666.7, shown as 667, and a median of 500. Ш
    // was never right and comes before Б with its 1200; Ж averages (300 + 500) / 2 = 400 and stays
    // unmarked.
    QTest::newRow("one sign slow and one never right: both marked, first")
        << "Ж+300 Ж+500 Б-200 Ш~ Б+1200"
        << "Реакция: средняя 667 мс, медиана 500 мс"
        << "Верно 3 из 5 (60 %), без ответа 1. Предел 2 с. Время: 9 с."
        << "Не быстрее секунды (или ни разу верно): Ш, Б"
        << QStringList{"Ш 1 0 — —", "Б 2 1 1200 1200", "Ж 2 2 400 400"} << QList<int>{0, 1} << 3;
    // Б with 400 and Ж with (300 + 500) / 2 = 400 tie, so the order of the signs puts Б first.
    QTest::newRow("every sign under a second: the goal reached, nothing marked")
        << "Ж+300 Б+400 Ж+500"
        << "Реакция: средняя 400 мс, медиана 400 мс"
        << "Верно 3 из 3 (100 %), без ответа 0. Предел 2 с. Время: 9 с."
        << "Всё узнано быстрее секунды" << QStringList{"Б 1 1 400 400", "Ж 2 2 400 400"}
        << QList<int>{} << 3;
    // The goal is to be faster than a second, so 1000 ms itself falls on the slow side.
    QTest::newRow("a mean of exactly a second is marked")
        << "Ж+1000"
        << "Реакция: средняя 1000 мс, медиана 1000 мс"
        << "Верно 1 из 1 (100 %), без ответа 0. Предел 2 с. Время: 9 с."
        << "Не быстрее секунды (или ни разу верно): Ж" << QStringList{"Ж 1 1 1000 1000"}
        << QList<int>{0} << 1;
    // Without a right answer there is no mean to give, so a sentence takes its place and the table
    // shows dashes.
    QTest::newRow("nothing right")
        << "Ж~ Б-100"
        << "Верных ответов нет"
        << "Верно 0 из 2 (0 %), без ответа 1. Предел 2 с. Время: 9 с."
        << "Б, Ж" << QStringList{"Б 1 0 — —", "Ж 1 0 — —"} << QList<int>{0, 1} << 0;
}

void ReactionWindowTests::resultWindow()
{
    QFETCH(QString, items);
    QFETCH(QString, mean);
    QFETCH(QString, summary);
    QFETCH(QString, goal);
    QFETCH(QStringList, rows);
    QFETCH(QList<int>, slowRows);
    QFETCH(int, rightMarks);

    record::ReactionRound round;
    round.finished = true;
    round.source = QStringLiteral("signs");
    round.limitMs = 2000;
    round.durationMs = 9200;
    // The window takes the round and a summary of the answers separately. Both are built from the
    // same words, so the table and the chart describe the same items.
    std::vector<training::ReactionAnswer> answers;
    for (const QString &word : items.split(u' ')) {
        training::ReactionAnswer answer;
        answer.sent = cp(word.left(1));
        answer.right = word.at(1) == u'+';
        answer.missed = word.at(1) == u'~';
        // A "~" has no number after it, so the limit is put in, as a real round records a miss.
        answer.reactionMs = answer.missed ? 2000 : word.mid(2).toDouble();
        answers.push_back(answer);
        record::ReactionItem item;
        item.sent = word.left(1);
        item.correct = answer.right;
        item.missed = answer.missed;
        item.reactionMs = answer.reactionMs;
        round.items.push_back(item);
    }
    reaction::ReactionResultWindow window(nullptr);
    window.showRound(round, training::summarise(answers), int(round.items.size()), QString());

    QCOMPARE(window.meanLabel->text(), mean);
    QCOMPARE(window.summaryLabel->text(), summary);
    QVERIFY2(window.goalLabel->text().contains(goal), qPrintable(window.goalLabel->text()));
    // isVisibleTo asks whether the label would show along with its window, so the answer does not
    // depend on the window being on screen.
    QVERIFY(!window.leftLabel->isVisibleTo(&window));
    QVERIFY(!window.recordNote->isVisibleTo(&window));
    QCOMPARE(window.itemsTable->horizontalHeaderItem(0)->text(), QStringLiteral("Знак"));
    QStringList shown;
    for (int row = 0; row < window.itemsTable->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < window.itemsTable->columnCount(); ++column)
            cells << window.itemsTable->item(row, column)->text();
        shown << cells.join(u' ');
        // A marked row is known by a background brush, looked for in its first cell; an unmarked
        // cell has none.
        const bool marked = window.itemsTable->item(row, 0)->background().style() != Qt::NoBrush;
        QVERIFY2(marked == slowRows.contains(row), qPrintable(shown.back()));
    }
    QCOMPARE(shown, rows);

    const QChart *chart = window.chartView->chart();
    const QList<QPointF> right = pointsOf(chart, QStringLiteral("Верно"));
    const QList<QPointF> wrong = pointsOf(chart, QStringLiteral("Неверно или без ответа"));
    QCOMPARE(int(right.size()), rightMarks);
    // Together the two series hold one point for each item, none left out or drawn twice.
    QCOMPARE(int(right.size() + wrong.size()), int(round.items.size()));
    for (const QPointF &point : right + wrong) {
        // A point's x is the item's number in the round, counted from 1, hence the 1 taken off for
        // the index.
        const record::ReactionItem &item = round.items[std::size_t(point.x()) - 1];
        QCOMPARE(point.y(), item.reactionMs);
        QCOMPARE(right.contains(point), item.correct);
    }
    const QList<QPointF> goalLine = pointsOf(chart, QStringLiteral("1 секунда"));
    QCOMPARE(int(goalLine.size()), 2);
    QCOMPARE(goalLine[0].y(), 1000.0);
    QCOMPARE(goalLine[1].y(), 1000.0);
}

// With TIKTON_SHOT_WAIT_MS, each window stays up that long before its picture is taken, to be
// looked at on a real X server as well.
void ReactionWindowTests::screenshots()
{
    // Gives 0 when the variable is not set, so an ordinary run does not linger.
    const int waitMs = qEnvironmentVariableIntValue("TIKTON_SHOT_WAIT_MS");
    const QDir dir(QStringLiteral(TIKTON_SCREENSHOT_DIR));
    // Creates the directory with its parents, and also succeeds when it is there already.
    QVERIFY(dir.mkpath(QStringLiteral(".")));

    Fixture f;
    f.pools[Source::Signs] = {"Ж", "Б", "Ш", "Щ", "Ю", "Я", "Х", "Ц", "Э", "Ф"};
    f.start(30);
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    const auto answerItem = [&f](int i) {
        // Items 4, 13 and 22 are missed. The 2001 ms lie just past a limit of 2 s, and the second
        // tick comes after the pause, so that the next item is sent.
        if (i % 9 == 4) {
            f.clock.advance(2001);
            f.window->tick();
            f.clock.advance(PauseMs);
            f.window->tick();
        } else {
            // Times run from 350 to 932 ms. Щ gets 700 more, at least 1050 and at most 1632, so it
            // is slow enough to be marked yet within the limit.
            f.clock.advance(350 + 97 * (i % 7) + (f.now() == u"Щ" ? 700 : 0));
            // Items 5, 11, 17, 23 and 29 get a wrong key; none of them is among the missed ones.
            f.click(i % 6 == 5 ? QStringLiteral("Ы") : f.now());
        }
        f.settle();
    };
    // Stops at 12 of 30 to picture the window in the middle of a round, with the wrong answer to
    // item 11 as its last verdict.
    for (int i = 0; i < 12; ++i)
        answerItem(i);
    QTest::qWait(waitMs);
    SaveScreenshot(f.window.get(), dir, QStringLiteral("reaction-window.png"));
    // Finishing the remaining items ends the round, which is what opens the result window.
    for (int i = 12; i < 30; ++i)
        answerItem(i);
    reaction::ReactionResultWindow *result = f.window->resultWindow();
    QVERIFY(result);
    QVERIFY(QTest::qWaitForWindowExposed(result));
    QTest::qWait(waitMs);
    SaveScreenshot(result, dir, QStringLiteral("reaction-result.png"));
}
