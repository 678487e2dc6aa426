#pragma once

// A radiogram as sport reception sends it: a header of its number and its count of groups,
// "НР 123 ГР 50" in Russian practice, "NR 123 GR 50" in English (the number 1 to 999), then the
// groups of five: letters of the practice's alphabet (Cyrillic without Ъ and Ё, or Latin),
// digits, or both mixed (a mixed group has at least one letter and one digit). A new line after
// the header and after every ten groups.

#include "sound/Draws.h"
#include "training/material/Material.h"

namespace training::material {

inline constexpr int RadiogramGroupSigns = 5;
inline constexpr int RadiogramGroupsALine = 10;
inline constexpr int RadiogramHeaderGroups = 4;

Drawn drawRadiogram(bool latin, int count, RadiogramGroups groups, sound::Draws &draws);

} // namespace training::material
