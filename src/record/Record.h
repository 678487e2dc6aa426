#pragma once

// The learner's record: every checked copy session, every sending session, every round of the
// callsign race and every recognition round, kept in an SQLite file through Qt SQL.
//
// Tables (other tools may read them; the schema's version is in PRAGMA user_version):
//   sessions(id INTEGER PRIMARY KEY, started TEXT, mode TEXT, latin INTEGER, dot_ms INTEGER,
//            signs_per_minute REAL, signs_sent INTEGER, signs_right INTEGER,
//            groups_per_minute REAL, duration_ms INTEGER, lesson INTEGER)
//     started: ISO 8601 UTC ("2026-12-24T01:02:03Z"); mode: "digits", "letters" or "mixed";
//     lesson: the lesson the groups were drawn from, NULL when no lesson was on (since version 2)
//   and since version 4 the band conditions the session was sent through:
//            band_on INTEGER, snr_db REAL, bandwidth_hz REAL, qsb_depth_db REAL, qsb_rate REAL,
//            qrm INTEGER, qrn_rate REAL
//     band_on: 1 when it was sent through them, 0 when not (and for the sessions of older
//     records), the others then NULL; snr_db: signal to noise in decibels; bandwidth_hz: the
//     receiver's band-pass; qsb_depth_db and qsb_rate: the fading's depth and fades per minute;
//     qrm: other stations; qrn_rate: static crashes per minute.
//   signs(session_id INTEGER, position INTEGER, sent TEXT, copied TEXT, correct INTEGER,
//         group_no INTEGER)
//     one row per aligned place, in the order of the copy; sent or copied is '' for a missed or
//     an extra sign; correct is 1 when the copy counts as the sign sent (its Latin/Cyrillic twin,
//     either case and Ё for Е included).
//   sign_tallies(sign TEXT PRIMARY KEY, recent TEXT) (since version 3)
//     each sign's last KeptCopies copies as heard (K and К are one), oldest first: '1' for a
//     copy right, '0' for one wrong or missed; written in each session's transaction.
//   integrity_checks(checked TEXT) (since version 3)
//     when checkAndUpgrade last found the file sound, ISO 8601 UTC.
//   sending_sessions(id INTEGER PRIMARY KEY, started TEXT, source TEXT, latin INTEGER,
//                    keyer TEXT, wpm_set REAL, wpm_keyed REAL, target TEXT, decoded TEXT,
//                    signs_sent INTEGER, signs_right INTEGER, duration_ms INTEGER, echo INTEGER)
//     (since version 5) the sessions of sending: the learner keyed a target text, and what the
//     decoder made of the keying was checked against it. started: as in sessions, when the
//     keying began; source: what was keyed, "digits", "letters", "mixed", "text" or a drill's
//     name; keyer: "straight", "iambic-a", "iambic-b" or "ultimatic"; wpm_set: the speed of the
//     settings, wpm_keyed: the speed measured from the keying, both in words a minute (PARIS);
//     target and decoded: the two texts; signs_sent: the target's signs, signs_right: of them
//     decoded right; echo: 1 when the program played each sign or group first and the learner
//     keyed it back.
//   sending_signs(session_id INTEGER, position INTEGER, target TEXT, decoded TEXT,
//                 correct INTEGER, group_no INTEGER, elements TEXT, gaps TEXT) (since version 5)
//     one row per aligned place, as in signs: target or decoded is '' for a missed or an extra
//     sign, and a code the decoder has no sign for is decoded as its dots and dashes ("..--.-").
//     elements: the keyed durations of the decoded sign's elements in milliseconds, in keying
//     order, with one decimal and comma-separated ("61.5,182.0"); gaps: as many values, each the
//     key-up time before its element, so the first is the gap since the last element of the sign
//     before (0 for the first sign keyed) and the others the gaps inside the sign. Both are ''
//     for a missed sign.
//   race_rounds(id INTEGER PRIMARY KEY, started TEXT, finished INTEGER, score INTEGER,
//               start_wpm REAL, top_wpm REAL, end_wpm REAL, calls INTEGER, calls_right INTEGER,
//               duration_ms INTEGER, band_on INTEGER, snr_db REAL, bandwidth_hz REAL,
//               qsb_depth_db REAL, qsb_rate REAL, qrm INTEGER, qrn_rate REAL)
//     (since version 6) the rounds of the callsign race. started: as in sessions, when the
//     first call began to sound; finished: 1 when the round ran to its last call, 0 when it was
//     closed before (with the calls answered by then); score: the points of its calls;
//     start_wpm, top_wpm (the highest speed a call was answered right at, 0 with none) and
//     end_wpm (the speed the next call would have had) in words a minute (PARIS); calls: the
//     calls answered, calls_right: of them right; the band columns as in sessions.
//   race_calls(round_id INTEGER, position INTEGER, sent TEXT, typed TEXT, wpm REAL,
//              replays INTEGER, correct INTEGER, points INTEGER, answer_ms REAL)
//     (since version 6) one row per call of a round, in the order they were sent from 0. sent:
//     the call in Latin capitals, "/" included; typed: the answer as it was read (capitals,
//     blanks taken out, Cyrillic letters as their Latin twins); wpm: the speed it was sent at;
//     replays: the replays asked for; correct: 1 when the answer counts as the call; points:
//     what it scored; answer_ms: from the end of its last sending to the answer.
//   reaction_rounds(id INTEGER PRIMARY KEY, started TEXT, finished INTEGER, source TEXT,
//                   latin INTEGER, dot_ms INTEGER, limit_ms REAL, items INTEGER,
//                   items_right INTEGER, mean_ms REAL, median_ms REAL, duration_ms INTEGER)
//     (since version 7) the recognition rounds ("Узнавание"): one sign, word or call sounded at
//     a time, the learner answering with its key. started: as in sessions, when the first item
//     began to sound; finished: 1 when the round ran to its last item, 0 when it was left before
//     (with the items answered or missed by then); source: "signs", "words" or "calls"; latin: 1
//     when Latin letters were sounded; dot_ms: the dot of the character speed; limit_ms: an
//     answer later than this is a miss; items: the items answered or missed, items_right: of
//     them right; mean_ms and median_ms: of the right answers' reaction times, 0 with none.
//   reaction_items(round_id INTEGER, position INTEGER, sent TEXT, pressed TEXT, correct INTEGER,
//                  missed INTEGER, reaction_ms REAL)
//     (since version 7) one row per item of a round, in the order they sounded from 0. sent:
//     the sign, word or call as sounded; pressed: the answer, '' for a miss; correct: 1 when the
//     answer counts as the item; missed: 1 when no answer came within the limit; reaction_ms:
//     from the end of the item's last element to the answer's first key, the limit for a miss.
//
// A session or a round is written in one transaction. All texts are UTF-8.

