/*
 * Turns option texts, stored one at a time, into the rate the tones are made at and the settings
 * the encoder gets. takeFileOption only keeps the text, so a value is judged later in checkFile,
 * where the file's format is known. There the rate is settled first, because the MP3 bit rates on
 * offer depend on it. The first rule broken ends the check with a SettingError, and an option that
 * was not given leaves its default.
 */
#include "render/FileOptions.h"

#include "render/RhythmSettings.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace render {

namespace {

// The whole text must be the number: from_chars stops at the first sign it can't use, so "320k"
// would read as 320 if end were not compared with last. An empty text, a leading blank or plus,
// and a value too large for Number give nullopt as well.
template <typename Number> std::optional<Number> numberOf(const std::string &text)
{
    Number value{};
    const char *last = text.data() + text.size();
    const auto [end, error] = std::from_chars(text.data(), last, value);
    if (text.empty() || error != std::errc() || end != last)
        return std::nullopt;
    return value;
}

template <typename Numbers> std::string listOf(const Numbers &numbers)
{
    std::string list;
    for (const auto n : numbers)
        list += (list.empty() ? "" : ", ") + std::to_string(n);
    return list;
}

} // namespace

bool isFileOption(std::string_view option)
{
    return option == "--rate" || option == "--quality" || option == "--bitrate";
}

void takeFileOption(FileTexts &texts, std::string_view option, const std::string &value)
{
    if (option == "--rate")
        texts.rateHz = value;
    else if (option == "--quality")
        texts.quality = value;
    else if (option == "--bitrate")
        texts.bitrateKbps = value;
}

CheckedFile checkFile(const FileTexts &texts, FileFormat format)
{
    CheckedFile file;
    if (texts.rateHz) {
        const std::optional<std::uint32_t> rate = numberOf<std::uint32_t>(*texts.rateHz);
        if (!rate || std::find(FileRatesHz.begin(), FileRatesHz.end(), *rate) == FileRatesHz.end())
            throw SettingError("--rate: '" + *texts.rateHz + "' is none of " + listOf(FileRatesHz));
        file.rateHz = *rate;
    }
    // For a file at 48000 the tones are made at 44100 and sourceRateHz is set to 44100; at 44100
    // or 96000 both rates agree and sourceRateHz keeps its default.
    file.renderRateHz = file.rateHz == 96000 ? 96000 : 44100;
    if (file.rateHz != file.renderRateHz)
        file.encoding.sourceRateHz = file.renderRateHz;

    if (texts.quality && texts.bitrateKbps)
        throw SettingError(
            "both --quality and --bitrate given; the bit rate sets an MP3's quality");
    if (texts.quality) {
        if (format == FileFormat::Wav)
            throw SettingError("--quality: WAV is not encoded and has no quality to choose (use "
                               ".flac, .ogg or .mp3)");
        // A point, never a comma: the text is read alike in every locale.
        const std::optional<double> quality = numberOf<double>(*texts.quality);
        // from_chars also reads "nan" and "inf"; a NaN would slip through the range test below,
        // since both of its comparisons are false.
        if (!quality || !std::isfinite(*quality))
            throw SettingError("--quality: '" + *texts.quality + "' is not a number");
        if (*quality < 0 || *quality > 1)
            throw SettingError("--quality: " + *texts.quality + " is out of range (0 to 1)");
        file.encoding.quality = *quality;
    }
    if (texts.bitrateKbps) {
        if (format != FileFormat::Mp3)
            throw SettingError(std::string("--bitrate: only an MP3 file has a bit rate to choose "
                                           "(use --quality for ") +
                               formatName(format) + ")");
        const std::vector<int> rates = mp3BitratesKbps(file.rateHz);
        const std::optional<int> kbps = numberOf<int>(*texts.bitrateKbps);
        if (!kbps || std::find(rates.begin(), rates.end(), *kbps) == rates.end())
            throw SettingError("--bitrate: '" + *texts.bitrateKbps + "' is not a bit rate of " +
                               "an MP3 file at " + std::to_string(file.rateHz) + " Hz (" +
                               listOf(rates) + " kbit/s)");
        file.encoding.bitrateKbps = *kbps;
    }
    return file;
}

} // namespace render
