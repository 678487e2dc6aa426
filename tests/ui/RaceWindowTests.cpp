// The callsign race's windows driven through their hooks: a fake send that records each call
// and speed it is asked for and moves a virtual clock by the call's length (running a scripted
// action halfway, as the learner's keys or a close would run nested inside the real one), the
// answers typed into the field, and the round handed to roundEnded.

#include "RaceTests.h"
#include "WindowTestRun.h"

#include "platform/testing/VirtualClock.h"
#include "ui/RaceResultWindow.h"
#include "ui/RaceWindow.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScatterSeries>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using race::RaceWindow;

namespace {

constexpr double SoundMs = 1000;  // every call sounds this long on the virtual clock
constexpr double ThinkMs = 400;   // the learner answers this long after it has sounded
// The window times an answer from the end of the last element, so an ordinary answer here takes
// 120 + 400 = 520 ms.
constexpr double ClosingMs = 120; // of those, the last sign's closing gap after its last element

struct Sending
{
    std::string call;
    double wpm = 0;
    double atMs = 0; // when the send hook was called
};

// A race window on a virtual clock, its hooks answered from the fields.
class Fixture
{
public:
    // The hooks capture this and read the fields when they are called, not when they are built. A
    // test can therefore set calls, during, top or recordError after construction, but the fixture
    // must stay at the address it was built at.
    Fixture()
    {
        race::RaceHooks hooks;
        hooks.send = [this](const std::string &call, double wpm) {
            // Recorded before the clock moves or an action runs, so a sending that is cut short or
            // throws still counts in sent.
            sent.push_back({call, wpm, clock.nowMs()});
            // Counted from 1 over the fixture's whole life: a second round goes on from the first
            // one's number, and an action in during does not run again.
            const int sending = int(sent.size());
            clock.advance(SoundMs / 2);
            if (const auto action = during.find(sending); action != during.end())
                action->second();
            // Asked only after the action, which is what may have closed the window or pressed
            // Stop. A cut sending returns 500 ms after it began, with no second half and no
            // closing gap taken off.
            if (window->sendingCut()) {
                ++cutShort;
                return clock.nowMs();
            }
            clock.advance(SoundMs / 2);
            // The time returned is the end of the last element, not of the gap after it: a call
            // sent at 0 leaves the clock at 1000 and returns 880.
            return clock.nowMs() - ClosingMs;
        };
        // Goes round the list, so with three calls the fourth draw is the first call again. The
        // list must not be empty, as the remainder by zero is undefined.
        hooks.nextCall = [this] { return calls.at(drawn++ % calls.size()); };
        hooks.clock = &clock;
        hooks.roundEnded = [this](const record::RaceRound &round) {
            // Kept before the error is thrown, so a test can look at the round even when recording
            // it fails.
            rounds.push_back(round);
            if (!recordError.empty())
                throw record::Error(recordError);
            return top ? top(round) : std::vector<record::RaceRound>{};
        };
        hooks.band = [this] { return band; };
        window = std::make_unique<RaceWindow>(std::move(hooks));
        window->show();
    }

    // Returns once the first call has sounded, so the clock is normally 1000 ms further on and the
    // window waits for an answer. An action set in during for that sending has already run by
    // then.
    void start(double wpm, int roundCalls)
    {
        window->setStartWpm(wpm);
        window->callsBox->setValue(roundCalls);
        QTest::mouseClick(window->startButton, Qt::LeftButton);
        settle();
    }
    // Runs what the window queued: the next sending.
    static void settle()
    {
        // Only posted events are delivered, no timers or window system input, so the round moves
        // on without real time passing. The send hook runs inside this loop, and with it a whole
        // call on the virtual clock.
        for (int i = 0; i < 4; ++i)
            QCoreApplication::sendPostedEvents();
    }
    // Each character as a key's press and release carrying it (QTest's own clicks take ASCII only).
    void type(const QString &text) const
    {
        // The events go straight to the field, so typing does not depend on which widget has the
        // focus.
        for (const QChar c : text) {
            for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
                QKeyEvent key(type, Qt::Key_unknown, Qt::NoModifier, QString(c));
                QApplication::sendEvent(window->answerField, &key);
            }
        }
    }
    void enter() const { QTest::keyClick(window->answerField, Qt::Key_Return); }
    // The learner thinks, types and presses Enter; the next call sounds.
    void answer(const QString &text)
    {
        // The clock moves before the keys, so the Enter falls exactly ThinkMs after the sounding
        // ended. Typing itself takes no virtual time.
        clock.advance(ThinkMs);
        type(text);
        enter();
        settle();
    }

