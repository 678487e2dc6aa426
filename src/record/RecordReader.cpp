/*
 * A named SQLite connection is registered in the constructor, looked up by that name for each read
 * and unregistered in the destructor. The reads pass it to the query functions, which do the
 * actual work. Qt ties a connection to the thread that made it, so a reader must be made, used and
 * destroyed on one thread.
 */
#include "record/RecordReader.h"

#include "record/Queries.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>

#include <atomic>

namespace record {

namespace {

// Qt's connection names are shared by the whole process, and adding a name twice replaces the
// earlier connection. The counter is atomic so that readers made on different threads still get
// different names.
std::atomic<int> readerCounter{0};

} // namespace

RecordReader::RecordReader(const QString &path, int version)
    : m_connection(QStringLiteral("tikton-reader-%1").arg(readerCounter.fetch_add(1))),
      m_version(version)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!db.open()) {
        const QString why = db.lastError().text();
        // The handle must let go of the connection before removeDatabase, or Qt reports it as
        // still in use. The destructor does not run when the constructor throws, so the name is
        // unregistered here.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connection);
        throw Error(QStringLiteral("Запись занятий %1 не открывается: %2")
                        .arg(QDir::toNativeSeparators(path), why)
                        .toStdString());
    }
}

RecordReader::~RecordReader()
{
    {
        // False: don't reopen a closed connection just to close it. The block destroys the handle
        // before removeDatabase.
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

std::vector<Session> RecordReader::sessions(const QDateTime &since) const
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    return readSessions(db, m_version, since);
}

std::vector<SignSummary> RecordReader::signSummaries(const QDateTime &since) const
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    return readSignSummaries(db, since);
}

std::vector<SendingSession> RecordReader::sendingSessions(const QDateTime &since) const
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    return readSendingSessions(db, m_version, since);
}

std::vector<SendingSignSummary> RecordReader::sendingSignSummaries(const QDateTime &since) const
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    return readSendingSignSummaries(db, m_version, since);
}

std::vector<ReactionRound> RecordReader::reactionRounds(const QDateTime &since) const
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    return readReactionRounds(db, m_version, since, false);
}

std::vector<ReactionSignSummary> RecordReader::reactionSignSummaries(const QDateTime &since) const
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    return readReactionSignSummaries(db, m_version, since);
}

std::vector<ReactionWeek> RecordReader::reactionWeeks(const QDateTime &since) const
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    return readReactionWeeks(db, m_version, since);
}

} // namespace record
