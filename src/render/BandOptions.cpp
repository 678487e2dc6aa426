/*
 * Turns the texts of band settings, from command line options or a settings file, into checked
 * sound::BandSettings and the warnings to show. takeBandOption files an option's text under its
 * setting, overlaid merges two sets of texts, and checkBand parses the result. Texts stay unparsed
 * until checkBand, so each error or warning can name the source and quote the value as written.
 * The tables BandKeys and Words reach the settings through member pointers.
 */
#include "render/BandOptions.h"

#include "sound/Rhythm.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace render {

namespace {

using Field = sound::BandAdjustment::Field;

// %g keeps six significant digits and drops trailing zeros, so 20.0 reads "20" and 0.5 reads "0.5"
// in the warnings.
std::string numberText(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// A decimal number with an optional sign; the decimal point may be a comma, as the program's
// other numbers take it.
double number(const BandText &text)
{
    std::string_view digits = text.value;
    double sign = 1;
    // The sign is taken off here and put back by the multiplication at the end: "-3,5" is parsed
    // as "3,5" and returned as -3.5.
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
        sign = digits.front() == '-' ? -1 : 1;
        digits.remove_prefix(1);
    }
    const std::optional<double> value = sound::parseNumber(digits);
    if (!value)
        throw SettingError(text.source + ": '" + text.value + "' is not a number");
    return sign * *value;
}

// What a warning says of each setting: its text, its range and what its numbers count.
struct FieldWords
{
    Field field;
    std::optional<BandText> BandTexts::*text;
    // Used only for the wording of the warning; the limiting itself is done by
    // sound::withinRanges, so a range changed there has to agree with the one named here.
    double low, high;
    const char *unit;
};
// An adjustment whose field has no row here is still applied by checkBand, but gives no warning.
constexpr std::array<FieldWords, 6> Words{{
    {Field::Snr, &BandTexts::snrDb, sound::MinSnrDb, sound::MaxSnrDb, "dB"},
    {Field::Bandwidth, &BandTexts::bandwidthHz, sound::MinBandwidthHz, sound::MaxBandwidthHz, "Hz"},
    {Field::QsbDepth, &BandTexts::qsbDepthDb, 0, sound::MaxQsbDepthDb, "dB"},
    {Field::QsbRate, &BandTexts::qsbPerMinute, 0, sound::MaxQsbPerMinute, "fades a minute"},
    {Field::QrmStations, &BandTexts::qrmStations, 0, sound::MaxQrmStations, "stations"},
    {Field::QrnRate, &BandTexts::qrnPerMinute, 0, sound::MaxQrnPerMinute, "crashes a minute"},
}};

} // namespace

bool isBandOption(std::string_view option)
{
    for (const char *o : {"--snr", "--bandwidth", "--qsb", "--qrm", "--qrn"})
        if (option == o)
            return true;
    return false;
}

void takeBandOption(BandTexts &texts, std::string_view option, const std::string &value)
{
    if (!isBandOption(option))
        return;
    // With fromFile false, even an empty value counts as given in checkBand and goes on to be
    // parsed.
    const auto take = [&](std::optional<BandText> &text, std::string source, std::string part) {
        text = BandText{std::move(part), std::move(source), false};
    };
    if (option == "--snr")
        take(texts.snrDb, "--snr", value);
    else if (option == "--bandwidth")
        take(texts.bandwidthHz, "--bandwidth", value);
    else if (option == "--qrm")
        take(texts.qrmStations, "--qrm", value);
    else if (option == "--qrn")
        take(texts.qrnPerMinute, "--qrn", value);
    else if (option == "--qsb") {
        // The comma separates the two parts here, so it cannot be a decimal comma: "7,5" is a
        // depth of 7 and a rate of 5.
        const std::size_t comma = value.find(',');
        if (comma != std::string::npos && value.find(',', comma + 1) != std::string::npos)
            throw SettingError("--qsb: '" + value + "' is neither DEPTH nor DEPTH,RATE");
        // Without a comma the position is npos and substr takes the whole value. The rate is then
        // left as it was, so one set by an earlier --qsb stays.
        take(texts.qsbDepthDb, "--qsb depth", value.substr(0, comma));
        if (comma != std::string::npos)
            take(texts.qsbPerMinute, "--qsb rate", value.substr(comma + 1));
    }
    texts.optionGiven = true;
}