    platform::testing::VirtualClock clock;
    std::vector<std::string> calls{"UA3ABC", "DL1XY", "W1AW"};
    std::size_t drawn = 0;
    std::vector<Sending> sent;
    // An action runs inside the send hook, with the window's own sending still on the stack. It
    // may type, press buttons, close the window or throw.
    std::map<int, std::function<void()>> during; // by sending, 1 first: run while it sounds
    int cutShort = 0;                            // sendings that returned early
    std::vector<record::RaceRound> rounds;       // as handed to roundEnded
    std::function<std::vector<record::RaceRound>(const record::RaceRound &)> top;
    std::string recordError; // roundEnded throws it when set
    std::optional<record::BandConditions> band = record::BandConditions{6, 500, 10, 4, 1, 12};
    // Declared last so that it is destroyed first, while the clock and the fields its hooks use
    // still exist.
    std::unique_ptr<RaceWindow> window;
};

// Speeds come from repeated multiplying and dividing by 1.04, so a step down and back up need not
// give exactly 20 again. The tolerance is absolute, which suits the speeds and milliseconds
// compared here.
bool near(double a, double b)
{
    return std::abs(a - b) < 1e-9;
}

// Whether any text the window shows holds the call.
bool shows(const RaceWindow &window, const QString &call)
{
    if (window.windowTitle().contains(call) || window.answerField->text().contains(call))
        return true;
    // Finds labels at any depth and hidden ones too, so a call put into a label that is not
    // visible at the moment also counts as shown.
    for (const QLabel *label : window.findChildren<QLabel *>()) {
        if (label->text().contains(call))
            return true;
    }
    return false;
}

// Gives an empty list when no scatter series has the name, so a missing series fails the
// comparison in the test instead of crashing it. A series of another type with the same name is
// passed over.
QList<QPointF> pointsOf(const QChart *chart, const QString &name)
{
    for (QAbstractSeries *series : chart->series()) {
        if (series->name() == name) {
            if (auto *scatter = qobject_cast<QScatterSeries *>(series))
                return scatter->points();
        }
    }
    return {};
}

// Makes a row for the top list. The id is taken from the score, so rows with different scores have
// different ids, and calls is left empty.
record::RaceRound listedRound(int score, const QDateTime &started)
{
    record::RaceRound round;
    round.id = score;
    round.started = started;
    round.finished = true;
    round.score = score;
    round.startWpm = 25;
    round.topWpm = 41.5;
    round.callsRight = 3;
    round.durationMs = 4200;
    return round;
}

} // namespace