#include <QDate>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

class QIODevice;

namespace record {

class PendingSessions;

// What the record raises: a file that cannot be opened, read or written. The text is the one
// the learner sees.
class Error : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// One aligned place of a copy.
struct Place
{
    QString sent;   // the sign as written in the group ("Ж", "V", "5"); empty for an extra sign
    QString copied; // as typed; empty for a missed sign
    bool correct = false;
    int group = 0; // 0-based index of the sent group (of the copy's group for an extra sign)
};

// The band conditions a session was sent through, as they were set when it started.
struct BandConditions
{
    double snrDb = 0;
    double bandwidthHz = 0;
    double qsbDepthDb = 0;
    double qsbPerMinute = 0; // fades per minute
    int qrmStations = 0;
    double qrnPerMinute = 0; // static crashes per minute

    bool operator==(const BandConditions &) const = default;
};

// One checked copy session.
struct Session
{
    std::int64_t id = 0; // set by the record
    QDateTime started;   // when the first group began to sound, UTC
    QString mode;        // "digits", "letters" or "mixed"
    bool latin = false;  // Latin letters were written
    int dotMs = 0;
    double signsPerMinute = 0;
    double groupsPerMinute = 0;
    std::int64_t durationMs = 0; // how long the groups took to sound
    std::optional<int> lesson;   // the lesson (2..45) the groups were drawn from; none: no lesson
    std::optional<BandConditions> band; // none: sent without band conditions
    int signsSent = 0;
    int signsRight = 0;
    std::vector<Place> places; // empty in what sessions() returns
};

// One aligned place of a sending session: a sign of the target and what was decoded in its place.
struct SendingPlace
{
    QString target;  // the sign as written in the target; empty for an extra sign
    QString decoded; // as decoded ("Ж", "V", or an unknown code "..--.-"); empty for a missed sign
    bool correct = false;
    int group = 0; // 0-based index of the target's group (of the decoded group for an extra sign)
    // The decoded sign's keyed elements, milliseconds, in keying order; empty for a missed sign.
    std::vector<double> elementsMs;
    // The key-up time before each element, milliseconds: the first is the gap since the sign
    // before (0 for the first sign keyed), the others the gaps inside the sign.
    std::vector<double> gapsMs;
};

// One sending session, checked as the copy check aligns a copy with what was sent.
struct SendingSession
{
    std::int64_t id = 0; // set by the record
    QDateTime started;   // when the keying began, UTC
    QString source;      // "digits", "letters", "mixed", "text" or a drill's name
    bool latin = false;  // the target was written in Latin letters
    QString keyer;       // "straight", "iambic-a", "iambic-b" or "ultimatic"
    double wpmSet = 0;   // the speed of the settings, words a minute
    double wpmKeyed = 0; // the speed measured from the keying, words a minute
    QString target;      // the text to key
    QString decoded;     // what the decoder made of the keying
    int signsSent = 0;   // the target's signs
    int signsRight = 0;  // of them, decoded right
    std::int64_t durationMs = 0;
    bool echo = false; // the program played each sign or group, the learner keyed it back
    std::vector<SendingPlace> places; // empty in what sendingSessions() returns
};

// One call of a callsign race as it was answered.
struct RaceCall
{
    QString sent;    // the call as sent, Latin capitals ("UA3ABC/P")
    QString typed;   // the answer, normalised (capitals, blanks out, Cyrillic twins Latin)
    double wpm = 0;  // the speed it was sent at
    int replays = 0; // replays asked for
    bool correct = false;
    int points = 0;
    double answerMs = 0; // from the end of the call's last sending to the answer
};

// One round of the callsign race ("Позывные на скорость").
struct RaceRound
{
    std::int64_t id = 0; // set by the record
    QDateTime started;   // when the first call began to sound, UTC
    // The round ran to its last call; a round closed before its end is kept unfinished, with
    // the calls answered by then, and never stands in the top list.
    bool finished = false;
    int score = 0;
    double startWpm = 0;
    double topWpm = 0; // the highest speed a call was answered right at; 0 with none
    double endWpm = 0; // the speed the round ended at (the next call's)
    // The calls answered: what raceRounds() and raceTop() read, which leave the calls out.
    // addRaceRound counts it from calls.
    int callCount = 0;
    int callsRight = 0;
    std::int64_t durationMs = 0;
    std::optional<BandConditions> band; // none: sent without band conditions
    std::vector<RaceCall> calls;        // empty in what raceRounds() and raceTop() return
};

// One item of a recognition round ("Узнавание"): a sign (or a short word or call) sounded once,
// and the learner's answer.
struct ReactionItem
{
    QString sent;    // the sign, word or call sounded ("Ж", "UA3ABC")
    QString pressed; // what the learner answered; empty for a miss
    bool correct = false;
    bool missed = false;   // no answer within the round's limit
    double reactionMs = 0; // from the end of its last element to the answer's first key; the
                           // limit for a miss
};

// One recognition round.
struct ReactionRound
{
    std::int64_t id = 0;   // set by the record
    QDateTime started;     // when the first item began to sound, UTC
    bool finished = false; // ran to its last item (a round left early keeps what was answered)
    QString source;        // "signs", "words" or "calls"
    bool latin = false;
    int dotMs = 0;      // the character speed's dot
    double limitMs = 0; // an answer later than this is a miss
    int itemCount = 0;  // items answered or missed
    int itemsRight = 0;
    double meanMs = 0;   // of the right answers' reaction times; 0 with none
    double medianMs = 0; // likewise
    std::int64_t durationMs = 0;
    std::vector<ReactionItem> items; // empty in what reactionRounds() returns
};

// Per sign, over the sending sessions of a period, the signs as heard as in SignSummary.
//
// The spread of a sign's timing is taken over its keyings decoded right, whose elements are known
// to be its dots and dashes: each element's absolute deviation from its session's mean dot (for
// a dot) or mean dash (for a dash), as a share of that session's mean dot, the means taken over
// the session's signs decoded right. A session without a dot decoded right measures against the
// dot of its keyed speed (1200 / wpm_keyed ms) instead. The keyings decoded wrong count in the
// share decoded right, not in the spread.
struct SendingSignSummary
{
    QString sign;      // as heard: "К" for a "K" keyed
    int keyed = 0;     // times it stood in a target
    int right = 0;     // times decoded right
    int timed = 0;     // elements the spread is taken over; 0: none, and no spread
    double spread = 0; // their mean deviation, in the session's dots (0.1: a tenth of a dot)
};

// Per sign, over the sessions of a period. Signs and copies are taken as heard
// (training::signAsHeard): a Latin letter counts as its Cyrillic twin, a small letter as its
// capital, so a sign sent in either layout has one summary.
struct SignSummary
{
    QString sign;  // as heard: "К" for a "K" sent
    int sent = 0;  // times sent
    int right = 0; // times copied right
    // The most frequent wrong copy; empty when never wrong, "" for missed. Of mistakes made
    // equally often, a missed sign comes first, then the copy first in character order.
    QString commonWrong;
    int commonWrongCount = 0;
    bool commonWrongIsMissed = false; // the most frequent mistake was a missed sign
};

// A sign's error rate over its last copies, newest sessions first.
struct SignErrorRate
{
    QString sign;   // as heard, as in SignSummary
    int copies = 0; // how many copies the rate is taken over (at most the N asked for)
    int errors = 0; // of those, wrong or missed
    double rate() const { return copies > 0 ? double(errors) / copies : 0.0; }
};

// Per sign (as heard, as in SignSummary; a word or a call as a whole, in capitals) over the
// recognition rounds of a period.
struct ReactionSignSummary
{
    QString sign;
    int times = 0; // times it sounded
    int right = 0; // times answered right
    // Of the right answers' reaction times, milliseconds; 0 with none right.
    double meanMs = 0;
    double medianMs = 0;
};

// The mean reaction of the right answers of one ISO week (Monday to Sunday, UTC).
struct ReactionWeek
{
    QString sign; // as in ReactionSignSummary; empty: all signs together
    QDate monday; // the week's first day
    int right = 0;
    double meanMs = 0;
};

// A sign's mean reaction over its last right answers, newest rounds first.
struct ReactionMean
{
    QString sign;    // as in ReactionSignSummary
    int answers = 0; // the right answers it is taken over (at most the N asked for)
    double meanMs = 0;
};

// How many of a sign's last right answers the drill weights its draws by.
inline constexpr int ReactionMeanAnswers = 50;

// An open record file. Not copyable; each object has a connection of its own.
class Record
{
public:
    static constexpr int SchemaVersion = 7;
    // How many of each sign's last copies sign_tallies keeps.
    static constexpr int KeptCopies = 200;

