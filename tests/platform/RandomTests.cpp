// The shared generator: bounded draws in range and without bias, one draw or a block at a time,
// and reseeding.
#include "TestMain.h"

#include "platform/SystemServices.h"
#include "platform/testing/VirtualClock.h"

#include <QTest>

#include <cmath>
#include <vector>

namespace {

// Pearson's chi-square of counts against a uniform expectation.
double chiSquare(const std::vector<long> &counts, long draws)
{
    const double expected = double(draws) / double(counts.size());
    double sum = 0;
    for (long c : counts)
        sum += (c - expected) * (c - expected) / expected;
    return sum;
}

} // namespace

class RandomTests : public QObject
{
    Q_OBJECT
private slots:
    void drawsAreUniform_data()
    {
        QTest::addColumn<quint32>("n");
        QTest::addColumn<bool>("block");
        QTest::newRow("10 entries, one at a time") << quint32(10) << false;
        QTest::newRow("31 entries, in blocks") << quint32(31) << true;
        QTest::newRow("41 entries, one at a time") << quint32(41) << false;
        QTest::newRow("256 levels of 8-bit noise, in blocks") << quint32(256) << true;
        QTest::newRow("65535 levels of 16-bit noise, in blocks") << quint32(65535) << true;
    }
    void drawsAreUniform()
    {
        QFETCH(quint32, n);
        QFETCH(bool, block);
        platform::testing::VirtualClock clock;
        platform::XoshiroRandom random(clock);
        random.seed(20261222);
        const long draws = long(n) * 400;
        std::vector<long> counts(n, 0);
        std::vector<std::uint32_t> values(std::size_t(draws), 0);
        if (block) {
            random.fill(n, values.data(), values.size());
        } else {
            for (auto &v : values)
                v = random.random(n);
        }
        for (std::uint32_t v : values) {
            QVERIFY2(v < n, qPrintable(QString::number(v)));
            ++counts[v];
        }
        QVERIFY(counts.front() > 0);
        QVERIFY(counts.back() > 0);
        // Mean n - 1, standard deviation sqrt(2 (n - 1)); six deviations is far outside chance.
        const double bound = (n - 1) + 6 * std::sqrt(2.0 * (n - 1));
        QVERIFY2(chiSquare(counts, draws) < bound,
                 qPrintable(QString::number(chiSquare(counts, draws))));
    }

    // With n = 3 * 2^30 a modulo of 32 random bits puts half again as many draws in the
    // lowest third as in the others; an unbiased draw gives each third a third.
    void noModuloBiasForLargeRanges()
    {
        platform::testing::VirtualClock clock;
        platform::XoshiroRandom random(clock);
        random.seed(7);
        const std::uint32_t n = 3u << 30;
        const int draws = 300000;
        std::vector<long> thirds(3, 0);
        std::vector<std::uint32_t> block(draws / 2);
        random.fill(n, block.data(), block.size());
        for (std::uint32_t v : block)
            ++thirds[v / (1u << 30)];
        for (int i = 0; i < draws / 2; ++i)
            ++thirds[random.random(n) / (1u << 30)];
        QVERIFY2(chiSquare(thirds, draws) < 2 + 6 * 2,
                 qPrintable(QString::number(chiSquare(thirds, draws))));
    }

    // A multiply-and-shift draw without its rejection step maps 2^32 bits onto n = 3 * 2^30
    // values unevenly in a finer pattern: every value divisible by 3 is reached by two bit
    // patterns, the others by one, so it comes half the time instead of a third.
    void noBiasOfAMultiplyWithoutRejection()
    {
        platform::testing::VirtualClock clock;
        platform::XoshiroRandom random(clock);
        random.seed(11);
        const std::uint32_t n = 3u << 30;
        const int draws = 300000;
        std::vector<std::uint32_t> block(draws / 2);
        random.fill(n, block.data(), block.size());
        std::vector<long> residues(3, 0);
        for (std::uint32_t v : block)
            ++residues[v % 3];
        for (int i = 0; i < draws / 2; ++i)
            ++residues[random.random(n) % 3];
        QVERIFY2(
            chiSquare(residues, draws) < 2 + 6 * 2,
            qPrintable(
                QStringLiteral("%1 %2 %3").arg(residues[0]).arg(residues[1]).arg(residues[2])));
    }

    void edgeRanges()
    {
        platform::testing::VirtualClock clock;
        platform::XoshiroRandom random(clock);
        QCOMPARE(random.random(0), 0u);
        QCOMPARE(random.random(1), 0u);
        std::vector<std::uint32_t> block(5, 99);
        random.fill(1, block.data(), block.size());
        QCOMPARE(block, std::vector<std::uint32_t>(5, 0));
    }

    // Reseeding from the same time of day repeats the sequence; another time gives another.
    void randomizeSeedsFromTheTimeOfDay()
    {
        platform::testing::VirtualClock clock;
        platform::XoshiroRandom random(clock);
        auto sequence = [&] {
            std::vector<std::uint32_t> v(16);
            for (auto &x : v)
                x = random.random(1000);
            return v;
        };
        random.randomize();
        const auto first = sequence();
        random.randomize();
        QCOMPARE(sequence(), first);
        clock.advance(1);
        random.randomize();
        QVERIFY(sequence() != first);
    }
};

TIKTON_TEST_CLASS(RandomTests);

#include "RandomTests.moc"
