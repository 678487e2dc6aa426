// The figures of the statistics window from what the record answers: the summary line, the
// table of signs and its ranking, the bars of the weakest signs, the progress lines and their
// axes, and the points of score against SNR with their axis; for sending each sign's keyings
// with the spread of their timing, worked out by hand, and the sending figures.

#include "StatisticsTests.h"

#include "record/SendingTally.h"
#include "record/Statistics.h"

#include <QTest>

#include <vector>

namespace {

using Sessions = std::vector<record::Session>;
using Signs = std::vector<record::SignSummary>;

// The fixed origin of the session times below. It is given in UTC so that the expected points do
// not depend on the time zone of the machine.
const QDateTime Noon = QDateTime(QDate(2026, 12, 1), QTime(12, 0), Qt::UTC);

// A session sent without band conditions, so it stays off the SNR chart. The speed has a default
// for the tests that look only at scores or times.
record::Session session(qint64 secsAfterNoon, int sent, int right, double signsPerMinute = 40)
{
    record::Session s;
    s.started = Noon.addSecs(secsAfterNoon);
    s.mode = QStringLiteral("digits");
    s.signsSent = sent;
    s.signsRight = right;
    s.signsPerMinute = signsPerMinute;
    return s;
}

// Points on a time axis with x in seconds after noon.
QList<QPointF> afterNoon(QList<QPointF> points)
{
    // The chart's x is in milliseconds since the epoch; a session started a minute after noon
    // comes out as 60. The list is a copy, so the figures themselves are not changed.
    for (QPointF &p : points)
        p.setX((p.x() - double(Noon.toMSecsSinceEpoch())) / 1000);
    return points;
}

// A session sent through band conditions at snrDb.
record::Session banded(qint64 secsAfterNoon, double snrDb, int sent, int right)
{
    record::Session s = session(secsAfterNoon, sent, right);
    // Setting band is what brings a session onto the SNR chart. Only the first value varies
    // between the tests; the others are the same for every session.
    s.band = record::BandConditions{snrDb, 500, 0, 6, 0, 0};
    return s;
}

// count sessions a minute apart, every one all right at the speed of speedOf(i).
Sessions minuteApart(int count, double (*speedOf)(int))
{
    // With sixtyThenForty and a count of 3 this gives sessions at 0, 60 and 120 seconds with
    // speeds 60, 40 and 60.
    Sessions out;
    for (int i = 0; i < count; ++i)
        out.push_back(session(60 * i, 1, 1, speedOf(i)));
    return out;
}

// The same speed for every session, for tests that only count points; the index is not used.
double steady(int)
{
    return 40;
}

// Even indices get 60 and odd ones 40, so any two neighbours average 50, while the last of an odd
// count stands alone at 60.
double sixtyThenForty(int i)
{
    return i % 2 ? 40 : 60;
}

// The argument wrong has three meanings: a null pointer for a sign without a common mistake, an
// empty text for a sign most often missed, and any other text for the sign copied in its place.
// wrongCount is read only when wrong is given.
record::SignSummary sign(const char *text, int sent, int right, const char *wrong = nullptr,
                         int wrongCount = 0)
{
    record::SignSummary s;
    s.sign = QString::fromUtf8(text);
    s.sent = sent;
    s.right = right;
    if (wrong != nullptr) {
        s.commonWrong = QString::fromUtf8(wrong);
        s.commonWrongCount = wrongCount;
        // An empty text stands for a missed sign, so the flag follows from it and the two cannot
        // disagree.
        s.commonWrongIsMissed = s.commonWrong.isEmpty();
    }
    return s;
}

// n signs, each sent 100 times, in an order that is not the alphabet's: the i-th is copied
// right 100 - i times, or 50 times when they are alike.
Signs manySigns(int n, bool alike)
{
    Signs out;
    // 7 and 32 have no common factor, so stepping by 7 gives a different letter for every i up to
    // 31: А, З, О and so on. More than 32 signs would bring repeats.
    for (int i = 0; i < n; ++i)
        out.push_back(
            sign(qPrintable(QString(QChar(u'А' + (7 * i) % 32))), 100, alike ? 50 : 100 - i));
    return out;
}

// A place keyed: right when the decoded text is the target's sign as heard.
record::SendingPlace keyed(const char *target, const char *decoded,
                           std::vector<double> elementsMs = {})
{
    // The place is built as not correct, and the flag is set afterwards because it depends on the
    // two texts already stored.
    record::SendingPlace place{
        QString::fromUtf8(target), QString::fromUtf8(decoded), false, 0, std::move(elementsMs), {}};
    // An empty target is an extra sign and can never be right. An empty decoded text is a miss and
    // fails the comparison. Both sides go through asHeard, so a Latin K keyed for a Cyrillic К is
    // right.
    place.correct =
        !place.target.isEmpty() && record::asHeard(place.target) == record::asHeard(place.decoded);
    return place;
}

// The places of one sending session and its keyed speed.
struct Keying
{
    // One Keying becomes one call of the tally's add. Sessions must stay apart because each is
    // timed against its own dot.
    std::vector<record::SendingPlace> places;
    // It matters only where no dot was decoded right, when the length of a dot comes from the
    // speed as 1200 / WPM milliseconds; the other rows can leave it at the default.
    double wpmKeyed = 20;
};
using Keyings = std::vector<Keying>;

using SendingSessions = std::vector<record::SendingSession>;
using SendingSigns = std::vector<record::SendingSignSummary>;

// The set speed is 20 in every session while the keyed speed varies, so a figure taken from the
// wrong one of the two would not match.
record::SendingSession sendingSession(qint64 secsAfterNoon, int sent, int right, double wpmKeyed)
{
    record::SendingSession s;
    s.started = Noon.addSecs(secsAfterNoon);
    s.source = QStringLiteral("letters");
    s.keyer = QStringLiteral("iambic-b");
    s.signsSent = sent;
    s.signsRight = right;
    s.wpmSet = 20;
    s.wpmKeyed = wpmKeyed;
    return s;
}

record::SendingSignSummary keyedSign(const char *sign, int keyed, int right, int timed,
                                     double spread)
{
    return {QString::fromUtf8(sign), keyed, right, timed, spread};
}

} // namespace

