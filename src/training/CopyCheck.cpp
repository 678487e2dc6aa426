#include "training/CopyCheck.h"

#include "keying/SymvolTable.h"
#include "platform/Codec1251.h"

#include <QChar>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>

namespace training {

namespace {

bool isBlank(char32_t c)
{
    return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == U'\v' || c == U'\f' ||
           c == 0xA0 || c == 0x2028 || c == 0x2029;
}

// The sign a character plays, or 0: only characters of the Windows-1251 code page can be signs.
// Ё plays Е here: a learner who writes Russian writes either for the one sign.
char signOf(char32_t c)
{
    if (c == U'Ё' || c == U'ё')
        c = U'Е';
    if (c == 0 || c > 0xFFFF)
        return 0;
    const QChar ch(static_cast<char16_t>(c));
    const char byte = platform::toWindows1251Char(ch);
    if (platform::fromWindows1251Char(byte) != ch)
        return 0;
    return CharSymvol(byte);
}

char32_t upper(char32_t c)
{
    if (c == 0 || c > 0xFFFF)
        return c;
    return QChar(static_cast<char16_t>(c)).toUpper().unicode();
}

// A character as the comparison sees it: the sign it plays, or itself when it plays none.
// Two characters are the same sign exactly when their keys are equal.
char32_t keyOf(char32_t c)
{
    if (const char sign = signOf(c))
        return 0x110000 + static_cast<unsigned char>(sign);
    return c;
}

std::u32string keysOf(const std::u32string &text)
{
    std::u32string keys(text.size(), 0);
    std::transform(text.begin(), text.end(), keys.begin(), keyOf);
    return keys;
}

// What an alignment costs: its edits (a wrong, a missed or an extra sign, one each), and among
// alignments of as few edits the one with the most signs copied right is taken, so that the
// score never rests on which of two equally cheap alignments a table happens to find first.
// Both are kept in one number, edits · EditWeight − right: costs add, and the smaller is better.
using Cost = std::int64_t;
constexpr Cost EditWeight = Cost(1) << 32; // more than any count of signs right
constexpr Cost Unreached = std::numeric_limits<Cost>::max() / 4;

constexpr Cost edits(std::size_t count)
{
    return Cost(count) * EditWeight;
}

// The steps of an alignment table, two bits a cell, kept for the cells of its band only.
enum Step : unsigned char
{
    Diagonal, // a pair: signs or groups aligned with each other
    Up,       // a sent sign or group with nothing copied
    Left,     // a copied sign or group with nothing sent
};

// The cells of an n × m alignment table that an alignment may pass: row i (i of the first
// sequence done) spans the columns j within drift of the diagonal beyond the difference in
// lengths, so that a run of up to drift more skips of one side than of the other, wherever it
// falls, is aligned as in the full table. Cell (i, j) is kept at k = j − i + below.
struct Band
{
    Band(std::size_t rows, std::size_t columns, int drift)
        : n(int(rows)), m(int(columns)), below(drift + std::max(0, n - m)),
          above(drift + std::max(0, m - n))
    {}

    int width() const { return below + above + 1; }
    int kLow(int i) const { return std::max(0, below - i); }
    int kHigh(int i) const { return std::min(width() - 1, m - i + below); }

    int n, m, below, above;
};

class StepTable
{
public:
    void reset(const Band &band)
    {
        m_rowStart.resize(std::size_t(band.n) + 2);
        std::size_t cells = 0;
        for (int i = 0; i <= band.n; ++i) {
            m_rowStart[std::size_t(i)] = cells - std::size_t(band.kLow(i));
            cells += std::size_t(band.kHigh(i) - band.kLow(i) + 1);
        }
        m_bits.assign((cells + 3) / 4, 0);
        m_below = band.below;
    }
    // The index of cell k of row i, for set().
    std::size_t cell(int i, int k) const { return m_rowStart[std::size_t(i)] + std::size_t(k); }
    void set(std::size_t cell, Step step)
    {
        m_bits[cell / 4] |= std::uint8_t(step << (cell % 4 * 2));
    }
    Step get(int i, int j) const
    {
        const std::size_t cell = index(i, j);
        return Step(m_bits[cell / 4] >> (cell % 4 * 2) & 3);
    }

private:
    std::size_t index(int i, int j) const { return cell(i, j - i + m_below); }

