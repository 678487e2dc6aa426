#pragma once

#include "platform/FileReplacement.h"
#include "render/RenderPlayer.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

typedef struct sf_private_tag SNDFILE;
typedef std::int64_t sf_count_t;
typedef struct soxr *soxr_t;

namespace render {

class Mp3Encoder;

enum class FileFormat
{
    Wav,
    Flac,
    Ogg,
    Mp3
};

// What the encoder is told beyond the format and the rate; a field left empty keeps
// libsndfile's default, as before these settings.
struct Encoding
{
    // The rate of the samples written where it is not the file's (hertz): they are resampled
    // as they come (libsoxr's high-quality recipe, no dither). 0: the file's own rate.
    std::uint32_t sourceRateHz = 0;
    // Ogg, MP3, FLAC: 0 the smallest file, 1 the best sound (FLAC, being lossless: the fastest
    // to make); libsndfile's compression level is 1 - quality. MP3 at a constant bit rate then,
    // the rate of mp3BitratesKbps() nearest to lowest + quality * (highest - lowest), and LAME
    // searching harder for the better sound: its own quality 7 - 5 * quality, rounded (7 at 0,
    // 2 at 1); without a quality LAME works at 7, the fastest that keeps tones and speech clean.
    std::optional<double> quality;
    // MP3 only: a constant bit rate, one of mp3BitratesKbps() of the file's rate.
    std::optional<int> bitrateKbps;
};

// The constant bit rates libsndfile's MP3 encoder gives a file of this rate, in kbit/s: MPEG-1
// (32000 Hz and up) 32 to 320, MPEG-2 (16000 to 24000 Hz) 8 to 160, MPEG-2.5 (below 16000 Hz)
// 8 to 64, as libsndfile bounds its compression level's scale.
std::vector<int> mp3BitratesKbps(std::uint32_t rateHz);

// A file name's extension in lower case with its dot (".wav"); empty when it has none.
std::string extensionOf(const std::string &path);
// The format a file name asks for by its extension (.wav .flac .ogg .mp3, in any case).
std::optional<FileFormat> formatForPath(const std::string &path);
const char *formatName(FileFormat format);
// The highest sample rate the format holds (MP3: 48000).
std::uint32_t maxRateHz(FileFormat format);

// A sound file that cannot be made or written; what() says why.
class FileError : public std::runtime_error
{
public:
    enum class Kind
    {
        Create, // the file could not be made (or put in place at the end)
        Write   // writing failed on the way (a full disk, an encoder's error)
    };
    FileError(Kind kind, const std::string &what) : std::runtime_error(what), m_kind(kind) {}
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// A render longer than its file can hold, found before the file is written: what() says how
// long the sound would last and how long a file may be.
class LengthError : public std::runtime_error
{
public:
    LengthError(std::uint64_t soundMs, std::uint64_t limitMs);
    std::uint64_t soundMs() const { return m_soundMs; }
    std::uint64_t limitMs() const { return m_limitMs; }

private:
    std::uint64_t m_soundMs;
    std::uint64_t m_limitMs;
};

// A length of sound as the messages give it, to the second (rounded down): "31 h 12 min",
// "24 h", "13 h 0 min 5 s", "5 min 3 s", "40 s", in the units given.
struct DurationUnits
{
    const char *hours = "h";
    const char *minutes = "min";
    const char *seconds = "s";
};
std::string durationText(std::uint64_t ms, const DurationUnits &units = {});

// A mono 16-bit sound file written through libsndfile (MP3: LAME, directly), in place only once it
// is complete: the samples go to a nameless file in the target's folder
// (platform::FileReplacement), which commit() syncs and renames over the target. Until then the
// target is untouched; a file that is destroyed uncommitted, or a process that dies while writing,
// leaves nothing behind. A process killed in the instant of the rename leaves "<file>.tikton.tmp",
// which the next save of the file takes over; where the file system has no nameless files, that
// temporary is written from the start. The new file is made anew: it takes nothing of a file it
// replaces. WAV and FLAC hold 16-bit PCM (a WAV file at most 4 GiB); Ogg Vorbis and MP3 (MPEG-1/2
// layer III) are encoded at their encoders' default quality (MP3: LAME's default variable bit
// rate, about 70 kbit/s for Morse; lower settings cut tones above 7.5 kHz) unless an Encoding
// says otherwise. No file is made to
// hold more than a day of sound.
class SoundFile : public SampleSink
{
public:
    // Throws FileError(Create) when the temporary file, the encoder or the resampler cannot be
    // made, or the encoder refuses a setting.
    SoundFile(const std::string &path, FileFormat format, std::uint32_t rateHz,
              const Encoding &encoding = {});
    ~SoundFile() override;
    SoundFile(const SoundFile &) = delete;
    SoundFile &operator=(const SoundFile &) = delete;