// These stand at global scope, outside the unnamed namespace, and let addColumn and QFETCH carry
// the lists through the test tables.
Q_DECLARE_METATYPE(Sessions)
Q_DECLARE_METATYPE(Signs)
Q_DECLARE_METATYPE(Keyings)
Q_DECLARE_METATYPE(SendingSessions)
Q_DECLARE_METATYPE(SendingSigns)

class StatisticsTests : public QObject
{
    Q_OBJECT
private slots:
    void summary_data()
    {
        QTest::addColumn<Sessions>("sessions");
        QTest::addColumn<QString>("summary");
        QTest::newRow("empty record")
            << Sessions{} << QStringLiteral("Занятий с проверкой приёма за этот период нет.");
        // 5 of 9 is 55.56 %, shown with one decimal and a decimal comma.
        QTest::newRow("one session")
            << Sessions{session(0, 9, 5)}
            << QStringLiteral("Занятий: 1, знаков передано: 9, верно: 55,6 %");
        // Dividing 0 by 0 has to be avoided here; the score is expected as 0 and the session is
        // still counted.
        QTest::newRow("one session with nothing sent scores 0")
            << Sessions{session(0, 0, 0)}
            << QStringLiteral("Занятий: 1, знаков передано: 0, верно: 0,0 %");
        // One sign right out of ten gives 10 %; the mean of the two sessions' own scores, 100 and
        // 0, would be 50.
        QTest::newRow("sessions count by their signs, not each alike")
            << Sessions{session(0, 1, 1), session(60, 9, 0)}
            << QStringLiteral("Занятий: 2, знаков передано: 10, верно: 10,0 %");
        // The score is 3 of 4, so the empty session does not pull it down, yet it does count among
        // the sessions.
        QTest::newRow("a session with nothing sent adds nothing")
            << Sessions{session(0, 0, 0), session(60, 4, 3)}
            << QStringLiteral("Занятий: 2, знаков передано: 4, верно: 75,0 %");
        QTest::newRow("all right") << Sessions{session(0, 50, 50)}
                                   << QStringLiteral("Занятий: 1, знаков передано: 50, верно: "
                                                     "100,0 %");
    }
    void summary()
    {
        QFETCH(Sessions, sessions);
        QFETCH(QString, summary);
        QCOMPARE(record::statistics(sessions, {}).summary, summary);
    }

    void signTable_data()
    {
        QTest::addColumn<Signs>("signs");
        QTest::addColumn<QStringList>("rows"); // sign, sent, percent, mistake
        QTest::newRow("empty record: no rows") << Signs{} << QStringList{};
        QTest::newRow("one sign never wrong")
            << Signs{sign("К", 10, 10)} << QStringList{QStringLiteral("К|10|100,0|")};
        // The scores are 5 of 9, 4 of 6 and 9 of 9. A common mistake with an empty text is shown
        // as a miss, the number in brackets is how often it happened, and a sign without mistakes
        // has an empty cell.
        QTest::newRow("the weakest first, the mistakes named")
            << Signs{sign("5", 9, 9), sign("7", 9, 5, "8", 4), sign("Т", 6, 4, "", 2)}
            << QStringList{QStringLiteral("7|9|55,6|«8» (4)"),
                           QStringLiteral("Т|6|66,7|пропуск (2)"), QStringLiteral("5|9|100,0|")};
        // Б, В and А all score 50 % and keep the order given, as do Г and Д at 100 %. The ranking
        // therefore has to be a stable sort on the score alone.
        QTest::newRow("signs scored alike keep the record's order, not the signs' order")
            << Signs{sign("Г", 12, 12), sign("Б", 10, 5, "В", 5), sign("В", 8, 4, "", 4),
                     sign("Д", 6, 6), sign("А", 4, 2, "Б", 2)}
            << QStringList{QStringLiteral("Б|10|50,0|«В» (5)"),
                           QStringLiteral("В|8|50,0|пропуск (4)"),
                           QStringLiteral("А|4|50,0|«Б» (2)"), QStringLiteral("Г|12|100,0|"),
                           QStringLiteral("Д|6|100,0|")};
        QTest::newRow("never right")
            << Signs{sign("Ш", 3, 0, "Щ", 3)} << QStringList{QStringLiteral("Ш|3|0,0|«Щ» (3)")};
    }
    void signTable()
    {
        QFETCH(Signs, signs);
        QFETCH(QStringList, rows);
        QStringList shown;
        // Only the sign summaries are passed: the table does not depend on the sessions.
        for (const record::SignRow &row : record::statistics({}, signs).signs)
            shown << QStringLiteral("%1|%2|%3|%4")
                         .arg(row.sign)
                         .arg(row.sent)
                         .arg(row.percentText, row.mistake);
        QCOMPARE(shown, rows);
    }

