#pragma once

#include "record/Record.h"

#include <QDateTime>
#include <QString>

#include <vector>

namespace record {

// Reads a record with a connection of its own, opened for reading only, on the thread it is
// made on: the statistics of a large record are read off the window's thread. The reads
// answer as the Record's of the same names; they throw Error when the file does not answer.
class RecordReader
{
public:
    // version: the schema the file is read by, as the Record open on it tells.
    RecordReader(const QString &path, int version);
    ~RecordReader();
    RecordReader(const RecordReader &) = delete;
    RecordReader &operator=(const RecordReader &) = delete;

    std::vector<Session> sessions(const QDateTime &since = {}) const;
    std::vector<SignSummary> signSummaries(const QDateTime &since = {}) const;
    std::vector<SendingSession> sendingSessions(const QDateTime &since = {}) const;
    std::vector<SendingSignSummary> sendingSignSummaries(const QDateTime &since = {}) const;
    std::vector<ReactionRound> reactionRounds(const QDateTime &since = {}) const;
    std::vector<ReactionSignSummary> reactionSignSummaries(const QDateTime &since = {}) const;
    std::vector<ReactionWeek> reactionWeeks(const QDateTime &since = {}) const;

private:
    QString m_connection;
    int m_version;
};

} // namespace record
