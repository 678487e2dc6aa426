// The keyer modes on timelines of the two contacts, on a virtual clock: the elements each mode
// sends, at their exact times, whether advance() runs at every contact change only, from a
// coarse timer, or at the times the keyer asks for.

#include "sending/PaddleKeyer.h"

#include <QStringList>
#include <QTest>

#include <algorithm>
#include <vector>

using sending::KeyChange;
using sending::KeyerMode;
using sending::KeyerSettings;
using sending::Paddle;
using sending::PaddleKeyer;

// Plays written paddle timelines through a PaddleKeyer and compares the elements it sends, as
// text, with the elements a row expects. parseContacts() turns a row's contacts into timed
// changes, run() plays them under one of three ways of calling advance(), and describe() folds the
// key changes into "start~end" words. expandElements() brings the expected column to the same
// form, so a row comes down to three string comparisons against one string. A keyer whose output
// depended on when it is asked would fail under one of the drivers. The last test talks to the
// keyer directly and checks that changes are not handed out early.
Q_DECLARE_METATYPE(KeyerMode)

namespace {

// run() plays these in the order of the list, so a timeline has to be written with its times
// ascending.
struct ContactChange
{
    double atMs;
    Paddle paddle;
    bool down;
};

// "+d0 +a20 -d390": the dot paddle (d) or the dash paddle (a) closed (+) or opened (-) at a time
// in ms.
std::vector<ContactChange> parseContacts(const QString &timeline)
{
    std::vector<ContactChange> changes;
    // An empty timeline gives no words and so no changes.
    for (const QString &word : timeline.split(u' ', Qt::SkipEmptyParts)) {
        // Only "d" is tested for: another letter in this place counts as the dash paddle.
        const Paddle paddle = word[1] == u'd' ? Paddle::Dot : Paddle::Dash;
        // The time starts after the sign and the letter, so "-d119.5" opens the dot paddle at
        // 119.5.
        changes.push_back(ContactChange{word.mid(2).toDouble(), paddle, word[0] == u'+'});
    }
    return changes;
}

// Ten significant digits without trailing zeros: 60.0 gives "60" and 119.5 gives "119.5".
// Straight-key words in the table skip this function, so they must be typed in just this form.
QString ms(double t)
{
    return QString::number(t, 'g', 10);
}

// "0. 120- 360.": a dot at 0, a dash at 120 and a dot at 360 as "0~60 120~300 360~420"; a word
// with "~" (a straight key's down and up) stays as it is.
QString expandElements(const QString &elements, double dotMs, double dashDots)
{
    QStringList keyed;
    for (const QString &word : elements.split(u' ', Qt::SkipEmptyParts)) {
        if (word.contains(u'~')) {
            keyed << word;
            continue;
        }
        // The last character is the mark, the rest the start: with a dot of 60 ms and dashes of 3
        // dots, "120-" starts at 120 and ends at 120 + 180 = 300.
        const double start = word.chopped(1).toDouble();
        const double length = word.endsWith(u'-') ? dotMs * dashDots : dotMs;
        keyed << ms(start) + u'~' + ms(start + length);
    }
    return keyed.join(u' ');
}

// Pairs a key down with the up right after it. A change without its partner is written on its own,
// so a doubled or missing change shows up in the failure text: down 0, up 60, up 70 gives "0~60
// ^@70".
QString describe(const std::vector<KeyChange> &changes)
{
    QStringList keyed;
    for (std::size_t i = 0; i < changes.size(); ++i) {
        if (changes[i].down && i + 1 < changes.size() && !changes[i + 1].down) {
            keyed << ms(changes[i].atMs) + u'~' + ms(changes[i + 1].atMs);
            // The up has been used by this pair, so the loop must step over it as well.
            ++i;
        } else {
            keyed << QStringLiteral("%1@%2")
                         .arg(changes[i].down ? u'v' : u'^')
                         .arg(ms(changes[i].atMs));
        }
    }
    return keyed.join(u' ');
}

// The same contacts have to give the same elements under each of these. The 7 ms ticks mostly miss
// the edges of 60 ms elements, so there the keyer is asked late and must still date its changes
// exactly.
enum class Driver
{
    AtContactsOnly, // advance() at each contact change and once at the end
    CoarseTimer,    // and every 7 ms
    AsAsked         // and at every nextDueMs()
};

std::vector<KeyChange> run(const KeyerSettings &settings,
                           const std::vector<ContactChange> &contacts, Driver driver)
{
    // The end lies far behind the last contact in the table, at 900 ms, so that elements still due
    // can finish before the result is compared.
    constexpr double EndMs = 5000, TimerMs = 7;
    PaddleKeyer keyer(settings);
    std::vector<KeyChange> keyed;
    auto take = [&](double nowMs) {
        for (const KeyChange &change : keyer.advance(nowMs))
            keyed.push_back(change);
    };
    // The timer runs up to a time; the keyer's own times are taken as they come.
    double timerMs = 0;
    int steps = 0; // a keyer that never gets past a time fails the row rather than hangs
    // Calls advance() for times strictly before untilMs and leaves that time itself to the caller.
    // A tick that falls on a contact's time therefore runs after the contact has been reported.
    // With AtContactsOnly nothing is earlier than untilMs, so this returns at once.
    auto runUntil = [&](double untilMs) {
        while (++steps < 100000) {
            double next = untilMs;
            if (driver == Driver::CoarseTimer)
                next = std::min(next, timerMs);
            // An empty nextDueMs() means that the keyer waits for nothing, and only untilMs bounds
            // the step.
            if (driver == Driver::AsAsked && keyer.nextDueMs())
                next = std::min(next, *keyer.nextDueMs());
            if (next >= untilMs)
                return;
            take(next);
            // The tick moves on only once it has run, so the grid of 0, 7, 14 ms goes on unshifted
            // across the contacts.
            if (driver == Driver::CoarseTimer && next == timerMs)
                timerMs += TimerMs;
        }
    };
    for (const ContactChange &change : contacts) {
        runUntil(change.atMs);
        keyer.setPaddle(change.paddle, change.down, change.atMs);
    }
    runUntil(EndMs);
    // runUntil() stops short of EndMs, so this call collects what is still outstanding.
    take(EndMs);
    return keyed;
}

} // namespace

