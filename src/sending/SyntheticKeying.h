#pragma once

// Keyings made up from a text, as a learner might key it, for the decoder's tests and bench:
// the speed, the dash, the rhythm, a timing jitter and a drift of the speed are given, and a
// seed makes the same keying again. And texts to key, and the accuracy of what was read back.

#include "sending/Contact.h"
#include "sound/Rhythm.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sending {

// How the speed moves over the keying: a factor on the WPM at every element's and gap's start.
struct SpeedDrift
{
    enum class Shape
    {
        None,   // the factor is 1
        Linear, // from `from` at the start to `to` at overMs, then `to`
        Sine,   // from `from` at the start to `to` at overMs / 2 and back at overMs, over again
        Step    // `from` until overMs, `to` after
    };
    Shape shape = Shape::None;
    double from = 1, to = 1;
    double overMs = 60000;

    double factorAt(double atMs) const;
};

struct SyntheticOptions
{
    double wpm = 20;       // the dot is 1200 / WPM ms at the drift's factor 1
    double dashDots = 3;   // the dash, in dots
    double jitterDots = 0; // standard deviation of every element's and gap's length, in dots
    SpeedDrift drift;
    sound::Spacing spacing = sound::Spacing::Itu; // the gaps between signs and words
    // The gaps between signs and between words, in dots, in place of the spacing's; 0: its own.
    double signGapDots = 0, wordGapDots = 0;
    std::uint64_t seed = 1;
    double startMs = 0; // the first key down
};

struct Keying
{
    std::vector<KeyChange> changes;   // down and up by turns, the first one down
    std::vector<double> signStartsMs; // each sign's first key down
};

// The keying of text: Windows-1251 signs (Latin letters as the signs they play) in words between
// blanks; other characters are left out. Every element and gap is its nominal length plus a
// normal draw of jitterDots dots, and never shorter than a tenth of a dot.
Keying syntheticKeying(std::string_view text, const SyntheticOptions &options);

// Words of plain text in Latin capitals, drawn from a list of common English words (PARIS
// among them); words of them, blank-separated.
std::string plainWords(int words, std::uint64_t seed);
// Groups of signsPerGroup signs drawn evenly from signs, blank-separated.
std::string randomGroups(int groups, int signsPerGroup, std::string_view signs, std::uint64_t seed);
// Every sign of the table (Windows-1251), and the signs that have the same character in the
// Latin layout: the Latin letters of the table's signs, digits and punctuation.
std::string tableSigns();
std::string latinSigns();

// The share of sent read right, 0 .. 1: one less the edit distance (a wrong, a missing or an
// extra character costing one) over the length of sent, with the blanks of both collapsed to
// single ones and trimmed; at least 0.
double characterAccuracy(std::string_view sent, std::string_view read);

} // namespace sending
