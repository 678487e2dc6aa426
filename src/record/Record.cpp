#include "record/Record.h"

#include "record/PendingSessions.h"
#include "record/Queries.h"
#include "record/ReactionTally.h"
#include "record/SendingTally.h"
#include "record/SqliteErrors.h"

#include "training/CopyCheck.h"
#include "training/Score.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <type_traits>
#include <utility>

namespace record {

namespace {

std::atomic<int> connectionCounter{0};

// How long a statement waits for another program's lock before the record counts as busy: a
// moment, so that the window stays live; what could not be done is tried again later.
constexpr int BusyTimeoutMs = 250;
// and a try again by retry(), which a timer of the window may call while the lock stays: short,
// so that the window does not stall for long at each try.
constexpr int RetryBusyTimeoutMs = 20;
// A new record's tables: how many times the exclusive lock is asked for while another program
// creates the same record (each a busy timeout long).
constexpr int CreateAttempts = 8;

// SQLite's result codes for a file that is not a database or whose pages are damaged.
bool isDamage(const QSqlError &error)
{
    const QString code = error.nativeErrorCode();
    return code == QLatin1String("11") || code == QLatin1String("26");
}

// A write met a damaged file.
class Damaged : public Error
{
public:
    using Error::Error;
};

// A statement failed with this SQLite result code.
class Failed : public Error
{
public:
    Failed(const std::string &what, int code) : Error(what), code(code) {}
    int code;
};

// Another program holds the file locked.
class Busy : public Failed
{
public:
    using Failed::Failed;
};

[[noreturn]] void fail(const QString &what, const QSqlError &error)
{
    const std::string text = (what + QStringLiteral(": ") + describe(error)).toStdString();
    if (isBusy(error))
        throw Busy(text, sqliteCode(error));
    throw Failed(text, sqliteCode(error));
}

// SQLite's own connection behind a Qt one; null when there is none.
sqlite3 *handleOf(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() != nullptr ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

// The system's error number behind the connection's last input/output failure, 0 when none.
int osErrorOf(const QSqlDatabase &db)
{
    sqlite3 *connection = handleOf(db);
    return connection != nullptr ? sqlite3_system_errno(connection) : 0;
}

// The connection can't write the file: SQLite opens a file it may not write for reading only.
// A transaction still begins there, and only its first write fails.
bool readsOnly(const QSqlDatabase &db)
{
    sqlite3 *connection = handleOf(db);
    return connection != nullptr && sqlite3_db_readonly(connection, "main") == 1;
}

// A statement of the first schema as a new record's creation runs it: a table or an index
// that is there already is left as it is.
QString ifNotExists(const char *statement)
{
    QString text = QLatin1String(statement);
    for (const QLatin1String create :
         {QLatin1String("CREATE TABLE "), QLatin1String("CREATE INDEX ")})
        if (text.startsWith(create))
            text.insert(create.size(), QLatin1String("IF NOT EXISTS "));
    return text;
}

// A step that brings the schema from version n to n + 1. The steps an upgrade takes run in
// order in one transaction, which also sets the new version: a file is at its old version or at
// the new one, never between.
using MigrationStep = std::vector<const char *>;
const std::vector<MigrationStep> &migrationSteps()
{
    static const std::vector<MigrationStep> steps{
        // 0 -> 1: the first schema.
        {
            "CREATE TABLE sessions("
            " id INTEGER PRIMARY KEY,"
            " started TEXT NOT NULL,"
            " mode TEXT NOT NULL,"
            " latin INTEGER NOT NULL,"
            " dot_ms INTEGER NOT NULL,"
            " signs_per_minute REAL NOT NULL,"
            " signs_sent INTEGER NOT NULL,"
            " signs_right INTEGER NOT NULL,"
            " groups_per_minute REAL NOT NULL DEFAULT 0,"
            " duration_ms INTEGER NOT NULL DEFAULT 0)",
            "CREATE INDEX sessions_started ON sessions(started)",
            "CREATE TABLE signs("
            " session_id INTEGER NOT NULL REFERENCES sessions(id) ON DELETE CASCADE,"
            " position INTEGER NOT NULL,"
            " sent TEXT NOT NULL,"
            " copied TEXT NOT NULL,"
            " correct INTEGER NOT NULL,"
            " group_no INTEGER NOT NULL DEFAULT 0,"
            " PRIMARY KEY(session_id, position)) WITHOUT ROWID",
            // The statistics read every place grouped by sign and copy: in this order they
            // stream from the index without a sort.
            "CREATE INDEX signs_by_sign ON signs(sent, copied, correct)",
        },
        // 1 -> 2: the lesson a session was drawn from.
        {
            "ALTER TABLE sessions ADD COLUMN lesson INTEGER",
        },
        // 2 -> 3: each sign's last copies, kept as sessions are stored (the upgrade fills it
        // from the places), and when the file was last found sound.
        {
            "CREATE TABLE sign_tallies("
            " sign TEXT PRIMARY KEY,"
            " recent TEXT NOT NULL) WITHOUT ROWID",
            "CREATE TABLE integrity_checks(checked TEXT NOT NULL)",
        },
        // 3 -> 4: the band conditions a session was sent through; the sessions before had none.
        {
            "ALTER TABLE sessions ADD COLUMN band_on INTEGER NOT NULL DEFAULT 0",
            "ALTER TABLE sessions ADD COLUMN snr_db REAL",
            "ALTER TABLE sessions ADD COLUMN bandwidth_hz REAL",
            "ALTER TABLE sessions ADD COLUMN qsb_depth_db REAL",
            "ALTER TABLE sessions ADD COLUMN qsb_rate REAL",
            "ALTER TABLE sessions ADD COLUMN qrm INTEGER",
            "ALTER TABLE sessions ADD COLUMN qrn_rate REAL",
        },
        // 4 -> 5: the sessions of sending, with the keyed timings of their places.
        {
            "CREATE TABLE sending_sessions("
            " id INTEGER PRIMARY KEY,"
            " started TEXT NOT NULL,"
            " source TEXT NOT NULL,"
            " latin INTEGER NOT NULL,"
            " keyer TEXT NOT NULL,"
            " wpm_set REAL NOT NULL,"
            " wpm_keyed REAL NOT NULL,"
            " target TEXT NOT NULL,"
            " decoded TEXT NOT NULL,"
            " signs_sent INTEGER NOT NULL,"
            " signs_right INTEGER NOT NULL,"
            " duration_ms INTEGER NOT NULL,"
            " echo INTEGER NOT NULL)",
            "CREATE INDEX sending_sessions_started ON sending_sessions(started)",
            "CREATE TABLE sending_signs("
            " session_id INTEGER NOT NULL REFERENCES sending_sessions(id) ON DELETE CASCADE,"
            " position INTEGER NOT NULL,"
            " target TEXT NOT NULL,"
            " decoded TEXT NOT NULL,"
            " correct INTEGER NOT NULL,"
            " group_no INTEGER NOT NULL,"
            " elements TEXT NOT NULL,"
            " gaps TEXT NOT NULL,"
            " PRIMARY KEY(session_id, position)) WITHOUT ROWID",
        },
        // 5 -> 6: the rounds of the callsign race, with their calls.
        {
            "CREATE TABLE race_rounds("
            " id INTEGER PRIMARY KEY,"
            " started TEXT NOT NULL,"
            " finished INTEGER NOT NULL,"
            " score INTEGER NOT NULL,"
            " start_wpm REAL NOT NULL,"
            " top_wpm REAL NOT NULL,"
            " end_wpm REAL NOT NULL,"
            " calls INTEGER NOT NULL,"
            " calls_right INTEGER NOT NULL,"
            " duration_ms INTEGER NOT NULL,"
            " band_on INTEGER NOT NULL,"
            " snr_db REAL,"
            " bandwidth_hz REAL,"
            " qsb_depth_db REAL,"
            " qsb_rate REAL,"
            " qrm INTEGER,"
            " qrn_rate REAL)",
            "CREATE INDEX race_rounds_started ON race_rounds(started)",
            // The top list reads the best finished rounds from here in its order.
            "CREATE INDEX race_rounds_top ON race_rounds(finished, score DESC, top_wpm DESC,"
            " started)",
            "CREATE TABLE race_calls("
            " round_id INTEGER NOT NULL REFERENCES race_rounds(id) ON DELETE CASCADE,"
            " position INTEGER NOT NULL,"
            " sent TEXT NOT NULL,"
            " typed TEXT NOT NULL,"
            " wpm REAL NOT NULL,"
            " replays INTEGER NOT NULL,"
            " correct INTEGER NOT NULL,"
            " points INTEGER NOT NULL,"
            " answer_ms REAL NOT NULL,"
            " PRIMARY KEY(round_id, position)) WITHOUT ROWID",
        },
        // 6 -> 7: the recognition rounds, with their items.
        {
            "CREATE TABLE reaction_rounds("
            " id INTEGER PRIMARY KEY,"
            " started TEXT NOT NULL,"
            " finished INTEGER NOT NULL,"
            " source TEXT NOT NULL,"
            " latin INTEGER NOT NULL,"
            " dot_ms INTEGER NOT NULL,"
            " limit_ms REAL NOT NULL,"
            " items INTEGER NOT NULL,"
            " items_right INTEGER NOT NULL,"
            " mean_ms REAL NOT NULL,"
            " median_ms REAL NOT NULL,"
            " duration_ms INTEGER NOT NULL)",
            "CREATE INDEX reaction_rounds_started ON reaction_rounds(started)",
            "CREATE TABLE reaction_items("
            " round_id INTEGER NOT NULL REFERENCES reaction_rounds(id) ON DELETE CASCADE,"
            " position INTEGER NOT NULL,"
            " sent TEXT NOT NULL,"
            " pressed TEXT NOT NULL,"
            " correct INTEGER NOT NULL,"
            " missed INTEGER NOT NULL,"
            " reaction_ms REAL NOT NULL,"
            " PRIMARY KEY(round_id, position)) WITHOUT ROWID",
        },
    };
    return steps;
}

// The columns of sessions (since version 4) and of race_rounds that hold band conditions, in the
// order bandAt reads them.
QStringList bandColumns()
{
    return {"band_on", "snr_db", "bandwidth_hz", "qsb_depth_db", "qsb_rate", "qrm", "qrn_rate"};
}

// The tables and columns this program reads in a record of the given version; a record without
// them is not one of ours. A look that fails throws the record's error (where): a record that
// another program has just locked is busy, not without its tables.
bool hasSchema(QSqlDatabase &db, int version, const QString &where)
{
    QStringList sessionColumns{"id",         "started",     "mode",
                               "latin",      "dot_ms",      "signs_per_minute",
                               "signs_sent", "signs_right", "groups_per_minute",
                               "duration_ms"};
    if (version >= 2)
        sessionColumns << QStringLiteral("lesson");
    if (version >= 4)
        sessionColumns << bandColumns();
    const auto hasColumns = [&db, &where](const QString &table, const QStringList &columns) {
        QSqlQuery query(db);
        if (!query.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table)))
            fail(where + QStringLiteral(" не читается"), query.lastError());
        QStringList found;
        while (query.next())
            found << query.value(1).toString();
        if (query.lastError().isValid())
            fail(where + QStringLiteral(" не читается"), query.lastError());
        return std::all_of(columns.begin(), columns.end(),
                           [&found](const QString &column) { return found.contains(column); });
    };
    if (!hasColumns(QStringLiteral("sessions"), sessionColumns) ||
        !hasColumns(QStringLiteral("signs"),
                    {"session_id", "position", "sent", "copied", "correct", "group_no"}))
        return false;
    if (version >= 5 &&
        (!hasColumns(QStringLiteral("sending_sessions"),
                     {"id", "started", "source", "latin", "keyer", "wpm_set", "wpm_keyed", "target",
                      "decoded", "signs_sent", "signs_right", "duration_ms", "echo"}) ||
         !hasColumns(QStringLiteral("sending_signs"),
                     {"session_id", "position", "target", "decoded", "correct", "group_no",
                      "elements", "gaps"})))
        return false;
    if (version >= 6 &&
        (!hasColumns(QStringLiteral("race_rounds"),
                     QStringList{"id", "started", "finished", "score", "start_wpm", "top_wpm",
                                 "end_wpm", "calls", "calls_right", "duration_ms"}
                         << bandColumns()) ||
         !hasColumns(QStringLiteral("race_calls"), {"round_id", "position", "sent", "typed", "wpm",
                                                    "replays", "correct", "points", "answer_ms"})))
        return false;
    if (version >= 7 &&
        (!hasColumns(QStringLiteral("reaction_rounds"),
                     {"id", "started", "finished", "source", "latin", "dot_ms", "limit_ms", "items",
                      "items_right", "mean_ms", "median_ms", "duration_ms"}) ||
         !hasColumns(QStringLiteral("reaction_items"), {"round_id", "position", "sent", "pressed",
                                                        "correct", "missed", "reaction_ms"})))
        return false;
    return true;
}

// A copy's outcome as sign_tallies.recent keeps it.
QChar outcomeOf(bool correct)
{
    return correct ? QLatin1Char('1') : QLatin1Char('0');
}

// Fills sign_tallies from the places already stored: each sign's last Record::KeptCopies
// copies, oldest first. The places are read newest first, from the end of the table's key, and
// only until every sign sent has all the copies it is kept with.
QSqlError fillTallies(QSqlDatabase &db)
{
    std::map<QString, QString> newestFirst; // sign as heard -> outcomes
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // The signs sent, one seek in signs_by_sign each.
    query.prepare(QStringLiteral("SELECT sent FROM signs WHERE sent > ? ORDER BY sent LIMIT 1"));
    for (QString after = QStringLiteral("");;) {
        query.bindValue(0, after);
        if (!query.exec())
            return query.lastError();
        if (!query.next())
            break;
        after = query.value(0).toString();
        newestFirst[asHeard(after)];
    }
    query.finish();
    std::size_t open = newestFirst.size();
    if (!query.exec(QStringLiteral("SELECT sent, correct FROM signs WHERE sent <> ''"
                                   " ORDER BY session_id DESC, position DESC")))
        return query.lastError();
    while (open > 0 && query.next()) {
        QString &outcomes = newestFirst[asHeard(query.value(0).toString())];
        if (outcomes.size() >= Record::KeptCopies)
            continue;
        outcomes += outcomeOf(query.value(1).toInt() != 0);
        if (outcomes.size() == Record::KeptCopies)
            --open;
    }
    if (query.lastError().isValid())
        return query.lastError();
    query.finish();
    query.prepare(QStringLiteral("INSERT INTO sign_tallies(sign, recent) VALUES(?, ?)"));
    for (auto &[sign, outcomes] : newestFirst) {
        std::reverse(outcomes.begin(), outcomes.end());
        query.bindValue(0, sign);
        query.bindValue(1, outcomes);
        if (!query.exec())
            return query.lastError();
    }
    return {};
}

// How long a check that found the file sound spares the next opens theirs.
constexpr qint64 CheckValidSecs = 24 * 3600;

// The record of this version was found sound in the last CheckValidSecs.
bool checkedLately(QSqlDatabase &db, int version)
{
    if (version != Record::SchemaVersion)
        return false;
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT max(checked) FROM integrity_checks")) || !query.next())
        return false;
    const QDateTime checked = QDateTime::fromString(query.value(0).toString(), Qt::ISODate);
    if (!checked.isValid())
        return false;
    const qint64 ago = checked.secsTo(QDateTime::currentDateTimeUtc());
    return ago >= 0 && ago < CheckValidSecs;
}

// The copy of a record of this version that its upgrade makes first.
QString backupName(const QString &path, int version)
{
    return path + QStringLiteral(".v%1-backup").arg(version);
}

// Copies the record at path to backup, on a connection of its own: the upgrade holds the write
// lock in a transaction, where VACUUM INTO can't run, and reading is what that lock still lets
// other connections do. What a copy that failed wrote, if anything, is no copy and is removed.
QSqlError copyRecord(const QString &path, const QString &backup)
{
    // A copy left by an upgrade that failed is of this same file, which is still in place.
    QFile::remove(backup);
    const QString name = QStringLiteral("tikton-copy-%1").arg(connectionCounter.fetch_add(1));
    QSqlError error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery query(db);
            query.prepare(QStringLiteral("VACUUM INTO ?"));
            query.bindValue(0, backup);
            if (!query.exec())
                error = query.lastError();
        } else {
            error = db.lastError();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (error.isValid())
        QFile::remove(backup);
    return error;
}

// Brings the schema of the record at path to the current one in one transaction. The write lock
// is taken first and the version read under it, so that the steps start from the version the
// file is at: another run's upgrade committed meanwhile leaves nothing to do, and a file that
// can't be written is neither copied nor changed. A record of some version is copied to its
// backup before the steps run, and the copy is removed once they are committed; a failure after
// that leaves it. version: the version read before, then the one the file is at (past the
// current one for a record a newer program upgraded meanwhile). Returns the error that stopped
// it; none when it committed or had nothing to do.
QSqlError runUpgrade(QSqlDatabase &db, const QString &path, int &version)
{
    // Not even copied: the copy would be made again at every start, for nothing.
    if (readsOnly(db))
        return QSqlError(QString(), QStringLiteral("attempt to write a readonly database"),
                         QSqlError::StatementError, QString::number(SQLITE_READONLY));
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return query.lastError();
    const auto abandon = [&query](const QSqlError &error) {
        query.finish();
        query.exec(QStringLiteral("ROLLBACK"));
        return error;
    };
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next())
        return abandon(query.lastError());
    version = query.value(0).toInt();
    query.finish();
    if (version >= Record::SchemaVersion)
        return abandon({});
    const QString backup = version > 0 ? backupName(path, version) : QString();
    if (!backup.isEmpty()) {
        if (const QSqlError error = copyRecord(path, backup); error.isValid())
            return abandon(error);
    }
    const std::vector<MigrationStep> &steps = migrationSteps();
    for (int step = version; step < Record::SchemaVersion; ++step) {
        for (const char *statement : steps[std::size_t(step)]) {
            if (!query.exec(QLatin1String(statement)))
                return abandon(query.lastError());
        }
        if (step == 2) {
            if (const QSqlError error = fillTallies(db); error.isValid())
                return abandon(error);
        }
    }
    if (!query.exec(QStringLiteral("PRAGMA user_version = %1").arg(Record::SchemaVersion)) ||
        !query.exec(QStringLiteral("COMMIT")))
        return abandon(query.lastError());
    version = Record::SchemaVersion;
    if (!backup.isEmpty())
        QFile::remove(backup);
    return {};
}

} // namespace

