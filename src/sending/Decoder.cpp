#include "sending/Decoder.h"

#include "keying/SymvolTable.h"
#include "sound/Rhythm.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <string>
#include <string_view>
#include <utility>

namespace sending {

namespace {

constexpr double MinDotMs = 20;  // 60 WPM
constexpr double MaxDotMs = 240; // 5 WPM
// Key-down times the dot and the dash are read from, and gaps that tell which of them a run of
// one kind is.
constexpr std::size_t RecentElements = 10;
// A key-down longer than this many of the slowest dashes is no length to learn from.
constexpr double HeldDashes = 3;
// Two clusters of key-down times are a dot and a dash when their means are this far apart.
constexpr double ElementSplit = 1.8;
// A mean of fewer key-down times than this leans on the length before, unless it is this many
// times longer or shorter.
constexpr std::size_t FewElements = 3;
constexpr double OtherSpeed = 1.8;
// Inner gaps of a run that fall in two clusters this far apart hold sign gaps.
constexpr double GapSplit = 2;
// Sign and word gaps that fall in two clusters this far apart, the lower of them long enough to
// be taken for word gaps, and at least this many of the upper: the learner's own sign and word
// gaps.
constexpr double SignWordSplit = 1.8;
constexpr std::size_t FewWordGaps = 2;
// How far each gap moves the running average of its kind.
constexpr double GapLearning = 0.15;
// The running averages' bounds, in dots.
constexpr double LongestSignGapDots = 8, LongestWordGapDots = 20;
// A gap longer than this many word gaps is a pause.
constexpr double PauseWordGaps = 4;
// A run of this many elements that the gaps cannot split is handed out as it is.
constexpr std::size_t LongestRun = 32;

constexpr std::size_t longestCode()
{
    std::size_t longest = 0;
    for (const TSymvolRec &rec : SymvolTable)
        longest = std::max(longest, std::char_traits<char>::length(rec.Kod));
    return longest;
}
constexpr std::size_t LongestCode = longestCode();

double mean(const std::vector<double> &values, std::size_t from, std::size_t to)
{
    return std::accumulate(values.begin() + std::ptrdiff_t(from),
                           values.begin() + std::ptrdiff_t(to), 0.0) /
           double(to - from);
}

// The split of values in two that leaves the least squared distance from the two means: the
// lower and the upper mean, the upper cluster's median, and the share of the values' spread
// about their mean that the split explains. Values are sorted on the way.
struct Clusters
{
    double low = 0, high = 0, highMedian = 0;
    std::size_t lowCount = 0, highCount = 0;
    double explained = 0;

