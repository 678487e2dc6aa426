// The decoder on keyings made up from texts: plain words and random groups at 10 to 40 WPM with
// timing jitter and speed drift, scored by edit distance; a jump of the speed, starting speeds
// far from the learner's, other dash lengths, long pauses and bounce; when signs and word spaces
// are handed out; and what each decoded sign carries.

#include "sending/Decoder.h"
#include "sending/SyntheticKeying.h"

#include <QTest>

#include <algorithm>
#include <string>
#include <vector>

using sending::Decoded;
using sending::DecodedSign;
using sending::Decoder;
using sending::DecoderSettings;
using sending::KeyChange;
using sending::Keying;
using sending::Layout;
using sending::SpeedDrift;
using sending::SyntheticOptions;

// Lets these types travel as QVariant, which QTest needs for addColumn() and QFETCH. The macro
// specialises a template of Qt's own, so it must stand outside any namespace.
Q_DECLARE_METATYPE(Layout)
Q_DECLARE_METATYPE(SpeedDrift::Shape)
Q_DECLARE_METATYPE(sound::Spacing)

namespace {

// text and signs run in parallel: the n-th character of text that is no blank belongs to signs[n].
// readFrom() relies on this to turn a moment in time into a place in the text.
struct Reading
{
    std::string text; // the signs, an unknown code as '*', a blank for a word space
    std::vector<DecodedSign> signs;
    double wpm = 0; // the decoder's speed at the end
};

// Decodes a keying with advance() at each key change and, with a timer, every timerMs between.
Reading decode(const std::vector<KeyChange> &changes, const DecoderSettings &settings,
               double timerMs = 0)
{
    // A fresh decoder for each call, so nothing learned from one keying carries over to the next.
    Decoder decoder(settings);
    Reading reading;
    auto take = [&](double nowMs) {
        for (const Decoded &decoded : decoder.advance(nowMs)) {
            if (decoded.wordSpace) {
                reading.text += ' ';
                continue;
            }
            // Exactly one character per sign, even for an unknown code. Writing out the code
            // itself would break the match between text and signs and count one misread sign as
            // several edits.
            reading.text += decoded.sign.sign != 0 ? decoded.sign.sign : '*';
            reading.signs.push_back(decoded.sign);
        }
    };
    double timer = changes.empty() ? 0 : changes.front().atMs;
    for (const KeyChange &change : changes) {
        // The ticks keep their own rhythm and stop short of the change, which gets its own call
        // below. With timerMs 5 and changes at 0 and 12, advance() runs at 0 for the change, at 0,
        // 5 and 10 for the timer, and at 12 for the next change.
        while (timerMs > 0 && timer < change.atMs) {
            take(timer);
            timer += timerMs;
        }
        // What has become final by this moment is taken before the change is passed in, so the
        // times given to the decoder never run backwards.
        take(change.atMs);
        decoder.key(change.down, change.atMs);
    }
    // A minute after the last change the last sign and a closing word space are due as well, so
    // text normally ends with a blank. Tests that compare the text exactly have to allow for it.
    take(changes.empty() ? 0 : changes.back().atMs + 60000);
    reading.wpm = decoder.wpm();
    return reading;
}

// The signs of text from its n-th sign on (blanks before it dropped).
std::string fromSign(const std::string &text, std::size_t n)
{
    // n counts from 0 and skips blanks: in "AB CD", n = 1 gives "B CD" and n = 2 gives "CD". With
    // n at or past the number of signs the result is empty.
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ' ')
            continue;
        if (seen++ == n)
            return text.substr(i);
    }
    return {};
}

// What was read from the sign starting at or after startMs on.
std::string readFrom(const Reading &reading, double startMs)
{
    // Counts the signs that began before startMs and cuts the text there, so it stays in step with
    // what was sent even if the decoder read too many or too few signs earlier. The small
    // tolerance absorbs rounding in the summed times.
    std::size_t signs = 0;
    for (const DecodedSign &sign : reading.signs) {
        if (sign.startMs >= startMs - 1e-6)
            break;
        ++signs;
    }
    return fromSign(reading.text, signs);
}

QByteArray percent(double share)
{
    return QByteArray::number(100 * share, 'f', 2) + " %";
}