QString isoUtc(const QDateTime &time)
{
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"));
}

QString asHeard(const QString &text)
{
    const QList<uint> points = text.toUcs4();
    if (points.size() != 1)
        return text.toUpper();
    const char32_t heard = training::signAsHeard(points.front());
    return QString::fromUcs4(&heard, 1);
}

QString movedAsideName(const QString &path)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = path + QStringLiteral(".damaged-") + stamp;
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = path + QStringLiteral(".damaged-") + stamp + QStringLiteral("-%1").arg(n);
    return name;
}

namespace {

// checkAndUpgrade on an open connection.
bool checkAndUpgradeOn(QSqlDatabase &db, const QString &path)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next())
        return false;
    int version = query.value(0).toInt();
    query.finish();
    if (version < 1 || version > Record::SchemaVersion)
        return false;
    if (version == Record::SchemaVersion && checkedLately(db, version))
        return true;
    if (!query.exec(QStringLiteral("PRAGMA quick_check(1)")) || !query.next() ||
        query.value(0).toString() != QLatin1String("ok"))
        return false;
    query.finish();
    if (version < Record::SchemaVersion) {
        // As Record::upgrade does it; a failure leaves the file, and a copy made, to the opening.
        // A record a newer program upgraded meanwhile is not stamped.
        if (runUpgrade(db, path, version).isValid() || version != Record::SchemaVersion)
            return true;
    }
    // A file that can't be written is checked again at its next opening.
    if (db.transaction()) {
        QSqlQuery stamp(db);
        stamp.prepare(QStringLiteral("INSERT INTO integrity_checks(checked) VALUES(?)"));
        stamp.bindValue(0, isoUtc(QDateTime::currentDateTimeUtc()));
        const bool stamped =
            query.exec(QStringLiteral("DELETE FROM integrity_checks")) && stamp.exec();
        stamp.finish();
        if (!stamped || !db.commit())
            db.rollback();
    }
    return true;
}

} // namespace

