/*
 * Keeps four kinds of waiting sessions in memory and in one JSON file that several runs may share.
 * Each append or drop changes the lists in memory first and then goes through save(), which under
 * the file's lock merges in what the disk holds and writes the whole file anew, or removes it when
 * nothing waits. A session that was dropped is remembered in m_written, so that the merge doesn't
 * bring it back from the disk. Reading is strict: one value of a wrong type makes the whole file
 * unreadable, and load() then tries to move it aside rather than take in a part of it.
 */
#include "record/PendingSessions.h"

#include "platform/FileReplacement.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <algorithm>

namespace record {

namespace {

// Compared exactly in pendingFromBytes(): with another text here, files already on disk would no
// longer be read, and load() would move them aside.
const QString Format = QStringLiteral("tikton-pending-sessions");
// The file's first version, without band conditions.
constexpr int PlainVersion = 1;
// The version that adds them, without sending sessions.
constexpr int BandVersion = 2;
// The version that adds the sending sessions, without race rounds.
constexpr int SendingVersion = 3;
// The version that adds the race rounds, without recognition rounds.
constexpr int RaceVersion = 4;

// The keys of a session's band conditions, in the order of BandConditions.
const char *const SnrKey = "snrDb";
const char *const BandwidthKey = "bandwidthHz";
const char *const QsbDepthKey = "qsbDepthDb";
const char *const QsbRateKey = "qsbPerMinute";
const char *const QrmKey = "qrmStations";
const char *const QrnRateKey = "qrnPerMinute";

// No conditions are written as an explicit null, not by leaving the key out, because
// bandFromJson() tells the two apart and refuses a missing key.
QJsonValue bandToJson(const std::optional<BandConditions> &band)
{
    if (!band)
        return QJsonValue(QJsonValue::Null);
    return QJsonObject{
        {SnrKey, band->snrDb},           {BandwidthKey, band->bandwidthHz},
        {QsbDepthKey, band->qsbDepthDb}, {QsbRateKey, band->qsbPerMinute},
        {QrmKey, band->qrmStations},     {QrnRateKey, band->qrnPerMinute},
    };
}

// None when value is null; false when it is neither null nor conditions.
bool bandFromJson(const QJsonValue &value, std::optional<BandConditions> &band)
{
    // Cleared first, so that null and every failure leave none, whatever the caller passed in.
    band.reset();
    if (value.isNull())
        return true;
    // A missing key ends here too: QJsonObject::value() gives an undefined value for it, which is
    // neither null nor an object.
    if (!value.isObject())
        return false;
    const QJsonObject o = value.toObject();
    for (const char *key : {SnrKey, BandwidthKey, QsbDepthKey, QsbRateKey, QrmKey, QrnRateKey})
        if (!o.value(QLatin1String(key)).isDouble())
            return false;
    // The values are matched to the members by position, so a member added to BandConditions or
    // moved within it has to be followed here, in the key list above and in bandToJson().
    band = BandConditions{o.value(QLatin1String(SnrKey)).toDouble(),
                          o.value(QLatin1String(BandwidthKey)).toDouble(),
                          o.value(QLatin1String(QsbDepthKey)).toDouble(),
                          o.value(QLatin1String(QsbRateKey)).toDouble(),
                          o.value(QLatin1String(QrmKey)).toInt(),
                          o.value(QLatin1String(QrnRateKey)).toDouble()};
    return true;
}

// The version is that of the whole file, not of this session: in a version 1 file the "band" key
// is left out, in later ones each copy session has it, null if need be. fromJson() must be given
// the same version to read it back.
QJsonObject toJson(const Session &s, int version)
{
    QJsonArray places;
    for (const Place &place : s.places)
        places.append(QJsonObject{{"sent", place.sent},
                                  {"copied", place.copied},
                                  {"correct", place.correct},
                                  {"group", place.group}});
    QJsonObject o{
        {"started", isoUtc(s.started)},
        {"mode", s.mode},
        {"latin", s.latin},
        {"dotMs", s.dotMs},
        {"signsPerMinute", s.signsPerMinute},
        {"groupsPerMinute", s.groupsPerMinute},
        {"durationMs", qint64(s.durationMs)},
        {"lesson", s.lesson ? QJsonValue(*s.lesson) : QJsonValue(QJsonValue::Null)},
        {"signsSent", s.signsSent},
        {"signsRight", s.signsRight},
        {"places", places},
    };
    if (version > PlainVersion)
        o.insert(QLatin1String("band"), bandToJson(s.band));
    return o;
}

// Types are checked before anything is converted, because the QJsonValue conversions give a
// default instead of failing. Nullopt for one session fails listFromJson() and with it the whole
// file.
std::optional<Session> fromJson(const QJsonValue &value, int version)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    for (const char *key : {"started", "mode"})
        if (!o.value(QLatin1String(key)).isString())
            return std::nullopt;
    for (const char *key :
         {"dotMs", "signsPerMinute", "groupsPerMinute", "durationMs", "signsSent", "signsRight"})
        if (!o.value(QLatin1String(key)).isDouble())
            return std::nullopt;
    if (!o.value(QLatin1String("latin")).isBool() || !o.value(QLatin1String("places")).isArray())
        return std::nullopt;
    Session s;
    // The check above only made sure of a string; text that is no ISO date, such as "yesterday",
    // gives an invalid QDateTime and is refused here. The start has to be good, as sessions are
    // sorted and told apart by it.
    s.started = QDateTime::fromString(o.value(QLatin1String("started")).toString(), Qt::ISODate);
    if (!s.started.isValid())
        return std::nullopt;
    s.mode = o.value(QLatin1String("mode")).toString();
    s.latin = o.value(QLatin1String("latin")).toBool();
    s.dotMs = o.value(QLatin1String("dotMs")).toInt();
    s.signsPerMinute = o.value(QLatin1String("signsPerMinute")).toDouble();
    s.groupsPerMinute = o.value(QLatin1String("groupsPerMinute")).toDouble();
    // toInteger() reads 64 bits, matching the qint64 written by toJson(); toInt() would give 0 for
    // a number beyond the range of int.
    s.durationMs = o.value(QLatin1String("durationMs")).toInteger();
    const QJsonValue lesson = o.value(QLatin1String("lesson"));
    // Three cases: a number is the lesson, null leaves it unset, and anything else, a missing key
    // included, makes the session unreadable.
    if (lesson.isDouble())
        s.lesson = lesson.toInt();
    else if (!lesson.isNull())
        return std::nullopt;
    s.signsSent = o.value(QLatin1String("signsSent")).toInt();
    s.signsRight = o.value(QLatin1String("signsRight")).toInt();
    // In a version 1 file the key isn't looked for and the conditions stay unset; from version 2
    // on it must be there, as null or as a full object.
    if (version > PlainVersion && !bandFromJson(o.value(QLatin1String("band")), s.band))
        return std::nullopt;
    for (const QJsonValue &p : o.value(QLatin1String("places")).toArray()) {
        // A value that is no object becomes an empty one here, so the checks below refuse it
        // without a test of its own.
        const QJsonObject place = p.toObject();
        if (!place.value(QLatin1String("sent")).isString() ||
            !place.value(QLatin1String("copied")).isString() ||
            !place.value(QLatin1String("correct")).isBool() ||
            !place.value(QLatin1String("group")).isDouble())
            return std::nullopt;
        s.places.push_back({place.value(QLatin1String("sent")).toString(),
                            place.value(QLatin1String("copied")).toString(),
                            place.value(QLatin1String("correct")).toBool(),
                            place.value(QLatin1String("group")).toInt()});
    }
    return s;
}

// An empty list is written as [], which timingsFromJson() accepts; it doesn't accept a missing
// key.
QJsonArray timingsToJson(const std::vector<double> &timesMs)
{
    QJsonArray out;
    for (const double ms : timesMs)
        out.append(ms);
    return out;
}

// False when value is not an array of numbers.
bool timingsFromJson(const QJsonValue &value, std::vector<double> &timesMs)
{
    if (!value.isArray())
        return false;
    // Numbers are added as they are checked, so after a failure timesMs may hold the first few.
    // The caller throws the place away in that case.
    for (const QJsonValue &ms : value.toArray()) {
        if (!ms.isDouble())
            return false;
        timesMs.push_back(ms.toDouble());
    }
    return true;
}

// Needs no version, unlike the copy sessions: sending sessions are in a file only from version 3
// on, and their layout is the same in each version that has them.
QJsonObject toJson(const SendingSession &s)
{
    QJsonArray places;
    for (const SendingPlace &place : s.places)
        places.append(QJsonObject{{"target", place.target},
                                  {"decoded", place.decoded},
                                  {"correct", place.correct},
                                  {"group", place.group},
                                  {"elementsMs", timingsToJson(place.elementsMs)},
                                  {"gapsMs", timingsToJson(place.gapsMs)}});
    return QJsonObject{
        {"started", isoUtc(s.started)},
        {"source", s.source},
        {"latin", s.latin},
        {"keyer", s.keyer},
        {"wpmSet", s.wpmSet},
        {"wpmKeyed", s.wpmKeyed},
        {"target", s.target},
        {"decoded", s.decoded},
        {"signsSent", s.signsSent},
        {"signsRight", s.signsRight},
        {"durationMs", qint64(s.durationMs)},
        {"echo", s.echo},
        {"places", places},
    };
}

// Same order as for a copy session: the types of all keys first, then the conversions, then the
// places one by one. A single bad place refuses the session.
std::optional<SendingSession> sendingFromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    for (const char *key : {"started", "source", "keyer", "target", "decoded"})
        if (!o.value(QLatin1String(key)).isString())
            return std::nullopt;
    for (const char *key : {"wpmSet", "wpmKeyed", "signsSent", "signsRight", "durationMs"})
        if (!o.value(QLatin1String(key)).isDouble())
            return std::nullopt;
    for (const char *key : {"latin", "echo"})
        if (!o.value(QLatin1String(key)).isBool())
            return std::nullopt;
    if (!o.value(QLatin1String("places")).isArray())
        return std::nullopt;
    SendingSession s;
    s.started = QDateTime::fromString(o.value(QLatin1String("started")).toString(), Qt::ISODate);
    if (!s.started.isValid())
        return std::nullopt;
    s.source = o.value(QLatin1String("source")).toString();
    s.latin = o.value(QLatin1String("latin")).toBool();
    s.keyer = o.value(QLatin1String("keyer")).toString();
    s.wpmSet = o.value(QLatin1String("wpmSet")).toDouble();
    s.wpmKeyed = o.value(QLatin1String("wpmKeyed")).toDouble();
    s.target = o.value(QLatin1String("target")).toString();
    s.decoded = o.value(QLatin1String("decoded")).toString();
    s.signsSent = o.value(QLatin1String("signsSent")).toInt();
    s.signsRight = o.value(QLatin1String("signsRight")).toInt();
    s.durationMs = o.value(QLatin1String("durationMs")).toInteger();
    s.echo = o.value(QLatin1String("echo")).toBool();
    for (const QJsonValue &p : o.value(QLatin1String("places")).toArray()) {
        const QJsonObject place = p.toObject();
        if (!place.value(QLatin1String("target")).isString() ||
            !place.value(QLatin1String("decoded")).isString() ||
            !place.value(QLatin1String("correct")).isBool() ||
            !place.value(QLatin1String("group")).isDouble())
            return std::nullopt;
        // Built with both timing lists empty, which are then filled in place below; it joins the
        // session only once both could be read.
        SendingPlace kept{place.value(QLatin1String("target")).toString(),
                          place.value(QLatin1String("decoded")).toString(),
                          place.value(QLatin1String("correct")).toBool(),
                          place.value(QLatin1String("group")).toInt(),
                          {},
                          {}};
        if (!timingsFromJson(place.value(QLatin1String("elementsMs")), kept.elementsMs) ||
            !timingsFromJson(place.value(QLatin1String("gapsMs")), kept.gapsMs))
            return std::nullopt;
        s.places.push_back(std::move(kept));
    }
    return s;
}