void RaceWindowTests::roundOfRightAndWrongCalls_data()
{
    QTest::addColumn<double>("startWpm");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QList<double>>("speeds"); // each call's, as sent
    QTest::addColumn<QList<int>>("points");
    // The fastest call answered right, or 0 when none was.
    QTest::addColumn<double>("topWpm");
    // The speed after the last answer's step, at which no call was sent: 21.632 × 1.04 = 22.49728
    // in the first row.
    QTest::addColumn<double>("endWpm");
    // The text has a decimal comma and one decimal at most, and the word for points follows the
    // Russian number: 120 очков but 104 очка.
    QTest::addColumn<QStringList>("verdicts"); // shown after each answer

    // UA3ABC has 6 signs, DL1XY 5, W1AW 4; a step is 4 %.
    QTest::newRow("three right from 20: up 4 % a call")
        << 20.0 << QStringList{"UA3ABC", "DL1XY", "W1AW"} << QList<double>{20, 20.8, 21.632}
        << QList<int>{120, 104, 87} << 21.632 << 22.49728
        << QStringList{"✓ UA3ABC — верно, +120 очков (20 слов/мин)",
                       "✓ DL1XY — верно, +104 очка (20,8 слов/мин)",
                       "✓ W1AW — верно, +87 очков (21,6 слов/мин)"};
    // The miss takes 20 down to 20 / 1.04, about 19.23, where DL1XY earns 96.15, rounded to 96.
    // The next step returns to 20. The last one reaches 20.8, which counts as the end speed but
    // not as the top, since no call was answered at it.
    QTest::newRow("wrong, then right twice: down a step and back up")
        << 20.0 << QStringList{"UA3ABD", "DL1XY", "W1AW"} << QList<double>{20, 20 / 1.04, 20}
        << QList<int>{0, 96, 80} << 20.0 << 20.8
        << QStringList{"✗ передано UA3ABC, принято UA3ABD — неверно, 0 очков (20 слов/мин)",
                       "✓ DL1XY — верно, +96 очков (19,2 слов/мин)",
                       "✓ W1AW — верно, +80 очков (20 слов/мин)"};
    // A step up would give 83.2, but the speed is held at 80, so both calls are sent and scored at
    // 80: 80 × 6 = 480 and 80 × 5 = 400.
    QTest::newRow("right at the top speed: it stays at 80")
        << 80.0 << QStringList{"UA3ABC", "DL1XY"} << QList<double>{80, 80} << QList<int>{480, 400}
        << 80.0 << 80.0
        << QStringList{"✓ UA3ABC — верно, +480 очков (80 слов/мин)",
                       "✓ DL1XY — верно, +400 очков (80 слов/мин)"};
    // A step down would give about 7.69, but the speed is held at 8. With no right answer the top
    // speed stays 0 while the end speed is still 8.
    QTest::newRow("wrong at the lowest speed: it stays at 8, no top speed")
        << 8.0 << QStringList{"UA3AB", "DL1"} << QList<double>{8, 8} << QList<int>{0, 0} << 0.0
        << 8.0
        << QStringList{"✗ передано UA3ABC, принято UA3AB — неверно, 0 очков (8 слов/мин)",
                       "✗ передано DL1XY, принято DL1 — неверно, 0 очков (8 слов/мин)"};
}

// Plays a whole round from the row and checks it three times over: what the send hook was asked
// for, what roundEnded was handed, and what the windows show.
void RaceWindowTests::roundOfRightAndWrongCalls()
{
    QFETCH(double, startWpm);
    QFETCH(QStringList, answers);
    QFETCH(QList<double>, speeds);
    QFETCH(QList<int>, points);
    QFETCH(double, topWpm);
    QFETCH(double, endWpm);
    QFETCH(QStringList, verdicts);

    Fixture f;
    f.start(startWpm, int(answers.size()));
    QVERIFY(f.window->running());
    QVERIFY(!f.window->startButton->isEnabled());
    for (qsizetype i = 0; i < answers.size(); ++i) {
        f.answer(answers[i]);
        QVERIFY2(f.window->verdictLabel->text().contains(verdicts[i]),
                 qPrintable(f.window->verdictLabel->text()));
    }

    // One sending per answer: the last answer ends the round and must not send another call.
    QCOMPARE(int(f.sent.size()), int(answers.size()));
    for (qsizetype i = 0; i < answers.size(); ++i) {
        QCOMPARE(f.sent[std::size_t(i)].call, f.calls[std::size_t(i)]);
        QVERIFY2(near(f.sent[std::size_t(i)].wpm, speeds[i]), qPrintable(QString::number(i)));
    }
    QVERIFY(!f.window->running());
    QVERIFY(f.window->startButton->isEnabled());

    QCOMPARE(int(f.rounds.size()), 1);
    const record::RaceRound &round = f.rounds.front();
    QVERIFY(round.finished);
    QVERIFY(round.started.isValid());
    QCOMPARE(round.started.timeSpec(), Qt::UTC);
    QVERIFY(near(round.startWpm, startWpm));
    QVERIFY(near(round.topWpm, topWpm));
    QVERIFY(near(round.endWpm, endWpm));
    // From the first sending to the last Enter. Three answers give 3 × (1000 + 400) = 4200 ms.
    QCOMPARE(round.durationMs, std::int64_t(double(answers.size()) * (SoundMs + ThinkMs)));
    // The conditions the band hook gave must reach the round unchanged.
    QCOMPARE(round.band, f.band);
    QCOMPARE(int(round.calls.size()), int(answers.size()));
    int score = 0, right = 0;
    for (qsizetype i = 0; i < answers.size(); ++i) {
        const record::RaceCall &call = round.calls[std::size_t(i)];
        QCOMPARE(call.sent, QString::fromStdString(f.calls[std::size_t(i)]));
        QCOMPARE(call.typed, answers[i]);
        // A plain comparison is enough in this test because its rows type in Latin capitals
        // without blanks; other spellings are covered by answersAsTheCallIsRead.
        QCOMPARE(call.correct, call.sent == answers[i]);
        QCOMPARE(call.points, points[i]);
        QVERIFY(near(call.wpm, speeds[i]));
        QCOMPARE(call.replays, 0);
        // From the end of the call's last element, its closing gap included.
        QVERIFY(near(call.answerMs, ClosingMs + ThinkMs));
        score += points[i];
        right += call.correct ? 1 : 0;
    }
    QCOMPARE(round.score, score);
    QCOMPARE(round.callsRight, right);

    QVERIFY(f.window->resultWindow());
    QVERIFY(f.window->resultWindow()->isVisible());
    QCOMPARE(f.window->resultWindow()->scoreLabel->text(), QStringLiteral("Очки: %1").arg(score));
}

