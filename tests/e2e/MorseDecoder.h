#pragma once

// Reads Morse signs back from the tones of a recording: tone lengths give dots and dashes, the
// silences between tones separate elements, signs and words.

#include "Analyser.h"

#include <QString>

#include <string>
#include <vector>

namespace e2e {

struct DecodedMorse
{
    std::string text;                  // Windows-1251 signs, a blank where a word ended
    std::vector<std::string> codes;    // each sign's dots and dashes, in order
    std::vector<double> wordGapsMs;    // the silences between words
    std::vector<double> signGapsMs;    // the silences between signs of a word
    std::vector<double> elementGapsMs; // the silences inside a sign
    std::vector<double> dotsMs, dashesMs;
};

// dotMs is the dot length the recording was made with: tones under 2 dots are dots; silences
// under 2 dots lie inside a sign, under wordGapAboveMs between signs, longer ones between words.
DecodedMorse decodeMorse(const std::vector<Segment> &tones, const Recording &recording,
                         double dotMs, double wordGapAboveMs);

// Milliseconds to two decimals, blank-separated, for a message.
QString describe(const std::vector<double> &ms);
// The elements' lengths and the gaps of a decoded recording, for a message.
QString describe(const DecodedMorse &decoded);

} // namespace e2e
