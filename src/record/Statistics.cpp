#include "record/Statistics.h"

#include "training/Score.h"

#include <QLocale>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace record {

namespace {

// Sessions closer together than this are drawn on an axis this long around them.
constexpr qint64 ShortestAxisSecs = 3600;
// Sessions up to this far apart are told apart by their hours, farther ones by their days.
constexpr qint64 HoursAxisSecs = 2 * 24 * 3600;

QLocale russian()
{
    return QLocale(QLocale::Russian, QLocale::Russia);
}

QString summaryOf(const std::vector<Session> &sessions)
{
    if (sessions.empty())
        return QStringLiteral("Занятий с проверкой приёма за этот период нет.");
    std::int64_t sent = 0, right = 0;
    for (const Session &s : sessions) {
        sent += s.signsSent;
        right += s.signsRight;
    }
    return QStringLiteral("Занятий: %1, знаков передано: %2, верно: %3 %")
        .arg(sessions.size())
        .arg(sent)
        .arg(russian().toString(training::scorePercent(sent, right), 'f', 1));
}

QString mistakeOf(const SignSummary &s)
{
    if (s.commonWrongCount <= 0)
        return QString();
    return (s.commonWrongIsMissed ? QStringLiteral("пропуск")
                                  : QStringLiteral("«%1»").arg(s.commonWrong)) +
           QStringLiteral(" (%1)").arg(s.commonWrongCount);
}

// The weakest first; signs scored alike keep the record's order (the most often sent first).
std::vector<SignRow> rankedRows(const std::vector<SignSummary> &signs)
{
    std::vector<SignRow> rows;
    rows.reserve(signs.size());
    const QLocale locale = russian();
    for (const SignSummary &s : signs) {
        const double percent = training::scorePercent(s.sent, s.right);
        rows.push_back({s.sign, s.sent, percent, locale.toString(percent, 'f', 1), mistakeOf(s)});
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const SignRow &a, const SignRow &b) { return a.percent < b.percent; });
    return rows;
}

// A session's score: percent of its signs right.
template <class Kept> double scoreOf(const Kept &session)
{
    return training::scorePercent(session.signsSent, session.signsRight);
}

// Few sessions stand out as points, up to this many; more make a line.
constexpr std::size_t PointsUpTo = 200;

// A line of a chart over time, a point per session (oldest first) at its start, valueOf giving
// its height. More sessions than the chart has room for are drawn as the means of runs of
// consecutive sessions, at most MaxChartPoints of them: the line looks the same, and draws at
// once.
template <class Kept, class Value>
QList<QPointF> pointsOverTime(const std::vector<Kept> &sessions, Value valueOf)
{
    QList<QPointF> points;
    const std::size_t perPoint = (sessions.size() + MaxChartPoints - 1) / MaxChartPoints;
    points.reserve(qsizetype(std::min(sessions.size(), MaxChartPoints)));
    for (std::size_t first = 0; first < sessions.size(); first += perPoint) {
        const std::size_t end = std::min(sessions.size(), first + perPoint);
        double x = 0, y = 0;
        for (std::size_t i = first; i < end; ++i) {
            x += double(sessions[i].started.toMSecsSinceEpoch());
            y += valueOf(sessions[i]);
        }
        const double n = double(end - first);
        points << QPointF(x / n, y / n);
    }
    return points;
}

// The top of a speed axis: a multiple of 20 over the fastest, at least 20, so that its five
// ticks fall on multiples of 5.
template <class Kept, class Value>
double speedAxisMaxOf(const std::vector<Kept> &sessions, Value speedOf)
{
    double fastest = 10;
    for (const Kept &s : sessions)
        fastest = std::max(fastest, speedOf(s));
    return std::ceil(fastest / 20.0) * 20.0;
}

// The sessions sent through band conditions, as points of score against SNR, in order of SNR
// (sessions at one SNR in order of start); more than MaxChartPoints are drawn as the means of
// runs of sessions next to each other in that order.
void addSnrPoints(const std::vector<Session> &sessions, Statistics &out)
{
    std::vector<QPointF> banded;
    for (const Session &s : sessions)
        if (s.band)
            banded.emplace_back(s.band->snrDb, training::scorePercent(s.signsSent, s.signsRight));
    if (banded.empty())
        return;
    std::stable_sort(banded.begin(), banded.end(),
                     [](const QPointF &a, const QPointF &b) { return a.x() < b.x(); });
    const std::size_t perPoint = (banded.size() + MaxChartPoints - 1) / MaxChartPoints;
    out.snrPoints.reserve(qsizetype(std::min(banded.size(), MaxChartPoints)));
    for (std::size_t first = 0; first < banded.size(); first += perPoint) {
        const std::size_t end = std::min(banded.size(), first + perPoint);
        QPointF sum;
        for (std::size_t i = first; i < end; ++i)
            sum += banded[i];
        out.snrPoints << sum / double(end - first);
    }
    out.snr.min = 5 * (std::ceil(banded.front().x() / 5) - 1);
    out.snr.max = 5 * (std::floor(banded.back().x() / 5) + 1);
}

