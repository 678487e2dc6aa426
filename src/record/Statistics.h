#pragma once

// The figures of the learner's record over a period, as the statistics window shows them: for
// receiving the summary line, the table of signs, the bars of the weakest signs, the score and
// speed of the sessions over time, and the score of the sessions sent through band conditions
// against their signal-to-noise ratio; for sending a summary line of its own, its table of signs
// with the spread of their timing, and the share decoded right and the keyed speed of the
// sessions over time; for recognition a summary line, its table of signs with their reaction
// times, and the mean reaction by week, of all signs and of each. Plain values from what the
// record answers; drawing them is the window's.

#include "record/Record.h"

#include <QDateTime>
#include <QList>
#include <QPointF>
#include <QString>

#include <cstddef>
#include <map>
#include <vector>

namespace record {

// The bars show this many of the weakest signs, so that every sign's label fits under its bar.
inline constexpr std::size_t BarSigns = 20;
// A sign copied right less often than this is drawn as weak.
inline constexpr int WeakBelowPercent = 80;
// The most points a line of the progress chart has: about one a pixel of the chart's width.
inline constexpr std::size_t MaxChartPoints = 500;

// One row of the table of signs.
struct SignRow
{
    QString sign; // as heard
    int sent = 0;
    double percent = 0;  // copied right, of sent
    QString percentText; // "55,6"
    QString mistake; // the most frequent wrong copy: "«8» (4)", "пропуск (2)"; empty: none
};

// One bar of the accuracy chart.
struct SignBar
{
    QString sign;
    double percent = 0;
    bool weak = false; // below WeakBelowPercent
};

// The time axis of the progress chart. With no sessions it has no range (first and last are
// invalid) and keeps its format.
struct TimeAxis
{
    QDateTime first, last; // local time
    QString format = QStringLiteral("dd.MM");
    int ticks = 8;
};

// The SNR axis of the chart of score against SNR, decibels: the multiples of 5 just beyond the
// lowest and the highest SNR, so that no point sits on its ends; 0 to 20 dB with no points.
struct SnrAxis
{
    double min = 0;
    double max = 20;
};

// One row of the table of signs keyed.
struct SendingSignRow
{
    QString sign; // as heard
    int keyed = 0;
    double percent = 0;  // decoded right, of keyed
    QString percentText; // "55,6"
    // The spread of its timing (SendingSignSummary), in percent of a dot; -1 when none of its
    // keyings was decoded right.
    double spreadPercent = -1;
    QString spreadText; // "12,5"; "—" for none
};

// The figures of the sending sessions of a period.
struct SendingStatistics
{
    QString summary;  // the summary line, or that there are no sending sessions
    bool any = false; // a sending session in the period: the table and the chart are shown
    std::vector<SendingSignRow> signs; // every sign keyed, the weakest first
    QList<QPointF> scorePoints;        // x: milliseconds since the epoch; y: percent decoded right
    QList<QPointF> speedPoints;        // x as above; y: the keyed speed, words a minute
    bool pointsVisible = true;         // as in Statistics
    TimeAxis time;
    double speedAxisMax = 20; // words a minute, a multiple of 20
};

// The courses' target for recognising a sign: a mean reaction at or over this is slow.
inline constexpr double SlowReactionMs = 1000;

// One row of the table of signs recognised.
struct ReactionSignRow
{
    QString sign; // as heard; a word or a call whole
    int times = 0;
    double percent = 0;  // answered right, of times
    QString percentText; // "55,6"
    bool timed = false;  // answered right at least once: the mean and median are known
    double meanMs = 0;   // of the right answers
    double medianMs = 0;
    QString meanText, medianText; // "640"; "—" when not timed
    bool slow = false;            // timed, and its mean at or over SlowReactionMs
};

// The figures of the recognition rounds of a period.
struct ReactionStatistics
{
    QString summary;                    // the summary line, or that there are no recognition rounds
    bool any = false;                   // a round in the period: the table and the chart are shown
    std::vector<ReactionSignRow> signs; // every sign sounded, the slowest first
    // The mean reaction of each week, milliseconds: x is the middle of the week (Thursday noon
    // UTC), in milliseconds since the epoch. Of all signs together, and of each sign by itself.
    QList<QPointF> weekPoints;
    std::map<QString, QList<QPointF>> signWeekPoints;
    // The time axis: from the first week's Monday to the Monday after the last week, UTC, so
    // that a tick a week falls on each Monday; weeks: how many it spans, 0 with no points.
    QDateTime firstWeek, lastWeek;
    int weeks = 0;
    double axisMaxMs = 1500; // a multiple of 500 over the slowest week and SlowReactionMs
};

struct Statistics
{
    QString summary;            // the summary line
    std::vector<SignRow> signs; // every sign, the weakest first
    std::vector<SignBar> bars;  // the BarSigns weakest signs, the weakest first
    QList<QPointF> scorePoints; // x: milliseconds since the epoch; y: percent
    QList<QPointF> speedPoints; // x as above; y: signs per minute
    bool pointsVisible = true;  // few sessions stand out as points; many make a line
    TimeAxis time;
    double speedAxisMax = 20; // signs per minute, a multiple of 20
    // The sessions sent through band conditions, in order of SNR; those sent without are not
    // among them. x: SNR, dB; y: percent. Many are drawn as the means of runs, as above.
    QList<QPointF> snrPoints;
    SnrAxis snr;
    SendingStatistics sending;
    ReactionStatistics reaction;
};

// The figures of the sessions (oldest first) and sign summaries (most often sent first) of a
// period, as Record::sessions and Record::signSummaries give them, and of the sending sessions
// and their signs as Record::sendingSessions and Record::sendingSignSummaries give them, and of
// the recognition rounds, their signs and weeks as Record::reactionRounds,
// Record::reactionSignSummaries and Record::reactionWeeks give them.
Statistics statistics(const std::vector<Session> &sessions, const std::vector<SignSummary> &signs,
                      const std::vector<SendingSession> &sendingSessions = {},
                      const std::vector<SendingSignSummary> &sendingSigns = {},
                      const std::vector<ReactionRound> &reactionRounds = {},
                      const std::vector<ReactionSignSummary> &reactionSigns = {},
                      const std::vector<ReactionWeek> &reactionWeeks = {});

} // namespace record