// A keying with its changes from one moment on put later by pauseMs.
void insertPause(Keying &keying, double afterMs, double pauseMs)
{
    // Changes and sign starts must move together, or readFrom() would later cut at the wrong sign.
    // afterMs has to lie where the key is up; inside a press it would lengthen the dot or dash
    // instead of the gap.
    for (KeyChange &change : keying.changes) {
        if (change.atMs > afterMs)
            change.atMs += pauseMs;
    }
    for (double &start : keying.signStartsMs) {
        if (start > afterMs)
            start += pauseMs;
    }
}

// Bounce on every press: the contact closes, opens for bounceMs after openAfterMs, and closes
// again.
std::vector<KeyChange> withBounce(const std::vector<KeyChange> &changes, double openAfterMs,
                                  double bounceMs)
{
    // A press at 100 ms with openAfterMs 1 and bounceMs 2 becomes down at 100, up at 101, down at
    // 103. The changes stay in order as long as each press outlasts the bounce; the shortest dots
    // used here, at 40 WPM, last about 30 ms against 3. Sign starts stay valid because the first
    // contact does not move.
    std::vector<KeyChange> bouncing;
    for (const KeyChange &change : changes) {
        bouncing.push_back(change);
        if (change.down) {
            bouncing.push_back(KeyChange{change.atMs + openAfterMs, false});
            bouncing.push_back(KeyChange{change.atMs + openAfterMs + bounceMs, true});
        }
    }
    return bouncing;
}

// A keying of timed elements: "60 60 180" is a dot, a dot's gap and a dash (ms), from 0.
std::vector<KeyChange> timed(const std::vector<double> &lengthsMs)
{
    // Even places are presses, odd ones gaps. {60, 60, 180} gives down at 0, up at 60, down at
    // 120, up at 300. A gap at the end of the list adds no change.
    std::vector<KeyChange> changes;
    double t = 0;
    for (std::size_t i = 0; i < lengthsMs.size(); ++i) {
        if (i % 2 == 0)
            changes.push_back(KeyChange{t, true});
        t += lengthsMs[i];
        if (i % 2 == 0)
            changes.push_back(KeyChange{t, false});
    }
    return changes;
}

} // namespace

// QTest runs a private slot once for each row filled in by the slot of the same name ending in
// _data. QFETCH finds a column by its name and checks its type, so a column changed in one of the
// two must be changed in the other.
class DecoderTests : public QObject
{
    Q_OBJECT
private slots:
    void readsKeyings_data();
    void readsKeyings();
    void followsAJumpOfSpeed_data();
    void followsAJumpOfSpeed();
    void standsBadInput_data();
    void standsBadInput();
    void learnsSignGapsOfAnyLength_data();
    void learnsSignGapsOfAnyLength();
    void keyHeldTooLongTeachesNothing_data();
    void keyHeldTooLongTeachesNothing();
    void handsOutWhileTheKeyIsUp_data();
    void handsOutWhileTheKeyIsUp();
    void signsInEachLayout_data();
    void signsInEachLayout();
    void signCarriesItsTiming();
};

void DecoderTests::readsKeyings_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<Layout>("layout");
    QTest::addColumn<double>("wpm");
    QTest::addColumn<double>("jitterDots");
    QTest::addColumn<SpeedDrift::Shape>("drift");
    QTest::addColumn<double>("least");

    struct Text
    {
        const char *name;
        QByteArray text;
        Layout layout;
    };
    // The last argument of each generator call is a fixed seed, so the rows hold the same texts in
    // every run.
    const Text texts[] = {
        {"plain words", QByteArray::fromStdString(sending::plainWords(60, 7)), Layout::Latin},
        {"random groups",
         QByteArray::fromStdString(sending::randomGroups(50, 5, sending::tableSigns(), 11)),
         Layout::Cyrillic},
    };
    struct Drift
    {
        const char *name;
        SpeedDrift::Shape shape;
    };
    const Drift drifts[] = {{"steady", SpeedDrift::Shape::None},
                            {"drifting +30 % to -30 % over a minute", SpeedDrift::Shape::Linear},
                            {"swaying +-30 % over a minute", SpeedDrift::Shape::Sine}};
    // Two texts, four speeds, two jitters and three drifts make 48 rows. A jitter of 10 % of a dot
    // must reach 99 % accuracy, one of 20 % only 95 %.
    for (const Text &text : texts) {
        for (double wpm : {10.0, 20.0, 30.0, 40.0}) {
            for (double jitter : {0.1, 0.2}) {
                for (const Drift &drift : drifts) {
                    // addRow() takes a printf format, hence the doubled percent sign. The percent
                    // signs in the drift names need no doubling because those names are passed as
                    // arguments.
                    QTest::addRow("%s at %g WPM, jitter %g %% of a dot, %s", text.name, wpm,
                                  jitter * 100, drift.name)
                        << text.text << text.layout << wpm << jitter << drift.shape
                        << (jitter <= 0.1 ? 0.99 : 0.95);
                }
            }
        }
    }
}

