#include "training/CallRace.h"

#include "training/CopyCheck.h"

#include <QChar>
#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

namespace training {

namespace {

// The Latin letter a character is taken for in a call: the letter whose sign it plays (a Latin
// letter of either case, or its Cyrillic twin in either case, Ё as Е); 0 for any other
// character. Found through the copy check's own rule, so that a call and a copy read one way.
char32_t latinTwinOf(char32_t c)
{
    static const std::array<char32_t, 26> heard = [] {
        std::array<char32_t, 26> signs{};
        for (char32_t latin = U'A'; latin <= U'Z'; ++latin)
            signs[latin - U'A'] = signAsHeard(latin);
        return signs;
    }();
    const char32_t sign = signAsHeard(c);
    const auto twin = std::find(heard.begin(), heard.end(), sign);
    return twin == heard.end() ? 0 : U'A' + char32_t(twin - heard.begin());
}

std::u32string normalisedSigns(std::string_view typed)
{
    const std::u32string text =
        QString::fromUtf8(typed.data(), qsizetype(typed.size())).toStdU32String();
    std::u32string signs;
    signs.reserve(text.size());
    for (const char32_t c : text) {
        if (QChar::isSpace(c))
            continue;
        const char32_t latin = latinTwinOf(c);
        signs.push_back(latin != 0 ? latin : QChar::toUpper(c));
    }
    return signs;
}

} // namespace

bool sameCall(std::string_view sent, std::string_view typed)
{
    return normalisedSigns(sent) == normalisedSigns(typed);
}

std::string normalisedCall(std::string_view typed)
{
    return QString::fromStdU32String(normalisedSigns(typed)).toStdString();
}

int racePoints(std::string_view call, double wpm, int replays)
{
    const double signs = double(normalisedSigns(call).size());
    return int(std::lround(signs * wpm / (1 + replays)));
}

CallRace::CallRace(const RaceSettings &settings, std::function<std::string()> nextCall)
    : m_settings(settings), m_nextCall(std::move(nextCall)),
      m_wpm(std::clamp(settings.startWpm, settings.minWpm, settings.maxWpm))
{
    if (!finished())
        draw();
}

void CallRace::draw()
{
    m_call = m_nextCall();
    m_replays = 0;
    m_soundedMs = std::numeric_limits<double>::quiet_NaN(); // not sounded yet
}

void CallRace::sounded(double endMs)
{
    if (!finished())
        m_soundedMs = endMs;
}

bool CallRace::replay()
{
    if (finished())
        return false;
    ++m_replays;
    return true;
}

// An answer after the round is over changes nothing: the window may pass on an Enter that came
// in after the last call.
const RaceCall &CallRace::answer(std::string_view typed, double atMs)
{
    if (finished()) {
        static const RaceCall none;
        return m_calls.empty() ? none : m_calls.back();
    }

    RaceCall scored;
    scored.sent = m_call;
    scored.typed = normalisedCall(typed);
    scored.wpm = m_wpm;
    scored.replays = m_replays;
    scored.right = sameCall(m_call, typed);
    scored.points = scored.right ? racePoints(m_call, m_wpm, m_replays) : 0;
    // Answered before the call had sounded to its end (or at all): no time taken.
    scored.answerMs = std::isnan(m_soundedMs) ? 0 : std::max(0.0, atMs - m_soundedMs);

    m_score += scored.points;
    if (scored.right)
        m_topWpm = std::max(m_topWpm, m_wpm);
    const double factor = 1 + m_settings.stepPercent / 100;
    m_wpm = std::clamp(scored.right ? m_wpm * factor : m_wpm / factor, m_settings.minWpm,
                       m_settings.maxWpm);
    m_calls.push_back(std::move(scored));

    if (finished())
        m_call.clear();
    else
        draw();
    return m_calls.back();
}

} // namespace training