void RaceWindowTests::answersAsTheCallIsRead_data()
{
    QTest::addColumn<std::string>("call");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("right");
    QTest::addColumn<int>("points");

    QTest::newRow("lower case") << std::string("UA3ABC") << "ua3abc" << true << 120;
    // The twins are letters with the same Morse code, not the same look: У is sent as U, А as A, Б
    // as B and Ц as C.
    QTest::newRow("Cyrillic twins in capitals") << std::string("UA3ABC") << "УА3АБЦ" << true << 120;
    QTest::newRow("Cyrillic twins in lower case, Latin mixed in")
        << std::string("UA3ABC") << "уa3абц" << true << 120;
    QTest::newRow("blanks around and inside")
        << std::string("UA3ABC") << " UA 3 AB C " << true << 120;
    // The stroke makes eight signs, so 20 × 8 = 160. Leaving it out of the answer, as in the last
    // row, makes the answer wrong.
    QTest::newRow("a portable's stroke counted as a sign")
        << std::string("UA3ABC/P") << "ua3abc/p" << true << 160;
    QTest::newRow("one sign off") << std::string("UA3ABC") << "UA3ABD" << false << 0;
    QTest::newRow("the stroke left out") << std::string("UA3ABC/P") << "UA3ABCP" << false << 0;
}

void RaceWindowTests::answersAsTheCallIsRead()
{
    QFETCH(std::string, call);
    QFETCH(QString, typed);
    QFETCH(bool, right);
    QFETCH(int, points);

    Fixture f;
    // Set before the start, when the first call is drawn. With a round of one call, the single
    // answer also ends the round and hands it over.
    f.calls = {call};
    f.start(20, 1);
    f.answer(typed);
    QCOMPARE(int(f.rounds.size()), 1);
    const record::RaceCall &answered = f.rounds.front().calls.at(0);
    QCOMPARE(answered.correct, right);
    QCOMPARE(answered.points, points);
    // A right answer is kept in the form of the call, not as it was typed: " UA 3 AB C " is stored
    // as UA3ABC.
    if (right)
        QCOMPARE(answered.typed, QString::fromStdString(call));
    QCOMPARE(f.rounds.front().callsRight, right ? 1 : 0);
    // The speed steps as the answer counted.
    QVERIFY(near(f.rounds.front().endWpm, right ? 20.8 : 20 / 1.04));
}

// An Enter with nothing typed (a double Enter, say) does not answer the next call.
void RaceWindowTests::emptyEnterAnswersNothing()
{
    Fixture f;
    f.start(20, 2);
    f.enter();
    f.type(QStringLiteral("   "));
    f.enter();
    f.settle();
    // Neither the empty field nor the three blanks moved the round on: it is still at the first
    // call, with no second sending and a note asking for a callsign.
    QCOMPARE(f.window->race()->index(), 0);
    QCOMPARE(int(f.sent.size()), 1);
    QVERIFY(f.window->noteLabel->text().contains(QStringLiteral("Наберите позывной")));

    // The refused Enters must leave the round usable: a real answer is then taken as usual and the
    // second call is sent.
    f.answer(QStringLiteral("UA3ABC"));
    QCOMPARE(f.window->race()->index(), 1);
    QCOMPARE(int(f.sent.size()), 2);
}