// Qt Test pairs timelines() with timelines_data() by name and runs it once for each row added
// there.
class KeyerTests : public QObject
{
    Q_OBJECT
private slots:
    void timelines_data();
    void timelines();
    void handsOutNothingBeforeItsTime();
};

// The fourteen common rows are repeated for three modes, the six squeezes have one expectation per
// mode, and single rows for other speeds and for the straight key follow. The row names carry the
// mode, so that a failing row can be told from its twins.
void KeyerTests::timelines_data()
{
    // A column of this type works because KeyerMode is declared as a metatype at the top.
    QTest::addColumn<KeyerMode>("mode");
    QTest::addColumn<double>("dotMs");
    QTest::addColumn<double>("dashDots");
    QTest::addColumn<QString>("contacts");
    QTest::addColumn<QString>("elements");

    // What every paddle mode does alike, with a dot of 60 ms, a dash of 180 and gaps of 60.
    struct Alike
    {
        const char *name;
        const char *contacts;
        const char *elements;
    };
    // A held dot comes round every 60 + 60 = 120 ms and a held dash every 180 + 60 = 240 ms. What
    // comes next is chosen when the gap ends: a dot held to 250 has begun its third element at
    // 240, finishes it at 300 and finds the paddle open at 360. The debounce time is 1 ms, so the
    // opening from 119.5 to 120.2 does not count and the choice at 120 still sees the paddle held.
    const Alike alike[] = {
        {"dot held alone repeats", "+d0 -d250", "0. 120. 240."},
        {"dash held alone repeats", "+a0 -a500", "0- 240- 480-"},
        {"tap shorter than a dot: one whole dot", "+d0 -d20", "0."},
        {"tap shorter than a dash: one whole dash", "+a0 -a50", "0-"},
        {"dash let go mid-element: it ends, no more", "+a0 -a100", "0-"},
        {"dot let go in its gap: no more", "+d0 -d90", "0."},
        {"dot tapped during a dash: remembered, sent after it", "+a0 +d50 -d70 -a150", "0- 240."},
        {"dash tapped in the gap after a dot: sent next", "+d0 -d30 +a80 -a90", "0. 120-"},
        {"dot tapped again during its own dot: not remembered", "+d0 -d20 +d30 -d40", "0."},
        {"press while idle: its element at once", "+d500 -d510", "500."},
        {"autorepeat downs while down change nothing", "+d0 +d50 +d100 -d130", "0. 120."},
        {"an up and a down within the debounce time at a choice: the paddle held",
         "+d0 -d119.5 +d120.2 -d130", "0. 120."},
        {"bounce on pressing: the element from the first contact", "+d0 -d0.3 +d0.6 -d20", "0."},
        {"a blip shorter than the debounce time sends nothing", "+a0 -a0.5", ""},
    };
    // The straight key is left out, as it makes no elements of its own; its rows are further down.
    for (KeyerMode mode : {KeyerMode::IambicA, KeyerMode::IambicB, KeyerMode::Ultimatic}) {
        const char *modeName = mode == KeyerMode::IambicA   ? "iambic A"
                               : mode == KeyerMode::IambicB ? "iambic B"
                                                            : "ultimatic";
        for (const Alike &row : alike) {
            QTest::addRow("%s: %s", modeName, row.name)
                << mode << 60.0 << 3.0 << QString(row.contacts) << QString(row.elements);
        }
    }

    // Where the modes differ: squeezes and their ends.
    struct Differing
    {
        const char *name;
        const char *contacts;
        const char *a, *b, *ultimatic;
    };
    // In the first row the dot at 360 is sounding when both paddles open at 390. Iambic A stops
    // after it, while iambic B adds the opposite element at 360 + 60 + 60 = 480. Ultimatic follows
    // the paddle closed last, so it repeats dashes from 120 on; in the last row it returns to dots
    // at 720, once the dash paddle has opened at 700.
    const Differing differing[] = {
        {"squeeze dot first, both let go during a dot", "+d0 +a20 -d390 -a390", "0. 120- 360.",
         "0. 120- 360. 480-", "0. 120- 360-"},
        {"squeeze dot first, both let go in the gap after a dot", "+d0 +a20 -d450 -a450",
         "0. 120- 360.", "0. 120- 360. 480-", "0. 120- 360-"},
        {"squeeze dash first, both let go during a dash", "+a0 +d30 -a500 -d500", "0- 240. 360-",
         "0- 240. 360- 600.", "0- 240. 360. 480."},
        {"squeeze dash first, both let go in the gap after a dash", "+a0 +d30 -a560 -d560",
         "0- 240. 360-", "0- 240. 360- 600.", "0- 240. 360. 480."},
        {"squeeze held through four elements", "+d0 +a20 -d700 -a700", "0. 120- 360. 480-",
         "0. 120- 360. 480- 720.", "0. 120- 360- 600-"},
        {"dash pressed while a dot is held, let go first", "+d0 +a130 -a700 -d900",
         "0. 120. 240- 480. 600- 840.", "0. 120. 240- 480. 600- 840.",
         "0. 120. 240- 480- 720. 840."},
    };
    for (const Differing &row : differing) {
        QTest::addRow("iambic A: %s", row.name)
            << KeyerMode::IambicA << 60.0 << 3.0 << QString(row.contacts) << QString(row.a);
        QTest::addRow("iambic B: %s", row.name)
            << KeyerMode::IambicB << 60.0 << 3.0 << QString(row.contacts) << QString(row.b);
        QTest::addRow("ultimatic: %s", row.name) << KeyerMode::Ultimatic << 60.0 << 3.0
                                                 << QString(row.contacts) << QString(row.ultimatic);
    }

    // With a dot of 40 ms the dash lasts 160, so the dot starts at 200 and ends at 240. Both
    // paddles open at 250, within its gap, and the added dash starts at 280.
    QTest::newRow("iambic B at 30 WPM with dashes of 4 dots: squeeze dash first")
        << KeyerMode::IambicB << 40.0 << 4.0 << "+a0 +d10 -a250 -d250"
        << "0- 200. 280-";
    QTest::newRow("iambic A at 12 WPM: a dot held")
        << KeyerMode::IambicA << 100.0 << 3.0 << "+d0 -d250"
        << "0. 200.";

    QTest::newRow("straight: the key follows a contact")
        << KeyerMode::Straight << 60.0 << 3.0 << "+d0 -d250"
        << "0~250";
    QTest::newRow("straight: either contact keys")
        << KeyerMode::Straight << 60.0 << 3.0 << "+a100 -a130"
        << "100~130";
    // The key goes up when the last closed contact opens, at 150, and not at the first opening at
    // 100.
    QTest::newRow("straight: both closed at once are one key down")
        << KeyerMode::Straight << 60.0 << 3.0 << "+d0 +a50 -d100 -a150"
        << "0~150";
    QTest::newRow("straight: autorepeat downs change nothing")
        << KeyerMode::Straight << 60.0 << 3.0 << "+d0 +d50 +d100 -d100.5 +d100.6 -d200"
        << "0~200";
    // Both edges carry the time of their first contact change: down at 0 and up at 100, whatever
    // bounces within the next millisecond.
    QTest::newRow("straight: bounce on pressing and letting go")
        << KeyerMode::Straight << 60.0 << 3.0 << "+d0 -d0.4 +d0.8 -d100 +d100.3 -d100.9"
        << "0~100";
    QTest::newRow("straight: a blip shorter than the debounce time is nothing")
        << KeyerMode::Straight << 60.0 << 3.0 << "+d0 -d0.5"
        << "";
    // The tap from 30 to 31.5 lasts 1.5 ms, just over the debounce time of 1 ms, so it counts.
    QTest::newRow("straight: taps of any length, as they were keyed")
        << KeyerMode::Straight << 60.0 << 3.0 << "+d0 -d7 +d30 -d31.5 +a40 -a300"
        << "0~7 30~31.5 40~300";
}

