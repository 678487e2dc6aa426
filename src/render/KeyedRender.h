#pragma once

// A transmission rendered with its key: what the main window's editor holds once it has been
// played (the groups as they were written; for a text, the text sent), in the sound file's
// comment tag and in a text file beside it.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace render {

class RenderPlayer;
class SoundFile;

// The editor's text (Windows-1251, CR LF) as a key: UTF-8 with LF line breaks, without the
// blanks after the last sign.
std::string keyText(std::string_view editorText);
// What a key file holds: the key and a line break, nothing for an empty key.
std::string keyFileText(const std::string &key);
// The key file of a sound file: the same name with the extension ".txt" in place of its own.
std::string keyPathFor(const std::string &soundPath);

// Something other than a regular file is at path (a FIFO, a device, a folder, a socket, also
// behind a symbolic link): a reader's, not a file to put a rendered one in the place of.
bool holdsOtherThanAFile(const std::string &path);

// Writes bytes to path as a whole (platform::FileReplacement): a nameless file beside it is
// renamed over it, so a failure, or a process that dies, leaves the old file or the new one
// (one killed in the instant of the rename also "<path>.tikton.tmp", which the next write takes
// over). The new file keeps the old one's permissions; a file that may not be written is not
// replaced, nor is one in a read-only folder. False with the reason in error.
bool writeAtomically(const std::string &path, std::string_view bytes, std::string &error);

// What a keyed render plays, through the main window.
struct KeyedTransmission
{
    std::function<void()> play;       // the start button: the transmission, once
    std::function<bool()> stopped;    // the last play was stopped before its end
    std::function<std::string()> key; // the key the last play left (keyText of the editor)
};

enum class RenderPass
{
    Key,  // into no file, to learn the key
    Sound // into the sound file
};
// Runs in place of the event pump during a pass; may throw to end the render.
using RenderHook = std::function<void(RenderPass, const RenderPlayer &)>;

// Renders the transmission into file with its key in the file's comment tag and returns the
// key; nothing when a pass was stopped (the file is then to be discarded). FLAC, Ogg and MP3
// take their tags before the first samples only, and the groups are known once they have been
// played, so a first pass plays the transmission into no file and a second into the file.
// Both start at the same time of day on their own clock, and the generator reseeds from that
// clock, so the second pass draws the groups of the first. The first pass measures the sound:
// one longer than the file holds (SoundFile::capacity) throws LengthError before the second.
// The caller commits the file.
std::optional<std::string> renderKeyed(SoundFile &file, std::uint32_t rateHz,
                                       std::int64_t timeOfDayBaseMs,
                                       const KeyedTransmission &transmission,
                                       const RenderHook &hook);

} // namespace render
