#pragma once

// Words drawn by frequency: the word of rank r (1 the most common) weighs 1 / (r + ZipfOffset),
// Zipf's law flattened at the top so that the first few words don't fill the transmission. With
// 10 and the lists of 800 to 950 words, the first word comes about one draw in 50 and the last
// one in 4000; the first 50 words take about 40 % of the draws, the last 50 about 1.3 %.
// A word is not drawn twice in a row.

#include "sound/Draws.h"
#include "training/material/ListFiles.h"

#include <string>
#include <vector>

namespace training::material {

inline constexpr double ZipfOffset = 10;

std::vector<std::string> drawWords(const std::vector<Entry> &list, int count, sound::Draws &draws);

} // namespace training::material