bool checkAndUpgrade(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return false;
    const QString name = QStringLiteral("tikton-check-%1").arg(connectionCounter.fetch_add(1));
    bool sound = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (db.open()) {
            sound = checkAndUpgradeOn(db, path);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return sound;
}

Record::Record(const QString &path, bool checkedElsewhere)
    : m_path(QFileInfo(path).absoluteFilePath()),
      m_connection(QStringLiteral("tikton-record-%1").arg(connectionCounter.fetch_add(1))),
      m_checkedElsewhere(checkedElsewhere), m_busyTimeoutMs(BusyTimeoutMs),
      m_pending(std::make_unique<PendingSessions>(m_path))
{
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    open();
    m_pending->load();
    try {
        writePending();
    } catch (const Error &) {
        // They wait in their file for the next chance; the session that comes next says why.
    }
}

void Record::open()
{
    m_busy = false;
    m_upgradeWaits = false;
    m_newer = false;
    m_upgradeFailure.clear();
    const QFileInfo info(m_path);
    const bool exists = info.exists();
    QString why; // why the file in place is not usable
    if (exists && !info.isFile()) {
        why = QStringLiteral("это не файл");
    } else {
        // Opening tells what the permission bits alone don't (who asks, the file system).
        QFile probe(m_path);
        const bool readOnly = exists && !probe.open(QIODevice::ReadWrite | QIODevice::ExistingOnly);
        probe.close();
        try {
            openDatabase(readOnly);
            migrate();
            m_readOnly = m_readOnly || readOnly;
            return;
        } catch (const Busy &) {
            // In use by another program, not damaged: it is tried again later.
            m_busy = true;
            return;
        } catch (const Error &error) {
            closeDatabase();
            if (!exists)
                throw;
            why = QString::fromStdString(error.what());
        }
    }

    moveAside(why);
    openDatabase(false);
    try {
        migrate();
    } catch (const Busy &) {
        m_busy = true;
    }
}

void Record::moveAside(const QString &why)
{
    // Whatever stands at the path is kept, under another name, with its journal beside it.
    const QString aside = movedAsideName(m_path);
    if (!QFile::rename(m_path, aside))
        throw Error(QStringLiteral("Запись занятий %1 не открывается (%2) и не может быть "
                                   "переименована.")
                        .arg(QDir::toNativeSeparators(m_path), why)
                        .toStdString());
    for (const char *suffix : {"-journal", "-wal", "-shm"}) {
        const QString companion = m_path + QLatin1String(suffix);
        if (QFileInfo::exists(companion))
            QFile::rename(companion, aside + QLatin1String(suffix));
    }
    m_movedAside = aside;
    m_readOnly = false;
    m_newer = false;
    m_upgradeFailure.clear();
}

Record::~Record()
{
    closeDatabase();
}

int Record::pendingCount() const
{
    return int(m_pending->sessions().size() + m_pending->sendingSessions().size() +
               m_pending->raceRounds().size() + m_pending->reactionRounds().size());
}

QString Record::pendingMovedAside() const
{
    return m_pending->movedAside();
}

void Record::openDatabase(bool readOnly)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(m_path);
    QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(m_busyTimeoutMs);
    if (readOnly)
        options += QStringLiteral(";QSQLITE_OPEN_READONLY");
    db.setConnectOptions(options);
    if (!db.open())
        fail(QStringLiteral("Запись занятий %1 не открывается")
                 .arg(QDir::toNativeSeparators(m_path)),
             db.lastError());
    m_readOnly = readOnly;
}

void Record::closeDatabase()
{
    if (!QSqlDatabase::contains(m_connection))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

void Record::migrate()
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    const QString where = QStringLiteral("Запись занятий %1").arg(QDir::toNativeSeparators(m_path));
    QSqlQuery query(db);
    // The first read of the file: a file that is no database fails here.
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next())
        fail(where + QStringLiteral(" повреждена"), query.lastError());
    int version = query.value(0).toInt();
    query.finish();
    // The check reads the whole file; one that checkAndUpgrade found sound lately is spared it.
    if (!m_checkedElsewhere && !checkedLately(db, version)) {
        if (!query.exec(QStringLiteral("PRAGMA quick_check(1)")) || !query.next())
            fail(where + QStringLiteral(" повреждена"), query.lastError());
        if (query.value(0).toString() != QLatin1String("ok"))
            throw Error((where + QStringLiteral(" повреждена: ") + query.value(0).toString())
                            .toStdString());
    }
    query.finish();

    if (version == 0) {
        // A new file, or an SQLite file of some other program. Tables found in a file that may
        // be written can also be those of another program's open that has just created the
        // record: the creation looks again under its lock.
        if (!query.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) || !query.next())
            fail(where + QStringLiteral(" повреждена"), query.lastError());
        if (query.value(0).toInt() != 0 && m_readOnly)
            throw Error((where + QStringLiteral(" не является записью занятий")).toStdString());
        query.finish();
    }
    if (version < SchemaVersion && m_readOnly) {
        // An older record that may not be written is read as it is; a new one can't be begun.
        if (version == 0)
            throw Error((where + QStringLiteral(" доступна только для чтения")).toStdString());
    } else if (version == 0) {
        version = createSchema();
    } else if (version < SchemaVersion && m_checkedElsewhere) {
        // Being upgraded by the check: read as it is until that is done.
        m_readOnly = true;
        m_upgradeWaits = true;
    } else if (version < SchemaVersion) {
        version = upgrade(version);
    }
    if (version > SchemaVersion) {
        // Written by a newer program (or upgraded by one as this opening went): read what we
        // know, write nothing. Its tables may differ from ours in ways this program can't tell
        // from damage, so the file is kept as it is whatever they are; a read of what is not
        // there fails with the record's error.
        m_newer = true;
        m_version = SchemaVersion;
        if (!m_readOnly) {
            query.finish();
            query = QSqlQuery();
            db = QSqlDatabase();
            closeDatabase();
            openDatabase(true);
        }
        return;
    }
    m_version = version;
    if (!hasSchema(db, version, where))
        throw Error((where + QStringLiteral(" не является записью занятий")).toStdString());
}