void DecoderTests::readsKeyings()
{
    QFETCH(QByteArray, text);
    QFETCH(Layout, layout);
    QFETCH(double, wpm);
    QFETCH(double, jitterDots);
    QFETCH(SpeedDrift::Shape, drift);
    QFETCH(double, least);

    SyntheticOptions options;
    options.wpm = wpm;
    options.jitterDots = jitterDots;
    // The two factors scale the speed and the last value is the time in ms: at 20 WPM the linear
    // drift goes from 26 down to 14 WPM within a minute.
    options.drift = SpeedDrift{drift, 1.3, 0.7, 60000};
    // The seed comes from the row's own values, so a failing row run alone repeats the same
    // keying. At 20 WPM and a jitter of 0.2 it is 20020 plus the number of the drift's shape.
    options.seed = std::uint64_t(wpm * 1000 + jitterDots * 100) + std::uint64_t(drift);
    const Keying keying = sending::syntheticKeying(text.toStdString(), options);

    DecoderSettings settings;
    // The decoder is told the nominal speed, although the linear drift starts 30 % above it.
    settings.initialWpm = wpm;
    settings.layout = layout;
    const Reading reading = decode(keying.changes, settings);
    const double accuracy = sending::characterAccuracy(text.toStdString(), reading.text);
    qInfo("accuracy %s", percent(accuracy).constData());
    QVERIFY2(accuracy >= least, percent(accuracy) + ": " + QByteArray::fromStdString(reading.text));
    // A timer between the key changes hands out the same signs, only sooner.
    const Reading timed = decode(keying.changes, settings, 5);
    // Equal texts show that no sign or word space was given out at a tick that the following key
    // change would have altered.
    QCOMPARE(timed.text, reading.text);
}

void DecoderTests::followsAJumpOfSpeed_data()
{
    QTest::addColumn<double>("fromWpm");
    QTest::addColumn<double>("toWpm");
    QTest::addColumn<double>("jitterDots");

    // A dot lasts 1200 / WPM ms. At 10 WPM that is 120 ms, while a dash at 40 WPM lasts just 90,
    // so after the jump even the dashes are shorter than the dots before it.
    QTest::newRow("10 to 40 WPM, jitter 10 %") << 10.0 << 40.0 << 0.1;
    QTest::newRow("10 to 40 WPM, jitter 20 %") << 10.0 << 40.0 << 0.2;
    // The other way round: the new dots of 120 ms are longer than the old dashes of 90 ms.
    QTest::newRow("40 to 10 WPM, jitter 10 %") << 40.0 << 10.0 << 0.1;
    // The milder case: the new dashes of 120 ms lie between the old dots of 80 ms and the old
    // dashes of 240 ms.
    QTest::newRow("15 to 30 WPM, jitter 10 %") << 15.0 << 30.0 << 0.1;
}