    void bars_data()
    {
        QTest::addColumn<Signs>("signs");
        QTest::addColumn<QStringList>("bars"); // sign, percent, weak or not
        QTest::newRow("empty record: no bars") << Signs{} << QStringList{};
        // The limit itself is not weak: 80 of 100 has no mark, 79 of 100 has one. The bars come
        // weakest first, like the rows of the table.
        QTest::newRow("below 80 % is weak, 80 % is not")
            << Signs{sign("А", 100, 80), sign("Б", 100, 79), sign("В", 3, 3)}
            << QStringList{QStringLiteral("Б 79 weak"), QStringLiteral("А 80"),
                           QStringLiteral("В 100")};
        // 79.99 would read 80,0 with one decimal, so weakness has to be judged on the unrounded
        // score.
        QTest::newRow("a hair below 80 % is weak")
            << Signs{sign("А", 10000, 7999)} << QStringList{QStringLiteral("А 79.99 weak")};
        // 3 of 6, 2 of 4 and 1 of 2 are equal at 50 %, though sent a different number of times;
        // the order given decides.
        QTest::newRow("signs scored alike keep the record's order, not the signs' order")
            << Signs{sign("С", 6, 3), sign("Т", 4, 2), sign("Р", 2, 1)}
            << QStringList{QStringLiteral("С 50 weak"), QStringLiteral("Т 50 weak"),
                           QStringLiteral("Р 50 weak")};
    }
    void bars()
    {
        QFETCH(Signs, signs);
        QFETCH(QStringList, bars);
        QStringList shown;
        for (const record::SignBar &bar : record::statistics({}, signs).bars)
            shown << QStringLiteral("%1 %2%3")
                         .arg(bar.sign)
                         .arg(bar.percent)
                         .arg(bar.weak ? QStringLiteral(" weak") : QString());
        QCOMPARE(shown, bars);
    }

    void barsAreTheWeakestSigns_data()
    {
        QTest::addColumn<int>("signs");
        QTest::addColumn<bool>("alike");
        QTest::addColumn<int>("bars");
        QTest::newRow("one sign, one bar") << 1 << false << 1;
        QTest::newRow("as many signs as bars") << 20 << false << 20;
        // The cap is 20 bars; with 21 signs the best one, first in the record, gets no bar.
        QTest::newRow("one sign more than bars") << 21 << false << 20;
        QTest::newRow("the whole alphabet") << 32 << false << 20;
        // With equal scores the cap has to keep the first 20 signs of the record, not any 20 of
        // them.
        QTest::newRow("the whole alphabet scored alike: the record's order") << 32 << true << 20;
    }
    void barsAreTheWeakestSigns()
    {
        QFETCH(int, signs);
        QFETCH(bool, alike);
        QFETCH(int, bars);
        // The variable hides the namespace of the same name, but in record::statistics a name
        // before :: is looked up only among namespaces and types, so the calls below still
        // compile.
        const Signs record = manySigns(signs, alike);
        const record::Statistics figures = record::statistics({}, record);
        // The table lists every sign; only the bars are capped.
        QCOMPARE(int(figures.signs.size()), signs);
        QCOMPARE(int(figures.bars.size()), bars);
        // The weakest is the last sign of the record, unless they are alike.
        for (int i = 0; i < signs; ++i) {
            // manySigns takes one right answer away at each step, so the ranking is the record
            // reversed: with 21 signs the first row is record[20] at 80 %, and the last is
            // record[0] at 100 %.
            const int expected = alike ? i : signs - 1 - i;
            QCOMPARE(figures.signs[std::size_t(i)].sign, record[std::size_t(expected)].sign);
            // The bars are shorter than the table when there are more than 20 signs, so indexing
            // them is limited to those that exist.
            if (i < bars)
                QCOMPARE(figures.bars[std::size_t(i)].sign, record[std::size_t(expected)].sign);
        }
    }

