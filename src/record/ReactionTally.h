#pragma once

// The reaction times of recognition rounds, per sign: what the record answers of them, counted
// from rounds with their items so that a table of rounds tests it alone.

#include "record/Record.h"

#include <QDateTime>

#include <vector>

namespace record {

// Every sign sounded in the rounds, most often sounded first, then in the order of the signs'
// texts.
std::vector<ReactionSignSummary> reactionSignSummaries(const std::vector<ReactionRound> &rounds);
// The weeks with a right answer: all signs together first, then each sign in the order of the
// texts; each oldest week first.
std::vector<ReactionWeek> reactionWeeks(const std::vector<ReactionRound> &rounds);
// Each sign's mean reaction over its last lastRight right answers, the rounds oldest first as
// the record gives them, in the order of the signs' texts.
std::vector<ReactionMean> recentReactionMeans(const std::vector<ReactionRound> &rounds,
                                              int lastRight);

// The Monday of the ISO week the time falls in, in UTC.
QDate weekMonday(const QDateTime &time);
// The median of the values (the mean of the middle two of an even count); 0 with none.
double medianOf(std::vector<double> values);

} // namespace record