// The band conditions are written whatever the version, since race rounds came in after them; none
// is null, as in a copy session.
QJsonObject toJson(const RaceRound &r)
{
    QJsonArray calls;
    for (const RaceCall &call : r.calls)
        calls.append(QJsonObject{{"sent", call.sent},
                                 {"typed", call.typed},
                                 {"wpm", call.wpm},
                                 {"replays", call.replays},
                                 {"correct", call.correct},
                                 {"points", call.points},
                                 {"answerMs", call.answerMs}});
    return QJsonObject{
        {"started", isoUtc(r.started)},
        {"finished", r.finished},
        {"score", r.score},
        {"startWpm", r.startWpm},
        {"topWpm", r.topWpm},
        {"endWpm", r.endWpm},
        {"callCount", r.callCount},
        {"callsRight", r.callsRight},
        {"durationMs", qint64(r.durationMs)},
        {"band", bandToJson(r.band)},
        {"calls", calls},
    };
}

// Handed to listFromJson() as its reader for a round's calls, so one unreadable call refuses the
// round it belongs to.
std::optional<RaceCall> raceCallFromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    for (const char *key : {"sent", "typed"})
        if (!o.value(QLatin1String(key)).isString())
            return std::nullopt;
    for (const char *key : {"wpm", "replays", "points", "answerMs"})
        if (!o.value(QLatin1String(key)).isDouble())
            return std::nullopt;
    if (!o.value(QLatin1String("correct")).isBool())
        return std::nullopt;
    // Filled by position: the order must follow the members of RaceCall, and two neighbours of the
    // same type swapped there, such as the two strings, would still compile.
    return RaceCall{
        o.value(QLatin1String("sent")).toString(),    o.value(QLatin1String("typed")).toString(),
        o.value(QLatin1String("wpm")).toDouble(),     o.value(QLatin1String("replays")).toInt(),
        o.value(QLatin1String("correct")).toBool(),   o.value(QLatin1String("points")).toInt(),
        o.value(QLatin1String("answerMs")).toDouble()};
}

