#pragma once

// The speed that a rhythm gives to random groups, counted the way the keyer and the group
// passes time them: each element followed by a dot-length gap, each sign closed by the gap of
// the spacing (four dots in all after its last tone in the program's own, three in the
// international one), each group followed by its pause; Farnsworth spacing stretches the sign
// gaps and the pauses as sound::gapsFor does.

#include "sound/Rhythm.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace training {

struct Rhythm
{
    std::int32_t dotMs = 0;           // milliseconds
    std::int32_t dashDots = 3;        // a dash's length in dots
    std::int32_t signPauseFactor = 1; // the pause after a group is this x the spacing's pause
    std::int32_t signsPerGroup = 5;
};

struct Speed
{
    std::int64_t signsPerMinute = 0; // group pauses included
    std::int64_t groupsPerMinute = 0;
};

// The speed of groups whose signs are drawn evenly from signs (Windows-1251 signs of the
// table; others count for nothing) in the rhythm of options (its edge changes no length),
// rounded to the nearest whole number; none when the rhythm gives no groups (no sign, a dot or a
// group size of 0 or below, a dash shorter than a dot).
std::optional<Speed> groupSpeed(std::string_view signs, const Rhythm &rhythm,
                                const sound::RhythmOptions &options = {});

// The dot length, ms, unrounded, at which such groups run at signsPerMinute in spacing without
// Farnsworth stretching (the signs' own speed); rhythm.dotMs is not looked at. None when the
// rest of the rhythm gives no groups or signsPerMinute is not above 0.
std::optional<double> dotOfSignsPerMinute(std::string_view signs, const Rhythm &rhythm,
                                          sound::Spacing spacing, double signsPerMinute);

} // namespace training
