#pragma once

// The speed that a rhythm gives to random groups, counted the way the keyer and the group
// passes time them: each element followed by a dot-length gap, each sign closed by three dots
// more (four in all after its last tone), each group followed by its pause.

#include <cstdint>
#include <optional>
#include <string_view>

namespace training {

struct Rhythm
{
    std::int32_t dotMs = 0;           // milliseconds
    std::int32_t dashDots = 3;        // a dash's length in dots
    std::int32_t signPauseFactor = 1; // the pause after a group is 6 x this x the dot
    std::int32_t signsPerGroup = 5;
};

struct Speed
{
    std::int64_t signsPerMinute = 0; // group pauses included
    std::int64_t groupsPerMinute = 0;
};

// The speed of groups whose signs are drawn evenly from signs (Windows-1251 signs of the
// table; others count for nothing), rounded to the nearest whole number; none when the
// rhythm gives no groups (no sign, a dot or a group size of 0 or below, a dash shorter than a dot).
std::optional<Speed> groupSpeed(std::string_view signs, const Rhythm &rhythm);

} // namespace training
