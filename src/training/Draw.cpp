/*
 * Turns per-sign tallies into integer weights and picks random group entries with them.
 * groupOptions() fixes the signs and tallies, a GroupDraw filters its list by them and sets up a
 * Draw, uniform without tallies and weighted with them. Draw::next() gives an index into the
 * filtered entries, so entries, tallies and running totals must keep one order.
 */
#include "training/Draw.h"

#include <algorithm>
#include <exception>
#include <numeric>

namespace training {

// The first pass finds the common scale, the second brings each rate to it. Tallies of 1 error in
// 4 copies and 3 in 6 give scale 12 and weights (4 + 4) * 12 / 4 = 24 and (6 + 12) * 12 / 6 = 36,
// beside 12 for a sign without copies.
std::vector<std::uint32_t> errorWeights(std::span<const Tally> tallies)
{
    std::uint64_t scale = 1;
    for (const Tally &tally : tallies) {
        if (tally.copies == 0)
            continue;
        scale = std::lcm(scale, std::uint64_t(tally.copies));
        if (scale > ExactScale) {
            scale = ExactScale;
            break;
        }
    }
    std::vector<std::uint32_t> weights;
    weights.reserve(tallies.size());
    for (const Tally &tally : tallies) {
        if (tally.copies == 0) {
            weights.push_back(std::uint32_t(scale));
            continue;
        }
        // Capping errors at copies keeps a weight within 5 x scale, on which the 32-bit total
        // relies.
        const std::uint64_t errors = std::min(tally.errors, tally.copies);
        weights.push_back(std::uint32_t((tally.copies + 4 * errors) * scale / tally.copies));
    }
    return weights;
}

Draw::Draw(std::span<const std::uint32_t> weights) : m_size(weights.size())
{
    m_cumulative.reserve(weights.size());
    std::uint32_t total = 0;
    for (const std::uint32_t weight : weights) {
        total += weight;
        m_cumulative.push_back(total);
    }
}

std::size_t Draw::next(platform::Random &random) const
{
    if (m_cumulative.empty())
        return random.random(std::uint32_t(m_size));
    // The entry whose share of 0..total-1 holds the draw: the first running total above it.
    const std::uint32_t point = random.random(m_cumulative.back());
    // Weights 24, 36, 12 give totals 24, 60, 72: point 23 picks index 0, 24 picks 1 and 60 picks
    // 2.
    return std::size_t(std::upper_bound(m_cumulative.begin(), m_cumulative.end(), point) -
                       m_cumulative.begin());
}

GroupOptions groupOptions(const SignSet &signs, bool weighted, ErrorRates *rates, bool *fellBack)
{
    GroupOptions options{signs, std::nullopt};
    bool failed = false;
    if (weighted) {
        if (rates) {
            try {
                options.tallies = rates->recentTallies(RecentCopies);
            } catch (const std::exception &) {
                failed = true;
            }
        } else {
            failed = true;
        }
    }
    if (fellBack)
        *fellBack = failed;
    return options;
}

// An empty set answers true without looking at the list, so also for an empty list.
bool keepsAny(std::span<const TGroupEntry> list, const SignSet &signs)
{
    return signs.empty() || std::any_of(list.begin(), list.end(), [&](const TGroupEntry &entry) {
               return signs.contains(entry.Symvol);
           });
}

GroupDraw::GroupDraw(std::span<const TGroupEntry> list, const GroupOptions &options,
                     std::span<const TGroupEntry> extra)
{
    for (const TGroupEntry &entry : list) {
        if (options.signs.empty() || options.signs.contains(entry.Symvol))
            m_entries.push_back(entry);
    }
    for (const TGroupEntry &entry : extra) {
        if (!options.signs.empty() && options.signs.contains(entry.Symvol))
            m_entries.push_back(entry);
    }
    if (!options.tallies) {
        m_draw = Draw(m_entries.size());
        return;
    }
    std::vector<Tally> tallies;
    tallies.reserve(m_entries.size());
    for (const TGroupEntry &entry : m_entries) {
        // A sign outside the table gets an empty tally and so the weight of one not copied yet.
        const std::optional<std::size_t> index = tableIndex(entry.Symvol);
        tallies.push_back(index ? (*options.tallies)[*index] : Tally{});
    }
    m_draw = Draw(errorWeights(tallies));
}

// Needs at least one entry, so empty() has to be asked first.
const TGroupEntry &GroupDraw::next(platform::Random &random) const
{
    return m_entries[m_draw.next(random)];
}

} // namespace training
