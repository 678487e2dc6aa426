// The draws of random groups, with a fixed seed: a restricted draw covers exactly its set and
// evenly, a weighted one follows its weights; both within bounds that a modulo-reduced or
// otherwise tilted draw fails.

#include "TrainingTests.h"

#include "keying/GroupLists.h"
#include "platform/Codec1251.h"
#include "platform/SystemServices.h"
#include "platform/testing/VirtualClock.h"
#include "training/Draw.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <stdexcept>
#include <vector>

Q_DECLARE_METATYPE(std::vector<training::Tally>)
Q_DECLARE_METATYPE(std::vector<std::uint32_t>)

namespace {

constexpr int Draws = 200000;

// Pearson's statistic of counts against expected shares (which add up to 1).
double ChiSquare(const std::vector<int> &counts, const std::vector<double> &shares)
{
    double total = 0;
    for (const int count : counts)
        total += count;
    double chi = 0;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        const double expected = total * shares[i];
        chi += (counts[i] - expected) * (counts[i] - expected) / expected;
    }
    return chi;
}

// An upper bound that a fair draw stays under but for about one seed in a billion: the mean
// of the statistic plus six of its standard deviations.
double Bound(std::size_t categories)
{
    const double freedom = double(categories - 1);
    return freedom + 6 * std::sqrt(2 * freedom);
}

// A generator that gives back the values it is told, for an exact walk over a draw's range.
class ListedRandom : public platform::Random
{
public:
    std::uint32_t random(std::uint32_t n) override
    {
        m_asked.push_back(n);
        return m_next;
    }
    void seed(std::uint64_t) override {}
    void randomize() override {}
    std::uint32_t m_next = 0;
    std::vector<std::uint32_t> m_asked;
};

class FailingRates : public training::ErrorRates
{
public:
    training::Tallies recentTallies(int) override { throw std::runtime_error("file is damaged"); }
};

class FixedRates : public training::ErrorRates
{
public:
    training::Tallies recentTallies(int copies) override
    {
        m_asked = copies;
        return m_tallies;
    }
    training::Tallies m_tallies{};
    int m_asked = 0;
};

training::SignSet Set(const QString &signs)
{
    return training::SignSet::fromText(platform::toWindows1251(signs));
}

// How often each entry of draw's list came up in Draws draws.
std::vector<int> Count(const training::GroupDraw &draw, platform::Random &random)
{
    std::map<char, std::size_t> index;
    for (std::size_t i = 0; i < draw.entries().size(); ++i)
        index[draw.entries()[i].Text] = i;
    std::vector<int> counts(draw.entries().size());
    for (int i = 0; i < Draws; ++i)
        ++counts[index.at(draw.next(random).Text)];
    return counts;
}

QString Describe(const std::vector<int> &counts, double chi, double bound)
{
    QStringList parts;
    for (const int count : counts)
        parts << QString::number(count);
    return QStringLiteral("counts %1, chi-square %2, bound %3")
        .arg(parts.join(QLatin1Char(' ')))
        .arg(chi, 0, 'f', 1)
        .arg(bound, 0, 'f', 1);
}

} // namespace

class DrawTests : public QObject
{
    Q_OBJECT

    platform::testing::VirtualClock m_clock;

private slots:
    void restrictedDrawCoversItsSetEvenly_data()
    {
        QTest::addColumn<int>("list");
        QTest::addColumn<QString>("signs");
        QTest::addColumn<QString>("written"); // the entries left, as written, in list order
        QTest::newRow("Cyrillic letters, КМ") << int(glCyrillic) << "КМ"
                                              << "КМ";
        QTest::newRow("Latin letters, КМ: their twins K and M") << int(glLatin) << "КМ"
                                                                << "KM";
        QTest::newRow("Latin letters, a lesson of 5 with no twin left out")
            << int(glLatin) << "КМРСУ"
            << "UKRSM";
        QTest::newRow("Latin letters: Ч and Ш have no twin") << int(glLatin) << "ЧШК"
                                                             << "K";
        QTest::newRow("mixed Cyrillic: digits and letters of the set")
            << int(glMixedCyrillic) << "05КМ"
            << "05КМ";
        QTest::newRow("mixed Cyrillic, a lesson at the question mark: the mark joins the set's")
            << int(glMixedCyrillic) << "К0?"
            << "0К?";
        QTest::newRow("mixed Latin: the separator, the oblique and the comma")
            << int(glMixedLatin) << "К-/,"
            << "K/-,";
        QTest::newRow("Cyrillic letters draw no mark") << int(glCyrillic) << "К?"
                                                       << "К";
        QTest::newRow("digits, three of ten") << int(glDigits) << "379"
                                              << "379";
        QTest::newRow("one sign") << int(glCyrillic) << "Я"
                                  << "Я";
        QTest::newRow("empty set: the whole list") << int(glCyrillic) << ""
                                                   << "ЙЦУКЕНГШЩЗХФЫВАПРОЛДЖЭЯЧСМИТЬБЮ";
    }
    void restrictedDrawCoversItsSetEvenly()
    {
        QFETCH(int, list);
        QFETCH(QString, signs);
        QFETCH(QString, written);
        // As the passes draw: a mixed one with the marks the set names.
        const training::GroupDraw draw(GroupLists[std::size_t(list)], {Set(signs), std::nullopt},
                                       GroupExtras(std::size_t(list)));
        QString left;
        for (const TGroupEntry &entry : draw.entries())
            left += platform::fromWindows1251Char(entry.Text);
        QCOMPARE(left, written);

        platform::XoshiroRandom random(m_clock);
        random.seed(20261224);
        const std::vector<int> counts = Count(draw, random);
        const std::vector<double> even(counts.size(), 1.0 / double(counts.size()));
        const double bound = Bound(counts.size());
        const double chi = ChiSquare(counts, even);
        qInfo("%s", qPrintable(Describe(counts, chi, bound)));
        QVERIFY2(counts.size() == 1 || chi < bound, qPrintable(Describe(counts, chi, bound)));
        for (const int count : counts)
            QVERIFY(count > 0);
    }

