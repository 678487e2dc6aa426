// Makes a large record of made-up sessions at once, for the stall benchmark:
//   bench_fast_record <path> <sessions> <signs per session> <days>
// The record is of schema version 2 (sessions and their places only), as a learner's record
// stands before the upgrade that adds the signs' tallies; the program upgrades it when it
// first opens it. The rows are made by SQLite itself in one transaction, the index on the
// places built after them: a million sessions of 50 signs take about a minute. The made-up
// learner gets better and faster over time and keeps a few weak signs (Ж, Щ, Ю, Э and 6
// confused with their neighbours), as bench_make_record's does.

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <cstdio>

namespace {

// The tables of a version 2 record.
const char *const SchemaTwo[] = {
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
    " duration_ms INTEGER NOT NULL DEFAULT 0,"
    " lesson INTEGER)",
    "CREATE TABLE signs("
    " session_id INTEGER NOT NULL REFERENCES sessions(id) ON DELETE CASCADE,"
    " position INTEGER NOT NULL,"
    " sent TEXT NOT NULL,"
    " copied TEXT NOT NULL,"
    " correct INTEGER NOT NULL,"
    " group_no INTEGER NOT NULL DEFAULT 0,"
    " PRIMARY KEY(session_id, position)) WITHOUT ROWID",
};

// After the rows: each index is built once instead of row by row.
const char *const Indexes[] = {
    "CREATE INDEX sessions_started ON sessions(started)",
    "CREATE INDEX signs_by_sign ON signs(sent, copied, correct)",
};

// A pseudo-random number 0..999 of a session, a place and a salt: a multiplicative hash.
QString roll(const char *session, const char *place, int salt)
{
    return QStringLiteral(
               "((((%1 * 2654435761 + %2 * 40503 + %3 * 97) %% 4294967296) / 7) %% 1000)")
        .arg(QLatin1String(session), QLatin1String(place))
        .arg(salt)
        .replace(QStringLiteral("%%"), QStringLiteral("%"));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 5) {
        std::fprintf(stderr, "usage: bench_fast_record <path> <sessions> <signs> <days>\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const qint64 sessions = std::atoll(argv[2]);
    const int signs = std::atoi(argv[3]);
    const int days = std::atoi(argv[4]);
    if (QFileInfo::exists(path)) {
        std::fprintf(stderr, "bench_fast_record: %s exists\n", argv[1]);
        return 2;
    }
    QElapsedTimer timer;
    timer.start();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(path);
    if (!db.open())
        return 1;
    QSqlQuery query(db);
    auto run = [&](const QString &sql) {
        if (!query.exec(sql)) {
            std::fprintf(stderr, "bench_fast_record: %s\n%s\n",
                         qPrintable(query.lastError().text()), qPrintable(sql));
            std::exit(1);
        }
    };
    run(QStringLiteral("PRAGMA journal_mode = OFF"));
    run(QStringLiteral("PRAGMA synchronous = OFF"));
    run(QStringLiteral("PRAGMA cache_size = -262144"));
    db.transaction();
    for (const char *statement : SchemaTwo)
        run(QLatin1String(statement));

    // Sessions spread over the days up to now; progress p runs from 0 to 1.
    const qint64 end = QDateTime::currentSecsSinceEpoch();
    const qint64 start = end - qint64(days) * 86400;
    const QString p = QStringLiteral("((i - 1) * 1.0 / max(1, %1 - 1))").arg(sessions);
    run(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)"
            " INSERT INTO sessions(id, started, mode, latin, dot_ms, signs_per_minute, signs_sent,"
            " signs_right, groups_per_minute, duration_ms)"
            " SELECT i, strftime('%Y-%m-%dT%H:%M:%SZ', %2 + CAST(%3 * %4 AS INTEGER) - %5 * 3,"
            "  'unixepoch'), CASE WHEN i % 3 = 1 THEN 'digits' ELSE 'mixed' END, 0,"
            "  CAST(90 - 40 * %3 AS INTEGER), 3860.0 / CAST(90 - 40 * %3 AS INTEGER), %6, 0,"
            "  3860.0 / CAST(90 - 40 * %3 AS INTEGER) / 5,"
            "  CAST(%6 * 60000 / (3860.0 / CAST(90 - 40 * %3 AS INTEGER)) AS INTEGER) FROM n")
            .arg(sessions)
            .arg(start)
            .arg(p)
            .arg(end - start)
            .arg(roll("i", "0", 1))
            .arg(signs));

    // The places: the sign from the session's mode, then its copy: right, missed, or a wrong
    // one (the weak signs' look-alikes).
    const QString letters = QStringLiteral("0123456789АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЫЬЭЮЯ");
    run(QStringLiteral(
            "WITH RECURSIVE k(j) AS (SELECT 0 UNION ALL SELECT j + 1 FROM k WHERE j < %1 - 1),"
            " placed AS (SELECT s.id AS id, k.j AS j,"
            "  substr('%2', 1 + CASE WHEN s.mode = 'digits' THEN %3 %% 10 ELSE %3 %% %4 END, 1)"
            "  AS sign, (s.id - 1) * 1.0 / max(1, %5 - 1) AS p, %6 AS r, %7 AS other"
            "  FROM sessions s, k),"
            " rated AS (SELECT *, instr('ЖЩЮЭ6', sign) AS weak FROM placed),"
            " copied AS (SELECT id, j, sign,"
            "  CASE WHEN r < (CASE WHEN weak > 0 THEN 450 ELSE 120 END) * (1.0 - 0.6 * p) * 0.25"
            "   THEN ''"
            "   WHEN r < (CASE WHEN weak > 0 THEN 450 ELSE 120 END) * (1.0 - 0.6 * p)"
            "   THEN CASE WHEN weak > 0 THEN substr('ХШУЕ7', weak, 1)"
            "    ELSE substr('%2', 1 + other %% %4, 1) END"
            "   ELSE sign END AS copy FROM rated)"
            " INSERT INTO signs(session_id, position, sent, copied, correct, group_no)"
            " SELECT id, j, sign, copy, copy = sign, j / 5 FROM copied ORDER BY id, j")
            .arg(signs)
            .arg(letters)
            .arg(roll("s.id", "k.j", 2))
            .arg(letters.size())
            .arg(sessions)
            .arg(roll("s.id", "k.j", 3))
            .arg(roll("s.id", "k.j", 4))
            .replace(QStringLiteral("%%"), QStringLiteral("%")));
    const double placesSecs = timer.nsecsElapsed() / 1e9;
    run(QStringLiteral("UPDATE sessions SET signs_right ="
                       " (SELECT count(*) FROM signs WHERE session_id = id AND correct = 1)"));
    for (const char *statement : Indexes)
        run(QLatin1String(statement));
    run(QStringLiteral("PRAGMA user_version = 2"));
    db.commit();
    db.close();
    const qint64 bytes = QFileInfo(path).size();
    std::printf("%lld sessions of %d signs in %.1f s (places %.1f s): %lld bytes, %.0f bytes per "
                "session\n",
                static_cast<long long>(sessions), signs, timer.nsecsElapsed() / 1e9, placesSecs,
                static_cast<long long>(bytes),
                double(bytes) / double(std::max<qint64>(1, sessions)));
    return 0;
}