// Reads each value of the array list into out; false when it is no array or one of its values
// can't be read.
template <class Kept, class Read>
bool listFromJson(const QJsonValue &list, Read read, std::vector<Kept> &out)
{
    // Without this a missing list would pass for an empty one, because toArray() gives an empty
    // array for anything else. So a list the version calls for must be in the file even when
    // nothing of its kind waits.
    if (!list.isArray())
        return false;
    for (const QJsonValue &value : list.toArray()) {
        // The reader may be a plain function or a lambda, as long as it returns an optional of the
        // list's type. On a failure out keeps what was read before it, so callers have to discard
        // the whole result.
        std::optional<Kept> s = read(value);
        if (!s)
            return false;
        out.push_back(std::move(*s));
    }
    return true;
}

std::optional<RaceRound> raceFromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    for (const char *key :
         {"score", "startWpm", "topWpm", "endWpm", "callCount", "callsRight", "durationMs"})
        if (!o.value(QLatin1String(key)).isDouble())
            return std::nullopt;
    if (!o.value(QLatin1String("started")).isString() ||
        !o.value(QLatin1String("finished")).isBool())
        return std::nullopt;
    RaceRound r;
    r.started = QDateTime::fromString(o.value(QLatin1String("started")).toString(), Qt::ISODate);
    if (!r.started.isValid())
        return std::nullopt;
    r.finished = o.value(QLatin1String("finished")).toBool();
    r.score = o.value(QLatin1String("score")).toInt();
    r.startWpm = o.value(QLatin1String("startWpm")).toDouble();
    r.topWpm = o.value(QLatin1String("topWpm")).toDouble();
    r.endWpm = o.value(QLatin1String("endWpm")).toDouble();
    r.callCount = o.value(QLatin1String("callCount")).toInt();
    r.callsRight = o.value(QLatin1String("callsRight")).toInt();
    r.durationMs = o.value(QLatin1String("durationMs")).toInteger();
    // No version test is needed here: a round is only read from files of version 4 or later, which
    // always carry its "band" key.
    if (!bandFromJson(o.value(QLatin1String("band")), r.band) ||
        !listFromJson(o.value(QLatin1String("calls")), raceCallFromJson, r.calls))
        return std::nullopt;
    return r;
}

