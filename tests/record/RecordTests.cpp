// The learner's record: its schema and the upgrade of older records, one transaction per
// session (also under a kill), damaged and unusable files moved aside with nothing lost,
// read-only files, a record locked by another process (sessions kept for later, creators
// racing), the failures told in words, the queries, the sending sessions with their keyed
// timings, and the rounds of the callsign race with their calls and top list.

#include "record/PendingSessions.h"
#include "record/Record.h"
#include "record/RecordRates.h"
#include "record/RecordReader.h"
#include "training/CopyCheck.h"
#include "training/SignSet.h"

#include "RecordLock.h"
#include "StatisticsTests.h"
#include "UnprivilegedFileAccess.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <sqlite3.h>

#include <csignal>
#include <functional>
#include <map>
#include <numeric>
#include <optional>

namespace {

struct Pair
{
    const char *sent;
    const char *copied;
};

record::Session makeSession(const QDateTime &started, std::initializer_list<Pair> places)
{
    record::Session s;
    s.started = started;
    s.mode = QStringLiteral("digits");
    s.dotMs = 60;
    s.signsPerMinute = 42.5;
    s.groupsPerMinute = 8.5;
    s.durationMs = 12345;
    for (const Pair &p : places) {
        record::Place place{QString::fromUtf8(p.sent), QString::fromUtf8(p.copied), false, 0};
        place.correct =
            !place.sent.isEmpty() && place.sent.compare(place.copied, Qt::CaseInsensitive) == 0;
        if (!place.sent.isEmpty())
            ++s.signsSent;
        if (place.correct)
            ++s.signsRight;
        s.places.push_back(place);
    }
    return s;
}

// A connection of the test's own to look into a file.
class Peek
{
public:
    explicit Peek(const QString &path) : m_name(QStringLiteral("peek-%1").arg(++counter()))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        db.open();
    }
    ~Peek()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    QVariant value(const QString &sql) const
    {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        if (!q.exec(sql) || !q.next())
            return {};
        return q.value(0);
    }
    QStringList rows(const QString &sql) const
    {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        QStringList out;
        if (!q.exec(sql))
            return {q.lastError().text()};
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i)
                cells << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    bool exec(const QString &sql) const
    {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        return q.exec(sql);
    }
    bool exec(const QString &sql, const QVariantList &values) const
    {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        q.prepare(sql);
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values[i]);
        return q.exec();
    }

private:
    static int &counter()
    {
        static int n = 0;
        return n;
    }
    QString m_name;
};

// Does something once, in the middle of an open: as the first statement whose text starts with
// a prefix begins to run (before it takes its lock on the file) or once it has run, on any
// connection of this process opened while this object lives. There another program's lock is
// taken or let go, or another run's upgrade is done, at the moment the test chooses.
class AtStatement
{
public:
    enum Moment
    {
        Begins,
        Ended
    };

    AtStatement(Moment moment, const char *prefix, std::function<void()> action)
        : m_moment(moment), m_prefix(prefix), m_action(std::move(action))
    {
        current = this;
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(&watch));
    }
    ~AtStatement()
    {
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&watch));
        current = nullptr;
    }
    AtStatement(const AtStatement &) = delete;
    AtStatement &operator=(const AtStatement &) = delete;

    bool done() const { return m_done; }

private:
    static int watch(sqlite3 *db, char **, const sqlite3_api_routines *)
    {
        sqlite3_trace_v2(db, SQLITE_TRACE_STMT | SQLITE_TRACE_PROFILE, &traced, nullptr);
        return SQLITE_OK;
    }
    static int traced(unsigned type, void *, void *statement, void *)
    {
        AtStatement *self = current;
        if (self == nullptr || self->m_done ||
            (type == SQLITE_TRACE_STMT) != (self->m_moment == Begins))
            return 0;
        const char *sql = sqlite3_sql(static_cast<sqlite3_stmt *>(statement));
        if (sql == nullptr || !QByteArray(sql).startsWith(self->m_prefix))
            return 0;
        self->m_done = true;
        self->m_action();
        return 0;
    }

    static inline AtStatement *current = nullptr;
    Moment m_moment;
    QByteArray m_prefix;
    std::function<void()> m_action;
    bool m_done = false;
};

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

const QDateTime Day1 = QDateTime(QDate(2026, 12, 1), QTime(10, 0, 0), Qt::UTC);

// The tables of a version 1 record, as that version made them.
const char *const SchemaOne[] = {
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
    "CREATE INDEX signs_by_sign ON signs(sent, copied, correct)",
};

// A version 1 record with three sessions: Cyrillic, Latin, and one with missed and extra signs.
void writeSchemaOneRecord(const QString &path)
{
    Peek peek(path);
    for (const char *statement : SchemaOne)
        QVERIFY(peek.exec(QLatin1String(statement)));
    const QString session = QStringLiteral(
        "INSERT INTO sessions(id, started, mode, latin, dot_ms, signs_per_minute, signs_sent,"
        " signs_right, groups_per_minute, duration_ms) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    QVERIFY(
        peek.exec(session, {1, "2026-11-01T09:00:00Z", "letters", 0, 60, 40.5, 3, 2, 8.1, 22000}));
    QVERIFY(
        peek.exec(session, {2, "2026-11-02T09:30:00Z", "letters", 1, 50, 48.0, 2, 2, 9.6, 15000}));
    QVERIFY(
        peek.exec(session, {5, "2026-11-03T20:15:00Z", "mixed", 0, 70, 35.25, 3, 1, 7.05, 30500}));
    const QString place =
        QStringLiteral("INSERT INTO signs(session_id, position, sent, copied, correct, group_no)"
                       " VALUES(?, ?, ?, ?, ?, ?)");
    const QList<QVariantList> places{
        {1, 0, "Ж", "Ж", 1, 0}, {1, 1, "Щ", "Ш", 0, 0}, {1, 2, "Ю", "ю", 1, 1},
        {2, 0, "V", "ж", 1, 0}, {2, 1, "Q", "Q", 1, 0}, {5, 0, "7", "7", 1, 0},
        {5, 1, "Ь", "", 0, 0},  {5, 2, "", "9", 0, 0},  {5, 3, "?", "/", 0, 1},
    };
    for (const QVariantList &values : places)
        QVERIFY(peek.exec(place, values));
    QVERIFY(peek.exec(QStringLiteral("PRAGMA user_version = 1")));
}

// The rows of the sessions writeSchemaOneRecord writes (ids up to 5) and of their places, every
// column of version 1, in the order of the tables' keys.
QStringList schemaOneContents(const QString &path)
{
    Peek peek(path);
    return peek.rows(QStringLiteral(
               "SELECT id, started, mode, latin, dot_ms, signs_per_minute, signs_sent,"
               " signs_right, groups_per_minute, duration_ms FROM sessions WHERE id <= 5"
               " ORDER BY id")) +
           peek.rows(QStringLiteral(
               "SELECT session_id, position, sent, copied, correct, group_no FROM signs"
               " WHERE session_id <= 5 ORDER BY session_id, position"));
}

// A session's band conditions, field by field: " band <SNR> <bandwidth> <fading depth> <fades
// a minute> <stations> <crashes a minute>"; empty for none.
QString describe(const std::optional<record::BandConditions> &band)
{
    if (!band)
        return QString();
    return QStringLiteral(" band %1 %2 %3 %4 %5 %6")
        .arg(band->snrDb)
        .arg(band->bandwidthHz)
        .arg(band->qsbDepthDb)
        .arg(band->qsbPerMinute)
        .arg(band->qrmStations)
        .arg(band->qrnPerMinute);
}

// A session as sessions() returns it, field by field; "-" for no lesson, and its band
// conditions after, when it has any.
QString describe(const record::Session &s)
{
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10 %11")
               .arg(s.id)
               .arg(record::isoUtc(s.started), s.mode)
               .arg(s.latin ? 1 : 0)
               .arg(s.dotMs)
               .arg(s.signsPerMinute)
               .arg(s.groupsPerMinute)
               .arg(s.durationMs)
               .arg(s.signsSent)
               .arg(s.signsRight)
               .arg(s.lesson ? QString::number(*s.lesson) : QStringLiteral("-")) +
           describe(s.band);
}

// The sessions of writeSchemaOneRecord as sessions() returns them.
const QStringList SchemaOneRead{
    "1 2026-11-01T09:00:00Z letters 0 60 40.5 8.1 22000 3 2 -",
    "2 2026-11-02T09:30:00Z letters 1 50 48 9.6 15000 2 2 -",
    "5 2026-11-03T20:15:00Z mixed 0 70 35.25 7.05 30500 3 1 -",
};

// A record of an older version (1 to 5) as that version left it: the sessions of
// writeSchemaOneRecord, from version 2 the second of them in lesson 7, from version 3 each
// sign's tally of its copies, from version 4 the third sent through OlderBand, from version 5
// the tables of sending sessions, with none in them.
void writeOlderRecord(const QString &path, int version);

const record::BandConditions OlderBand{-3.5, 500, 10, 6, 2, 30};

// The sessions of writeOlderRecord as sessions() returns them.
QStringList olderRecordRead(int version)
{
    QStringList read = SchemaOneRead;
    if (version >= 2)
        read[1].replace(QStringLiteral(" -"), QStringLiteral(" 7"));
    if (version >= 4)
        read[2] += describe(OlderBand);
    return read;
}

// Every row of a record that writeOlderRecord wrote in every column its version has, in the
// order of the tables' keys.
QStringList olderRecordContents(const QString &path, int version);

// A sign as the record tallies it: one sign whichever layout and case it was written in.
QString heard(const QString &sign)
{
    const QList<uint> points = sign.toUcs4();
    if (points.size() != 1)
        return sign.toUpper();
    const char32_t c = training::signAsHeard(points.front());
    return QString::fromUcs4(&c, 1);
}

// Each sign's outcomes over the places, newest first ('1' right, '0' wrong), read from the
// signs table alone.
std::map<QString, QString> outcomesOverThePlaces(const QString &path)
{
    std::map<QString, QString> out;
    Peek peek(path);
    for (const QString &row :
         peek.rows(QStringLiteral("SELECT sent, correct FROM signs WHERE sent <> ''"
                                  " ORDER BY session_id DESC, position DESC"))) {
        const QStringList cells = row.split(QLatin1Char('|'));
        out[heard(cells[0])] += cells[1];
    }
    return out;
}

// "sign copies errors" of each sign's last lastCopies copies, counted over the places.
QStringList ratesOverThePlaces(const QString &path, int lastCopies)
{
    QStringList out;
    for (const auto &[sign, outcomes] : outcomesOverThePlaces(path)) {
        const QString last = outcomes.left(lastCopies);
        out << QStringLiteral("%1 %2 %3").arg(sign).arg(last.size()).arg(last.count('0'));
    }
    return out;
}

QStringList describe(const std::vector<record::SignErrorRate> &rates)
{
    QStringList out;
    for (const record::SignErrorRate &r : rates)
        out << QStringLiteral("%1 %2 %3").arg(r.sign).arg(r.copies).arg(r.errors);
    return out;
}

// sign_tallies as the places say it should be: "sign|outcomes", the last KeptCopies oldest
// first.
QStringList talliesOverThePlaces(const QString &path)
{
    QStringList out;
    for (const auto &[sign, outcomes] : outcomesOverThePlaces(path)) {
        QString kept = outcomes.left(record::Record::KeptCopies);
        std::reverse(kept.begin(), kept.end());
        out << sign + QLatin1Char('|') + kept;
    }
    return out;
}

QStringList storedTallies(const QString &path)
{
    return Peek(path).rows(QStringLiteral("SELECT sign, recent FROM sign_tallies ORDER BY sign"));
}

// The tables version 5 added, as it made them.
// The tables version 6 adds, as it made them.
const char *const RaceTablesOfVersionSix[] = {
    "CREATE TABLE race_rounds(id INTEGER PRIMARY KEY, started TEXT NOT NULL,"
    " finished INTEGER NOT NULL, score INTEGER NOT NULL, start_wpm REAL NOT NULL,"
    " top_wpm REAL NOT NULL, end_wpm REAL NOT NULL, calls INTEGER NOT NULL,"
    " calls_right INTEGER NOT NULL, duration_ms INTEGER NOT NULL, band_on INTEGER NOT NULL,"
    " snr_db REAL, bandwidth_hz REAL, qsb_depth_db REAL, qsb_rate REAL, qrm INTEGER,"
    " qrn_rate REAL)",
    "CREATE INDEX race_rounds_started ON race_rounds(started)",
    "CREATE INDEX race_rounds_top ON race_rounds(finished, score DESC, top_wpm DESC, started)",
    "CREATE TABLE race_calls(round_id INTEGER NOT NULL REFERENCES race_rounds(id) ON DELETE"
    " CASCADE, position INTEGER NOT NULL, sent TEXT NOT NULL, typed TEXT NOT NULL,"
    " wpm REAL NOT NULL, replays INTEGER NOT NULL, correct INTEGER NOT NULL,"
    " points INTEGER NOT NULL, answer_ms REAL NOT NULL, PRIMARY KEY(round_id, position))"
    " WITHOUT ROWID",
};

const char *const SendingTablesOfVersionFive[] = {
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
};

void writeOlderRecord(const QString &path, int version)
{
    writeSchemaOneRecord(path);
    Peek peek(path);
    if (version >= 2) {
        QVERIFY(peek.exec(QStringLiteral("ALTER TABLE sessions ADD COLUMN lesson INTEGER")));
        QVERIFY(peek.exec(QStringLiteral("UPDATE sessions SET lesson = 7 WHERE id = 2")));
    }
    if (version >= 3) {
        QVERIFY(peek.exec(QStringLiteral("CREATE TABLE sign_tallies(sign TEXT PRIMARY KEY,"
                                         " recent TEXT NOT NULL) WITHOUT ROWID")));
        QVERIFY(peek.exec(QStringLiteral("CREATE TABLE integrity_checks(checked TEXT NOT NULL)")));
        for (const QString &tally : talliesOverThePlaces(path))
            QVERIFY(peek.exec(
                QStringLiteral("INSERT INTO sign_tallies(sign, recent) VALUES(?, ?)"),
                {tally.section(QLatin1Char('|'), 0, 0), tally.section(QLatin1Char('|'), 1)}));
    }
    if (version >= 4) {
        for (const char *column :
             {"band_on INTEGER NOT NULL DEFAULT 0", "snr_db REAL", "bandwidth_hz REAL",
              "qsb_depth_db REAL", "qsb_rate REAL", "qrm INTEGER", "qrn_rate REAL"})
            QVERIFY(peek.exec(QStringLiteral("ALTER TABLE sessions ADD COLUMN ") +
                              QLatin1String(column)));
        QVERIFY(peek.exec(QStringLiteral("UPDATE sessions SET band_on = 1, snr_db = ?,"
                                         " bandwidth_hz = ?, qsb_depth_db = ?, qsb_rate = ?,"
                                         " qrm = ?, qrn_rate = ? WHERE id = 5"),
                          {OlderBand.snrDb, OlderBand.bandwidthHz, OlderBand.qsbDepthDb,
                           OlderBand.qsbPerMinute, OlderBand.qrmStations, OlderBand.qrnPerMinute}));
    }
    if (version >= 5) {
        for (const char *statement : SendingTablesOfVersionFive)
            QVERIFY(peek.exec(QLatin1String(statement)));
    }
    if (version >= 6) {
        for (const char *statement : RaceTablesOfVersionSix)
            QVERIFY(peek.exec(QLatin1String(statement)));
    }
    QVERIFY(peek.exec(QStringLiteral("PRAGMA user_version = %1").arg(version)));
}

// The band columns of every session, "id|band_on|snr_db|bandwidth_hz|qsb_depth_db|qsb_rate|qrm|
// qrn_rate", NULL as "NULL".
QStringList storedBands(const QString &path)
{
    return Peek(path).rows(
        QStringLiteral("SELECT id, band_on, quote(snr_db), quote(bandwidth_hz),"
                       " quote(qsb_depth_db), quote(qsb_rate), quote(qrm), quote(qrn_rate)"
                       " FROM sessions ORDER BY id"));
}

QStringList olderRecordContents(const QString &path, int version)
{
    QStringList contents = schemaOneContents(path);
    if (version >= 2)
        contents << Peek(path).rows(
            QStringLiteral("SELECT id, quote(lesson) FROM sessions WHERE id <= 5 ORDER BY id"));
    if (version >= 3)
        contents << storedTallies(path);
    if (version >= 4)
        contents << storedBands(path).mid(0, 3);
    return contents;
}

// Band conditions for the tests: every field a value of its own, some of them fractions.
record::BandConditions band(double snrDb)
{
    return {snrDb, 750, 12.5, 7.25, 3, 45.5};
}

// A place of a sending session, right when the decoded text is heard as the target.
record::SendingPlace keyed(const char *target, const char *decoded,
                           std::vector<double> elementsMs = {}, std::vector<double> gapsMs = {},
                           int group = 0)
{
    record::SendingPlace place{QString::fromUtf8(target), QString::fromUtf8(decoded), false, group,
                               std::move(elementsMs),     std::move(gapsMs)};
    place.correct = !place.target.isEmpty() && heard(place.target) == heard(place.decoded);
    return place;
}

// A sending session of these places: letters on iambic B paddles at 18 WPM keyed at 16.5; the
// texts and counts as the places make them.
record::SendingSession makeSendingSession(const QDateTime &started,
                                          std::vector<record::SendingPlace> places)
{
    record::SendingSession s;
    s.started = started;
    s.source = QStringLiteral("letters");
    s.keyer = QStringLiteral("iambic-b");
    s.wpmSet = 18;
    s.wpmKeyed = 16.5;
    s.durationMs = 4321;
    for (const record::SendingPlace &place : places) {
        s.target += place.target;
        s.decoded += place.decoded;
        if (!place.target.isEmpty())
            ++s.signsSent;
        if (place.correct)
            ++s.signsRight;
    }
    s.places = std::move(places);
    return s;
}

QString describe(const std::vector<double> &timesMs)
{
    QStringList out;
    for (const double ms : timesMs)
        out << QString::number(ms);
    return out.join(QLatin1Char(','));
}

// A sending session as sendingSessions() returns it, field by field, without its places.
QString describe(const record::SendingSession &s)
{
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8|%9 %10 %11 %12 %13")
        .arg(s.id)
        .arg(record::isoUtc(s.started), s.source)
        .arg(s.latin ? 1 : 0)
        .arg(s.keyer)
        .arg(s.wpmSet)
        .arg(s.wpmKeyed)
        .arg(s.target, s.decoded)
        .arg(s.signsSent)
        .arg(s.signsRight)
        .arg(s.durationMs)
        .arg(s.echo ? 1 : 0);
}

// "target|decoded|correct|group|elements|gaps", the timings as numbers read back.
QStringList describe(const std::vector<record::SendingPlace> &places)
{
    QStringList out;
    for (const record::SendingPlace &p : places)
        out << QStringLiteral("%1|%2|%3|%4|%5|%6")
                   .arg(p.target, p.decoded)
                   .arg(p.correct ? 1 : 0)
                   .arg(p.group)
                   .arg(describe(p.elementsMs), describe(p.gapsMs));
    return out;
}

QStringList describe(const std::vector<record::SendingSignSummary> &signs)
{
    QStringList out;
    for (const record::SendingSignSummary &s : signs)
        out << QStringLiteral("%1 %2 %3 %4 %5")
                   .arg(s.sign)
                   .arg(s.keyed)
                   .arg(s.right)
                   .arg(s.timed)
                   .arg(s.spread, 0, 'f', 4);
    return out;
}

// What sendingSessions() reads of a session stored with this id.
QString describeStored(record::SendingSession s, std::int64_t id)
{
    s.id = id;
    return describe(s);
}

