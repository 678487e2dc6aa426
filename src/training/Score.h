#pragma once

#include <cstdint>

namespace training {

// Percent of the sent signs copied right: the score of a session, of a sign or of a period.
// Nothing sent scores 0.
constexpr double scorePercent(std::int64_t sent, std::int64_t right)
{
    return sent > 0 ? 100.0 * double(right) / double(sent) : 0.0;
}

} // namespace training