    // Opens the file, creating it and its tables when it does not exist. A file that is not a
    // record or is damaged (or a directory in its place) is renamed aside with the time in its
    // name, "record.sqlite.damaged-20261224-010203", and a new record is started:
    // movedAside() then names the old file. A read-only file is opened for reading only
    // (readOnly() is true; addSession throws). Throws Error when no record can be had at all.
    //
    // A record of an older schema is upgraded in place, in one transaction, which takes the
    // file's write lock first and upgrades from the version the file is at then (a record that
    // another run has just upgraded is left as it is). A copy of it stands beside it while that
    // runs, "record.sqlite.v1-backup" for version 1, and is removed once the upgrade is
    // committed. When the upgrade fails, the file stays as it was and the copy, if one was made,
    // stays beside it (none is made while another program holds the write lock, nor of a file
    // that may not be written); the record is then read as it is, like a read-only older record
    // (what its version lacks is absent: no lesson before version 2, no band conditions before
    // version 4, no sending sessions before version 5, no race rounds before version 6, no
    // recognition rounds before version 7), and addSession throws.
    //
    // The file's integrity is checked as it is opened, unless checkAndUpgrade found it sound in
    // the last 24 hours.
    //
    // A record of a newer schema is opened for reading only, whatever its tables are, and is
    // never renamed aside: newer() and readOnly() are true, addSession throws, and a read of
    // what its tables no longer hold throws Error.
    //
    // A record that another program holds locked is in use, not damaged: it is never renamed
    // aside for that. The open waits a moment for it, no longer, and the record is then busy()
    // until retry() finds it free; what is read of it meanwhile throws Error (it is never read
    // as an empty record). Sessions are kept for later while it is busy (see addSession).
    //
    // checkedElsewhere: record::checkAndUpgrade runs on the file meanwhile (on another thread),
    // so opening it neither checks it nor upgrades an older one, which is read as it is, its
    // sessions kept for later (upgradeWaits()), until checkDone() once that has ended.
    explicit Record(const QString &path, bool checkedElsewhere = false);
    ~Record();
    Record(const Record &) = delete;
    Record &operator=(const Record &) = delete;

