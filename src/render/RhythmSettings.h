#pragma once

// The rhythm settings of tikton-render's "text" and "groups" beyond the settings window's
// fields: the speed in words per minute, the spacing, Farnsworth spacing and the tones' edges,
// checked from their texts (an option's on the command line, or a Morse.ini "Training" key's)
// into the keyer's sound::RhythmOptions.

#include "sound/Rhythm.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace render {

// A value the setting does not take; what() is the line to print, starting with what gave the
// value ("--edge", "edge in Morse.ini").
class SettingError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A setting's text and what gave it.
struct SettingText
{
    std::string value;
    std::string source;
};

// A speed of sound::MinWpm to MaxWpm words per minute, decimals allowed: the dot length it
// gives, whole milliseconds.
std::int32_t dotOfWpmSetting(const SettingText &wpm);

struct RhythmTexts
{
    SettingText spacing;      // "itu" or "program"
    SettingText effectiveWpm; // 0 (off), or MinEffectiveWpm to MaxEffectiveWpm, decimals allowed
    SettingText edgeMs;       // 0 to MaxEdgeMs, whole milliseconds
};

struct CheckedRhythm
{
    sound::RhythmOptions options;       // the edge as the keyer plays it at this dot
    std::optional<std::string> warning; // the edge was longer than half the dot
};

// The options of the texts for a dot of dotMs and dashes of dashDots dots. An edge longer than
// half the dot is cut to that (whole milliseconds), as the keyer would cut it, and said in the
// warning.
CheckedRhythm checkRhythm(const RhythmTexts &texts, std::int32_t dotMs, double dashDots);

// The text of a stored "spacing" key as the option takes it: "itu", or "program" for anything
// else (a missing key too), as the program reads the key.
std::string spacingOfStored(std::string_view stored);

} // namespace render