void DecoderTests::followsAJumpOfSpeed()
{
    QFETCH(double, fromWpm);
    QFETCH(double, toWpm);
    QFETCH(double, jitterDots);

    const std::string before = sending::plainWords(25, 3), after = sending::plainWords(40, 4);
    SyntheticOptions options;
    options.wpm = fromWpm;
    options.jitterDots = jitterDots;
    options.seed = 5;
    // The speed jumps in the word gap after the first text.
    const double firstEndMs = sending::syntheticKeying(before, options).changes.back().atMs;
    // The step is placed 1 ms after the last key up of the first text. That moment was measured on
    // the first text alone, so it fits only while the same seed and options time the shared
    // beginning alike in both calls. From 10 to 40 WPM the factor is 4.
    options.drift = SpeedDrift{SpeedDrift::Shape::Step, 1, toWpm / fromWpm, firstEndMs + 1};
    const Keying keying = sending::syntheticKeying(before + " " + after, options);

    DecoderSettings settings;
    settings.initialWpm = fromWpm;
    settings.layout = Layout::Latin;
    const Reading reading = decode(keying.changes, settings);
    const std::string sent = before + " " + after;
    const double accuracy = sending::characterAccuracy(sent, reading.text);
    qInfo("accuracy %s, %g WPM at the end", percent(accuracy).constData(), reading.wpm);
    // The whole text may lose 5 %, which leaves room for signs misread right at the jump. The
    // stricter check below covers the part after it.
    QVERIFY2(accuracy >= 0.95, percent(accuracy) + ": " + QByteArray::fromStdString(reading.text));
    // Four signs after the jump the decoder keeps up.
    const std::size_t settled =
        std::count_if(before.begin(), before.end(), [](char c) { return c != ' '; }) + 4;
    // settled is the index of a sign, counted from 0: with 100 signs before the jump, signs 100 to
    // 103 are passed over and the comparison starts at sign 104, in both the sent and the read
    // text.
    const std::string sentAfter = fromSign(sent, settled);
    const std::string readAfter = readFrom(reading, keying.signStartsMs[settled]);
    const double accuracyAfter = sending::characterAccuracy(sentAfter, readAfter);
    QVERIFY2(accuracyAfter >= 0.99,
             percent(accuracyAfter) + ": " + QByteArray::fromStdString(readAfter));
    // The speed at the end must lie within 15 % of the new one: for 40 WPM, between 34 and 46.
    QVERIFY2(std::abs(reading.wpm - toWpm) < 0.15 * toWpm, QByteArray::number(reading.wpm));
}

void DecoderTests::standsBadInput_data()
{
    QTest::addColumn<double>("wpm");
    QTest::addColumn<double>("initialWpm");
    QTest::addColumn<double>("dashDots");
    QTest::addColumn<double>("jitterDots");
    QTest::addColumn<sound::Spacing>("spacing");
    QTest::addColumn<double>("pauseMs");  // inserted before the word a third into the text
    QTest::addColumn<double>("bounceMs"); // a bounce on every press, 1 ms after it
    QTest::addColumn<int>("settleSigns"); // signs the decoder may take to find the speed

    const auto itu = sound::Spacing::Itu;
    QTest::newRow("first sign a dash, the starting speed the learner's")
        << 20.0 << 20.0 << 3.0 << 0.1 << itu << 0.0 << 0.0 << 0;
    // At 10 WPM the decoder expects dots of 120 ms; the learner's dashes at 25 WPM last 144, so
    // the opening dashes look much like dots.
    QTest::newRow("starting at 10 WPM, the learner at 25, first sign a dash")
        << 25.0 << 10.0 << 3.0 << 0.1 << itu << 0.0 << 0.0 << 6;
    // The opposite trap: dots at 12 WPM last 100 ms, longer than the dashes of 90 ms that belong
    // to 40 WPM.
    QTest::newRow("starting at 40 WPM, the learner at 12, first sign a dash")
        << 12.0 << 40.0 << 3.0 << 0.1 << itu << 0.0 << 0.0 << 6;
    // The widest mismatch: dashes of 60 ms meet an expected dot of 240 ms. Nothing shows at first
    // that they are dashes, so this row gets the most signs to settle.
    QTest::newRow("starting at 5 WPM, the learner at 60")
        << 60.0 << 5.0 << 3.0 << 0.1 << itu << 0.0 << 0.0 << 10;
    QTest::newRow("dashes of 2.5 dots, jitter 10 %")
        << 20.0 << 20.0 << 2.5 << 0.1 << itu << 0.0 << 0.0 << 0;
    QTest::newRow("dashes of 2.5 dots, jitter 20 %, starting with dashes of 3")
        << 20.0 << 20.0 << 2.5 << 0.2 << itu << 0.0 << 0.0 << 0;
    QTest::newRow("dashes of 4 dots, jitter 20 %")
        << 20.0 << 20.0 << 4.0 << 0.2 << itu << 0.0 << 0.0 << 0;
    QTest::newRow("the program's own spacing: 4 dots between signs, 10 between words")
        << 20.0 << 20.0 << 3.0 << 0.1 << sound::Spacing::Program << 0.0 << 0.0 << 0;
    QTest::newRow("a pause of three minutes")
        << 20.0 << 20.0 << 3.0 << 0.1 << itu << 180000.0 << 0.0 << 0;
    QTest::newRow("a pause of ten seconds at 40 WPM")
        << 40.0 << 40.0 << 3.0 << 0.1 << itu << 10000.0 << 0.0 << 0;
    QTest::newRow("bounce of 1 ms on every press at 20 WPM")
        << 20.0 << 20.0 << 3.0 << 0.1 << itu << 0.0 << 1.0 << 0;
    QTest::newRow("bounce of 2 ms on every press at 40 WPM")
        << 40.0 << 40.0 << 3.0 << 0.1 << itu << 0.0 << 2.0 << 0;
}

