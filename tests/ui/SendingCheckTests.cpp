// The check of a sending session below its windows: input events' times on the window's clock,
// the target of an editor's text, what was read as text and as a copy, the speed keyed, the
// timing against the ideal, and the echo drill's rounds.

#include "SendingTests.h"

#include "sending/EventTimes.h"
#include "sending/SendingCheck.h"
#include "sending/SendingTiming.h"
#include "sending/SyntheticKeying.h"

#include <QTest>

using sending::Decoded;
using sending::DecodedSign;

namespace {

using Pairs = QList<QPair<double, double>>;

QByteArray bytes(const std::string &text)
{
    return QByteArray::fromStdString(text);
}

QByteArray joined(const std::vector<std::string> &groups)
{
    QByteArray out;
    for (const std::string &group : groups) {
        if (!out.isEmpty())
            out += '|';
        out += bytes(group);
    }
    return out;
}

// The decoded items of a keying read exactly as keyed: signs at the set speed of a 60 ms dot.
std::vector<Decoded> readExactly(const std::string &text)
{
    sending::SyntheticOptions options;
    options.wpm = 20;
    const sending::Keying keying = sending::syntheticKeying(text, options);
    sending::Decoder decoder({20, 3, 0, sending::Layout::Cyrillic});
    std::vector<Decoded> items;
    for (const sending::KeyChange &change : keying.changes) {
        decoder.key(change.down, change.atMs);
        for (const Decoded &item : decoder.advance(change.atMs))
            items.push_back(item);
    }
    for (const Decoded &item : decoder.advance(keying.changes.back().atMs + 5000))
        items.push_back(item);
    return items;
}

} // namespace

std::vector<Decoded> TimingFixture()
{
    // At a set dot of 60 ms: А exact; Н with a long dash, a short gap and a long dot after a
    // sign gap of 4 dots; a word gap of 8 dots, then Т short and Е long after a sign gap of 3.
    auto sign = [](const char *code, char text, std::vector<double> elements,
                   std::vector<double> gaps, double gapBefore) {
        Decoded item;
        item.sign.code = code;
        item.sign.sign = text;
        item.sign.elementsMs = std::move(elements);
        item.sign.gapsMs = std::move(gaps);
        item.sign.gapBeforeMs = gapBefore;
        item.sign.dotMs = 60;
        return item;
    };
    return {sign(".-", '\xC0', {60, 180}, {60}, -1),
            sign("-.", '\xCD', {200, 70}, {50}, 240),
            Decoded{true, {}},
            sign("-", '\xD2', {150}, {}, 480),
            sign(".", '\xC5', {90}, {}, 180),
            Decoded{true, {}}};
}

void SendingCheckTests::eventTimes_data()
{
    // Each row: the events as (stamp, receipt) and their times on the clock.
    QTest::addColumn<Pairs>("events");
    QTest::addColumn<QList<double>>("expected");
    QTest::newRow("events delivered at once keep the spacing of their stamps")
        << Pairs{{5000, 100}, {5060, 160}, {5240, 340}} << QList<double>{100, 160, 340};
    QTest::newRow("an event delivered late keeps its own time")
        << Pairs{{5000, 100}, {5060, 200}, {5120, 220}} << QList<double>{100, 160, 220};
    QTest::newRow("an event delivered sooner than the first sets the times from it on")
        << Pairs{{5000, 130}, {5060, 160}, {5120, 220}} << QList<double>{130, 160, 220};
    QTest::newRow("unstamped events are taken at their receipt")
        << Pairs{{5000, 100}, {0, 150}, {5100, 200}} << QList<double>{100, 150, 200};
    QTest::newRow("stamps that wrapped around are taken afresh")
        << Pairs{{4294967000.0, 100}, {4294967200.0, 300}, {104, 400}, {164, 460}}
        << QList<double>{100, 300, 400, 460};
}

void SendingCheckTests::eventTimes()
{
    QFETCH(Pairs, events);
    QFETCH(QList<double>, expected);
    sending::EventTimes times;
    QList<double> mapped;
    for (const auto &[stamp, receipt] : events) {
        const double at = times.toClock(std::uint64_t(stamp), receipt);
        QVERIFY(at <= receipt);
        mapped << at;
    }
    QCOMPARE(mapped, expected);
}