    const QString &path() const { return m_path; }
    const QString &movedAside() const { return m_movedAside; }
    bool readOnly() const { return m_readOnly; }
    // The record was written by a newer program (its schema is past SchemaVersion).
    bool newer() const { return m_newer; }
    // The schema version the open file is read by (older when an upgrade failed).
    int version() const { return m_version; }

    // Stores a session with its places in one transaction; returns its id. A file found damaged
    // on the way is moved aside as above and the session goes into a new record. Throws Error
    // (and stores nothing) when it can't.
    //
    // While another program holds the record locked, the session is kept for later, in memory
    // and in a file beside the record ("record.sqlite.pending"), and 0 is returned; the
    // sessions kept are written first, in order, at the next chance: the next addSession, a
    // retry(), or the next open of the record (by this or another run of the program).
    std::int64_t addSession(const Session &session);
    // Stores a sending session with its places as addSession stores a copy session, and sets
    // its id (0 when it is kept for later, as there; the sessions of both kinds kept wait in the
    // same file).
    std::int64_t addSendingSession(SendingSession &session);
    // Stores a race round with its calls in the same way, and sets its id and callCount (the id
    // 0 when it is kept for later, in the same file as the sessions).
    std::int64_t addRaceRound(RaceRound &round);
    // Stores a recognition round with its items in the same way, and sets its id and itemCount.
    std::int64_t addReactionRound(ReactionRound &round);

