// A stand-in for the callsign race's rules, only so that the race's windows build and can be
// tried; the real rules replace this file.

#include "training/CallRace.h"

#include "training/CopyCheck.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <cmath>

namespace training {

namespace {

// The Latin letter a Cyrillic capital plays, or the capital itself when it has no twin.
char32_t latinTwin(char32_t capital)
{
    for (char32_t latin = U'A'; latin <= U'Z'; ++latin) {
        if (signAsHeard(latin) == capital)
            return latin;
    }
    return capital;
}

} // namespace

std::string normalisedCall(std::string_view typed)
{
    const QString text = QString::fromUtf8(typed.data(), qsizetype(typed.size()));
    std::u32string out;
    for (char32_t c : text.toUcs4()) {
        if (QChar::isSpace(c))
            continue;
        const char32_t capital = QChar::toUpper(c) == U'Ё' ? U'Е' : QChar::toUpper(c);
        out.push_back(capital >= 0x400 && capital < 0x500 ? latinTwin(capital) : capital);
    }
    return QString::fromUcs4(out.data(), qsizetype(out.size())).toStdString();
}

bool sameCall(std::string_view sent, std::string_view typed)
{
    return normalisedCall(sent) == normalisedCall(typed);
}

int racePoints(std::string_view call, double wpm, int replays)
{
    const qsizetype signs = QString::fromUtf8(call.data(), qsizetype(call.size())).size();
    return int(std::lround(double(signs) * wpm / double(1 + replays)));
}

CallRace::CallRace(const RaceSettings &settings, std::function<std::string()> nextCall)
    : m_settings(settings), m_nextCall(std::move(nextCall)),
      m_wpm(std::clamp(settings.startWpm, settings.minWpm, settings.maxWpm))
{
    draw();
}

void CallRace::sounded(double endMs)
{
    m_soundedMs = endMs;
}

bool CallRace::replay()
{
    if (finished())
        return false;
    ++m_replays;
    return true;
}

const RaceCall &CallRace::answer(std::string_view typed, double atMs)
{
    RaceCall call;
    call.sent = m_call;
    call.typed = normalisedCall(typed);
    call.wpm = m_wpm;
    call.replays = m_replays;
    call.right = sameCall(m_call, typed);
    call.points = call.right ? racePoints(m_call, m_wpm, m_replays) : 0;
    call.answerMs = atMs - m_soundedMs;
    m_score += call.points;
    if (call.right)
        m_topWpm = std::max(m_topWpm, m_wpm);
    const double factor = 1 + m_settings.stepPercent / 100;
    m_wpm = std::clamp(call.right ? m_wpm * factor : m_wpm / factor, m_settings.minWpm,
                       m_settings.maxWpm);
    m_calls.push_back(call);
    draw();
    return m_calls.back();
}

void CallRace::draw()
{
    m_replays = 0;
    m_call = finished() ? std::string() : m_nextCall();
}

} // namespace training
