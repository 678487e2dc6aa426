#pragma once

#include <QString>

namespace training {

// A speed in words per minute as the windows show it: one decimal after a comma, none for a
// whole number ("12,5", "40").
QString wpmText(double wpm);

} // namespace training