// Goes by whether a text is present, not by what it holds: an empty text in over still replaces a
// filled one in under. A setting missing from BandKeys would not be carried over.
BandTexts overlaid(BandTexts under, const BandTexts &over)
{
    under.optionGiven = under.optionGiven || over.optionGiven;
    for (const BandKey &key : BandKeys)
        if (over.*key.text)
            under.*key.text = over.*key.text;
    return under;
}

CheckedBand checkBand(const BandTexts &texts, const sound::BandSignal &signal)
{
    CheckedBand checked;
    sound::BandSettings &s = checked.settings;
    bool fileOn = false;
    // An "on" that is present is checked even when an option has already turned the conditions on,
    // so a bad one throws either way.
    if (texts.on && !texts.on->value.empty()) {
        if (texts.on->value != "1" && texts.on->value != "0")
            throw SettingError(texts.on->source + ": '" + texts.on->value + "' is neither 1 nor 0");
        fileOn = texts.on->value == "1";
    }
    // Leaves before any other text is parsed, so a malformed number in a section that is switched
    // off does no harm.
    if (!texts.optionGiven && !fileOn)
        return checked;
    s.on = true;

    // An empty key in the file is one not written: the setting keeps its default.
    const auto given = [](const std::optional<BandText> &text) {
        return text && !(text->fromFile && text->value.empty());
    };
    const auto take = [&](const std::optional<BandText> &text, double &value) {
        if (given(text))
            value = number(*text);
    };
    take(texts.snrDb, s.snrDb);
    take(texts.bandwidthHz, s.bandwidthHz);
    take(texts.qsbDepthDb, s.qsbDepthDb);
    take(texts.qsbPerMinute, s.qsbPerMinute);
    take(texts.qrnPerMinute, s.qrnPerMinute);
    if (given(texts.qrmStations)) {
        const double stations = number(*texts.qrmStations);
        // "2,5" is refused here, while "3,0" passes as 3.
        if (stations != std::floor(stations))
            throw SettingError(texts.qrmStations->source + ": '" + texts.qrmStations->value +
                               "' is not a whole number of stations");
        // Just beyond the range is as far beyond as any: the count stays an int.
        s.qrmStations = int(std::clamp(stations, -1.0, sound::MaxQrmStations + 1.0));
    }

    std::vector<sound::BandAdjustment> adjustments;
    // s refers to checked.settings, so the limited values land in the result, and adjustments
    // records what was changed for the warnings below.
    s = sound::withinRanges(s, signal, &adjustments);
    // The widest band the sample rate carries, should it be narrower than the range's end.
    sound::BandSettings widest;
    // Asking for the widest bandwidth and reading back what is granted gives the upper end that
    // the warning names for this signal.
    widest.bandwidthHz = sound::MaxBandwidthHz;
    const double widestHz = sound::withinRanges(widest, signal).bandwidthHz;
    for (const sound::BandAdjustment &adjustment : adjustments) {
        for (const FieldWords &words : Words) {
            // A default is within every range at the sample rates a file takes.
            if (words.field != adjustment.field || !given(texts.*words.text))
                continue;
            const BandText &text = *(texts.*words.text);
            const double high = words.field == Field::Bandwidth ? widestHz : words.high;
            // A file's value reads "snr in Morse.ini: 99 is out of range", an option's "--snr 99
            // is out of range".
            checked.warnings.push_back(
                (text.fromFile ? text.source + ": " + text.value : text.source + " " + text.value) +
                " is out of range (" + numberText(words.low) + " to " + numberText(high) + " " +
                words.unit + "): " + numberText(adjustment.taken) + " " + words.unit + " used");
        }
    }

    // Compares the receiver's real edges with a band centred on the tone: 500 Hz around 600 Hz
    // should run from 350 to 850. The 0.01 Hz tolerance absorbs rounding. A mismatch only adds a
    // warning; s.bandwidthHz stays as it is.
    const auto [lowHz, highHz] = sound::receiverBand(s, signal);
    const double half = s.bandwidthHz / 2;
    if (std::abs(lowHz - (signal.toneHz - half)) > 0.01 ||
        std::abs(highHz - (signal.toneHz + half)) > 0.01)
        checked.warnings.push_back("a band of " + numberText(s.bandwidthHz) +
                                   " Hz centred on the tone of " + numberText(signal.toneHz) +
                                   " Hz does not fit at " + std::to_string(signal.rateHz) +
                                   " samples per second; the receiver's band is " +
                                   numberText(lowHz) + " to " + numberText(highHz) + " Hz");
    return checked;
}

} // namespace render
