#include "render/SoundFile.h"

#include "render/Mp3Encoder.h"

#include <sndfile.h>
#include <soxr.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include <sys/stat.h>
#include <unistd.h>

namespace render {

namespace {

std::string systemError(int error)
{
    return std::strerror(error);
}

int sndfileFormat(FileFormat format)
{
    switch (format) {
    case FileFormat::Wav:
        return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    case FileFormat::Flac:
        return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    case FileFormat::Ogg:
        return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    case FileFormat::Mp3:
        return SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    }
    return 0;
}

// One shared block of zeros serves silences of whatever length, which writeSilence() feeds through
// in steps.
constexpr std::size_t silenceBlock = 16384;
// Samples gathered before they go to the encoder: large writes, few system calls. The Vorbis
// encoder moves what it holds at every block it takes, so it is fed in small pieces.
std::size_t bufferSamplesFor(FileFormat format)
{
    return format == FileFormat::Ogg ? 4096 : 128 * 1024;
}
const std::array<std::int16_t, silenceBlock> zeros{};

// Whether the format keeps this comment whole and as it is, as libsndfile 1.2 writes and reads
// it back (measured).
bool holdsComment(FileFormat format, std::string_view text)
{
    switch (format) {
    case FileFormat::Wav:
        // libsndfile reads back a LIST INFO chunk's string of at most 2045 bytes.
        return text.size() <= 2045;
    case FileFormat::Flac:
        // A metadata block counts its length in 24 bits; the encoder's vendor string and the
        // field name share the block.
        return text.size() <= (std::size_t(1) << 24) - 4096;
    case FileFormat::Ogg:
        return true;
    case FileFormat::Mp3:
        // The encoder takes its tags as Latin-1: UTF-8 beyond ASCII would come back garbled.
        return std::all_of(text.begin(), text.end(),
                           [](char c) { return (unsigned char)c < 0x80; });
    }
    return false;
}

// The bit rates of libsndfile's scale for MP3 at a rate: its compression level 0 gives the
// highest, 1 the lowest, and LAME takes the nearest of its own rates to what lies between.
struct Mp3Scale
{
    int highestKbps;
    int lowestKbps;
};
Mp3Scale mp3ScaleFor(std::uint32_t rateHz)
{
    if (rateHz >= 32000)
        return {320, 32};
    if (rateHz >= 16000)
        return {160, 8};
    return {64, 8};
}

// LAME's settings for an Encoding: see Encoding::quality.
Mp3Settings mp3SettingsFor(std::uint32_t rateHz, const Encoding &encoding)
{
    Mp3Settings settings;
    settings.bitrateKbps = encoding.bitrateKbps;
    if (encoding.quality && !encoding.bitrateKbps) {
        const double quality = std::clamp(*encoding.quality, 0.0, 1.0);
        const Mp3Scale scale = mp3ScaleFor(rateHz);
        const int asked =
            int(scale.lowestKbps + quality * double(scale.highestKbps - scale.lowestKbps));
        const std::vector<int> rates = mp3BitratesKbps(rateHz);
        settings.bitrateKbps = *std::min_element(rates.begin(), rates.end(), [asked](int a, int b) {
            return std::abs(a - asked) < std::abs(b - asked);
        });
        settings.algorithmQuality = int(std::lround(7 - 5 * quality));
    }
    return settings;
}

// Resampled samples handed on at a time.
constexpr std::size_t resampleBlock = 16384;

} // namespace

std::vector<int> mp3BitratesKbps(std::uint32_t rateHz)
{
    // The bit rates of the MPEG versions' frame headers, within libsndfile's scale.
    constexpr std::array<int, 14> mpeg1{32,  40,  48,  56,  64,  80,  96,
                                        112, 128, 160, 192, 224, 256, 320};
    constexpr std::array<int, 14> mpeg2{8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    const Mp3Scale scale = mp3ScaleFor(rateHz);
    std::vector<int> rates;
    for (const int kbps : rateHz >= 32000 ? mpeg1 : mpeg2)
        if (kbps >= scale.lowestKbps && kbps <= scale.highestKbps)
            rates.push_back(kbps);
    return rates;
}

LengthError::LengthError(std::uint64_t soundMs, std::uint64_t limitMs)
    : std::runtime_error("the sound would last " + durationText(soundMs) + "; at most " +
                         durationText(limitMs) + " can be written"),
      m_soundMs(soundMs), m_limitMs(limitMs)
{}

std::string durationText(std::uint64_t ms, const DurationUnits &units)
{
    // 46,805,000 ms is 46,805 s: 13 hours, 780 % 60 = 0 minutes and 5 seconds. The zero minutes
    // are kept between hours and seconds, giving "13 h 0 min 5 s". Less than a second gives "0 s",
    // so the text is never empty.
    const std::uint64_t seconds = ms / 1000;
    const std::uint64_t hours = seconds / 3600, minutes = seconds / 60 % 60;
    std::string text;
    const auto part = [&text](std::uint64_t value, const char *unit) {
        text += (text.empty() ? "" : " ") + std::to_string(value) + " " + unit;
    };
    if (hours > 0)
        part(hours, units.hours);
    if (minutes > 0 || (hours > 0 && seconds % 60 > 0))
        part(minutes, units.minutes);
    if (seconds % 60 > 0 || seconds == 0)
        part(seconds % 60, units.seconds);
    return text;
}

std::string extensionOf(const std::string &path)
{
    // The last dot must come after the last slash, or it belongs to a folder: "a.b/tone" has no
    // extension. A name that is only ".wav" counts as one.
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    std::string ext = path.substr(dot);
    // The character goes through unsigned char because std::tolower is undefined for negative
    // values, which bytes beyond ASCII can be where char is signed.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

std::optional<FileFormat> formatForPath(const std::string &path)
{
    const std::string ext = extensionOf(path);
    if (ext == ".wav")
        return FileFormat::Wav;
    if (ext == ".flac")
        return FileFormat::Flac;
    if (ext == ".ogg")
        return FileFormat::Ogg;
    if (ext == ".mp3")
        return FileFormat::Mp3;
    return std::nullopt;
}

const char *formatName(FileFormat format)
{
    switch (format) {
    case FileFormat::Wav:
        return "WAV";
    case FileFormat::Flac:
        return "FLAC";
    case FileFormat::Ogg:
        return "Ogg Vorbis";
    case FileFormat::Mp3:
        return "MP3";
    }
    return "";
}

std::uint32_t maxRateHz(FileFormat format)
{
    return format == FileFormat::Mp3 ? 48000 : 192000;
}

SoundFile::SoundFile(const std::string &path, FileFormat format, std::uint32_t rateHz,
                     const Encoding &encoding)
    : m_replacement(path, {platform::FileReplacement::Temporary::Nameless,
                           platform::FileReplacement::Existing::Replaced, false})
{
    if (!m_replacement.open())
        throw FileError(FileError::Kind::Create, m_replacement.error() == EISDIR
                                                     ? std::string("is a folder")
                                                     : systemError(m_replacement.error()));

    m_bufferSamples = bufferSamplesFor(format);
    m_buffered.reserve(m_bufferSamples);
    m_format = format;
    m_rateHz = rateHz;
    m_sourceRateHz = encoding.sourceRateHz != 0 ? encoding.sourceRateHz : rateHz;
    if (format == FileFormat::Mp3) {
        try {
            m_mp3 = std::make_unique<Mp3Encoder>(rateHz, mp3SettingsFor(rateHz, encoding));
            makeResampler();
        } catch (const std::runtime_error &error) {
            m_replacement.discard();
            m_done = true;
            if (dynamic_cast<const FileError *>(&error))
                throw;
            throw FileError(FileError::Kind::Create, std::string("MP3: ") + error.what());
        }
        return;
    }

    SF_INFO info{};
    info.samplerate = int(rateHz);
    info.channels = 1;
    info.format = sndfileFormat(format);
    if (!sf_format_check(&info)) {
        m_replacement.discard();
        throw FileError(FileError::Kind::Create, std::string(formatName(format)) + " cannot hold " +
                                                     std::to_string(rateHz) +
                                                     " samples per second");
    }
    // The descriptor stays the replacement's: libsndfile reaches it through these calls only.
    static SF_VIRTUAL_IO access{&SoundFile::fileLength, &SoundFile::seek, &SoundFile::read,
                                &SoundFile::writeBytes, &SoundFile::tell};
    m_file = sf_open_virtual(&access, SFM_WRITE, &info, this);
    if (!m_file) {
        const std::string why = writeFailure(sf_strerror(nullptr));
        m_replacement.discard();
        throw FileError(FileError::Kind::Create, why);
    }
    try {
        applyEncoding(encoding);
    } catch (...) {
        discard();
        throw;
    }
}

void SoundFile::applyEncoding(const Encoding &encoding)
{
    const auto refused = [this](const std::string &what) {
        const char *why = sf_strerror(m_file);
        return FileError(FileError::Kind::Create,
                         std::string(formatName(m_format)) + ": " + what + ": " + why);
    };
    std::optional<double> compression;
    if (encoding.quality)
        compression = 1.0 - std::clamp(*encoding.quality, 0.0, 1.0);
    if (encoding.bitrateKbps) {
        // libsndfile takes a bit rate as a compression level on its scale, truncating what the
        // level gives: half a step above the rate keeps it.
        const Mp3Scale scale = mp3ScaleFor(m_rateHz);
        compression = std::clamp(double(scale.highestKbps - *encoding.bitrateKbps) - 0.5, 0.0,
                                 double(scale.highestKbps - scale.lowestKbps)) /
                      double(scale.highestKbps - scale.lowestKbps);
    }
    if (compression) {
        if (m_format == FileFormat::Mp3) {
            // The mode before the level: in the variable mode a level of 1 is out of LAME's
            // range. libsndfile reads the level again on a change of mode and reports one not
            // yet set as a failure, so the mode is read back instead.
            int mode = SF_BITRATE_MODE_CONSTANT;
            sf_command(m_file, SFC_SET_BITRATE_MODE, &mode, sizeof(mode));
            if (sf_command(m_file, SFC_GET_BITRATE_MODE, nullptr, 0) != SF_BITRATE_MODE_CONSTANT)
                throw refused("a constant bit rate is not taken");
        }
        double level = *compression;
        if (!sf_command(m_file, SFC_SET_COMPRESSION_LEVEL, &level, sizeof(level)))
            throw refused("the compression level is not taken");
    }
    makeResampler();
}

void SoundFile::makeResampler()
{
    if (m_sourceRateHz == m_rateHz)
        return;
    soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
    io.flags |= SOXR_NO_DITHER; // digital silence stays silent
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    soxr_error_t error = nullptr;
    m_resampler =
        soxr_create(double(m_sourceRateHz), double(m_rateHz), 1, &error, &io, &quality, nullptr);
    if (error || !m_resampler)
        throw FileError(FileError::Kind::Create,
                        std::string("the resampler cannot be made: ") + (error ? error : ""));
    m_resampled.resize(resampleBlock);
}

sf_count_t SoundFile::fileLength(void *self)
{
    struct stat status = {};
    if (::fstat(static_cast<SoundFile *>(self)->m_replacement.descriptor(), &status) != 0)
        return -1;
    return sf_count_t(status.st_size);
}

sf_count_t SoundFile::seek(sf_count_t offset, int whence, void *self)
{
    return sf_count_t(
        ::lseek(static_cast<SoundFile *>(self)->m_replacement.descriptor(), off_t(offset), whence));
}

sf_count_t SoundFile::read(void *data, sf_count_t bytes, void *self)
{
    const int fd = static_cast<SoundFile *>(self)->m_replacement.descriptor();
    sf_count_t done = 0;
    // Reads on through short counts and interrupted calls. End of file or an error ends the loop,
    // and the caller learns of it from a count below the one asked for.
    while (done < bytes) {
        const ssize_t n = ::read(fd, static_cast<char *>(data) + done, std::size_t(bytes - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    return done;
}

sf_count_t SoundFile::writeBytes(const void *data, sf_count_t bytes, void *self)
{
    SoundFile &file = *static_cast<SoundFile *>(self);
    const int fd = file.m_replacement.descriptor();
    sf_count_t done = 0;
    // A write may take only part of the bytes, so the loop continues from done until all are
    // written or an error comes.
    while (done < bytes) {
        const ssize_t n =
            ::write(fd, static_cast<const char *>(data) + done, std::size_t(bytes - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // Only the first error is kept, as later writes may fail for another reason that would
            // hide the cause.
            if (file.m_writeError == 0)
                file.m_writeError = errno;
            break;
        }
        done += n;
    }
    return done;
}

sf_count_t SoundFile::tell(void *self)
{
    return sf_count_t(
        ::lseek(static_cast<SoundFile *>(self)->m_replacement.descriptor(), 0, SEEK_CUR));
}

std::string SoundFile::writeFailure(const std::string &encoders) const
{
    return m_writeError != 0 ? systemError(m_writeError) : encoders;
}

std::uint64_t SoundFile::capacity() const
{
    const std::uint64_t day = std::uint64_t(m_sourceRateHz) * 24 * 3600;
    if (m_format != FileFormat::Wav)
        return day;
    // A RIFF file counts its size in 32 bits. A source sample less than the file's share: the
    // resampler's count may round up.
    const std::uint64_t fileSamples = (0xFFFFFFFFu - m_headerBytes) / 2;
    if (m_sourceRateHz == m_rateHz)
        return std::min(day, fileSamples);
    return std::min(day, (fileSamples - 1) * m_sourceRateHz / m_rateHz);
}

SoundFile::~SoundFile()
{
    if (!m_done)
        discard();
    if (m_resampler)
        soxr_delete(m_resampler);
}

void SoundFile::setComment(const std::string &text)
{
    if (m_written)
        throw std::logic_error("a sound file's comment goes before its first samples");
    const std::string_view tag(text.c_str()); // a tag ends at a zero byte
    if (tag.empty() || !holdsComment(m_format, tag))
        return;
    if (m_mp3) {
        m_mp3->setComment(std::string(tag));
        return;
    }
    if (sf_set_string(m_file, SF_STR_COMMENT, text.c_str()) == 0 && m_format == FileFormat::Wav)
        m_headerBytes = 44 + 20 + ((tag.size() + 2) & ~std::size_t(1)); // LIST INFO ICMT, NUL, pad
}

void SoundFile::write(const std::int16_t *samples, std::size_t count)
{
    if (count == 0)
        return;
    m_written = true;
    if (m_resampler)
        resample(samples, count);
    else
        put(samples, count);
}

void SoundFile::resample(const std::int16_t *samples, std::size_t count)
{
    for (;;) {
        std::size_t used = 0, made = 0;
        const soxr_error_t error = soxr_process(m_resampler, samples, count, &used,
                                                m_resampled.data(), m_resampled.size(), &made);
        if (error)
            throw FileError(FileError::Kind::Write, std::string("resampling: ") + error);
        put(m_resampled.data(), made);
        if (samples) {
            samples += used;
            count -= used;
        }
        // A full block may leave more behind it; at the end, the filter is empty when it
        // gives nothing more.
        if (made < m_resampled.size() && (samples ? count == 0 : made == 0))
            return;
    }
}

void SoundFile::put(const std::int16_t *samples, std::size_t count)
{
    if (count == 0)
        return;
    // A RIFF file counts its size in 32 bits.
    if (m_format == FileFormat::Wav && (m_samples + count) * 2 + m_headerBytes > 0xFFFFFFFFu)
        throw FileError(FileError::Kind::Write,
                        "a WAV file holds at most 4 GiB of sound (use .flac for longer ones)");
    m_samples += count;
    while (count > 0) {
        const std::size_t n = std::min(count, m_bufferSamples - m_buffered.size());
        m_buffered.insert(m_buffered.end(), samples, samples + n);
        samples += n;
        count -= n;
        if (m_buffered.size() == m_bufferSamples)
            flushBuffer();
    }
}

void SoundFile::writeSilence(std::size_t count)
{
    // 40000 samples go as 16384, 16384 and 7232. Passing through write() keeps the size check, the
    // count and the order with buffered tones.
    while (count > 0) {
        const std::size_t n = std::min(count, silenceBlock);
        write(zeros.data(), n);
        count -= n;
    }
}

void SoundFile::flushBuffer()
{
    if (m_buffered.empty())
        return;
    if (m_mp3) {
        startMp3();
        const std::vector<unsigned char> *bytes = nullptr;
        try {
            bytes = &m_mp3->encode(m_buffered.data(), m_buffered.size());
        } catch (const std::runtime_error &error) {
            throw FileError(FileError::Kind::Write, error.what());
        }
        m_buffered.clear();
        writeMp3(*bytes);
        return;
    }
    const sf_count_t size = sf_count_t(m_buffered.size());
    const sf_count_t written = sf_writef_short(m_file, m_buffered.data(), size);
    m_buffered.clear();
    if (written != size || m_writeError != 0)
        throw FileError(FileError::Kind::Write, writeFailure(sf_strerror(m_file)));
}

void SoundFile::writeMp3(const std::vector<unsigned char> &bytes)
{
    if (bytes.empty())
        return;
    const sf_count_t size = sf_count_t(bytes.size());
    if (writeBytes(bytes.data(), size, this) != size || m_writeError != 0)
        throw FileError(FileError::Kind::Write, writeFailure("the file is cut short"));
}

void SoundFile::startMp3()
{
    if (m_mp3Started)
        return;
    m_mp3Started = true;
    writeMp3(m_mp3->start());
}

void SoundFile::closeEncoder()
{
    if (!m_file && !m_mp3)
        return;
    if (m_resampler && m_written)
        resample(nullptr, 0);
    flushBuffer();
    if (m_mp3) {
        startMp3();
        try {
            writeMp3(m_mp3->finish());
        } catch (const std::runtime_error &error) {
            if (dynamic_cast<const FileError *>(&error))
                throw;
            throw FileError(FileError::Kind::Write, error.what());
        }
        // The info frame over the empty one LAME wrote first: decoders learn from it how many
        // samples of the encoder's delay and padding to drop. At a constant bit rate whose
        // frames are too small to hold it (48 kbit/s and below at 44100 Hz, the lowest
        // --quality) LAME makes none, and such a file decodes some 25 to 50 ms longer.
        const std::vector<unsigned char> frame = m_mp3->infoFrame();
        const off_t end = ::lseek(m_replacement.descriptor(), 0, SEEK_CUR);
        if (!frame.empty() &&
            ::lseek(m_replacement.descriptor(), off_t(m_mp3->infoFrameOffset()), SEEK_SET) >= 0) {
            writeMp3(frame);
            ::lseek(m_replacement.descriptor(), end, SEEK_SET);
        }
        m_mp3.reset();
        return;
    }
    SNDFILE *file = m_file;
    m_file = nullptr;
    const int error = sf_error(file);
    const std::string why = error ? sf_strerror(file) : std::string();
    // Closing writes what the encoder still holds and the header's final sizes.
    const int closed = sf_close(file);
    if (error || m_writeError != 0)
        throw FileError(FileError::Kind::Write, writeFailure(why));
    if (closed != 0)
        throw FileError(FileError::Kind::Write, sf_error_number(closed));
}

void SoundFile::commit()
{
    // Set first, so that the destructor does not discard a file whose commit has begun, whether it
    // succeeds or throws.
    m_done = true;
    try {
        // The encoder must be closed before the replacement is committed: until then the last
        // samples and the header's sizes are not in the file.
        closeEncoder();
    } catch (...) {
        m_replacement.discard();
        throw;
    }
    switch (m_replacement.commit()) {
    case platform::FileReplacement::Failure::None:
        return;
    case platform::FileReplacement::Failure::Write:
        throw FileError(FileError::Kind::Write, systemError(m_replacement.error()));
    case platform::FileReplacement::Failure::Rename:
        break;
    }
    // A failed rename comes here and is reported as Create: the sound was written, but the file
    // could not be put in place.
    throw FileError(FileError::Kind::Create, systemError(m_replacement.error()));
}

void SoundFile::discard()
{
    m_done = true;
    m_mp3.reset();
    if (m_file) {
        sf_close(m_file);
        m_file = nullptr;
    }
    m_replacement.discard();
}

} // namespace render