void DecoderTests::standsBadInput()
{
    QFETCH(double, wpm);
    QFETCH(double, initialWpm);
    QFETCH(double, dashDots);
    QFETCH(double, jitterDots);
    QFETCH(sound::Spacing, spacing);
    QFETCH(double, pauseMs);
    QFETCH(double, bounceMs);
    QFETCH(int, settleSigns);

    // Dashes first: "0", "T", "M", "O" open the text.
    const std::string text = "0TMO " + sending::plainWords(50, 9);
    SyntheticOptions options;
    options.wpm = wpm;
    options.dashDots = dashDots;
    options.jitterDots = jitterDots;
    options.spacing = spacing;
    options.seed = 21;
    Keying keying = sending::syntheticKeying(text, options);
    if (pauseMs > 0) {
        // word is the place of the first letter after a blank, and the count of signs before it is
        // that letter's index in signStartsMs. In "0TMO AB CD" the search starts at place 3, finds
        // the blank at 4 and gives word 5 and sign 4, the A.
        const std::size_t word = text.find(' ', text.size() / 3) + 1;
        const auto signs = std::count_if(text.begin(), text.begin() + std::ptrdiff_t(word),
                                         [](char c) { return c != ' '; });
        // One ms before the sign starts the key is still up, so the press itself moves and the
        // word gap alone grows.
        insertPause(keying, keying.signStartsMs[std::size_t(signs)] - 1, pauseMs);
    }
    if (bounceMs > 0)
        keying.changes = withBounce(keying.changes, 1, bounceMs);

    DecoderSettings settings;
    settings.initialWpm = initialWpm;
    settings.layout = Layout::Latin;
    const Reading reading = decode(keying.changes, settings);
    const std::string sent = fromSign(text, std::size_t(settleSigns));
    // The sent and the read text are cut at the same sign: with settleSigns 6, the four opening
    // signs and the first two of the plain words are not scored.
    const std::string read = readFrom(reading, keying.signStartsMs[std::size_t(settleSigns)]);
    const double accuracy = sending::characterAccuracy(sent, read);
    qInfo("accuracy %s after %d signs", percent(accuracy).constData(), settleSigns);
    QVERIFY2(accuracy >= (jitterDots <= 0.1 ? 0.99 : 0.95),
             percent(accuracy) + ": " + QByteArray::fromStdString(reading.text));
    // The speed is checked against the one keyed in the rows with short or long dashes too, so an
    // unusual dash must not pass for another speed.
    QVERIFY2(std::abs(reading.wpm - wpm) < 0.15 * wpm, QByteArray::number(reading.wpm));
}

