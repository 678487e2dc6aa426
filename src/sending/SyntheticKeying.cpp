/*
 * Makes up keyings from text and scores what was read back from them. Characters are looked up in
 * the sign table and their codes drive a keyer whose clock moves on with each element and gap, so
 * the drifting speed is read anew where each length begins. Functions that draw at random seed
 * their own generator, so calls share no state and the same arguments repeat the same result. The
 * scoring is separate: it compares two texts by edit distance.
 */
#include "sending/SyntheticKeying.h"

#include "keying/SymvolTable.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <random>

namespace sending {

namespace {

constexpr std::array<std::string_view, 48> CommonWords{
    "PARIS", "THE",   "OF",   "AND",   "TO",   "IN",   "IS",   "YOU",   "THAT", "IT",
    "HE",    "WAS",   "FOR",  "ON",    "ARE",  "AS",   "WITH", "HIS",   "THEY", "AT",
    "BE",    "THIS",  "HAVE", "FROM",  "OR",   "ONE",  "HAD",  "BY",    "WORD", "BUT",
    "NOT",   "WHAT",  "ALL",  "WERE",  "WE",   "WHEN", "YOUR", "CAN",   "SAID", "THERE",
    "QUICK", "BROWN", "FOX",  "JUMPS", "OVER", "LAZY", "DOG",  "RADIO",
};

// Lengths as a learner keys them: the nominal one, jittered, never below a tenth of a dot.
class Keyer
{
public:
    // The standard fixes the engine's sequence but not the distributions', so another standard
    // library may give other lengths for the same seed.
    explicit Keyer(const SyntheticOptions &options) : m_options(options), m_random(options.seed)
    {
        m_timeMs = options.startMs;
    }

    void element(bool dash)
    {
        const double dot = dotMs();
        m_changes.push_back(KeyChange{m_timeMs, true});
        m_timeMs += jittered(dash ? m_options.dashDots * dot : dot, dot);
        m_changes.push_back(KeyChange{m_timeMs, false});
    }
    // A gap of the rhythm's element gap, sign gap, or sign gap and group pause.
    enum class Gap
    {
        Element,
        Sign,
        Word
    };
    // Only moves the clock: the key is already up, so no change is recorded.
    void gap(Gap kind)
    {
        const double dot = dotMs();
        const sound::Gaps gaps = sound::gapsFor(dot, m_options.dashDots, {m_options.spacing});
        double length = gaps.elementMs;
        // A sign or word gap set in dots wins over the spacing's; 0 or less falls back to it.
        if (kind == Gap::Sign)
            length = m_options.signGapDots > 0 ? m_options.signGapDots * dot : gaps.signMs;
        else if (kind == Gap::Word)
            length = m_options.wordGapDots > 0 ? m_options.wordGapDots * dot
                                               : gaps.signMs + gaps.groupPauseMs;
        m_timeMs += jittered(length, dot);
    }
    double timeMs() const { return m_timeMs; }
    // Moves the list out, so it is the last thing to ask of a keyer.
    std::vector<KeyChange> changes() { return std::move(m_changes); }

private:
    double dotMs() const
    {
        // The drift is timed from startMs, so a later start does not shift it. 20 WPM gives a 60
        // ms dot; at a factor of 1.5 it is 40 ms.
        return 1200.0 / (m_options.wpm * m_options.drift.factorAt(m_timeMs - m_options.startMs));
    }
    double jittered(double lengthMs, double dotMs)
    {
        if (m_options.jitterDots <= 0)
            return lengthMs;
        std::normal_distribution<double> jitter(0.0, m_options.jitterDots * dotMs);
        // The floor keeps time moving forward, so a large negative draw can't put a key up before
        // its key down.
        return std::max(lengthMs + jitter(m_random), dotMs / 10);
    }

