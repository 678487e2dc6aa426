#include "record/Statistics.h"

#include "training/Score.h"

#include <QLocale>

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

// More sessions than the chart has room for are drawn as the means of runs of consecutive
// sessions, at most MaxChartPoints of them: the line looks the same, and draws at once.
void addProgress(const std::vector<Session> &sessions, Statistics &out)
{
    double fastest = 10;
    const std::size_t perPoint = (sessions.size() + MaxChartPoints - 1) / MaxChartPoints;
    out.scorePoints.reserve(qsizetype(std::min(sessions.size(), MaxChartPoints)));
    out.speedPoints.reserve(qsizetype(std::min(sessions.size(), MaxChartPoints)));
    for (std::size_t first = 0; first < sessions.size(); first += perPoint) {
        const std::size_t end = std::min(sessions.size(), first + perPoint);
        double x = 0, scoreSum = 0, speedSum = 0;
        for (std::size_t i = first; i < end; ++i) {
            const Session &s = sessions[i];
            x += double(s.started.toMSecsSinceEpoch());
            scoreSum += training::scorePercent(s.signsSent, s.signsRight);
            speedSum += s.signsPerMinute;
            fastest = std::max(fastest, s.signsPerMinute);
        }
        const double n = double(end - first);
        out.scorePoints << QPointF(x / n, scoreSum / n);
        out.speedPoints << QPointF(x / n, speedSum / n);
    }
    out.pointsVisible = sessions.size() <= 200;
    out.speedAxisMax = std::ceil(fastest / 20.0) * 20.0; // five ticks on multiples of 5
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

TimeAxis timeAxisOf(const std::vector<Session> &sessions)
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

} // namespace

Statistics statistics(const std::vector<Session> &sessions, const std::vector<SignSummary> &signs)
{
    Statistics out;
    out.summary = summaryOf(sessions);
    out.signs = rankedRows(signs);
    for (const SignRow &row : out.signs) {
        if (out.bars.size() == BarSigns)
            break;
        out.bars.push_back({row.sign, row.percent, row.percent < WeakBelowPercent});
    }
    addProgress(sessions, out);
    out.time = timeAxisOf(sessions);
    addSnrPoints(sessions, out);
    return out;
}

} // namespace record
