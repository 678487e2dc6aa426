/*
 * Turns each entry's place in the list into a weight and draws by it, so the list must run from
 * the most common word down.
 */
#include "training/material/Words.h"

#include "training/material/Pick.h"

namespace training::material {

std::vector<std::string> drawWords(const std::vector<Entry> &list, int count, sound::Draws &draws)
{
    std::vector<double> weights;
    weights.reserve(list.size());
    for (std::size_t rank = 1; rank <= list.size(); ++rank)
        weights.push_back(1.0 / (double(rank) + ZipfOffset));
    const WeightedPick pick(weights);

    std::vector<std::string> words;
    // No index equals the size, so the first draw is never taken for a repeat.
    std::size_t last = list.size();
    for (int i = 0; i < count; ++i) {
        std::size_t at = pick.next(draws);
        // With a single word a repeat is unavoidable, and redrawing would never end.
        while (at == last && list.size() > 1)
            at = pick.next(draws);
        words.push_back(list[at].group);
        last = at;
    }
    return words;
}

} // namespace training::material