int Record::upgrade(int from)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    int version = from;
    const QSqlError error = runUpgrade(db, m_path, version);
    if (!error.isValid())
        return version;
    if (version == 0 || isDamage(error))
        fail(QStringLiteral("Запись занятий %1").arg(QDir::toNativeSeparators(m_path)), error);
    // The record stays as it was, and a copy made beside it; the next start tries again. Locked
    // by another program, it is read as it is meanwhile, and sessions wait for the lock to go.
    m_readOnly = true;
    m_upgradeWaits = isBusy(error);
    m_upgradeFailure = describe(error);
    return version;
}

int Record::createSchema()
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    const QString where = QStringLiteral("Запись занятий %1").arg(QDir::toNativeSeparators(m_path));
    QSqlQuery query(db);
    // Another program may be creating the same new record this moment: whichever takes the
    // lock second finds the tables made, and the lock is held for no longer than that takes.
    bool locked = false;
    for (int attempt = 0; !locked && attempt < CreateAttempts; ++attempt) {
        locked = query.exec(QStringLiteral("BEGIN EXCLUSIVE"));
        if (!locked && !isBusy(query.lastError()))
            break;
    }
    if (!locked)
        fail(where, query.lastError());
    auto abandon = [&](const QSqlError &error) {
        query.finish();
        query.exec(QStringLiteral("ROLLBACK"));
        fail(where, error);
    };
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next())
        abandon(query.lastError());
    const int version = query.value(0).toInt();
    query.finish();
    if (version == 0) {
        if (!query.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) || !query.next())
            abandon(query.lastError());
        const bool empty = query.value(0).toInt() == 0;
        query.finish();
        if (!empty) {
            query.exec(QStringLiteral("ROLLBACK"));
            throw Error((where + QStringLiteral(" не является записью занятий")).toStdString());
        }
        const std::vector<MigrationStep> &steps = migrationSteps();
        for (std::size_t step = 0; step < std::size_t(SchemaVersion); ++step)
            for (const char *statement : steps[step])
                if (!query.exec(ifNotExists(statement)))
                    abandon(query.lastError());
        if (!query.exec(QStringLiteral("PRAGMA user_version = %1").arg(SchemaVersion)))
            abandon(query.lastError());
    }
    if (!query.exec(QStringLiteral("COMMIT")))
        abandon(query.lastError());
    return version == 0 ? SchemaVersion : version;
}

template <class Kept> std::int64_t Record::add(const Kept &session)
{
    try {
        if (!tryWaiting()) {
            keep(session);
            return 0;
        }
        return insertSession(session);
    } catch (const Busy &) {
        keep(session);
        return 0;
    } catch (const Damaged &damaged) {
        // The file went bad under us: keep it aside and store the session in a new record.
        closeDatabase();
        moveAside(QString::fromStdString(damaged.what()));
        openDatabase(false);
        migrate();
        writePending();
        return insertSession(session);
    } catch (const Failed &failed) {
        // An input/output failure has the system's reason behind it.
        const int os = failed.code == SQLITE_IOERR || failed.code == SQLITE_CANTOPEN
                           ? osErrorOf(QSqlDatabase::database(m_connection, false))
                           : 0;
        if (os == 0)
            throw;
        throw Error(std::string(failed.what()) + " (" + describeOsError(os).toStdString() + ")");
    }
}

std::int64_t Record::addSession(const Session &session)
{
    return add(session);
}

std::int64_t Record::addSendingSession(SendingSession &session)
{
    session.id = add(session);
    return session.id;
}

std::int64_t Record::addRaceRound(RaceRound &round)
{
    round.callCount = int(round.calls.size());
    round.id = add(round);
    return round.id;
}

std::int64_t Record::addReactionRound(ReactionRound &round)
{
    round.itemCount = int(round.items.size());
    round.id = add(round);
    return round.id;
}

bool Record::checkDone()
{
    m_checkedElsewhere = false;
    return retry();
}

bool Record::retry()
{
    return tryWaiting() && pendingCount() == 0;
}

bool Record::tryWaiting()
{
    setBusyTimeout(RetryBusyTimeoutMs);
    const auto restore = qScopeGuard([this] { setBusyTimeout(BusyTimeoutMs); });
    if (m_busy || m_upgradeWaits) {
        closeDatabase();
        open();
        if (m_busy || m_upgradeWaits)
            return false;
    }
    return writePending();
}

void Record::setBusyTimeout(int ms)
{
    m_busyTimeoutMs = ms;
    if (!QSqlDatabase::contains(m_connection))
        return;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (db.isOpen())
        QSqlQuery(db).exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(ms));
}

template <class Kept, class Drop>
bool Record::writeKept(const std::vector<Kept> &kept, Drop dropFirst)
{
    while (!kept.empty()) {
        const Kept &next = kept.front();
        try {
            // A run that wrote it but was stopped before it could drop it from the file.
            if (!isStored(next))
                insertSession(next);
        } catch (const Busy &) {
            return false;
        }
        dropFirst();
    }
    return true;
}

bool Record::writePending()
{
    // Not before the record has been read: a busy one may turn out newer, damaged or read-only.
    if (m_busy || m_upgradeWaits)
        return false;
    // A record that may not be written keeps them in their file for a later run.
    if (m_readOnly)
        return true;
    // Each kind in its own table, oldest first.
    return writeKept(m_pending->sessions(), [this] { m_pending->dropFirst(); }) &&
           writeKept(m_pending->sendingSessions(), [this] { m_pending->dropFirstSending(); }) &&
           writeKept(m_pending->raceRounds(), [this] { m_pending->dropFirstRace(); }) &&
           writeKept(m_pending->reactionRounds(), [this] { m_pending->dropFirstReaction(); });
}

namespace {

// Whether the statement, a count with these values bound, counts any, on the record at path.
bool countsAny(const QString &connection, const QString &path, const QString &statement,
               const QVariantList &values)
{
    const QString where =
        QStringLiteral("Запись занятий %1 не читается").arg(QDir::toNativeSeparators(path));
    QSqlQuery query(QSqlDatabase::database(connection, false));
    // Preparing reads the schema again when it has changed, and another program's lock can
    // keep it from that: the failure is then told as a lock.
    if (!query.prepare(statement))
        fail(where, query.lastError());
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values[i]);
    if (!query.exec() || !query.next())
        fail(where, query.lastError());
    return query.value(0).toInt() > 0;
}

} // namespace

bool Record::isStored(const Session &session) const
{
    return countsAny(
        m_connection, m_path,
        QStringLiteral("SELECT count(*) FROM sessions WHERE started = ? AND mode = ? AND dot_ms = ?"
                       " AND duration_ms = ? AND signs_sent = ? AND signs_right = ?"),
        {isoUtc(session.started), session.mode, session.dotMs, qint64(session.durationMs),
         session.signsSent, session.signsRight});
}

bool Record::isStored(const SendingSession &session) const
{
    return countsAny(
        m_connection, m_path,
        QStringLiteral(
            "SELECT count(*) FROM sending_sessions WHERE started = ? AND source = ? AND keyer = ?"
            " AND duration_ms = ? AND signs_sent = ? AND signs_right = ?"),
        {isoUtc(session.started), session.source, session.keyer, qint64(session.durationMs),
         session.signsSent, session.signsRight});
}