    // The comment tag, UTF-8; before the first samples (FLAC, Ogg and MP3 take their tags only
    // there). A comment the format would not keep whole and as it is, is left out: a WAV file
    // takes one of at most 2045 bytes (what libsndfile reads back of a LIST INFO chunk), FLAC
    // one of less than 16 MiB (one metadata block), MP3 one in ASCII (its encoder takes tags as
    // Latin-1); Ogg takes any.
    void setComment(const std::string &text);

    // Samples at the source rate. Throw FileError(Write).
    void write(const std::int16_t *samples, std::size_t count) override;
    void writeSilence(std::size_t count) override;

    // Finishes the encoding, syncs and puts the file in place. Throws FileError; the target is
    // then untouched and the temporary file gone.
    void commit();
    // Drops what was written; the target stays as it was.
    void discard();

    // Samples in the file so far, at the file's rate.
    std::uint64_t samples() const { return m_samples; }
    // The most samples at the source rate the file takes: a day of sound, or what fits a WAV
    // file's 4 GiB beside its header and comment.
    std::uint64_t capacity() const;

private:
    // libsndfile's file access, on the replacement's descriptor: a write that fails keeps the
    // system's error, which libsndfile's own messages leave out.
    static sf_count_t fileLength(void *self);
    static sf_count_t seek(sf_count_t offset, int whence, void *self);
    static sf_count_t read(void *data, sf_count_t bytes, void *self);
    static sf_count_t writeBytes(const void *data, sf_count_t bytes, void *self);
    static sf_count_t tell(void *self);
    // Why writing failed: the system's error where there is one, else the encoder's.
    std::string writeFailure(const std::string &encoders) const;
    void applyEncoding(const Encoding &encoding);
    // Where the source rate is not the file's. Throws FileError(Create).
    void makeResampler();
    // Samples at the file's rate into the encoder's buffer.
    void put(const std::int16_t *samples, std::size_t count);
    // Through the resampler; nothing (nullptr) takes out what its filter still holds.
    void resample(const std::int16_t *samples, std::size_t count);
    void flushBuffer();
    void closeEncoder();
    // MP3: encoded bytes to the file, the ID3v2 tag ahead of the first.
    void writeMp3(const std::vector<unsigned char> &bytes);
    void startMp3();

    platform::FileReplacement m_replacement;
    SNDFILE *m_file = nullptr;         // WAV, FLAC, Ogg
    std::unique_ptr<Mp3Encoder> m_mp3; // MP3
    bool m_mp3Started = false;         // its tag is written
    FileFormat m_format = FileFormat::Wav;
    std::uint32_t m_rateHz = 0;
    std::uint32_t m_sourceRateHz = 0;
    soxr_t m_resampler = nullptr; // owned; only where the source rate is not the file's
    std::vector<std::int16_t> m_resampled;
    bool m_written = false;           // samples have come
    std::uint64_t m_headerBytes = 44; // WAV: all but the samples
    std::uint64_t m_samples = 0;
    std::vector<std::int16_t> m_buffered;
    std::size_t m_bufferSamples = 0;
    bool m_done = false;
    int m_writeError = 0; // errno of the first write that failed
};

} // namespace render
