#pragma once

// The record's reads, on a connection of the caller's: a Record's own, or a RecordReader's on
// another thread. They throw Error when the record does not answer.

#include "record/Record.h"

#include <QDateTime>
#include <QSqlDatabase>

#include <vector>

namespace record {

// As Record::sessions, from a record of the given schema version.
std::vector<Session> readSessions(QSqlDatabase &db, int version, const QDateTime &since);
// As Record::signSummaries.
std::vector<SignSummary> readSignSummaries(QSqlDatabase &db, const QDateTime &since);
// As Record::sendingSessions, sendingPlaces and sendingSignSummaries; none from a record before
// version 5.
std::vector<SendingSession> readSendingSessions(QSqlDatabase &db, int version,
                                                const QDateTime &since);
std::vector<SendingPlace> readSendingPlaces(QSqlDatabase &db, int version, std::int64_t sessionId);
std::vector<SendingSignSummary> readSendingSignSummaries(QSqlDatabase &db, int version,
                                                         const QDateTime &since);
// As Record::reactionRounds, with each round's items when withItems; none from a record before
// version 7.
std::vector<ReactionRound> readReactionRounds(QSqlDatabase &db, int version, const QDateTime &since,
                                              bool withItems);
// As Record::reactionSignSummaries and reactionWeeks.
std::vector<ReactionSignSummary> readReactionSignSummaries(QSqlDatabase &db, int version,
                                                           const QDateTime &since);
std::vector<ReactionWeek> readReactionWeeks(QSqlDatabase &db, int version, const QDateTime &since);

} // namespace record
