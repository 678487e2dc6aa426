#pragma once

// Where the weighted draw learns how well each sign has been copied.

#include "keying/SymvolTable.h"

#include <array>
#include <cstdint>

namespace training {

// A sign's last copies: how many there were and how many of them were wrong.
struct Tally
{
    std::uint32_t copies = 0;
    std::uint32_t errors = 0; // at most copies
};

// The signs' tallies in SymvolTable order.
using Tallies = std::array<Tally, SymvolCount>;

// How many of a sign's latest copies its error rate is taken over.
inline constexpr int RecentCopies = 200;

// A source of per-sign tallies, such as the learner's record. A source that cannot answer (no
// record yet, a damaged file) throws; the draw then falls back to the plain one.
class ErrorRates
{
public:
    virtual ~ErrorRates() = default;
    // Each sign's tally over at most its last `copies` copies.
    virtual Tallies recentTallies(int copies) = 0;
};

} // namespace training