    // The record was locked by another program when last tried: it is open, but could not be
    // read.
    bool busy() const { return m_busy; }
    // An older record whose upgrade met another program's lock: it is read as it is, and the
    // sessions are kept for later as while busy, until a retry() upgrades it.
    bool upgradeWaits() const { return m_upgradeWaits; }
    // Sessions and rounds of both kinds kept for later, not yet in the record.
    int pendingCount() const;
    // A file of sessions kept for later that could not be read, renamed aside; empty when none.
    QString pendingMovedAside() const;
    // Tries again what waited for the record: opening it when it was busy, then writing the
    // sessions kept for later. True when nothing waits any more; false while any of them is not
    // in the record, also when the record, opened at last, may only be read (they then stay in
    // their file for a later run: busy() and upgradeWaits() are false, readOnly() true). Throws
    // Error as addSession does.
    bool retry();
    // The check that ran elsewhere as the record was opened has ended: a retry() that may now
    // upgrade the record itself.
    bool checkDone();

    // The highest session id, about as many as there are sessions; 0 with none.
    std::int64_t lastSessionId() const;
    // Sessions started at or after since (all when since is invalid), oldest first.
    std::vector<Session> sessions(const QDateTime &since = {}) const;
    // Every sign sent in those sessions, most often sent first.
    std::vector<SignSummary> signSummaries(const QDateTime &since = {}) const;
    // Each sign's error rate over its last lastCopies copies (all its copies if fewer), in the
    // order of the signs' texts. Up to KeptCopies it reads sign_tallies alone; more are counted
    // over the places.
    std::vector<SignErrorRate> signErrorRates(int lastCopies) const;
    // The sessions as CSV (UTF-8, a header line, CR LF), oldest first. Sending sessions are not
    // among them.
    void exportCsv(QIODevice &out) const;

