#pragma once

// Russian words that agree with the number before them.

#include <cstdint>

namespace training {

// "знак", "знака" or "знаков" after n, in UTF-8.
inline const char *signsWord(std::int64_t n)
{
    const std::int64_t tens = (n < 0 ? -n : n) % 100, ones = tens % 10;
    if (tens >= 11 && tens <= 14)
        return "знаков";
    if (ones == 1)
        return "знак";
    if (ones >= 2 && ones <= 4)
        return "знака";
    return "знаков";
}

} // namespace training