QJsonObject toJson(const ReactionRound &r)
{
    QJsonArray items;
    for (const ReactionItem &item : r.items)
        items.append(QJsonObject{{"sent", item.sent},
                                 {"pressed", item.pressed},
                                 {"correct", item.correct},
                                 {"missed", item.missed},
                                 {"reactionMs", item.reactionMs}});
    return QJsonObject{
        {"started", isoUtc(r.started)},
        {"finished", r.finished},
        {"source", r.source},
        {"latin", r.latin},
        {"dotMs", r.dotMs},
        {"limitMs", r.limitMs},
        {"itemCount", r.itemCount},
        {"itemsRight", r.itemsRight},
        {"meanMs", r.meanMs},
        {"medianMs", r.medianMs},
        {"durationMs", qint64(r.durationMs)},
        {"items", items},
    };
}

// A missed item still needs both strings and a number for its time, as no key is optional here.
std::optional<ReactionItem> reactionItemFromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    for (const char *key : {"sent", "pressed"})
        if (!o.value(QLatin1String(key)).isString())
            return std::nullopt;
    for (const char *key : {"correct", "missed"})
        if (!o.value(QLatin1String(key)).isBool())
            return std::nullopt;
    if (!o.value(QLatin1String("reactionMs")).isDouble())
        return std::nullopt;
    return ReactionItem{
        o.value(QLatin1String("sent")).toString(), o.value(QLatin1String("pressed")).toString(),
        o.value(QLatin1String("correct")).toBool(), o.value(QLatin1String("missed")).toBool(),
        o.value(QLatin1String("reactionMs")).toDouble()};
}