// Both answers are given from inside the send hook, 500 ms into each call. The window has to hold
// each one until the hook returns, as taking it at once would start the next call on top of the
// one still sounding.
void RaceWindowTests::enterWhileTheCallSoundsIsTakenAfter()
{
    Fixture f;
    bool seenPending = false;
    f.during[1] = [&f, &seenPending] {
        f.type(QStringLiteral("UA3ABC"));
        f.enter();
        // Kept, not taken: the call has not sounded yet, and the field holds the answer given.
        seenPending = f.window->race()->index() == 0 && f.window->answerField->isReadOnly() &&
                      f.sent.size() == 1;
    };
    f.during[2] = [&f] {
        f.type(QStringLiteral("DL1XZ"));
        f.enter();
    };
    // This one start plays the whole round, because each held answer is taken as soon as its call
    // has sounded. The actions for both sendings must therefore be set before it.
    f.start(20, 2);
    QVERIFY(seenPending);
    // The second call was sent only after the first had sounded.
    QCOMPARE(int(f.sent.size()), 2);
    // No thinking time lies between the calls, so the second begins at 1000 ms, right where the
    // first ended.
    QVERIFY(near(f.sent[1].atMs, SoundMs));
    QVERIFY(near(f.sent[1].wpm, 20.8));

    QCOMPARE(int(f.rounds.size()), 1);
    const record::RaceRound &round = f.rounds.front();
    QCOMPARE(int(round.calls.size()), 2);
    QVERIFY(round.calls[0].correct);
    QVERIFY(!round.calls[1].correct);
    QCOMPARE(round.calls[1].typed, QStringLiteral("DL1XZ"));
    // Taken once each call had sounded, as given before its end: no time; the round lasted to
    // the last Enter, halfway through the second call.
    QVERIFY(near(round.calls[0].answerMs, 0));
    // The Enter came at 500 ms into the call and its last element ended at 880, so the difference
    // would be negative; the time is held at 0.
    QVERIFY(near(round.calls[1].answerMs, 0));
    // The second call begins at 1000 and its Enter comes at 1500. The half of the call that sounds
    // after that Enter is not counted.
    QCOMPARE(round.durationMs, std::int64_t(1.5 * SoundMs));
    QVERIFY(!f.window->answerField->isReadOnly());
}

void RaceWindowTests::theCallIsNeverShownBeforeItIsAnswered()
{
    Fixture f;
    f.calls = {"RA9XYZ", "OH2QRS"};
    // Starts as true so that the test fails if the action never runs.
    bool shownWhileSounding = true;
    f.during[1] = [&] { shownWhileSounding = shows(*f.window, QStringLiteral("RA9XYZ")); };
    f.start(20, 2);
    QVERIFY(!shownWhileSounding);
    QVERIFY(!shows(*f.window, QStringLiteral("RA9XYZ")));
    QCOMPARE(f.window->progressLabel->text(), QStringLiteral("Позывной 1 из 2"));

    f.answer(QStringLiteral("RA9XYQ"));
    // The verdict of the first, sent against typed; the second not yet.
    QVERIFY(f.window->verdictLabel->text().contains(QStringLiteral("RA9XYZ")));
    QVERIFY(f.window->verdictLabel->text().contains(QStringLiteral("RA9XYQ")));
    QVERIFY(!shows(*f.window, QStringLiteral("OH2QRS")));
    QCOMPARE(f.window->progressLabel->text(), QStringLiteral("Позывной 2 из 2"));
    // The wrong answer has already lowered the speed for the second call: 20 / 1.04 is about
    // 19.23, shown as 19,2.
    QCOMPARE(f.window->speedLabel->text(), QStringLiteral("19,2 слов/мин"));
}

// The points are divided by one more than the replays: 120 / 2 = 60 after one and 120 / 3 = 40
// after two. The failed sending is replayed at no cost, so its row expects 0 replays and the full
// 120.
void RaceWindowTests::replays_data()
{
    // "key", "button", "key while sounding", or "button after a failure" (the first sending threw)
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("presses");
    QTest::addColumn<int>("replays");
    QTest::addColumn<int>("points");

    QTest::newRow("F2 once: the same call at the same speed, half the points")
        << "key" << 1 << 1 << 60;
    QTest::newRow("the button twice: a third of the points") << "button" << 2 << 2 << 40;
    QTest::newRow("F2 while the call sounds: sent again once it has sounded")
        << "key while sounding" << 1 << 1 << 60;
    QTest::newRow("a replay after a sending that failed: the call was never heard, no cost")
        << "button after a failure" << 1 << 0 << 120;
}