// Sessions for the tallies' cases. "layouts": К and Л sent in both layouts over three
// sessions; "many": 5 sent 260 times, its first 70 copies wrong, 6 sent 3 times; "mixed":
// forty sessions of ten signs with every eighth copy wrong or missed.
std::vector<record::Session> tallyCase(const QString &kind)
{
    std::vector<record::Session> out;
    if (kind == QLatin1String("layouts")) {
        out.push_back(makeSession(Day1, {{"K", "X"}, {"L", "L"}, {"k", "K"}, {"Л", ""}}));
        out.push_back(makeSession(Day1.addDays(1), {{"К", "К"}, {"Л", "Д"}, {"к", "к"}}));
        out.push_back(makeSession(Day1.addDays(2), {{"K", "K"}, {"", "7"}, {"l", "l"}}));
    } else if (kind == QLatin1String("many")) {
        for (int n = 0; n < 26; ++n) {
            record::Session s = makeSession(Day1.addSecs(60 * n), {});
            for (int i = 0; i < 10; ++i) {
                const bool right = n * 10 + i >= 70;
                s.places.push_back(
                    {QStringLiteral("5"), right ? QStringLiteral("5") : "4", right, i / 5});
            }
            if (n % 10 == 0)
                s.places.push_back({QStringLiteral("6"), QStringLiteral("6"), true, 2});
            out.push_back(s);
        }
    } else {
        const QString signs = QStringLiteral("0123456789АБВГДЖKQЩ");
        for (int n = 0; n < 40; ++n) {
            record::Session s = makeSession(Day1.addSecs(3600 * n), {});
            for (int i = 0; i < 10; ++i) {
                const QString sign = signs.mid((n * 7 + i * 3) % signs.size(), 1);
                const int k = n * 10 + i;
                const QString copied = k % 8 == 0 ? QString() : k % 8 == 4 ? "Ю" : sign;
                s.places.push_back({sign, copied, copied == sign, i / 5});
            }
            out.push_back(s);
        }
    }
    return out;
}
// The cases of sessions kept while another process holds the record locked: the lock, and
// what writes them once it goes.
void keptWhileLockedRows()
{
    QTest::addColumn<QString>("lock");
    QTest::addColumn<QString>("writtenBy");
    QTest::newRow("write lock, written with the next session") << "immediate"
                                                               << "session";
    QTest::newRow("exclusive lock, written with the next session") << "exclusive"
                                                                   << "session";
    QTest::newRow("write lock, written by a retry") << "immediate"
                                                    << "retry";
    QTest::newRow("exclusive lock, written at the next open of another run") << "exclusive"
                                                                             << "open";
}

// Once the lock has gone, writes the sessions kept as writtenBy says: with the next session
// that addLast adds (true when it was stored as it should be), after a retry, or after the next
// open of the record at path (rec is then a run that ended with them in the file only).
bool writeKept(const QString &writtenBy, std::unique_ptr<record::Record> &rec, const QString &path,
               const std::function<bool(record::Record &)> &addLast)
{
    if (writtenBy == QLatin1String("retry") && !rec->retry())
        return false;
    if (writtenBy == QLatin1String("open"))
        rec = std::make_unique<record::Record>(path);
    return addLast(*rec);
}

// A pending file of version 3 with one sending session of one place, its timings as given
// ("\"elementsMs\":[60],\"gapsMs\":[0]").
QByteArray pendingSendingFile(const char *timings)
{
    return QByteArray("{\"format\":\"tikton-pending-sessions\",\"version\":3,\"sessions\":[],"
                      "\"sendingSessions\":[{\"started\":\"2026-12-01T10:00:00Z\","
                      "\"source\":\"letters\",\"latin\":false,\"keyer\":\"iambic-b\","
                      "\"wpmSet\":18,\"wpmKeyed\":16.5,\"target\":\"Е\",\"decoded\":\"Е\","
                      "\"signsSent\":1,\"signsRight\":1,\"durationMs\":60,\"echo\":false,"
                      "\"places\":[{\"target\":\"Е\",\"decoded\":\"Е\",\"correct\":true,"
                      "\"group\":0,%1}]}]}")
        .replace("%1", timings);
}

// A call of a race round, right when the answer is the call.
record::RaceCall raceCall(const char *sent, const char *typed, double wpm, int replays, int points,
                          double answerMs)
{
    return {QString::fromUtf8(sent),
            QString::fromUtf8(typed),
            wpm,
            replays,
            qstrcmp(sent, typed) == 0,
            points,
            answerMs};
}

// A round of these calls, its figures as the calls make them: it began at 20 WPM and ended at
// 22.5, and took a minute and a second.
record::RaceRound makeRaceRound(const QDateTime &started, std::vector<record::RaceCall> calls,
                                bool finished = true)
{
    record::RaceRound r;
    r.started = started;
    r.finished = finished;
    r.startWpm = 20;
    r.endWpm = 22.5;
    r.durationMs = 61000;
    for (const record::RaceCall &call : calls) {
        r.score += call.points;
        if (call.correct) {
            ++r.callsRight;
            r.topWpm = std::max(r.topWpm, call.wpm);
        }
    }
    r.calls = std::move(calls);
    return r;
}

// A round as raceRounds() returns it, field by field, without its calls; its band conditions
// after, when it has any.
QString describe(const record::RaceRound &r)
{
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10")
               .arg(r.id)
               .arg(record::isoUtc(r.started))
               .arg(r.finished ? QStringLiteral("finished") : QStringLiteral("closed"))
               .arg(r.score)
               .arg(r.startWpm)
               .arg(r.topWpm)
               .arg(r.endWpm)
               .arg(r.callCount)
               .arg(r.callsRight)
               .arg(r.durationMs) +
           describe(r.band);
}

QString describe(const record::ReactionRound &r);

// The pending file at path, which must be of this version and readable, into kept.
void readPendingFile(const QString &path, int version, record::PendingFile &kept)
{
    const QByteArray bytes = readAll(path);
    QCOMPARE(QJsonDocument::fromJson(bytes).object().value(QLatin1String("version")).toInt(),
             version);
    const std::optional<record::PendingFile> read = record::pendingFromBytes(bytes);
    QVERIFY(read);
    kept = *read;
}

// Sessions of either kind or rounds, each as describe() gives it.
template <class Described> QStringList describe(const std::vector<Described> &all)
{
    QStringList out;
    for (const Described &one : all)
        out << describe(one);
    return out;
}

// "sent|typed|wpm|replays|correct|points|answerMs"
QStringList describe(const std::vector<record::RaceCall> &calls)
{
    QStringList out;
    for (const record::RaceCall &c : calls)
        out << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                   .arg(c.sent, c.typed)
                   .arg(c.wpm)
                   .arg(c.replays)
                   .arg(c.correct ? 1 : 0)
                   .arg(c.points)
                   .arg(c.answerMs);
    return out;
}

// What raceRounds() reads of a round stored with this id.
QString describeStored(record::RaceRound r, std::int64_t id)
{
    r.id = id;
    r.callCount = int(r.calls.size());
    return describe(r);
}

// Three calls at 20 to 20.8 WPM: one right at once, one wrong, one portable call right after a
// replay.
std::vector<record::RaceCall> threeCalls()
{
    return {raceCall("UA3ABC", "UA3ABC", 20, 0, 120, 850.5),
            raceCall("DL1XY", "DL1XV", 20.8, 0, 0, 1200),
            raceCall("R3A/P", "R3A/P", 20, 1, 50, 640.25)};
}

// An item of a recognition round: right when the answer is what sounded, missed when there is
// none.
record::ReactionItem reactionItem(const char *sent, const char *pressed, double reactionMs)
{
    const QString answer = QString::fromUtf8(pressed);
    return {QString::fromUtf8(sent), answer, answer == QString::fromUtf8(sent), answer.isEmpty(),
            reactionMs};
}

// Four signs: Ж right, K (Latin) right, Ж answered wrong, Е missed at the 2 s limit.
std::vector<record::ReactionItem> fourItems()
{
    return {reactionItem("Ж", "Ж", 640.5), reactionItem("K", "K", 1210),
            reactionItem("Ж", "Х", 900), reactionItem("Е", "", 2000)};
}

// A round of these items, its figures as the items make them.
record::ReactionRound makeReactionRound(const QDateTime &started,
                                        std::vector<record::ReactionItem> items,
                                        bool finished = true)
{
    record::ReactionRound r;
    r.started = started;
    r.finished = finished;
    r.source = QStringLiteral("signs");
    r.dotMs = 60;
    r.limitMs = 2000;
    r.durationMs = 42000;
    std::vector<double> right;
    for (const record::ReactionItem &item : items)
        if (item.correct)
            right.push_back(item.reactionMs);
    r.itemsRight = int(right.size());
    r.meanMs = right.empty() ? 0 : std::accumulate(right.begin(), right.end(), 0.0) / right.size();
    // The fixtures have at most two right answers, whose median is their mean.
    r.medianMs = r.meanMs;
    r.items = std::move(items);
    return r;
}

// A recognition round as reactionRounds() returns it, field by field, without its items.
QString describe(const record::ReactionRound &r)
{
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10 %11 %12")
        .arg(r.id)
        .arg(record::isoUtc(r.started))
        .arg(r.finished ? QStringLiteral("finished") : QStringLiteral("left"))
        .arg(r.source)
        .arg(r.latin ? 1 : 0)
        .arg(r.dotMs)
        .arg(r.limitMs)
        .arg(r.itemCount)
        .arg(r.itemsRight)
        .arg(r.meanMs)
        .arg(r.medianMs)
        .arg(r.durationMs);
}

// "sent|pressed|correct|missed|reactionMs"
QStringList describe(const std::vector<record::ReactionItem> &items)
{
    QStringList out;
    for (const record::ReactionItem &i : items)
        out << QStringLiteral("%1|%2|%3|%4|%5")
                   .arg(i.sent, i.pressed)
                   .arg(i.correct ? 1 : 0)
                   .arg(i.missed ? 1 : 0)
                   .arg(i.reactionMs);
    return out;
}

// What reactionRounds() reads of a round stored with this id.
QString describeStored(record::ReactionRound r, std::int64_t id)
{
    r.id = id;
    r.itemCount = int(r.items.size());
    return describe(r);
}

using Band = std::optional<record::BandConditions>;
using Bands = std::vector<Band>;
using SendingPlaces = std::vector<record::SendingPlace>;
using RaceCalls = std::vector<record::RaceCall>;

} // namespace

Q_DECLARE_METATYPE(Band)
Q_DECLARE_METATYPE(Bands)
Q_DECLARE_METATYPE(SendingPlaces)
Q_DECLARE_METATYPE(RaceCalls)