void KeyerTests::timelines()
{
    QFETCH(KeyerMode, mode);
    QFETCH(double, dotMs);
    QFETCH(double, dashDots);
    QFETCH(QString, contacts);
    QFETCH(QString, elements);

    // The last value is the debounce time in ms that the rows about bounces and blips are written
    // for.
    const KeyerSettings settings{mode, dotMs, dashDots, 1};
    const std::vector<ContactChange> timeline = parseContacts(contacts);
    const QString expected = expandElements(elements, dotMs, dashDots);
    // A failed comparison leaves the function, so the first driver that differs is the one
    // reported.
    QCOMPARE(describe(run(settings, timeline, Driver::AtContactsOnly)), expected);
    QCOMPARE(describe(run(settings, timeline, Driver::CoarseTimer)), expected);
    QCOMPARE(describe(run(settings, timeline, Driver::AsAsked)), expected);
}

void KeyerTests::handsOutNothingBeforeItsTime()
{
    PaddleKeyer keyer(KeyerSettings{KeyerMode::IambicA, 60, 3, 1});
    keyer.setPaddle(Paddle::Dash, true, 0);
    // The press stands from 1 ms on: its dash starts at 0.
    QVERIFY(keyer.advance(0.5).empty());
    QCOMPARE(keyer.advance(1), (std::vector<KeyChange>{{0, true}}));
    // The dash ends at 0 + 3 x 60 = 180, counted from the contact and not from the call at 1 ms
    // that let it through.
    QCOMPARE(keyer.nextDueMs(), std::optional<double>(180));
    QVERIFY(keyer.advance(179.9).empty());
    keyer.setPaddle(Paddle::Dash, false, 200);
    // Late: the dash's end at its own time.
    QCOMPARE(keyer.advance(250), (std::vector<KeyChange>{{180, false}}));
    // The gap after the dash ends at 240, and the paddle has been open since 200, so no further
    // element is due.
    QCOMPARE(keyer.nextDueMs(), std::optional<double>());
    QVERIFY(keyer.advance(10000).empty());
}

// The caller owns the object. The class is visible only in its own source, so the test program's
// main reaches it through this function.
QObject *newKeyerTests()
{
    return new KeyerTests;
}

#include "KeyerTests.moc"