bool Record::isStored(const RaceRound &round) const
{
    return countsAny(
        m_connection, m_path,
        QStringLiteral(
            "SELECT count(*) FROM race_rounds WHERE started = ? AND finished = ? AND score = ?"
            " AND calls = ? AND calls_right = ? AND duration_ms = ?"),
        {isoUtc(round.started), round.finished ? 1 : 0, round.score, round.callCount,
         round.callsRight, qint64(round.durationMs)});
}

bool Record::isStored(const ReactionRound &round) const
{
    return countsAny(m_connection, m_path,
                     QStringLiteral("SELECT count(*) FROM reaction_rounds WHERE started = ?"
                                    " AND finished = ? AND source = ? AND items = ?"
                                    " AND items_right = ? AND duration_ms = ?"),
                     {isoUtc(round.started), round.finished ? 1 : 0, round.source, round.itemCount,
                      round.itemsRight, qint64(round.durationMs)});
}

void Record::keep(const Session &session)
{
    m_pending->append(session);
}

void Record::keep(const SendingSession &session)
{
    m_pending->append(session);
}

void Record::keep(const RaceRound &round)
{
    m_pending->append(round);
}

void Record::keep(const ReactionRound &round)
{
    m_pending->append(round);
}

namespace {

// One session's writing, in a transaction: a statement that fails rolls it back and throws,
// Damaged for a file found damaged. Rolled back too when it ends without commit().
class Transaction
{
public:
    Transaction(const QString &connection, const QString &where)
        : m_db(QSqlDatabase::database(connection, false)), m_where(where), m_query(m_db)
    {
        if (!m_db.transaction())
            fail(m_where, m_db.lastError());
        m_open = true;
    }
    ~Transaction()
    {
        if (m_open) {
            m_query.finish();
            m_db.rollback();
        }
    }
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    QSqlQuery &query() { return m_query; }
    void exec()
    {
        if (!m_query.exec())
            abandon(m_query.lastError());
    }
    void commit()
    {
        m_query.finish();
        if (!m_db.commit())
            abandon(m_db.lastError());
        m_open = false;
    }

private:
    [[noreturn]] void abandon(const QSqlError &error)
    {
        m_query.finish();
        m_db.rollback();
        m_open = false;
        if (isDamage(error))
            throw Damaged((m_where + QStringLiteral(": ") + error.text()).toStdString());
        fail(m_where, error);
    }