    // Two kinds: means this far apart, and a split that explains nearly all the spread (not one
    // short dot split off the others).
    bool apart(double ratio) const { return high >= ratio * low && explained >= 0.8; }
};

std::optional<Clusters> twoClusters(std::vector<double> values)
{
    if (values.size() < 2)
        return std::nullopt;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    std::vector<double> sum(n + 1, 0.0), squares(n + 1, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        sum[i + 1] = sum[i] + values[i];
        squares[i + 1] = squares[i] + values[i] * values[i];
    }
    auto spread = [&](std::size_t from, std::size_t to) {
        const double s = sum[to] - sum[from];
        return squares[to] - squares[from] - s * s / double(to - from);
    };
    std::size_t best = 1;
    double bestSpread = spread(0, 1) + spread(1, n);
    for (std::size_t k = 2; k < n; ++k) {
        const double s = spread(0, k) + spread(k, n);
        if (s < bestSpread) {
            bestSpread = s;
            best = k;
        }
    }
    const double total = spread(0, n);
    return Clusters{mean(values, 0, best),
                    mean(values, best, n),
                    values[(best + n) / 2],
                    best,
                    n - best,
                    total > 0 ? 1 - bestSpread / total : 0};
}

// The mean of count lengths, with the length before them counted as the lengths missing to
// FewElements: one long dot at the start is not the learner's speed yet.
double steadied(double meanMs, std::size_t count, double beforeMs)
{
    if (count >= FewElements || meanMs > beforeMs * OtherSpeed || meanMs < beforeMs / OtherSpeed)
        return meanMs;
    const double missing = double(FewElements - count);
    return (meanMs * double(count) + beforeMs * missing) / (double(count) + missing);
}

char signOf(std::string_view code, Layout layout)
{
    char sign = 0;
    for (const TSymvolRec &rec : SymvolTable) {
        if (code == rec.Kod)
            sign = rec.Symvol;
    }
    if (layout == Layout::Cyrillic || static_cast<std::uint8_t>(sign) < 0xC0)
        return sign;
    for (char latin = 'A'; latin <= 'Z'; ++latin) {
        if (LatinSymvol(latin) == sign)
            return latin;
    }
    return 0;
}

// Moves a running average of a gap, in dots, towards what was seen, an outlier by at most
// twice or half the average, and keeps it within its bounds.
void learn(double &average, double seenDots, double lowest, double highest)
{
    const double seen = std::clamp(seenDots, average / 2, average * 2);
    average = std::clamp(average + GapLearning * (seen - average), lowest, highest);
}

} // namespace

Decoder::Decoder(const DecoderSettings &settings)
    : m_settings(settings), m_key(settings.bounceMs),
      m_dotMs(std::clamp(1200.0 / std::clamp(settings.initialWpm, 5.0, 60.0), MinDotMs, MaxDotMs)),
      m_dashMs(m_dotMs * std::max(settings.dashDots, ElementSplit))
{
    setThresholds();
}

double Decoder::wpm() const
{
    return sound::wpmOfDot(m_dotMs);
}

void Decoder::key(bool down, double atMs)
{
    m_latestMs = std::max(m_latestMs, atMs);
    settleKey(m_latestMs);
    m_key.report(m_latestMs, down);
    settleKey(m_latestMs);
}

std::vector<Decoded> Decoder::advance(double nowMs)
{
    m_latestMs = std::max(m_latestMs, nowMs);
    settleKey(m_latestMs);
    if (!m_key.down() && m_lastUpMs) {
        // A key down that waits for confirmation may be real: the gap is known up to it.
        const double until = m_key.waitingSinceMs().value_or(m_latestMs);
        checkGap(until - *m_lastUpMs);
    }
    std::vector<Decoded> due;
    due.swap(m_due);
    return due;
}

bool Decoder::pending() const
{
    return m_key.down() || m_key.waitingSinceMs() || !m_sign.empty() || !m_wordEnded ||
           !m_due.empty();
}

void Decoder::settleKey(double nowMs)
{
    if (const std::optional<KeyChange> change = m_key.settle(nowMs))
        keyed(*change);
}

void Decoder::keyed(const KeyChange &change)
{
    if (change.down) {
        m_downMs = change.atMs;
        if (m_lastUpMs) {
            const double gapMs = change.atMs - *m_lastUpMs;
            checkGap(gapMs);
            learnGap(gapMs);
        }
        return;
    }
    const double gapMs = m_lastUpMs ? m_downMs - *m_lastUpMs : -1;
    m_sign.push_back(Element{m_downMs, change.atMs - m_downMs, gapMs});
    m_lastUpMs = change.atMs;
    if (m_sign.size() > LongestCode)
        splitRun();
}

void Decoder::checkGap(double gapMs)
{
    if (!m_sign.empty() && gapMs >= m_signEndMs)
        endSign();
    if (m_sign.empty() && !m_wordEnded && gapMs >= m_wordEndMs)
        endWord();
}

void Decoder::endWord()
{
    m_due.push_back(Decoded{true, {}});
    m_wordEnded = true;
}

void Decoder::learnGap(double gapMs)
{
    if (gapMs < m_pauseMs) {
        m_recentGapsMs.push_back(gapMs);
        if (m_recentGapsMs.size() > RecentElements)
            m_recentGapsMs.pop_front();
    }
    const double dots = gapMs / m_dotMs;
    if (gapMs < m_signEndMs)
        learn(m_elementGapDots, dots, 0.5, 2.5);
    else if (gapMs < m_wordEndMs)
        learn(m_signGapDots, dots, m_elementGapDots + 1, LongestSignGapDots);
    else if (gapMs < m_pauseMs)
        learn(m_wordGapDots, dots, m_signGapDots + 2, LongestWordGapDots);
    if (gapMs >= m_signEndMs && gapMs < m_pauseMs)
        learnLongGap(dots);
    setThresholds();
}

void Decoder::learnLongGap(double dots)
{
    // Sign gaps past the word gaps' midpoint teach only the word gap, which never climbs past
    // them while they are most of the gaps: every sign would stay a word. Two clusters of the
    // gaps between signs, the lower past that midpoint, set both averages anew.
    m_longGapsDots.push_back(dots);
    if (m_longGapsDots.size() > RecentElements)
        m_longGapsDots.pop_front();
    const std::optional<Clusters> gaps =
        twoClusters(std::vector<double>(m_longGapsDots.begin(), m_longGapsDots.end()));
    if (!gaps || !gaps->apart(SignWordSplit) || gaps->highCount < FewWordGaps ||
        gaps->low <= (m_signGapDots + m_wordGapDots) / 2)
        return;
    m_signGapDots = std::clamp(gaps->low, m_elementGapDots + 1, LongestSignGapDots);
    m_wordGapDots = std::clamp(gaps->high, m_signGapDots + 2, LongestWordGapDots);
}

void Decoder::endSign()
{
    std::vector<Element> elements;
    elements.swap(m_sign);
    endSign(std::move(elements));
}

void Decoder::endSign(std::vector<Element> elements)
{
    learnElements(elements);
    Decoded decoded;
    DecodedSign &sign = decoded.sign;
    const double threshold = (m_dotMs + m_dashMs) / 2;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        sign.code += elements[i].lengthMs < threshold ? '.' : '-';
        sign.elementsMs.push_back(elements[i].lengthMs);
        if (i > 0)
            sign.gapsMs.push_back(elements[i].gapBeforeMs);
    }
    sign.sign = signOf(sign.code, m_settings.layout);
    sign.gapBeforeMs = elements.front().gapBeforeMs;
    sign.startMs = elements.front().startMs;
    sign.dotMs = m_dotMs;
    m_due.push_back(std::move(decoded));
    m_wordEnded = false;
}

