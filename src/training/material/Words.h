#pragma once

// Words drawn by frequency: the word of rank r (1 the most common) weighs 1 / (r + ZipfOffset),
// Zipf's law flattened at the top so that the first few words don't fill the transmission (with
// 10 the first word comes about one time in 45 from a list of 800, the 800th one in 3600).
// A word is not drawn twice in a row.

#include "sound/Draws.h"
#include "training/material/ListFiles.h"

#include <string>
#include <vector>

namespace training::material {

inline constexpr double ZipfOffset = 10;

std::vector<std::string> drawWords(const std::vector<Entry> &list, int count, sound::Draws &draws);

} // namespace training::material
