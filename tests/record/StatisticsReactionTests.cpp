// The reaction times of recognition rounds per sign, worked out by hand from tables of rounds:
// the tally of each sign (Latin twins one sign, words and calls whole), the weeks of the chart,
// the means the drill weights its draws by, and the figures of the statistics window's tab.

#include "StatisticsTests.h"

#include "record/ReactionTally.h"
#include "record/Statistics.h"

#include <QTest>
#include <QTimeZone>

#include <vector>

namespace {

using Rounds = std::vector<record::ReactionRound>;

// Monday 30 November 2026, noon UTC.
const QDateTime Monday = QDateTime(QDate(2026, 11, 30), QTime(12, 0), Qt::UTC);

// "Ж=640" right in 640 ms, "Ж~Х=900" answered Х, "Е-" missed.
record::ReactionItem item(const char *written)
{
    // The literals hold Cyrillic as UTF-8 bytes, so they are decoded once here and the splitting
    // below works on whole characters.
    const QString text = QString::fromUtf8(written);
    record::ReactionItem i;
    // The miss must be caught before the split at "=": "Ж-" has no "=", so the code below would
    // take "Ж-" as both the sign sent and the sign pressed, and count it right at 0 ms.
    if (text.endsWith(QLatin1Char('-'))) {
        i.sent = text.chopped(1);
        i.missed = true;
        // A missed item carries a time too, so a tally that wrongly averaged it in would show up:
        // 800 with a miss would give 1400 instead of 800.
        i.reactionMs = 2000;
        return i;
    }
    // "Ж~Х=900" splits into the answer "Ж~Х" and the time 900; the answer then splits into Ж sent
    // and Х pressed.
    const QString answer = text.section(QLatin1Char('='), 0, 0);
    i.reactionMs = text.section(QLatin1Char('='), 1).toDouble();
    i.sent = answer.section(QLatin1Char('~'), 0, 0);
    // Without a "~" the sign pressed is the sign sent, which makes the item a right one.
    i.pressed = answer.contains(QLatin1Char('~')) ? answer.section(QLatin1Char('~'), 1) : i.sent;
    // The texts are compared exactly, so a Latin letter and its Cyrillic twin on either side of
    // "~" would make a wrong answer here.
    i.correct = i.pressed == i.sent;
    return i;
}

// Builds a finished round whose counts are taken from its own items, so itemCount and itemsRight
// cannot disagree with them: {"Ж=600", "Ж~Х=100"} gives 2 items and 1 right. Wrong and missed
// items count in itemCount.
record::ReactionRound round(const QDateTime &started, std::initializer_list<const char *> items)
{
    record::ReactionRound r;
    r.started = started;
    r.finished = true;
    r.source = QStringLiteral("signs");
    for (const char *written : items) {
        r.items.push_back(item(written));
        if (r.items.back().correct)
            ++r.itemsRight;
    }
    r.itemCount = int(r.items.size());
    return r;
}

// Writes each summary as one line of text, in the order received, so that comparing two lists
// checks the order of the signs as well as their figures. Numbers are written without trailing
// zeros, which is why the rows expect "600" and not "600.0".
QStringList describe(const std::vector<record::ReactionSignSummary> &summaries)
{
    QStringList out;
    for (const record::ReactionSignSummary &s : summaries)
        out << QStringLiteral("%1 %2 %3 %4 %5")
                   .arg(s.sign)
                   .arg(s.times)
                   .arg(s.right)
                   .arg(s.meanMs)
                   .arg(s.medianMs);
    return out;
}

} // namespace

// The macro has to stand at global scope, outside the unnamed namespace; it lets addColumn and
// QFETCH carry a list of rounds through a test table.
Q_DECLARE_METATYPE(Rounds)

