#pragma once

// Whole QSOs from a few templates: a general call, the answer, the reports with name and QTH
// (and in the longer QSO the rig, the antenna and the weather), and the closing with 73 and SK;
// or a short DX contact that ends with 73. Russian practice (Cyrillic) keeps the Russian words
// in Cyrillic and the calls in Latin as sent, between stations of the former USSR; English
// practice (Latin) between stations anywhere. A new line after each turn.

#include "sound/Draws.h"
#include "training/material/Material.h"

namespace training::material {

Drawn drawQsos(bool latin, int count, sound::Draws &draws);

} // namespace training::material