void DecoderTests::learnsSignGapsOfAnyLength_data()
{
    QTest::addColumn<double>("wpm");
    QTest::addColumn<double>("signGapDots");
    QTest::addColumn<double>("wordGapDots");
    QTest::addColumn<int>("signsPerGroup");
    QTest::addColumn<double>("pauseDots"); // added to the gap before the fifth group
    QTest::addColumn<int>("settleGroups"); // groups the decoder may take to learn the gaps

    QTest::newRow("3 and 7 dots between signs and words") << 20.0 << 3.0 << 7.0 << 5 << 0.0 << 0;
    QTest::newRow("5 and 12 dots") << 20.0 << 5.0 << 12.0 << 5 << 0.0 << 0;
    // From here on the sign gap is longer than the 5.5 dots after which handsOutWhileTheKeyIsUp()
    // expects a word space. Until the decoder has learned the wider gaps it may split groups, so
    // two groups, ten signs, are left out of the score.
    QTest::newRow("6 and 14 dots") << 20.0 << 6.0 << 14.0 << 5 << 0.0 << 2;
    QTest::newRow("8 and 19 dots") << 20.0 << 8.0 << 19.0 << 5 << 0.0 << 2;
    // A gap of 11 dots between signs is longer than the usual word gap of 7, so a fixed limit
    // between the two kinds of gap cannot work here.
    QTest::newRow("11 and 25 dots") << 20.0 << 11.0 << 25.0 << 5 << 0.0 << 2;
    QTest::newRow("6 and 14 dots at 10 WPM") << 10.0 << 6.0 << 14.0 << 5 << 0.0 << 2;
    QTest::newRow("8 and 19 dots at 35 WPM") << 35.0 << 8.0 << 19.0 << 5 << 0.0 << 2;
    // The gaps between words of one sign, and a pause of three word gaps, are no sign gaps.
    QTest::newRow("words of one sign, 7 dots apart, a pause of 21 dots")
        << 20.0 << 3.0 << 7.0 << 1 << 14.0 << 0;
}

void DecoderTests::learnsSignGapsOfAnyLength()
{
    QFETCH(double, wpm);
    QFETCH(double, signGapDots);
    QFETCH(double, wordGapDots);
    QFETCH(int, signsPerGroup);
    QFETCH(double, pauseDots);
    QFETCH(int, settleGroups);

    // The number of groups follows from their size, 20 groups of 5 or 100 of 1, so each row sends
    // 100 signs.
    const std::string text =
        sending::randomGroups(100 / signsPerGroup, signsPerGroup, sending::latinSigns(), 13);
    SyntheticOptions options;
    options.wpm = wpm;
    options.jitterDots = 0.1;
    options.signGapDots = signGapDots;
    options.wordGapDots = wordGapDots;
    options.seed = 8;
    Keying keying = sending::syntheticKeying(text, options);
    if (pauseDots > 0) {
        const std::size_t sign = std::size_t(4 * signsPerGroup);
        // Dots become ms by 1200 / wpm: 14 dots at 20 WPM are 840 ms, which on top of the word gap
        // of 420 make the 21 dots in the row's name. The sign index is that of the fifth group's
        // first sign.
        insertPause(keying, keying.signStartsMs[sign] - 1, pauseDots * 1200 / wpm);
    }

    DecoderSettings settings;
    settings.initialWpm = wpm;
    settings.layout = Layout::Latin;
    const Reading reading = decode(keying.changes, settings);
    const std::size_t settled = std::size_t(settleGroups * signsPerGroup);
    const std::string read = readFrom(reading, keying.signStartsMs[settled]);
    const double accuracy = sending::characterAccuracy(fromSign(text, settled), read);
    qInfo("accuracy %s after %d groups", percent(accuracy).constData(), settleGroups);
    QVERIFY2(accuracy >= 0.99, percent(accuracy) + ": " + QByteArray::fromStdString(reading.text));
}

// The holds last 50 and 500 dots at 20 WPM, against 3 for a dash. Taken into the learned lengths,
// they would make the following dashes look like dots. The last row holds the key before the
// decoder has heard anything else.
void DecoderTests::keyHeldTooLongTeachesNothing_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<double>("holdMs");

    QTest::newRow("PARIS, then a hold of 3 s") << QByteArray("PARIS") << 3000.0;
    QTest::newRow("PARIS, then a hold of 30 s") << QByteArray("PARIS") << 30000.0;
    QTest::newRow("a hold of 3 s first") << QByteArray() << 3000.0;
}

