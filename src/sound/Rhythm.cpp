#include "sound/Rhythm.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <string>

namespace sound {

namespace {

// PARIS: ten dots and four dashes, fourteen elements in five signs.
constexpr double ParisDots = 10, ParisDashes = 4, ParisElements = 14, ParisSigns = 5;
// A word of Farnsworth spacing: four sign gaps of 3 parts and a word gap of 7.
constexpr double SignParts = 3, WordParts = 7, PartsPerWord = 4 * SignParts + WordParts;

struct Plain
{
    double signDots;       // the whole gap after a sign's last element
    double groupPauseDots; // what a group adds after that
};

Plain plainGaps(Spacing spacing)
{
    if (spacing == Spacing::Itu)
        return {3, 4};
    return {4, 6};
}

} // namespace

double rampMs(double edgeMs)
{
    // A raised cosine over R is at 10 % at R acos(0.8) / pi and at 90 % at R acos(-0.8) / pi.
    const double riseShare = (std::acos(-0.8) - std::acos(0.8)) / std::numbers::pi;
    return edgeMs > 0 ? edgeMs / riseShare : 0;
}

std::int32_t toneExtraMs(double edgeMs)
{
    // A hair below a whole millisecond stays that millisecond.
    return std::int32_t(std::ceil(rampMs(edgeMs) - 1e-9));
}

double wpmOfDot(double dotMs)
{
    return dotMs > 0 ? 1200.0 / dotMs : 0;
}

std::int32_t dotOfWpm(double wpm)
{
    return std::int32_t(std::lround(1200.0 / wpm));
}

Gaps gapsFor(double dotMs, double dashDots, const RhythmOptions &options)
{
    const Plain plain = plainGaps(options.spacing);
    Gaps gaps;
    gaps.elementMs = dotMs;
    gaps.signMs = plain.signDots * dotMs;
    gaps.groupPauseMs = plain.groupPauseDots * dotMs;
    if (options.effectiveWpm > 0 && dotMs > 0) {
        RhythmOptions unstretched = options;
        unstretched.effectiveWpm = 0;
        const double added = 60000.0 / options.effectiveWpm - parisMs(dotMs, dashDots, unstretched);
        if (added > 0) {
            const double part = added / PartsPerWord;
            gaps.signMs += SignParts * part;
            gaps.groupPauseMs += (WordParts - SignParts) * part;
            gaps.stretched = true;
        }
    }
    // Whole milliseconds, as a tone's length is.
    gaps.edgeMs = std::floor(std::max(0.0, options.edgeMs));
    const double halfDot = std::floor(std::max(0.0, dotMs) / 2);
    if (gaps.edgeMs > halfDot) {
        gaps.edgeMs = halfDot;
        gaps.edgeClamped = true;
    }
    return gaps;
}

double parisMs(double dotMs, double dashDots, const RhythmOptions &options)
{
    const Gaps gaps = gapsFor(dotMs, dashDots, {options.spacing, options.effectiveWpm, 0});
    const double marks = (ParisDots + ParisDashes * dashDots) * dotMs;
    const double elementGaps = (ParisElements - ParisSigns) * gaps.elementMs;
    return marks + elementGaps + ParisSigns * gaps.signMs + gaps.groupPauseMs;
}

std::optional<std::int32_t> dashDotsOfRatio(std::string_view ratio)
{
    if (ratio.size() == 3 && ratio[0] >= '3' && ratio[0] <= '6' && ratio.substr(1) == "/1")
        return ratio[0] - '0';
    return std::nullopt;
}

Spacing spacingOfText(std::string_view text)
{
    return text == "itu" ? Spacing::Itu : Spacing::Program;
}

const char *spacingText(Spacing spacing)
{
    return spacing == Spacing::Itu ? "itu" : "program";
}

std::optional<double> parseNumber(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    std::string plain;
    bool point = false, digits = false;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            plain.push_back(c);
            digits = true;
        } else if ((c == '.' || c == ',') && !point) {
            plain.push_back('.');
            point = true;
        } else {
            return std::nullopt;
        }
    }
    if (!digits)
        return std::nullopt;
    // Not strtod: the program runs in the user's locale, whose decimal point may be a comma.
    double value = 0;
    const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    if (error != std::errc() || end != plain.data() + plain.size())
        return std::nullopt;
    return value;
}

} // namespace sound