    QSqlDatabase m_db;
    QString m_where;
    QSqlQuery m_query;
    bool m_open = false;
};

// An empty QString binds as NULL; the text columns hold '' for an empty text.
QString notNull(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

// The values of BandColumnsBound: without conditions, band_on is 0 and the conditions are NULL.
void bindBand(QSqlQuery &query, const std::optional<BandConditions> &band)
{
    const auto condition = [&band](auto BandConditions::*field) {
        using Value = std::remove_cvref_t<decltype((*band).*field)>;
        return band ? QVariant::fromValue((*band).*field) : QVariant(QMetaType::fromType<Value>());
    };
    query.bindValue(QStringLiteral(":band_on"), band ? 1 : 0);
    query.bindValue(QStringLiteral(":snr"), condition(&BandConditions::snrDb));
    query.bindValue(QStringLiteral(":bandwidth"), condition(&BandConditions::bandwidthHz));
    query.bindValue(QStringLiteral(":qsb_depth"), condition(&BandConditions::qsbDepthDb));
    query.bindValue(QStringLiteral(":qsb_rate"), condition(&BandConditions::qsbPerMinute));
    query.bindValue(QStringLiteral(":qrm"), condition(&BandConditions::qrmStations));
    query.bindValue(QStringLiteral(":qrn_rate"), condition(&BandConditions::qrnPerMinute));
}

// The placeholders bindBand binds, in the order of bandColumns().
const char *const BandColumnsBound = ":band_on, :snr, :bandwidth, :qsb_depth, :qsb_rate, :qrm,"
                                     " :qrn_rate";

// Keyed timings as sending_signs keeps them: "61.5,182.0".
QString timingsText(const std::vector<double> &timesMs)
{
    QStringList parts;
    parts.reserve(qsizetype(timesMs.size()));
    for (const double ms : timesMs)
        parts << QString::number(ms, 'f', 1);
    return notNull(parts.join(QLatin1Char(',')));
}

std::vector<double> timingsOf(const QString &text)
{
    std::vector<double> timesMs;
    for (const QStringView part : QStringView(text).split(QLatin1Char(','), Qt::SkipEmptyParts))
        timesMs.push_back(part.toDouble());
    return timesMs;
}

} // namespace

void Record::refuseReadOnly() const
{
    if (!m_readOnly)
        return;
    const QString why =
        m_newer ? QStringLiteral("сделана более новой версией программы")
        : m_upgradeFailure.isEmpty()
            ? QStringLiteral("доступна только для чтения")
            : QStringLiteral("не обновлена до новой версии (%1)").arg(m_upgradeFailure);
    throw Error(QStringLiteral("Запись занятий %1 %2: занятие не сохранено.")
                    .arg(QDir::toNativeSeparators(m_path), why)
                    .toStdString());
}

std::int64_t Record::insertSession(const Session &session)
{
    refuseReadOnly();
    Transaction writing(
        m_connection,
        QStringLiteral("Занятие не сохранено в %1").arg(QDir::toNativeSeparators(m_path)));
    QSqlQuery &query = writing.query();
    query.prepare(
        QStringLiteral("INSERT INTO sessions(started, mode, latin, dot_ms, signs_per_minute,"
                       " signs_sent, signs_right, groups_per_minute, duration_ms, lesson, %1)"
                       " VALUES(:started, :mode, :latin, :dot_ms, :spm, :sent, :right, :gpm,"
                       " :duration, :lesson, %2)")
            .arg(bandColumns().join(QStringLiteral(", ")), QLatin1String(BandColumnsBound)));
    query.bindValue(QStringLiteral(":started"), isoUtc(session.started));
    query.bindValue(QStringLiteral(":mode"), session.mode);
    query.bindValue(QStringLiteral(":latin"), session.latin ? 1 : 0);
    query.bindValue(QStringLiteral(":dot_ms"), session.dotMs);
    query.bindValue(QStringLiteral(":spm"), session.signsPerMinute);
    query.bindValue(QStringLiteral(":sent"), session.signsSent);
    query.bindValue(QStringLiteral(":right"), session.signsRight);
    query.bindValue(QStringLiteral(":gpm"), session.groupsPerMinute);
    query.bindValue(QStringLiteral(":duration"), qint64(session.durationMs));
    query.bindValue(QStringLiteral(":lesson"), session.lesson
                                                   ? QVariant(*session.lesson)
                                                   : QVariant(QMetaType::fromType<int>()));
    bindBand(query, session.band);
    writing.exec();
    const std::int64_t id = query.lastInsertId().toLongLong();

    query.prepare(QStringLiteral("INSERT INTO signs(session_id, position, sent, copied, correct,"
                                 " group_no) VALUES(?, ?, ?, ?, ?, ?)"));
    int position = 0;
    for (const Place &place : session.places) {
        query.bindValue(0, qint64(id));
        query.bindValue(1, position++);
        query.bindValue(2, notNull(place.sent));
        query.bindValue(3, notNull(place.copied));
        query.bindValue(4, place.correct ? 1 : 0);
        query.bindValue(5, place.group);
        writing.exec();
    }

    // Each sign's outcomes appended to its last copies, the oldest beyond KeptCopies dropped.
    std::map<QString, QString> outcomes; // sign as heard -> this session's, oldest first
    for (const Place &place : session.places)
        if (!place.sent.isEmpty())
            outcomes[asHeard(place.sent)] += outcomeOf(place.correct);
    query.prepare(
        QStringLiteral("INSERT INTO sign_tallies(sign, recent) VALUES(?, ?) ON CONFLICT(sign)"
                       " DO UPDATE SET recent = substr(recent || excluded.recent, -?)"));
    for (const auto &[sign, added] : outcomes) {
        query.bindValue(0, sign);
        query.bindValue(1, added.right(KeptCopies));
        query.bindValue(2, KeptCopies);
        writing.exec();
    }
    writing.commit();
    return id;
}

std::int64_t Record::insertSession(const SendingSession &session)
{
    refuseReadOnly();
    Transaction writing(
        m_connection,
        QStringLiteral("Занятие не сохранено в %1").arg(QDir::toNativeSeparators(m_path)));
    QSqlQuery &query = writing.query();
    query.prepare(QStringLiteral(
        "INSERT INTO sending_sessions(started, source, latin, keyer, wpm_set, wpm_keyed, target,"
        " decoded, signs_sent, signs_right, duration_ms, echo)"
        " VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    const QVariantList values{isoUtc(session.started),
                              notNull(session.source),
                              session.latin ? 1 : 0,
                              notNull(session.keyer),
                              session.wpmSet,
                              session.wpmKeyed,
                              notNull(session.target),
                              notNull(session.decoded),
                              session.signsSent,
                              session.signsRight,
                              qint64(session.durationMs),
                              session.echo ? 1 : 0};
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values[i]);
    writing.exec();
    const std::int64_t id = query.lastInsertId().toLongLong();

    query.prepare(QStringLiteral("INSERT INTO sending_signs(session_id, position, target, decoded,"
                                 " correct, group_no, elements, gaps)"
                                 " VALUES(?, ?, ?, ?, ?, ?, ?, ?)"));
    int position = 0;
    for (const SendingPlace &place : session.places) {
        query.bindValue(0, qint64(id));
        query.bindValue(1, position++);
        query.bindValue(2, notNull(place.target));
        query.bindValue(3, notNull(place.decoded));
        query.bindValue(4, place.correct ? 1 : 0);
        query.bindValue(5, place.group);
        query.bindValue(6, timingsText(place.elementsMs));
        query.bindValue(7, timingsText(place.gapsMs));
        writing.exec();
    }
    writing.commit();
    return id;
}

std::int64_t Record::insertSession(const RaceRound &round)
{
    refuseReadOnly();
    Transaction writing(
        m_connection,
        QStringLiteral("Заезд не сохранён в %1").arg(QDir::toNativeSeparators(m_path)));
    QSqlQuery &query = writing.query();
    query.prepare(
        QStringLiteral("INSERT INTO race_rounds(started, finished, score, start_wpm,"
                       " top_wpm, end_wpm, calls, calls_right, duration_ms, %1)"
                       " VALUES(:started, :finished, :score, :start_wpm, :top_wpm,"
                       " :end_wpm, :calls, :calls_right, :duration, %2)")
            .arg(bandColumns().join(QStringLiteral(", ")), QLatin1String(BandColumnsBound)));
    query.bindValue(QStringLiteral(":started"), isoUtc(round.started));
    query.bindValue(QStringLiteral(":finished"), round.finished ? 1 : 0);
    query.bindValue(QStringLiteral(":score"), round.score);
    query.bindValue(QStringLiteral(":start_wpm"), round.startWpm);
    query.bindValue(QStringLiteral(":top_wpm"), round.topWpm);
    query.bindValue(QStringLiteral(":end_wpm"), round.endWpm);
    query.bindValue(QStringLiteral(":calls"), qint64(round.calls.size()));
    query.bindValue(QStringLiteral(":calls_right"), round.callsRight);
    query.bindValue(QStringLiteral(":duration"), qint64(round.durationMs));
    bindBand(query, round.band);
    writing.exec();
    const std::int64_t id = query.lastInsertId().toLongLong();

    query.prepare(QStringLiteral("INSERT INTO race_calls(round_id, position, sent, typed, wpm,"
                                 " replays, correct, points, answer_ms)"
                                 " VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    int position = 0;
    for (const RaceCall &call : round.calls) {
        query.bindValue(0, qint64(id));
        query.bindValue(1, position++);
        query.bindValue(2, notNull(call.sent));
        query.bindValue(3, notNull(call.typed));
        query.bindValue(4, call.wpm);
        query.bindValue(5, call.replays);
        query.bindValue(6, call.correct ? 1 : 0);
        query.bindValue(7, call.points);
        query.bindValue(8, call.answerMs);
        writing.exec();
    }
    writing.commit();
    return id;
}

std::int64_t Record::insertSession(const ReactionRound &round)
{
    refuseReadOnly();
    Transaction writing(
        m_connection,
        QStringLiteral("Раунд узнавания не сохранён в %1").arg(QDir::toNativeSeparators(m_path)));
    QSqlQuery &query = writing.query();
    query.prepare(QStringLiteral(
        "INSERT INTO reaction_rounds(started, finished, source, latin, dot_ms, limit_ms, items,"
        " items_right, mean_ms, median_ms, duration_ms)"
        " VALUES(:started, :finished, :source, :latin, :dot_ms, :limit_ms, :items, :items_right,"
        " :mean_ms, :median_ms, :duration)"));
    query.bindValue(QStringLiteral(":started"), isoUtc(round.started));
    query.bindValue(QStringLiteral(":finished"), round.finished ? 1 : 0);
    query.bindValue(QStringLiteral(":source"), notNull(round.source));
    query.bindValue(QStringLiteral(":latin"), round.latin ? 1 : 0);
    query.bindValue(QStringLiteral(":dot_ms"), round.dotMs);
    query.bindValue(QStringLiteral(":limit_ms"), round.limitMs);
    query.bindValue(QStringLiteral(":items"), qint64(round.items.size()));
    query.bindValue(QStringLiteral(":items_right"), round.itemsRight);
    query.bindValue(QStringLiteral(":mean_ms"), round.meanMs);
    query.bindValue(QStringLiteral(":median_ms"), round.medianMs);
    query.bindValue(QStringLiteral(":duration"), qint64(round.durationMs));
    writing.exec();
    const std::int64_t id = query.lastInsertId().toLongLong();

    query.prepare(QStringLiteral("INSERT INTO reaction_items(round_id, position, sent, pressed,"
                                 " correct, missed, reaction_ms) VALUES(?, ?, ?, ?, ?, ?, ?)"));
    int position = 0;
    for (const ReactionItem &item : round.items) {
        query.bindValue(0, qint64(id));
        query.bindValue(1, position++);
        query.bindValue(2, notNull(item.sent));
        query.bindValue(3, notNull(item.pressed));
        query.bindValue(4, item.correct ? 1 : 0);
        query.bindValue(5, item.missed ? 1 : 0);
        query.bindValue(6, item.reactionMs);
        writing.exec();
    }
    writing.commit();
    return id;
}

namespace {

// The query of a read over a period, run: since bound to its one parameter, every session's
// start when since is invalid.
QSqlQuery querySince(QSqlDatabase &db, const QString &statement, const QDateTime &since)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(statement);
    query.bindValue(0, since.isValid() ? isoUtc(since) : QStringLiteral(""));
    if (!query.exec())
        fail(QStringLiteral("Запись занятий не читается"), query.lastError());
    return query;
}

// The band conditions of the query's columns from first on, bandColumns(); none when band_on
// is 0.
std::optional<BandConditions> bandAt(const QSqlQuery &query, int first)
{
    if (query.value(first).toInt() == 0)
        return std::nullopt;
    return BandConditions{query.value(first + 1).toDouble(), query.value(first + 2).toDouble(),
                          query.value(first + 3).toDouble(), query.value(first + 4).toDouble(),
                          query.value(first + 5).toInt(),    query.value(first + 6).toDouble()};
}

} // namespace

std::vector<Session> readSessions(QSqlDatabase &db, int version, const QDateTime &since)
{
    // A record of version 1, read as it is, has no lessons, and one before version 4 no band
    // conditions.
    const QString lesson = version >= 2 ? QStringLiteral("lesson") : QStringLiteral("NULL");
    const QString band = version >= 4 ? bandColumns().join(QStringLiteral(", "))
                                      : QStringLiteral("0, NULL, NULL, NULL, NULL, NULL, NULL");
    QSqlQuery query = querySince(
        db,
        QStringLiteral(
            "SELECT id, started, mode, latin, dot_ms, signs_per_minute, groups_per_minute,"
            " duration_ms, signs_sent, signs_right, %1, %2 FROM sessions WHERE started >= ?"
            " ORDER BY started, id")
            .arg(lesson, band),
        since);
    std::vector<Session> result;
    while (query.next()) {
        Session s;
        s.id = query.value(0).toLongLong();
        s.started = QDateTime::fromString(query.value(1).toString(), Qt::ISODate);
        s.mode = query.value(2).toString();
        s.latin = query.value(3).toInt() != 0;
        s.dotMs = query.value(4).toInt();
        s.signsPerMinute = query.value(5).toDouble();
        s.groupsPerMinute = query.value(6).toDouble();
        s.durationMs = query.value(7).toLongLong();
        s.signsSent = query.value(8).toInt();
        s.signsRight = query.value(9).toInt();
        if (!query.value(10).isNull())
            s.lesson = query.value(10).toInt();
        s.band = bandAt(query, 11);
        result.push_back(std::move(s));
    }
    return result;
}

std::vector<SignSummary> readSignSummaries(QSqlDatabase &db, const QDateTime &since)
{
    const QString period =
        since.isValid()
            ? QStringLiteral(" AND session_id IN (SELECT id FROM sessions WHERE started >= ?)")
            : QString();
    const QString sinceText = isoUtc(since);
    std::map<QString, SignSummary> bySign;

    // One pass over the places: how often each sign was sent, copied right, and copied as
    // each wrong text; signs and copies as heard, so that K and к count as К.
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT sent, copied, correct, count(*) FROM signs"
                                 " WHERE sent <> ''") +
                  period + QStringLiteral(" GROUP BY sent, copied, correct"));
    if (since.isValid())
        query.bindValue(0, sinceText);
    if (!query.exec())
        fail(QStringLiteral("Запись занятий не читается"), query.lastError());
    std::map<std::pair<QString, QString>, int> wrong;
    while (query.next()) {
        const QString sign = asHeard(query.value(0).toString());
        const int count = query.value(3).toInt();
        SignSummary &s = bySign[sign];
        s.sign = sign;
        s.sent += count;
        if (query.value(2).toInt() != 0)
            s.right += count;
        else
            wrong[{sign, asHeard(query.value(1).toString())}] += count;
    }
    for (const auto &[key, count] : wrong) {
        SignSummary &s = bySign[key.first];
        if (count > s.commonWrongCount) {
            s.commonWrongCount = count;
            s.commonWrong = key.second;
            s.commonWrongIsMissed = key.second.isEmpty();
        }
    }