    void progressLines_data()
    {
        QTest::addColumn<Sessions>("sessions");
        QTest::addColumn<QList<QPointF>>("score"); // x: seconds after noon; y: percent
        QTest::addColumn<QList<QPointF>>("speed"); // x as above; y: signs per minute
        QTest::addColumn<double>("speedAxisMax");
        QTest::newRow("empty record: no points, the speed axis to 20")
            << Sessions{} << QList<QPointF>{} << QList<QPointF>{} << 20.0;
        // The score is written as 500.0 / 9 and not as a rounded number, because the points hold
        // it unrounded. The speed of 42.5 takes the axis to the next multiple of 20, 60.
        QTest::newRow("one session: one point of each line")
            << Sessions{session(0, 9, 5, 42.5)} << QList<QPointF>{{0, 500.0 / 9}}
            << QList<QPointF>{{0, 42.5}} << 60.0;
        // The point is drawn at 0 and not left out, and its speed of 30 still counts for the axis.
        QTest::newRow("a session with nothing sent scores 0")
            << Sessions{session(0, 0, 0, 30)} << QList<QPointF>{{0, 0}} << QList<QPointF>{{0, 30}}
            << 40.0;
        // A greatest speed of 80 ends the axis at 80 itself, not at 100.
        QTest::newRow("speed exactly on a multiple of 20")
            << Sessions{session(0, 4, 4, 40), session(3600, 4, 2, 80)}
            << QList<QPointF>{{0, 100}, {3600, 50}} << QList<QPointF>{{0, 40}, {3600, 80}} << 80.0;
        // The axis has a least value of 20, here well above the speed of 5.
        QTest::newRow("slow sessions: the speed axis to 20 still")
            << Sessions{session(0, 4, 1, 5)} << QList<QPointF>{{0, 25}} << QList<QPointF>{{0, 5}}
            << 20.0;
        // 501 sessions are one more than the chart draws singly, so they are averaged two by two.
        // The first pair, at 0 and 60 seconds with speeds 60 and 40, becomes the point (30, 50).
        QList<QPointF> means;
        // first is the index of the first session of a pair and runs from 0 to 500, which gives
        // 251 points. Session 500 has no partner and keeps its own time, 30000 seconds, and its
        // own speed, 60.
        for (int first = 0; first < 502; first += 2)
            means << QPointF(first == 500 ? 60.0 * 500 : 60.0 * first + 30, first == 500 ? 60 : 50);
        // Every session is all right, so the score line has the same times with 100 throughout.
        QList<QPointF> allRight;
        for (const QPointF &p : means)
            allRight << QPointF(p.x(), 100);
        // The axis ends at 60, which is both the fastest session and the highest point, the lone
        // last one.
        QTest::newRow("501 sessions: means of pairs, the last one alone")
            << minuteApart(501, sixtyThenForty) << allRight << means << 60.0;
    }
    void progressLines()
    {
        QFETCH(Sessions, sessions);
        QFETCH(QList<QPointF>, score);
        QFETCH(QList<QPointF>, speed);
        QFETCH(double, speedAxisMax);
        const record::Statistics figures = record::statistics(sessions, {});
        // The times are turned back into seconds after noon before comparing, so the expected
        // points can be written as small numbers.
        QCOMPARE(afterNoon(figures.scorePoints), score);
        QCOMPARE(afterNoon(figures.speedPoints), speed);
        QCOMPARE(figures.speedAxisMax, speedAxisMax);
    }

    void pointsStandOut_data()
    {
        QTest::addColumn<int>("sessions");
        QTest::addColumn<int>("points");
        QTest::addColumn<bool>("visible");
        QTest::newRow("one session: a point") << 1 << 1 << true;
        // 200 is the last count at which single points are drawn; the next row, with 201, has the
        // line alone.
        QTest::newRow("200 sessions: points") << 200 << 200 << true;
        QTest::newRow("201 sessions: a line") << 201 << 201 << false;
        // 500 is the greatest number of sessions drawn one point each.
        QTest::newRow("500 sessions: one point each") << 500 << 500 << false;
        // Runs of two would leave 601 points, still over 500, so runs of three are taken: 400 full
        // ones and one session over make 401.
        QTest::newRow("1201 sessions: runs of three") << 1201 << 401 << false;
    }
    void pointsStandOut()
    {
        QFETCH(int, sessions);
        QFETCH(int, points);
        QFETCH(bool, visible);
        const record::Statistics figures = record::statistics(minuteApart(sessions, steady), {});
        QCOMPARE(figures.scorePoints.size(), points);
        QCOMPARE(figures.speedPoints.size(), points);
        QCOMPARE(figures.pointsVisible, visible);
    }

    void timeAxis_data()
    {
        QTest::addColumn<Sessions>("sessions");
        QTest::addColumn<qint64>("first"); // seconds after noon
        QTest::addColumn<qint64>("last");
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("ticks");
        // A single time has no span, so the axis is widened to an hour with the session in the
        // middle, 1800 seconds each way.
        QTest::newRow("one session: the hour around it, by hours")
            << Sessions{session(0, 1, 1)} << qint64(-1800) << qint64(1800)
            << QStringLiteral("dd.MM hh:mm") << 5;
        // The middle of the two sessions is 300 seconds after noon; half an hour each way gives
        // -1500 and 2100.
        QTest::newRow("sessions ten minutes apart: the hour around them")
            << Sessions{session(0, 1, 1), session(600, 1, 1)} << qint64(-1500) << qint64(2100)
            << QStringLiteral("dd.MM hh:mm") << 5;
        // A span of exactly an hour is not widened, and the session in between has no effect on
        // the ends.
        QTest::newRow("sessions an hour apart: from the first to the last")
            << Sessions{session(0, 1, 1), session(1800, 1, 1), session(3600, 1, 1)} << qint64(0)
            << qint64(3600) << QStringLiteral("dd.MM hh:mm") << 5;
        QTest::newRow("a day apart: by hours")
            << Sessions{session(0, 1, 1), session(24 * 3600, 1, 1)} << qint64(0)
            << qint64(24 * 3600) << QStringLiteral("dd.MM hh:mm") << 5;
        // 172799 seconds is the longest span here still labelled with hours, with 5 ticks.
        QTest::newRow("a second short of two days: by hours")
            << Sessions{session(0, 1, 1), session(2 * 24 * 3600 - 1, 1, 1)} << qint64(0)
            << qint64(2 * 24 * 3600 - 1) << QStringLiteral("dd.MM hh:mm") << 5;
        // From 172800 seconds on the labels are dates alone, with 8 ticks.
        QTest::newRow("two days apart: by days")
            << Sessions{session(0, 1, 1), session(2 * 24 * 3600, 1, 1)} << qint64(0)
            << qint64(2 * 24 * 3600) << QStringLiteral("dd.MM") << 8;
        QTest::newRow("a month: by days")
            << Sessions{session(0, 1, 1), session(5 * 24 * 3600, 1, 1),
                        session(30 * 24 * 3600, 1, 1)}
            << qint64(0) << qint64(30 * 24 * 3600) << QStringLiteral("dd.MM") << 8;
    }
    void timeAxis()
    {
        QFETCH(Sessions, sessions);
        QFETCH(qint64, first);
        QFETCH(qint64, last);
        QFETCH(QString, format);
        QFETCH(int, ticks);
        const record::TimeAxis axis = record::statistics(sessions, {}).time;
        // QDateTime compares instants, so these checks hold whatever time zone the axis is given
        // in.
        QCOMPARE(axis.first, Noon.addSecs(first));
        QCOMPARE(axis.last, Noon.addSecs(last));
        QCOMPARE(axis.format, format);
        QCOMPARE(axis.ticks, ticks);
    }

