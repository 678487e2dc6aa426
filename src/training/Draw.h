#pragma once

// The draws of random groups: uniform over the entries a sign set leaves, or weighted by the
// signs' error rates. Integer arithmetic throughout and one bounded draw of the shared generator
// per sign, so neither a modulo bias nor rounding drift can tilt the frequencies.

#include "keying/GroupLists.h"
#include "platform/Random.h"
#include "training/ErrorRates.h"
#include "training/SignSet.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace training {

// Integer weights in proportion to 1 + 4 x errors / copies (1 for a sign without copies), one
// for each tally. They share one denominator: the least common multiple of the copy counts
// when it is at most ExactScale, which makes every weight exact; otherwise ExactScale, each
// weight then rounded down by less than one part in ExactScale. Forty-five weights of at most
// 5 x ExactScale add up to less than 2^32.
inline constexpr std::uint32_t ExactScale = 1u << 24;
std::vector<std::uint32_t> errorWeights(std::span<const Tally> tallies);

// A draw of an index in 0..size-1: uniform, or in proportion to integer weights through a
// cumulative table searched with one bounded draw in 0..total-1.
class Draw
{
public:
    explicit Draw(std::size_t size) : m_size(size) {}
    // Weights must not all be 0 and must add up to less than 2^32.
    explicit Draw(std::span<const std::uint32_t> weights);

    std::size_t size() const { return m_size; }
    std::size_t next(platform::Random &random) const;

private:
    std::size_t m_size = 0;
    std::vector<std::uint32_t> m_cumulative; // empty: uniform
};

// What the group passes of one transmission draw from, fixed when it starts.
struct GroupOptions
{
    SignSet signs;                  // empty: every entry of each list
    std::optional<Tallies> tallies; // set: weighted by the signs' error rates
};

// The options for a transmission. With weighted on, the tallies come from rates; a source that
// fails (or none) leaves the draw plain, which *fellBack then reports.
GroupOptions groupOptions(const SignSet &signs, bool weighted, ErrorRates *rates,
                          bool *fellBack = nullptr);

// One pass's draw over its list: the entries whose sign is in the set (in a Latin list the
// entry's sign is the Cyrillic twin it plays), uniform or weighted. The entries of extra join
// them only when the set is given and names them (the marks a lesson has reached).
class GroupDraw
{
public:
    GroupDraw(std::span<const TGroupEntry> list, const GroupOptions &options,
              std::span<const TGroupEntry> extra = {});

    bool empty() const { return m_entries.empty(); }
    const std::vector<TGroupEntry> &entries() const { return m_entries; }
    const TGroupEntry &next(platform::Random &random) const;

private:
    std::vector<TGroupEntry> m_entries;
    Draw m_draw{0};
};

// Whether a list keeps any entry under the set (an empty set keeps them all).
bool keepsAny(std::span<const TGroupEntry> list, const SignSet &signs);

} // namespace training
