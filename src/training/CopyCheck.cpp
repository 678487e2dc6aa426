#include "training/CopyCheck.h"

#include "keying/SymvolTable.h"
#include "platform/Codec1251.h"

#include <QChar>

#include <algorithm>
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

// What an alignment of two groups costs: its edits (a wrong, a missed or an extra sign, one
// each), and among alignments of as few edits the one with the most signs copied right is taken,
// so that the score never rests on which of two equally cheap alignments a table happens to
// find first.
struct Cost
{
    int edits = 0;
    int right = 0;

    bool operator<(const Cost &other) const
    {
        return edits != other.edits ? edits < other.edits : right > other.right;
    }
};

// The one alignment of two groups given as keys (equal keys are the same sign). The table is
// filled row by row; with want the steps are kept to be traced back, else only the cost is had.
class SignAlignment
{
public:
    enum Step : unsigned char
    {
        Diagonal,
        Up,   // a sent sign missed
        Left, // a copied sign extra
    };

    Cost align(const std::u32string &a, const std::u32string &b, bool keepSteps)
    {
        const std::size_t m = b.size();
        m_columns = m + 1;
        m_row.resize(m + 1);
        m_previous.resize(m + 1);
        if (keepSteps)
            m_steps.assign((a.size() + 1) * (m + 1), Left);
        for (std::size_t j = 0; j <= m; ++j)
            m_row[j] = {int(j), 0};
        for (std::size_t i = 1; i <= a.size(); ++i) {
            std::swap(m_row, m_previous);
            m_row[0] = {int(i), 0};
            if (keepSteps)
                m_steps[i * m_columns] = Up;
            for (std::size_t j = 1; j <= m; ++j) {
                const bool same = a[i - 1] == b[j - 1];
                const Cost diagonal{m_previous[j - 1].edits + (same ? 0 : 1),
                                    m_previous[j - 1].right + (same ? 1 : 0)};
                const Cost up{m_previous[j].edits + 1, m_previous[j].right};
                const Cost left{m_row[j - 1].edits + 1, m_row[j - 1].right};
                Step step = Diagonal;
                Cost best = diagonal;
                if (up < best) {
                    best = up;
                    step = Up;
                }
                if (left < best) {
                    best = left;
                    step = Left;
                }
                m_row[j] = best;
                if (keepSteps)
                    m_steps[i * m_columns + j] = step;
            }
        }
        return m_row[m];
    }

    // After align(..., true): the step that reached cell (i, j).
    Step step(std::size_t i, std::size_t j) const { return m_steps[i * m_columns + j]; }

private:
    std::vector<Cost> m_row, m_previous;
    std::vector<Step> m_steps;
    std::size_t m_columns = 0;
};

// The sign-by-sign alignment of one pair of groups, in order.
std::vector<AlignedSign> alignSigns(const std::u32string &sent, const std::u32string &copied)
{
    SignAlignment alignment;
    alignment.align(keysOf(sent), keysOf(copied), true);
    std::vector<AlignedSign> signs;
    std::size_t i = sent.size(), j = copied.size();
    while (i > 0 || j > 0) {
        const SignAlignment::Step step = i == 0   ? SignAlignment::Left
                                         : j == 0 ? SignAlignment::Up
                                                  : alignment.step(i, j);
        if (step == SignAlignment::Diagonal) {
            const bool same = sameSign(sent[i - 1], copied[j - 1]);
            signs.push_back({sent[i - 1], copied[j - 1], same ? Mark::Right : Mark::Wrong});
            --i;
            --j;
        } else if (step == SignAlignment::Up) {
            signs.push_back({sent[i - 1], 0, Mark::Missed});
            --i;
        } else {
            signs.push_back({0, copied[j - 1], Mark::Extra});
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
    const int gs = int(sent.size()), gc = int(copied.size());
    std::vector<std::u32string> sentKeys, copiedKeys;
    sentKeys.reserve(sent.size());
    copiedKeys.reserve(copied.size());
    for (const std::u32string &g : sent)
        sentKeys.push_back(keysOf(g));
    for (const std::u32string &g : copied)
        copiedKeys.push_back(keysOf(g));
    constexpr int Infinite = std::numeric_limits<int>::max() / 2;

    // Group alignment in a band around the diagonal: row i (sent groups done) spans the copied
    // groups lo(i) .. hi(i).
    const int below = GroupDrift + std::max(0, gs - gc);
    const int above = GroupDrift + std::max(0, gc - gs);
    auto lo = [&](int i) { return std::max(0, i - below); };
    auto hi = [&](int i) { return std::min(gc, i + above); };
    enum Step : unsigned char
    {
        None,
        Pair,
        SkipSent,
        SkipCopied
    };
    const Cost Unreached{Infinite, 0};
    std::vector<std::vector<Cost>> cost(std::size_t(gs) + 1);
    std::vector<std::vector<unsigned char>> step(std::size_t(gs) + 1);
    auto value = [&](int i, int j) {
        if (i < 0 || j < lo(i) || j > hi(i))
            return Unreached;
        return cost[std::size_t(i)][std::size_t(j - lo(i))];
    };
    SignAlignment signs;
    for (int i = 0; i <= gs; ++i) {
        cost[std::size_t(i)].assign(std::size_t(hi(i) - lo(i) + 1), Unreached);
        step[std::size_t(i)].assign(std::size_t(hi(i) - lo(i) + 1), None);
        for (int j = lo(i); j <= hi(i); ++j) {
            Cost best = i == 0 && j == 0 ? Cost{} : Unreached;
            unsigned char how = None;
            const auto consider = [&](Cost from, Cost add, Step why) {
                if (from.edits >= Infinite)
                    return;
                const Cost c{from.edits + add.edits, from.right + add.right};
                if (c < best) {
                    best = c;
                    how = why;
                }
            };
            if (i > 0 && j > 0)
                consider(value(i - 1, j - 1),
                         signs.align(sentKeys[std::size_t(i - 1)], copiedKeys[std::size_t(j - 1)],
                                     false),
                         Pair);
            if (i > 0)
                consider(value(i - 1, j), {int(sent[std::size_t(i - 1)].size()), 0}, SkipSent);
            if (j > 0)
                consider(value(i, j - 1), {int(copied[std::size_t(j - 1)].size()), 0}, SkipCopied);
            cost[std::size_t(i)][std::size_t(j - lo(i))] = best;
            step[std::size_t(i)][std::size_t(j - lo(i))] = how;
        }
    }

    CopyResult result;
    int i = gs, j = gc;
    while (i > 0 || j > 0) {
        const unsigned char how = step[std::size_t(i)][std::size_t(j - lo(i))];
        AlignedGroup group;
        if (how == Pair) {
            group.sentIndex = i - 1;
            group.copiedIndex = j - 1;
            group.sent = sent[std::size_t(i - 1)];
            group.copied = copied[std::size_t(j - 1)];
            group.signs = alignSigns(group.sent, group.copied);
            --i;
            --j;
        } else if (how == SkipSent) {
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
