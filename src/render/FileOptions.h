#pragma once

// The sound file's own options of tikton-render's renders (every command that writes a
// transmission to a file): --rate, --quality and --bitrate, checked from their texts for the
// file's format into the rate the tones are made at and what the encoder is told.

#include "render/SoundFile.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace render {

struct FileTexts
{
    std::optional<std::string> rateHz, quality, bitrateKbps;
};

// The rates a file is written at, in hertz. The tones are made at 44100 (at 96000 for a file
// of 96000) and resampled to the others.
inline constexpr std::array<std::uint32_t, 9> FileRatesHz{8000,  11025, 16000, 22050, 24000,
                                                          32000, 44100, 48000, 96000};

// --rate, --quality or --bitrate.
bool isFileOption(std::string_view option);
void takeFileOption(FileTexts &texts, std::string_view option, const std::string &value);

struct CheckedFile
{
    std::uint32_t rateHz = 44100;       // the file's
    std::uint32_t renderRateHz = 44100; // the tones'
    Encoding encoding;                  // its source rate the tones' where it is not the file's
};

// Throws SettingError with the line to say for a rate not in FileRatesHz, a quality that is no
// number from 0 to 1 or given for WAV, a bit rate for another format than MP3 or one the MP3's
// rate does not take, and a quality and a bit rate given together. Whether the format holds the
// rate is the file's to say.
CheckedFile checkFile(const FileTexts &texts, FileFormat format);

} // namespace render