void SendingCheckTests::targetOfText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("groups");
    QTest::newRow("small letters as capitals, Latin letters kept as written in capitals")
        << QByteArray("\xEF\xF0\xE8\xE2\xE5\xF2 paris 73") // привет paris 73
        << QByteArray("\xCF\xD0\xC8\xC2\xC5\xD2|PARIS|73");
    QTest::newRow("blanks, tabs and line breaks split groups; runs of them are one")
        << QByteArray("  \xC0\xC1\t\t\xC2\r\n\r\n12  ") << QByteArray("\xC0\xC1|\xC2|12");
    QTest::newRow("characters that are no signs are left out, Ё keys as Е")
        << QByteArray("\xD1\xFA\xE5\xEB! \xB8\xEB\xEA\xE0. -") // Съел! ёлка. -
        << QByteArray("\xD1\xC5\xCB|\xC5\xCB\xCA\xC0");
    QTest::newRow("the punctuation that is signs stays")
        << QByteArray("1,2/3?") << QByteArray("1,2/3?");
    QTest::newRow("nothing to key") << QByteArray(" .! \n") << QByteArray();
}

void SendingCheckTests::targetOfText()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, groups);
    QCOMPARE(joined(sending::targetOfText(text.toStdString())), groups);
}

void SendingCheckTests::targetOfALongTextStopsAtTheCheckedLength()
{
    const std::string text(training::MaxCheckedSigns + 50, '5');
    const std::vector<std::string> groups = sending::targetOfText(text);
    QCOMPARE(groups.size(), std::size_t{1});
    QCOMPARE(groups.front().size(), training::MaxCheckedSigns);
}

void SendingCheckTests::readAsTextAndAsCopy()
{
    std::vector<Decoded> items = readExactly("\xC0\xCD \xD2"); // АН Т, a word space after each
    QCOMPARE(items.size(), std::size_t{5});
    Decoded unknown;
    unknown.sign.code = "........";
    items.insert(items.begin() + 4, unknown);
    QCOMPARE(bytes(sending::shownText(items)), QByteArray("\xC0\xCD \xD2[........] "));
    QCOMPARE(sending::copyOf(items), std::u32string(U"АН Т* "));
    // The unknown code counts wrong in the copy check, in its place.
    const training::CopyResult result =
        training::checkCopy(sending::groupsOf({"\xC0\xCD", "\xD2\xC5"}), sending::copyOf(items));
    QCOMPARE(result.right, 3);
    QCOMPARE(result.wrong, 1);
    QCOMPARE(result.missed + result.extra, 0);
}

void SendingCheckTests::sentWpm_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<double>("expected");
    QTest::newRow("a text keyed exactly at 20 WPM is 20 WPM, whatever its words")
        << QByteArray("\xCF\xC0\xD0\xC8\xC6 \xD2\xC5\xD1\xD2 12") << 20.0;
    QTest::newRow("one sign keyed exactly") << QByteArray("\xC0") << 20.0;
}

void SendingCheckTests::sentWpm()
{
    QFETCH(QByteArray, text);
    QFETCH(double, expected);
    QCOMPARE(sending::sentWpm(readExactly(text.toStdString()), 60, 3), expected);
}

void SendingCheckTests::sentWpmOfTheFixtureLeavesPausesOut()
{
    std::vector<Decoded> items = TimingFixture();
    // 27 dots of the set speed in 1760 ms.
    QCOMPARE(sending::sentWpm(items, 60, 3), 1200.0 * 27 / 1760);
    // One more sign after a pause of more than four word gaps adds only its own time.
    Decoded late = items[3];
    late.sign.gapBeforeMs = sending::PauseDots * 60 + 1;
    items.push_back(late);
    QCOMPARE(sending::sentWpm(items, 60, 3), 1200.0 * 30 / 1910);
    QCOMPARE(sending::sentWpm({}, 60, 3), 0.0);
}

