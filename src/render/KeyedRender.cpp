/*
 * Renders a transmission twice to store it with its own key: first into a sink that drops the
 * samples, then into the sound file. The first pass yields the key and the sample count. The key
 * must be in the file before any sample is, and the count is checked against the file's capacity
 * and then gives the second pass its percentage. The helpers turn editor text into a key and name
 * and write the text file for it.
 */
#include "render/KeyedRender.h"

#include "platform/Codec1251.h"
#include "platform/FileReplacement.h"
#include "render/RenderPlayer.h"
#include "render/SoundFile.h"

#include <QString>

#include <cstring>

#include <sys/stat.h>

namespace render {

std::string keyText(std::string_view editorText)
{
    QString text = platform::fromWindows1251(editorText);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    qsizetype end = text.size();
    while (end > 0 && (text[end - 1] == u' ' || text[end - 1] == u'\n' || text[end - 1] == u'\r' ||
                       text[end - 1] == u'\t'))
        --end;
    text.truncate(end);
    return text.toUtf8().toStdString();
}

std::string keyFileText(const std::string &key)
{
    return key.empty() ? key : key + "\n";
}

std::string keyPathFor(const std::string &soundPath)
{
    // A dot counts only after the last slash: "/a.b/tone" has its dot at 2 and its slash at 4, so
    // the result is "/a.b/tone.txt", while "x/tone.wav" gives "x/tone.txt".
    const std::size_t slash = soundPath.find_last_of('/');
    const std::size_t dot = soundPath.find_last_of('.');
    const bool extension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (extension ? soundPath.substr(0, dot) : soundPath) + ".txt";
}

bool holdsOtherThanAFile(const std::string &path)
{
    // A path that cannot be examined, such as a missing one, gives false.
    struct stat target = {};
    return ::stat(path.c_str(), &target) == 0 && !S_ISREG(target.st_mode);
}

bool writeAtomically(const std::string &path, std::string_view bytes, std::string &error)
{
    platform::FileReplacement file(path, {platform::FileReplacement::Temporary::Nameless,
                                          platform::FileReplacement::Existing::Kept, false});
    if (file.open() && file.commit(bytes) == platform::FileReplacement::Failure::None)
        return true;
    error = std::strerror(file.error());
    return false;
}

std::optional<std::string> renderKeyed(SoundFile &file, std::uint32_t rateHz,
                                       std::int64_t timeOfDayBaseMs,
                                       const KeyedTransmission &transmission,
                                       const RenderHook &hook)
{
    struct Pass
    {
        std::optional<std::string> key; // nothing when stopped
        std::uint64_t samples = 0;
    };
    const auto pass = [&](SampleSink &sink, RenderPass which, std::uint64_t planned) {
        RenderPlayer player(sink, rateHz, timeOfDayBaseMs);
        player.setPlannedSamples(planned);
        if (hook)
            player.setHook([&] { hook(which, player); });
        // Declared after the player, so it is destroyed first: the registry never points at a dead
        // player, even when the hook throws.
        ScopedRenderServices services(player);
        transmission.play();
        Pass done;
        if (!transmission.stopped())
            done.key = transmission.key();
        done.samples = player.samples();
        return done;
    };
    NullSink nothing;
    const Pass first = pass(nothing, RenderPass::Key, 0);
    if (!first.key)
        return std::nullopt;
    // Set before the capacity is asked, because in a WAV file the comment's bytes reduce the room
    // for samples.
    file.setComment(*first.key);
    // The first pass measured the sound: one the file cannot hold is refused before it is
    // written. The sound is told rounded up to the second and the limit rounded down, so that
    // the message never reads as if the two were equal.
    if (first.samples > file.capacity())
        throw LengthError((first.samples + rateHz - 1) / rateHz * 1000,
                          file.capacity() / rateHz * 1000);
    return pass(file, RenderPass::Sound, first.samples).key;
}

} // namespace render
