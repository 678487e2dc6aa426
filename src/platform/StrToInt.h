#pragma once

#include <QString>

#include <cstdint>

namespace platform {

// The whole text must be an optional sign followed by decimal digits, within the signed 32-bit
// range; anything else (an empty text, blanks, letters, an overflow) throws platform::Error
// "'<text>' is not a valid integer value".
std::int32_t strToInt(const QString &text);

} // namespace platform