    void snrPoints_data()
    {
        QTest::addColumn<Sessions>("sessions");
        QTest::addColumn<QList<QPointF>>("points"); // x: SNR, dB; y: percent
        QTest::addColumn<double>("axisMin");
        QTest::addColumn<double>("axisMax");
        QTest::newRow("empty record: no points, the axis 0 to 20 dB")
            << Sessions{} << QList<QPointF>{} << 0.0 << 20.0;
        QTest::newRow("sessions sent without conditions are not on the chart")
            << Sessions{session(0, 4, 4), session(60, 4, 1)} << QList<QPointF>{} << 0.0 << 20.0;
        // The ends are the multiples of 5 just below and just above 12. The score is 3 of 4.
        QTest::newRow("one session at +12 dB: the multiples of 5 around it")
            << Sessions{banded(0, 12, 4, 3)} << QList<QPointF>{{12, 75}} << 10.0 << 15.0;
        // An end moves on by a further 5 when a value lies on it: 10 gives 5 to 15, so no point
        // sits on the edge.
        QTest::newRow("an SNR on a multiple of 5 is inside the axis, not on its end")
            << Sessions{banded(0, 10, 2, 1)} << QList<QPointF>{{10, 50}} << 5.0 << 15.0;
        // Rounding goes down for the lower end and up for the upper one, below zero too: -20 lies
        // on a multiple and gives -25, while -7.5 gives -5. The points come in order of SNR, so
        // the later session is first.
        QTest::newRow("negative SNRs, one a fraction")
            << Sessions{banded(0, -7.5, 4, 1), banded(60, -20, 4, 0)}
            << QList<QPointF>{{-20, 0}, {-7.5, 25}} << -25.0 << -5.0;
        // The two sessions without conditions would score 0 and 100 but appear nowhere. The lowest
        // SNR, -5, gives the end -10, and the highest, 10, gives 15.
        QTest::newRow("in order of SNR, not of time; those without conditions left out")
            << Sessions{banded(0, 10, 4, 4), session(30, 9, 0), banded(60, -5, 4, 1),
                        banded(120, 3, 4, 2), session(180, 1, 1)}
            << QList<QPointF>{{-5, 25}, {3, 50}, {10, 100}} << -10.0 << 15.0;
        // Sorting by SNR must leave equal values in their order: the scores stay 25, 75, 50. All
        // the values are 0, so the axis goes from -5 to 5.
        QTest::newRow("sessions at one SNR: a point each, in order of start")
            << Sessions{banded(0, 0, 4, 1), banded(60, 0, 4, 3), banded(120, 0, 4, 2)}
            << QList<QPointF>{{0, 25}, {0, 75}, {0, 50}} << -5.0 << 5.0;
        QTest::newRow("a session with nothing sent scores 0")
            << Sessions{banded(0, 6, 0, 0)} << QList<QPointF>{{6, 0}} << 5.0 << 10.0;
        // 501 sessions at SNRs 0, 1, ... 500 dB apart by one: in pairs their means, the last
        // alone; the scores alternate 100 and 0 so that each pair's mean is 50.
        Sessions many;
        QList<QPointF> pairs;
        // The SNR falls from 500 to 0 as time goes on, so grouping before sorting would pair up
        // other sessions. Even values are all right and odd ones all wrong.
        for (int i = 500; i >= 0; --i)
            many.push_back(banded(60 * (500 - i), i, 2, i % 2 ? 0 : 2));
        // The sessions at 0 and 1 dB give the point (0.5, 50), those at 2 and 3 dB give (2.5, 50),
        // and so on up to 499.
        for (int first = 0; first < 500; first += 2)
            pairs << QPointF(first + 0.5, 50);
        // The session at 500 dB is left without a partner and keeps its own score of 100.
        pairs << QPointF(500, 100);
        // The lower end is -5 because the lowest session is at 0 dB; taken from the first averaged
        // point, 0.5, it would be 0. The axis therefore follows the sessions and not the means.
        QTest::newRow("501 sessions: means of pairs in order of SNR, the last one alone")
            << many << pairs << -5.0 << 505.0;
    }
    void snrPoints()
    {
        QFETCH(Sessions, sessions);
        QFETCH(QList<QPointF>, points);
        QFETCH(double, axisMin);
        QFETCH(double, axisMax);
        const record::Statistics figures = record::statistics(sessions, {});
        QCOMPARE(figures.snrPoints, points);
        QCOMPARE(figures.snr.min, axisMin);
        QCOMPARE(figures.snr.max, axisMax);
    }