void DecoderTests::keyHeldTooLongTeachesNothing()
{
    QFETCH(QByteArray, before);
    QFETCH(double, holdMs);

    // At 20 WPM: the hold a word gap after what came before, the words after a word gap more.
    const std::string after = "THE QUICK BROWN FOX";
    SyntheticOptions options;
    options.wpm = 20;
    options.jitterDots = 0.1;
    options.seed = 4;
    std::vector<KeyChange> changes =
        sending::syntheticKeying(before.toStdString(), options).changes;
    // 420 ms are seven dots of 60 ms, the word gap at 20 WPM. With nothing sent before, the hold
    // starts at 0.
    const double holdAtMs = changes.empty() ? 0 : changes.back().atMs + 420;
    changes.push_back(KeyChange{holdAtMs, true});
    changes.push_back(KeyChange{holdAtMs + holdMs, false});
    // The second keying is placed on the same time axis, a word gap after the release, so its
    // changes can simply be appended.
    options.startMs = holdAtMs + holdMs + 420;
    for (const KeyChange &change : sending::syntheticKeying(after, options).changes)
        changes.push_back(change);

    DecoderSettings settings;
    settings.layout = Layout::Latin;
    const Reading reading = decode(changes, settings);
    // The hold is a dash, T; the words after it are read right.
    const std::string sent = (before.isEmpty() ? "" : before.toStdString() + " ") + "T " + after;
    // An exact comparison, not a score: one misread sign after the hold fails the row. The added
    // blank is the word space that decode() brings out with its last advance().
    QCOMPARE(QByteArray::fromStdString(reading.text), QByteArray::fromStdString(sent + " "));
    QVERIFY2(std::abs(reading.wpm - 20) < 0.15 * 20, QByteArray::number(reading.wpm));
}

void DecoderTests::handsOutWhileTheKeyIsUp_data()
{
    QTest::addColumn<double>("upDots"); // how long after the last key up advance() runs
    QTest::addColumn<QByteArray>("expected");

    // "A" at 20 WPM: a dot, a gap and a dash, the key up from 300 ms on.
    QTest::newRow("1.5 dots: the sign may go on") << 1.5 << QByteArray("");
    QTest::newRow("2.2 dots: the sign is final") << 2.2 << QByteArray("A");
    QTest::newRow("4.5 dots: no word space yet") << 4.5 << QByteArray("A");
    QTest::newRow("5.5 dots: the word space too") << 5.5 << QByteArray("A ");
    // 60000 dots of 60 ms are 3,600,000 ms, one hour. However long the silence, it yields a single
    // word space.
    QTest::newRow("an hour: one word space") << 60000.0 << QByteArray("A ");
}

void DecoderTests::handsOutWhileTheKeyIsUp()
{
    QFETCH(double, upDots);
    QFETCH(QByteArray, expected);

    DecoderSettings settings;
    settings.layout = Layout::Latin;
    Decoder decoder(settings);
    for (const KeyChange &change : timed({60, 60, 180}))
        decoder.key(change.down, change.atMs);
    QByteArray read;
    // One call has to bring out everything due by then, in order: at 5.5 dots, 630 ms, that is the
    // sign and then the word space.
    for (const Decoded &decoded : decoder.advance(300 + upDots * 60))
        read += decoded.wordSpace ? " " : QByteArray::fromStdString(decoded.sign.text());
    QCOMPARE(read, expected);
    // Nothing is handed out twice.
    QVERIFY(decoder.advance(300 + upDots * 60 + 1).empty());
}

// A code without a sign in the layout is reported with sign 0, and text() then gives the code
// itself. Cyrillic letters are single bytes as in Windows-1251, so text and sign can be compared
// byte for byte.
void DecoderTests::signsInEachLayout_data()
{
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<Layout>("layout");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<char>("sign");

    QTest::newRow(".- in Cyrillic: A")
        << QByteArray(".-") << Layout::Cyrillic << QByteArray("\xC0") << '\xC0';
    QTest::newRow(".- in Latin: A") << QByteArray(".-") << Layout::Latin << QByteArray("A") << 'A';
    QTest::newRow(".-- in Latin: W (Cyrillic V)")
        << QByteArray(".--") << Layout::Latin << QByteArray("W") << 'W';
    QTest::newRow("--.- in Cyrillic: SHCHA")
        << QByteArray("--.-") << Layout::Cyrillic << QByteArray("\xD9") << '\xD9';
    QTest::newRow("--.- in Latin: Q")
        << QByteArray("--.-") << Layout::Latin << QByteArray("Q") << 'Q';
    QTest::newRow("---. in Cyrillic: CHE")
        << QByteArray("---.") << Layout::Cyrillic << QByteArray("\xD7") << '\xD7';
    QTest::newRow("---. in Latin: no letter, its code")
        << QByteArray("---.") << Layout::Latin << QByteArray("---.") << '\0';
    QTest::newRow("..--.. in Latin: ?")
        << QByteArray("..--..") << Layout::Latin << QByteArray("?") << '?';
    QTest::newRow(".---- in Cyrillic: 1")
        << QByteArray(".----") << Layout::Cyrillic << QByteArray("1") << '1';
    QTest::newRow("-...- in Latin: the table's -")
        << QByteArray("-...-") << Layout::Latin << QByteArray("-") << '-';
    QTest::newRow("...... : no sign, its code")
        << QByteArray("......") << Layout::Cyrillic << QByteArray("......") << '\0';
    QTest::newRow("eight dots, the error signal: its code")
        << QByteArray("........") << Layout::Latin << QByteArray("........") << '\0';
}