void Decoder::learnElements(const std::vector<Element> &elements)
{
    for (const Element &element : elements) {
        // A key held far past the slowest dash (held too long, or resting on it) is read as a
        // dash but says nothing of the speed.
        if (element.lengthMs > HeldDashes * MaxDotMs * std::max(m_settings.dashDots, ElementSplit))
            continue;
        m_recentMs.push_back(element.lengthMs);
        if (m_recentMs.size() > RecentElements)
            m_recentMs.pop_front();
    }
    if (m_recentMs.empty())
        return;
    // The shorter of two kinds of recent gaps are element gaps; without those, the gaps inside
    // the sign are; without any, the dot so far is the guess.
    double dotGuessMs = m_dotMs;
    const std::optional<Clusters> gaps =
        twoClusters(std::vector<double>(m_recentGapsMs.begin(), m_recentGapsMs.end()));
    if (gaps && gaps->apart(GapSplit)) {
        dotGuessMs = gaps->low / m_elementGapDots;
    } else if (elements.size() > 1) {
        double inner = 0;
        for (std::size_t i = 1; i < elements.size(); ++i)
            inner += elements[i].gapBeforeMs;
        dotGuessMs = inner / double(elements.size() - 1) / m_elementGapDots;
    }
    readElements(std::vector<double>(m_recentMs.begin(), m_recentMs.end()), dotGuessMs);
}

void Decoder::readElements(const std::vector<double> &lengthsMs, double dotGuessMs)
{
    const double ratio = m_dashMs / m_dotMs;
    const std::optional<Clusters> clusters = twoClusters(lengthsMs);
    if (clusters && clusters->apart(ElementSplit)) {
        m_dotMs = steadied(clusters->low, clusters->lowCount, m_dotMs);
        m_dashMs = steadied(clusters->high, clusters->highCount, m_dashMs);
    } else {
        // One kind only: dots when they are nearer the guess of a dot than a dash of it.
        const double length = mean(lengthsMs, 0, lengthsMs.size());
        if (length < dotGuessMs * std::sqrt(ratio)) {
            m_dotMs = steadied(length, lengthsMs.size(), m_dotMs);
            m_dashMs = m_dotMs * ratio;
        } else {
            m_dashMs = steadied(length, lengthsMs.size(), m_dashMs);
            m_dotMs = m_dashMs / ratio;
        }
    }
    if (m_dotMs < MinDotMs || m_dotMs > MaxDotMs) {
        const double kept = m_dashMs / m_dotMs;
        m_dotMs = std::clamp(m_dotMs, MinDotMs, MaxDotMs);
        m_dashMs = m_dotMs * kept;
    }
    setThresholds();
}

void Decoder::splitRun()
{
    std::vector<double> gaps;
    for (std::size_t i = 1; i < m_sign.size(); ++i)
        gaps.push_back(m_sign[i].gapBeforeMs);
    const std::optional<Clusters> gapClusters = twoClusters(gaps);
    if (!gapClusters || !gapClusters->apart(GapSplit)) {
        if (m_sign.size() >= LongestRun)
            endSign();
        return;
    }
    // The speed is the run's: its elements give the dot and the dash, its lower gaps the dot
    // where the elements are of one kind.
    std::vector<double> lengths;
    for (const Element &element : m_sign)
        lengths.push_back(element.lengthMs);
    readElements(lengths, gapClusters->low);
    m_elementGapDots = std::clamp(gapClusters->low / m_dotMs, 0.5, 2.5);
    m_signGapDots =
        std::clamp(gapClusters->highMedian / m_dotMs, m_elementGapDots + 1, LongestSignGapDots);
    m_wordGapDots = std::max(m_wordGapDots, m_signGapDots + 2);
    // The signs before are read afresh from their own elements, the gaps between them from the
    // run's.
    m_recentMs.clear();
    m_longGapsDots.clear();
    setThresholds();

    std::vector<Element> run;
    run.swap(m_sign);
    const double signEndMs = m_signEndMs, wordEndMs = m_wordEndMs;
    for (const Element &element : run) {
        if (!m_sign.empty() && element.gapBeforeMs >= signEndMs) {
            endSign();
            if (element.gapBeforeMs >= wordEndMs)
                endWord();
        }
        m_sign.push_back(element);
    }
}

void Decoder::setThresholds()
{
    m_signEndMs = m_dotMs * (m_elementGapDots + m_signGapDots) / 2;
    m_wordEndMs = m_dotMs * (m_signGapDots + m_wordGapDots) / 2;
    m_pauseMs = m_dotMs * m_wordGapDots * PauseWordGaps;
}

} // namespace sending