// Follows raceFromJson(), but without band conditions, which recognition rounds don't have. All
// three groups of keys are checked before the round is filled.
std::optional<ReactionRound> reactionFromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    for (const char *key :
         {"dotMs", "limitMs", "itemCount", "itemsRight", "meanMs", "medianMs", "durationMs"})
        if (!o.value(QLatin1String(key)).isDouble())
            return std::nullopt;
    for (const char *key : {"started", "source"})
        if (!o.value(QLatin1String(key)).isString())
            return std::nullopt;
    for (const char *key : {"finished", "latin"})
        if (!o.value(QLatin1String(key)).isBool())
            return std::nullopt;
    ReactionRound r;
    r.started = QDateTime::fromString(o.value(QLatin1String("started")).toString(), Qt::ISODate);
    if (!r.started.isValid())
        return std::nullopt;
    r.finished = o.value(QLatin1String("finished")).toBool();
    r.source = o.value(QLatin1String("source")).toString();
    r.latin = o.value(QLatin1String("latin")).toBool();
    r.dotMs = o.value(QLatin1String("dotMs")).toInt();
    r.limitMs = o.value(QLatin1String("limitMs")).toDouble();
    r.itemCount = o.value(QLatin1String("itemCount")).toInt();
    r.itemsRight = o.value(QLatin1String("itemsRight")).toInt();
    r.meanMs = o.value(QLatin1String("meanMs")).toDouble();
    r.medianMs = o.value(QLatin1String("medianMs")).toDouble();
    r.durationMs = o.value(QLatin1String("durationMs")).toInteger();
    // Last, when the plain values are known to be good; the count in "itemCount" is kept as it
    // stands and isn't compared with the length of this list.
    if (!listFromJson(o.value(QLatin1String("items")), reactionItemFromJson, r.items))
        return std::nullopt;
    return r;
}

} // namespace