void DecoderTests::signsInEachLayout()
{
    QFETCH(QByteArray, code);
    QFETCH(Layout, layout);
    QFETCH(QByteArray, text);
    QFETCH(char, sign);

    // A dash first teaches the decoder both lengths; its sign is the dash alone.
    std::vector<double> lengths{180, 180};
    for (char element : code) {
        lengths.push_back(element == '.' ? 60 : 180);
        lengths.push_back(60);
    }
    DecoderSettings settings;
    settings.layout = layout;
    Decoder decoder(settings);
    for (const KeyChange &change : timed(lengths))
        decoder.key(change.down, change.atMs);
    const std::vector<Decoded> decoded = decoder.advance(100000);
    // This check must come before the indexing below: QCOMPARE leaves the test when it fails, so
    // decoded[1] is not read from a shorter list.
    QCOMPARE(decoded.size(), std::size_t(3)); // the dash, the sign, the word space
    QCOMPARE(decoded[1].sign.code, code.toStdString());
    QCOMPARE(decoded[1].sign.sign, sign);
    QCOMPARE(decoded[1].sign.text(), text.toStdString());
}

void DecoderTests::signCarriesItsTiming()
{
    // "N" (-.) after "E" (.): a dash of 190 ms, a gap of 50, a dot of 70; 200 ms between them.
    DecoderSettings settings;
    settings.layout = Layout::Latin;
    Decoder decoder(settings);
    // Moved by 1000 ms, so that the start times prove to be those of the key changes and not
    // counted from the first press. The changes fall at 1000, 1055, 1255, 1445, 1495 and 1565.
    for (const KeyChange &change : timed({55, 200, 190, 50, 70}))
        decoder.key(change.down, change.atMs + 1000);
    const std::vector<Decoded> decoded = decoder.advance(5000);
    QCOMPARE(decoded.size(), std::size_t(3));
    const DecodedSign &first = decoded[0].sign, &second = decoded[1].sign;
    QCOMPARE(first.text(), std::string("E"));
    // The first sign has no gap before it and says so with -1, which no measured gap can be.
    QCOMPARE(first.gapBeforeMs, -1.0);
    QCOMPARE(first.startMs, 1000.0);
    QCOMPARE(first.elementsMs, std::vector<double>{55});
    QVERIFY(first.gapsMs.empty());
    QCOMPARE(second.text(), std::string("N"));
    QCOMPARE(second.code, std::string("-."));
    // 1000 + 55 + 200. Whole milliseconds are exact in a double, so the times here can be compared
    // for equality.
    QCOMPARE(second.startMs, 1255.0);
    QCOMPARE(second.gapBeforeMs, 200.0);
    // The extra parentheses keep the preprocessor from taking the comma inside the braces for one
    // between macro arguments.
    QCOMPARE(second.elementsMs, (std::vector<double>{190, 70}));
    QCOMPARE(second.gapsMs, std::vector<double>{50});
    QVERIFY(decoded[2].wordSpace);
}

// Lets a test runner create the tests without seeing the class, which is defined in this source
// file alone. The object has no parent, so the caller has to delete it.
QObject *newDecoderTests()
{
    return new DecoderTests;
}

#include "DecoderTests.moc"