    SyntheticOptions m_options;
    std::mt19937_64 m_random;
    double m_timeMs = 0;
    std::vector<KeyChange> m_changes;
};

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string collapsed(std::string_view text)
{
    std::string out;
    for (char c : text) {
        if (isBlank(c)) {
            // Blanks at the start find out empty and add nothing; a run of them adds one.
            if (!out.empty() && out.back() != ' ')
                out += ' ';
        } else {
            out += c;
        }
    }
    if (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

} // namespace

double SpeedDrift::factorAt(double atMs) const
{
    // With no duration the share is 1: Linear and Step then give `to`, while Sine has gone full
    // circle and gives `from`.
    const double share = overMs > 0 ? atMs / overMs : 1;
    switch (shape) {
    case Shape::None:
        return 1;
    case Shape::Linear:
        return from + (to - from) * std::clamp(share, 0.0, 1.0);
    case Shape::Sine:
        // The cosine is 1 at share 0, giving `from`, and -1 at 0.5, giving `to`. From 1 to 1.5, a
        // share of 0.25 gives 1.25.
        return (from + to) / 2 + (from - to) / 2 * std::cos(2 * std::numbers::pi * share);
    case Shape::Step:
        return share < 1 ? from : to;
    }
    return 1;
}

Keying syntheticKeying(std::string_view text, const SyntheticOptions &options)
{
    Keying keying;
    Keyer keyer(options);
    bool signBefore = false, wordEnded = false;
    for (char c : text) {
        if (isBlank(c)) {
            wordEnded = true;
            continue;
        }
        const TSymvolRec *rec = FindSymvol(std::string(1, CharSymvol(c)));
        if (rec == nullptr)
            rec = FindSymvol(std::string(1, c)); // punctuation the typing rules leave out
        if (rec == nullptr)
            continue;
        // The gap is keyed before a sign, not after one, so blanks at either end of the text add
        // nothing and the keying ends on a key up. A character without a sign is skipped before
        // this and does not end the word.
        if (signBefore)
            keyer.gap(wordEnded ? Keyer::Gap::Word : Keyer::Gap::Sign);
        keying.signStartsMs.push_back(keyer.timeMs());
        for (const char *element = rec->Kod; *element != '\0'; ++element) {
            if (element != rec->Kod)
                keyer.gap(Keyer::Gap::Element);
            keyer.element(*element == '-');
        }
        signBefore = true;
        wordEnded = false;
    }
    keying.changes = keyer.changes();
    return keying;
}

std::string plainWords(int words, std::uint64_t seed)
{
    std::mt19937_64 random(seed);
    std::uniform_int_distribution<std::size_t> pick(0, CommonWords.size() - 1);
    std::string text;
    for (int i = 0; i < words; ++i) {
        if (i > 0)
            text += ' ';
        text += CommonWords[pick(random)];
    }
    return text;
}

std::string randomGroups(int groups, int signsPerGroup, std::string_view signs, std::uint64_t seed)
{
    std::string text;
    // Without this, size() - 1 below would wrap to a huge index.
    if (signs.empty())
        return text;
    std::mt19937_64 random(seed);
    std::uniform_int_distribution<std::size_t> pick(0, signs.size() - 1);
    for (int g = 0; g < groups; ++g) {
        if (g > 0)
            text += ' ';
        for (int i = 0; i < signsPerGroup; ++i)
            text += signs[pick(random)];
    }
    return text;
}

std::string tableSigns()
{
    std::string signs;
    for (const TSymvolRec &rec : SymvolTable)
        signs += rec.Symvol;
    return signs;
}

std::string latinSigns()
{
    std::string signs;
    for (const TSymvolRec &rec : SymvolTable) {
        // Windows-1251 has its main Cyrillic alphabet from 0xC0 up. The cast matters where char is
        // signed: those bytes would be negative and pass as smaller. Cyrillic signs that no Latin
        // letter maps to are dropped.
        if (static_cast<unsigned char>(rec.Symvol) < 0xC0) {
            signs += rec.Symvol;
            continue;
        }
        for (char latin = 'A'; latin <= 'Z'; ++latin) {
            if (LatinSymvol(latin) == rec.Symvol)
                signs += latin;
        }
    }
    return signs;
}

double characterAccuracy(std::string_view sent, std::string_view read)
{
    const std::string a = collapsed(sent), b = collapsed(read);
    if (a.empty())
        return b.empty() ? 1 : 0;
    // Levenshtein's distance, one row at a time.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    // After row i, row[j] is the distance from the first i characters of a to the first j of b;
    // diagonal keeps the previous row's value at j - 1, which row[j - 1] has already lost.
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] =
                std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    // PARIS read as PARS is one edit in five characters: 0.8. Extra characters can push the
    // distance past the length, as E read as TTT (3 edits over 1), hence the floor at 0.
    return std::max(0.0, 1.0 - double(row[b.size()]) / double(a.size()));
}

} // namespace sending