    void snrPointsAreCapped_data()
    {
        QTest::addColumn<int>("sessions");
        QTest::addColumn<int>("points");
        QTest::newRow("500 sessions under conditions: one point each") << 500 << 500;
        QTest::newRow("1201 sessions: runs of three") << 1201 << 401;
    }
    void snrPointsAreCapped()
    {
        QFETCH(int, sessions);
        QFETCH(int, points);
        // As many sessions again sent without conditions, which take no room on the chart.
        Sessions record;
        // The remainder by 41 less 20 runs through -20 to 20 dB over and over, out of order across
        // the record, and the score steps from 0 to 4 of 4. The sessions fall in order of start,
        // one without conditions between each two with them.
        for (int i = 0; i < sessions; ++i) {
            record.push_back(banded(120 * i, i % 41 - 20, 4, i % 5));
            record.push_back(session(120 * i + 60, 4, 4));
        }
        const record::Statistics figures = record::statistics(record, {});
        // If the sessions without conditions were counted, 500 would become 1000 and be averaged
        // in runs, and the first row would fail.
        QCOMPARE(figures.snrPoints.size(), points);
        // In order of SNR, every one inside the axis: -20 to 20 dB.
        QCOMPARE(figures.snr.min, -25.0);
        QCOMPARE(figures.snr.max, 25.0);
        for (qsizetype i = 0; i < figures.snrPoints.size(); ++i) {
            QVERIFY(figures.snrPoints[i].x() >= -20 && figures.snrPoints[i].x() <= 20);
            // Equal neighbours are allowed: 1201 sessions share 41 SNR values, so many points have
            // the same x.
            if (i > 0)
                QVERIFY(figures.snrPoints[i - 1].x() <= figures.snrPoints[i].x());
        }
    }

    // Each sign's keyings summed up: times keyed and decoded right, and the spread of their
    // timing, each element's deviation from its session's mean dot or dash in that session's
    // dots, the means over the signs decoded right. The spreads here are worked out by hand.
    void sendingSpread_data()
    {
        QTest::addColumn<Keyings>("keyings");
        QTest::addColumn<QStringList>("summaries"); // sign keyed right timed spread
        QTest::newRow("no session: no signs") << Keyings{} << QStringList{};
        // Dots 60 and 40: 50; dashes 170 and 210: 190. А: 10 and 20 off, Т 20, Е 10.
        QTest::newRow("one session: each element against the mean dot or dash")
            << Keyings{{{keyed("А", "А", {60, 170}), keyed("Т", "Т", {210}),
                         keyed("Е", "Е", {40})}}}
            << QStringList{"А 1 1 2 0.3000", "Е 1 1 1 0.2000", "Т 1 1 1 0.4000"};
        // The spreads equal those of the row above, for А (10 / 50 + 20 / 50) / 2 = 0.3. The 300
        // ms element of the wrong sign would have shifted them; it only raises the count of А
        // keyed to 2.
        QTest::newRow("a sign decoded wrong: keyed, in neither the spread nor the means")
            << Keyings{{{keyed("А", "А", {60, 170}), keyed("Т", "Т", {210}), keyed("Е", "Е", {40}),
                         keyed("А", "Е", {300})}}}
            << QStringList{"А 2 1 2 0.3000", "Е 1 1 1 0.2000", "Т 1 1 1 0.4000"};
        // Т has a target but no decoded sign, so it counts as keyed and not right. The extra sign
        // has no target to count under, and its 500 ms goes nowhere. The lone dot of Е is its own
        // mean, so its spread is 0.
        QTest::newRow("a missed sign is keyed, an extra one counts nowhere")
            << Keyings{{{keyed("Е", "Е", {50}), keyed("Т", ""), keyed("", "Т", {500})}}}
            << QStringList{"Е 1 1 1 0.0000", "Т 1 0 0 0.0000"};
        // Both spellings add up under К. The six elements are off by 4 × 30 + 2 × 10 = 140 ms, or
        // 23.33 each, and that over the dot of 60 is 0.3889.
        QTest::newRow("Latin and Cyrillic twins are one sign")
            << Keyings{{{keyed("K", "K", {150, 50, 150}), keyed("К", "К", {210, 70, 210})}}}
            // Dot 60, dash 180: each dash 30 off, each dot 10.
            << QStringList{"К 2 2 6 0.3889"};
        // А is a dot and a dash, two elements, but three times are given. The sign still counts as
        // right; its times stay out of its own spread and out of the mean dot that Е is measured
        // by.
        QTest::newRow("elements that do not fit the sign's code are not timed")
            << Keyings{{{keyed("А", "А", {60, 60, 180}), keyed("Е", "Е", {60})}}}
            << QStringList{"А 1 1 0 0.0000", "Е 1 1 1 0.0000"};
        // 50 and 70 against 60, then 100 and 140 against 120: a sixth of a dot each. Taken
        // over both sessions at once the dot would be 90, and the spread 0.36.
        QTest::newRow("two sessions at two speeds: each against its own dot")
            << Keyings{{{keyed("Е", "Е", {50}), keyed("Е", "Е", {70})}},
                       {{keyed("Е", "Е", {100}), keyed("Е", "Е", {140})}}}
            << QStringList{"Е 4 4 4 0.1667"};
        // 20 WPM: a dot of 60 ms; the dashes 180 and 220 are 20 off their mean of 200.
        QTest::newRow("no dot decoded right: against the dot of the keyed speed")
            << Keyings{{{keyed("Т", "Т", {180}), keyed("Т", "Т", {220}), keyed("Е", "И", {60})},
                        20}}
            << QStringList{"Т 2 2 2 0.3333", "Е 1 0 0 0.0000"};
        // The dashes have a mean, but there is no dot to express the deviation in, so nothing is
        // counted as timed and there is no division by zero.
        QTest::newRow("no dot and no keyed speed: no spread")
            << Keyings{{{keyed("Т", "Т", {180}), keyed("Т", "Т", {220})}, 0}}
            << QStringList{"Т 2 2 0 0.0000"};
        // 5 was keyed twice, once right, and leads by its count; it came without times, so none
        // are counted. Е and Т have one each, and Е goes first although Т was keyed earlier.
        QTest::newRow("the most often keyed first, signs keyed as often in their order")
            << Keyings{{{keyed("Т", "Т", {180}), keyed("Е", "Е", {60}), keyed("5", "5"),
                         keyed("5", "")}}}
            << QStringList{"5 2 1 0 0.0000", "Е 1 1 1 0.0000", "Т 1 1 1 0.0000"};
    }
    void sendingSpread()
    {
        QFETCH(Keyings, keyings);
        QFETCH(QStringList, summaries);
        // One tally takes all the sessions of the row, one add for each, and the summaries are
        // read only after the last.
        record::SendingSignTally tally;
        for (const Keying &k : keyings)
            tally.add(k.places, k.wpmKeyed);
        QStringList shown;
        // The spread is written with four fixed decimals, so a value such as 1/6 can be expected
        // as 0.1667 and a zero as 0.0000.
        for (const record::SendingSignSummary &s : tally.summaries())
            shown << QStringLiteral("%1 %2 %3 %4 %5")
                         .arg(s.sign)
                         .arg(s.keyed)
                         .arg(s.right)
                         .arg(s.timed)
                         .arg(s.spread, 0, 'f', 4);
        QCOMPARE(shown, summaries);
    }