void RaceWindowTests::replays()
{
    QFETCH(QString, how);
    QFETCH(int, presses);
    QFETCH(int, replays);
    QFETCH(int, points);

    Fixture f;
    // The failure's message box, closed as soon as it is up.
    QTimer closer;
    // A modal box runs its own event loop and would hold the test until someone closed it. The
    // timer fires inside that loop, and does nothing while no box is up.
    closer.setInterval(5);
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget *box = QApplication::activeModalWidget())
            box->close();
    });
    if (how == QStringLiteral("button after a failure")) {
        // Thrown halfway through the first sending, after it was recorded, so the failed one and
        // its replay together make the two sendings expected below.
        f.during[1] = [] { throw std::runtime_error("Звук не выводится"); };
        closer.start();
    }
    auto replay = [&f, &how] {
        if (how.startsWith(QStringLiteral("button")))
            QTest::mouseClick(f.window->replayButton, Qt::LeftButton);
        else
            QTest::keyClick(f.window->answerField, Qt::Key_F2);
    };
    if (how == QStringLiteral("key while sounding"))
        f.during[1] = replay;
    // F2 is the window's shortcut: it needs the window active.
    QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
    f.start(20, 2);
    if (how != QStringLiteral("key while sounding")) {
        for (int i = 0; i < presses; ++i) {
            replay();
            f.settle();
        }
    }
    // For the key pressed while the call sounded, the replay waits until that sending is over;
    // this makes sure it has been delivered before the count.
    f.settle();
    QCOMPARE(int(f.sent.size()), 1 + presses);
    // A replay must repeat both the call and the speed, without drawing a new call or taking a
    // step.
    for (const Sending &sending : f.sent) {
        QCOMPARE(sending.call, std::string("UA3ABC"));
        QVERIFY(near(sending.wpm, 20));
    }
    QCOMPARE(f.window->race()->replays(), replays);

    f.answer(QStringLiteral("UA3ABC"));
    // The replays cost points, not speed: the next call is a step up.
    QCOMPARE(f.sent.back().call, std::string("DL1XY"));
    QVERIFY(near(f.sent.back().wpm, 20.8));
    f.answer(QStringLiteral("DL1XY"));
    QCOMPARE(int(f.rounds.size()), 1);
    QCOMPARE(f.rounds.front().calls[0].replays, replays);
    QCOMPARE(f.rounds.front().calls[0].points, points);
    // The count belongs to one call and starts from 0 again with the next.
    QCOMPARE(f.rounds.front().calls[1].replays, 0);
}

void RaceWindowTests::closingMidRound_data()
{
    QTest::addColumn<int>("answered");       // calls answered before the close
    QTest::addColumn<bool>("whileSounding"); // closed while the next call sounds

    QTest::newRow("closed while the second call sounds: the first handed") << 1 << true;
    QTest::newRow("closed waiting for the second answer: the first handed") << 1 << false;
    QTest::newRow("closed while the first call sounds: nothing handed") << 0 << true;
    QTest::newRow("closed waiting for the first answer: nothing handed") << 0 << false;
}

// A round closed early is handed over only if at least one call was answered, marked as not
// finished, and without a result window. The call left open is not part of it.
void RaceWindowTests::closingMidRound()
{
    QFETCH(int, answered);
    QFETCH(bool, whileSounding);

    Fixture f;
    // Sendings are numbered from 1, so after one answer it is the second that gets closed. With
    // none answered, the close happens within start itself.
    if (whileSounding)
        f.during[answered + 1] = [&f] { f.window->close(); };
    f.start(20, 5);
    for (int i = 0; i < answered; ++i)
        f.answer(QString::fromStdString(f.calls[std::size_t(i)]));
    if (!whileSounding)
        f.window->close();
    f.settle();

    QVERIFY(!f.window->running());
    QCOMPARE(f.cutShort, whileSounding ? 1 : 0);
    QCOMPARE(int(f.sent.size()), answered + 1);
    QCOMPARE(int(f.rounds.size()), answered > 0 ? 1 : 0);
    if (answered > 0) {
        const record::RaceRound &round = f.rounds.front();
        QVERIFY(!round.finished);
        QCOMPARE(int(round.calls.size()), answered);
        QCOMPARE(round.score, 120);
        // The time ends at the last answer, 1000 + 400 = 1400 ms, although the clock has gone on
        // through the second call, to 1900 when cut or 2400 when it sounded in full.
        QCOMPARE(round.durationMs, std::int64_t(SoundMs + ThinkMs));
    }
    QVERIFY(!f.window->resultWindow());
}