    // The highest sending session id; 0 with none (and in a record before version 5).
    std::int64_t lastSendingSessionId() const;
    // Sending sessions started at or after since (all when since is invalid), oldest first,
    // without their places.
    std::vector<SendingSession> sendingSessions(const QDateTime &since = {}) const;
    // The places of a sending session, in order; none for an id not in the record.
    std::vector<SendingPlace> sendingPlaces(std::int64_t sessionId) const;
    // Every sign of the targets of the sending sessions since then, most often keyed first.
    std::vector<SendingSignSummary> sendingSignSummaries(const QDateTime &since = {}) const;

    // Race rounds started at or after since (all when since is invalid), oldest first, without
    // their calls; none in a record before version 6.
    std::vector<RaceRound> raceRounds(const QDateTime &since = {}) const;
    // The calls of a round, in the order they were sent; none for an id not in the record.
    std::vector<RaceCall> raceCalls(std::int64_t roundId) const;
    // The n best finished rounds, without their calls: the highest score first, of equal scores
    // the higher top speed, then the earlier start. Rounds closed before their end never stand
    // in it.
    std::vector<RaceRound> raceTop(int n = 10) const;

    // Recognition rounds started at or after since (all when since is invalid), oldest first,
    // without their items; none in a record before version 7.
    std::vector<ReactionRound> reactionRounds(const QDateTime &since = {}) const;
    // The items of a round, in the order they sounded; none for an id not in the record.
    std::vector<ReactionItem> reactionItems(std::int64_t roundId) const;
    // Every sign sounded in the rounds since then, most often sounded first.
    std::vector<ReactionSignSummary> reactionSignSummaries(const QDateTime &since = {}) const;
    // The weeks of the rounds since then with a right answer: all signs together first, then
    // each sign; each oldest week first.
    std::vector<ReactionWeek> reactionWeeks(const QDateTime &since = {}) const;
    // Each sign's mean reaction over its last lastRight right answers (all if fewer), in the
    // order of the signs' texts; a sign never answered right is not among them.
    std::vector<ReactionMean> reactionMeans(int lastRight = ReactionMeanAnswers) const;

private:
    // Opens the file as the constructor says; a lock held by another program leaves it busy.
    void open();
    void openDatabase(bool readOnly);
    // Creates the tables of a new record, in one exclusive transaction, unless another
    // program's open has just created them.
    // Returns the version the file is then read by.
    int createSchema();
    // What retry() tries: true when the record takes a session now, the sessions kept before
    // it written (or left in their file by a record that may only be read, which then refuses
    // it), false while it is busy.
    bool tryWaiting();
    // Writes the sessions kept for later, oldest first; false when the record is busy or its
    // upgrade waits (nothing is written into a file not yet read).
    bool writePending();
    // Writes the sessions of one kind kept for later, oldest first, each unless a run stopped
    // before it could drop it from the file had written it; dropFirst drops the first of them
    // once written. False when the record is busy.
    template <class Kept, class Drop> bool writeKept(const std::vector<Kept> &kept, Drop dropFirst);
    // addSession, addSendingSession, addRaceRound and addReactionRound.
    template <class Kept> std::int64_t add(const Kept &session);
    bool isStored(const Session &session) const;
    bool isStored(const SendingSession &session) const;
    bool isStored(const RaceRound &round) const;
    bool isStored(const ReactionRound &round) const;
    void keep(const Session &session);
    void keep(const SendingSession &session);
    void keep(const RaceRound &round);
    void keep(const ReactionRound &round);
    void migrate();
    // Upgrades the open record, whose version was read as `from`; returns the version the file
    // is then at (the one found under the write lock when it was not upgraded, past
    // SchemaVersion for a record that a newer program upgraded meanwhile).
    int upgrade(int from);
    void closeDatabase();
    void setBusyTimeout(int ms);
    void moveAside(const QString &why);
    // Throws the error of a session that a record open for reading only can't take.
    void refuseReadOnly() const;
    std::int64_t insertSession(const Session &session);
    std::int64_t insertSession(const SendingSession &session);
    std::int64_t insertSession(const RaceRound &round);
    std::int64_t insertSession(const ReactionRound &round);