    // The same statistic and bound catch the draws that go wrong in the usual ways: an index
    // over the whole list reduced modulo the set's size, or the first set member at or after a
    // whole-list index.
    void tiltedDrawsFailTheBound_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("whole-list index modulo the set's size") << "modulo";
        QTest::newRow("next set member after a whole-list index") << "next";
    }
    void tiltedDrawsFailTheBound()
    {
        QFETCH(QString, how);
        const std::span<const TGroupEntry> list = GroupLists[glCyrillic];
        const training::GroupDraw fair(list, {Set("КМР"), std::nullopt});
        const std::vector<TGroupEntry> &kept = fair.entries();
        platform::XoshiroRandom random(m_clock);
        random.seed(20261224);
        std::vector<int> counts(kept.size());
        for (int i = 0; i < Draws; ++i) {
            const std::uint32_t whole = random.random(std::uint32_t(list.size()));
            if (how == "modulo") {
                ++counts[whole % kept.size()];
                continue;
            }
            for (std::size_t step = 0;; ++step) {
                const char sign = list[(whole + step) % list.size()].Symvol;
                const auto it =
                    std::find_if(kept.begin(), kept.end(),
                                 [sign](const TGroupEntry &e) { return e.Symvol == sign; });
                if (it != kept.end()) {
                    ++counts[std::size_t(it - kept.begin())];
                    break;
                }
            }
        }
        const std::vector<double> even(counts.size(), 1.0 / double(counts.size()));
        const double chi = ChiSquare(counts, even);
        qInfo("%s", qPrintable(Describe(counts, chi, Bound(counts.size()))));
        QVERIFY2(chi > Bound(counts.size()),
                 qPrintable(Describe(counts, chi, Bound(counts.size()))));
    }

    void errorWeights_data()
    {
        QTest::addColumn<std::vector<training::Tally>>("tallies");
        QTest::addColumn<std::vector<std::uint32_t>>("weights");
        using V = std::vector<std::uint32_t>;
        using T = std::vector<training::Tally>;
        // 1 + 4 x rate in units of 1/200: 0 %, 25 %, 50 %, 100 %.
        QTest::newRow("200 copies each")
            << T{{200, 0}, {200, 50}, {200, 100}, {200, 200}} << V{200, 400, 600, 1000};
        QTest::newRow("no copies weigh 1") << T{{0, 0}, {200, 100}} << V{200, 600};
        QTest::newRow("no copies at all: even") << T{{0, 0}, {0, 0}} << V{1, 1};
        // 3 and 7 copies share 21: 1 + 4/3 = 49/21, 1 + 0 = 21/21.
        QTest::newRow("a common denominator keeps thirds exact") << T{{3, 1}, {7, 0}} << V{49, 21};
        QTest::newRow("more errors than copies count as all wrong")
            << T{{10, 12}, {10, 0}} << V{50, 10};
    }
    void errorWeights()
    {
        QFETCH(std::vector<training::Tally>, tallies);
        QFETCH(std::vector<std::uint32_t>, weights);
        QCOMPARE(training::errorWeights(tallies), weights);
    }

    void errorWeightsBeyondTheExactScale()
    {
        // Copy counts of many primes: their common multiple passes 2^24, so the weights round
        // down on a scale of 2^24, each by less than one unit.
        const std::vector<training::Tally> tallies{{197, 1}, {199, 2}, {193, 3}, {191, 0}};
        const std::vector<std::uint32_t> weights = training::errorWeights(tallies);
        std::uint64_t total = 0;
        for (std::size_t i = 0; i < tallies.size(); ++i) {
            const std::uint64_t exactTimesCopies =
                std::uint64_t(tallies[i].copies + 4 * tallies[i].errors) * training::ExactScale;
            QVERIFY(std::uint64_t(weights[i]) * tallies[i].copies <= exactTimesCopies);
            QVERIFY((std::uint64_t(weights[i]) + 1) * tallies[i].copies > exactTimesCopies);
            total += weights[i];
        }
        QCOMPARE(weights[3], training::ExactScale);
        // Forty-five of the heaviest weights still fit a 32-bit draw.
        QVERIFY(std::uint64_t(45) * 5 * training::ExactScale < (std::uint64_t(1) << 32));
        QVERIFY(total < (std::uint64_t(1) << 32));
    }

    void cumulativeDrawGivesEachIndexItsWeight()
    {
        // Every value of the bounded draw, walked once: each index takes exactly its weight.
        const std::vector<std::uint32_t> weights{1, 3, 5, 1, 7};
        const training::Draw draw(weights);
        ListedRandom random;
        std::vector<std::uint32_t> taken(weights.size());
        for (std::uint32_t value = 0; value < 17; ++value) {
            random.m_next = value;
            ++taken[draw.next(random)];
        }
        QCOMPARE(taken, weights);
        QCOMPARE(random.m_asked, std::vector<std::uint32_t>(17, 17));
    }

    void weightedDrawFollowsTheWeights()
    {
        // К never wrong (1), М wrong half the time (3), Р always (5), С never copied (1).
        FixedRates rates;
        const auto tally = [&](char sign) -> training::Tally & {
            return rates.m_tallies[*training::tableIndex(sign)];
        };
        tally('\xCA') = {200, 0};
        tally('\xCC') = {200, 100};
        tally('\xD0') = {120, 120};
        const training::GroupOptions options =
            training::groupOptions(Set("КМРС"), true, &rates, nullptr);
        QCOMPARE(rates.m_asked, training::RecentCopies);
        const training::GroupDraw draw(GroupLists[glCyrillic], options);
        // In list order: К, Р, С, М.
        const std::vector<double> shares{0.1, 0.5, 0.1, 0.3};
        platform::XoshiroRandom random(m_clock);
        random.seed(7);
        const std::vector<int> counts = Count(draw, random);
        const double chi = ChiSquare(counts, shares);
        qInfo("weighted: %s", qPrintable(Describe(counts, chi, Bound(4))));
        QVERIFY2(chi < Bound(4), qPrintable(Describe(counts, chi, Bound(4))));

        // The plain draw of the same set is far from these shares.
        const training::GroupDraw plain(GroupLists[glCyrillic], {Set("КМРС"), std::nullopt});
        random.seed(7);
        const std::vector<int> even = Count(plain, random);
        qInfo("plain against the weights: %s",
              qPrintable(Describe(even, ChiSquare(even, shares), Bound(4))));
        QVERIFY(ChiSquare(even, shares) > Bound(4));
    }

    void weightedDrawWithoutARecordIsPlain_data()
    {
        QTest::addColumn<QString>("source");
        QTest::newRow("no record") << "none";
        QTest::newRow("a record that fails (damaged file)") << "failing";
        QTest::newRow("weighted off: the record is not asked") << "off";
    }
    void weightedDrawWithoutARecordIsPlain()
    {
        QFETCH(QString, source);
        FailingRates failing;
        bool fellBack = false;
        const training::GroupOptions options = training::groupOptions(
            Set("КМ"), source != "off", source == "failing" ? &failing : nullptr, &fellBack);
        QVERIFY(!options.tallies);
        QCOMPARE(fellBack, source != "off");
        QCOMPARE(options.signs, Set("КМ"));
        // The plain draw asks the generator for an index among the two entries left.
        const training::GroupDraw draw(GroupLists[glLatin], options);
        ListedRandom random;
        random.m_next = 1;
        QCOMPARE(draw.next(random).Text, 'M');
        QCOMPARE(random.m_asked, std::vector<std::uint32_t>{2});
    }

    void emptySetDrawsAsTheWholeList()
    {
        // No set, no weights: one draw in 0..N-1 of the whole list, as without the training tab.
        const training::GroupDraw draw(GroupLists[glMixedLatin], {}, GroupMarks);
        QCOMPARE(draw.entries().size(), GroupMixedLatin.size()); // no marks without a set
        ListedRandom random;
        for (std::uint32_t i = 0; i < GroupMixedLatin.size(); ++i) {
            random.m_next = i;
            QCOMPARE(draw.next(random).Text, GroupMixedLatin[i].Text);
        }
        QCOMPARE(random.m_asked, std::vector<std::uint32_t>(GroupMixedLatin.size(), 36));
    }
};

TRAINING_TEST_CLASS(DrawTests);
#include "DrawTests.moc"