    std::vector<SignSummary> result;
    for (auto &[sign, summary] : bySign)
        result.push_back(std::move(summary));
    std::stable_sort(result.begin(), result.end(),
                     [](const SignSummary &a, const SignSummary &b) { return a.sent > b.sent; });
    return result;
}

namespace {

// The columns of sending_signs (as p) that make a place, in the order sendingPlaceAt reads them.
const char *const SendingPlaceColumns =
    "p.target, p.decoded, p.correct, p.group_no, p.elements, p.gaps";

// A place of sending_signs from the query's columns from first on, SendingPlaceColumns.
SendingPlace sendingPlaceAt(const QSqlQuery &query, int first)
{
    return {query.value(first).toString(),
            query.value(first + 1).toString(),
            query.value(first + 2).toInt() != 0,
            query.value(first + 3).toInt(),
            timingsOf(query.value(first + 4).toString()),
            timingsOf(query.value(first + 5).toString())};
}

} // namespace

std::vector<SendingSession> readSendingSessions(QSqlDatabase &db, int version,
                                                const QDateTime &since)
{
    if (version < 5)
        return {};
    QSqlQuery query = querySince(
        db,
        QStringLiteral("SELECT id, started, source, latin, keyer, wpm_set, wpm_keyed, target,"
                       " decoded, signs_sent, signs_right, duration_ms, echo FROM sending_sessions"
                       " WHERE started >= ? ORDER BY started, id"),
        since);
    std::vector<SendingSession> result;
    while (query.next()) {
        SendingSession s;
        s.id = query.value(0).toLongLong();
        s.started = QDateTime::fromString(query.value(1).toString(), Qt::ISODate);
        s.source = query.value(2).toString();
        s.latin = query.value(3).toInt() != 0;
        s.keyer = query.value(4).toString();
        s.wpmSet = query.value(5).toDouble();
        s.wpmKeyed = query.value(6).toDouble();
        s.target = query.value(7).toString();
        s.decoded = query.value(8).toString();
        s.signsSent = query.value(9).toInt();
        s.signsRight = query.value(10).toInt();
        s.durationMs = query.value(11).toLongLong();
        s.echo = query.value(12).toInt() != 0;
        result.push_back(std::move(s));
    }
    return result;
}

std::vector<SendingPlace> readSendingPlaces(QSqlDatabase &db, int version, std::int64_t sessionId)
{
    if (version < 5)
        return {};
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT %1 FROM sending_signs p WHERE p.session_id = ?"
                                 " ORDER BY p.position")
                      .arg(QLatin1String(SendingPlaceColumns)));
    query.bindValue(0, qint64(sessionId));
    if (!query.exec())
        fail(QStringLiteral("Запись занятий не читается"), query.lastError());
    std::vector<SendingPlace> places;
    while (query.next())
        places.push_back(sendingPlaceAt(query, 0));
    return places;
}

std::vector<SendingSignSummary> readSendingSignSummaries(QSqlDatabase &db, int version,
                                                         const QDateTime &since)
{
    if (version < 5)
        return {};
    // The places session by session, each with its session's keyed speed.
    QSqlQuery query = querySince(
        db,
        QStringLiteral("SELECT s.id, s.wpm_keyed, %1 FROM sending_signs p JOIN sending_sessions s"
                       " ON s.id = p.session_id WHERE s.started >= ?"
                       " ORDER BY p.session_id, p.position")
            .arg(QLatin1String(SendingPlaceColumns)),
        since);
    SendingSignTally tally;
    std::vector<SendingPlace> places;
    std::int64_t session = 0;
    double wpmKeyed = 0;
    while (query.next()) {
        const std::int64_t id = query.value(0).toLongLong();
        if (id != session && !places.empty()) {
            tally.add(places, wpmKeyed);
            places.clear();
        }
        session = id;
        wpmKeyed = query.value(1).toDouble();
        places.push_back(sendingPlaceAt(query, 2));
    }
    if (!places.empty())
        tally.add(places, wpmKeyed);
    return tally.summaries();
}

namespace {

// The rounds a query of race_rounds reads, RaceRoundColumns, without their calls.
std::vector<RaceRound> raceRoundsOf(QSqlQuery &query)
{
    std::vector<RaceRound> result;
    while (query.next()) {
        RaceRound r;
        r.id = query.value(0).toLongLong();
        r.started = QDateTime::fromString(query.value(1).toString(), Qt::ISODate);
        r.finished = query.value(2).toInt() != 0;
        r.score = query.value(3).toInt();
        r.startWpm = query.value(4).toDouble();
        r.topWpm = query.value(5).toDouble();
        r.endWpm = query.value(6).toDouble();
        r.callCount = query.value(7).toInt();
        r.callsRight = query.value(8).toInt();
        r.durationMs = query.value(9).toLongLong();
        r.band = bandAt(query, 10);
        result.push_back(std::move(r));
    }
    return result;
}

// The columns of race_rounds that raceRoundsOf reads, in its order.
QString raceRoundColumns()
{
    return QStringLiteral("id, started, finished, score, start_wpm, top_wpm, end_wpm, calls,"
                          " calls_right, duration_ms, ") +
           bandColumns().join(QStringLiteral(", "));
}

} // namespace

std::int64_t Record::lastSessionId() const
{
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    if (!query.exec(QStringLiteral("SELECT max(id) FROM sessions")) || !query.next())
        fail(QStringLiteral("Запись занятий не читается"), query.lastError());
    return query.value(0).toLongLong();
}

std::vector<Session> Record::sessions(const QDateTime &since) const
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    return readSessions(db, m_version, since);
}

std::vector<SignSummary> Record::signSummaries(const QDateTime &since) const
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    return readSignSummaries(db, since);
}

std::vector<SignErrorRate> Record::signErrorRates(int lastCopies) const
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    const int limit = std::max(0, lastCopies);
    std::map<QString, SignErrorRate> bySign;
    if (m_version >= 3 && !m_newer && limit > 0 && limit <= KeptCopies) {
        // Kept as the sessions were stored: a row per sign, its outcomes oldest first.
        QSqlQuery tallies(db);
        tallies.setForwardOnly(true);
        if (!tallies.exec(QStringLiteral("SELECT sign, recent FROM sign_tallies")))
            fail(QStringLiteral("Запись занятий не читается"), tallies.lastError());
        while (tallies.next()) {
            const QString recent = tallies.value(1).toString().right(limit);
            if (recent.isEmpty())
                continue;
            SignErrorRate &rate = bySign[tallies.value(0).toString()];
            rate.sign = tallies.value(0).toString();
            rate.copies = int(recent.size());
            rate.errors = int(recent.count(QLatin1Char('0')));
        }
        std::vector<SignErrorRate> result;
        for (auto &[sign, rate] : bySign)
            result.push_back(std::move(rate));
        return result;
    }
    // The last copies of each sign as written, newest first; a sign heard as the same one in
    // either layout (K and К) takes its last copies from both.
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral(
        "SELECT sent, correct FROM ("
        " SELECT sent, correct, session_id, position, row_number() OVER"
        "  (PARTITION BY sent ORDER BY session_id DESC, position DESC) AS k"
        " FROM signs WHERE sent <> '') WHERE k <= ? ORDER BY session_id DESC, position DESC"));
    query.bindValue(0, limit);
    if (!query.exec())
        fail(QStringLiteral("Запись занятий не читается"), query.lastError());
    while (query.next()) {
        const QString sign = asHeard(query.value(0).toString());
        SignErrorRate &rate = bySign[sign];
        rate.sign = sign;
        if (rate.copies < limit) {
            ++rate.copies;
            if (query.value(1).toInt() == 0)
                ++rate.errors;
        }
    }
    std::vector<SignErrorRate> result;
    for (auto &[sign, rate] : bySign)
        result.push_back(std::move(rate));
    return result;
}

