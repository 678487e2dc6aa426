#pragma once

// Draws of an index, written out from uniform numbers so that a seed gives the same material on
// every standard library.

#include "sound/Draws.h"

#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

namespace training::material {

// Uniform in 0..n-1; n > 0.
inline std::size_t pickBelow(sound::Draws &draws, std::size_t n)
{
    return std::min(n - 1, std::size_t(draws.uniform() * double(n)));
}

// An index drawn by weight: the entry whose share of the running total holds the draw.
class WeightedPick
{
public:
    WeightedPick() = default;
    explicit WeightedPick(std::span<const double> weights)
    {
        m_cumulative.reserve(weights.size());
        double total = 0;
        for (const double weight : weights) {
            total += weight;
            m_cumulative.push_back(total);
        }
    }

    std::size_t next(sound::Draws &draws) const
    {
        const double point = draws.uniform() * m_cumulative.back();
        const auto at = std::upper_bound(m_cumulative.begin(), m_cumulative.end(), point);
        return std::min(std::size_t(at - m_cumulative.begin()), m_cumulative.size() - 1);
    }
    std::size_t size() const { return m_cumulative.size(); }

private:
    std::vector<double> m_cumulative;
};

} // namespace training::material