void RaceWindowTests::stopEndsTheRoundAndShowsIt()
{
    Fixture f;
    f.top = [](const record::RaceRound &) {
        return std::vector<record::RaceRound>{
            listedRound(900, QDateTime(QDate(2026, 12, 30), QTime(18, 0), Qt::UTC))};
    };
    // Stop is pressed inside the third sending, after two answers, so the third call is cut and
    // stays out of the round.
    f.during[3] = [&f] { QTest::mouseClick(f.window->stopButton, Qt::LeftButton); };
    f.start(20, 10);
    f.answer(QStringLiteral("UA3ABC"));
    f.answer(QStringLiteral("DL1XY"));

    QCOMPARE(f.cutShort, 1);
    QVERIFY(!f.window->running());
    QCOMPARE(int(f.sent.size()), 3);
    QCOMPARE(int(f.rounds.size()), 1);
    QVERIFY(!f.rounds.front().finished);
    QCOMPARE(int(f.rounds.front().calls.size()), 2);

    // Unlike closing the window, Stop brings up the result, with a line saying after which call
    // the round was left.
    race::RaceResultWindow *result = f.window->resultWindow();
    QVERIFY(result);
    QVERIFY(result->isVisible());
    QVERIFY(!result->leftLabel->isHidden());
    QVERIFY(result->leftLabel->text().contains(QStringLiteral("после 2-го позывного из 10")));
    QCOMPARE(result->topTable->rowCount(), 1);
    // The only round listed is another one, so no row is marked.
    QCOMPARE(result->markedRow(), -1);

    // A new round can start; its first call is the next one drawn.
    QVERIFY(f.window->startButton->isEnabled());
    f.start(20, 10);
    // The stopped round drew three calls from a list of three, so the fourth draw is UA3ABC again.
    // The speed is the start speed, not the one the stopped round had reached.
    QCOMPARE(f.sent.back().call, std::string("UA3ABC"));
    QVERIFY(near(f.sent.back().wpm, 20));
}

// The list given back has a 900-point round first and a look-alike last. The played round, when
// included, stands between them at row 1. With the record error there is no list at all.
void RaceWindowTests::resultWindow_data()
{
    QTest::addColumn<QString>("list"); // "with it", "without it", "record error"
    QTest::addColumn<int>("topRows");
    QTest::addColumn<int>("markedRow");

    QTest::newRow("in the top list, second: marked") << "with it" << 3 << 1;
    QTest::newRow("not in the list, another of the same outcome: none marked")
        << "without it" << 2 << -1;
    QTest::newRow("record error: said, the round still shown") << "record error" << 0 << -1;
}