void SendingCheckTests::timingOfTheFixture()
{
    const sending::SendingTiming timing = sending::timingOf(TimingFixture(), 60, 3);
    using sending::TimingPart;
    struct Expected
    {
        TimingPart part;
        double idealMs;
        int count;
        double meanMs, spreadMs;
    };
    const Expected expected[] = {
        {TimingPart::Dot, 60, 3, 220.0 / 3, std::sqrt(1400.0 / 3 / 2)},
        {TimingPart::Dash, 180, 3, 530.0 / 3, std::sqrt(3800.0 / 3 / 2)},
        {TimingPart::ElementGap, 60, 2, 55, std::sqrt(50.0)},
        {TimingPart::SignGap, 180, 2, 210, std::sqrt(1800.0)},
        {TimingPart::WordGap, 420, 1, 480, 0},
    };
    for (const Expected &e : expected) {
        const sending::PartTiming &part = timing.part(e.part);
        QCOMPARE(part.idealMs, e.idealMs);
        QCOMPARE(part.count, e.count);
        QCOMPARE(part.meanMs, e.meanMs);
        QCOMPARE(part.spreadMs, e.spreadMs);
    }
    QCOMPARE(timing.dashDotRatio, 530.0 / 220.0);

    // А keyed exactly is not among them; of Т and Е, equally off, Т came first.
    QCOMPARE(timing.worst.size(), std::size_t{3});
    QCOMPARE(bytes(timing.worst[0].text), QByteArray("\xD2"));
    QCOMPARE(timing.worst[0].errorDots, 0.5);
    QCOMPARE(timing.worst[0].index, std::size_t{3});
    QCOMPARE(bytes(timing.worst[1].text), QByteArray("\xC5"));
    QCOMPARE(timing.worst[1].errorDots, 0.5);
    QCOMPARE(bytes(timing.worst[2].text), QByteArray("\xCD"));
    QCOMPARE(timing.worst[2].errorDots, 40.0 / 3 / 60);
    // Н's timelines from its first key down: a dash and a dot, keyed and ideal.
    const std::vector<sending::Stretch> keyed{{0, 200}, {250, 70}}, ideal{{0, 180}, {240, 60}};
    QCOMPARE(timing.worst[2].keyed, keyed);
    QCOMPARE(timing.worst[2].ideal, ideal);

    QCOMPARE(sending::timingOf(TimingFixture(), 60, 3, 1).worst.size(), std::size_t{1});
}

void SendingCheckTests::exactSignsAreNoneOfTheWorst()
{
    // A paddle's signs at the set speed: nothing to show, whatever the gaps between them.
    const sending::SendingTiming timing =
        sending::timingOf(readExactly("\xCF\xC0\xD0\xC8\xC6 12"), 60, 3);
    QVERIFY(timing.worst.empty());
    QCOMPARE(timing.part(sending::TimingPart::Dot).spreadMs, 0.0);
    QCOMPARE(timing.part(sending::TimingPart::WordGap).meanMs, 420.0);
    QCOMPARE(timing.dashDotRatio, 3.0);
    // Dashes alone: no ratio.
    QCOMPARE(sending::timingOf(readExactly("\xCE\xCC"), 60, 3).dashDotRatio, 0.0);
}

void SendingCheckTests::echoDrill()
{
    sending::EchoDrill drill({"\xD2\xC5", "\xC0"}); // ТЕ А
    // Each decoded item's verdict: none for the signs, one at the word space that ends a try.
    using Verdict = sending::EchoDrill::Verdict;
    using Verdicts = std::vector<Verdict>;
    auto keyed = [&drill](const std::string &text) {
        Verdicts verdicts;
        for (const Decoded &item : readExactly(text))
            verdicts.push_back(drill.take(item));
        return verdicts;
    };
    QCOMPARE(bytes(drill.current().value_or("")), QByteArray("\xD2\xC5"));
    QCOMPARE(keyed("\xD2\xC8"), (Verdicts{Verdict::None, Verdict::None, Verdict::Wrong})); // ТИ
    QCOMPARE(bytes(drill.current().value_or("")), QByteArray("\xD2\xC5"));
    // One sign too many is no echo either.
    QCOMPARE(keyed("\xD2\xC5\xC5"),
             (Verdicts{Verdict::None, Verdict::None, Verdict::None, Verdict::Wrong}));
    QCOMPARE(keyed("\xD2\xC5"), (Verdicts{Verdict::None, Verdict::None, Verdict::Right}));
    QCOMPARE(bytes(drill.current().value_or("")), QByteArray("\xC0"));
    QCOMPARE(drill.triedGroups().size(), std::size_t{1});
    // The Latin twin is the same sign.
    for (const Decoded &item : readExactly("\xC0")) {
        Decoded latin = item;
        if (!latin.wordSpace)
            latin.sign.sign = 'A';
        drill.take(latin);
    }
    QVERIFY(drill.done());
    QVERIFY(!drill.current());
    QCOMPARE(joined(drill.triedGroups()), QByteArray("\xD2\xC5|\xC0"));
    QCOMPARE(drill.firstTries(), std::u32string(U"ТИ A"));
    // The signs behind the first tries, none of the retries'.
    std::vector<std::string> codes;
    for (const sending::DecodedSign &sign : drill.firstTrySigns())
        codes.push_back(sign.code);
    QCOMPARE(codes, (std::vector<std::string>{"-", "..", ".-"}));
    QCOMPARE(drill.tries(), (std::vector<int>{3, 1}));
    QCOMPARE(drill.rightFirstTime(), 1);
    // Once done it takes nothing more.
    QCOMPARE(keyed("\xC0"), (Verdicts{Verdict::None, Verdict::None}));
    QCOMPARE(drill.tries(), (std::vector<int>{3, 1}));
}