    void sendingSummary_data()
    {
        QTest::addColumn<SendingSessions>("sessions");
        QTest::addColumn<bool>("any");
        QTest::addColumn<QString>("summary");
        QTest::newRow("no sending session")
            << SendingSessions{} << false
            << QStringLiteral("Занятий передачей за этот период нет.");
        QTest::newRow("one session")
            << SendingSessions{sendingSession(0, 9, 5, 16.5)} << true
            << QStringLiteral("Занятий передачей: 1, знаков: 9, распознано верно: 55,6 %, "
                              "средняя скорость: 16,5 слов/мин");
        // The two figures are averaged differently: the score is 1 of 10 signs, while the speed is
        // (12 + 19) / 2 = 15.5. Weighted by signs the speed would be 18.3.
        QTest::newRow("sessions count by their signs; the speed is the sessions' mean")
            << SendingSessions{sendingSession(0, 1, 1, 12), sendingSession(60, 9, 0, 19)} << true
            << QStringLiteral("Занятий передачей: 2, знаков: 10, распознано верно: 10,0 %, "
                              "средняя скорость: 15,5 слов/мин");
        // A session with nothing keyed still counts, and any is true; only the absence of sessions
        // gives the other text.
        QTest::newRow("nothing to key scores 0")
            << SendingSessions{sendingSession(0, 0, 0, 0)} << true
            << QStringLiteral("Занятий передачей: 1, знаков: 0, распознано верно: 0,0 %, "
                              "средняя скорость: 0,0 слов/мин");
    }
    void sendingSummary()
    {
        QFETCH(SendingSessions, sessions);
        QFETCH(bool, any);
        QFETCH(QString, summary);
        // The sending sessions are the third argument; the receiving ones and both lists of signs
        // stay empty.
        const record::SendingStatistics sending = record::statistics({}, {}, sessions, {}).sending;
        QCOMPARE(sending.summary, summary);
        QCOMPARE(sending.any, any);
        // The receiving figures say nothing of them.
        QCOMPARE(record::statistics({}, {}, sessions, {}).summary,
                 QStringLiteral("Занятий с проверкой приёма за этот период нет."));
    }