class StatisticsReactionTests : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls the function with the _data suffix first, then runs the test of the same name
    // once for each row. The column names here must match the variable names given to QFETCH
    // there.
    void signTally_data()
    {
        QTest::addColumn<Rounds>("rounds");
        QTest::addColumn<QStringList>("summaries"); // sign times right mean median
        QTest::newRow("no rounds: no signs") << Rounds{} << QStringList{};
        // The times are out of order on purpose: sorted they are 300, 600, 900, so the median is
        // 600, while the middle item as written is 900. The mean is 1800 / 3 = 600.
        QTest::newRow("an odd count of right answers: the middle one is the median")
            << Rounds{round(Monday, {"Ж=300", "Ж=900", "Ж=600"})}
            << QStringList{QString::fromUtf8("Ж 3 3 600 600")};
        // The mean is 2000 / 4 = 500; sorted, the middle two are 400 and 500, so the median is 450
        // and differs from the mean.
        QTest::newRow("an even count: the median is the mean of the middle two")
            << Rounds{round(Monday, {"Ж=100", "Ж=1000", "Ж=400", "Ж=500"})}
            << QStringList{QString::fromUtf8("Ж 4 4 500 450")};
        // Only the 800 enters the mean and the median; the 200 of the wrong answer and the 2000 of
        // the miss stay out.
        QTest::newRow("wrong and missed count as times, not in the reaction")
            << Rounds{round(Monday, {"Ж~Х=200", "Ж=800", "Ж-"})}
            << QStringList{QString::fromUtf8("Ж 3 1 800 800")};
        // With no right answer there is nothing to divide by, and both figures are expected as 0.
        QTest::newRow("never right: no reaction") << Rounds{round(Monday, {"Щ~Ш=500", "Щ-"})}
                                                  << QStringList{QString::fromUtf8("Щ 2 0 0 0")};
        // Three spellings fall on one sign, the small Latin letter included: (700 + 500 + 900) / 3
        // = 700.
        QTest::newRow("Latin K and Cyrillic К are one sign, over two rounds")
            << Rounds{round(Monday, {"K=700"}), round(Monday.addSecs(60), {"К=500", "k=900"})}
            << QStringList{QString::fromUtf8("К 3 3 700 700")};
        // A call keeps its Latin letters although a lone Latin K is turned into the Cyrillic sign.
        // The two spellings of the call join as (1500 + 1300) / 2 = 1400.
        QTest::newRow("words and calls count whole, in capitals")
            << Rounds{round(Monday, {"UA3ABC=1500", "ua3abc=1300", "ДА=800"})}
            << QStringList{QStringLiteral("UA3ABC 2 2 1400 1400"),
                           QString::fromUtf8("ДА 1 1 800 800")};
        // Т leads with two soundings, (400 + 420) / 2 = 410. Е and А have one each, and А comes
        // first although Е was sounded earlier.
        QTest::newRow("the most often sounded first, signs sounded alike in their order")
            << Rounds{round(Monday, {"Т=400", "Е=300", "А=350", "Т=420"})}
            << QStringList{QString::fromUtf8("Т 2 2 410 410"), QString::fromUtf8("А 1 1 350 350"),
                           QString::fromUtf8("Е 1 1 300 300")};
    }
    void signTally()
    {
        QFETCH(Rounds, rounds);
        QFETCH(QStringList, summaries);
        QCOMPARE(describe(record::reactionSignSummaries(rounds)), summaries);
    }

    void weeks_data()
    {
        QTest::addColumn<Rounds>("rounds");
        QTest::addColumn<QStringList>("weeks"); // sign monday right mean; "" for all signs
        QTest::newRow("no rounds: no weeks") << Rounds{} << QStringList{};
        // The line with the empty sign takes the three right answers, (600 + 300 + 900) / 3 = 600;
        // Ж alone has (600 + 900) / 2 = 750. The wrong answer of 100 ms lowers neither mean.
        QTest::newRow("one week: all signs together, then each")
            << Rounds{round(Monday, {"Ж=600", "Е=300", "Ж=900", "Е~И=100"})}
            << QStringList{QStringLiteral(" 2026-11-30 3 600"),
                           QString::fromUtf8("Е 2026-11-30 1 300"),
                           QString::fromUtf8("Ж 2026-11-30 2 750")};
        // The rounds are one minute apart but belong to different Mondays. The lines are ordered
        // by sign first and by week within a sign, with the line of all signs ahead.
        QTest::newRow("Sunday 23:59 UTC is the week before Monday 00:00")
            << Rounds{round(QDateTime(QDate(2026, 12, 6), QTime(23, 59), Qt::UTC), {"Ж=1000"}),
                      round(QDateTime(QDate(2026, 12, 7), QTime(0, 0), Qt::UTC), {"Ж=500"})}
            << QStringList{QStringLiteral(" 2026-11-30 1 1000"),
                           QStringLiteral(" 2026-12-07 1 500"),
                           QString::fromUtf8("Ж 2026-11-30 1 1000"),
                           QString::fromUtf8("Ж 2026-12-07 1 500")};
        // 01:00 on Monday 7 December at three hours east of UTC is 22:00 UTC on Sunday 6 December,
        // so the round belongs to the week of 30 November.
        QTest::newRow("the week is the UTC one, whatever the round's own zone")
            << Rounds{round(QDateTime(QDate(2026, 12, 7), QTime(1, 0), QTimeZone(3 * 3600)),
                            {"Т=400"})}
            << QStringList{QStringLiteral(" 2026-11-30 1 400"),
                           QString::fromUtf8("Т 2026-11-30 1 400")};
        // The first week has a round but no right answer to average, so it gets no line at all,
        // neither for Ж nor for all signs.
        QTest::newRow("a week without a right answer has no point")
            << Rounds{round(Monday, {"Ж~Х=600"}), round(Monday.addDays(7), {"Ж=700"})}
            << QStringList{QStringLiteral(" 2026-12-07 1 700"),
                           QString::fromUtf8("Ж 2026-12-07 1 700")};
        // V and Ж share one Morse code, so they are twins by sound and not by shape: (800 + 400) /
        // 2 = 600.
        QTest::newRow("Latin twins in one line")
            << Rounds{round(Monday, {"V=800", "Ж=400"})}
            << QStringList{QStringLiteral(" 2026-11-30 2 600"),
                           QString::fromUtf8("Ж 2026-11-30 2 600")};
    }
    void weeks()
    {
        QFETCH(Rounds, rounds);
        QFETCH(QStringList, weeks);
        QStringList read;
        // The sign and the date go into one arg call, which fills both places in a single pass;
        // the numbers then take the places that are left.
        for (const record::ReactionWeek &w : record::reactionWeeks(rounds))
            read << QStringLiteral("%1 %2 %3 %4")
                        .arg(w.sign, w.monday.toString(Qt::ISODate))
                        .arg(w.right)
                        .arg(w.meanMs);
        QCOMPARE(read, weeks);
    }

    void recentMeans_data()
    {
        QTest::addColumn<Rounds>("rounds");
        QTest::addColumn<int>("lastRight");
        QTest::addColumn<QStringList>("means"); // sign answers mean
        QTest::newRow("no rounds: none") << Rounds{} << 50 << QStringList{};
        // The mean is divided by the answers found, 1400 / 2 = 700, and not by the 50 asked for.
        QTest::newRow("fewer right answers than asked: all of them")
            << Rounds{round(Monday, {"Ж=600", "Ж=800"})} << 50
            << QStringList{QString::fromUtf8("Ж 2 700")};
        // Counting back from the end takes 500 and 300, with a mean of 400; the 900 of the same
        // round and the 2000 of the earlier one are not reached.
        QTest::newRow("the newest two: the later round, and its last items")
            << Rounds{round(Monday, {"Ж=2000"}),
                      round(Monday.addSecs(60), {"Ж=900", "Ж=300", "Ж=500"})}
            << 2 << QStringList{QString::fromUtf8("Ж 2 400")};
        // With one answer asked for, the search goes back over the miss and the wrong answer until
        // it finds the 1000.
        QTest::newRow("wrong and missed answers are passed over, not counted")
            << Rounds{round(Monday, {"Ж=1000", "Ж~Х=100", "Ж-"})} << 1
            << QStringList{QString::fromUtf8("Ж 1 1000")};
        // Unlike the sign tally, which lists such a sign with zeros, Щ is left out altogether
        // here.
        QTest::newRow("a sign never answered right is not among them")
            << Rounds{round(Monday, {"Щ~Ш=500", "Е=250"})} << 50
            << QStringList{QString::fromUtf8("Е 1 250")};
        // Q has the Morse code of Щ, so Щ gets (900 + 500) / 2 = 700. А is listed first although Q
        // was sounded before it.
        QTest::newRow("Latin twins count toward the Cyrillic sign, in the order of the signs")
            << Rounds{round(Monday, {"Q=900", "А=300", "Щ=500"})} << 50
            << QStringList{QString::fromUtf8("А 1 300"), QString::fromUtf8("Щ 2 700")};
    }
    void recentMeans()
    {
        QFETCH(Rounds, rounds);
        QFETCH(int, lastRight);
        QFETCH(QStringList, means);
        QStringList read;
        for (const record::ReactionMean &m : record::recentReactionMeans(rounds, lastRight))
            read << QStringLiteral("%1 %2 %3").arg(m.sign).arg(m.answers).arg(m.meanMs);
        QCOMPARE(read, means);
    }

    void summary_data()
    {
        QTest::addColumn<Rounds>("rounds");
        QTest::addColumn<QString>("summary");
        QTest::newRow("no rounds")
            << Rounds{} << QStringLiteral("Раундов узнавания за этот период нет.");
        // Two of three items are right, 66,7 %; averaging the rounds' own scores of 50 and 100
        // would give 75. The reaction is (600 + 900) / 2 = 750.
        QTest::newRow("rounds count by their items; the reaction is of the right answers")
            << Rounds{round(Monday, {"Ж=600", "Ж~Х=100"}), round(Monday.addSecs(60), {"Е=900"})}
            << QStringLiteral("Раундов узнавания: 2, знаков: 3, верно: 66,7 %, средняя реакция: "
                              "750 мс");
        QTest::newRow("none right: no reaction")
            << Rounds{round(Monday, {"Ж-"})}
            << QStringLiteral("Раундов узнавания: 1, знаков: 1, верно: 0,0 %");
    }
    void summary()
    {
        QFETCH(Rounds, rounds);
        QFETCH(QString, summary);
        // The rounds are the fifth argument and the weeks the seventh; the sign summaries between
        // them stay empty because the summary line does not need them.
        const record::ReactionStatistics figures =
            record::statistics({}, {}, {}, {}, rounds, {}, record::reactionWeeks(rounds)).reaction;
        QCOMPARE(figures.summary, summary);
        // A round without one right answer still counts as something to show.
        QCOMPARE(figures.any, !rounds.empty());
    }

    void signTable_data()
    {
        QTest::addColumn<Rounds>("rounds");
        QTest::addColumn<QStringList>("rows"); // sign|times|percent|mean|median|slow
        QTest::newRow("no rounds: no rows") << Rounds{} << QStringList{};
        // The rows go by falling reaction. The wrong answer of 300 ms halves the score of Ж but
        // leaves its mean at 1000, exactly on the limit where a sign is marked slow.
        QTest::newRow("the slowest first; 1000 ms is slow, 999 not")
            << Rounds{round(Monday, {"Е=400", "Т=999", "Ж=1000", "Ж~Х=300"})}
            << QStringList{QString::fromUtf8("Ж|2|50,0|1000|1000|slow"),
                           QString::fromUtf8("Т|1|100,0|999|999|"),
                           QString::fromUtf8("Е|1|100,0|400|400|")};
        // Щ has no mean to rank by, yet it stands before a sign as slow as 1400 ms; a dash takes
        // the place of both times.
        QTest::newRow("never right: first, without a reaction, not marked")
            << Rounds{round(Monday, {"Е=1400", "Щ-"})}
            << QStringList{QString::fromUtf8("Щ|1|0,0|—|—|"),
                           QString::fromUtf8("Е|1|100,0|1400|1400|slow")};
        // The mean and the median of the two are both 670.375, shown as 670.
        QTest::newRow("the reaction shown in whole milliseconds")
            << Rounds{round(Monday, {"Ж=640.25", "Ж=700.5"})}
            << QStringList{QString::fromUtf8("Ж|2|100,0|670|670|")};
    }
    void signTable()
    {
        QFETCH(Rounds, rounds);
        QFETCH(QStringList, rows);
        QStringList read;
        // The loop runs over a plain data member of the result, so a temporary result lives until
        // the loop ends; reached through a function call it would not before C++23.
        for (const record::ReactionSignRow &row :
             record::statistics({}, {}, {}, {}, rounds, record::reactionSignSummaries(rounds), {})
                 .reaction.signs)
            read << QStringLiteral("%1|%2|%3|%4|%5|%6")
                        .arg(row.sign)
                        .arg(row.times)
                        .arg(row.percentText, row.meanText, row.medianText,
                             row.slow ? QStringLiteral("slow") : QString());
        QCOMPARE(read, rows);
    }

    void chart_data()
    {
        QTest::addColumn<Rounds>("rounds");
        QTest::addColumn<QList<QPointF>>("all"); // x: days after Monday 30 November; y: ms
        QTest::addColumn<QList<QPointF>>("ofZhe");
        QTest::addColumn<double>("axisMax");
        QTest::addColumn<int>("weeks"); // the axis's span
        QTest::newRow("no rounds: no points, the axis over the target")
            << Rounds{} << QList<QPointF>{} << QList<QPointF>{} << 1500.0 << 0;
        // The first week averages (600 + 200) / 2 = 400. Eight days on is the Tuesday of the next
        // week, whose middle is 7 + 3.5 = 10.5. A tenth over 900 is 990, so the axis stays at its
        // least value, 1500.
        QTest::newRow("two weeks, a sign's own line beside all signs', each mid-week")
            << Rounds{round(Monday, {"Ж=600", "Е=200"}), round(Monday.addDays(8), {"Ж=900"})}
            << QList<QPointF>{{3.5, 400}, {10.5, 900}} << QList<QPointF>{{3.5, 600}, {10.5, 900}}
            << 1500.0 << 2;
        // 1900 and a tenth make 2090, and the next multiple of 500 is 2500; without the tenth the
        // axis would end at 2000.
        QTest::newRow("a slow week lifts the axis to the next 500 over a tenth more")
            << Rounds{round(Monday, {"Ж=1900"})} << QList<QPointF>{{3.5, 1900}}
            << QList<QPointF>{{3.5, 1900}} << 2500.0 << 1;
        // The round 21 days later lies in the fourth week, so the axis spans 4 weeks while only
        // two points are drawn. Ж was not sounded, so it has no line.
        QTest::newRow("weeks without a round between count in the axis")
            << Rounds{round(Monday, {"Т=300"}), round(Monday.addDays(21), {"Т=500"})}
            << QList<QPointF>{{3.5, 300}, {24.5, 500}} << QList<QPointF>{} << 1500.0 << 4;
    }
    void chart()
    {
        QFETCH(Rounds, rounds);
        QFETCH(QList<QPointF>, all);
        QFETCH(QList<QPointF>, ofZhe);
        QFETCH(double, axisMax);
        QFETCH(int, weeks);
        const record::ReactionStatistics figures =
            record::statistics({}, {}, {}, {}, rounds, {}, record::reactionWeeks(rounds)).reaction;
        const double mondayMs =
            double(QDateTime(QDate(2026, 11, 30), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch());
        // Turns milliseconds since the epoch into days after the first Monday. The points come by
        // value, so the figures under test stay as they were.
        const auto inDays = [mondayMs](QList<QPointF> points) {
            for (QPointF &p : points)
                p.setX((p.x() - mondayMs) / (24 * 3600 * 1000.0));
            return points;
        };
        QCOMPARE(inDays(figures.weekPoints), all);
        // A sign without a right answer may have no entry in the map; that is read as an empty
        // list, which is what such rows expect.
        const auto own = figures.signWeekPoints.find(QString::fromUtf8("Ж"));
        QCOMPARE(own == figures.signWeekPoints.end() ? QList<QPointF>{} : inDays(own->second),
                 ofZhe);
        QCOMPARE(figures.axisMaxMs, axisMax);
        QCOMPARE(figures.weeks, weeks);
        QCOMPARE(figures.firstWeek.isValid(), weeks > 0);
        // Without weeks both ends of the axis are invalid, so they are compared only when there
        // are some. Each row with rounds has to start in the week of 30 November, the Monday that
        // mondayMs stands for.
        if (weeks > 0) {
            // From the first Monday to the Monday after the last week.
            QCOMPARE(figures.firstWeek.toMSecsSinceEpoch(), qint64(mondayMs));
            // The factor of type qint64 keeps the product in 64 bits: four weeks are 2,419,200,000
            // ms, more than a 32-bit int holds.
            QCOMPARE(figures.lastWeek.toMSecsSinceEpoch(),
                     qint64(mondayMs) + weeks * qint64(7) * 24 * 3600 * 1000);
        }
    }
};

// Returns what qExec returns, the number of failed tests, so 0 means that all passed.
int runStatisticsReactionTests(int argc, char **argv)
{
    StatisticsReactionTests tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "StatisticsReactionTests.moc"
