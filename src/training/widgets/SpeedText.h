#pragma once

#include <QString>

#include <cstdint>
#include <optional>

class QLineEdit;

namespace training {

// A speed in words per minute as the windows show it: one decimal after a comma, none for a
// whole number ("12,5", "40").
QString wpmText(double wpm);

// The whole number in a settings window's field, read as the keyer reads it
// (platform::strToInt); none when its text is no such number.
std::optional<std::int32_t> fieldNumber(const QLineEdit *field);

} // namespace training