    void sendingSignTable_data()
    {
        QTest::addColumn<SendingSigns>("signs");
        QTest::addColumn<QStringList>("rows"); // sign, keyed, percent, spread
        QTest::newRow("no signs: no rows") << SendingSigns{} << QStringList{};
        // The scores are 5 of 9, 4 of 6 and 10 of 10. The spread is multiplied by 100 and has one
        // decimal: a third of a dot reads 33,3.
        QTest::newRow("the weakest first, the spread in percent of a dot")
            << SendingSigns{keyedSign("Е", 10, 10, 10, 0.125), keyedSign("А", 9, 5, 10, 0.3),
                            keyedSign("Т", 6, 4, 4, 1.0 / 3)}
            << QStringList{"А|9|55,6|30,0", "Т|6|66,7|33,3", "Е|10|100,0|12,5"};
        // With nothing timed the spread is unknown and shown as a dash, which must stay distinct
        // from a spread of 0.
        QTest::newRow("never decoded right: no spread")
            << SendingSigns{keyedSign("Ш", 3, 0, 0, 0)} << QStringList{"Ш|3|0,0|—"};
        // All three score 50 %. А has timed elements and a spread of 0, so it shows 0,0 and not
        // the dash.
        QTest::newRow("signs decoded alike keep the record's order")
            << SendingSigns{keyedSign("Г", 12, 6, 18, 0.1), keyedSign("Б", 10, 5, 20, 0.2),
                            keyedSign("А", 4, 2, 4, 0)}
            << QStringList{"Г|12|50,0|10,0", "Б|10|50,0|20,0", "А|4|50,0|0,0"};
    }
    void sendingSignTable()
    {
        QFETCH(SendingSigns, signs);
        QFETCH(QStringList, rows);
        QStringList shown;
        for (const record::SendingSignRow &row :
             record::statistics({}, {}, {}, signs).sending.signs)
            shown << QStringLiteral("%1|%2|%3|%4")
                         .arg(row.sign)
                         .arg(row.keyed)
                         .arg(row.percentText, row.spreadText);
        QCOMPARE(shown, rows);
        // A negative spreadPercent marks a sign without a spread; the number and the text must
        // agree on it in every row.
        for (const record::SendingSignRow &row :
             record::statistics({}, {}, {}, signs).sending.signs)
            QCOMPARE(row.spreadPercent < 0, row.spreadText == QStringLiteral("—"));
    }

    void sendingProgress_data()
    {
        QTest::addColumn<SendingSessions>("sessions");
        QTest::addColumn<QList<QPointF>>("score"); // x: seconds after noon; y: percent
        QTest::addColumn<QList<QPointF>>("speed"); // x as above; y: keyed WPM
        QTest::addColumn<double>("speedAxisMax");
        QTest::newRow("no session: no points, the axis to 20")
            << SendingSessions{} << QList<QPointF>{} << QList<QPointF>{} << 20.0;
        QTest::newRow("one session: a point of each line")
            << SendingSessions{sendingSession(0, 8, 6, 16.5)} << QList<QPointF>{{0, 75}}
            << QList<QPointF>{{0, 16.5}} << 20.0;
        // A speed of 25 takes the axis to 40. The set speed is 20 in both sessions, so an axis
        // built from it would end at 20.
        QTest::newRow("the keyed speed, not the set one, over 20: the axis to 40")
            << SendingSessions{sendingSession(0, 4, 4, 18), sendingSession(3600, 4, 2, 25)}
            << QList<QPointF>{{0, 100}, {3600, 50}} << QList<QPointF>{{0, 18}, {3600, 25}} << 40.0;
        SendingSessions many;
        QList<QPointF> means, allRight;
        // Even sessions are keyed at 30 and odd ones at 20, so a pair averages 25, and session
        // 500, left alone, stays at 30.
        for (int i = 0; i < 501; ++i)
            many.push_back(sendingSession(60 * i, 1, 1, i % 2 ? 20 : 30));
        // The points fall as for receiving: a pair's time is half a minute after its first
        // session, and the last session keeps its own time.
        for (int first = 0; first < 502; first += 2) {
            means << QPointF(first == 500 ? 60.0 * 500 : 60.0 * first + 30, first == 500 ? 30 : 25);
            allRight << QPointF(means.back().x(), 100);
        }
        // The highest speed is 30, so the axis ends at 40.
        QTest::newRow("501 sessions: means of pairs, the last one alone")
            << many << allRight << means << 40.0;
    }
    void sendingProgress()
    {
        QFETCH(SendingSessions, sessions);
        QFETCH(QList<QPointF>, score);
        QFETCH(QList<QPointF>, speed);
        QFETCH(double, speedAxisMax);
        const record::SendingStatistics figures = record::statistics({}, {}, sessions, {}).sending;
        QCOMPARE(afterNoon(figures.scorePoints), score);
        QCOMPARE(afterNoon(figures.speedPoints), speed);
        QCOMPARE(figures.speedAxisMax, speedAxisMax);
        // Single points are drawn up to 200 sessions, the same limit as for receiving.
        QCOMPARE(figures.pointsVisible, sessions.size() <= 200);
        // Taking front and back of an empty list is undefined, so the ends are checked only when
        // there are sessions. They may lie beyond the sessions, since a short span is widened to
        // an hour; the rows list sessions in order of start.
        if (!sessions.empty()) {
            QVERIFY(figures.time.first <= sessions.front().started);
            QVERIFY(figures.time.last >= sessions.back().started);
        }
    }

    // With no session there is no first or last time, so both ends are invalid dates that a caller
    // has to test before use. The format and the tick count are set all the same, to those of an
    // axis by days.
    void emptyRecordHasAnAxisWithoutRange()
    {
        const record::Statistics figures = record::statistics({}, {});
        QVERIFY(!figures.time.first.isValid());
        QVERIFY(!figures.time.last.isValid());
        QCOMPARE(figures.time.format, QStringLiteral("dd.MM"));
        QCOMPARE(figures.time.ticks, 8);
        QVERIFY(figures.signs.empty());
        QVERIFY(figures.bars.empty());
    }
};

// Returns the number of failed tests as qExec gives it, 0 when all passed.
int runStatisticsTests(int argc, char **argv)
{
    StatisticsTests tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "StatisticsTests.moc"