template <class Kept> TimeAxis timeAxisOf(const std::vector<Kept> &sessions)
{
    TimeAxis axis;
    if (sessions.empty())
        return axis;
    QDateTime first = sessions.front().started.toLocalTime();
    QDateTime last = sessions.back().started.toLocalTime();
    if (first.secsTo(last) < ShortestAxisSecs) {
        // An hour around sessions close together, so that none sits on the axis.
        first = first.addSecs(-(ShortestAxisSecs - first.secsTo(last)) / 2);
        last = first.addSecs(ShortestAxisSecs);
    }
    if (first.secsTo(last) < HoursAxisSecs) {
        axis.format = QStringLiteral("dd.MM hh:mm");
        axis.ticks = 5;
    }
    axis.first = first;
    axis.last = last;
    return axis;
}

// The progress chart's lines and axes of the sessions (oldest first): their score and speed.
template <class Kept, class Figures, class Score, class Speed>
void addProgress(const std::vector<Kept> &sessions, Score score, Speed speed, Figures &out)
{
    out.scorePoints = pointsOverTime(sessions, score);
    out.speedPoints = pointsOverTime(sessions, speed);
    out.pointsVisible = sessions.size() <= PointsUpTo;
    out.speedAxisMax = speedAxisMaxOf(sessions, speed);
    out.time = timeAxisOf(sessions);
}

QString sendingSummaryOf(const std::vector<SendingSession> &sessions)
{
    if (sessions.empty())
        return QStringLiteral("Занятий передачей за этот период нет.");
    std::int64_t sent = 0, right = 0;
    double speedSum = 0;
    for (const SendingSession &s : sessions) {
        sent += s.signsSent;
        right += s.signsRight;
        speedSum += s.wpmKeyed;
    }
    const QLocale locale = russian();
    return QStringLiteral(
               "Занятий передачей: %1, знаков: %2, распознано верно: %3 %, средняя скорость: "
               "%4 слов/мин")
        .arg(sessions.size())
        .arg(sent)
        .arg(locale.toString(training::scorePercent(sent, right), 'f', 1),
             locale.toString(speedSum / double(sessions.size()), 'f', 1));
}

// The weakest first; signs decoded alike keep the record's order (the most often keyed first).
std::vector<SendingSignRow> rankedRows(const std::vector<SendingSignSummary> &signs)
{
    std::vector<SendingSignRow> rows;
    rows.reserve(signs.size());
    const QLocale locale = russian();
    for (const SendingSignSummary &s : signs) {
        const double percent = training::scorePercent(s.keyed, s.right);
        const double spread = s.timed > 0 ? 100 * s.spread : -1;
        rows.push_back({s.sign, s.keyed, percent, locale.toString(percent, 'f', 1), spread,
                        s.timed > 0 ? locale.toString(spread, 'f', 1) : QStringLiteral("—")});
    }
    std::stable_sort(
        rows.begin(), rows.end(),
        [](const SendingSignRow &a, const SendingSignRow &b) { return a.percent < b.percent; });
    return rows;
}

SendingStatistics sendingStatistics(const std::vector<SendingSession> &sessions,
                                    const std::vector<SendingSignSummary> &signs)
{
    SendingStatistics out;
    out.summary = sendingSummaryOf(sessions);
    out.any = !sessions.empty();
    out.signs = rankedRows(signs);
    addProgress(
        sessions, scoreOf<SendingSession>, [](const SendingSession &s) { return s.wpmKeyed; }, out);
    return out;
}

// The reaction in it is of every right answer, from the weeks of all signs together.
QString reactionSummaryOf(const std::vector<ReactionRound> &rounds,
                          const std::vector<ReactionWeek> &weeks)
{
    if (rounds.empty())
        return QStringLiteral("Раундов узнавания за этот период нет.");
    std::int64_t items = 0, right = 0;
    for (const ReactionRound &r : rounds) {
        items += r.itemCount;
        right += r.itemsRight;
    }
    std::int64_t timed = 0;
    double timedMsSum = 0;
    for (const ReactionWeek &week : weeks)
        if (week.sign.isEmpty()) {
            timed += week.right;
            timedMsSum += week.meanMs * week.right;
        }
    QLocale locale = russian();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    QString line = QStringLiteral("Раундов узнавания: %1, знаков: %2, верно: %3 %")
                       .arg(rounds.size())
                       .arg(items)
                       .arg(locale.toString(training::scorePercent(items, right), 'f', 1));
    if (timed > 0)
        line += QStringLiteral(", средняя реакция: %1 мс")
                    .arg(locale.toString(timedMsSum / double(timed), 'f', 0));
    return line;
}