void RaceWindowTests::resultWindow()
{
    QFETCH(QString, list);
    QFETCH(int, topRows);
    QFETCH(int, markedRow);

    Fixture f;
    const QDateTime dayBefore = QDateTime::currentDateTimeUtc().addDays(-1);
    f.top = [&list, &dayBefore](const record::RaceRound &round) {
        std::vector<record::RaceRound> top{listedRound(900, dayBefore)};
        if (list == QStringLiteral("with it")) {
            // As the record gives it back: its id set, its start to the second, no calls.
            record::RaceRound stored = round;
            // The result window has to know its own round in spite of these differences, and the
            // start, compared to the second, is what tells it from the look-alike.
            stored.id = 12;
            stored.started =
                QDateTime::fromSecsSinceEpoch(round.started.toSecsSinceEpoch(), Qt::UTC);
            stored.calls.clear();
            top.push_back(stored);
        }
        // Another round of the same outcome, a day before: not this one.
        record::RaceRound alike = listedRound(round.score, dayBefore.addSecs(-60));
        alike.callsRight = round.callsRight;
        alike.durationMs = round.durationMs;
        top.push_back(alike);
        return top;
    };
    if (list == QStringLiteral("record error"))
        f.recordError = "Запись занята другой программой.";
    // The answers go right, wrong, right, so the calls are sent at 20, 20.8 and 20 and the speed
    // ends at 20.8. The score is 20 × 6 + 0 + 20 × 4 = 200.
    f.start(20, 3);
    f.answer(QStringLiteral("UA3ABC"));
    f.answer(QStringLiteral("DL1XZ"));
    f.answer(QStringLiteral("W1AW"));

    race::RaceResultWindow *result = f.window->resultWindow();
    QVERIFY(result);
    QVERIFY(result->isVisible());
    QCOMPARE(result->scoreLabel->text(), QStringLiteral("Очки: 200"));
    QVERIFY(result->summaryLabel->text().contains(QStringLiteral("Верно 2 из 3")));
    QVERIFY(result->summaryLabel->text().contains(QStringLiteral("20,8 слов/мин")));
    QVERIFY(result->leftLabel->isHidden());

    QCOMPARE(result->mistakesTable->rowCount(), 1);
    QStringList mistake;
    for (int column = 0; column < result->mistakesTable->columnCount(); ++column)
        mistake << result->mistakesTable->item(0, column)->text();
    // The call's number counted from 1, the call sent, the answer typed, and the speed it was sent
    // at.
    QCOMPARE(mistake, (QStringList{"2", "DL1XY", "DL1XZ", "20,8"}));

    const QChart *chart = result->chartView->chart();
    // Each point is the call's number and its speed, so the wrong second call leaves a gap between
    // 1 and 3 in this series and appears in the other.
    QCOMPARE(pointsOf(chart, QStringLiteral("Верно")), (QList<QPointF>{{1, 20}, {3, 20}}));
    QCOMPARE(pointsOf(chart, QStringLiteral("Неверно")), (QList<QPointF>{{2, 20.8}}));

    QCOMPARE(result->topTable->rowCount(), topRows);
    QCOMPARE(result->markedRow(), markedRow);
    // Goes over all rows, so the test also fails if a row other than the round's own is in bold or
    // has a background.
    for (int row = 0; row < topRows; ++row) {
        const QTableWidgetItem *score = result->topTable->item(row, 2);
        QCOMPARE(score->font().bold(), row == markedRow);
        QCOMPARE(score->background().style() != Qt::NoBrush, row == markedRow);
    }
    QCOMPARE(result->recordNote->isHidden(), list != QStringLiteral("record error"));
    if (list == QStringLiteral("record error"))
        QVERIFY(result->recordNote->text().contains(QStringLiteral("Запись занята")));
}

void RaceWindowTests::screenshots()
{
    // The macro must be a string literal set by the build, since QStringLiteral takes nothing
    // else.
    const QDir dir(QStringLiteral(TIKTON_SCREENSHOT_DIR));
    QVERIFY(dir.mkpath(QStringLiteral(".")));

    Fixture f;
    f.calls = {"UA3ABC", "DL1XY", "W1AW", "RA9XYZ/P", "OH2QRS", "JA1ABC", "VK2DEF", "R3AA"};
    f.top = [](const record::RaceRound &round) {
        std::vector<record::RaceRound> top;
        for (int i = 0; i < 9; ++i)
            top.push_back(listedRound(2400 - 150 * i,
                                      QDateTime(QDate(2026, 12, 20 + i), QTime(19, 5), Qt::UTC)));
        // Put at index 3 whatever its score, so the marked row is known beforehand; the rounds
        // around it run from 2400 down to 1200.
        top.insert(top.begin() + 3, round);
        return top;
    };
    f.start(24, 30);
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    // The same walk through the list as the nextCall hook makes, so call is the one being
    // answered. Calls 3, 7 and 11 lose their first sign, to have wrong answers in the picture.
    for (int i = 0; i < 12; ++i) {
        const std::string &call = f.calls[std::size_t(i) % f.calls.size()];
        f.answer(QString::fromStdString(i % 4 == 2 ? call.substr(1) : call));
    }
    SaveScreenshot(f.window.get(), dir, QStringLiteral("race-window.png"));
    // Goes on from 12 to keep in step with the calls drawn, and adds a sign at i = 16, 21 and 26.
    // The thirtieth answer ends the round, which opens the result window.
    for (int i = 12; i < 30; ++i) {
        const std::string &call = f.calls[std::size_t(i) % f.calls.size()];
        f.answer(QString::fromStdString(i % 5 == 1 ? call + "Z" : call));
    }
    race::RaceResultWindow *result = f.window->resultWindow();
    QVERIFY(result);
    QVERIFY(QTest::qWaitForWindowExposed(result));
    QCOMPARE(result->markedRow(), 3);
    SaveScreenshot(result, dir, QStringLiteral("race-result.png"));
}
