/*
 * Each session is taken in two passes: the first counts its signs and gathers element times, the
 * second measures those times against the session's own mean dot and dash, known only once every
 * place is read. The sums by sign carry over between sessions, and the summaries are averaged from
 * them on request.
 */
#include "record/SendingTally.h"

#include "keying/SymvolTable.h"
#include "platform/Codec1251.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace record {

namespace {

// The code of a sign as heard ("-.-" for "К"); empty for a text that is no sign of the table.
std::string_view codeOf(const QString &sign)
{
    if (sign.size() != 1)
        return {};
    const char byte = platform::toWindows1251Char(sign.front());
    const TSymvolRec *rec = FindSymvol(std::string_view(&byte, 1));
    return rec != nullptr ? std::string_view(rec->Kod) : std::string_view();
}

// A keyed element of a sign decoded right.
struct Element
{
    QString sign;
    bool dash = false;
    double ms = 0;
};

} // namespace

void SendingSignTally::add(const std::vector<SendingPlace> &places, double wpmKeyed)
{
    std::vector<Element> elements;
    double dotSum = 0, dashSum = 0;
    int dots = 0, dashes = 0;
    for (const SendingPlace &place : places) {
        if (place.target.isEmpty())
            continue;
        const QString sign = asHeard(place.target);
        // The entry is made before correctness is checked, so a sign never decoded right is still
        // listed, with right at 0.
        Sums &sums = m_bySign[sign];
        ++sums.keyed;
        if (!place.correct)
            continue;
        ++sums.right;
        // Its elements are the sign's own when there are as many as its code has.
        const std::string_view code = codeOf(sign);
        if (code.empty() || code.size() != place.elementsMs.size())
            continue;
        for (std::size_t i = 0; i < code.size(); ++i) {
            const bool dash = code[i] == '-';
            const double ms = place.elementsMs[i];
            elements.push_back({sign, dash, ms});
            if (dash) {
                dashSum += ms;
                ++dashes;
            } else {
                dotSum += ms;
                ++dots;
            }
        }
    }
    // With no dot timed, the dot length comes from the speed by the standard PARIS formula: 20 wpm
    // gives 1200 / 20 = 60 ms.
    const double meanDot = dots > 0 ? dotSum / dots : wpmKeyed > 0 ? 1200.0 / wpmKeyed : 0;
    const double meanDash = dashes > 0 ? dashSum / dashes : 0;
    // Without a dot length there is nothing to divide by; the keyed and right counts above still
    // stand.
    if (meanDot <= 0)
        return;
    for (const Element &e : elements) {
        Sums &sums = m_bySign[e.sign];
        ++sums.timed;
        // Dashes too are measured in dots: with means of 60 and 180 ms, a 200 ms dash adds 20 /
        // 60, about 0.33.
        sums.deviationDots += std::abs(e.ms - (e.dash ? meanDash : meanDot)) / meanDot;
    }
}

std::vector<SendingSignSummary> SendingSignTally::summaries() const
{
    std::vector<SendingSignSummary> out;
    out.reserve(m_bySign.size());
    for (const auto &[sign, sums] : m_bySign)
        out.push_back({sign, sums.keyed, sums.right, sums.timed,
                       sums.timed > 0 ? sums.deviationDots / sums.timed : 0.0});
    // The map yields signs in text order, which the stable sort keeps among equal counts.
    std::stable_sort(
        out.begin(), out.end(),
        [](const SendingSignSummary &a, const SendingSignSummary &b) { return a.keyed > b.keyed; });
    return out;
}

} // namespace record