QByteArray pendingFileBytes(const PendingFile &kept)
{
    const bool withBand = std::any_of(kept.sessions.begin(), kept.sessions.end(),
                                      [](const Session &s) { return s.band.has_value(); });
    // The newest kind present decides, so the tests run from the latest version down. One copy
    // session without band conditions and one race round give 4: the session then gets "band":
    // null, "sendingSessions" is written as [], "raceRounds" holds the round and "reactionRounds"
    // is left out.
    const int version = !kept.reactionRounds.empty()    ? PendingSessions::FormatVersion
                        : !kept.raceRounds.empty()      ? RaceVersion
                        : !kept.sendingSessions.empty() ? SendingVersion
                        : withBand                      ? BandVersion
                                                        : PlainVersion;
    QJsonArray list;
    for (const Session &s : kept.sessions)
        list.append(toJson(s, version));
    QJsonObject file{{"format", Format}, {"version", version}, {"sessions", list}};
    // Each list depends on the version and not on whether it has entries, in step with the same
    // three comparisons in pendingFromBytes(). A new kind needs a version constant, a block here
    // and a check there.
    if (version > BandVersion) {
        QJsonArray sending;
        for (const SendingSession &s : kept.sendingSessions)
            sending.append(toJson(s));
        file.insert(QLatin1String("sendingSessions"), sending);
    }
    if (version > SendingVersion) {
        QJsonArray rounds;
        for (const RaceRound &r : kept.raceRounds)
            rounds.append(toJson(r));
        file.insert(QLatin1String("raceRounds"), rounds);
    }
    if (version > RaceVersion) {
        QJsonArray rounds;
        for (const ReactionRound &r : kept.reactionRounds)
            rounds.append(toJson(r));
        file.insert(QLatin1String("reactionRounds"), rounds);
    }
    // The closing newline is white space to the JSON parser, so the bytes can be read back as they
    // are.
    return QJsonDocument(file).toJson(QJsonDocument::Compact) + '\n';
}

std::optional<PendingFile> pendingFromBytes(const QByteArray &bytes)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject file = document.object();
    // A missing version, or one that is no whole number, comes out as 0 and fails the range check
    // below, as 6 does at the other end.
    const int version = file.value(QLatin1String("version")).toInt();
    if (file.value(QLatin1String("format")).toString() != Format || version < PlainVersion ||
        version > PendingSessions::FormatVersion)
        return std::nullopt;
    PendingFile kept;
    // listFromJson() calls its reader with the value alone, so the version is bound here. It is
    // needed only for copy sessions, whose layout changed between versions 1 and 2.
    const auto session = [version](const QJsonValue &value) { return fromJson(value, version); };
    if (!listFromJson(file.value(QLatin1String("sessions")), session, kept.sessions))
        return std::nullopt;
    if (version > BandVersion && !listFromJson(file.value(QLatin1String("sendingSessions")),
                                               sendingFromJson, kept.sendingSessions))
        return std::nullopt;
    if (version > SendingVersion &&
        !listFromJson(file.value(QLatin1String("raceRounds")), raceFromJson, kept.raceRounds))
        return std::nullopt;
    if (version > RaceVersion && !listFromJson(file.value(QLatin1String("reactionRounds")),
                                               reactionFromJson, kept.reactionRounds))
        return std::nullopt;
    return kept;
}

// Only works out the name, "record.sqlite" giving "record.sqlite.pending"; the disk isn't touched
// until load() or a save.
PendingSessions::PendingSessions(const QString &recordPath)
    : m_path(recordPath + QStringLiteral(".pending"))
{}

