/*
 * Measures keyed Morse against the ideal rhythm of a set dot. One pass over the decoded items
 * sorts element and gap lengths into a collector for each kind and lays each sign out beside its
 * ideal; then the collectors give means and spreads, and the signs clearly off are ranked. A word
 * space adds no length of its own: it only makes the gap before the next sign count as a word gap.
 * Nothing is kept between calls.
 */
#include "sending/SendingTiming.h"
#include "sending/SendingCheck.h"

#include <algorithm>
#include <cmath>

namespace sending {

namespace {

// The lengths of one kind, for their mean and spread.
class Lengths
{
public:
    void add(double ms) { m_ms.push_back(ms); }

    PartTiming timing(double idealMs) const
    {
        PartTiming timing;
        timing.idealMs = idealMs;
        timing.count = int(m_ms.size());
        if (m_ms.empty())
            return timing;
        double sum = 0;
        for (double ms : m_ms)
            sum += ms;
        timing.meanMs = sum / double(m_ms.size());
        // The spread divides by one less than the count, which is why a single length gets none.
        // Lengths 50 and 70: mean 60, squares 200, spread sqrt(200 / 1), about 14.1.
        if (m_ms.size() > 1) {
            double squares = 0;
            for (double ms : m_ms)
                squares += (ms - timing.meanMs) * (ms - timing.meanMs);
            timing.spreadMs = std::sqrt(squares / double(m_ms.size() - 1));
        }
        return timing;
    }

private:
    std::vector<double> m_ms;
};

SignTiming signTiming(const DecodedSign &sign, std::size_t index, double dotMs, double dashDots)
{
    SignTiming timing;
    timing.index = index;
    timing.text = sign.text();
    timing.code = sign.code;
    double keyedAt = 0, idealAt = 0, error = 0;
    for (std::size_t i = 0; i < sign.elementsMs.size() && i < sign.code.size(); ++i) {
        if (i > 0) {
            // A gap missing from the list counts as 0 ms, so it adds a whole dot to the error.
            const double gap = i - 1 < sign.gapsMs.size() ? sign.gapsMs[i - 1] : 0;
            keyedAt += gap;
            idealAt += dotMs;
            error += std::abs(gap - dotMs);
        }
        const double ideal = sign.code[i] == '-' ? dashDots * dotMs : dotMs;
        timing.keyed.push_back({keyedAt, sign.elementsMs[i]});
        timing.ideal.push_back({idealAt, ideal});
        error += std::abs(sign.elementsMs[i] - ideal);
        keyedAt += sign.elementsMs[i];
        idealAt += ideal;
    }
    // n elements have n - 1 gaps between them; the test for empty keeps the unsigned count from
    // wrapping. For ".-" at a 60 ms dot, keyed 60, gap 90, dash 180, the error is 30 ms over 3
    // parts: 10 ms, or about 0.17 dots.
    const std::size_t parts = timing.keyed.size() * 2 - (timing.keyed.empty() ? 0 : 1);
    timing.errorDots = parts > 0 ? error / double(parts) / dotMs : 0;
    return timing;
}

} // namespace

SendingTiming timingOf(const std::vector<Decoded> &decoded, double setDotMs, double dashDots,
                       std::size_t worstCount)
{
    SendingTiming timing;
    timing.dotMs = setDotMs;
    std::array<Lengths, TimingPartCount> lengths;
    auto of = [&lengths](TimingPart part) -> Lengths & { return lengths[std::size_t(part)]; };
    std::vector<SignTiming> signs;
    bool wordSpace = false;
    for (std::size_t i = 0; i < decoded.size(); ++i) {
        if (decoded[i].wordSpace) {
            wordSpace = true;
            continue;
        }
        const DecodedSign &sign = decoded[i].sign;
        for (std::size_t e = 0; e < sign.elementsMs.size() && e < sign.code.size(); ++e)
            of(sign.code[e] == '-' ? TimingPart::Dash : TimingPart::Dot).add(sign.elementsMs[e]);
        for (double gap : sign.gapsMs)
            of(TimingPart::ElementGap).add(gap);
        // Negative gaps and pauses are left out: at a 60 ms dot, anything over 1680 ms.
        if (sign.gapBeforeMs >= 0 && sign.gapBeforeMs <= PauseDots * setDotMs)
            of(wordSpace ? TimingPart::WordGap : TimingPart::SignGap).add(sign.gapBeforeMs);
        wordSpace = false;
        SignTiming signTimed = signTiming(sign, i, setDotMs, dashDots);
        if (signTimed.errorDots >= NoticeableErrorDots)
            signs.push_back(std::move(signTimed));
    }
    // In the order of TimingPart, since p indexes both arrays.
    const std::array<double, TimingPartCount> idealDots{1, dashDots, 1, 3, 7};
    for (std::size_t p = 0; p < TimingPartCount; ++p)
        timing.parts[p] = lengths[p].timing(idealDots[p] * setDotMs);
    const PartTiming &dots = timing.part(TimingPart::Dot), &dashes = timing.part(TimingPart::Dash);
    if (dots.count > 0 && dashes.count > 0 && dots.meanMs > 0)
        timing.dashDotRatio = dashes.meanMs / dots.meanMs;

    std::stable_sort(signs.begin(), signs.end(), [](const SignTiming &a, const SignTiming &b) {
        return a.errorDots > b.errorDots;
    });
    if (signs.size() > worstCount)
        signs.resize(worstCount);
    timing.worst = std::move(signs);
    return timing;
}

} // namespace sending