class RecordTests : public QObject
{
    Q_OBJECT

private slots:
    void schemaOfANewRecord()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("sub/record.sqlite"));
        {
            record::Record rec(path);
            QVERIFY(rec.movedAside().isEmpty());
            QVERIFY(!rec.readOnly());
        }
        Peek peek(path);
        QCOMPARE(peek.value(QStringLiteral("PRAGMA user_version")).toInt(), 7);
        QCOMPARE(
            peek.rows(QStringLiteral("SELECT name, type FROM pragma_table_info('sessions')")),
            (QStringList{"id|INTEGER", "started|TEXT", "mode|TEXT", "latin|INTEGER",
                         "dot_ms|INTEGER", "signs_per_minute|REAL", "signs_sent|INTEGER",
                         "signs_right|INTEGER", "groups_per_minute|REAL", "duration_ms|INTEGER",
                         "lesson|INTEGER", "band_on|INTEGER", "snr_db|REAL", "bandwidth_hz|REAL",
                         "qsb_depth_db|REAL", "qsb_rate|REAL", "qrm|INTEGER", "qrn_rate|REAL"}));
        QCOMPARE(peek.rows(QStringLiteral("SELECT name, type FROM pragma_table_info('signs')")),
                 (QStringList{"session_id|INTEGER", "position|INTEGER", "sent|TEXT", "copied|TEXT",
                              "correct|INTEGER", "group_no|INTEGER"}));
        QCOMPARE(peek.rows(QStringLiteral(
                     "SELECT name, type FROM pragma_table_info('sending_sessions')")),
                 (QStringList{"id|INTEGER", "started|TEXT", "source|TEXT", "latin|INTEGER",
                              "keyer|TEXT", "wpm_set|REAL", "wpm_keyed|REAL", "target|TEXT",
                              "decoded|TEXT", "signs_sent|INTEGER", "signs_right|INTEGER",
                              "duration_ms|INTEGER", "echo|INTEGER"}));
        QCOMPARE(
            peek.rows(QStringLiteral("SELECT name, type FROM pragma_table_info('sending_signs')")),
            (QStringList{"session_id|INTEGER", "position|INTEGER", "target|TEXT", "decoded|TEXT",
                         "correct|INTEGER", "group_no|INTEGER", "elements|TEXT", "gaps|TEXT"}));
        QCOMPARE(
            peek.rows(QStringLiteral("SELECT name, type FROM pragma_table_info('race_rounds')")),
            (QStringList{"id|INTEGER", "started|TEXT", "finished|INTEGER", "score|INTEGER",
                         "start_wpm|REAL", "top_wpm|REAL", "end_wpm|REAL", "calls|INTEGER",
                         "calls_right|INTEGER", "duration_ms|INTEGER", "band_on|INTEGER",
                         "snr_db|REAL", "bandwidth_hz|REAL", "qsb_depth_db|REAL", "qsb_rate|REAL",
                         "qrm|INTEGER", "qrn_rate|REAL"}));
        QCOMPARE(
            peek.rows(QStringLiteral("SELECT name, type FROM pragma_table_info('race_calls')")),
            (QStringList{"round_id|INTEGER", "position|INTEGER", "sent|TEXT", "typed|TEXT",
                         "wpm|REAL", "replays|INTEGER", "correct|INTEGER", "points|INTEGER",
                         "answer_ms|REAL"}));
        QCOMPARE(peek.rows(
                     QStringLiteral("SELECT name, type FROM pragma_table_info('reaction_rounds')")),
                 (QStringList{"id|INTEGER", "started|TEXT", "finished|INTEGER", "source|TEXT",
                              "latin|INTEGER", "dot_ms|INTEGER", "limit_ms|REAL", "items|INTEGER",
                              "items_right|INTEGER", "mean_ms|REAL", "median_ms|REAL",
                              "duration_ms|INTEGER"}));
        QCOMPARE(
            peek.rows(QStringLiteral("SELECT name, type FROM pragma_table_info('reaction_items')")),
            (QStringList{"round_id|INTEGER", "position|INTEGER", "sent|TEXT", "pressed|TEXT",
                         "correct|INTEGER", "missed|INTEGER", "reaction_ms|REAL"}));
        QCOMPARE(peek.value(QStringLiteral(
                                "SELECT pk FROM pragma_table_info('sessions') WHERE name='id'"))
                     .toInt(),
                 1);
    }

    void sessionIsStoredAsAlignedPlaces()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("record.sqlite"));
        record::Record rec(path);
        record::Session s = makeSession(Day1, {{"1", "1"}, {"Ж", "и"}, {"3", ""}, {"", "9"}});
        s.mode = QStringLiteral("mixed");
        s.latin = true;
        const std::int64_t id = rec.addSession(s);
        QVERIFY(id > 0);

        Peek peek(path);
        QCOMPARE(
            peek.rows(QStringLiteral("SELECT id, started, mode, latin, dot_ms, signs_per_minute,"
                                     " signs_sent, signs_right FROM sessions")),
            QStringList{QStringLiteral("%1|2026-12-01T10:00:00Z|mixed|1|60|42.5|3|1").arg(id)});
        // '' (not NULL) for the missed and the extra sign, UTF-8 for the Cyrillic ones.
        QCOMPARE(peek.rows(QStringLiteral("SELECT position, sent, copied, correct, quote(copied),"
                                          " hex(sent) FROM signs ORDER BY position")),
                 (QStringList{"0|1|1|1|'1'|31", QString::fromUtf8("1|Ж|и|0|'и'|D096"),
                              "2|3||0|''|33", "3||9|0|'9'|"}));

        const std::vector<record::Session> back = rec.sessions();
        QCOMPARE(int(back.size()), 1);
        QCOMPARE(back[0].id, id);
        QCOMPARE(back[0].started, Day1);
        QCOMPARE(back[0].mode, QStringLiteral("mixed"));
        QVERIFY(back[0].latin);
        QCOMPARE(back[0].signsSent, 3);
        QCOMPARE(back[0].signsRight, 1);
        QCOMPARE(back[0].durationMs, std::int64_t(12345));
    }

    // A session that fails half-way leaves nothing of itself and everything before it.
    void sessionIsOneTransaction()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("record.sqlite"));
        record::Record rec(path);
        rec.addSession(makeSession(Day1, {{"1", "1"}, {"2", "2"}}));
        {
            Peek peek(path);
            QVERIFY(peek.exec(QStringLiteral(
                "CREATE TRIGGER third_sign BEFORE INSERT ON signs WHEN NEW.position = 2"
                " BEGIN SELECT RAISE(ABORT, 'refused'); END")));
        }
        QVERIFY_THROWS_EXCEPTION(
            record::Error,
            rec.addSession(makeSession(Day1.addDays(1), {{"1", "1"}, {"2", "2"}, {"3", "3"}})));
        Peek peek(path);
        QCOMPARE(peek.value(QStringLiteral("SELECT count(*) FROM sessions")).toInt(), 1);
        QCOMPARE(peek.value(QStringLiteral("SELECT count(*) FROM signs")).toInt(), 2);
        QCOMPARE(int(rec.sessions().size()), 1);
        // The record goes on working after the failure.
        QVERIFY(peek.exec(QStringLiteral("DROP TRIGGER third_sign")));
        rec.addSession(makeSession(Day1.addDays(2), {{"1", "1"}, {"2", "2"}, {"3", "3"}}));
        QCOMPARE(int(rec.sessions().size()), 2);
    }

    // A writer killed at a random moment leaves only whole sessions behind.
    void killDuringWriteKeepsWholeSessions()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("record.sqlite"));
        for (int round = 0; round < 3; ++round) {
            QProcess writer;
            writer.start(QCoreApplication::applicationFilePath(),
                         {QStringLiteral("--write-forever"), path});
            QVERIFY(writer.waitForStarted());
            QVERIFY(writer.waitForReadyRead(10000)); // the first session is in
            QThread::msleep(50 + 40 * round);
            ::kill(pid_t(writer.processId()), SIGKILL);
            QVERIFY(writer.waitForFinished());
        }
        record::Record rec(path);
        QVERIFY(rec.movedAside().isEmpty());
        const std::vector<record::Session> sessions = rec.sessions();
        QVERIFY(sessions.size() >= 3);
        Peek peek(path);
        QCOMPARE(peek.value(QStringLiteral("PRAGMA integrity_check")).toString(),
                 QStringLiteral("ok"));
        // Every session has all of its 50 places.
        QCOMPARE(peek.rows(
                     QStringLiteral("SELECT count(*) FROM sessions s WHERE"
                                    " (SELECT count(*) FROM signs WHERE session_id = s.id) <> 50")),
                 QStringList{"0"});
        QCOMPARE(peek.value(QStringLiteral("SELECT count(*) FROM signs")).toInt(),
                 int(sessions.size()) * 50);
    }

    void unusableFileIsMovedAside_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("garbage bytes") << "garbage";
        QTest::newRow("a directory in its place") << "directory";
        QTest::newRow("an SQLite file of another program") << "foreign";
        QTest::newRow("a record with damaged pages") << "damaged";
        QTest::newRow("an empty file") << "empty";
    }

    void unusableFileIsMovedAside()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("record.sqlite"));
        if (kind == QLatin1String("garbage")) {
            writeAll(path, QByteArray(10000, 'x'));
        } else if (kind == QLatin1String("directory")) {
            QVERIFY(QDir().mkpath(path));
            writeAll(path + QStringLiteral("/inside.txt"), "kept");
        } else if (kind == QLatin1String("foreign")) {
            Peek peek(path);
            QVERIFY(peek.exec(QStringLiteral("CREATE TABLE notes(text TEXT)")));
            QVERIFY(peek.exec(QStringLiteral("INSERT INTO notes VALUES('mine')")));
        } else if (kind == QLatin1String("damaged")) {
            {
                record::Record rec(path);
                for (int i = 0; i < 40; ++i) {
                    record::Session s = makeSession(Day1.addDays(i), {});
                    for (int k = 0; k < 100; ++k)
                        s.places.push_back(
                            {QStringLiteral("1"), QStringLiteral("2"), false, k / 5});
                    rec.addSession(s);
                }
            }
            QByteArray bytes = readAll(path);
            QVERIFY(bytes.size() > 4 * 4096);
            bytes.replace(2 * 4096, 2 * 4096, QByteArray(2 * 4096, '\x5a'));
            writeAll(path, bytes);
        } else if (kind == QLatin1String("empty")) {
            writeAll(path, QByteArray());
        }
        const QByteArray before = kind == QLatin1String("directory") ? QByteArray() : readAll(path);

        record::Record rec(path);
        if (kind == QLatin1String("empty")) {
            // An empty file is simply a new database.
            QVERIFY(rec.movedAside().isEmpty());
        } else {
            QVERIFY(!rec.movedAside().isEmpty());
            QVERIFY2(QFileInfo(rec.movedAside())
                         .fileName()
                         .startsWith(QStringLiteral("record.sqlite.damaged-")),
                     qPrintable(rec.movedAside()));
            // Nothing is lost: the old file is there under its new name, unchanged.
            if (kind == QLatin1String("directory"))
                QCOMPARE(readAll(rec.movedAside() + QStringLiteral("/inside.txt")),
                         QByteArray("kept"));
            else
                QCOMPARE(readAll(rec.movedAside()), before);
        }
        QVERIFY(rec.sessions().empty());
        rec.addSession(makeSession(Day1, {{"1", "1"}}));
        QCOMPARE(int(rec.sessions().size()), 1);
    }

    // Another program writes over the record while it is open: the next session finds a file
    // that is no database, moves it aside as it moves any damage, and goes into a new record.
    void recordOverwrittenWhileOpenIsMovedAside()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("record.sqlite"));
        record::Record rec(path);
        rec.addSession(makeSession(Day1, {{"1", "1"}}));
        const QByteArray garbage(20000, 'x');
        writeAll(path, garbage);
        const std::int64_t id = rec.addSession(makeSession(Day1.addDays(1), {{"2", "2"}}));
        QVERIFY(id > 0);
        QVERIFY2(QFileInfo(rec.movedAside()).fileName().startsWith("record.sqlite.damaged-"),
                 qPrintable(rec.movedAside()));
        QCOMPARE(readAll(rec.movedAside()), garbage);
        QCOMPARE(int(rec.sessions().size()), 1);
        QCOMPARE(int(record::Record(path).sessions().size()), 1);
    }

    // A folder in the record's place with a journal left beside it (of the file that was there
    // once): the folder goes aside, and the journal with it, so the new record does not take it
    // for its own.
    void folderWithAJournalBesideIsMovedAside_data()
    {
        QTest::addColumn<QByteArray>("journal");
        QTest::newRow("a journal of garbage") << QByteArray(3000, 'j');
        QTest::newRow("an empty journal") << QByteArray();
    }
    void folderWithAJournalBesideIsMovedAside()
    {
        QFETCH(QByteArray, journal);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("record.sqlite"));
        QVERIFY(QDir().mkpath(path));
        writeAll(path + QStringLiteral("-journal"), journal);
        record::Record rec(path);
        QVERIFY(!rec.movedAside().isEmpty());
        QVERIFY(QFileInfo(rec.movedAside()).isDir());
        rec.addSession(makeSession(Day1, {{"1", "1"}}));
        QCOMPARE(int(record::Record(path).sessions().size()), 1);
        // Nothing of the old journal is lost either.
        QStringList kept = QDir(dir.path()).entryList(QDir::Files);
        kept.removeAll(QStringLiteral("record.sqlite"));
        QVERIFY2(kept.size() == 1 && kept[0].contains(QStringLiteral("journal")),
                 qPrintable(kept.join(QLatin1Char(' '))));
        QCOMPARE(readAll(dir.filePath(kept[0])), journal);
    }

    void readOnlyRecordIsReadNotWritten_data()
    {
        QTest::addColumn<bool>("versionOne");
        QTest::addColumn<QStringList>("sessions");
        QTest::addColumn<int>("signs");
        QTest::addColumn<QByteArray>("csvEnd");
        QTest::addColumn<QStringList>("rounds");
        QTest::newRow("a record of this version")
            << false << QStringList{"1 2026-12-01T10:00:00Z digits 0 60 42.5 8.5 12345 2 2 3"} << 2
            << QByteArray(",100.0,3\r\n")
            << QStringList{"1 2026-12-01T10:05:00Z finished 170 20 20 22.5 3 2 61000"};
        QTest::newRow("a version 1 record, read without lessons or race rounds")
            << true << SchemaOneRead << 6 << QByteArray(",33.3,\r\n") << QStringList{};
    }

    void readOnlyRecordIsReadNotWritten()
    {
        QFETCH(bool, versionOne);
        QFETCH(QStringList, sessions);
        QFETCH(int, signs);
        QFETCH(QByteArray, csvEnd);
        QFETCH(QStringList, rounds);
        QTemporaryDir dir;
        QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7777));
        const QString path = dir.filePath(QStringLiteral("record.sqlite"));
        if (versionOne) {
            writeSchemaOneRecord(path);
        } else {
            record::Record rec(path);
            record::Session s = makeSession(Day1, {{"1", "1"}, {"2", "2"}});
            s.lesson = 3;
            rec.addSession(s);
            record::RaceRound round = makeRaceRound(Day1.addSecs(300), threeCalls());
            rec.addRaceRound(round);
            record::ReactionRound reaction = makeReactionRound(Day1.addSecs(400), fourItems());
            rec.addReactionRound(reaction);
        }
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                        QFileDevice::ReadOther);
        const QByteArray before = readAll(path);
        {
            UnprivilegedFileAccess unprivileged;
            QVERIFY(unprivileged.inForce());
            // The start-up check of every run finds it sound, and copies nothing for an upgrade
            // that can't be written.
            for (int start = 0; start < 2; ++start)
                QVERIFY(record::checkAndUpgrade(path));
            record::Record rec(path);
            QVERIFY(rec.readOnly());
            QVERIFY(rec.movedAside().isEmpty());
            QCOMPARE(describe(rec.sessions()), sessions);
            QCOMPARE(int(rec.signSummaries().size()), signs);
            QCOMPARE(int(rec.signErrorRates(10).size()), signs);
            QBuffer csv;
            csv.open(QIODevice::WriteOnly);
            rec.exportCsv(csv);
            QVERIFY2(csv.data().endsWith(csvEnd), csv.data().constData());
            QVERIFY_THROWS_EXCEPTION(record::Error,
                                     rec.addSession(makeSession(Day1, {{"1", "1"}})));
            QCOMPARE(describe(rec.raceRounds()), rounds);
            QCOMPARE(describe(rec.raceTop()), rounds);
            QCOMPARE(int(rec.raceCalls(1).size()), rounds.isEmpty() ? 0 : 3);
            record::RaceRound refused = makeRaceRound(Day1.addDays(1), threeCalls());
            QVERIFY_THROWS_EXCEPTION(record::Error, rec.addRaceRound(refused));
            QCOMPARE(refused.id, std::int64_t(0));
            QCOMPARE(int(rec.reactionRounds().size()), rounds.size());
            QCOMPARE(int(rec.reactionItems(1).size()), rounds.isEmpty() ? 0 : 4);
            record::ReactionRound refusedReaction = makeReactionRound(Day1.addDays(1), fourItems());
            QVERIFY_THROWS_EXCEPTION(record::Error, rec.addReactionRound(refusedReaction));
            QCOMPARE(refusedReaction.id, std::int64_t(0));
            QCOMPARE(rec.pendingCount(), 0);
        }
        QCOMPARE(readAll(path), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"record.sqlite"});
    }

    void recordOfANewerProgramIsNotWritten()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("record.sqlite"));
        {
            record::Record rec(path);
            rec.addSession(makeSession(Day1, {{"1", "1"}}));
        }
        {
            Peek peek(path);
            QVERIFY(peek.exec(QStringLiteral("PRAGMA user_version = 8")));
        }
        record::Record rec(path);
        QVERIFY(rec.movedAside().isEmpty());
        QVERIFY(rec.readOnly());
        QCOMPARE(int(rec.sessions().size()), 1);
        QVERIFY_THROWS_EXCEPTION(record::Error, rec.addSession(makeSession(Day1, {{"1", "1"}})));
    }

    // A newer program may have changed the tables in ways this one can't know. Its record is
    // opened for reading whatever they are: never renamed aside, never written.
    void newerRecordWithOtherTablesIsOpenedReadOnly_data()
    {
        QTest::addColumn<QString>("change");
        // How many sessions, sign summaries and sign error rates are read; -1: the read fails.
        QTest::addColumn<int>("sessions");
        QTest::addColumn<int>("signs");
        QTest::addColumn<int>("rates");
        QTest::newRow("an extra table")
            << "CREATE TABLE keyings(id INTEGER PRIMARY KEY)" << 1 << 2 << 2;
        QTest::newRow("sessions.mode renamed")
            << "ALTER TABLE sessions RENAME COLUMN mode TO kind" << -1 << 2 << 2;
        QTest::newRow("sessions.lesson dropped")
            << "ALTER TABLE sessions DROP COLUMN lesson" << -1 << 2 << 2;
        QTest::newRow("signs.copied renamed, which the error rates don't read")
            << "ALTER TABLE signs RENAME COLUMN copied TO typed" << 1 << -1 << 2;
        QTest::newRow("no signs table") << "DROP TABLE signs" << 1 << -1 << -1;
    }

    void newerRecordWithOtherTablesIsOpenedReadOnly()
    {
        QFETCH(QString, change);
        QFETCH(int, sessions);
        QFETCH(int, signs);
        QFETCH(int, rates);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("record.sqlite"));
        {
            record::Record rec(path);
            rec.addSession(makeSession(Day1, {{"1", "1"}, {"2", "3"}}));
        }
        {
            Peek peek(path);
            QVERIFY(peek.exec(change));
            QVERIFY(peek.exec(
                QStringLiteral("PRAGMA user_version = %1").arg(record::Record::SchemaVersion + 1)));
        }
        const QByteArray before = readAll(path);
        {
            record::Record rec(path);
            QVERIFY(rec.movedAside().isEmpty());
            QVERIFY(rec.readOnly());
            QVERIFY(rec.newer());
            QCOMPARE(readAll(path), before);
            // What can be read is read; what can't is reported as the record's error.
            auto count = [](auto read) {
                try {
                    return int(read().size());
                } catch (const record::Error &) {
                    return -1;
                }
            };
            QCOMPARE(count([&] { return rec.sessions(); }), sessions);
            QCOMPARE(count([&] { return rec.signSummaries(); }), signs);
            QCOMPARE(count([&] { return rec.signErrorRates(10); }), rates);
            try {
                rec.addSession(makeSession(Day1, {{"1", "1"}}));
                QFAIL("a session was stored in a newer record");
            } catch (const record::Error &error) {
                QVERIFY2(QString::fromUtf8(error.what()).contains(QStringLiteral("новой версией")),
                         error.what());
            }
            QVERIFY(rec.movedAside().isEmpty());
        }
        QCOMPARE(readAll(path), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"record.sqlite"});
    }

    void signSummariesOverAPeriod()
    {
        QTemporaryDir dir;
        record::Record rec(dir.filePath(QStringLiteral("record.sqlite")));
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // Long ago: Ж copied as И twice and as small и once.
        rec.addSession(
            makeSession(now.addDays(-40), {{"Ж", "И"}, {"Ж", "и"}, {"Ж", "И"}, {"5", "5"}}));
        // Lately: Ж missed twice, copied as Ч once, right once.
        rec.addSession(
            makeSession(now.addDays(-2), {{"Ж", ""}, {"Ж", ""}, {"Ж", "Ч"}, {"Ж", "ж"}}));

        auto find = [](const std::vector<record::SignSummary> &list, const QString &sign) {
            for (const record::SignSummary &s : list)
                if (s.sign == sign)
                    return std::optional<record::SignSummary>(s);
            return std::optional<record::SignSummary>();
        };
        const std::vector<record::SignSummary> all = rec.signSummaries();
        QCOMPARE(int(all.size()), 2);
        QCOMPARE(all[0].sign, QString::fromUtf8("Ж")); // most often sent first
        const auto zhAll = find(all, QString::fromUtf8("Ж"));
        QCOMPARE(zhAll->sent, 7);
        QCOMPARE(zhAll->right, 1);
        QCOMPARE(zhAll->commonWrong, QString::fromUtf8("И")); // "И" and "и" counted together
        QCOMPARE(zhAll->commonWrongCount, 3);
        QVERIFY(!zhAll->commonWrongIsMissed);
        QCOMPARE(find(all, QStringLiteral("5"))->commonWrongCount, 0);

        const std::vector<record::SignSummary> week = rec.signSummaries(now.addDays(-7));
        QCOMPARE(int(week.size()), 1);
        QCOMPARE(week[0].sent, 4);
        QCOMPARE(week[0].right, 1);
        QVERIFY(week[0].commonWrongIsMissed);
        QCOMPARE(week[0].commonWrongCount, 2);

        QCOMPARE(int(rec.sessions(now.addDays(-30)).size()), 1);
        QCOMPARE(int(rec.sessions(now.addDays(-60)).size()), 2);
    }

    // Of mistakes made equally often, the summary names a missed sign first, then the copy
    // first in the order of the characters: the same row on every look.
    void mostFrequentMistakeOnATie_data()
    {
        QTest::addColumn<QStringList>("copies"); // of a sent Ж; "" for missed
        QTest::addColumn<QString>("shown");
        QTest::newRow("missed and wrong as often: missed") << QStringList{"Н", "", "Н", ""} << "";
        QTest::newRow("two wrong copies as often: the first in character order")
            << QStringList{"Н", "И", "И", "Н"} << "И";
        QTest::newRow("the more frequent wins over order") << QStringList{"Н", "И", "Н"} << "Н";
    }
    void mostFrequentMistakeOnATie()
    {
        QFETCH(QStringList, copies);
        QFETCH(QString, shown);
        QTemporaryDir dir;
        record::Record rec(dir.filePath(QStringLiteral("record.sqlite")));
        record::Session session = makeSession(QDateTime::currentDateTimeUtc(), {});
        for (const QString &copy : copies)
            session.places.push_back({QStringLiteral("Ж"), copy, false, 0});
        rec.addSession(session);
        const std::vector<record::SignSummary> all = rec.signSummaries();
        QCOMPARE(int(all.size()), 1);
        QCOMPARE(all[0].commonWrong, shown);
        QCOMPARE(all[0].commonWrongIsMissed, shown.isEmpty());
    }

    void errorRatesOverTheLastCopies()
    {
        QTemporaryDir dir;
        record::Record rec(dir.filePath(QStringLiteral("record.sqlite")));
        // 5: wrong in the old session, right in the new one; 7: only in the old one.
        rec.addSession(makeSession(Day1, {{"5", "6"}, {"5", "6"}, {"7", ""}, {"7", "7"}}));
        rec.addSession(makeSession(Day1.addDays(1), {{"5", "5"}, {"5", "5"}, {"5", "6"}}));
        const std::vector<record::SignErrorRate> last3 = rec.signErrorRates(3);
        QCOMPARE(int(last3.size()), 2);
        QCOMPARE(last3[0].sign, QStringLiteral("5"));
        QCOMPARE(last3[0].copies, 3);
        QCOMPARE(last3[0].errors, 1); // the newest three copies of 5
        QCOMPARE(last3[1].sign, QStringLiteral("7"));
        QCOMPARE(last3[1].copies, 2);
        QCOMPARE(last3[1].errors, 1);
        QCOMPARE(last3[1].rate(), 0.5);
        const std::vector<record::SignErrorRate> all = rec.signErrorRates(100);
        QCOMPARE(all[0].copies, 5);
        QCOMPARE(all[0].errors, 3);
    }

    // K sent in Latin groups and К in Cyrillic ones are one sign heard; so are the copies
    // K, k, к and К of a sent Л.
    void bothLayoutsSummariseAsOneSign()
    {
        QTemporaryDir dir;
        record::Record rec(dir.filePath(QStringLiteral("record.sqlite")));
        record::Session latin = makeSession(
            Day1, {{"K", "K"}, {"K", "к"}, {"k", "k"}, {"Л", "K"}, {"Л", "Ж"}, {"Л", "Ж"}});
        latin.places[1].correct = true; // к is the twin of K
        rec.addSession(latin);
        rec.addSession(
            makeSession(Day1.addDays(1), {{"К", "К"}, {"К", "Н"}, {"Л", "к"}, {"Л", "К"}}));

        QStringList found;
        for (const record::SignSummary &s : rec.signSummaries())
            found << QStringLiteral("%1 sent %2 right %3, %4 %5")
                         .arg(s.sign)
                         .arg(s.sent)
                         .arg(s.right)
                         .arg(s.commonWrong)
                         .arg(s.commonWrongCount);
        // Л's copies as К (three) outnumber those as Ж (two) only when K, к and К are one.
        QCOMPARE(found, (QStringList{QString::fromUtf8("К sent 5 right 4, Н 1"),
                                     QString::fromUtf8("Л sent 5 right 0, К 3")}));
    }

    void errorRatesTakeBothLayoutsAsOneSign_data()
    {
        QTest::addColumn<int>("lastCopies");
        QTest::addColumn<QStringList>("expected");
        // Newest first, К's copies are: к right, К right (the newer session), K right, K wrong.
        QTest::newRow("the last copy") << 1 << QStringList{"К 1 0", "Л 1 1"};
        QTest::newRow("the last three, two of them in Cyrillic, one in Latin")
            << 3 << QStringList{"К 3 0", "Л 2 1"};
        QTest::newRow("all four, the oldest wrong") << 4 << QStringList{"К 4 1", "Л 2 1"};
        QTest::newRow("more than there are") << 10 << QStringList{"К 4 1", "Л 2 1"};
    }

    void errorRatesTakeBothLayoutsAsOneSign()
    {
        QFETCH(int, lastCopies);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        record::Record rec(dir.filePath(QStringLiteral("record.sqlite")));
        rec.addSession(makeSession(Day1, {{"K", "X"}, {"L", "L"}, {"k", "K"}}));
        rec.addSession(makeSession(Day1.addDays(1), {{"К", "К"}, {"Л", "Д"}, {"к", "к"}}));
        QStringList found;
        for (const record::SignErrorRate &r : rec.signErrorRates(lastCopies))
            found << QStringLiteral("%1 %2 %3").arg(r.sign).arg(r.copies).arg(r.errors);
        QCOMPARE(found, expected);
    }

    void lessonIsStored_data()
    {
        QTest::addColumn<int>("lesson"); // 0: none
        QTest::addColumn<QString>("stored");
        QTest::newRow("the first lesson") << 2 << "2";
        QTest::newRow("the last lesson") << 45 << "45";
        QTest::newRow("no lesson: NULL") << 0 << "NULL";
    }

    void lessonIsStored()
    {
        QFETCH(int, lesson);
        QFETCH(QString, stored);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("record.sqlite"));
        record::Record rec(path);
        record::Session s = makeSession(Day1, {{"1", "1"}});
        if (lesson != 0)
            s.lesson = lesson;
        rec.addSession(s);
        QCOMPARE(rec.sessions().front().lesson, s.lesson);
        Peek peek(path);
        QCOMPARE(peek.value(QStringLiteral("SELECT quote(lesson) FROM sessions")).toString(),
                 stored);
    }

    // A session keeps the band conditions it was sent through, every one as it was; a session
    // sent without has none, and its row says so with band_on 0 and NULL for the rest.
    void bandConditionsAreStored_data()
    {
        QTest::addColumn<Band>("band");
        QTest::addColumn<QString>("stored"); // band_on ... qrn_rate
        QTest::newRow("sent without: 0 and NULLs") << Band() << "0|NULL|NULL|NULL|NULL|NULL|NULL";
        QTest::newRow("every condition of its own, fractions kept")
            << Band(band(-7.5)) << "1|-7.5|750.0|12.5|7.25|3|45.5";
        QTest::newRow("the band's defaults: no fading, no stations, no static")
            << Band(record::BandConditions{10, 500, 0, 6, 0, 0}) << "1|10.0|500.0|0.0|6.0|0|0.0";
        QTest::newRow("at the ends of the ranges")
            << Band(record::BandConditions{-20, 3000, 30, 60, 5, 600})
            << "1|-20.0|3000.0|30.0|60.0|5|600.0";
    }

    void bandConditionsAreStored()
    {
        QFETCH(Band, band);
        QFETCH(QString, stored);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("record.sqlite"));
        record::Record rec(path);
        record::Session s = makeSession(Day1, {{"1", "1"}, {"2", "3"}});
        s.band = band;
        const std::int64_t id = rec.addSession(s);
        QCOMPARE(rec.sessions().front().band, band);
        QCOMPARE(storedBands(path), QStringList{QStringLiteral("%1|").arg(id) + stored});
        // Read on a connection of its own as the statistics do, and by the next run.
        QCOMPARE(record::RecordReader(path, rec.version()).sessions().front().band, band);
        QCOMPARE(record::Record(path).sessions().front().band, band);
    }

    // A sending session is stored with every field and place, the keyed timings in the columns'
    // text, and reads back as it was, also on a connection of its own and by the next run. It
    // is no copy session: the copies' sessions, places and tallies are untouched by it.
    void sendingSessionIsStoredWithItsPlacesAndTimings_data()
    {
        QTest::addColumn<SendingPlaces>("places");
        QTest::addColumn<bool>("latin");
        QTest::addColumn<QString>("keyer");
        QTest::addColumn<bool>("echo");
        QTest::addColumn<QStringList>("stored");   // sending_signs: target ... gaps
        QTest::addColumn<QStringList>("readBack"); // as describe() gives the places read
        QTest::newRow("Cyrillic on paddles: a wrong, a missed and an extra sign")
            << SendingPlaces{keyed("Ж", "Ж", {61.5, 58.2, 60, 182}, {0, 60, 59.5, 61}),
                             keyed("Ю", "И", {60, 62}, {180, 60}), keyed("Л", ""),
                             keyed("", "Т", {190}, {170}, 1)}
            << false << "iambic-b" << false
            << QStringList{"0|Ж|Ж|1|0|61.5,58.2,60.0,182.0|0.0,60.0,59.5,61.0",
                           "1|Ю|И|0|0|60.0,62.0|180.0,60.0", "2|Л||0|0||", "3||Т|0|1|190.0|170.0"}
            << QStringList{"Ж|Ж|1|0|61.5,58.2,60,182|0,60,59.5,61", "Ю|И|0|0|60,62|180,60",
                           "Л||0|0||", "|Т|0|1|190|170"};
        QTest::newRow("Latin on a straight key, the echo variant")
            << SendingPlaces{keyed("K", "K", {200, 70, 210}, {0, 65, 72}),
                             keyed("Q", "Q", {190, 205, 66, 201}, {210, 70, 68, 71})}
            << true << "straight" << true
            << QStringList{"0|K|K|1|0|200.0,70.0,210.0|0.0,65.0,72.0",
                           "1|Q|Q|1|0|190.0,205.0,66.0,201.0|210.0,70.0,68.0,71.0"}
            << QStringList{"K|K|1|0|200,70,210|0,65,72", "Q|Q|1|0|190,205,66,201|210,70,68,71"};
        QTest::newRow("timings kept to a tenth of a millisecond")
            << SendingPlaces{keyed("А", "А", {61.54, 182.06}, {0.04, 59.96})} << false
            << "ultimatic" << false << QStringList{"0|А|А|1|0|61.5,182.1|0.0,60.0"}
            << QStringList{"А|А|1|0|61.5,182.1|0,60"};
        QTest::newRow("a code of no sign, decoded as its dots and dashes")
            << SendingPlaces{keyed("?", "..--.-", {60, 60, 180, 180, 60, 180},
                                   {0, 60, 60, 60, 60, 60})}
            << false << "iambic-a" << false
            << QStringList{"0|?|..--.-|0|0|60.0,60.0,180.0,180.0,60.0,180.0|"
                           "0.0,60.0,60.0,60.0,60.0,60.0"}
            << QStringList{"?|..--.-|0|0|60,60,180,180,60,180|0,60,60,60,60,60"};
    }

    void sendingSessionIsStoredWithItsPlacesAndTimings()
    {
        QFETCH(SendingPlaces, places);
        QFETCH(bool, latin);
        QFETCH(QString, keyer);
        QFETCH(bool, echo);
        QFETCH(QStringList, stored);
        QFETCH(QStringList, readBack);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("record.sqlite"));
        record::Record rec(path);
        rec.addSession(makeSession(Day1, {{"1", "1"}, {"2", "3"}}));
        const QStringList tallies = storedTallies(path);
        record::SendingSession s = makeSendingSession(Day1.addSecs(90), places);
        s.latin = latin;
        s.keyer = keyer;
        s.echo = echo;
        const std::int64_t id = rec.addSendingSession(s);
        QCOMPARE(id, std::int64_t(1));
        QCOMPARE(s.id, id);
        QCOMPARE(rec.lastSendingSessionId(), id);

        Peek peek(path);
        QCOMPARE(peek.rows(QStringLiteral("SELECT * FROM sending_sessions")),
                 QStringList{QStringLiteral("1|2026-12-01T10:01:30Z|letters|%1|%2|18|16.5|%3|%4|"
                                            "%5|%6|4321|%7")
                                 .arg(latin ? 1 : 0)
                                 .arg(keyer, s.target, s.decoded)
                                 .arg(s.signsSent)
                                 .arg(s.signsRight)
                                 .arg(echo ? 1 : 0)});
        QCOMPARE(peek.rows(QStringLiteral("SELECT position, target, decoded, correct, group_no,"
                                          " elements, gaps FROM sending_signs"
                                          " WHERE session_id = 1 ORDER BY position")),
                 stored);
        // '' and not NULL for what a missed or an extra sign has not.
        QCOMPARE(
            peek.value(QStringLiteral("SELECT count(*) FROM sending_signs WHERE target IS NULL"
                                      " OR decoded IS NULL OR elements IS NULL OR gaps IS NULL"))
                .toInt(),
            0);

        const QString expected = describe(s);
        QCOMPARE(describe(rec.sendingSessions()), QStringList{expected});
        QVERIFY(rec.sendingSessions().front().places.empty());
        QCOMPARE(describe(rec.sendingPlaces(id)), readBack);
        QCOMPARE(describe(record::RecordReader(path, rec.version()).sendingSessions()),
                 QStringList{expected});
        const record::Record next(path);
        QCOMPARE(describe(next.sendingSessions()), QStringList{expected});
        QCOMPARE(describe(next.sendingPlaces(id)), readBack);
        QVERIFY(rec.sendingPlaces(id + 1).empty());

        QCOMPARE(int(rec.sessions().size()), 1);
        QCOMPARE(rec.lastSessionId(), std::int64_t(1));
        QCOMPARE(peek.value(QStringLiteral("SELECT count(*) FROM signs")).toInt(), 2);
        QCOMPARE(storedTallies(path), tallies);
    }

    // A sending session that fails half-way leaves nothing of itself, and the record goes on.
    void sendingSessionIsOneTransaction()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("record.sqlite"));
        record::Record rec(path);
        record::SendingSession first = makeSendingSession(Day1, {keyed("Е", "Е", {60}, {0})});
        rec.addSendingSession(first);
        QVERIFY(Peek(path).exec(QStringLiteral(
            "CREATE TRIGGER third_sign BEFORE INSERT ON sending_signs WHEN NEW.position = 2"
            " BEGIN SELECT RAISE(ABORT, 'refused'); END")));
        record::SendingSession refused = makeSendingSession(
            Day1.addDays(1), {keyed("Т", "Т", {180}, {0}), keyed("Е", "Е", {60}, {200}),
                              keyed("И", "И", {60, 60}, {190, 61})});
        QVERIFY_THROWS_EXCEPTION(record::Error, rec.addSendingSession(refused));
        QCOMPARE(refused.id, std::int64_t(0));
        Peek peek(path);
        QCOMPARE(peek.value(QStringLiteral("SELECT count(*) FROM sending_sessions")).toInt(), 1);
        QCOMPARE(peek.value(QStringLiteral("SELECT count(*) FROM sending_signs")).toInt(), 1);
        QCOMPARE(rec.pendingCount(), 0);
        QVERIFY(peek.exec(QStringLiteral("DROP TRIGGER third_sign")));
        QCOMPARE(rec.addSendingSession(refused), std::int64_t(2));
        QCOMPARE(describe(rec.sendingSessions()),
                 (QStringList{describe(first), describe(refused)}));
    }

    void raceRoundIsStoredWithItsCalls_data()
    {
        QTest::addColumn<RaceCalls>("calls");
        QTest::addColumn<bool>("finished");
        QTest::addColumn<Band>("conditions");
        QTest::addColumn<QString>("stored");          // race_rounds' row
        QTest::addColumn<QStringList>("storedCalls"); // race_calls: position ... answer_ms
        QTest::newRow("a finished round through band conditions: right, wrong and replayed calls")
            << threeCalls() << true << Band(band(-6))
            << "1|2026-12-01T10:00:00Z|1|170|20.0|20.0|22.5|3|2|61000|1|-6.0|750.0|12.5|7.25|3|"
               "45.5"
            << QStringList{"0|UA3ABC|UA3ABC|20.0|0|1|120|850.5", "1|DL1XY|DL1XV|20.8|0|0|0|1200.0",
                           "2|R3A/P|R3A/P|20.0|1|1|50|640.25"};
        QTest::newRow("a round closed early, without conditions, its one call unanswered")
            << RaceCalls{raceCall("UA9CDE", "", 20, 2, 0, 0)} << false << Band()
            << "1|2026-12-01T10:00:00Z|0|0|20.0|0.0|22.5|1|0|61000|0|NULL|NULL|NULL|NULL|NULL|NULL"
            << QStringList{"0|UA9CDE||20.0|2|0|0|0.0"};
        QTest::newRow("a round closed before its first call")
            << RaceCalls{} << false << Band()
            << "1|2026-12-01T10:00:00Z|0|0|20.0|0.0|22.5|0|0|61000|0|NULL|NULL|NULL|NULL|NULL|NULL"
            << QStringList{};
    }

    // A race round is stored with its calls beside the sessions, which it leaves as they are,
    // and read back as it was, by this record, another connection and the next run.
    void raceRoundIsStoredWithItsCalls()
    {
        QFETCH(RaceCalls, calls);
        QFETCH(bool, finished);
        QFETCH(Band, conditions);
        QFETCH(QString, stored);
        QFETCH(QStringList, storedCalls);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("record.sqlite"));
        record::Record rec(path);
        rec.addSession(makeSession(Day1, {{"1", "1"}, {"2", "3"}}));
        const QStringList tallies = storedTallies(path);
        record::RaceRound round = makeRaceRound(Day1, calls, finished);
        round.band = conditions;
        const std::int64_t id = rec.addRaceRound(round);
        QCOMPARE(id, std::int64_t(1));
        QCOMPARE(round.id, id);
        QCOMPARE(round.callCount, int(calls.size()));

        Peek peek(path);
        QCOMPARE(peek.rows(QStringLiteral(
                     "SELECT id, started, finished, score, quote(start_wpm), quote(top_wpm),"
                     " quote(end_wpm), calls, calls_right, duration_ms, band_on, quote(snr_db),"
                     " quote(bandwidth_hz), quote(qsb_depth_db), quote(qsb_rate), quote(qrm),"
                     " quote(qrn_rate) FROM race_rounds")),
                 QStringList{stored});
        QCOMPARE(peek.rows(QStringLiteral("SELECT position, sent, typed, quote(wpm), replays,"
                                          " correct, points, quote(answer_ms) FROM race_calls"
                                          " WHERE round_id = 1 ORDER BY position")),
                 storedCalls);
        QCOMPARE(peek.value(QStringLiteral("SELECT count(*) FROM race_calls WHERE typed IS NULL"))
                     .toInt(),
                 0);

        const QString expected = describe(round);
        QCOMPARE(describe(rec.raceRounds()), QStringList{expected});
        QVERIFY(rec.raceRounds().front().calls.empty());
        QCOMPARE(describe(rec.raceCalls(id)), describe(calls));
        QVERIFY(rec.raceCalls(id + 1).empty());
        QCOMPARE(describe(rec.raceTop()), finished ? QStringList{expected} : QStringList{});
        const record::Record next(path);
        QCOMPARE(describe(next.raceRounds()), QStringList{expected});
        QCOMPARE(describe(next.raceCalls(id)), describe(calls));

        QCOMPARE(int(rec.sessions().size()), 1);
        QCOMPARE(peek.value(QStringLiteral("SELECT count(*) FROM signs")).toInt(), 2);
        QCOMPARE(storedTallies(path), tallies);
        QVERIFY(rec.sendingSessions().empty());
    }

    // A round that fails half-way leaves nothing of itself, and the record goes on.
    // A recognition round and its items read back as they were stored, also by the next run;
    // the figures the drill and the statistics read are counted from the items, Latin twins as
    // their Cyrillic sign.
    void reactionRoundIsStoredWithItsItems()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("record.sqlite"));
        record::ReactionRound round = makeReactionRound(Day1, fourItems());
        // A week later (Tuesday 8 December), К answered in Cyrillic.
        record::ReactionRound later = makeReactionRound(
            Day1.addDays(7), {reactionItem("К", "К", 790), reactionItem("Ж", "Ж", 500)});
        {
            record::Record rec(path);
            QCOMPARE(rec.addReactionRound(round), std::int64_t(1));
            QCOMPARE(round.itemCount, 4);
            QCOMPARE(rec.addReactionRound(later), std::int64_t(2));
            QCOMPARE(describe(rec.reactionRounds()),
                     (QStringList{
                         "1 2026-12-01T10:00:00Z finished signs 0 60 2000 4 2 925.25 925.25 42000",
                         describe(later)}));
            QCOMPARE(describe(rec.reactionRounds(Day1.addDays(1))), QStringList{describe(later)});
            QVERIFY(rec.reactionItems(3).empty());
        }
        record::Record rec(path);
        QCOMPARE(describe(rec.reactionItems(1)),
                 (QStringList{"Ж|Ж|1|0|640.5", "K|K|1|0|1210", "Ж|Х|0|0|900", "Е||0|1|2000"}));
        QStringList summaries;
        for (const record::ReactionSignSummary &s : rec.reactionSignSummaries())
            summaries << QStringLiteral("%1 %2 %3 %4 %5")
                             .arg(s.sign)
                             .arg(s.times)
                             .arg(s.right)
                             .arg(s.meanMs)
                             .arg(s.medianMs);
        QCOMPARE(summaries, (QStringList{"Ж 3 2 570.25 570.25", "К 2 2 1000 1000", "Е 1 0 0 0"}));
        QStringList weeks;
        for (const record::ReactionWeek &w : rec.reactionWeeks())
            weeks << QStringLiteral("%1 %2 %3 %4")
                         .arg(w.sign, w.monday.toString(Qt::ISODate))
                         .arg(w.right)
                         .arg(w.meanMs);
        QCOMPARE(weeks,
                 (QStringList{" 2026-11-30 2 925.25", " 2026-12-07 2 645", "Ж 2026-11-30 1 640.5",
                              "Ж 2026-12-07 1 500", "К 2026-11-30 1 1210", "К 2026-12-07 1 790"}));
        QStringList means;
        for (const record::ReactionMean &m : rec.reactionMeans(1))
            means << QStringLiteral("%1 %2 %3").arg(m.sign).arg(m.answers).arg(m.meanMs);
        QCOMPARE(means, (QStringList{"Ж 1 500", "К 1 790"}));
        QCOMPARE(describe(record::Record(path).reactionRounds()).size(), 2);
        QCOMPARE(int(record::Record(path).sessions().size()), 0);
        QCOMPARE(int(record::Record(path).raceRounds().size()), 0);
    }

    void raceRoundIsOneTransaction()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("record.sqlite"));
        record::Record rec(path);
        QVERIFY(Peek(path).exec(QStringLiteral(
            "CREATE TRIGGER third_call BEFORE INSERT ON race_calls WHEN NEW.position = 2"
            " BEGIN SELECT RAISE(ABORT, 'refused'); END")));
        record::RaceRound refused = makeRaceRound(Day1, threeCalls());
        QVERIFY_THROWS_EXCEPTION(record::Error, rec.addRaceRound(refused));
        QCOMPARE(refused.id, std::int64_t(0));
        Peek peek(path);
        QCOMPARE(peek.value(QStringLiteral("SELECT count(*) FROM race_rounds")).toInt(), 0);
        QCOMPARE(peek.value(QStringLiteral("SELECT count(*) FROM race_calls")).toInt(), 0);
        QCOMPARE(rec.pendingCount(), 0);
        QVERIFY(peek.exec(QStringLiteral("DROP TRIGGER third_call")));
        QCOMPARE(rec.addRaceRound(refused), std::int64_t(1));
        QCOMPARE(describe(rec.raceCalls(1)), describe(threeCalls()));
    }

    void raceRoundsOverAPeriod()
    {
        QTemporaryDir dir;
        record::Record rec(dir.filePath(QStringLiteral("record.sqlite")));
        QStringList all;
        // Stored out of the order they began in: read oldest first.
        for (const int day : {2, 0, 1}) {
            record::RaceRound r = makeRaceRound(Day1.addDays(day), threeCalls(), day != 1);
            rec.addRaceRound(r);
            all << describe(r);
        }
        QCOMPARE(describe(rec.raceRounds()), (QStringList{all[1], all[2], all[0]}));
        QCOMPARE(describe(rec.raceRounds(Day1.addDays(1))), (QStringList{all[2], all[0]}));
        QCOMPARE(describe(rec.raceRounds(Day1.addDays(3))), QStringList{});
    }

    void raceTopOrder_data()
    {
        // Each round "name finished|closed score top-WPM minutes-after-Day1", stored in this
        // order.
        QTest::addColumn<QStringList>("rounds");
        QTest::addColumn<int>("n"); // 0: the default
        QTest::addColumn<QStringList>("top");
        QTest::newRow("the highest score first")
            << QStringList{"A finished 300 20 0", "B finished 500 20 1", "C finished 400 20 2"} << 0
            << QStringList{"B", "C", "A"};
        QTest::newRow("of equal scores, the faster top speed first")
            << QStringList{"A finished 400 24 0", "B finished 400 26.5 1", "C finished 400 25 2"}
            << 0 << QStringList{"B", "C", "A"};
        QTest::newRow("of equal scores and top speeds, the earlier start first")
            << QStringList{"A finished 400 24 5", "B finished 400 24 1", "C finished 400 24 3"} << 0
            << QStringList{"B", "C", "A"};
        QTest::newRow("a round closed early stays out, however high its score")
            << QStringList{"A closed 900 40 0", "B finished 100 20 1", "C closed 50 20 2"} << 0
            << QStringList{"B"};
        QTest::newRow("only rounds closed early: none")
            << QStringList{"A closed 100 20 0", "B closed 200 21 1"} << 0 << QStringList{};
        QTest::newRow("the best 2 of 3")
            << QStringList{"A finished 100 20 0", "B finished 200 20 1", "C finished 300 20 2"} << 2
            << QStringList{"C", "B"};
        QTest::newRow("none asked for")
            << QStringList{"A finished 100 20 0"} << -1 << QStringList{};
        QStringList twelve;
        QStringList bestTen;
        for (int k = 1; k <= 12; ++k)
            twelve << QStringLiteral("R%1 finished %2 20 %1").arg(k).arg(k * 10);
        for (int k = 12; k >= 3; --k)
            bestTen << QStringLiteral("R%1").arg(k);
        QTest::newRow("ten by default, of twelve") << twelve << 0 << bestTen;
    }

    void raceTopOrder()
    {
        QFETCH(QStringList, rounds);
        QFETCH(int, n);
        QFETCH(QStringList, top);
        QTemporaryDir dir;
        record::Record rec(dir.filePath(QStringLiteral("record.sqlite")));
        std::map<std::int64_t, QString> names;
        for (const QString &line : rounds) {
            const QStringList f = line.split(QLatin1Char(' '));
            record::RaceRound r = makeRaceRound(Day1.addSecs(60 * f[4].toInt()),
                                                {raceCall("UA3ABC", "UA3ABC", 20, 0, 120, 500)},
                                                f[1] == QLatin1String("finished"));
            r.score = f[2].toInt();
            r.topWpm = f[3].toDouble();
            names[rec.addRaceRound(r)] = f[0];
        }
        const std::vector<record::RaceRound> best = n == 0 ? rec.raceTop() : rec.raceTop(n);
        QStringList got;
        for (const record::RaceRound &r : best) {
            got << names[r.id];
            QVERIFY(r.finished);
            QVERIFY(r.calls.empty());
            QCOMPARE(r.callCount, 1);
        }
        QCOMPARE(got, top);
    }

    // Each sign's keyings over the sending sessions of a period: the spread of their timing is
    // taken against each session's own mean dot and dash (here one session at 60 ms a dot and
    // one at 120), so a learner who keys faster one day is not counted as uneven.
    void sendingSignSummariesTakeEachSessionsOwnDotAndDash_data()
    {
        QTest::addColumn<int>("sinceDays");         // 0: all sessions
        QTest::addColumn<QStringList>("summaries"); // sign keyed right timed spread
        // Day 1: Е 50 and 70, Т 180, an А decoded as Е; dot 60, dash 180: Е off by 10/60 each.
        // Day 2: Е 100 and 140, K (К) 330 120 390; dot 120, dash 360: Е off by 20/120 each, К
        // by 30/120, 0 and 30/120.
        QTest::newRow("both sessions")
            << 0
            << QStringList{QStringLiteral("Е 4 4 4 0.1667"), QStringLiteral("А 1 0 0 0.0000"),
                           QStringLiteral("К 1 1 3 0.1667"), QStringLiteral("Т 1 1 1 0.0000")};
        QTest::newRow("since the second day")
            << 1 << QStringList{QStringLiteral("Е 2 2 2 0.1667"), QStringLiteral("К 1 1 3 0.1667")};
    }

    void sendingSignSummariesTakeEachSessionsOwnDotAndDash()
    {
        QFETCH(int, sinceDays);
        QFETCH(QStringList, summaries);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("record.sqlite"));
        record::Record rec(path);
        record::SendingSession first =
            makeSendingSession(Day1, {keyed("Е", "Е", {50}, {0}), keyed("Е", "Е", {70}, {180}),
                                      keyed("Т", "Т", {180}, {170}), keyed("А", "Е", {60}, {200})});
        record::SendingSession second =
            makeSendingSession(Day1.addDays(1), {keyed("Е", "Е", {100}, {0}),
                                                 keyed("K", "K", {330, 120, 390}, {400, 110, 130}),
                                                 keyed("Е", "Е", {140}, {380})});
        rec.addSendingSession(first);
        rec.addSendingSession(second);
        const QDateTime since = sinceDays > 0 ? Day1.addDays(sinceDays) : QDateTime();
        QCOMPARE(describe(rec.sendingSignSummaries(since)), summaries);
        QCOMPARE(describe(record::RecordReader(path, rec.version()).sendingSignSummaries(since)),
                 summaries);
        QCOMPARE(int(rec.sendingSessions(since).size()), sinceDays > 0 ? 1 : 2);
    }

    // A version 1 record is upgraded in place: every session and place stays as it was, none
    // has a lesson, new sessions keep theirs, and the copy made for the upgrade is gone after.
    void versionOneRecordIsUpgraded()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("record.sqlite"));
        writeSchemaOneRecord(path);
        const QStringList before = schemaOneContents(path);
        QCOMPARE(before.size(), 3 + 9);
        {
            record::Record rec(path);
            QVERIFY(!rec.readOnly());
            QVERIFY(rec.movedAside().isEmpty());
            QCOMPARE(describe(rec.sessions()), SchemaOneRead);
            record::Session s = makeSession(Day1, {{"1", "1"}, {"K", "K"}});
            s.lesson = 12;
            const std::int64_t id = rec.addSession(s);
            QCOMPARE(rec.sessions().back().id, id);
            QCOMPARE(rec.sessions().back().lesson, std::optional<int>(12));
            // The old places count with the new: V and Q copied in a Latin session are Ж and
            // Щ, K is К.
            QStringList signs;
            for (const record::SignSummary &summary : rec.signSummaries())
                signs << QStringLiteral("%1 %2").arg(summary.sign).arg(summary.sent);
            signs.sort();
            QCOMPARE(signs, (QStringList{"1 1", "7 1", "? 1", QString::fromUtf8("Ж 2"),
                                         QString::fromUtf8("К 1"), QString::fromUtf8("Щ 2"),
                                         QString::fromUtf8("Ь 1"), QString::fromUtf8("Ю 1")}));
        }
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"record.sqlite"});
        QCOMPARE(schemaOneContents(path), before);
        Peek peek(path);
        QCOMPARE(peek.value(QStringLiteral("PRAGMA user_version")).toInt(),
                 record::Record::SchemaVersion);
        QCOMPARE(peek.rows(QStringLiteral("SELECT id, quote(lesson) FROM sessions ORDER BY id")),
                 (QStringList{"1|NULL", "2|NULL", "5|NULL", "6|12"}));
        QCOMPARE(peek.value(QStringLiteral("PRAGMA integrity_check")).toString(),
                 QStringLiteral("ok"));
    }

    // An older record is upgraded in place, in one step or several: every session, place,
    // lesson, tally and band condition stays as it was, and new sessions keep theirs; the record
    // takes sending sessions and race rounds, of which it had none. The copy made for the upgrade
    // is gone after.
    void olderRecordIsUpgradedKeepingEverySession_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<bool>("ahead"); // upgraded by checkAndUpgrade before it is opened
        QTest::newRow("a version 1 record") << 1 << false;
        QTest::newRow("a version 2 record") << 2 << false;
        QTest::newRow("a version 3 record") << 3 << false;
        QTest::newRow("a version 3 record upgraded ahead") << 3 << true;
        QTest::newRow("a version 4 record") << 4 << false;
        QTest::newRow("a version 4 record upgraded ahead") << 4 << true;
        QTest::newRow("a version 5 record") << 5 << false;
        QTest::newRow("a version 5 record upgraded ahead") << 5 << true;
        QTest::newRow("a version 6 record") << 6 << false;
        QTest::newRow("a version 6 record upgraded ahead") << 6 << true;
    }

    void olderRecordIsUpgradedKeepingEverySession()
    {
        QFETCH(int, version);
        QFETCH(bool, ahead);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("record.sqlite"));
        writeOlderRecord(path, version);
        const QStringList before = olderRecordContents(path, version);
        QCOMPARE(before.size(),
                 3 + 9 + (version >= 2 ? 3 : 0) + (version >= 3 ? 6 : 0) + (version >= 4 ? 3 : 0));
        if (ahead)
            QVERIFY(record::checkAndUpgrade(path));
        record::Session banded = makeSession(Day1, {{"1", "1"}, {"K", "K"}});
        banded.band = band(-3);
        record::SendingSession sending =
            makeSendingSession(Day1.addSecs(60), {keyed("К", "К", {180, 60, 175}, {0, 61, 58})});
        record::RaceRound round = makeRaceRound(Day1.addSecs(120), threeCalls());
        round.band = band(4);
        record::ReactionRound reaction = makeReactionRound(Day1.addSecs(180), fourItems());
        {
            record::Record rec(path);
            QVERIFY(!rec.readOnly());
            QCOMPARE(rec.version(), record::Record::SchemaVersion);
            QCOMPARE(describe(rec.sessions()), olderRecordRead(version));
            QCOMPARE(olderRecordContents(path, version), before);
            QVERIFY(rec.sendingSessions().empty());
            QCOMPARE(rec.lastSendingSessionId(), std::int64_t(0));
            QVERIFY(rec.raceRounds().empty());
            QVERIFY(rec.raceTop().empty());
            banded.id = rec.addSession(banded);
            QCOMPARE(describe(rec.sessions()), olderRecordRead(version) << describe(banded));
            QCOMPARE(rec.addSendingSession(sending), std::int64_t(1));
            QCOMPARE(describe(rec.sendingSessions()), QStringList{describe(sending)});
            QCOMPARE(describe(rec.sendingPlaces(1)), QStringList{"К|К|1|0|180,60,175|0,61,58"});
            QCOMPARE(rec.addRaceRound(round), std::int64_t(1));
            QCOMPARE(describe(rec.raceTop()), QStringList{describe(round)});
            QCOMPARE(describe(rec.raceCalls(1)), describe(threeCalls()));
            QVERIFY(rec.reactionRounds().empty());
            QCOMPARE(rec.addReactionRound(reaction), std::int64_t(1));
            QCOMPARE(describe(rec.reactionItems(1)), describe(fourItems()));
        }
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"record.sqlite"});
        Peek peek(path);
        QCOMPARE(peek.value(QStringLiteral("PRAGMA user_version")).toInt(),
                 record::Record::SchemaVersion);
        QCOMPARE(peek.value(QStringLiteral("PRAGMA integrity_check")).toString(),
                 QStringLiteral("ok"));
        // The sessions before are as they were; the tallies have the new session's copies added,
        // and none of the sending session's.
        QCOMPARE(schemaOneContents(path), before.mid(0, 3 + 9));
        QCOMPARE(storedTallies(path), talliesOverThePlaces(path));
        QCOMPARE(storedBands(path), (QStringList{"1|0|NULL|NULL|NULL|NULL|NULL|NULL",
                                                 "2|0|NULL|NULL|NULL|NULL|NULL|NULL",
                                                 version >= 4 ? "5|1|-3.5|500.0|10.0|6.0|2|30.0"
                                                              : "5|0|NULL|NULL|NULL|NULL|NULL|NULL",
                                                 "6|1|-3.0|750.0|12.5|7.25|3|45.5"}));
        QCOMPARE(record::Record(path).sendingSessions().size(), std::size_t(1));
        QCOMPARE(describe(record::Record(path).raceRounds()), QStringList{describe(round)});
        QCOMPARE(describe(record::Record(path).reactionRounds()), QStringList{describe(reaction)});
    }

    // A record of version 5 as it was used: copy and sending sessions with their places and
    // tallies (written by this program, then the race tables taken away, which is all version 6
    // adds). Upgraded, every row reads as before, and race rounds are stored beside them.
    void versionFiveRecordInUseIsUpgraded()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("record.sqlite"));
        record::Session copy = makeSession(Day1, {{"Ж", "Ж"}, {"5", ""}, {"", "9"}});
        copy.lesson = 9;
        copy.band = band(-1.5);
        record::SendingSession sending = makeSendingSession(
            Day1.addSecs(60),
            {keyed("Ж", "Ж", {61.5, 58.2, 60, 182}, {0, 60, 59.5, 61}), keyed("Ю", "")});
        QStringList tables;
        {
            record::Record rec(path);
            copy.id = rec.addSession(copy);
            rec.addSendingSession(sending);
        }
        {
            Peek peek(path);
            QVERIFY(peek.exec(QStringLiteral("DROP TABLE reaction_items")));
            QVERIFY(peek.exec(QStringLiteral("DROP TABLE reaction_rounds")));
            QVERIFY(peek.exec(QStringLiteral("DROP TABLE race_calls")));
            QVERIFY(peek.exec(QStringLiteral("DROP TABLE race_rounds")));
            QVERIFY(peek.exec(QStringLiteral("PRAGMA user_version = 5")));
            tables = peek.rows(QStringLiteral("SELECT * FROM sessions")) +
                     peek.rows(QStringLiteral("SELECT * FROM signs")) +
                     peek.rows(QStringLiteral("SELECT * FROM sign_tallies")) +
                     peek.rows(QStringLiteral("SELECT * FROM sending_sessions")) +
                     peek.rows(QStringLiteral("SELECT * FROM sending_signs"));
        }
        QCOMPARE(tables.size(), 1 + 3 + 2 + 1 + 2);
        record::RaceRound round = makeRaceRound(Day1.addSecs(120), threeCalls());
        {
            record::Record rec(path);
            QVERIFY(!rec.readOnly());
            QCOMPARE(rec.version(), record::Record::SchemaVersion);
            QCOMPARE(describe(rec.sessions()), QStringList{describe(copy)});
            QCOMPARE(describe(rec.sendingSessions()), QStringList{describe(sending)});
            QCOMPARE(describe(rec.sendingPlaces(1)), describe(sending.places));
            QVERIFY(rec.raceRounds().empty());
            QCOMPARE(rec.addRaceRound(round), std::int64_t(1));
        }
        Peek peek(path);
        QCOMPARE(peek.value(QStringLiteral("PRAGMA user_version")).toInt(),
                 record::Record::SchemaVersion);
        QCOMPARE(peek.rows(QStringLiteral("SELECT * FROM sessions")) +
                     peek.rows(QStringLiteral("SELECT * FROM signs")) +
                     peek.rows(QStringLiteral("SELECT * FROM sign_tallies")) +
                     peek.rows(QStringLiteral("SELECT * FROM sending_sessions")) +
                     peek.rows(QStringLiteral("SELECT * FROM sending_signs")),
                 tables);
        QCOMPARE(describe(record::Record(path).raceRounds()), QStringList{describe(round)});
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"record.sqlite"});
    }

    // A record of version 6 as it was used: sessions of both kinds and a race round with its
    // calls (written by this program, then the recognition tables taken away, which is all
    // version 7 adds). Upgraded, every row reads as before, and recognition rounds are stored
    // beside them.
    void versionSixRecordInUseIsUpgraded()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("record.sqlite"));
        record::Session copy = makeSession(Day1, {{"Ж", "Ж"}, {"5", ""}});
        record::SendingSession sending = makeSendingSession(
            Day1.addSecs(60), {keyed("Ж", "Ж", {61.5, 58.2, 60, 182}, {0, 60, 59.5, 61})});
        record::RaceRound race = makeRaceRound(Day1.addSecs(120), threeCalls());
        race.band = band(2);
        QStringList tables;
        {
            record::Record rec(path);
            copy.id = rec.addSession(copy);
            rec.addSendingSession(sending);
            rec.addRaceRound(race);
        }
        const auto rowsOfVersionSix = [](Peek &peek) {
            QStringList rows;
            for (const char *table : {"sessions", "signs", "sign_tallies", "sending_sessions",
                                      "sending_signs", "race_rounds", "race_calls"})
                rows << peek.rows(QStringLiteral("SELECT * FROM %1").arg(QLatin1String(table)));
            return rows;
        };
        {
            Peek peek(path);
            QVERIFY(peek.exec(QStringLiteral("DROP TABLE reaction_items")));
            QVERIFY(peek.exec(QStringLiteral("DROP TABLE reaction_rounds")));
            QVERIFY(peek.exec(QStringLiteral("PRAGMA user_version = 6")));
            tables = rowsOfVersionSix(peek);
        }
        QCOMPARE(tables.size(), 1 + 2 + 2 + 1 + 1 + 1 + 3);
        record::ReactionRound round = makeReactionRound(Day1.addSecs(180), fourItems());
        {
            record::Record rec(path);
            QVERIFY(!rec.readOnly());
            QCOMPARE(rec.version(), 7);
            QCOMPARE(describe(rec.raceRounds()), QStringList{describe(race)});
            QCOMPARE(describe(rec.raceCalls(1)), describe(race.calls));
            QVERIFY(rec.reactionRounds().empty());
            QVERIFY(rec.reactionMeans().empty());
            QCOMPARE(rec.addReactionRound(round), std::int64_t(1));
        }
        Peek peek(path);
        QCOMPARE(peek.value(QStringLiteral("PRAGMA user_version")).toInt(), 7);
        QCOMPARE(rowsOfVersionSix(peek), tables);
        QCOMPARE(peek.value(QStringLiteral("PRAGMA integrity_check")).toString(),
                 QStringLiteral("ok"));
        record::Record again(path);
        QCOMPARE(describe(again.reactionRounds()), QStringList{describe(round)});
        QCOMPARE(describe(again.reactionItems(1)), describe(fourItems()));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"record.sqlite"});
    }

    void failedUpgradeLeavesTheRecordAsItWas_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<QString>("hindrance");
        // The upgrade waits for the lock as long as SQLite's busy timeout before it gives up.
        QTest::newRow("another program holds the record for writing: the upgrade can't begin,"
                      " and no copy is made")
            << 1 << "locked";
        QTest::newRow("another program reads the record as the upgrade commits: the copy stays")
            << 1 << "reading";
        QTest::newRow("a version 6 record read as its upgrade commits") << 6 << "reading";
        QTest::newRow("a folder stands where the copy goes: no upgrade without a copy")
            << 1 << "no copy";
        QTest::newRow("a version 3 record held for writing: read without band conditions")
            << 3 << "locked";
        QTest::newRow("a version 3 record whose copy can't be made") << 3 << "no copy";
        QTest::newRow("a version 4 record held for writing: read without sending sessions")
            << 4 << "locked";
        QTest::newRow("a version 4 record whose copy can't be made") << 4 << "no copy";
        QTest::newRow("a version 5 record held for writing: read without race rounds")
            << 5 << "locked";
        QTest::newRow("a version 5 record whose copy can't be made") << 5 << "no copy";
        QTest::newRow("a version 6 record held for writing: read without recognition rounds")
            << 6 << "locked";
        QTest::newRow("a version 6 record whose copy can't be made") << 6 << "no copy";
    }

    // An upgrade that fails leaves the file as it was, and a copy that was made beside it; the
    // record is read as it is, and the next start upgrades it.
    void failedUpgradeLeavesTheRecordAsItWas()
    {
        QFETCH(int, version);
        QFETCH(QString, hindrance);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("record.sqlite"));
        const QString backup =
            dir.filePath(QStringLiteral("record.sqlite.v%1-backup").arg(version));
        writeOlderRecord(path, version);
        const QStringList contents = olderRecordContents(path, version);
        const QStringList read = olderRecordRead(version);
        // Kept while the upgrade waits, with the band conditions a record being upgraded does
        // not yet have a place for.
        record::Session kept = makeSession(Day1, {{"1", "1"}});
        kept.band = band(2.5);
        // And a sending session, which a record before version 5 has no place for at all.
        record::SendingSession keptSending =
            makeSendingSession(Day1.addSecs(30), {keyed("М", "М", {170, 185}, {0, 62})});
        // And a race round, which a record before version 6 has no place for.
        record::RaceRound keptRound = makeRaceRound(Day1.addSecs(45), threeCalls());
        // And a recognition round, which a record before version 7 has no place for.
        record::ReactionRound keptReaction = makeReactionRound(Day1.addSecs(50), fourItems());
        const QByteArray before = readAll(path);
        // Held for writing or reading, the record is only in use: the upgrade waits.
        const bool locked = hindrance != QLatin1String("no copy");
        std::optional<Peek> writer;
        if (hindrance == QLatin1String("locked")) {
            writer.emplace(path);
            QVERIFY(writer->exec(QStringLiteral("BEGIN IMMEDIATE")));
        } else if (hindrance == QLatin1String("reading")) {
            writer.emplace(path);
            QVERIFY(writer->exec(QStringLiteral("BEGIN")));
            QVERIFY(writer->exec(QStringLiteral("SELECT count(*) FROM sessions")));
        } else {
            QVERIFY(QDir().mkpath(backup));
            writeAll(backup + QStringLiteral("/mine.txt"), "kept");
        }
        {
            record::Record rec(path);
            QVERIFY(rec.readOnly());
            QVERIFY(rec.movedAside().isEmpty());
            QCOMPARE(rec.version(), version);
            QCOMPARE(describe(rec.sessions()), read);
            QCOMPARE(int(rec.signSummaries().size()), 6);
            QVERIFY(rec.sendingSessions().empty());
            QVERIFY(rec.sendingSignSummaries().empty());
            QCOMPARE(rec.lastSendingSessionId(), std::int64_t(0));
            QVERIFY(rec.raceRounds().empty());
            QVERIFY(rec.raceTop().empty());
            QVERIFY(rec.raceCalls(1).empty());
            QVERIFY(rec.reactionRounds().empty());
            QVERIFY(rec.reactionSignSummaries().empty());
            QVERIFY(rec.reactionItems(1).empty());
            if (locked) {
                // Only in use: the sessions wait for the lock to go, and are not lost.
                QVERIFY(rec.upgradeWaits());
                QCOMPARE(rec.addSession(kept), std::int64_t(0));
                QCOMPARE(rec.addSendingSession(keptSending), std::int64_t(0));
                QCOMPARE(rec.addRaceRound(keptRound), std::int64_t(0));
                QCOMPARE(rec.addReactionRound(keptReaction), std::int64_t(0));
                QCOMPARE(rec.pendingCount(), 4);
                QVERIFY(!rec.retry());
            } else {
                QVERIFY(!rec.upgradeWaits());
                QVERIFY_THROWS_EXCEPTION(record::Error, rec.addSession(kept));
                QVERIFY_THROWS_EXCEPTION(record::Error, rec.addSendingSession(keptSending));
                QVERIFY_THROWS_EXCEPTION(record::Error, rec.addRaceRound(keptRound));
                QVERIFY_THROWS_EXCEPTION(record::Error, rec.addReactionRound(keptReaction));
            }
        }
        if (locked)
            QVERIFY(writer->exec(QStringLiteral("ROLLBACK")));
        writer.reset();
        QCOMPARE(readAll(path), before);
        if (hindrance == QLatin1String("locked")) {
            QVERIFY(!QFileInfo::exists(backup));
        } else if (locked) {
            QVERIFY(QFileInfo(backup).isFile());
            QCOMPARE(Peek(backup).value(QStringLiteral("PRAGMA user_version")).toInt(), version);
            QCOMPARE(olderRecordContents(backup, version), contents);
        } else {
            QCOMPARE(readAll(backup + QStringLiteral("/mine.txt")), QByteArray("kept"));
            QVERIFY(QDir(backup).removeRecursively());
        }

        if (locked)
            QVERIFY(QFileInfo::exists(path + QStringLiteral(".pending")));
        record::Record rec(path);
        QVERIFY(!rec.readOnly());
        // The session kept while the record was locked is written once the upgrade is done.
        const std::vector<record::Session> sessions = rec.sessions();
        if (locked) {
            kept.id = 6;
            QCOMPARE(describe(sessions), QStringList(read) << describe(kept));
            QCOMPARE(describe(rec.sendingSessions()), QStringList{describeStored(keptSending, 1)});
            QCOMPARE(describe(rec.sendingPlaces(1)), QStringList{"М|М|1|0|170,185|0,62"});
            QCOMPARE(describe(rec.raceRounds()), QStringList{describeStored(keptRound, 1)});
            QCOMPARE(describe(rec.raceCalls(1)), describe(threeCalls()));
            QCOMPARE(describe(rec.reactionRounds()), QStringList{describeStored(keptReaction, 1)});
            QCOMPARE(describe(rec.reactionItems(1)), describe(fourItems()));
            QCOMPARE(rec.pendingCount(), 0);
        } else {
            QCOMPARE(describe(sessions), read);
            QVERIFY(rec.sendingSessions().empty());
            QVERIFY(rec.raceRounds().empty());
            QVERIFY(rec.reactionRounds().empty());
        }
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
                 QStringList{"record.sqlite"});
    }

    void upgradeRacingAnotherRunsUpgrade_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<bool>("byCheck"); // by another run's start-up check, not its opening
        QTest::newRow("a version 1 record upgraded by another run's opening") << 1 << false;
        QTest::newRow("a version 4 record upgraded by another run's check") << 4 << true;
        QTest::newRow("a version 6 record upgraded by another run's opening") << 6 << false;
    }

    // Another run of the program upgrades an older record between this opening's reading of
    // its version and this opening's own upgrade: this one finds it upgraded and takes
    // sessions, and no copy is left beside it.
    void upgradeRacingAnotherRunsUpgrade()
    {
        QFETCH(int, version);
        QFETCH(bool, byCheck);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("record.sqlite"));
        writeOlderRecord(path, version);
        std::optional<record::Record> rec;
        {
            AtStatement otherRun(AtStatement::Begins, "PRAGMA quick_check", [&] {
                if (byCheck)
                    QVERIFY(record::checkAndUpgrade(path));
                else
                    QCOMPARE(record::Record(path).version(), record::Record::SchemaVersion);
            });
            rec.emplace(path);
            QVERIFY(otherRun.done());
        }
        QVERIFY(!rec->readOnly());
        QVERIFY(!rec->upgradeWaits());
        QCOMPARE(rec->version(), record::Record::SchemaVersion);
        QCOMPARE(describe(rec->sessions()), olderRecordRead(version));
        record::Session added = makeSession(Day1.addDays(10), {{"1", "1"}});
        added.id = rec->addSession(added);
        QCOMPARE(added.id, std::int64_t(6));
        QCOMPARE(describe(rec->sessions()), olderRecordRead(version) << describe(added));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
                 QStringList{"record.sqlite"});
    }

    // The tallies kept as sessions are stored give the rates that counting over the places
    // gives, up to KeptCopies copies; more are counted over the places.
    void talliesGiveTheRatesOfThePlaces_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("lastCopies");
        QTest::newRow("the last copy, signs in both layouts") << "layouts" << 1;
        QTest::newRow("the last three, taken from both layouts") << "layouts" << 3;
        QTest::newRow("more asked than there are copies") << "layouts" << 50;
        QTest::newRow("the last ten of 260, a sign with three") << "many" << 10;
        QTest::newRow("all that are kept: the oldest wrong copies fell out")
            << "many" << record::Record::KeptCopies;
        QTest::newRow("more than are kept: counted over the places") << "many" << 250;
        QTest::newRow("none asked") << "many" << 0;
        QTest::newRow("forty sessions of ten signs, the last seven") << "mixed" << 7;
        QTest::newRow("forty sessions of ten signs, all") << "mixed" << 100;
    }

    void talliesGiveTheRatesOfThePlaces()
    {
        QFETCH(QString, kind);
        QFETCH(int, lastCopies);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("record.sqlite"));
        record::Record rec(path);
        for (const record::Session &s : tallyCase(kind))
            rec.addSession(s);
        QCOMPARE(storedTallies(path), talliesOverThePlaces(path));
        QCOMPARE(describe(rec.signErrorRates(lastCopies)),
                 lastCopies > 0 ? ratesOverThePlaces(path, lastCopies) : QStringList());
    }

    // An older record's upgrade fills the tallies from its places; the sessions stored after
    // add to them.
    void upgradeBuildsTheTallies_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<bool>("ahead"); // upgraded by checkAndUpgrade before it is opened
        QTest::newRow("a version 1 record") << 1 << false;
        QTest::newRow("a version 2 record") << 2 << false;
        QTest::newRow("a version 2 record upgraded ahead") << 2 << true;
    }

    void upgradeBuildsTheTallies()
    {
        QFETCH(int, version);
        QFETCH(bool, ahead);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("record.sqlite"));
        writeSchemaOneRecord(path);
        {
            // More places than are kept of 5, in both layouts for К, newest with the highest id.
            Peek peek(path);
            QVERIFY(peek.exec(QStringLiteral("BEGIN")));
            for (int i = 0; i < 230; ++i)
                QVERIFY(peek.exec(QStringLiteral("INSERT INTO signs(session_id, position, sent,"
                                                 " copied, correct) VALUES(5, ?, ?, ?, ?)"),
                                  {10 + i, i % 3 ? "5" : (i % 2 ? "K" : "К"), "x", i % 9 ? 1 : 0}));
            QVERIFY(peek.exec(QStringLiteral("COMMIT")));
            if (version == 2) {
                QVERIFY(
                    peek.exec(QStringLiteral("ALTER TABLE sessions ADD COLUMN lesson INTEGER")));
                QVERIFY(peek.exec(QStringLiteral("PRAGMA user_version = 2")));
            }
        }
        const QStringList expected = talliesOverThePlaces(path);
        QCOMPARE(expected.size(), 8); // V and Q count as Ж and Щ
        if (ahead) {
            QVERIFY(record::checkAndUpgrade(path));
            Peek peek(path);
            QCOMPARE(peek.value(QStringLiteral("PRAGMA user_version")).toInt(),
                     record::Record::SchemaVersion);
            QCOMPARE(peek.value(QStringLiteral("SELECT count(*) FROM integrity_checks")).toInt(),
                     1);
            QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"record.sqlite"});
        }
        {
            record::Record rec(path);
            QVERIFY(!rec.readOnly());
            QCOMPARE(rec.version(), record::Record::SchemaVersion);
            QCOMPARE(storedTallies(path), expected);
            QCOMPARE(describe(rec.signErrorRates(record::Record::KeptCopies)),
                     ratesOverThePlaces(path, record::Record::KeptCopies));
            rec.addSession(makeSession(Day1.addDays(30), {{"5", ""}, {"K", "K"}, {"Ы", "Ы"}}));
            QCOMPARE(storedTallies(path), talliesOverThePlaces(path));
            QCOMPARE(describe(rec.signErrorRates(20)), ratesOverThePlaces(path, 20));
        }
        QCOMPARE(Peek(path).value(QStringLiteral("PRAGMA user_version")).toInt(),
                 record::Record::SchemaVersion);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"record.sqlite"});
    }

    // A session's tallies are written in its transaction: a session refused anywhere leaves
    // every tally as it was.
    void refusedSessionLeavesTheTallies_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::newRow("refused at its third place")
            << "CREATE TRIGGER refuse BEFORE INSERT ON signs WHEN NEW.position = 2"
               " BEGIN SELECT RAISE(ABORT, 'refused'); END";
        QTest::newRow("refused at its second sign's tally, after the first's")
            << "CREATE TRIGGER refuse BEFORE UPDATE ON sign_tallies WHEN NEW.sign = '2'"
               " BEGIN SELECT RAISE(ABORT, 'refused'); END";
        QTest::newRow("refused at a new sign's tally")
            << "CREATE TRIGGER refuse BEFORE INSERT ON sign_tallies WHEN NEW.sign = '3'"
               " BEGIN SELECT RAISE(ABORT, 'refused'); END";
    }

    void refusedSessionLeavesTheTallies()
    {
        QFETCH(QString, trigger);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("record.sqlite"));
        record::Record rec(path);
        rec.addSession(makeSession(Day1, {{"1", "1"}, {"2", "4"}}));
        const QStringList before = storedTallies(path);
        QCOMPARE(before, (QStringList{"1|1", "2|0"}));
        QVERIFY(Peek(path).exec(trigger));
        QVERIFY_THROWS_EXCEPTION(
            record::Error,
            rec.addSession(makeSession(Day1.addDays(1), {{"1", "7"}, {"2", "2"}, {"3", "3"}})));
        QCOMPARE(storedTallies(path), before);
        QCOMPARE(describe(rec.signErrorRates(5)), (QStringList{"1 1 0", "2 1 1"}));
        QCOMPARE(Peek(path).value(QStringLiteral("SELECT count(*) FROM signs")).toInt(), 2);
    }

    // A record that checkAndUpgrade found sound lately is opened without the check; one never
    // found sound, or long ago, is checked as it is opened, and moved aside when damaged.
    void integrityCheckSparesTheOpeningsOfADay_data()
    {
        QTest::addColumn<int>("stampAgeSecs"); // -1: no stamp
        QTest::addColumn<bool>("checkedAtOpening");
        QTest::newRow("never found sound") << -1 << true;
        QTest::newRow("found sound an hour ago") << 3600 << false;
        QTest::newRow("found sound 25 hours ago") << 25 * 3600 << true;
        QTest::newRow("found sound an hour from now (the clock went back)") << -3600 << true;
    }

    void integrityCheckSparesTheOpeningsOfADay()
    {
        QFETCH(int, stampAgeSecs);
        QFETCH(bool, checkedAtOpening);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("record.sqlite"));
        {
            record::Record rec(path);
            for (int i = 0; i < 40; ++i) {
                record::Session s = makeSession(Day1.addDays(i), {});
                for (int k = 0; k < 100; ++k)
                    s.places.push_back({QStringLiteral("1"), QStringLiteral("2"), false, k / 5});
                rec.addSession(s);
            }
        }
        QVERIFY(record::checkAndUpgrade(path));
        QCOMPARE(Peek(path).value(QStringLiteral("SELECT count(*) FROM integrity_checks")).toInt(),
                 1);
        {
            Peek peek(path);
            QVERIFY(peek.exec(QStringLiteral("DELETE FROM integrity_checks")));
            if (stampAgeSecs != -1)
                QVERIFY(peek.exec(
                    QStringLiteral("INSERT INTO integrity_checks(checked) VALUES(?)"),
                    {record::isoUtc(QDateTime::currentDateTimeUtc().addSecs(-stampAgeSecs))}));
        }
        // Damaged past the pages the opening reads.
        QByteArray bytes = readAll(path);
        bytes.replace(2 * 4096, 2 * 4096, QByteArray(2 * 4096, '\x5a'));
        writeAll(path, bytes);
        const QByteArray damaged = readAll(path);
        if (stampAgeSecs != -1 && !checkedAtOpening) {
            QVERIFY(record::checkAndUpgrade(path)); // lately found sound: not checked again
        } else {
            QVERIFY(!record::checkAndUpgrade(path));
            QCOMPARE(readAll(path), damaged); // a damaged file is not written
        }
        record::Record rec(path);
        QCOMPARE(!rec.movedAside().isEmpty(), checkedAtOpening);
        if (checkedAtOpening)
            QCOMPARE(readAll(rec.movedAside()), damaged);
    }

    // The statistics' reads on another thread, with a connection of their own, answer as the
    // record's own.
    void readerOnAnotherThreadReadsAsTheRecord_data()
    {
        QTest::addColumn<int>("sinceDays"); // 0: all sessions
        QTest::newRow("all sessions") << 0;
        QTest::newRow("since the 20th session") << 20;
    }

    void readerOnAnotherThreadReadsAsTheRecord()
    {
        QFETCH(int, sinceDays);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("record.sqlite"));
        record::Record rec(path);
        int n = 0;
        for (record::Session s : tallyCase(QStringLiteral("mixed"))) {
            s.started = Day1.addDays(n);
            if (n % 3 == 0)
                s.lesson = 12;
            if (n++ % 4 == 1)
                s.band = band(n);
            rec.addSession(s);
            // A sending session every third day, its dots and dashes a little uneven.
            if (n % 3 == 0) {
                record::SendingSession keying = makeSendingSession(
                    s.started.addSecs(600),
                    {keyed("К", "К", {180.0 + n, 60, 175}, {0, 61, 58}),
                     keyed("Е", n % 2 ? "Е" : "И", {55.0 + n % 7}, {190}), keyed("5", "")});
                rec.addSendingSession(keying);
            }
        }
        const QDateTime since = sinceDays > 0 ? Day1.addDays(sinceDays) : QDateTime();
        auto summaries = [](const std::vector<record::SignSummary> &all) {
            QStringList out;
            for (const record::SignSummary &s : all)
                out << QStringLiteral("%1 %2 %3 %4 %5 %6")
                           .arg(s.sign)
                           .arg(s.sent)
                           .arg(s.right)
                           .arg(s.commonWrong)
                           .arg(s.commonWrongCount)
                           .arg(s.commonWrongIsMissed);
            return out;
        };
        QStringList sessions, signs, sendingSessions, sendingSigns;
        QString problem;
        std::unique_ptr<QThread> thread(QThread::create([&] {
            try {
                record::RecordReader reader(path, rec.version());
                sessions = describe(reader.sessions(since));
                signs = summaries(reader.signSummaries(since));
                sendingSessions = describe(reader.sendingSessions(since));
                sendingSigns = describe(reader.sendingSignSummaries(since));
            } catch (const record::Error &error) {
                problem = QString::fromStdString(error.what());
            }
        }));
        thread->start();
        QVERIFY(thread->wait(30000));
        QCOMPARE(problem, QString());
        QCOMPARE(sessions, describe(rec.sessions(since)));
        QCOMPARE(signs, summaries(rec.signSummaries(since)));
        QCOMPARE(sessions.size(), sinceDays > 0 ? 40 - sinceDays : 40);
        QVERIFY(signs.size() > 10);
        QCOMPARE(sendingSessions, describe(rec.sendingSessions(since)));
        QCOMPARE(sendingSigns, describe(rec.sendingSignSummaries(since)));
        QCOMPARE(sendingSessions.size(), sinceDays > 0 ? 7 : 13);
        QCOMPARE(sendingSigns.size(), 3);
    }

    void csvExport()
    {
        QTemporaryDir dir;
        record::Record rec(dir.filePath(QStringLiteral("record.sqlite")));
        rec.addSession(makeSession(Day1, {{"1", "1"}, {"2", "2"}, {"3", "4"}, {"5", ""}}));
        record::Session inLesson = makeSession(Day1.addDays(1), {{"К", "К"}});
        inLesson.lesson = 12;
        rec.addSession(inLesson);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        rec.exportCsv(buffer);
        QCOMPARE(
            buffer.data(),
            QByteArray("id,started,mode,latin,dot_ms,signs_per_minute,groups_per_minute,"
                       "duration_ms,signs_sent,signs_right,score_percent,lesson\r\n"
                       "1,2026-12-01T10:00:00Z,digits,0,60,42.50,8.50,12345,4,2,50.0,\r\n"
                       "2,2026-12-02T10:00:00Z,digits,0,60,42.50,8.50,12345,1,1,100.0,12\r\n"));
    }
    // Another process holds the record locked as it is first opened: it is in use, not damaged.
    // The open returns while the lock is held, nothing is renamed aside, a read fails rather
    // than finding nothing, and once the lock goes every session is there and the record takes
    // new ones.
    void lockedRecordIsInUseNotDamaged()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("record.sqlite"));
        {
            record::Record rec(path);
            for (int day = 0; day < 3; ++day)
                rec.addSession(makeSession(Day1.addDays(day), {{"1", "1"}, {"2", "3"}}));
        }
        const QByteArray before = readAll(path);
        RecordLock lock(path, QStringLiteral("exclusive"));
        QVERIFY(lock.held());

        record::Record rec(path);
        QVERIFY2(rec.movedAside().isEmpty(), qPrintable(rec.movedAside()));
        QVERIFY(rec.busy());
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("*damaged*")}), QStringList());
        QCOMPARE(readAll(path), before);
        // Not an empty record: a read fails while the lock is held.
        QVERIFY_THROWS_EXCEPTION(record::Error, rec.sessions());
        QVERIFY(!rec.retry()); // still locked

        lock.release();
        QVERIFY(rec.retry());
        QVERIFY(!rec.busy());
        QCOMPARE(int(rec.sessions().size()), 3);
        QVERIFY(rec.addSession(makeSession(Day1.addDays(3), {{"4", "4"}})) > 0);
        QCOMPARE(int(rec.sessions().size()), 4);
    }

    void recordLockedAsItsTablesAreReadIsInUse_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("locked as the first table is looked at") << "sessions";
        QTest::newRow("locked as the last table is looked at") << "reaction_items";
    }

    // Another program locks a sound record after its check, as its tables are looked at: the
    // record is in use, not one of some other program's. Nothing is renamed aside, the session
    // kept for later stays kept, and once the lock goes every session is there.
    void recordLockedAsItsTablesAreReadIsInUse()
    {
        QFETCH(QString, table);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("record.sqlite"));
        {
            record::Record rec(path);
            for (int day = 0; day < 3; ++day)
                rec.addSession(makeSession(Day1.addDays(day), {{"1", "1"}, {"2", "3"}}));
        }
        const record::Session kept = makeSession(Day1.addDays(3), {{"4", "4"}});
        writeAll(path + QStringLiteral(".pending"), record::pendingFileBytes({{kept}, {}, {}, {}}));
        const QByteArray before = readAll(path);

        std::optional<RecordLock> lock;
        std::optional<record::Record> rec;
        {
            const QByteArray prefix = "PRAGMA table_info(" + table.toLatin1() + ")";
            AtStatement locking(AtStatement::Begins, prefix.constData(),
                                [&] { lock.emplace(path, QStringLiteral("exclusive")); });
            rec.emplace(path);
            QVERIFY(locking.done());
        }
        QVERIFY(lock->held());
        QVERIFY2(rec->movedAside().isEmpty(), qPrintable(rec->movedAside()));
        QVERIFY(rec->busy());
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("*damaged*")}), QStringList());
        QCOMPARE(readAll(path), before);
        QCOMPARE(rec->pendingCount(), 1);
        QVERIFY_THROWS_EXCEPTION(record::Error, rec->sessions());

        lock->release();
        QVERIFY(rec->retry());
        QVERIFY(!rec->busy());
        QCOMPARE(rec->pendingCount(), 0);
        const std::vector<record::Session> sessions = rec->sessions();
        QCOMPARE(int(sessions.size()), 4);
        QCOMPARE(sessions.back().started, kept.started);
    }

    // Sessions kept for later wait while the record is busy, also when the lock goes between
    // the opening and their writing: nothing is written into a file the opening did not get to
    // read, here a newer program's record.
    void keptSessionsWaitWhileTheRecordIsBusy()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("record.sqlite"));
        const QString pendingPath = path + QStringLiteral(".pending");
        record::Record(path).addSession(makeSession(Day1, {{"1", "1"}}));
        QVERIFY(Peek(path).exec(
            QStringLiteral("PRAGMA user_version = %1").arg(record::Record::SchemaVersion + 1)));
        const record::Session kept = makeSession(Day1.addDays(1), {{"2", "2"}});
        writeAll(pendingPath, record::pendingFileBytes({{kept}, {}, {}, {}}));
        const QByteArray before = readAll(path);

        RecordLock lock(path, QStringLiteral("exclusive"));
        QVERIFY(lock.held());
        std::optional<record::Record> rec;
        {
            // The lock goes as soon as the opening has met it.
            AtStatement freeing(AtStatement::Ended, "PRAGMA user_version", [&] { lock.release(); });
            rec.emplace(path);
            QVERIFY(freeing.done());
        }
        QVERIFY(rec->busy());
        QCOMPARE(rec->pendingCount(), 1);
        QCOMPARE(readAll(path), before);

        QVERIFY(!rec->retry());
        QVERIFY(rec->newer());
        QCOMPARE(rec->pendingCount(), 1);
        QCOMPARE(readAll(path), before);
        QCOMPARE(int(rec->sessions().size()), 1);
        const std::optional<record::PendingFile> inFile =
            record::pendingFromBytes(readAll(pendingPath));
        QVERIFY(inFile);
        QCOMPARE(describe(inFile->sessions), QStringList{describe(kept)});
    }

    void retryOfARecordThatMayOnlyBeReadKeepsTheSessions_data()
    {
        QTest::addColumn<bool>("newer");
        QTest::newRow("a newer program's record by then") << true;
        QTest::newRow("a file that may not be written by then") << false;
    }

    // A record busy when a session came turns out, once the lock goes, to be one that may only
    // be read: the retry says the session still waits, and it does, in its file.
    void retryOfARecordThatMayOnlyBeReadKeepsTheSessions()
    {
        QFETCH(bool, newer);
        QTemporaryDir dir;
        QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7777));
        const QString path = dir.filePath(QStringLiteral("record.sqlite"));
        record::Record(path).addSession(makeSession(Day1, {{"1", "1"}}));
        const record::Session kept = makeSession(Day1.addDays(1), {{"2", "2"}});
        RecordLock lock(path, QStringLiteral("exclusive"));
        QVERIFY(lock.held());
        std::optional<UnprivilegedFileAccess> unprivileged;
        if (!newer) {
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                            QFileDevice::ReadOther);
            unprivileged.emplace();
            QVERIFY(unprivileged->inForce());
        }
        record::Record rec(path);
        QVERIFY(rec.busy());
        QCOMPARE(rec.addSession(kept), std::int64_t(0));
        lock.release();
        if (newer)
            QVERIFY(Peek(path).exec(
                QStringLiteral("PRAGMA user_version = %1").arg(record::Record::SchemaVersion + 1)));
        const QByteArray before = readAll(path);

        QVERIFY(!rec.retry());
        QVERIFY(!rec.busy());
        QVERIFY(!rec.upgradeWaits());
        QVERIFY(rec.readOnly());
        QCOMPARE(rec.newer(), newer);
        QCOMPARE(rec.pendingCount(), 1);
        QVERIFY(!rec.retry());
        QCOMPARE(readAll(path), before);
        QCOMPARE(int(rec.sessions().size()), 1);
        const std::optional<record::PendingFile> inFile =
            record::pendingFromBytes(readAll(path + QStringLiteral(".pending")));
        QVERIFY(inFile);
        QCOMPARE(describe(inFile->sessions), QStringList{describe(kept)});
    }

    void sessionsAddedWhileLockedAreKeptAndWrittenInOrder_data() { keptWhileLockedRows(); }

    // A session that can't be written for another process's lock is kept, in memory and in
    // the pending file, and written at the next chance after those kept before it: none lost,
    // none written twice, every field and place as it was.
    void sessionsAddedWhileLockedAreKeptAndWrittenInOrder()
    {
        QFETCH(QString, lock);
        QFETCH(QString, writtenBy);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("record.sqlite"));
        const QString pendingPath = path + QStringLiteral(".pending");
        auto rec = std::make_unique<record::Record>(path);
        rec->addSession(makeSession(Day1, {{"1", "1"}}));

        std::vector<record::Session> kept;
        for (int n = 1; n <= 3; ++n) {
            record::Session s =
                makeSession(Day1.addSecs(n * 60), {{"Ж", "Ж"}, {"", "9"}, {"Ю", ""}});
            s.lesson = n == 2 ? std::optional<int>() : std::optional<int>(10 + n);
            s.latin = n == 3;
            s.signsPerMinute = 40.25 + n;
            if (n != 2)
                s.band = band(-2.5 * n);
            kept.push_back(s);
        }
        {
            RecordLock holder(path, lock);
            QVERIFY(holder.held());
            for (int n = 0; n < 3; ++n) {
                QCOMPARE(rec->addSession(kept[std::size_t(n)]), std::int64_t(0));
                QCOMPARE(rec->pendingCount(), n + 1);
                const std::optional<record::PendingFile> inFile =
                    record::pendingFromBytes(readAll(pendingPath));
                QVERIFY(inFile);
                QCOMPARE(int(inFile->sessions.size()), n + 1);
                QCOMPARE(describe(inFile->sessions.back()), describe(kept[std::size_t(n)]));
            }
            if (writtenBy == QLatin1String("open"))
                rec.reset(); // this run ends with them in the file only
        }

        const record::Session last = makeSession(Day1.addSecs(600), {{"5", "5"}});
        QVERIFY(writeKept(writtenBy, rec, path,
                          [&last](record::Record &r) { return r.addSession(last) == 5; }));
        QCOMPARE(rec->pendingCount(), 0);
        QVERIFY(!QFileInfo::exists(pendingPath));

        QStringList expected{
            QStringLiteral("1 2026-12-01T10:00:00Z digits 0 60 42.5 8.5 12345 1 1 -")};
        for (std::size_t n = 0; n < kept.size(); ++n) {
            record::Session s = kept[n];
            s.id = std::int64_t(n) + 2;
            expected << describe(s);
        }
        record::Session lastStored = last;
        lastStored.id = 5;
        expected << describe(lastStored);
        QCOMPARE(describe(rec->sessions()), expected);
        Peek peek(path);
        QCOMPARE(peek.rows(QStringLiteral("SELECT session_id, position, sent, copied, correct"
                                          " FROM signs WHERE session_id = 3 ORDER BY position")),
                 (QStringList{"3|0|Ж|Ж|1", "3|1||9|0", "3|2|Ю||0"}));
    }

    void sendingSessionsKeptWhileLockedAreWrittenOnceItGoes_data() { keptWhileLockedRows(); }

    // Sending sessions that can't be written for another process's lock are kept beside the
    // copy sessions kept meanwhile, in the pending file (of version 3 with them), and written at
    // the next chance: each kind in its table in order, none lost, none twice, every place and
    // timing as it was.
    void sendingSessionsKeptWhileLockedAreWrittenOnceItGoes()
    {
        QFETCH(QString, lock);
        QFETCH(QString, writtenBy);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("record.sqlite"));
        const QString pendingPath = path + QStringLiteral(".pending");
        auto rec = std::make_unique<record::Record>(path);
        record::SendingSession first = makeSendingSession(Day1, {keyed("Е", "Е", {60}, {0})});
        rec->addSendingSession(first);
        rec->addSession(makeSession(Day1, {{"1", "1"}}));

        record::SendingSession echoed = makeSendingSession(
            Day1.addSecs(60), {keyed("Ж", "Ж", {61.5, 58.2, 60, 182}, {0, 60, 59.5, 61}),
                               keyed("Ю", "", {}, {}), keyed("", "Т", {190}, {170}, 1)});
        echoed.echo = true;
        echoed.keyer = QStringLiteral("straight");
        record::SendingSession latin = makeSendingSession(
            Day1.addSecs(120), {keyed("Q", "Q", {190, 205, 66, 201}, {0, 70, 68, 71})});
        latin.latin = true;
        const record::Session copy = makeSession(Day1.addSecs(90), {{"Ж", "Ж"}, {"5", ""}});
        {
            RecordLock holder(path, lock);
            QVERIFY(holder.held());
            QCOMPARE(rec->addSendingSession(echoed), std::int64_t(0));
            QCOMPARE(echoed.id, std::int64_t(0));
            QCOMPARE(rec->addSession(copy), std::int64_t(0));
            QCOMPARE(rec->addSendingSession(latin), std::int64_t(0));
            QCOMPARE(rec->pendingCount(), 3);
            const QByteArray bytes = readAll(pendingPath);
            QCOMPARE(
                QJsonDocument::fromJson(bytes).object().value(QLatin1String("version")).toInt(), 3);
            const std::optional<record::PendingFile> inFile = record::pendingFromBytes(bytes);
            QVERIFY(inFile);
            QCOMPARE(describe(inFile->sessions), QStringList{describe(copy)});
            QCOMPARE(describe(inFile->sendingSessions),
                     (QStringList{describe(echoed), describe(latin)}));
            QCOMPARE(describe(inFile->sendingSessions[0].places), describe(echoed.places));
            if (writtenBy == QLatin1String("open"))
                rec.reset(); // this run ends with them in the file only
        }

        record::SendingSession last =
            makeSendingSession(Day1.addSecs(600), {keyed("И", "И", {60, 58}, {0, 61})});
        QVERIFY(writeKept(writtenBy, rec, path,
                          [&last](record::Record &r) { return r.addSendingSession(last) == 4; }));
        QCOMPARE(rec->pendingCount(), 0);
        QVERIFY(!QFileInfo::exists(pendingPath));
        QCOMPARE(describe(rec->sendingSessions()),
                 (QStringList{describe(first), describeStored(echoed, 2), describeStored(latin, 3),
                              describe(last)}));
        QCOMPARE(
            describe(rec->sendingPlaces(2)),
            (QStringList{"Ж|Ж|1|0|61.5,58.2,60,182|0,60,59.5,61", "Ю||0|0||", "|Т|0|1|190|170"}));
        QCOMPARE(describe(rec->sendingPlaces(3)), QStringList{"Q|Q|1|0|190,205,66,201|0,70,68,71"});
        QStringList copies{
            QStringLiteral("1 2026-12-01T10:00:00Z digits 0 60 42.5 8.5 12345 1 1 -")};
        record::Session copyStored = copy;
        copyStored.id = 2;
        copies << describe(copyStored);
        QCOMPARE(describe(rec->sessions()), copies);
    }

    void raceRoundsKeptWhileLockedAreWrittenOnceItGoes_data() { keptWhileLockedRows(); }

    // Race rounds that can't be written for another process's lock are kept beside the sessions
    // kept meanwhile, in the pending file (of version 4 with them), and written at the next
    // chance: in order, none lost, none twice, every call as it was.
    void raceRoundsKeptWhileLockedAreWrittenOnceItGoes()
    {
        QFETCH(QString, lock);
        QFETCH(QString, writtenBy);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("record.sqlite"));
        const QString pendingPath = path + QStringLiteral(".pending");
        auto rec = std::make_unique<record::Record>(path);
        record::RaceRound first = makeRaceRound(Day1, threeCalls());
        rec->addRaceRound(first);

        record::RaceRound banded = makeRaceRound(Day1.addSecs(60), threeCalls());
        banded.band = band(-8.5);
        record::RaceRound closed = makeRaceRound(
            Day1.addSecs(120), {raceCall("ua3abc", "UA3ABC", 33.75, 3, 51, 99.5)}, false);
        closed.calls.front().correct = true;
        const record::Session copy = makeSession(Day1.addSecs(90), {{"Ж", "Ж"}});
        {
            RecordLock holder(path, lock);
            QVERIFY(holder.held());
            QCOMPARE(rec->addRaceRound(banded), std::int64_t(0));
            QCOMPARE(banded.id, std::int64_t(0));
            QCOMPARE(rec->addSession(copy), std::int64_t(0));
            QCOMPARE(rec->addRaceRound(closed), std::int64_t(0));
            QCOMPARE(rec->pendingCount(), 3);
            const QByteArray bytes = readAll(pendingPath);
            QCOMPARE(
                QJsonDocument::fromJson(bytes).object().value(QLatin1String("version")).toInt(), 4);
            const std::optional<record::PendingFile> inFile = record::pendingFromBytes(bytes);
            QVERIFY(inFile);
            QCOMPARE(describe(inFile->sessions), QStringList{describe(copy)});
            QVERIFY(inFile->sendingSessions.empty());
            QCOMPARE(describe(inFile->raceRounds),
                     (QStringList{describe(banded), describe(closed)}));
            QCOMPARE(describe(inFile->raceRounds[0].calls), describe(banded.calls));
            QCOMPARE(describe(inFile->raceRounds[1].calls), describe(closed.calls));
            if (writtenBy == QLatin1String("open"))
                rec.reset(); // this run ends with them in the file only
        }

        record::RaceRound last = makeRaceRound(Day1.addSecs(600), threeCalls());
        QVERIFY(writeKept(writtenBy, rec, path,
                          [&last](record::Record &r) { return r.addRaceRound(last) == 4; }));
        QCOMPARE(rec->pendingCount(), 0);
        QVERIFY(!QFileInfo::exists(pendingPath));
        QCOMPARE(describe(rec->raceRounds()),
                 (QStringList{describe(first), describeStored(banded, 2), describeStored(closed, 3),
                              describe(last)}));
        QCOMPARE(describe(rec->raceCalls(2)), describe(banded.calls));
        QCOMPARE(describe(rec->raceCalls(3)), QStringList{"ua3abc|UA3ABC|33.75|3|1|51|99.5"});
        QCOMPARE(int(rec->sessions().size()), 1);
    }

    void reactionRoundsKeptWhileLockedAreWrittenOnceItGoes_data() { keptWhileLockedRows(); }

    // Recognition rounds that can't be written for another process's lock are kept beside what
    // else is kept meanwhile, in the pending file (of version 5 with them), and written at the
    // next chance: in order, none lost, none twice, every item as it was.
    void reactionRoundsKeptWhileLockedAreWrittenOnceItGoes()
    {
        QFETCH(QString, lock);
        QFETCH(QString, writtenBy);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("record.sqlite"));
        const QString pendingPath = path + QStringLiteral(".pending");
        auto rec = std::make_unique<record::Record>(path);
        record::ReactionRound first = makeReactionRound(Day1, fourItems());
        rec->addReactionRound(first);

        record::ReactionRound calls =
            makeReactionRound(Day1.addSecs(60), {reactionItem("UA3ABC", "UA3ABC", 1830.25)});
        calls.source = QStringLiteral("calls");
        calls.latin = true;
        record::ReactionRound left =
            makeReactionRound(Day1.addSecs(120), {reactionItem("Щ", "", 2000)}, false);
        record::RaceRound race = makeRaceRound(Day1.addSecs(90), threeCalls());
        {
            RecordLock holder(path, lock);
            QVERIFY(holder.held());
            QCOMPARE(rec->addReactionRound(calls), std::int64_t(0));
            QCOMPARE(calls.id, std::int64_t(0));
            QCOMPARE(rec->addRaceRound(race), std::int64_t(0));
            QCOMPARE(rec->addReactionRound(left), std::int64_t(0));
            QCOMPARE(rec->pendingCount(), 3);
            record::PendingFile inFile;
            readPendingFile(pendingPath, 5, inFile);
            QCOMPARE(describe(inFile.raceRounds), QStringList{describe(race)});
            QCOMPARE(describe(inFile.reactionRounds),
                     (QStringList{describe(calls), describe(left)}));
            QCOMPARE(describe(inFile.reactionRounds[1].items), describe(left.items));
            if (writtenBy == QLatin1String("open"))
                rec.reset(); // this run ends with them in the file only
        }

        record::ReactionRound last = makeReactionRound(Day1.addSecs(600), fourItems());
        QVERIFY(writeKept(writtenBy, rec, path,
                          [&last](record::Record &r) { return r.addReactionRound(last) == 4; }));
        QCOMPARE(rec->pendingCount(), 0);
        QVERIFY(!QFileInfo::exists(pendingPath));
        QCOMPARE(describe(rec->reactionRounds()),
                 (QStringList{describe(first), describeStored(calls, 2), describeStored(left, 3),
                              describe(last)}));
        QCOMPARE(describe(rec->reactionItems(2)), QStringList{"UA3ABC|UA3ABC|1|0|1830.25"});
        QCOMPARE(describe(rec->reactionItems(3)), QStringList{"Щ||0|1|2000"});
        QCOMPARE(int(rec->raceRounds().size()), 1);
    }

    // A run that wrote a kept session but was stopped before it could drop it from the file
    // does not get it written twice.
    void keptSessionAlreadyWrittenIsNotWrittenTwice()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("record.sqlite"));
        const record::Session written = makeSession(Day1, {{"1", "1"}});
        const record::Session waiting = makeSession(Day1.addSecs(60), {{"2", "2"}});
        record::SendingSession sent = makeSendingSession(Day1, {keyed("Е", "Е", {60}, {0})});
        record::SendingSession unsent =
            makeSendingSession(Day1.addSecs(60), {keyed("Т", "Т", {180}, {0})});
        record::RaceRound raced = makeRaceRound(Day1, threeCalls());
        record::RaceRound unraced = makeRaceRound(Day1.addSecs(60), threeCalls(), false);
        {
            record::Record first(path);
            first.addSession(written);
            first.addSendingSession(sent);
            first.addRaceRound(raced);
        }
        unraced.callCount = int(unraced.calls.size());
        writeAll(
            path + QStringLiteral(".pending"),
            record::pendingFileBytes({{written, waiting}, {sent, unsent}, {raced, unraced}, {}}));

        record::Record rec(path);
        QCOMPARE(rec.pendingCount(), 0);
        QCOMPARE(describe(rec.sessions()),
                 (QStringList{"1 2026-12-01T10:00:00Z digits 0 60 42.5 8.5 12345 1 1 -",
                              "2 2026-12-01T10:01:00Z digits 0 60 42.5 8.5 12345 1 1 -"}));
        QCOMPARE(describe(rec.sendingSessions()),
                 (QStringList{describe(sent), describeStored(unsent, 2)}));
        QCOMPARE(describe(rec.raceRounds()),
                 (QStringList{describe(raced), describeStored(unraced, 2)}));
    }

    // Two runs of the program keep sessions while the record is locked: neither run's saves of
    // the file beside the record drop what the other kept there.
    void twoRunsKeepingSessionsLoseNone()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("record.sqlite"));
        auto first = std::make_unique<record::Record>(path);
        auto second = std::make_unique<record::Record>(path);
        std::vector<record::Session> kept;
        for (int n = 1; n <= 4; ++n)
            kept.push_back(makeSession(Day1.addSecs(n * 60), {{"Ж", "Ж"}, {"5", "6"}}));
        std::vector<record::SendingSession> keptSending;
        for (int n = 1; n <= 2; ++n)
            keptSending.push_back(
                makeSendingSession(Day1.addSecs(n * 60 + 30), {keyed("Е", "Е", {60.0 + n}, {0})}));
        {
            RecordLock holder(path, QStringLiteral("exclusive"));
            QVERIFY(holder.held());
            QCOMPARE(first->addSession(kept[0]), std::int64_t(0));
            QCOMPARE(second->addSendingSession(keptSending[0]), std::int64_t(0));
            QCOMPARE(second->addSession(kept[1]), std::int64_t(0));
            QCOMPARE(first->addSession(kept[2]), std::int64_t(0));
            QCOMPARE(first->addSendingSession(keptSending[1]), std::int64_t(0));
            QCOMPARE(second->addSession(kept[3]), std::int64_t(0));
            const std::optional<record::PendingFile> inFile =
                record::pendingFromBytes(readAll(path + QStringLiteral(".pending")));
            QVERIFY(inFile);
            QCOMPARE(int(inFile->sessions.size()), 4);
            QCOMPARE(int(inFile->sendingSessions.size()), 2);
        }
        // The first run writes them all, the second finds them written and writes none twice.
        QVERIFY(first->retry());
        QVERIFY(second->retry());
        QCOMPARE(first->pendingCount(), 0);
        QCOMPARE(second->pendingCount(), 0);
        QVERIFY(!QFileInfo::exists(path + QStringLiteral(".pending")));
        QStringList expected;
        for (std::size_t n = 0; n < kept.size(); ++n) {
            record::Session s = kept[n];
            s.id = std::int64_t(n) + 1;
            expected << describe(s);
        }
        QCOMPARE(describe(second->sessions()), expected);
        QCOMPARE(
            describe(second->sendingSessions()),
            (QStringList{describeStored(keptSending[0], 1), describeStored(keptSending[1], 2)}));
    }

    // The weighted draw's rates from an older record whose upgrade waits for another program's
    // lock: a small record is counted over its places; a large one, which that would keep the
    // window waiting, gives none this once (the draw goes unweighted), until the upgrade is done.
    void ratesOfARecordWhoseUpgradeWaits_data()
    {
        QTest::addColumn<bool>("large");
        QTest::newRow("a few sessions: counted over the places") << false;
        QTest::newRow("thousands of sessions: none until the upgrade") << true;
    }
    void ratesOfARecordWhoseUpgradeWaits()
    {
        QFETCH(bool, large);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("record.sqlite"));
        writeSchemaOneRecord(path);
        if (large) {
            QVERIFY(Peek(path).exec(
                QStringLiteral("INSERT INTO sessions(id, started, mode, latin, dot_ms,"
                               " signs_per_minute, signs_sent, signs_right, groups_per_minute,"
                               " duration_ms) VALUES(5000, '2026-11-04T09:00:00Z', 'digits', 0,"
                               " 60, 40, 0, 0, 8, 1000)")));
        }
        std::unique_ptr<record::Record> rec;
        record::RecordRates rates([&] { return path; }, [&] { return rec.get(); });
        {
            RecordLock holder(path, QStringLiteral("immediate"));
            QVERIFY(holder.held());
            rec = std::make_unique<record::Record>(path);
            QVERIFY(rec->upgradeWaits());
            if (large) {
                QVERIFY_THROWS_EXCEPTION(std::runtime_error, rates.recentTallies(10));
            } else {
                const training::Tallies counted = rates.recentTallies(10);
                QCOMPARE(counted[*training::tableIndex('\xC6')].copies, 2u); // Ж, and V its twin
            }
        }
        QVERIFY(rec->retry());
        QCOMPARE(rec->version(), record::Record::SchemaVersion);
        const training::Tallies kept = rates.recentTallies(10);
        QCOMPARE(kept[*training::tableIndex('\xC6')].copies, 2u);
        QCOMPARE(kept[*training::tableIndex('\xC6')].errors, 0u);
    }

    // Opened while the start-up check upgrades it on its own connection: the opening leaves the
    // upgrade to the check, reads the older record as it is and keeps a session for later, which
    // is written once the check is done.
    void recordOpenedWhileCheckedElsewhereWaitsForTheUpgrade()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("record.sqlite"));
        writeSchemaOneRecord(path);
        record::Record rec(path, true);
        QCOMPARE(rec.version(), 1);
        QVERIFY(rec.upgradeWaits());
        QCOMPARE(describe(rec.sessions()), SchemaOneRead);
        const record::Session session = makeSession(Day1, {{"1", "1"}});
        QCOMPARE(rec.addSession(session), std::int64_t(0));
        QVERIFY(!rec.retry());
        QCOMPARE(Peek(path).value(QStringLiteral("PRAGMA user_version")).toInt(), 1);

        QVERIFY(record::checkAndUpgrade(path));
        QVERIFY(rec.checkDone());
        QCOMPARE(rec.version(), record::Record::SchemaVersion);
        QVERIFY(!rec.readOnly());
        QCOMPARE(rec.pendingCount(), 0);
        const std::vector<record::Session> sessions = rec.sessions();
        QCOMPARE(int(sessions.size()), SchemaOneRead.size() + 1);
        QCOMPARE(sessions.back().started, session.started);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
                 QStringList{"record.sqlite"});
    }

    // The pending file is of version 1 while no session in it has band conditions, and an
    // older run beside this one reads it; a session with them makes it version 2, with every
    // session's conditions, null for none; a sending session makes it version 3, with the
    // sending sessions after the others. Either way the sessions read back as they were.
    void pendingFileVersions_data()
    {
        QTest::addColumn<Bands>("bands");
        QTest::addColumn<int>("sending");   // sending sessions kept beside them
        QTest::addColumn<int>("rounds");    // and race rounds
        QTest::addColumn<int>("reactions"); // and recognition rounds
        QTest::addColumn<int>("version");
        QTest::newRow("no session with conditions: version 1")
            << Bands{Band(), Band()} << 0 << 0 << 0 << 1;
        QTest::newRow("one of two with conditions: version 2")
            << Bands{Band(), band(-4)} << 0 << 0 << 0 << 2;
        QTest::newRow("every session with conditions")
            << Bands{band(0), band(25.5)} << 0 << 0 << 0 << 2;
        QTest::newRow("a sending session beside plain ones: version 3")
            << Bands{Band(), Band()} << 1 << 0 << 0 << 3;
        QTest::newRow("sending sessions beside one with conditions")
            << Bands{band(-4)} << 2 << 0 << 0 << 3;
        QTest::newRow("sending sessions alone") << Bands{} << 2 << 0 << 0 << 3;
        QTest::newRow("a race round beside plain sessions: version 4")
            << Bands{Band(), Band()} << 0 << 1 << 0 << 4;
        QTest::newRow("race rounds beside sessions of both kinds")
            << Bands{band(-4)} << 1 << 2 << 0 << 4;
        QTest::newRow("race rounds alone") << Bands{} << 0 << 2 << 0 << 4;
        QTest::newRow("a recognition round beside plain sessions: version 5")
            << Bands{Band(), Band()} << 0 << 0 << 1 << 5;
        QTest::newRow("recognition rounds beside every other kind")
            << Bands{band(-4)} << 1 << 1 << 2 << 5;
        QTest::newRow("recognition rounds alone") << Bands{} << 0 << 0 << 2 << 5;
    }

    void pendingFileVersions()
    {
        QFETCH(Bands, bands);
        QFETCH(int, sending);
        QFETCH(int, rounds);
        QFETCH(int, reactions);
        QFETCH(int, version);
        record::PendingFile kept;
        for (std::size_t n = 0; n < bands.size(); ++n) {
            kept.sessions.push_back(
                makeSession(Day1.addSecs(60 * int(n)), {{"1", "1"}, {"2", ""}}));
            kept.sessions.back().band = bands[n];
        }
        for (int n = 0; n < sending; ++n) {
            kept.sendingSessions.push_back(
                makeSendingSession(Day1.addSecs(60 * n + 30),
                                   {keyed("Ж", "Ж", {61.5, 58.25, 60, 182}, {0, 60, 59.5, 61}),
                                    keyed("Ю", ""), keyed("", "Т", {190}, {170}, 1)}));
            kept.sendingSessions.back().echo = n == 1;
            kept.sendingSessions.back().latin = n == 1;
        }
        for (int n = 0; n < rounds; ++n) {
            kept.raceRounds.push_back(
                makeRaceRound(Day1.addSecs(60 * n + 45), threeCalls(), n == 0));
            kept.raceRounds.back().callCount = 3;
            kept.raceRounds.back().band = n == 1 ? band(-12.25) : Band();
        }
        for (int n = 0; n < reactions; ++n) {
            kept.reactionRounds.push_back(
                makeReactionRound(Day1.addSecs(60 * n + 50), fourItems(), n == 0));
            kept.reactionRounds.back().itemCount = 4;
            kept.reactionRounds.back().latin = n == 1;
            kept.reactionRounds.back().source =
                n == 1 ? QStringLiteral("calls") : QStringLiteral("signs");
        }
        const QByteArray bytes = record::pendingFileBytes(kept);
        const QJsonObject file = QJsonDocument::fromJson(bytes).object();
        QCOMPARE(file.value(QLatin1String("version")).toInt(), version);
        for (const QJsonValue &session : file.value(QLatin1String("sessions")).toArray())
            QCOMPARE(session.toObject().contains(QLatin1String("band")), version >= 2);
        QCOMPARE(file.contains(QLatin1String("sendingSessions")), version >= 3);
        QCOMPARE(file.contains(QLatin1String("raceRounds")), version >= 4);
        QCOMPARE(file.contains(QLatin1String("reactionRounds")), version == 5);
        const std::optional<record::PendingFile> read = record::pendingFromBytes(bytes);
        QVERIFY(read);
        QCOMPARE(describe(read->sessions), describe(kept.sessions));
        QCOMPARE(describe(read->sendingSessions), describe(kept.sendingSessions));
        for (std::size_t n = 0; n < kept.sendingSessions.size(); ++n)
            QCOMPARE(describe(read->sendingSessions[n].places),
                     describe(kept.sendingSessions[n].places));
        QCOMPARE(describe(read->raceRounds), describe(kept.raceRounds));
        for (std::size_t n = 0; n < kept.raceRounds.size(); ++n)
            QCOMPARE(describe(read->raceRounds[n].calls), describe(kept.raceRounds[n].calls));
        QCOMPARE(describe(read->reactionRounds), describe(kept.reactionRounds));
        for (std::size_t n = 0; n < kept.reactionRounds.size(); ++n)
            QCOMPARE(describe(read->reactionRounds[n].items),
                     describe(kept.reactionRounds[n].items));
    }

    // A session without band conditions is kept in the file as before them, byte for byte; a
    // file an older run wrote reads as sessions without them.
    void pendingFileWithoutConditionsIsAsBefore()
    {
        record::Session s = makeSession(Day1, {{"1", "1"}});
        s.lesson = 4;
        const QByteArray before =
            "{\"format\":\"tikton-pending-sessions\",\"sessions\":[{\"dotMs\":60,"
            "\"durationMs\":12345,\"groupsPerMinute\":8.5,\"latin\":false,\"lesson\":4,"
            "\"mode\":\"digits\",\"places\":[{\"copied\":\"1\",\"correct\":true,\"group\":0,"
            "\"sent\":\"1\"}],\"signsPerMinute\":42.5,\"signsRight\":1,\"signsSent\":1,"
            "\"started\":\"2026-12-01T10:00:00Z\"}],\"version\":1}\n";
        QCOMPARE(record::pendingFileBytes({{s}, {}, {}, {}}), before);
        const std::optional<record::PendingFile> read = record::pendingFromBytes(before);
        QVERIFY(read);
        QCOMPARE(describe(read->sessions), QStringList{describe(s)});
        QVERIFY(!read->sessions.front().band);
    }

    // A pending file of version 3 as its format is written down, by another run, reads as the
    // session it holds.
    void pendingFileOfVersionThreeReadsAsWritten()
    {
        const std::optional<record::PendingFile> read =
            record::pendingFromBytes(pendingSendingFile("\"elementsMs\":[61.5],\"gapsMs\":[0]"));
        QVERIFY(read);
        QVERIFY(read->sessions.empty());
        QCOMPARE(describe(read->sendingSessions),
                 QStringList{"0 2026-12-01T10:00:00Z letters 0 iambic-b 18 16.5 Е|Е 1 1 60 0"});
        QCOMPARE(describe(read->sendingSessions.front().places), QStringList{"Е|Е|1|0|61.5|0"});
    }

    void unreadablePendingFileIsKeptAside_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("not JSON") << QByteArray("{\"format\": \"tikton-pending-sess");
        QTest::newRow("a later version of the file")
            << QByteArray("{\"format\":\"tikton-pending-sessions\",\"version\":4,\"sessions\":[],"
                          "\"sendingSessions\":[]}");
        QTest::newRow("an empty file") << QByteArray();
        QTest::newRow("a session without its start")
            << QByteArray("{\"format\":\"tikton-pending-sessions\",\"version\":1,\"sessions\":"
                          "[{\"mode\":\"digits\",\"latin\":false,\"dotMs\":60,"
                          "\"signsPerMinute\":1,\"groupsPerMinute\":1,\"durationMs\":1,"
                          "\"lesson\":null,\"signsSent\":0,\"signsRight\":0,\"places\":[]}]}");
        const QByteArray versionTwo =
            "{\"format\":\"tikton-pending-sessions\",\"version\":2,\"sessions\":"
            "[{\"started\":\"2026-12-01T10:00:00Z\",\"mode\":\"digits\",\"latin\":false,"
            "\"dotMs\":60,\"signsPerMinute\":1,\"groupsPerMinute\":1,\"durationMs\":1,"
            "\"lesson\":null,\"signsSent\":0,\"signsRight\":0,\"places\":[]%1}]}";
        QTest::newRow("a version 2 session without its band conditions")
            << QByteArray(versionTwo).replace("%1", "");
        QTest::newRow("band conditions that are no object")
            << QByteArray(versionTwo).replace("%1", ",\"band\":10");
        QTest::newRow("a version 3 file without its sending sessions")
            << QByteArray("{\"format\":\"tikton-pending-sessions\",\"version\":3,\"sessions\":[]}");
        QTest::newRow("a sending session's timing that is no number")
            << pendingSendingFile("\"elementsMs\":[\"60\"],\"gapsMs\":[0]");
        QTest::newRow("a sending place without its gaps")
            << pendingSendingFile("\"elementsMs\":[60]");
        QTest::newRow("band conditions without their SNR")
            << QByteArray(versionTwo)
                   .replace("%1",
                            ",\"band\":{\"bandwidthHz\":500,\"qsbDepthDb\":0,\"qsbPerMinute\":6,"
                            "\"qrmStations\":0,\"qrnPerMinute\":0}");
    }

    // A pending file that can't be read is not dropped: it is renamed aside, as it was, and
    // the record opens as ever.
    void unreadablePendingFileIsKeptAside()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("record.sqlite"));
        record::Record(path).addSession(makeSession(Day1, {{"1", "1"}}));
        writeAll(path + QStringLiteral(".pending"), bytes);

        record::Record rec(path);
        QVERIFY(!rec.pendingMovedAside().isEmpty());
        QVERIFY2(QFileInfo(rec.pendingMovedAside())
                     .fileName()
                     .startsWith(QStringLiteral("record.sqlite.pending.damaged-")),
                 qPrintable(rec.pendingMovedAside()));
        QCOMPARE(readAll(rec.pendingMovedAside()), bytes);
        QVERIFY(!QFileInfo::exists(path + QStringLiteral(".pending")));
        QCOMPARE(rec.pendingCount(), 0);
        QVERIFY(rec.movedAside().isEmpty());
        QCOMPARE(int(rec.sessions().size()), 1);
    }

    // Two processes that create the same new record at the same moment both store their
    // session, round after round: the second creator waits for the first one's tables.
    void racingCreatorsLoseNoSession()
    {
        QTemporaryDir dir;
        constexpr int Rounds = 40;
        int lost = 0;
        for (int round = 0; round < Rounds; ++round) {
            const QString path = dir.filePath(QStringLiteral("record-%1.sqlite").arg(round));
            QProcess first, second;
            for (QProcess *creator : {&first, &second}) {
                creator->start(QCoreApplication::applicationFilePath(),
                               {QStringLiteral("--create-on-cue"), path,
                                QString::number(creator == &first ? 0 : 1)});
                QVERIFY(creator->waitForStarted());
                QVERIFY(creator->waitForReadyRead(10000)); // ready, waiting for the cue
            }
            // The cue goes out to both at once (a write only leaves with a wait for it).
            first.write("\n");
            second.write("\n");
            QVERIFY(first.waitForBytesWritten(10000));
            QVERIFY(second.waitForBytesWritten(10000));
            QVERIFY(first.waitForFinished(30000));
            QVERIFY(second.waitForFinished(30000));
            record::Record rec(path);
            QVERIFY2(rec.movedAside().isEmpty(), qPrintable(rec.movedAside()));
            // Each stored its session there and then: none failed, none had to keep it for later.
            for (QProcess *creator : {&first, &second}) {
                QCOMPARE(creator->exitStatus(), QProcess::NormalExit);
                QVERIFY2(creator->exitCode() == 0, creator->readAllStandardError().constData());
            }
            if (rec.sessions().size() != 2)
                ++lost;
        }
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("*damaged*")}), QStringList());
        QCOMPARE(lost, 0);
    }

    // A failure is told in the program's words, the file's path with it, without SQLite's
    // English: a full disk (the page limit of the record's connection stands for it).
    void fullDiskIsToldInWords()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("record.sqlite"));
        record::Record rec(path);
        rec.addSession(makeSession(Day1, {{"1", "1"}}));
        const QStringList connections =
            QSqlDatabase::connectionNames().filter(QStringLiteral("tikton-record-"));
        QCOMPARE(connections.size(), 1);
        {
            QSqlQuery query(QSqlDatabase::database(connections.front(), false));
            QVERIFY(query.exec(QStringLiteral("PRAGMA page_count")) && query.next());
            const int pages = query.value(0).toInt();
            query.finish();
            QVERIFY(query.exec(QStringLiteral("PRAGMA max_page_count = %1").arg(pages)));
        }
        record::Session big = makeSession(Day1.addDays(1), {});
        for (int i = 0; i < 2000; ++i)
            big.places.push_back({QStringLiteral("Ж"), QStringLiteral("Ж"), true, i / 5});
        QString message;
        try {
            rec.addSession(big);
        } catch (const record::Error &error) {
            message = QString::fromUtf8(error.what());
        }
        QVERIFY2(message.contains(QStringLiteral("диск заполнен")), qPrintable(message));
        QVERIFY2(message.contains(QDir::toNativeSeparators(path)), qPrintable(message));
        QString words = message;
        words.remove(QDir::toNativeSeparators(path));
        QVERIFY2(!words.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))),
                 qPrintable(message));
        QCOMPARE(int(rec.sessions().size()), 1);
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--write-forever") {
        // The writer that the kill test kills: sessions of 50 places, one after another.
        record::Record rec(QString::fromLocal8Bit(argv[2]));
        for (int n = 0;; ++n) {
            record::Session s = makeSession(Day1.addSecs(n), {});
            for (int i = 0; i < 50; ++i)
                s.places.push_back({QStringLiteral("5"), i % 7 ? QStringLiteral("5") : QString(),
                                    i % 7 != 0, i / 5});
            rec.addSession(s);
            if (n == 0) {
                fputs("first\n", stdout);
                fflush(stdout);
            }
        }
    }
    if (argc == 4 && QByteArray(argv[1]) == "--create-on-cue") {
        // A creator of the race test: ready at once, it opens the record and stores one session
        // when a line comes on its input, at the same moment as the other creator. The driver is
        // loaded before, so that the two opens come within a millisecond or so.
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
            return 2;
        fputs("ready\n", stdout);
        fflush(stdout);
        char line[16];
        if (fgets(line, sizeof line, stdin) == nullptr)
            return 2;
        record::Record rec(QString::fromLocal8Bit(argv[2]));
        rec.addSession(makeSession(Day1.addSecs(QByteArray(argv[3]).toInt()), {{"1", "1"}}));
        return rec.pendingCount() == 0 ? 0 : 3;
    }
    RecordTests tests;
    const int failures = QTest::qExec(&tests, argc, argv) + runStatisticsTests(argc, argv) +
                         runStatisticsReactionTests(argc, argv);
    return failures == 0 ? 0 : 1;
}

#include "RecordTests.moc"
