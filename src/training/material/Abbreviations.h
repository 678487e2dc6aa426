#pragma once

// Abbreviations and Q-codes drawn evenly from the list. English practice draws the codes
// without a Cyrillic letter; Russian practice draws the Cyrillic ones and, as Russian
// operators send them too, the Q-codes (Q and two letters) and the codes of digits (73, 88).
// A code is not drawn twice in a row.

#include "sound/Draws.h"
#include "training/material/ListFiles.h"

namespace training::material {

// Whether the code is drawn in the practice asked for.
bool drawnIn(const Entry &entry, bool latin);

// Throws ListError (naming path) when the list has no code for the practice.
Drawn drawAbbreviations(const std::vector<Entry> &list, const QString &path, bool latin, int count,
                        sound::Draws &draws);

} // namespace training::material