// The slowest first: the signs never answered right, then by mean reaction; signs alike keep
// the record's order (the most often sounded first).
std::vector<ReactionSignRow> rankedRows(const std::vector<ReactionSignSummary> &signs)
{
    std::vector<ReactionSignRow> rows;
    rows.reserve(signs.size());
    QLocale locale = russian();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    const QString none = QStringLiteral("—");
    for (const ReactionSignSummary &s : signs) {
        ReactionSignRow row;
        row.sign = s.sign;
        row.times = s.times;
        row.percent = training::scorePercent(s.times, s.right);
        row.percentText = locale.toString(row.percent, 'f', 1);
        row.timed = s.right > 0;
        row.meanMs = s.meanMs;
        row.medianMs = s.medianMs;
        row.meanText = row.timed ? locale.toString(s.meanMs, 'f', 0) : none;
        row.medianText = row.timed ? locale.toString(s.medianMs, 'f', 0) : none;
        row.slow = row.timed && s.meanMs >= SlowReactionMs;
        rows.push_back(std::move(row));
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const ReactionSignRow &a, const ReactionSignRow &b) {
                         if (a.timed != b.timed)
                             return !a.timed;
                         return a.meanMs > b.meanMs;
                     });
    return rows;
}

constexpr qint64 WeekMs = qint64(7) * 24 * 3600 * 1000;

qint64 mondayMs(const QDate &monday)
{
    return QDateTime(monday, QTime(0, 0), QTimeZone::utc()).toMSecsSinceEpoch();
}

ReactionStatistics reactionStatistics(const std::vector<ReactionRound> &rounds,
                                      const std::vector<ReactionSignSummary> &signs,
                                      const std::vector<ReactionWeek> &weeks)
{
    ReactionStatistics out;
    out.summary = reactionSummaryOf(rounds, weeks);
    out.any = !rounds.empty();
    out.signs = rankedRows(signs);
    double slowest = SlowReactionMs;
    QDate first, last;
    for (const ReactionWeek &week : weeks) {
        const QPointF point(double(mondayMs(week.monday) + WeekMs / 2), week.meanMs);
        if (week.sign.isEmpty()) {
            out.weekPoints << point;
            slowest = std::max(slowest, week.meanMs);
            if (!first.isValid() || week.monday < first)
                first = week.monday;
            if (!last.isValid() || week.monday > last)
                last = week.monday;
        } else {
            out.signWeekPoints[week.sign] << point;
            slowest = std::max(slowest, week.meanMs);
        }
    }
    // Room over the slowest point, so that none sits on the axis's top.
    out.axisMaxMs = std::ceil(slowest * 1.1 / 500) * 500;
    if (first.isValid()) {
        out.weeks = int((mondayMs(last) - mondayMs(first)) / WeekMs) + 1;
        out.firstWeek = QDateTime::fromMSecsSinceEpoch(mondayMs(first), QTimeZone::utc());
        out.lastWeek = QDateTime::fromMSecsSinceEpoch(mondayMs(last) + WeekMs, QTimeZone::utc());
    }
    return out;
}

} // namespace

Statistics statistics(const std::vector<Session> &sessions, const std::vector<SignSummary> &signs,
                      const std::vector<SendingSession> &sendingSessions,
                      const std::vector<SendingSignSummary> &sendingSigns,
                      const std::vector<ReactionRound> &reactionRounds,
                      const std::vector<ReactionSignSummary> &reactionSigns,
                      const std::vector<ReactionWeek> &reactionWeeks)
{
    Statistics out;
    out.summary = summaryOf(sessions);
    out.signs = rankedRows(signs);
    for (const SignRow &row : out.signs) {
        if (out.bars.size() == BarSigns)
            break;
        out.bars.push_back({row.sign, row.percent, row.percent < WeakBelowPercent});
    }
    addProgress(
        sessions, scoreOf<Session>, [](const Session &s) { return s.signsPerMinute; }, out);
    addSnrPoints(sessions, out);
    out.sending = sendingStatistics(sendingSessions, sendingSigns);
    out.reaction = reactionStatistics(reactionRounds, reactionSigns, reactionWeeks);
    return out;
}

} // namespace record