// Meant to be called once, at the start: it adds what it reads without comparing it with what is
// already here, so a second call would double the sessions. Nothing is written back; the next
// save() finds the same sessions on disk and recognizes them.
void PendingSessions::load()
{
    QFile file(m_path);
    if (!file.exists())
        return;
    std::optional<PendingFile> read;
    if (file.open(QIODevice::ReadOnly))
        read = pendingFromBytes(file.readAll());
    // Closed before the rename below, which Windows can refuse for a file that is still open. A
    // file that can't be opened and one that can't be understood both leave read empty and are
    // treated alike.
    file.close();
    if (!read) {
        // Not ours to drop: it stays, under another name, for whoever can read it.
        const QString aside = movedAsideName(m_path);
        // The name is noted only when the rename worked, so movedAside() never points to a file
        // that isn't there because of a failed move.
        if (QFile::rename(m_path, aside))
            m_movedAside = aside;
        return;
    }
    for (Session &s : read->sessions)
        m_kept.sessions.push_back(std::move(s));
    for (SendingSession &s : read->sendingSessions)
        m_kept.sendingSessions.push_back(std::move(s));
    for (RaceRound &r : read->raceRounds)
        m_kept.raceRounds.push_back(std::move(r));
    for (ReactionRound &r : read->reactionRounds)
        m_kept.reactionRounds.push_back(std::move(r));
}

namespace {

// The id is cleared in the list's copy, not in the caller's session. The file has no key for it,
// so a session kept here and one read back from disk are both without the id it was given
// elsewhere.
template <class Kept> void appendTo(std::vector<Kept> &list, const Kept &session)
{
    list.push_back(session);
    list.back().id = 0;
}

// Moves the first of kept to written; false when there is none.
template <class Kept> bool moveFirst(std::vector<Kept> &kept, std::vector<Kept> &written)
{
    if (kept.empty())
        return false;
    // Copied over before the erase, which takes away only the emptied element. The written list
    // grows for as long as this object lives, since another save may meet the session on disk
    // again.
    written.push_back(std::move(kept.front()));
    kept.erase(kept.begin());
    return true;
}

// Adds to kept the sessions of onDisk in neither kept nor written, oldest first whichever run
// kept them.
template <class Kept>
void takeInto(std::vector<Kept> &kept, const std::vector<Kept> &written,
              const std::vector<Kept> &onDisk)
{
    // The overload of sameSession() for the kind decides, not all the fields, so a session read
    // back from JSON matches the one in memory.
    const auto among = [](const std::vector<Kept> &list, const Kept &s) {
        return std::any_of(list.begin(), list.end(),
                           [&](const Kept &t) { return sameSession(s, t); });
    };
    bool added = false;
    // Looks in kept as it grows, so a session that is in the file twice is taken in once.
    for (const Kept &s : onDisk) {
        if (!among(kept, s) && !among(written, s)) {
            kept.push_back(s);
            added = true;
        }
    }
    // With 10:00 and 10:20 kept and 10:10 on disk the order becomes 10:00, 10:10, 10:20. Being
    // stable, the sort leaves sessions of the same start as they were, those of this run first.
    // The first session may thus be a different one after any save.
    if (added)
        std::stable_sort(kept.begin(), kept.end(),
                         [](const Kept &a, const Kept &b) { return a.started < b.started; });
}

} // namespace

// The session is in memory before the file is tried, so a failed save loses nothing: each later
// save writes the whole list and so makes up for it.
bool PendingSessions::append(const Session &session)
{
    appendTo(m_kept.sessions, session);
    return save();
}

bool PendingSessions::append(const SendingSession &session)
{
    appendTo(m_kept.sendingSessions, session);
    return save();
}

bool PendingSessions::append(const RaceRound &round)
{
    appendTo(m_kept.raceRounds, round);
    return save();
}

bool PendingSessions::append(const ReactionRound &round)
{
    appendTo(m_kept.reactionRounds, round);
    return save();
}

// Drops whatever is first now, so the caller must have written just that one to the record, with
// no append or other drop of this kind in between: their saves may put an earlier session of
// another run in front.
bool PendingSessions::dropFirst()
{
    // With nothing to drop the result is true and the file is left alone. Otherwise the session
    // has to be in m_written before save() runs, because the file still holds it and the merge
    // would take it in again.
    return !moveFirst(m_kept.sessions, m_written.sessions) || save();
}

bool PendingSessions::dropFirstSending()
{
    return !moveFirst(m_kept.sendingSessions, m_written.sendingSessions) || save();
}

