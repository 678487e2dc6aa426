#pragma once

// Amateur callsigns as the air sends them: a prefix from a country's ITU block, a digit, a
// suffix of one to three letters and now and then a portable tail ("/P", "/M", "/QRP").
//
// Weights: Russia 50 %, the neighbours (the former USSR, Finland, the Baltic, Poland, Norway,
// Sweden, Mongolia and China) 30 %, the rest of the world 20 %; within each, a country's block
// by its own weight. Suffixes of three letters 60 %, two 30 %, one 10 % (a Russian call of the
// one-letter prefix R has at most two, R2AB; so three letters come a little under 60 % in all).
// A portable tail on 3 % of the calls: "/P" half of them, "/M" a third, "/QRP" the rest.

#include "sound/Draws.h"

#include <string>
#include <string_view>

namespace training::material {

enum class Area
{
    Russia,
    Neighbours,
    World
};

inline constexpr double RussiaShare = 0.50;
inline constexpr double NeighboursShare = 0.30;
inline constexpr double WorldShare = 0.20;
inline constexpr double ThreeLetterSuffixShare = 0.60;
inline constexpr double TwoLetterSuffixShare = 0.30;
inline constexpr double OneLetterSuffixShare = 0.10;
inline constexpr double PortableShare = 0.03;
inline constexpr double PortablePShare = 0.50;   // of the portable tails
inline constexpr double PortableMShare = 0.35;   // of the portable tails
inline constexpr double PortableQrpShare = 0.15; // of the portable tails

struct Call
{
    std::string text; // Latin capitals, digits and "/", ASCII
    Area area = Area::Russia;
    std::string_view country; // ISO 3166 code of the block's country: "RU", "BY", "US" ...
    // Whether its operators keep Russian practice on the air (the former USSR).
    bool russianPractice = false;
};

Call drawCall(sound::Draws &draws);

} // namespace training::material
