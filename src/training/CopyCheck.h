#pragma once

// The copy check: what the learner typed while listening, aligned sign by sign with the groups
// that sounded, and scored.
//
// The copy's groups are its runs of characters between blanks and line breaks. Groups are
// aligned with the sent groups, and within a pair of groups signs are aligned by edit distance
// (a wrong sign, a missed sign, an extra sign cost one each), so one missed sign costs one error
// and not the rest of its group; a sent group with no copy counts all its signs missed, a copied
// group with nothing sent all its signs extra. A copied letter is right when it is the sign sent
// or its Latin/Cyrillic twin, in either case; Ё counts as Е.

#include "training/Score.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace training {

enum class Mark
{
    Right,
    Wrong,  // copied as another character
    Missed, // sent, nothing copied in its place
    Extra   // copied, nothing sent in its place
};

struct AlignedSign
{
    char32_t sent = 0;   // 0 for an extra sign
    char32_t copied = 0; // 0 for a missed sign
    Mark mark = Mark::Right;
};

struct AlignedGroup
{
    int sentIndex = -1;   // index of the sent group; -1 for an extra copied group
    int copiedIndex = -1; // index of the copied group; -1 for a sent group with no copy
    std::u32string sent;
    std::u32string copied;
    std::vector<AlignedSign> signs;
};

// A sign sent and what it was copied as (0: missed), with how often it happened; both as heard
// (signAsHeard), so that a sign sent in either layout is one sign.
struct Confusion
{
    char32_t sent = 0;
    char32_t copied = 0; // 0 when missed
    int count = 0;
};

struct CopyResult
{
    std::vector<AlignedGroup> groups; // in the order of the copy
    int sent = 0, right = 0, wrong = 0, missed = 0, extra = 0;

    // Percent of the sent signs copied right; 0 when nothing was sent.
    double scorePercent() const { return training::scorePercent(sent, right); }
    // The wrong and missed signs, most frequent first.
    std::vector<Confusion> confusions() const;
};

// Blank- or line-separated runs of the copy.
std::vector<std::u32string> splitGroups(std::u32string_view copy);

// Whether copied counts as the sign sent: the same character, or the same sign by the program's
// character rules (a Latin letter plays its Cyrillic twin; case does not matter), with Ё taken
// for Е.
bool sameSign(char32_t sent, char32_t copied);

// The sign a character stands for as the learner hears it: a Latin letter as its Cyrillic twin,
// a small letter as its capital, Ё as Е; any other character as itself, in upper case.
char32_t signAsHeard(char32_t c);

// Groups are kept within this many groups of the diagonal beyond the difference in group
// counts; a learner who loses more groups than this in a row and makes it up with extra
// groups later is aligned less well, but the check stays fast for any copy.
inline constexpr int GroupDrift = 20;
// Signs within a pair of groups are kept within this many signs of the diagonal beyond the
// difference in their lengths: a pair whose shorter group has at most this many signs is
// aligned in full.
inline constexpr int SignDrift = 20;

// A copy with more signs than this for the given number of sent signs is not checked: it is no
// copy of the transmission (a pasted file, say), and checking it would take long.
inline constexpr std::size_t maxCopySigns(std::size_t sentSigns)
{
    return 4 * sentSigns + 1000;
}

// The longest transmission and the longest copy that are checked, in signs: the check of any
// copy up to MaxCheckedCopySigns against any transmission up to MaxCheckedSigns takes at most
// about a fifth of a second and a few tens of megabytes (bench/copycheck/bench_copy_limits
// measures the worst shapes), short enough for the window's own thread. The window refuses
// longer ones before checking; a checked text longer than MaxCheckedSigns is not sent.
inline constexpr std::size_t MaxCheckedSigns = 10000;
inline constexpr std::size_t MaxCheckedCopySigns = 11000;

// Counts the signs (characters that are not blanks) of a copy.
std::size_t countSigns(std::u32string_view copy);

CopyResult checkCopy(const std::vector<std::u32string> &sent, std::u32string_view copy);

} // namespace training