bool PendingSessions::dropFirstRace()
{
    return !moveFirst(m_kept.raceRounds, m_written.raceRounds) || save();
}

bool PendingSessions::dropFirstReaction()
{
    return !moveFirst(m_kept.reactionRounds, m_written.reactionRounds) || save();
}

bool PendingSessions::save()
{
    // Another run of the program may keep sessions in the same file: under the lock its saves
    // take turns on, what the file holds now is taken in, less what this run has written.
    platform::FileReplacement file(QFile::encodeName(m_path).toStdString());
    // Held from here to the commit, so that no other run can save between the reading and the
    // writing and have its sessions overwritten.
    const bool locked = file.open();
    QFile current(m_path);
    if (locked && current.open(QIODevice::ReadOnly)) {
        // Has to come before the test for empty(): when this run has just dropped its last session
        // but another run's is in the file, that one is taken in and the file is written again
        // instead of removed.
        if (const std::optional<PendingFile> onDisk = pendingFromBytes(current.readAll()))
            takeIn(*onDisk);
    }
    // Closed before the file is removed or replaced, which Windows can refuse while it is open; it
    // does nothing if the file was never opened.
    current.close();
    if (empty()) {
        // Removed while the lock is held, so that nothing another run puts there is lost.
        const bool removed = !QFileInfo::exists(m_path) || QFile::remove(m_path);
        file.discard();
        return removed;
    }
    // Without the lock the file's present content wasn't merged, so writing now could wipe out
    // what another run put there. The sessions stay in memory for the next save.
    if (!locked)
        return false;
    // Kept in a variable because the string_view passed to commit() only points into it. The
    // length is given explicitly instead of being sought by a closing zero.
    const QByteArray bytes = pendingFileBytes(m_kept);
    return file.commit(std::string_view(bytes.constData(), std::size_t(bytes.size()))) ==
           platform::FileReplacement::Failure::None;
}

// The kinds are merged each on their own, against their own list of written sessions; a new kind
// that is missing here would lose what other runs have saved of it.
void PendingSessions::takeIn(const PendingFile &onDisk)
{
    takeInto(m_kept.sessions, m_written.sessions, onDisk.sessions);
    takeInto(m_kept.sendingSessions, m_written.sendingSessions, onDisk.sendingSessions);
    takeInto(m_kept.raceRounds, m_written.raceRounds, onDisk.raceRounds);
    takeInto(m_kept.reactionRounds, m_written.reactionRounds, onDisk.reactionRounds);
}

// The lesson, the places, the band conditions and the speeds don't count: two sessions that differ
// only in those are one to takeInto(), and the one already in memory is kept.
bool sameSession(const Session &a, const Session &b)
{
    return a.started == b.started && a.mode == b.mode && a.dotMs == b.dotMs &&
           a.durationMs == b.durationMs && a.signsSent == b.signsSent &&
           a.signsRight == b.signsRight;
}

// The two speeds, the texts and the timings are left out, so no measured fraction has to come back
// from JSON unchanged for a match.
bool sameSession(const SendingSession &a, const SendingSession &b)
{
    return a.started == b.started && a.source == b.source && a.keyer == b.keyer &&
           a.durationMs == b.durationMs && a.signsSent == b.signsSent &&
           a.signsRight == b.signsRight;
}

// A round broken off and a finished one are different even with the same start and score; the
// speeds and the single calls aren't compared.
bool sameSession(const RaceRound &a, const RaceRound &b)
{
    return a.started == b.started && a.finished == b.finished && a.score == b.score &&
           a.callCount == b.callCount && a.callsRight == b.callsRight &&
           a.durationMs == b.durationMs;
}

// The mean and median times, the limit and the items don't take part; the source does, so rounds
// with the same start and counts but another source stay apart.
bool sameSession(const ReactionRound &a, const ReactionRound &b)
{
    return a.started == b.started && a.finished == b.finished && a.source == b.source &&
           a.itemCount == b.itemCount && a.itemsRight == b.itemsRight &&
           a.durationMs == b.durationMs;
}

} // namespace record