std::int64_t Record::lastSendingSessionId() const
{
    if (m_version < 5)
        return 0;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    if (!query.exec(QStringLiteral("SELECT max(id) FROM sending_sessions")) || !query.next())
        fail(QStringLiteral("Запись занятий не читается"), query.lastError());
    return query.value(0).toLongLong();
}

std::vector<SendingSession> Record::sendingSessions(const QDateTime &since) const
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    return readSendingSessions(db, m_version, since);
}

std::vector<SendingPlace> Record::sendingPlaces(std::int64_t sessionId) const
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    return readSendingPlaces(db, m_version, sessionId);
}

std::vector<SendingSignSummary> Record::sendingSignSummaries(const QDateTime &since) const
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    return readSendingSignSummaries(db, m_version, since);
}

std::vector<RaceRound> Record::raceRounds(const QDateTime &since) const
{
    if (m_version < 6)
        return {};
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery query = querySince(db,
                                 QStringLiteral("SELECT %1 FROM race_rounds WHERE started >= ?"
                                                " ORDER BY started, id")
                                     .arg(raceRoundColumns()),
                                 since);
    return raceRoundsOf(query);
}

std::vector<RaceCall> Record::raceCalls(std::int64_t roundId) const
{
    if (m_version < 6)
        return {};
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT sent, typed, wpm, replays, correct, points, answer_ms"
                                 " FROM race_calls WHERE round_id = ? ORDER BY position"));
    query.bindValue(0, qint64(roundId));
    if (!query.exec())
        fail(QStringLiteral("Запись занятий не читается"), query.lastError());
    std::vector<RaceCall> calls;
    while (query.next())
        calls.push_back({query.value(0).toString(), query.value(1).toString(),
                         query.value(2).toDouble(), query.value(3).toInt(),
                         query.value(4).toInt() != 0, query.value(5).toInt(),
                         query.value(6).toDouble()});
    return calls;
}

std::vector<RaceRound> Record::raceTop(int n) const
{
    // LIMIT takes a negative count for no limit at all.
    if (m_version < 6 || n <= 0)
        return {};
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT %1 FROM race_rounds WHERE finished = 1"
                                 " ORDER BY score DESC, top_wpm DESC, started, id LIMIT ?")
                      .arg(raceRoundColumns()));
    query.bindValue(0, n);
    if (!query.exec())
        fail(QStringLiteral("Запись занятий не читается"), query.lastError());
    return raceRoundsOf(query);
}

namespace {

// The items a query of reaction_items reads: sent, pressed, correct, missed, reaction_ms.
ReactionItem reactionItemAt(const QSqlQuery &query, int first)
{
    return {query.value(first).toString(), query.value(first + 1).toString(),
            query.value(first + 2).toInt() != 0, query.value(first + 3).toInt() != 0,
            query.value(first + 4).toDouble()};
}

} // namespace

std::vector<ReactionRound> readReactionRounds(QSqlDatabase &db, int version, const QDateTime &since,
                                              bool withItems)
{
    if (version < 7)
        return {};
    QSqlQuery query = querySince(
        db,
        QStringLiteral("SELECT id, started, finished, source, latin, dot_ms, limit_ms, items,"
                       " items_right, mean_ms, median_ms, duration_ms FROM reaction_rounds"
                       " WHERE started >= ? ORDER BY started, id"),
        since);
    std::vector<ReactionRound> rounds;
    while (query.next()) {
        ReactionRound r;
        r.id = query.value(0).toLongLong();
        r.started = QDateTime::fromString(query.value(1).toString(), Qt::ISODate);
        r.finished = query.value(2).toInt() != 0;
        r.source = query.value(3).toString();
        r.latin = query.value(4).toInt() != 0;
        r.dotMs = query.value(5).toInt();
        r.limitMs = query.value(6).toDouble();
        r.itemCount = query.value(7).toInt();
        r.itemsRight = query.value(8).toInt();
        r.meanMs = query.value(9).toDouble();
        r.medianMs = query.value(10).toDouble();
        r.durationMs = query.value(11).toLongLong();
        rounds.push_back(std::move(r));
    }
    if (!withItems || rounds.empty())
        return rounds;
    // The items of all those rounds in one read, in the rounds' order.
    QSqlQuery items = querySince(
        db,
        QStringLiteral("SELECT i.round_id, i.sent, i.pressed, i.correct, i.missed, i.reaction_ms"
                       " FROM reaction_items i JOIN reaction_rounds r ON r.id = i.round_id"
                       " WHERE r.started >= ? ORDER BY r.started, r.id, i.position"),
        since);
    std::size_t at = 0;
    while (items.next()) {
        const std::int64_t roundId = items.value(0).toLongLong();
        while (at < rounds.size() && rounds[at].id != roundId)
            ++at;
        if (at == rounds.size())
            break;
        rounds[at].items.push_back(reactionItemAt(items, 1));
    }
    return rounds;
}

std::vector<ReactionRound> Record::reactionRounds(const QDateTime &since) const
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    return readReactionRounds(db, m_version, since, false);
}

std::vector<ReactionItem> Record::reactionItems(std::int64_t roundId) const
{
    if (m_version < 7)
        return {};
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT sent, pressed, correct, missed, reaction_ms"
                                 " FROM reaction_items WHERE round_id = ? ORDER BY position"));
    query.bindValue(0, qint64(roundId));
    if (!query.exec())
        fail(QStringLiteral("Запись занятий не читается"), query.lastError());
    std::vector<ReactionItem> items;
    while (query.next())
        items.push_back(reactionItemAt(query, 0));
    return items;
}

std::vector<ReactionSignSummary> readReactionSignSummaries(QSqlDatabase &db, int version,
                                                           const QDateTime &since)
{
    return reactionSignSummaries(readReactionRounds(db, version, since, true));
}

std::vector<ReactionWeek> readReactionWeeks(QSqlDatabase &db, int version, const QDateTime &since)
{
    return reactionWeeks(readReactionRounds(db, version, since, true));
}

std::vector<ReactionSignSummary> Record::reactionSignSummaries(const QDateTime &since) const
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    return readReactionSignSummaries(db, m_version, since);
}

std::vector<ReactionWeek> Record::reactionWeeks(const QDateTime &since) const
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    return readReactionWeeks(db, m_version, since);
}

std::vector<ReactionMean> Record::reactionMeans(int lastRight) const
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    return recentReactionMeans(readReactionRounds(db, m_version, {}, true), lastRight);
}

void Record::exportCsv(QIODevice &out) const
{
    const std::vector<Session> all = sessions();
    QByteArray text = "id,started,mode,latin,dot_ms,signs_per_minute,groups_per_minute,"
                      "duration_ms,signs_sent,signs_right,score_percent,lesson\r\n";
    for (const Session &s : all) {
        const double score = training::scorePercent(s.signsSent, s.signsRight);
        text += QStringLiteral("%1,%2,%3,%4,%5,%6,%7,%8,%9,%10,%11,%12\r\n")
                    .arg(s.id)
                    .arg(isoUtc(s.started), s.mode)
                    .arg(s.latin ? 1 : 0)
                    .arg(s.dotMs)
                    .arg(s.signsPerMinute, 0, 'f', 2)
                    .arg(s.groupsPerMinute, 0, 'f', 2)
                    .arg(s.durationMs)
                    .arg(s.signsSent)
                    .arg(s.signsRight)
                    .arg(score, 0, 'f', 1)
                    .arg(s.lesson ? QString::number(*s.lesson) : QString())
                    .toUtf8();
    }
    if (out.write(text) != text.size())
        throw Error(QStringLiteral("Файл не записан: %1").arg(out.errorString()).toStdString());
}

} // namespace record
