// The decoder of keyed timings against Debian's morse2ascii, which reads Morse from the sound of
// a WAV file. For 10, 20, 30 and 40 WPM and a timing jitter of 0, 10 % and 20 % of a dot, the
// same plain English text (Latin, so that morse2ascii can read it) is keyed four times by
// sending::syntheticKeying, each with a fixed seed of its own; our decoder reads the key's times
// (starting from the keying's speed, as from the settings), and the same keying is rendered as
// sidetone: a sine of 700 Hz at half of full scale, each key change a 5 ms raised-cosine ramp
// centred on it, 16-bit mono WAV with half a second of silence either side, at 8000 and at 44100
// samples a second. Each file is read by
//   morse2ascii FILE.wav
// with no options (it takes the file's rate and resamples to 8000 itself), run directly, not
// through a shell; its standard output is the text read, its standard error (the file's header
// and its own settings) is dropped. Both readings are scored against the text by edit
// distance (sending::characterAccuracy), once on the signs alone (blanks taken out, as
// morse2ascii loses word spaces at speed) and once with the word spaces; a reading with more
// edits than the text has signs scores 0. The table shows the means over the four keyings.
// morse2ascii reads the 8000 Hz files best: its resampling of 44100 Hz ones loses much of the text.
//
// Without morse2ascii on the path the table has our columns only.
//
// Usage: bench_sending_decoder [WORDS, default 80]   (about 4 signs a word)

#include "sending/Decoder.h"
#include "sending/SyntheticKeying.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr double ToneHz = 700, RampMs = 5, LeadMs = 500, Amplitude = 0.5;
// Keyings of the text for each speed and jitter, each with a seed of its own.
constexpr int Keyings = 4;

std::string ourReading(const sending::Keying &keying, double wpm)
{
    sending::DecoderSettings settings;
    settings.initialWpm = wpm;
    settings.layout = sending::Layout::Latin;
    sending::Decoder decoder(settings);
    std::string text;
    auto take = [&](double nowMs) {
        for (const sending::Decoded &decoded : decoder.advance(nowMs))
            text += decoded.wordSpace ? " " : decoded.sign.text();
    };
    for (const sending::KeyChange &change : keying.changes) {
        take(change.atMs);
        decoder.key(change.down, change.atMs);
    }
    take(keying.changes.back().atMs + 60000);
    return text;
}

// The sidetone of a keying, -1 .. 1.
std::vector<double> sidetone(const sending::Keying &keying, int rateHz)
{
    const double endMs = keying.changes.back().atMs + 2 * LeadMs;
    std::vector<double> envelope(std::size_t(endMs * rateHz / 1000) + 1, 0.0);
    for (std::size_t i = 0; i + 1 < keying.changes.size(); i += 2) {
        const double down = LeadMs + keying.changes[i].atMs;
        const double up = LeadMs + keying.changes[i + 1].atMs;
        const auto first = std::size_t(std::max(0.0, (down - RampMs / 2) * rateHz / 1000));
        const auto last =
            std::min(envelope.size() - 1, std::size_t((up + RampMs / 2) * rateHz / 1000) + 1);
        for (std::size_t n = first; n <= last; ++n) {
            const double t = 1000.0 * double(n) / rateHz;
            auto ramp = [](double fromStartMs) {
                const double x = std::clamp(fromStartMs / RampMs, 0.0, 1.0);
                return 0.5 - 0.5 * std::cos(std::numbers::pi * x);
            };
            const double level =
                std::min(ramp(t - (down - RampMs / 2)), 1 - ramp(t - (up - RampMs / 2)));
            envelope[n] = std::max(envelope[n], level);
        }
    }
    std::vector<double> samples(envelope.size());
    for (std::size_t n = 0; n < samples.size(); ++n)
        samples[n] =
            Amplitude * envelope[n] * std::sin(2 * std::numbers::pi * ToneHz * double(n) / rateHz);
    return samples;
}

