#pragma once

// The band conditions of tikton-render's "text" and "groups": the options --snr, --bandwidth,
// --qsb, --qrm and --qrn, and the keys of a Morse.ini "Band" section (the program's tab keeps
// the conditions under the same keys), checked from their texts into sound::BandSettings. A
// value beyond its range is taken at the nearest end and said in a warning; only a text that is
// no number is refused.

#include "render/RhythmSettings.h"
#include "sound/Band.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace render {

// A band setting's text and what gave it: an option ("--snr"), or a settings file's key
// ("snr in Morse.ini").
struct BandText
{
    std::string value;
    std::string source;
    bool fromFile = false;
};

struct BandTexts
{
    bool optionGiven = false;   // a band option on the command line: the conditions are on
    std::optional<BandText> on; // a settings file's: 1 on, 0 or nothing off
    std::optional<BandText> snrDb, bandwidthHz, qsbDepthDb, qsbPerMinute, qrmStations, qrnPerMinute;
};

// The section and its keys, in the order the manual lists them.
inline constexpr const char *BandSection = "Band";
struct BandKey
{
    const char *key;
    std::optional<BandText> BandTexts::*text;
};
inline constexpr std::array<BandKey, 7> BandKeys{{{"on", &BandTexts::on},
                                                  {"snr", &BandTexts::snrDb},
                                                  {"bandwidth", &BandTexts::bandwidthHz},
                                                  {"qsb_depth", &BandTexts::qsbDepthDb},
                                                  {"qsb_rate", &BandTexts::qsbPerMinute},
                                                  {"qrm", &BandTexts::qrmStations},
                                                  {"qrn", &BandTexts::qrnPerMinute}}};

// --snr, --bandwidth, --qsb, --qrm or --qrn.
bool isBandOption(std::string_view option);

// Takes a band option of the command line into texts: "--qsb DEPTH,RATE" gives two texts,
// "--qsb DEPTH" the depth alone. Throws SettingError for a --qsb of more than two parts.
void takeBandOption(BandTexts &texts, std::string_view option, const std::string &value);

// The texts of under with those of over in their place where over has them.
BandTexts overlaid(BandTexts under, const BandTexts &over);

struct CheckedBand
{
    sound::BandSettings settings;      // within their ranges; while off, the defaults
    std::vector<std::string> warnings; // a line for each value taken otherwise
};

// The conditions the texts give for a signal's sample rate and tone; off unless an option was
// given or the file's "on" is 1, and only then are the other texts checked. A value beyond its
// range (sound::withinRanges) is taken at the nearest end with a warning, and so is a band that
// does not fit around the tone at the sample rate (sound::receiverBand). Throws SettingError
// for a text that is no number, a station count that is not whole, or an "on" other than 1 or 0.
CheckedBand checkBand(const BandTexts &texts, const sound::BandSignal &signal);

} // namespace render