    QString m_path;
    QString m_connection;
    QString m_movedAside;
    bool m_readOnly = false;
    bool m_newer = false;
    int m_version = SchemaVersion; // the schema the open file is read by
    QString m_upgradeFailure;      // why an older record was not upgraded; it is then read only
    bool m_busy = false;
    bool m_upgradeWaits = false;
    bool m_checkedElsewhere = false;
    int m_busyTimeoutMs = 0; // how long a statement waits for another program's lock
    std::unique_ptr<PendingSessions> m_pending;
};

// What opening the record at path would do first, done ahead on a connection of its own, so on
// any thread while the record may be open elsewhere: SQLite's quick check, and the upgrade of an
// older record found sound. A record of this version found sound is stamped, and opening it
// within 24 hours skips the check. True when it was found sound now or lately. A damaged file
// is not touched (the next Record opened on it moves it aside), nor is an upgrade that fails
// retried (the next Record opened on it tries again, as ever).
bool checkAndUpgrade(const QString &path);

// A record of up to this many sessions (by the highest id) is read over all its rows in a
// moment, on the window's thread; a larger one is read on a thread of its own or from what it
// keeps for the purpose.
inline constexpr std::int64_t ReadAtOnceSessions = 2000;
// and one of up to this many sending sessions, whose places are read one by one with their
// timings for the spread of each sign's (some 4 µs a place, 50 to 100 places a session).
inline constexpr std::int64_t ReadAtOnceSendingSessions = 200;

// "2026-12-24T01:02:03Z", the form the sessions table keeps.
QString isoUtc(const QDateTime &time);

// A sign or a copy of it as one sign, whichever layout and case it was written in
// (training::signAsHeard): "К" for "K" or "к"; a text of more characters in upper case.
QString asHeard(const QString &text);

// The name a file at path that can't be used is kept under: "<path>.damaged-20261224-010203",
// the local time, with "-2", "-3"... when that name is taken.
QString movedAsideName(const QString &path);

} // namespace record