bool writeWav(const QString &path, const std::vector<double> &samples, int rateHz)
{
    SF_INFO info{};
    info.samplerate = rateHz;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE *file = sf_open(path.toLocal8Bit().constData(), SFM_WRITE, &info);
    if (file == nullptr)
        return false;
    const sf_count_t written = sf_write_double(file, samples.data(), sf_count_t(samples.size()));
    return sf_close(file) == 0 && written == sf_count_t(samples.size());
}

// morse2ascii's reading of a file, in capitals; empty when it could not be run.
std::string peerReading(const QString &program, const QString &path)
{
    QProcess process;
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, {path});
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    // It writes a NUL for some codes it does not know; those count as wrong signs.
    std::string text;
    for (char c : process.readAllStandardOutput())
        text += c == '\0' ? '*' : char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string withoutBlanks(const std::string &text)
{
    std::string signs;
    for (char c : text) {
        if (!std::isspace(static_cast<unsigned char>(c)))
            signs += c;
    }
    return signs;
}

double signsAccuracy(const std::string &sent, const std::string &read)
{
    return 100 * sending::characterAccuracy(withoutBlanks(sent), withoutBlanks(read));
}

double spacedAccuracy(const std::string &sent, const std::string &read)
{
    return 100 * sending::characterAccuracy(sent, read);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int words = argc > 1 ? std::max(1, std::atoi(argv[1])) : 80;
    const std::string text = sending::plainWords(words, 1251);
    const QString peer = QStandardPaths::findExecutable(QStringLiteral("morse2ascii"));
    QTemporaryDir folder;
    if (!folder.isValid()) {
        std::fprintf(stderr, "bench_sending_decoder: no temporary folder\n");
        return 1;
    }
    std::printf(
        "%zu signs in %d words, %d keyings of them for each row; mean accuracy in %% of the "
        "signs (edit distance, at least 0), on the signs alone and with word spaces\n",
        withoutBlanks(text).size(), words, Keyings);
    if (peer.isEmpty())
        std::printf("morse2ascii is not installed (apt-get install morse2ascii): our columns "
                    "only\n");
    std::printf("%4s %7s | %7s %7s", "WPM", "jitter", "ours", "+spaces");
    if (!peer.isEmpty())
        std::printf(" | %9s %7s | %9s %7s", "m2a 8000", "+spaces", "m2a 44100", "+spaces");
    std::printf("\n");
    for (double wpm : {10.0, 20.0, 30.0, 40.0}) {
        for (int jitterPercent : {0, 10, 20}) {
            // The means over the keyings, ours and morse2ascii's at each rate.
            std::vector<double> means(peer.isEmpty() ? 2 : 6, 0.0);
            for (int k = 0; k < Keyings; ++k) {
                sending::SyntheticOptions options;
                options.wpm = wpm;
                options.jitterDots = jitterPercent / 100.0;
                options.seed = std::uint64_t(1000 * wpm + 10 * jitterPercent + k);
                const sending::Keying keying = sending::syntheticKeying(text, options);
                std::vector<std::string> readings{ourReading(keying, wpm)};
                for (int rateHz : {8000, 44100}) {
                    if (peer.isEmpty())
                        break;
                    const QString path = folder.filePath(QStringLiteral("keying-%1-%2-%3.wav")
                                                             .arg(int(wpm))
                                                             .arg(jitterPercent)
                                                             .arg(rateHz));
                    if (!writeWav(path, sidetone(keying, rateHz), rateHz)) {
                        std::fprintf(stderr, "bench_sending_decoder: cannot write %s\n",
                                     qPrintable(path));
                        return 1;
                    }
                    readings.push_back(peerReading(peer, path));
                }
                for (std::size_t r = 0; r < readings.size(); ++r) {
                    means[2 * r] += signsAccuracy(text, readings[r]) / Keyings;
                    means[2 * r + 1] += spacedAccuracy(text, readings[r]) / Keyings;
                }
            }
            std::printf("%4g %6d%% | %7.2f %7.2f", wpm, jitterPercent, means[0], means[1]);
            for (std::size_t r = 2; r + 1 < means.size(); r += 2)
                std::printf(" | %9.2f %7.2f", means[r], means[r + 1]);
            std::printf("\n");
            std::fflush(stdout);
        }
    }
    return 0;
}
