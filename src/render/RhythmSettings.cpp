/*
 * Turns the texts of rhythm settings into checked numbers and options, or throws a SettingError
 * that begins with the setting's source. Numeric texts are parsed first and held against their
 * limits afterwards, so a malformed number and one out of range give different messages. The dot
 * length has to be known before checkRhythm() runs, and dotOfWpmSetting() derives one from a
 * speed. No state is kept between calls.
 */
#include "render/RhythmSettings.h"

#include <cmath>
#include <cstdio>

namespace render {

namespace {

// A limit as it is written: the limits are whole numbers.
std::string limitText(double limit)
{
    char text[32];
    // %g drops trailing zeros, so 5.0 reads "5", but it keeps six significant digits: a limit of
    // 1000000 would read "1e+06".
    std::snprintf(text, sizeof text, "%g", limit);
    return text;
}

double number(const SettingText &setting)
{
    const std::optional<double> value = sound::parseNumber(setting.value);
    if (!value)
        throw SettingError(setting.source + ": '" + setting.value + "' is not a number");
    return *value;
}

[[noreturn]] void outOfRange(const SettingText &setting, const std::string &range)
{
    throw SettingError(setting.source + ": " + setting.value + " is out of range (" + range + ")");
}

} // namespace

std::int32_t dotOfWpmSetting(const SettingText &wpm)
{
    const double value = number(wpm);
    if (value < sound::MinWpm || value > sound::MaxWpm)
        outOfRange(wpm, limitText(sound::MinWpm) + " to " + limitText(sound::MaxWpm) + " WPM");
    return sound::dotOfWpm(value);
}

CheckedRhythm checkRhythm(const RhythmTexts &texts, std::int32_t dotMs, double dashDots)
{
    CheckedRhythm checked;
    sound::RhythmOptions &options = checked.options;
    // The match is exact, so "ITU" is refused; "program" leaves the default spacing of
    // RhythmOptions in place.
    if (texts.spacing.value == "itu")
        options.spacing = sound::Spacing::Itu;
    else if (texts.spacing.value != "program")
        throw SettingError(texts.spacing.source + ": '" + texts.spacing.value +
                           "' is none of itu, program");

    options.effectiveWpm = number(texts.effectiveWpm);
    // 0 means off and is let through before the range check.
    if (options.effectiveWpm != 0 && (options.effectiveWpm < sound::MinEffectiveWpm ||
                                      options.effectiveWpm > sound::MaxEffectiveWpm))
        outOfRange(texts.effectiveWpm, "0 for off, or " + limitText(sound::MinEffectiveWpm) +
                                           " to " + limitText(sound::MaxEffectiveWpm) + " WPM");

    // Whole milliseconds, as a tone's length is.
    const double edge = number(texts.edgeMs);
    if (edge != std::floor(edge))
        throw SettingError(texts.edgeMs.source + ": '" + texts.edgeMs.value +
                           "' is not a whole number of milliseconds");
    if (edge > sound::MaxEdgeMs)
        outOfRange(texts.edgeMs, "0 to " + limitText(sound::MaxEdgeMs) + " ms");
    options.edgeMs = edge;

    // Needs the spacing, effective speed and edge already set in options.
    const sound::Gaps gaps = sound::gapsFor(dotMs, dashDots, options);
    if (gaps.edgeClamped) {
        // The cut edge replaces the one asked for in the options; the warning still quotes the
        // latter from edge.
        options.edgeMs = gaps.edgeMs;
        checked.warning = texts.edgeMs.source + ": an edge of " + limitText(edge) +
                          " ms is longer than half the dot of " + std::to_string(dotMs) +
                          " ms; the tones' edges are " + limitText(gaps.edgeMs) + " ms";
    }
    return checked;
}

std::string spacingOfStored(std::string_view stored)
{
    return sound::spacingText(sound::spacingOfText(stored));
}

} // namespace render
