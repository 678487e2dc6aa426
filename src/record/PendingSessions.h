#pragma once

// Sessions that could not be written to the record yet (another program held it locked), copy
// sessions, sending sessions, race rounds and recognition rounds, kept in memory and in a file
// beside the record, each kind oldest first, until they are written.
//
// The file, "record.sqlite.pending", is UTF-8 JSON, replaced as a whole on every change and
// removed when nothing waits. Several runs of the program may keep sessions in it at once: each
// change is made under the lock the file's saves take turns on, and takes in what the others
// put there:
//   {"format": "tikton-pending-sessions", "version": 1, "sessions": [
//     {"started": "2026-12-24T01:02:03Z", "mode": "digits", "latin": false, "dotMs": 60,
//      "signsPerMinute": 42.5, "groupsPerMinute": 8.5, "durationMs": 12345, "lesson": 12,
//      "signsSent": 2, "signsRight": 1,
//      "places": [{"sent": "5", "copied": "5", "correct": true, "group": 0}, ...]}, ...]}
//   "lesson" is null for no lesson. Version 2 adds each session's band conditions, null for
//   none:
//      "band": {"snrDb": -3.5, "bandwidthHz": 500, "qsbDepthDb": 10, "qsbPerMinute": 6,
//               "qrmStations": 2, "qrnPerMinute": 30}
//   and is written only when a session in the file has them: without, the file is of version 1,
//   as before, which an older run of the program beside this one still reads. Version 3 adds the
//   sending sessions, after the others, and is written only when one waits (its copy sessions
//   are as in version 2):
//      "sendingSessions": [{"started": "2026-12-24T01:02:03Z", "source": "letters",
//        "latin": false, "keyer": "iambic-b", "wpmSet": 18, "wpmKeyed": 16.5,
//        "target": "ЖЮ", "decoded": "ЖЮ", "signsSent": 2, "signsRight": 2, "durationMs": 4321,
//        "echo": false, "places": [{"target": "Ж", "decoded": "Ж", "correct": true,
//        "group": 0, "elementsMs": [61.5, 58.2, 60, 182], "gapsMs": [0, 60, 59.5, 61]}, ...]}]
//   Version 4 adds the rounds of the callsign race, after the sending sessions, and is written
//   only when one waits (its sessions of both kinds are as in version 3, "sendingSessions"
//   there even when empty):
//      "raceRounds": [{"started": "2026-12-24T01:02:03Z", "finished": true, "score": 5120,
//        "startWpm": 20, "topWpm": 31.5, "endWpm": 30.3, "callCount": 50, "callsRight": 41,
//        "durationMs": 312000, "band": null, "calls": [{"sent": "UA3ABC/P",
//        "typed": "UA3ABC/P", "wpm": 20, "replays": 1, "correct": true, "points": 80,
//        "answerMs": 850.5}, ...]}]
//   "band" as in a copy session.
//   Version 5 adds the recognition rounds, after the race rounds, and is written only when one
//   waits ("raceRounds" there even when empty):
//      "reactionRounds": [{"started": "2026-12-24T01:02:03Z", "finished": true,
//        "source": "signs", "latin": false, "dotMs": 60, "limitMs": 2000, "itemCount": 30,
//        "itemsRight": 27, "meanMs": 640.5, "medianMs": 610, "durationMs": 95000,
//        "items": [{"sent": "Ж", "pressed": "Ж", "correct": true, "missed": false,
//        "reactionMs": 512.5}, ...]}]
//   A file of a later version, or one that can't be read as this, is renamed aside
//   ("record.sqlite.pending.damaged-20261224-010203") and left alone.

#include "record/Record.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace record {

// What the file holds: the sessions of each kind, oldest first.
struct PendingFile
{
    std::vector<Session> sessions;
    std::vector<SendingSession> sendingSessions;
    std::vector<RaceRound> raceRounds;
    std::vector<ReactionRound> reactionRounds;
};

class PendingSessions
{
public:
    // The latest version of the file this program reads and writes.
    static constexpr int FormatVersion = 5;

    // recordPath: the record the sessions wait for; the file is beside it.
    explicit PendingSessions(const QString &recordPath);

    // Takes in what the file holds, after the sessions already waiting here.
    void load();
    // Adds a session at the end of those of its kind; false when the file could not be written
    // (it waits in memory).
    bool append(const Session &session);
    bool append(const SendingSession &session);
    bool append(const RaceRound &round);
    bool append(const ReactionRound &round);
    // The first session of its kind was written to the record: drops it. False when the file
    // could not be written.
    bool dropFirst();
    bool dropFirstSending();
    bool dropFirstRace();
    bool dropFirstReaction();

    const std::vector<Session> &sessions() const { return m_kept.sessions; }
    const std::vector<SendingSession> &sendingSessions() const { return m_kept.sendingSessions; }
    const std::vector<RaceRound> &raceRounds() const { return m_kept.raceRounds; }
    const std::vector<ReactionRound> &reactionRounds() const { return m_kept.reactionRounds; }
    bool empty() const
    {
        return m_kept.sessions.empty() && m_kept.sendingSessions.empty() &&
               m_kept.raceRounds.empty() && m_kept.reactionRounds.empty();
    }
    const QString &path() const { return m_path; }
    // Where a file that could not be read was put; empty when none was.
    const QString &movedAside() const { return m_movedAside; }

private:
    bool save();
    // Adds the sessions of the file not yet here nor written by this run, in order of start.
    void takeIn(const PendingFile &onDisk);

    QString m_path;
    QString m_movedAside;
    PendingFile m_kept;
    PendingFile m_written; // dropped from m_kept once written to the record
};

// The same session, by what the record tells sessions apart by.
bool sameSession(const Session &a, const Session &b);
bool sameSession(const SendingSession &a, const SendingSession &b);
bool sameSession(const RaceRound &a, const RaceRound &b);
bool sameSession(const ReactionRound &a, const ReactionRound &b);

// The file's bytes for these sessions, and back; nullopt for bytes that are not such a file.
QByteArray pendingFileBytes(const PendingFile &kept);
std::optional<PendingFile> pendingFromBytes(const QByteArray &bytes);

} // namespace record
