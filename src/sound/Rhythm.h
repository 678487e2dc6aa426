#pragma once

// The gaps between the tones of a sign, between signs and between words, as the keyer and the
// transmissions time them, for the program's own spacing and the international one, with or
// without Farnsworth spacing, and the speed units learners count in.
//
// The program's own spacing: every element is followed by a dot-length gap and a sign is closed
// by three dots more (four in all after its last element); a group or a space adds 6 dots times
// the pause factor. The international spacing: 1 dot between elements, 3 between signs, 7
// between words (a group or a space adds 4 dots times the pause factor).
//
// Farnsworth spacing keeps the signs at the dot's speed and stretches the sign and word gaps so
// that a run of PARIS words lasts as long as at the effective speed; the time added is shared
// 3 : 7 between a sign gap and a word gap, 19 parts to a word (four sign gaps and a word gap).
//
// Shaped edges: every tone rises and falls in edgeMs, measured as a rise time is, from 10 % to
// 90 % of the amplitude, on a raised-cosine ramp (1.69 times as long). The ramps straddle the
// element's nominal start and end, so that measured at half amplitude elements and gaps keep
// their lengths. A tone is therefore played longer than its element by the ramp, rounded up to
// whole milliseconds, and the gap after it is that much shorter; the edge is kept to at most half
// a dot, so that the ramp always fits in the gap.

#include <cstdint>
#include <optional>
#include <string_view>

namespace sound {

enum class Spacing
{
    Program, // the program's own rhythm: 1 dot between elements, 4 between signs, 10 between words
    Itu      // 1, 3 and 7 dots
};

struct RhythmOptions
{
    Spacing spacing = Spacing::Program;
    double effectiveWpm = 0; // Farnsworth spacing's effective speed; 0: off
    double edgeMs = 0;       // rise and fall time of every tone; 0: none

    // The rhythm exactly as the program always had it.
    bool plain() const { return spacing == Spacing::Program && effectiveWpm <= 0 && edgeMs <= 0; }
    bool operator==(const RhythmOptions &) const = default;
};

// Limits of the settings.
inline constexpr double MinWpm = 1, MaxWpm = 120; // the dot lengths 1200 ms .. 10 ms
inline constexpr double MinEffectiveWpm = 1, MaxEffectiveWpm = 60;
inline constexpr double MaxEdgeMs = 20;

// The raised-cosine ramp of an edge whose rise from 10 % to 90 % takes edgeMs, and how much
// longer a tone with such edges is played: the ramp rounded up to whole milliseconds, the ramps
// centred in that time at either end.
double rampMs(double edgeMs);
std::int32_t toneExtraMs(double edgeMs);

// Words per minute of a dot length (PARIS: a dot is 1200 / WPM ms), and the dot length of a
// speed rounded to whole milliseconds.
double wpmOfDot(double dotMs);
std::int32_t dotOfWpm(double wpm);

struct Gaps
{
    double elementMs = 0;     // after an element that is not a sign's last
    double signMs = 0;        // after a sign's last element: the whole gap to the next sign
    double groupPauseMs = 0;  // what a group or a space adds after the sign gap, pause factor 1
    double edgeMs = 0;        // the edge in force: the option, whole ms, at most half a dot
    bool edgeClamped = false; // the option was longer than half a dot
    bool stretched = false;   // Farnsworth spacing added time
};

// The gaps of a rhythm with a dot of dotMs and dashes of dashDots dots (> 0 both).
Gaps gapsFor(double dotMs, double dashDots, const RhythmOptions &options);

// A PARIS word's length, ms, as the keyer and a group pass send it (its five signs and one
// group pause at pause factor 1).
double parisMs(double dotMs, double dashDots, const RhythmOptions &options);

// The dash length in dots of the settings window's ratio text "3/1" .. "6/1"; none for any
// other text, whose dash keeps whatever length the tone had before.
std::optional<std::int32_t> dashDotsOfRatio(std::string_view ratio);

// The stored texts of the "Training" keys: "spacing" is "itu" or (missing, anything else) the
// program's own; "effective" and "edge" are numbers, missing or 0 meaning off.
Spacing spacingOfText(std::string_view text);
const char *spacingText(Spacing spacing);

// A number of a setting: digits with at most one '.' or ',' (a decimal fraction), nothing else;
// none for anything else.
std::optional<double> parseNumber(std::string_view text);

} // namespace sound
