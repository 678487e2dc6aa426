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

const QString Format = QStringLiteral("tikton-pending-sessions");
// The file's first version, without band conditions.
constexpr int PlainVersion = 1;

// The keys of a session's band conditions, in the order of BandConditions.
const char *const SnrKey = "snrDb";
const char *const BandwidthKey = "bandwidthHz";
const char *const QsbDepthKey = "qsbDepthDb";
const char *const QsbRateKey = "qsbPerMinute";
const char *const QrmKey = "qrmStations";
const char *const QrnRateKey = "qrnPerMinute";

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
    band.reset();
    if (value.isNull())
        return true;
    if (!value.isObject())
        return false;
    const QJsonObject o = value.toObject();
    for (const char *key : {SnrKey, BandwidthKey, QsbDepthKey, QsbRateKey, QrmKey, QrnRateKey})
        if (!o.value(QLatin1String(key)).isDouble())
            return false;
    band = BandConditions{o.value(QLatin1String(SnrKey)).toDouble(),
                          o.value(QLatin1String(BandwidthKey)).toDouble(),
                          o.value(QLatin1String(QsbDepthKey)).toDouble(),
                          o.value(QLatin1String(QsbRateKey)).toDouble(),
                          o.value(QLatin1String(QrmKey)).toInt(),
                          o.value(QLatin1String(QrnRateKey)).toDouble()};
    return true;
}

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
    s.started = QDateTime::fromString(o.value(QLatin1String("started")).toString(), Qt::ISODate);
    if (!s.started.isValid())
        return std::nullopt;
    s.mode = o.value(QLatin1String("mode")).toString();
    s.latin = o.value(QLatin1String("latin")).toBool();
    s.dotMs = o.value(QLatin1String("dotMs")).toInt();
    s.signsPerMinute = o.value(QLatin1String("signsPerMinute")).toDouble();
    s.groupsPerMinute = o.value(QLatin1String("groupsPerMinute")).toDouble();
    s.durationMs = o.value(QLatin1String("durationMs")).toInteger();
    const QJsonValue lesson = o.value(QLatin1String("lesson"));
    if (lesson.isDouble())
        s.lesson = lesson.toInt();
    else if (!lesson.isNull())
        return std::nullopt;
    s.signsSent = o.value(QLatin1String("signsSent")).toInt();
    s.signsRight = o.value(QLatin1String("signsRight")).toInt();
    if (version > PlainVersion && !bandFromJson(o.value(QLatin1String("band")), s.band))
        return std::nullopt;
    for (const QJsonValue &p : o.value(QLatin1String("places")).toArray()) {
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

} // namespace

QByteArray pendingFileBytes(const std::vector<Session> &sessions)
{
    const bool withBand = std::any_of(sessions.begin(), sessions.end(),
                                      [](const Session &s) { return s.band.has_value(); });
    const int version = withBand ? PendingSessions::FormatVersion : PlainVersion;
    QJsonArray list;
    for (const Session &s : sessions)
        list.append(toJson(s, version));
    const QJsonObject file{{"format", Format}, {"version", version}, {"sessions", list}};
    return QJsonDocument(file).toJson(QJsonDocument::Compact) + '\n';
}

std::optional<std::vector<Session>> pendingFromBytes(const QByteArray &bytes)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject file = document.object();
    const int version = file.value(QLatin1String("version")).toInt();
    if (file.value(QLatin1String("format")).toString() != Format || version < PlainVersion ||
        version > PendingSessions::FormatVersion ||
        !file.value(QLatin1String("sessions")).isArray())
        return std::nullopt;
    std::vector<Session> sessions;
    for (const QJsonValue &value : file.value(QLatin1String("sessions")).toArray()) {
        std::optional<Session> s = fromJson(value, version);
        if (!s)
            return std::nullopt;
        sessions.push_back(std::move(*s));
    }
    return sessions;
}

PendingSessions::PendingSessions(const QString &recordPath)
    : m_path(recordPath + QStringLiteral(".pending"))
{}

void PendingSessions::load()
{
    QFile file(m_path);
    if (!file.exists())
        return;
    std::optional<std::vector<Session>> read;
    if (file.open(QIODevice::ReadOnly))
        read = pendingFromBytes(file.readAll());
    file.close();
    if (!read) {
        // Not ours to drop: it stays, under another name, for whoever can read it.
        const QString aside = movedAsideName(m_path);
        if (QFile::rename(m_path, aside))
            m_movedAside = aside;
        return;
    }
    for (Session &s : *read)
        m_sessions.push_back(std::move(s));
}

bool PendingSessions::append(const Session &session)
{
    m_sessions.push_back(session);
    m_sessions.back().id = 0;
    return save();
}

bool PendingSessions::dropFirst()
{
    if (m_sessions.empty())
        return true;
    m_written.push_back(m_sessions.front());
    m_sessions.erase(m_sessions.begin());
    return save();
}

bool PendingSessions::save()
{
    // Another run of the program may keep sessions in the same file: under the lock its saves
    // take turns on, what the file holds now is taken in, less what this run has written.
    platform::FileReplacement file(QFile::encodeName(m_path).toStdString());
    const bool locked = file.open();
    QFile current(m_path);
    if (locked && current.open(QIODevice::ReadOnly)) {
        if (const std::optional<std::vector<Session>> onDisk = pendingFromBytes(current.readAll()))
            takeIn(*onDisk);
    }
    current.close();
    if (m_sessions.empty()) {
        // Removed while the lock is held, so that nothing another run puts there is lost.
        const bool removed = !QFileInfo::exists(m_path) || QFile::remove(m_path);
        file.discard();
        return removed;
    }
    if (!locked)
        return false;
    const QByteArray bytes = pendingFileBytes(m_sessions);
    return file.commit(std::string_view(bytes.constData(), std::size_t(bytes.size()))) ==
           platform::FileReplacement::Failure::None;
}

void PendingSessions::takeIn(const std::vector<Session> &onDisk)
{
    const auto among = [](const std::vector<Session> &list, const Session &s) {
        return std::any_of(list.begin(), list.end(),
                           [&](const Session &t) { return sameSession(s, t); });
    };
    bool added = false;
    for (const Session &s : onDisk) {
        if (!among(m_sessions, s) && !among(m_written, s)) {
            m_sessions.push_back(s);
            added = true;
        }
    }
    // Oldest first, whichever run kept them.
    if (added)
        std::stable_sort(m_sessions.begin(), m_sessions.end(),
                         [](const Session &a, const Session &b) { return a.started < b.started; });
}

bool sameSession(const Session &a, const Session &b)
{
    return a.started == b.started && a.mode == b.mode && a.dotMs == b.dotMs &&
           a.durationMs == b.durationMs && a.signsSent == b.signsSent &&
           a.signsRight == b.signsRight;
}

} // namespace record