    std::vector<std::size_t> m_rowStart; // the index of the row's cell k = 0, were it kept
    std::vector<std::uint8_t> m_bits;
    int m_below = 0;
};

// The two rows of a table being filled.
struct Rows
{
    std::vector<Cost> row, previous;
};

// The least cost through the band, filled row by row in two rows of the band's width. pair(i, j)
// is the cost of aligning item i − 1 with item j − 1, and at least atLeast(i, j); up(i) is the
// cost of item i − 1 of the first sequence alone, left(j) of item j − 1 of the second alone.
// On equal costs a pair is taken before a skip of the first side, that before a skip of the
// second; a pair that cannot be cheaper than a skip is not computed. With steps, every cell's
// step is kept.
template <typename Pair, typename AtLeast, typename UpCost, typename LeftCost>
Cost alignInBand(const Band &band, Pair pair, AtLeast atLeast, UpCost up, LeftCost left, Rows &rows,
                 StepTable *steps)
{
    // The rows hold k = −1 .. width, the two ends unreached.
    rows.row.assign(std::size_t(band.width()) + 2, Unreached);
    rows.previous.assign(std::size_t(band.width()) + 2, Unreached);
    Cost *row = rows.row.data() + 1;
    Cost *previous = rows.previous.data() + 1;
    if (steps != nullptr)
        steps->reset(band);
    // Row 0: copied items alone.
    row[band.below] = 0;
    for (int k = band.below + 1; k <= band.kHigh(0); ++k) {
        row[k] = row[k - 1] + left(k - band.below);
        if (steps != nullptr)
            steps->set(steps->cell(0, k), Left);
    }
    for (int i = 1; i <= band.n; ++i) {
        std::swap(row, previous);
        const int kLow = band.kLow(i), kHigh = band.kHigh(i);
        row[kLow - 1] = Unreached;
        row[kHigh + 1] = Unreached;
        const Cost upCost = up(i);
        const int firstColumn = i + kLow - band.below;
        const std::size_t rowCell = steps != nullptr ? steps->cell(i, 0) : 0;
        for (int k = kLow, j = firstColumn; k <= kHigh; ++k, ++j) {
            const Cost viaUp = previous[k + 1] + upCost;
            const Cost viaLeft = j > 0 ? row[k - 1] + left(j) : Unreached;
            Cost best = viaUp <= viaLeft ? viaUp : viaLeft;
            Step step = viaUp <= viaLeft ? Up : Left;
            if (j > 0 && previous[k] + atLeast(i, j) <= best) {
                const Cost viaPair = previous[k] + pair(i, j);
                if (viaPair <= best) {
                    best = viaPair;
                    step = Diagonal;
                }
            }
            row[k] = best;
            if (steps != nullptr)
                steps->set(rowCell + std::size_t(k), step);
        }
    }
    return row[band.m - band.n + band.below];
}

// The cost of the full table of two groups, in one row of the shorter group's length on the
// stack (at most SignDrift long); its cost does not depend on which group is sent and which
// copied.
Cost fullTableCost(const std::u32string &a, const std::u32string &b)
{
    const std::u32string &rows = a.size() >= b.size() ? a : b;
    const std::u32string &columns = a.size() >= b.size() ? b : a;
    const std::size_t m = columns.size();
    Cost row[SignDrift + 1];
    for (std::size_t j = 0; j <= m; ++j)
        row[j] = edits(j);
    for (std::size_t i = 1; i <= rows.size(); ++i) {
        const char32_t sign = rows[i - 1];
        Cost diagonal = row[0];
        row[0] = edits(i);
        for (std::size_t j = 1; j <= m; ++j) {
            const Cost best = std::min({diagonal + (sign == columns[j - 1] ? -1 : edits(1)),
                                        row[j] + edits(1), row[j - 1] + edits(1)});
            diagonal = row[j];
            row[j] = best;
        }
    }
    return row[m];
}

// The alignment of two groups given as keys (equal keys are the same sign); a group pair longer
// than SignDrift on both sides is aligned in a band. Without steps only its cost is had.

// The cost alone of the band of two groups, in two rows of the band's width.
// In a pair of fewer than 30,000 signs in all a cost fits 32 bits as edits · 2^14 − right,
// unreached as 2^30 (above any cost even less c · Edit), and the loops below take four cells at
// a time.
template <typename Key, Key Edit>
Cost bandCostIn(const Band &band, const char32_t *a, const char32_t *b)
{
    constexpr Key Far = Key(1) << (sizeof(Key) * 8 - 2);
    thread_local std::vector<Key> rowBuffer, previousBuffer; // one pair after another
    rowBuffer.assign(std::size_t(band.width()) + 2, Far);
    previousBuffer.assign(std::size_t(band.width()) + 2, Far);
    Key *row = rowBuffer.data() + 1;
    Key *previous = previousBuffer.data() + 1;
    for (int k = band.below; k <= band.kHigh(0); ++k)
        row[k] = Key(k - band.below) * Edit;
    for (int i = 1; i <= band.n; ++i) {
        std::swap(row, previous);
        int k = band.kLow(i);
        const int kHigh = band.kHigh(i);
        row[k - 1] = Far;
        row[kHigh + 1] = Far;
        if (i + k - band.below == 0) { // column 0: sent signs alone
            row[k] = Key(i) * Edit;
            ++k;
        }
        const char32_t sign = a[i - 1];
        const std::ptrdiff_t column = i - 1 - band.below; // b[column + k] pairs with sign
        // Pairs and skips of the sent sign first, in a loop the compiler can vectorise; then
        // the skips of copied signs from left to right, as a running least of cost − c · Edit.
        for (int c = k; c <= kHigh; ++c) {
            const Key viaPair = previous[c] + (sign == b[column + c] ? Key(-1) : Edit);
            const Key viaUp = previous[c + 1] + Edit;
            row[c] = (viaPair < viaUp ? viaPair : viaUp) - Key(c) * Edit;
        }
        Key least = row[k - 1] == Far ? Far : Key(row[k - 1] - Key(k - 1) * Edit);
        for (; k <= kHigh; ++k) {
            least = std::min(least, row[k]);
            row[k] = least + Key(k) * Edit;
        }
    }
    const Key key = row[band.m - band.n + band.below];
    const Key editCount = (key + Edit - 1) / Edit;
    return edits(std::size_t(editCount)) - Cost(editCount * Edit - key);
}

Cost bandCost(const std::u32string &a, const std::u32string &b)
{
    const Band band(a.size(), b.size(), SignDrift);
    if (a.size() + b.size() < 30000)
        return bandCostIn<std::int32_t, 1 << 14>(band, a.data(), b.data());
    return bandCostIn<Cost, EditWeight>(band, a.data(), b.data());
}

Cost alignKeys(const std::u32string &a, const std::u32string &b, StepTable *steps)
{
    if (steps == nullptr) {
        // One sign against a group: right where the group holds it, else wrong; the rest of
        // the group missed or extra.
        if (a.size() == 1 || b.size() == 1) {
            const std::u32string &one = a.size() == 1 ? a : b;
            const std::u32string &group = a.size() == 1 ? b : a;
            return group.find(one[0]) != std::u32string::npos ? edits(group.size() - 1) - 1
                                                              : edits(group.size());
        }
        // The short groups that most copies are made of: the band is the full table.
        if (std::min(a.size(), b.size()) <= std::size_t(SignDrift))
            return fullTableCost(a, b);
        return bandCost(a, b);
    }
    const Band band(a.size(), b.size(), SignDrift);
    Rows rows;
    return alignInBand(
        band,
        [&](int i, int j) {
            return a[std::size_t(i - 1)] == b[std::size_t(j - 1)] ? -1 : edits(1);
        },
        [](int, int) { return Cost(-1); }, [](int) { return edits(1); },
        [](int) { return edits(1); }, rows, steps);
}

// The sign-by-sign alignment of one pair of groups, in order.
std::vector<AlignedSign> alignSigns(const std::u32string &sent, const std::u32string &copied)
{
    StepTable steps;
    alignKeys(keysOf(sent), keysOf(copied), &steps);
    std::vector<AlignedSign> signs;
    int i = int(sent.size()), j = int(copied.size());
    while (i > 0 || j > 0) {
        const Step step = steps.get(i, j);
        if (step == Diagonal) {
            const bool same = sameSign(sent[std::size_t(i - 1)], copied[std::size_t(j - 1)]);
            signs.push_back({sent[std::size_t(i - 1)], copied[std::size_t(j - 1)],
                             same ? Mark::Right : Mark::Wrong});
            --i;
            --j;
        } else if (step == Up) {
            signs.push_back({sent[std::size_t(i - 1)], 0, Mark::Missed});
            --i;
        } else {
            signs.push_back({0, copied[std::size_t(j - 1)], Mark::Extra});
            --j;
        }
    }
    std::reverse(signs.begin(), signs.end());
    return signs;
}

} // namespace

bool sameSign(char32_t sent, char32_t copied)
{
    return sent != 0 && keyOf(sent) == keyOf(copied);
}

char32_t signAsHeard(char32_t c)
{
    if (const char sign = signOf(c))
        return platform::fromWindows1251Char(sign).unicode();
    return upper(c);
}

std::vector<std::u32string> splitGroups(std::u32string_view copy)
{
    std::vector<std::u32string> groups;
    std::size_t i = 0;
    while (i < copy.size()) {
        while (i < copy.size() && isBlank(copy[i]))
            ++i;
        const std::size_t start = i;
        while (i < copy.size() && !isBlank(copy[i]))
            ++i;
        if (i > start)
            groups.emplace_back(copy.substr(start, i - start));
    }
    return groups;
}

std::size_t countSigns(std::u32string_view copy)
{
    return std::size_t(
        std::count_if(copy.begin(), copy.end(), [](char32_t c) { return !isBlank(c); }));
}

CopyResult checkCopy(const std::vector<std::u32string> &sent, std::u32string_view copy)
{
    const std::vector<std::u32string> copied = splitGroups(copy);
    std::vector<std::u32string> sentKeys, copiedKeys;
    sentKeys.reserve(sent.size());
    copiedKeys.reserve(copied.size());
    for (const std::u32string &g : sent)
        sentKeys.push_back(keysOf(g));
    for (const std::u32string &g : copied)
        copiedKeys.push_back(keysOf(g));

    // Each group's length and first key, at hand for the pairs of one-sign groups.
    std::vector<std::size_t> sentSizes, copiedSizes;
    std::u32string sentFirst, copiedFirst;
    for (const std::u32string &g : sentKeys) {
        sentSizes.push_back(g.size());
        sentFirst += g.empty() ? 0 : g[0];
    }
    for (const std::u32string &g : copiedKeys) {
        copiedSizes.push_back(g.size());
        copiedFirst += g.empty() ? 0 : g[0];
    }

    // Groups are aligned in a band of GroupDrift; a pair costs the alignment of its signs.
    const Band band(sent.size(), copied.size(), GroupDrift);
    Rows rows;
    StepTable steps;
    alignInBand(
        band,
        [&](int i, int j) {
            const std::size_t s = std::size_t(i - 1), c = std::size_t(j - 1);
            if (sentSizes[s] == 1 && copiedSizes[c] == 1)
                return sentFirst[s] == copiedFirst[c] ? -1 : edits(1);
            return alignKeys(sentKeys[s], copiedKeys[c], nullptr);
        },
        [&](int i, int j) {
            // Each sign one group has beyond the other is an edit; each sign of the shorter may
            // be right.
            const std::size_t a = sentSizes[std::size_t(i - 1)];
            const std::size_t b = copiedSizes[std::size_t(j - 1)];
            return edits(std::max(a, b) - std::min(a, b)) - Cost(std::min(a, b));
        },
        [&](int i) { return edits(sentSizes[std::size_t(i - 1)]); },
        [&](int j) { return edits(copiedSizes[std::size_t(j - 1)]); }, rows, &steps);

    CopyResult result;
    int i = int(sent.size()), j = int(copied.size());
    while (i > 0 || j > 0) {
        const Step how = steps.get(i, j);
        AlignedGroup group;
        if (how == Diagonal) {
            group.sentIndex = i - 1;
            group.copiedIndex = j - 1;
            group.sent = sent[std::size_t(i - 1)];
            group.copied = copied[std::size_t(j - 1)];
            group.signs = alignSigns(group.sent, group.copied);
            --i;
            --j;
        } else if (how == Up) {
            group.sentIndex = i - 1;
            group.sent = sent[std::size_t(i - 1)];
            for (const char32_t c : group.sent)
                group.signs.push_back({c, 0, Mark::Missed});
            --i;
        } else {
            group.copiedIndex = j - 1;
            group.copied = copied[std::size_t(j - 1)];
            for (const char32_t c : group.copied)
                group.signs.push_back({0, c, Mark::Extra});
            --j;
        }
        result.groups.push_back(std::move(group));
    }
    std::reverse(result.groups.begin(), result.groups.end());
    for (const AlignedGroup &group : result.groups) {
        for (const AlignedSign &sign : group.signs) {
            switch (sign.mark) {
            case Mark::Right:
                ++result.right;
                break;
            case Mark::Wrong:
                ++result.wrong;
                break;
            case Mark::Missed:
                ++result.missed;
                break;
            case Mark::Extra:
                ++result.extra;
                break;
            }
        }
    }
    result.sent = result.right + result.wrong + result.missed;
    return result;
}

std::vector<Confusion> CopyResult::confusions() const
{
    std::map<std::pair<char32_t, char32_t>, int> counts;
    for (const AlignedGroup &group : groups)
        for (const AlignedSign &sign : group.signs)
            if (sign.mark == Mark::Wrong || sign.mark == Mark::Missed)
                ++counts[{signAsHeard(sign.sent), signAsHeard(sign.copied)}];
    std::vector<Confusion> list;
    for (const auto &[key, count] : counts)
        list.push_back({key.first, key.second, count});
    std::stable_sort(list.begin(), list.end(),
                     [](const Confusion &a, const Confusion &b) { return a.count > b.count; });
    return list;
}

} // namespace training
