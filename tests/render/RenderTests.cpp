// The rendering player on the program's own transmissions: the file's rhythm against the
// virtual-clock timeline, to the sample; the formats reopened; the command line's bad input,
// interruption and keys; the main window's sound save.

#include "../platform/KilledSaves.h"
#include "../sound/Spectrum.h"
#include "Analyser.h"
#include "MorseDecoder.h"
#include "RenderFixture.h"
#include "keying/SymvolTable.h"
#include "platform/Codec1251.h"
#include "platform/Error.h"
#include "platform/WaveImage.h"
#include "platform/testing/Doubles.h"
#include "render/Course.h"
#include "render/KeyedRender.h"
#include "render/RenderPlayer.h"
#include "render/SoundFile.h"
#include "settings/TrainingSheet.h"
#include "settings/Unit2.h"
#include "sound/Band.h"
#include "sound/Rhythm.h"
#include "training/CopyCheck.h"
#include "training/Lessons.h"
#include "training/SignSet.h"
#include "training/material/Material.h"
#include "ui/CopySession.h"
#include "ui/OperatingDrills.h"
#include "ui/Unit1.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <fcntl.h>
#include <sndfile.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <complex>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <numbers>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

namespace {

using renderfixture::MemorySink;
using renderfixture::Settings;
using renderfixture::Windows;

constexpr std::int64_t SeedMs = 12 * 3600 * 1000; // the virtual clock's time of day at 0

// The sample a time on the timeline falls in.
std::size_t SampleAt(double ms, std::uint32_t rateHz)
{
    return std::size_t(std::floor(ms * rateHz / 1000.0 + 1e-6));
}

// What the live player makes of an image's samples at a volume word.
std::vector<std::int16_t> Converted(const std::vector<std::uint8_t> &image, std::uint32_t volume)
{
    const std::optional<platform::WaveTone> tone =
        platform::parseWaveImage(image.data(), image.size());
    std::vector<std::int16_t> out;
    const float gain = float(volume & 0xFFFFu) / 65535.0f;
    for (std::size_t k = 0; k < tone->frameCount; ++k) {
        const float s =
            tone->bitsPerSample == 8
                ? float(int(tone->samples[k]) - 128) / 128.0f
                : float(std::int16_t(tone->samples[2 * k] | (tone->samples[2 * k + 1] << 8))) /
                      32768.0f;
        out.push_back(
            std::int16_t(std::clamp(std::nearbyint(s * gain * 32768.0f), -32768.0f, 32767.0f)));
    }
    return out;
}

// The rhythm pinned for the keyer and transmissions, in milliseconds: each element is followed
// by one dot, each sign by three more, a space by the group pause.
QStringList PinnedRhythm(const std::string &signs, int dotMs, int dashDots, int groupPauseMs,
                         bool intro, bool end, bool groups)
{
    QStringList lines;
    double t = 0;
    const auto sign = [&](char symvol) {
        const TSymvolRec *rec = FindSymvol(std::string(1, symvol));
        for (const char element : std::string(rec->Kod)) {
            const double length = element == '.' ? dotMs : dotMs * dashDots;
            lines << QStringLiteral("%1+%2").arg(t, 0, 'f', 2).arg(length, 0, 'f', 2);
            t += length + dotMs;
        }
        t += 3.0 * dotMs;
    };
    if (intro) {
        for (int i = 0; i < 3; ++i)
            sign('\xC6');
        t += 2.0 * groupPauseMs;
    }
    for (std::size_t i = 0; i < signs.size(); ++i) {
        const char c = signs[i];
        if (c == ' ') {
            // Groups end with two spaces and one pause; a text pauses at every space.
            if (!groups || (i > 0 && signs[i - 1] != ' '))
                t += groupPauseMs;
            continue;
        }
        if (const char played = CharSymvol(c))
            sign(played);
    }
    if (end) {
        t += 2.0 * groupPauseMs;
        sign('\xC0');
        sign('\xD0');
    }
    lines << QStringLiteral("end %1").arg(t, 0, 'f', 2);
    return lines;
}

struct Rendered
{
    std::vector<platform::testing::PlayedTone> played; // on the virtual clock
    double endMs = 0;
    std::string memo; // the editor after the transmission
    MemorySink sink;
    std::uint32_t rateHz = 0;
};

// The same transmission twice: on the test doubles' virtual clock, and on the rendering player.
void RenderBoth(const Settings &s, Rendered &out)
{
    out.rateHz = s.quality == tsHiQ ? 96000 : 44100;
    {
        platform::testing::TestServices services;
        services.clock.setTimeOfDayBase(SeedMs);
        Windows windows(s);
        windows.form1->SpeedButton1Click();
        out.played = services.sound.m_played;
        out.endMs = services.clock.nowMs();
        out.memo = windows.form1->Memo1->text();
    }
    platform::testing::TestServices beside; // the registry's other services
    render::RenderPlayer player(out.sink, out.rateHz, SeedMs);
    render::ScopedRenderServices services(player);
    Windows windows(s);
    windows.form1->SpeedButton1Click();
    QCOMPARE(windows.form1->Memo1->text(), out.memo);
}

struct SoundFileInfo
{
    bool opened = false;
    std::int64_t frames = 0;
    int rateHz = 0, channels = 0, format = 0;
    std::vector<std::int16_t> samples;
    QString comment; // the comment tag; null without one
};

SoundFileInfo Reopen(const QString &path)
{
    SoundFileInfo result;
    SF_INFO info{};
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        return result;
    result.opened = true;
    result.rateHz = info.samplerate;
    result.channels = info.channels;
    result.format = info.format;
    if (const char *comment = sf_get_string(file, SF_STR_COMMENT))
        result.comment = QString::fromUtf8(comment);
    std::vector<std::int16_t> buffer(65536 * std::size_t(info.channels));
    for (;;) {
        const sf_count_t got = sf_readf_short(file, buffer.data(), 65536);
        if (got <= 0)
            break;
        for (sf_count_t k = 0; k < got; ++k)
            result.samples.push_back(buffer[std::size_t(k * info.channels)]);
    }
    result.frames = std::int64_t(result.samples.size());
    sf_close(file);
    return result;
}

struct Run
{
    int exitCode = -1;
    QByteArray out, err;
};

Run RunRender(const QStringList &arguments, const std::function<void()> &inChild = {})
{
    QProcess process;
    if (inChild)
        process.setChildProcessModifier(inChild);
    process.start(QStringLiteral(TIKTON_RENDER), arguments);
    Run run;
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

e2e::DecodedMorse Decode(const std::vector<std::int16_t> &samples, std::uint32_t rateHz,
                         double dotMs)
{
    e2e::Recording recording;
    recording.rateHz = rateHz;
    recording.left = samples;
    recording.right = samples;
    // Well above what a lossy encoder leaves in the silences, well below the tones.
    e2e::ToneSearch search;
    search.threshold = 2000;
    const std::vector<e2e::Segment> tones = e2e::findTones(recording.left, rateHz, search);
    return e2e::decodeMorse(tones, recording, dotMs, 5.5 * dotMs);
}

// The main window ready for "Сохранить звук…" on the test doubles, with a scripted file chooser
// and a folder of the test's own.
struct WindowSave
{
    QTemporaryDir dir;
    platform::testing::TestServices services;
    platform::ScriptedFileChooser chooser;
    platform::ScopedFileChooser scoped{chooser};
    Windows windows;

    explicit WindowSave(const Settings &s) : windows(s) {}
};

// The same with the copy check on (its record in the test's folder).
struct CheckedSave : WindowSave
{
    CopySession &copy;

    explicit CheckedSave(const Settings &s) : WindowSave(s), copy(*windows.form1->FCopySession)
    {
        copy.recordPath = dir.filePath("record.sqlite");
        copy.checkOption->setChecked(true);
    }
};

// A text with long pauses (the sign factor's group pause at its blanks), to be saved as the
// named file in the test's folder.
Settings PauseText(const char *text, const char *signFactor)
{
    Settings s;
    s.text = text;
    s.signFactor = signFactor;
    return s;
}

// A Morse.ini with every [Config] key the render reads, and the lines of a [Training] section.
QByteArray MorseIni(const QByteArray &training)
{
    QByteArray ini = "[Config]\r\nLong=30\r\nfreg=1000\r\ntime_znak=1\r\ntime_slow=1\r\n"
                     "tire/tck=3/1\r\ngroup=10\r\nzn_group=5\r\n";
    if (!training.isEmpty())
        ini += "[Training]\r\n" + training;
    return ini;
}

bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A Morse.ini with every [Config] key the render reads, and the lines of a [Band] section.
QByteArray BandIni(const QByteArray &band)
{
    return MorseIni(QByteArray()) + "[Band]\r\n" + band;
}

QByteArray ReadBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// "PARIS 73", or three mixed groups, with the options (INI in them standing for the settings
// file ini) into out.
Run RenderShort(const QString &command, QStringList options, const QString &ini, const QString &out)
{
    QStringList arguments{command};
    if (command == "text")
        arguments << "PARIS 73";
    else
        arguments << "--mode"
                  << "mixed"
                  << "--groups"
                  << "3";
    return RunRender(arguments << options.replaceInStrings("INI", ini) << "--quiet"
                               << "-o" << out);
}

// The options without the band's and their values.
QStringList WithoutBand(const QStringList &options)
{
    const QStringList band{"--snr", "--bandwidth", "--qsb", "--qrm", "--qrn"};
    QStringList rest;
    for (qsizetype i = 0; i < options.size(); ++i) {
        const QString option = options[i].section('=', 0, 0);
        if (!band.contains(option))
            rest << options[i];
        else if (option == options[i])
            ++i; // its value
    }
    return rest;
}

// A stretch of a file's samples, [start, end).
struct Stretch
{
    std::size_t start = 0;
    std::size_t end = 0;
};

// The tones of a file without conditions: the stretches that are silent for no more than a
// few samples at a time (a sine's samples near its zero crossings may round to 0).
std::vector<Stretch> KeyedStretches(const std::vector<std::int16_t> &samples)
{
    constexpr std::size_t MostSilentInATone = 20;
    std::vector<Stretch> keyed;
    std::size_t silent = MostSilentInATone + 1;
    for (std::size_t n = 0; n < samples.size(); ++n) {
        if (samples[n] == 0) {
            ++silent;
            continue;
        }
        if (silent > MostSilentInATone)
            keyed.push_back({n, n + 1});
        keyed.back().end = n + 1;
        silent = 0;
    }
    return keyed;
}

// A tone of a rendered file, samples [onset, offset).
struct Mark
{
    std::size_t onset = 0;
    std::size_t offset = 0;
};

// The tones of a square wave where they reach a share of the peak: every sample of a square lies
// at its full amplitude times the gain of the edge in force, so at a share of 0.5 they run
// between the half-amplitude crossings of the ramps, at 0 from the first sample that sounds to
// the last. A tone without edges runs from its first sample to its last at any share.
std::vector<Mark> TonesAt(const std::vector<std::int16_t> &samples, double share)
{
    int peak = 0;
    for (const std::int16_t s : samples)
        peak = std::max(peak, std::abs(int(s)));
    std::vector<Mark> marks;
    bool inTone = false;
    for (std::size_t k = 0; k < samples.size(); ++k) {
        const int level = std::abs(int(samples[k]));
        const bool loud = level > 0 && level >= share * peak;
        if (loud && !inTone)
            marks.push_back({k, k});
        if (loud)
            marks.back().offset = k + 1;
        inTone = loud;
    }
    return marks;
}

// A sign as sent, and how many group pauses follow its closing gap.
struct SentSign
{
    std::string kod;
    int pausesAfter = 0;
};

// The signs of a text (Windows-1251) as the text pass sends them: a pause at every blank; or of
// a groups key, whose groups stand two blanks apart: one pause after every group. The intro's
// three Ж are followed by two pauses, and two more come before the end's АР.
std::vector<SentSign> SentSigns(const std::string &text, bool groups, bool intro, bool end)
{
    std::vector<SentSign> signs;
    const auto sign = [&](char symvol) {
        signs.push_back({FindSymvol(std::string(1, symvol))->Kod, 0});
    };
    if (intro) {
        for (int i = 0; i < 3; ++i)
            sign('\xC6');
        signs.back().pausesAfter = 2;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ' ') {
            if (!signs.empty() && (!groups || text[i - 1] != ' '))
                ++signs.back().pausesAfter;
        } else if (const char played = CharSymvol(text[i])) {
            sign(played);
        }
    }
    if (end) {
        if (groups)
            ++signs.back().pausesAfter; // the last group's pause
        signs.back().pausesAfter += 2;
        sign('\xC0');
        sign('\xD0');
    }
    return signs;
}

// The lengths the rhythm gives, ms: the dash is three dots, an element gap one; a gap after a
// sign followed by k pauses is the sign gap and k times what a word gap adds to it.
struct ExpectedRhythm
{
    double dotMs = 0, signGapMs = 0, wordGapMs = 0;
};

// Every tone's length and every gap of the file against the rhythm, to two samples; a line for
// each that is off.
QStringList RhythmMismatches(const std::vector<Mark> &tones, const std::vector<SentSign> &signs,
                             const ExpectedRhythm &rhythm, std::uint32_t rateHz)
{
    struct Expected
    {
        double toneMs, gapMs; // the gap after the tone; 0 after the last
        QString what;
    };
    std::vector<Expected> expected;
    for (std::size_t s = 0; s < signs.size(); ++s) {
        const std::string &kod = signs[s].kod;
        for (std::size_t e = 0; e < kod.size(); ++e) {
            const bool last = e + 1 == kod.size();
            double gap = rhythm.dotMs;
            if (last)
                gap =
                    rhythm.signGapMs + signs[s].pausesAfter * (rhythm.wordGapMs - rhythm.signGapMs);
            if (last && s + 1 == signs.size())
                gap = 0;
            expected.push_back({kod[e] == '.' ? rhythm.dotMs : 3 * rhythm.dotMs, gap,
                                QStringLiteral("sign %1 element %2").arg(s).arg(e)});
        }
    }
    if (tones.size() != expected.size())
        return {QStringLiteral("%1 tones, %2 expected").arg(tones.size()).arg(expected.size())};
    const double perMs = rateHz / 1000.0;
    constexpr double Tolerance = 2; // samples
    QStringList off;
    for (std::size_t i = 0; i < tones.size(); ++i) {
        const double length = double(tones[i].offset - tones[i].onset);
        if (std::abs(length - expected[i].toneMs * perMs) > Tolerance)
            off << QStringLiteral("%1: tone %2 ms, expected %3")
                       .arg(expected[i].what)
                       .arg(length / perMs, 0, 'f', 3)
                       .arg(expected[i].toneMs, 0, 'f', 3);
        if (i + 1 == tones.size())
            break;
        const double gap = double(tones[i + 1].onset - tones[i].offset);
        if (std::abs(gap - expected[i].gapMs * perMs) > Tolerance)
            off << QStringLiteral("%1: gap %2 ms, expected %3")
                       .arg(expected[i].what)
                       .arg(gap / perMs, 0, 'f', 3)
                       .arg(expected[i].gapMs, 0, 'f', 3);
    }
    return off;
}

} // namespace

Q_DECLARE_METATYPE(Settings)

class RenderTests : public QObject
{
    Q_OBJECT

private slots:
    void rhythmToTheSample_data()
    {
        QTest::addColumn<Settings>("settings");
        QTest::addColumn<int>("dashDots");
        QTest::addColumn<int>("groupPause");
        Settings s;
        s.text = "\xCC\xC8\xD0 73 \xD1\xCE\xD1";
        QTest::newRow("text, dot 30 at 44100, 8 bits, no signals") << s << 3 << 180;
        s.intro = s.end = true;
        QTest::newRow("text with the intro and end signals") << s << 3 << 180;
        s.dot = "60";
        s.ratio = "5/1";
        s.signFactor = "2";
        QTest::newRow("dot 60, ratio 5/1, sign factor 2") << s << 5 << 720;
        s = Settings{};
        s.text = "AB 1,2\r\n?/";
        s.dot = "25";
        s.ratio = "4/1";
        QTest::newRow("dot 25: tones of 1102 samples, gaps of 1102.5 that add up exactly")
            << s << 4 << 150;
        s.dot = "55";
        s.resolution = ts16Bit;
        s.wave = 2;
        s.volume = 100;
        QTest::newRow("dot 55, 16-bit square at full volume") << s << 4 << 330;
        s.quality = tsHiQ;
        s.dot = "33";
        s.ratio = "6/1";
        s.wave = 4;
        s.volume = 7;
        QTest::newRow("dot 33 at 96000, triangle at volume 7") << s << 6 << 198;
        s = Settings{};
        s.mode = "digits";
        s.intro = s.end = true;
        QTest::newRow("digit groups with the signals") << s << 3 << 180;
        s.mode = "mixed";
        s.dot = "40";
        s.groups = "3";
        s.size = "4";
        s.wave = 1;
        QTest::newRow("mixed groups of noise, dot 40") << s << 3 << 240;
    }
    void rhythmToTheSample()
    {
        QFETCH(Settings, settings);
        QFETCH(int, dashDots);
        QFETCH(int, groupPause);
        Rendered r;
        RenderBoth(settings, r);

        // The timeline is the pinned rhythm (for groups, of the signs they wrote).
        const bool groups = settings.mode != "text";
        QStringList recorded;
        for (const auto &tone : r.played)
            recorded << QStringLiteral("%1+%2")
                            .arg(tone.startMs, 0, 'f', 2)
                            .arg(tone.durationMs, 0, 'f', 2);
        recorded << QStringLiteral("end %1").arg(r.endMs, 0, 'f', 2);
        if (settings.dot != "25" && settings.dot != "55" && settings.dot != "33")
            QCOMPARE(recorded,
                     PinnedRhythm(groups ? r.memo : settings.text, settings.dot.toInt(), dashDots,
                                  groupPause, settings.intro, settings.end, groups));

        // The file: every tone where the timeline starts it, as long as its image, holding the
        // image's samples at the volume in force; silence between; the end where the last wait
        // ends.
        std::vector<MemorySink::Run> tones;
        for (const auto &run : r.sink.m_runs)
            if (run.tone)
                tones.push_back(run);
        QCOMPARE(tones.size(), r.played.size());
        // The waits between tones are whole milliseconds on the timeline; a tone lasts its
        // image's whole samples. On the file's clock, counted in thousandths of a sample:
        std::uint64_t cursor = 0;
        double previousEndMs = 0;
        for (std::size_t i = 0; i < tones.size(); ++i) {
            const auto &tone = r.played[i];
            const double waitMs = tone.startMs - previousEndMs;
            QVERIFY(std::abs(waitMs - std::round(waitMs)) < 1e-6);
            cursor += std::uint64_t(std::llround(waitMs)) * r.rateHz;
            QCOMPARE(tones[i].start, std::size_t(cursor / 1000));
            const std::vector<std::int16_t> expected = Converted(tone.image, tone.volume);
            QCOMPARE(tones[i].length, expected.size());
            cursor += expected.size() * 1000;
            previousEndMs = tone.startMs + tone.durationMs;
            if (settings.wave != 1) // noise draws its own samples each time
                QVERIFY(std::equal(expected.begin(), expected.end(),
                                   r.sink.m_samples.begin() + std::ptrdiff_t(tones[i].start)));
        }
        // Where the tones are whole milliseconds long, the file's clock is the timeline's.
        if (settings.dot.toInt() % 10 == 0)
            for (std::size_t i = 0; i < tones.size(); ++i)
                QCOMPARE(tones[i].start, SampleAt(r.played[i].startMs, r.rateHz));
        cursor += std::uint64_t(std::llround(r.endMs - previousEndMs)) * r.rateHz;
        QCOMPARE(r.sink.m_samples.size(), std::size_t(cursor / 1000));
        for (const auto &run : r.sink.m_runs)
            if (!run.tone)
                QVERIFY(
                    std::all_of(r.sink.m_samples.begin() + std::ptrdiff_t(run.start),
                                r.sink.m_samples.begin() + std::ptrdiff_t(run.start + run.length),
                                [](std::int16_t v) { return v == 0; }));
    }

    void formatsReopen_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("major");
        QTest::addColumn<bool>("lossless");
        QTest::addColumn<int>("rateHz");
        QTest::newRow("WAV") << "a.wav" << int(SF_FORMAT_WAV) << true << 44100;
        QTest::newRow("WAV at 96000") << "a.WAV" << int(SF_FORMAT_WAV) << true << 96000;
        QTest::newRow("FLAC") << "a.flac" << int(SF_FORMAT_FLAC) << true << 44100;
        QTest::newRow("Ogg Vorbis") << "a.ogg" << int(SF_FORMAT_OGG) << false << 44100;
        QTest::newRow("MP3") << "a.mp3" << int(SF_FORMAT_MPEG) << false << 44100;
    }
    void formatsReopen()
    {
        QFETCH(QString, name);
        QFETCH(int, major);
        QFETCH(bool, lossless);
        QFETCH(int, rateHz);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        Settings s;
        s.text = "\xD2\xC8\xCA 5";
        s.quality = rateHz == 96000 ? tsHiQ : tsLoQ;
        s.intro = true;
        MemorySink memory;
        renderfixture::RenderToMemory(s, memory, std::uint32_t(rateHz), SeedMs);
        {
            platform::testing::TestServices beside;
            const std::string file = QFile::encodeName(path).toStdString();
            render::SoundFile sound(file, *render::formatForPath(file), std::uint32_t(rateHz));
            render::RenderPlayer player(sound, std::uint32_t(rateHz), SeedMs);
            render::ScopedRenderServices services(player);
            Windows windows(s);
            windows.form1->SpeedButton1Click();
            QVERIFY(!QFile::exists(path)); // not before it is complete
            sound.commit();
        }
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
        const SoundFileInfo info = Reopen(path);
        QVERIFY(info.opened);
        QCOMPARE(info.format & SF_FORMAT_TYPEMASK, major);
        QCOMPARE(info.rateHz, rateHz);
        QCOMPARE(info.channels, 1);
        QCOMPARE(info.frames, std::int64_t(memory.m_samples.size()));
        if (lossless)
            QVERIFY(info.samples == memory.m_samples);
        // Whatever the encoder did, the signs are all there.
        QCOMPARE(QByteArray::fromStdString(Decode(info.samples, std::uint32_t(rateHz), 30).text),
                 QByteArray("\xC6\xC6\xC6 \xD2\xC8\xCA 5"));
    }

    // Every rate a file is written at, in every format that holds it: the header says the rate
    // asked for, the signs decode at it, the pitch stays, and the dot keeps its length in the
    // file's samples (two dots from one onset to the next: a dot and the gap inside a sign).
    void fileRates_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("rateHz");
        for (const int rate : {8000, 11025, 16000, 22050, 24000, 32000, 44100, 48000}) {
            for (const char *name : {"a.wav", "a.flac", "a.ogg", "a.mp3"}) {
                const QByteArray row =
                    QByteArray(name + 2).toUpper() + " at " + QByteArray::number(rate) + " Hz";
                QTest::newRow(row.constData()) << QString::fromLatin1(name) << rate;
            }
        }
        QTest::newRow("WAV at 96000 Hz, made at that rate") << "a.wav" << 96000;
    }
    void fileRates()
    {
        QFETCH(QString, name);
        QFETCH(int, rateHz);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        const Run run = RunRender({"text", "\u0442\u0438\u043a 5", "--quiet", "--frequency", "700",
                                   "--rate", QString::number(rateHz), "-o", path});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.err.isEmpty(), run.err.constData());
        const SoundFileInfo info = Reopen(path);
        QVERIFY(info.opened);
        QCOMPARE(info.rateHz, rateHz);
        QCOMPARE(info.channels, 1);
        const std::uint32_t rate = std::uint32_t(rateHz);
        QCOMPARE(QByteArray::fromStdString(Decode(info.samples, rate, 30).text),
                 QByteArray("\xC6\xC6\xC6 \xD2\xC8\xCA 5 \xC0\xD0"));
        e2e::ToneSearch search;
        search.threshold = 2000;
        const std::vector<e2e::Segment> tones = e2e::findTones(info.samples, rate, search);
        QVERIFY(tones.size() > 2);
        // Ж begins with two dots.
        const double twoDots = 2 * 0.030 * rateHz;
        QVERIFY2(std::abs(double(tones[1].onset - tones[0].onset) - twoDots) <= 2,
                 qPrintable(QString::number(tones[1].onset - tones[0].onset)));
        QVERIFY(std::abs(e2e::frequencyHz(info.samples, rate, tones[0]) - 700) < 2);
        // The sound lasts as long as at the rate the tones are made at, to a millisecond.
        const QString made = dir.filePath("made.wav");
        QCOMPARE(
            RunRender({"text", "\u0442\u0438\u043a 5", "--quiet", "--frequency", "700", "-o", made})
                .exitCode,
            0);
        const double madeSeconds = double(Reopen(made).frames) / 44100;
        const double seconds = double(info.frames) / rateHz;
        QVERIFY2(std::abs(seconds - madeSeconds) < 0.001,
                 qPrintable(QString("%1 s against %2 s").arg(seconds).arg(madeSeconds)));
    }

    // Resampling adds nothing below the file's half rate: a tone above it leaves nothing
    // mirrored below, one below keeps its power, and the band the file holds has no more in it
    // than the tones made at 44100 had there (the generator's own spurs pass; nothing more may).
    void resampledSpectrum_data()
    {
        QTest::addColumn<int>("rateHz");
        QTest::addColumn<int>("toneHz");
        QTest::addColumn<bool>("passes");
        QTest::newRow("700 Hz at 8000 Hz stays at 700 Hz") << 8000 << 700 << true;
        QTest::newRow("3500 Hz at 8000 Hz, near its half rate, stays") << 8000 << 3500 << true;
        QTest::newRow("5000 Hz at 8000 Hz: nothing at its mirror 3000 Hz") << 8000 << 5000 << false;
        QTest::newRow("7000 Hz at 11025 Hz: nothing at its mirror 4025 Hz")
            << 11025 << 7000 << false;
        QTest::newRow("13000 Hz at 22050 Hz: nothing at its mirror 9050 Hz")
            << 22050 << 13000 << false;
        QTest::newRow("1000 Hz at 22050 Hz stays at 1000 Hz") << 22050 << 1000 << true;
        QTest::newRow("20000 Hz at 32000 Hz: nothing at its mirror 12000 Hz")
            << 32000 << 20000 << false;
    }
    void resampledSpectrum()
    {
        QFETCH(int, rateHz);
        QFETCH(int, toneHz);
        QFETCH(bool, passes);
        QTemporaryDir dir;
        // A dash of 1.5 s at 16 bits, its edges soft: the keying's clicks are no part of this.
        const auto spectrumAt = [&](int rate) {
            const QString path = dir.filePath(QString("t%1.wav").arg(rate));
            const Run run =
                RunRender({"text", "\u0442", "--quiet", "--dot", "500", "--bits", "16", "--edge",
                           "10", "--intro", "off", "--end", "off", "--frequency",
                           QString::number(toneHz), "--rate", QString::number(rate), "-o", path});
            const SoundFileInfo info = Reopen(path);
            if (run.exitCode != 0 || !info.opened || info.rateHz != rate)
                return spectrum::Spectrum{};
            std::vector<float> x(info.samples.begin(), info.samples.end());
            const int window = 4096 * rate / 8000;
            std::vector<std::size_t> starts;
            for (std::size_t at = std::size_t(0.1 * rate);
                 at + std::size_t(window) < std::size_t(1.4 * rate); at += std::size_t(window) / 2)
                starts.push_back(at);
            return spectrum::welch(x, rate, window, starts);
        };
        const spectrum::Spectrum file = spectrumAt(rateHz);
        const spectrum::Spectrum made = spectrumAt(44100);
        QVERIFY(!file.density.empty() && !made.density.empty());
        // Below the resampler's passband edge; one LSB squared covers the rounding to 16 bits.
        const double bandHz = 0.9 * rateHz / 2;
        const double inBand = file.power(0, bandHz), madeInBand = made.power(0, bandHz);
        QVERIFY2(inBand <= madeInBand * 1.05 + 1.0,
                 qPrintable(QString("%1 against %2").arg(inBand).arg(madeInBand)));
        if (passes) {
            const double tone = file.power(toneHz - 50, toneHz + 50);
            const double madeTone = made.power(toneHz - 50, toneHz + 50);
            QVERIFY2(std::abs(tone / madeTone - 1) < 0.02,
                     qPrintable(QString::number(tone / madeTone)));
            QVERIFY(tone > 0.99 * inBand);
        }
    }

    // The encoder's setting in the file: a constant bit rate as asked (bytes over the sound's
    // length), and quality against size in the direction each format gives it.
    void encoderSettings_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("smaller");
        QTest::addColumn<QStringList>("larger");
        QTest::addColumn<int>("smallerKbps"); // 0: not a constant bit rate
        QTest::addColumn<int>("largerKbps");
        QTest::newRow("MP3 at 11025 Hz: 16 against 32 kbit/s")
            << "a.mp3" << QStringList{"--rate", "11025", "--bitrate", "16"}
            << QStringList{"--rate", "11025", "--bitrate", "32"} << 16 << 32;
        QTest::newRow("MP3 at 8000 Hz: 8 against 64 kbit/s, the ends of its scale")
            << "a.mp3" << QStringList{"--rate", "8000", "--bitrate", "8"}
            << QStringList{"--rate", "8000", "--bitrate", "64"} << 8 << 64;
        QTest::newRow("MP3 at 22050 Hz: 24 against 144 kbit/s")
            << "a.mp3" << QStringList{"--rate", "22050", "--bitrate", "24"}
            << QStringList{"--rate", "22050", "--bitrate", "144"} << 24 << 144;
        QTest::newRow("MP3 at 44100 Hz: 32 against 320 kbit/s")
            << "a.mp3" << QStringList{"--bitrate", "32"} << QStringList{"--bitrate", "320"} << 32
            << 320;
        QTest::newRow("MP3 at 16000 Hz: quality 0 and 1 are its scale's ends, 8 and 160")
            << "a.mp3" << QStringList{"--rate", "16000", "--quality", "0"}
            << QStringList{"--rate", "16000", "--quality", "1"} << 8 << 160;
        QTest::newRow("Ogg at 22050 Hz: quality 0 against 1")
            << "a.ogg" << QStringList{"--rate", "22050", "--quality", "0"}
            << QStringList{"--rate", "22050", "--quality", "1"} << 0 << 0;
        QTest::newRow("Ogg: quality 0.2 against the default")
            << "a.ogg" << QStringList{"--quality", "0.2"} << QStringList{} << 0 << 0;
        QTest::newRow("FLAC: quality 0 (the most compression) against 1 (the fastest)")
            << "a.flac" << QStringList{"--quality", "0"} << QStringList{"--quality", "1"} << 0 << 0;
    }
    void encoderSettings()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, smaller);
        QFETCH(QStringList, larger);
        QFETCH(int, smallerKbps);
        QFETCH(int, largerKbps);
        QTemporaryDir dir;
        const auto render = [&](const QStringList &options, const QString &file) {
            const QString path = dir.filePath(file);
            const Run run = RunRender(QStringList{"text", "paris paris paris paris paris paris",
                                                  "--quiet", "--bits", "16", "-o", path} +
                                      options);
            return run.exitCode == 0 ? path : QString();
        };
        const QString low = render(smaller, "low-" + name);
        const QString high = render(larger, "high-" + name);
        QVERIFY(!low.isEmpty() && !high.isEmpty());
        const qint64 lowBytes = QFileInfo(low).size(), highBytes = QFileInfo(high).size();
        QVERIFY2(lowBytes < highBytes,
                 qPrintable(QString("%1 against %2 bytes").arg(lowBytes).arg(highBytes)));
        for (const auto &[path, kbps] :
             {std::pair{low, smallerKbps}, std::pair{high, largerKbps}}) {
            const SoundFileInfo info = Reopen(path);
            QVERIFY(info.opened && info.frames > 0);
            if (kbps == 0)
                continue;
            // Tags and the encoder's info frame are a few hundred bytes of many thousands.
            const double seconds = double(info.frames) / info.rateHz;
            const double measured = QFileInfo(path).size() * 8 / seconds / 1000;
            QVERIFY2(std::abs(measured - kbps) < 0.06 * kbps + 1,
                     qPrintable(QString("%1 kbit/s").arg(measured)));
        }
    }

    // The comment tag as libsndfile reads it back: the key whole where the format keeps it as
    // it is, otherwise no tag at all; the sound intact either way.
    void commentTag_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("comment");
        QTest::addColumn<bool>("kept");
        const QByteArray cyrillic = QStringLiteral("ЖЁЛТЫ  ЙЦУКЕ  №5").toUtf8();
        QTest::newRow("WAV: Cyrillic groups") << "a.wav" << cyrillic << true;
        QTest::newRow("WAV: 2045 bytes, the longest libsndfile reads back")
            << "a.wav" << QByteArray(2045, '7') << true;
        QTest::newRow("WAV: 2046 bytes, left out") << "a.wav" << QByteArray(2046, '7') << false;
        QTest::newRow("WAV: 60000 bytes, left out (libsndfile would write a chunk cut short)")
            << "a.wav" << QByteArray(60000, '7') << false;
        QTest::newRow("FLAC: Cyrillic groups") << "a.flac" << cyrillic << true;
        QTest::newRow("FLAC: 4 MB") << "a.flac" << QByteArray(4000000, '5') << true;
        QTest::newRow("FLAC: 17 MB, beyond one metadata block: left out, the sound written")
            << "a.flac" << QByteArray(17000000, '5') << false;
        QTest::newRow("Ogg Vorbis: Cyrillic groups") << "a.ogg" << cyrillic << true;
        QTest::newRow("MP3: digit and Latin groups")
            << "a.mp3" << QByteArray("12345  ABCDE  ?/,.-") << true;
        QTest::newRow("MP3: Cyrillic groups, left out (they would come back garbled)")
            << "a.mp3" << cyrillic << false;
        QTest::newRow("an empty key: no tag") << "a.flac" << QByteArray() << false;
    }
    void commentTag()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, comment);
        QFETCH(bool, kept);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        const std::string file = QFile::encodeName(path).toStdString();
        std::vector<std::int16_t> tone(4410);
        for (std::size_t k = 0; k < tone.size(); ++k)
            tone[k] = k % 44 < 22 ? 8000 : -8000;
        {
            render::SoundFile sound(file, *render::formatForPath(file), 44100);
            sound.setComment(comment.toStdString());
            sound.write(tone.data(), tone.size());
            // Too late for the formats that write their tags first.
            QVERIFY_THROWS_EXCEPTION(std::logic_error, sound.setComment("73"));
            sound.commit();
        }
        const SoundFileInfo info = Reopen(path);
        QVERIFY(info.opened);
        QCOMPARE(info.frames, std::int64_t(tone.size()));
        QCOMPARE(info.comment, kept ? QString::fromUtf8(comment) : QString());
        if (name.endsWith(".wav")) {
            QFile raw(path);
            QVERIFY(raw.open(QIODevice::ReadOnly));
            QCOMPARE(raw.readAll().contains("ICMT"), kept);
            if (kept)
                QVERIFY(info.samples == tone);
        }
    }

    // The key's tag in an MP3 file whatever LAME is told: its variable bit rate, a constant
    // one, a quality, samples resampled on the way; and no tag where there is no key.
    void mp3CommentAtEveryEncoding_data()
    {
        QTest::addColumn<int>("rateHz");
        QTest::addColumn<int>("sourceRateHz");
        QTest::addColumn<int>("bitrateKbps"); // 0: none asked for
        QTest::addColumn<double>("quality");  // below 0: none asked for
        QTest::addColumn<QByteArray>("comment");
        const QByteArray key("12345  ABCDE  73");
        QTest::newRow("variable bit rate at 44100 Hz") << 44100 << 44100 << 0 << -1.0 << key;
        QTest::newRow("16 kbit/s at 11025 Hz, the lessons' setting")
            << 11025 << 11025 << 16 << -1.0 << key;
        QTest::newRow("quality 1 at 22050 Hz") << 22050 << 22050 << 0 << 1.0 << key;
        QTest::newRow("quality 0 at 8000 Hz") << 8000 << 8000 << 0 << 0.0 << key;
        QTest::newRow("44100 Hz resampled to 11025 Hz at 16 kbit/s")
            << 11025 << 44100 << 16 << -1.0 << key;
        QTest::newRow("no key: no tag") << 11025 << 11025 << 16 << -1.0 << QByteArray();
    }
    void mp3CommentAtEveryEncoding()
    {
        QFETCH(int, rateHz);
        QFETCH(int, sourceRateHz);
        QFETCH(int, bitrateKbps);
        QFETCH(double, quality);
        QFETCH(QByteArray, comment);
        QTemporaryDir dir;
        const QString path = dir.filePath("a.mp3");
        const std::string file = QFile::encodeName(path).toStdString();
        render::Encoding encoding;
        encoding.sourceRateHz = std::uint32_t(sourceRateHz);
        if (bitrateKbps > 0)
            encoding.bitrateKbps = bitrateKbps;
        if (quality >= 0)
            encoding.quality = quality;
        std::vector<std::int16_t> tone(std::size_t(sourceRateHz) / 2);
        for (std::size_t k = 0; k < tone.size(); ++k)
            tone[k] = std::int16_t(8000 * std::sin(2 * M_PI * 700 * double(k) / sourceRateHz));
        {
            render::SoundFile sound(file, render::FileFormat::Mp3, std::uint32_t(rateHz), encoding);
            sound.setComment(comment.toStdString());
            sound.write(tone.data(), tone.size());
            sound.commit();
        }
        const SoundFileInfo info = Reopen(path);
        QVERIFY(info.opened);
        QCOMPARE(info.rateHz, rateHz);
        QVERIFY(info.frames > 0);
        QCOMPARE(info.comment, comment.isEmpty() ? QString() : QString::fromUtf8(comment));
        QFile raw(path);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        QCOMPARE(raw.read(3) == "ID3", !comment.isEmpty());
    }

    void keyText_data()
    {
        QTest::addColumn<QByteArray>("editor"); // Windows-1251, CR LF
        QTest::addColumn<QString>("key");
        QTest::newRow("groups: the blanks after the last one dropped")
            << QByteArray("\xC6\xC5\xCB\xD2\xDB  12345  ") << QStringLiteral("ЖЕЛТЫ  12345");
        QTest::newRow("a text: CR LF as LF, blank lines at the end dropped")
            << QByteArray("\xCC\xC8\xD0 \xA8\xB9\r\n73 \r\n\r\n") << QStringLiteral("МИР Ё№\n73");
        QTest::newRow("blanks before the first sign stay") << QByteArray("  ab") << "  ab";
        QTest::newRow("nothing but blanks") << QByteArray(" \r\n ") << QString();
    }
    void keyText()
    {
        QFETCH(QByteArray, editor);
        QFETCH(QString, key);
        QCOMPARE(QString::fromStdString(render::keyText(editor.toStdString())), key);
        QCOMPARE(QString::fromStdString(render::keyFileText(key.toStdString())),
                 key.isEmpty() ? QString() : key + "\n");
    }

    // The key file beside a sound file: only the name's own extension gives way.
    void keyPath()
    {
        const std::vector<std::pair<std::string, std::string>> paths{
            {"/home/a/урок.flac", "/home/a/урок.txt"},
            {"lesson.WAV", "lesson.txt"},
            {"/data/v1.2/lesson.ogg", "/data/v1.2/lesson.txt"},
            {"/data/v1.2/lesson", "/data/v1.2/lesson.txt"},
            {"a.b.mp3", "a.b.txt"}};
        for (const auto &[sound, keyFile] : paths)
            QCOMPARE(render::keyPathFor(sound), keyFile);
    }

    void renderedTextDecodes_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("dotMs");
        QTest::addColumn<QByteArray>("decoded");
        QTest::newRow("UTF-8 text, Latin letters as their Cyrillic twins, dot 60")
            << QStringList{"text", "--dot", "60",  "--intro",
                           "off",  "--end", "off", "Мир труд май 1945, sos?"}
            << 60 << QByteArray("\xCC\xC8\xD0 \xD2\xD0\xD3\xC4 \xCC\xC0\xC9 1945, \xD1\xCE\xD1?");
        QTest::newRow("square wave, ratio 4/1, sign factor 2, both signals")
            << QStringList{"text",          "--waveform", "square",   "--ratio", "4/1",
                           "--sign-factor", "2",          "--volume", "100",     "эхо 5"}
            << 30 << QByteArray("\xC6\xC6\xC6 \xDD\xD5\xCE 5 \xC0\xD0");
    }
    void renderedTextDecodes()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, dotMs);
        QFETCH(QByteArray, decoded);
        QTemporaryDir dir;
        const QString path = dir.filePath("t.wav");
        const Run run = RunRender(arguments << "-o" << path);
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.err.isEmpty());
        const SoundFileInfo info = Reopen(path);
        QVERIFY(info.opened);
        e2e::DecodedMorse morse = Decode(info.samples, 44100, dotMs);
        // The intro's three signs come as one word; the decoder sees a word gap after it.
        QCOMPARE(QByteArray::fromStdString(morse.text), decoded);
    }

    void groupsKeyAndSeed()
    {
        QTemporaryDir dir;
        const QStringList common{"groups", "--mode", "letters", "--groups", "4",     "--size", "5",
                                 "--seed", "1234",   "--intro", "off",      "--end", "off"};
        const Run first = RunRender(QStringList(common) << "-o" << dir.filePath("a.flac"));
        const Run again = RunRender(QStringList(common) << "-o" << dir.filePath("b.flac"));
        const Run other = RunRender(QStringList(common).replaceInStrings("1234", "1235")
                                    << "-o" << dir.filePath("c.flac"));
        QCOMPARE(first.exitCode, 0);
        QCOMPARE(again.out, first.out);
        QVERIFY(other.out != first.out);
        const QString key = QString::fromUtf8(first.out).trimmed();
        QCOMPARE(key.size(), 4 * 5 + 3 * 2);
        // The file says what the key says.
        const SoundFileInfo info = Reopen(dir.filePath("a.flac"));
        QVERIFY(info.opened);
        QCOMPARE(platform::fromWindows1251(Decode(info.samples, 44100, 30).text),
                 QString(key).replace(QStringLiteral("  "), QStringLiteral(" ")));
        QVERIFY(Reopen(dir.filePath("b.flac")).samples == info.samples);

        const Run latin = RunRender({"groups", "--mode", "mixed", "--latin", "--groups", "20",
                                     "--seed", "7", "-o", dir.filePath("l.wav")});
        QCOMPARE(latin.exitCode, 0);
        for (const QChar c : QString::fromUtf8(latin.out).trimmed())
            QVERIFY2(c == ' ' || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'),
                     latin.out.constData());
    }

    // A drill's material as groups: printed as the key, the same again for the same seed, and
    // what the file sounds.
    void drillGroupsKeyAndSeed_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("group"); // every group of the key matches it
        QTest::addColumn<int>("groups");    // how many; -1: more than 50
        QTest::newRow("calls, in Latin letters without --latin")
            << QStringList{"--mode", "calls", "--groups", "5"}
            << "^[A-Z0-9]{1,3}[0-9][A-Z]{1,4}(/[A-Z]+)?$" << 5;
        QTest::newRow("words") << QStringList{"--mode", "words", "--groups", "5"} << "^[А-ЯЁ]{2,8}$"
                               << 5;
        QTest::newRow("English words")
            << QStringList{"--mode", "words", "--latin", "--groups", "5"} << "^[A-Z]{2,8}$" << 5;
        QTest::newRow("abbreviations, Latin")
            << QStringList{"--mode", "abbreviations", "--latin", "--groups", "4"} << "^[A-Z0-9/?]+$"
            << 4;
        QTest::newRow("radiogram of digits: 50 groups and a header")
            << QStringList{"--mode", "radiogram", "--radiogram", "digits"} << "^[A-ZА-Я0-9/]+$"
            << -1;
        QTest::newRow("a QSO in English practice")
            << QStringList{"--mode", "qso", "--latin"} << "^[A-Z0-9/?,]+$" << -2;
    }
    void drillGroupsKeyAndSeed()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, group);
        QFETCH(int, groups);
        QTemporaryDir dir;
        const QStringList common =
            QStringList{"groups", "--seed", "4321", "--intro", "off", "--end", "off"} + options;
        const Run first = RunRender(QStringList(common) << "-o" << dir.filePath("a.wav"));
        const Run again = RunRender(QStringList(common) << "-o" << dir.filePath("b.wav"));
        const Run other = RunRender(QStringList(common).replaceInStrings("4321", "4322")
                                    << "-o" << dir.filePath("c.wav"));
        QCOMPARE(first.exitCode, 0);
        QVERIFY2(first.err.isEmpty(), first.err.constData());
        QCOMPARE(again.out, first.out);
        QVERIFY(other.out != first.out);
        const QStringList key = QString::fromUtf8(first.out).split(
            QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        if (groups >= 0)
            QCOMPARE(key.size(), groups);
        else if (groups == -1)
            QVERIFY2(key.size() > 50, first.out.constData());
        else
            QVERIFY2(key.size() > 15, first.out.constData()); // a whole exchange
        const QRegularExpression valid(group);
        for (const QString &g : key)
            QVERIFY2(valid.match(g).hasMatch(), qPrintable(g));
        // The file sounds the key's signs (a Latin letter as its Cyrillic twin).
        const SoundFileInfo info = Reopen(dir.filePath("a.wav"));
        QVERIFY(info.opened);
        std::string signs;
        for (const char c : platform::toWindows1251(key.join(' ')))
            signs += c == ' ' ? ' ' : CharSymvol(c);
        QCOMPARE(QByteArray::fromStdString(Decode(info.samples, 44100, 30).text),
                 QByteArray::fromStdString(signs));
    }

    // The items of an audio lesson: the lesson's signs and nothing else, words made of them,
    // calls; how the voice names them.
    void courseItems_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("lesson"); // 0: none
        QTest::addColumn<bool>("latin");
        QTest::addColumn<QString>("item"); // every item matches it
        QTest::addColumn<bool>("english");
        QTest::newRow("lesson 5's signs")
            << int(render::CourseKind::Signs) << 5 << false << "^[КМРСУ]$" << false;
        QTest::newRow("lesson 5's signs in Latin")
            << int(render::CourseKind::Signs) << 5 << true << "^[KMRSU]$" << true;
        QTest::newRow("words of lesson 20's signs")
            << int(render::CourseKind::Words) << 20 << false << "" << false;
        QTest::newRow("English words, no lesson")
            << int(render::CourseKind::Words) << 0 << true << "^[A-Z]{2,8}$" << true;
        QTest::newRow("calls, spoken in English")
            << int(render::CourseKind::Calls) << 0 << false
            << "^[A-Z0-9]{1,3}[0-9][A-Z]{1,4}(/[A-Z]+)?$" << true;
    }
    void courseItems()
    {
        QFETCH(int, kind);
        QFETCH(int, lesson);
        QFETCH(bool, latin);
        QFETCH(QString, item);
        QFETCH(bool, english);
        const training::material::Lists lists(QStringLiteral(TIKTON_DATA_DIR));
        render::CourseRequest request;
        request.kind = render::CourseKind(kind);
        if (lesson > 0)
            request.lesson = lesson;
        request.items = 30;
        request.latin = latin;
        request.seed = 99;
        const std::vector<render::CourseItem> items = render::courseItems(request, lists);
        QCOMPARE(int(items.size()), 30);
        const training::SignSet signs =
            lesson > 0 ? training::lessonSigns(lesson) : training::SignSet::all();
        const QRegularExpression pattern(item);
        for (std::size_t i = 0; i < items.size(); ++i) {
            const render::CourseItem &it = items[i];
            const QString sent = platform::fromWindows1251(it.sent);
            if (!item.isEmpty())
                QVERIFY2(pattern.match(sent).hasMatch(), qPrintable(sent));
            for (const char c : it.sent)
                QVERIFY2(signs.contains(CharSymvol(c)), qPrintable(sent));
            QCOMPARE(it.language == speech::Language::English, english);
            QVERIFY(!it.spoken.empty());
            if (i > 0 && request.kind == render::CourseKind::Signs)
                QVERIFY2(it.sent != items[i - 1].sent, qPrintable(sent)); // never twice in a row
        }
        // The same seed, the same lesson.
        QCOMPARE(render::courseItems(request, lists).front().sent, items.front().sent);
    }

    void courseOfNoWordsIsRefused()
    {
        const training::material::Lists lists(QStringLiteral(TIKTON_DATA_DIR));
        render::CourseRequest request;
        request.kind = render::CourseKind::Words;
        request.lesson = 2; // К and М make no word of the list
        QVERIFY_THROWS_EXCEPTION(render::CourseError, render::courseItems(request, lists));
    }

    void spokenSigns_data()
    {
        QTest::addColumn<QByteArray>("sign"); // Windows-1251
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("spoken");
        QTest::newRow("Ж") << QByteArray("\xC6") << false << "жэ";
        QTest::newRow("Й") << QByteArray("\xC9") << false << "и краткое";
        QTest::newRow("Ь") << QByteArray("\xDC") << false << "мягкий знак";
        QTest::newRow("7 in Russian") << QByteArray("7") << false << "семь";
        QTest::newRow("7 in English") << QByteArray("7") << true << "seven";
        QTest::newRow("Q") << QByteArray("Q") << true << "cue";
        QTest::newRow("W") << QByteArray("W") << true << "double you";
        QTest::newRow("/ in Russian") << QByteArray("/") << false << "дробь";
        QTest::newRow("? in English") << QByteArray("?") << true << "question mark";
    }
    void spokenSigns()
    {
        QFETCH(QByteArray, sign);
        QFETCH(bool, english);
        QFETCH(QString, spoken);
        QCOMPARE(QString::fromStdString(render::spokenSign(
                     sign.at(0), english ? speech::Language::English : speech::Language::Russian)),
                 spoken);
    }

    // A rendered lesson, heard: after each item's Morse, which decodes to the item of its key,
    // comes its answer, speech (broadband, not one tone), each between silences.
    void courseSoundsEachItemThenItsAnswer_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::newRow("lesson 10's signs, Russian answers")
            << QStringList{"--lesson", "10", "--items", "6"};
        QTest::newRow("Latin, at 16000 Hz, the Morse repeated") << QStringList{
            "--lesson", "12", "--items", "4", "--latin", "--repeat", "--rate", "16000"};
        // The separator is a sign of the table, though typed text does not play it.
        QTest::newRow("every sign, a draw with the separator")
            << QStringList{"--items", "2", "--seed", "32"};
    }
    void courseSoundsEachItemThenItsAnswer()
    {
        QFETCH(QStringList, options);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("lesson.wav"));
        const Run run = RunRender(QStringList{"course", "--dot", "60", "--pause", "1000", "--seed",
                                              "17", "--quiet", "-o", path} +
                                  options);
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.err.isEmpty(), run.err.constData());
        const QStringList key = QString::fromUtf8(run.out).split('\n', Qt::SkipEmptyParts);
        const bool repeat = options.contains(QStringLiteral("--repeat"));
        const SoundFileInfo info = Reopen(path);
        QVERIFY(info.opened);
        const std::uint32_t rate = std::uint32_t(info.rateHz);

        // The file cut at its silences of 700 ms or more (the pauses are a second; no sign gap
        // of this dot, nor a pause inside a short answer, is that long).
        std::vector<std::pair<std::size_t, std::size_t>> parts;
        const std::size_t quiet = rate * 7 / 10;
        std::size_t start = 0, lastLoud = 0;
        bool inPart = false;
        for (std::size_t i = 0; i < info.samples.size(); ++i) {
            if (std::abs(int(info.samples[i])) < 100)
                continue;
            if (inPart && i - lastLoud >= quiet) {
                parts.emplace_back(start, lastLoud + 1);
                inPart = false;
            }
            if (!inPart)
                start = i;
            inPart = true;
            lastLoud = i;
        }
        if (inPart)
            parts.emplace_back(start, lastLoud + 1);
        const std::size_t perItem = repeat ? 3 : 2;
        QCOMPARE(parts.size(), std::size_t(key.size()) * perItem);

        for (qsizetype k = 0; k < key.size(); ++k) {
            std::string signs;
            for (const char c : platform::toWindows1251(key[k]))
                signs += ItemSymvol(c);
            for (std::size_t p = 0; p < perItem; ++p) {
                const auto [from, to] = parts[std::size_t(k) * perItem + p];
                const std::vector<std::int16_t> part(info.samples.begin() + qsizetype(from),
                                                     info.samples.begin() + qsizetype(to));
                if (p == 1) {
                    // The answer: longer than a tenth of a second, its power spread wide.
                    QVERIFY2(part.size() > rate / 10, qPrintable(key[k]));
                    std::vector<float> x(part.begin(), part.end());
                    const int n = 1024;
                    std::vector<std::size_t> starts;
                    for (std::size_t at = 0; at + std::size_t(n) <= x.size(); at += std::size_t(n))
                        starts.push_back(at);
                    const spectrum::Spectrum s = spectrum::welch(x, rate, n, starts);
                    const double total = s.power(0, rate / 2.0);
                    double strongest = 0;
                    for (double f = 0; f + 50 <= rate / 2.0; f += 25)
                        strongest = std::max(strongest, s.power(f, f + 50));
                    QVERIFY2(strongest < 0.4 * total,
                             qPrintable(QStringLiteral("%1: %2 of the power in 50 Hz")
                                            .arg(key[k])
                                            .arg(strongest / total)));
                } else {
                    QCOMPARE(QByteArray::fromStdString(Decode(part, rate, 60).text),
                             QByteArray::fromStdString(signs));
                }
            }
        }
    }

    void courseBadInput_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("lesson below 2")
            << QStringList{"--lesson", "1"} << "--lesson: '1' is not a whole number from 2 to 45";
        QTest::newRow("no items") << QStringList{"--items", "0"} << "--items: '0'";
        QTest::newRow("an unknown kind") << QStringList{"--kind", "qso"} << "--kind: 'qso' is none";
        QTest::newRow("a lesson with no words")
            << QStringList{"--kind", "words", "--lesson", "2"} << "не складывается ни одно слово";
        QTest::newRow("a text is no course's") << QStringList{"hello"} << "unexpected argument";
    }
    void courseBadInput()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("no.wav"));
        const Run run = RunRender(QStringList{"course", "-o", path} + arguments);
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(QString::fromUtf8(run.err).contains(message), run.err.constData());
        QVERIFY(!QFileInfo::exists(path));
    }

    // --key: the key in a file of its own, as the trainer writes it beside a saved sound; the
    // sound file's comment tag holds it too.
    void keyFile()
    {
        QTemporaryDir dir;
        const auto read = [](const QString &path) {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
        };
        {
            // Groups: the file holds what standard output prints.
            const Run run =
                RunRender({"groups", "--mode", "letters", "--groups", "4", "--seed", "99", "-o",
                           dir.filePath("g.flac"), "--key", dir.filePath("g.key")});
            QCOMPARE(run.exitCode, 0);
            const QByteArray key = read(dir.filePath("g.key"));
            QCOMPARE(key, run.out);
            QCOMPARE(QString::fromUtf8(key).size(), 4 * 5 + 3 * 2 + 1);
            QCOMPARE(Reopen(dir.filePath("g.flac")).comment, QString::fromUtf8(key).chopped(1));
        }
        {
            // A text as the editor holds it, its line breaks as LF; nothing on standard output.
            QFile text(dir.filePath("in.txt"));
            QVERIFY(text.open(QIODevice::WriteOnly));
            text.write(QStringLiteral("Мир труд\r\n73  \r\n").toUtf8());
            text.close();
            const Run run =
                RunRender({"text", "--file", text.fileName(), "--intro", "off", "--end", "off",
                           "-o", dir.filePath("t.ogg"), "--key", dir.filePath("t.txt")});
            QCOMPARE(run.exitCode, 0);
            QVERIFY(run.out.isEmpty());
            QCOMPARE(read(dir.filePath("t.txt")), QStringLiteral("Мир труд\n73\n").toUtf8());
            QCOMPARE(Reopen(dir.filePath("t.ogg")).comment, QStringLiteral("Мир труд\n73"));
        }
        {
            // A key file that cannot be written: the sound file stays and the key is printed,
            // but the exit status says that not all was written.
            QVERIFY(QDir(dir.path()).mkdir("k.txt"));
            const QString keyPath = dir.filePath("k.txt");
            const Run run = RunRender({"groups", "--mode", "digits", "--groups", "2", "--seed", "5",
                                       "-o", dir.filePath("w.wav"), "--key", keyPath});
            QCOMPARE(run.exitCode, 1);
            QVERIFY2(run.err.startsWith("tikton-render: cannot write the key to '" +
                                        keyPath.toUtf8() + "': "),
                     run.err.constData());
            QCOMPARE(run.out.size(), 2 * 5 + 2 + 1);
            const SoundFileInfo info = Reopen(dir.filePath("w.wav"));
            QVERIFY(info.opened);
            QCOMPARE(info.comment, QString::fromUtf8(run.out.trimmed()));
            QVERIFY(QFileInfo(keyPath).isDir());
        }
    }

    void badInput_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        const auto text = [](QStringList more) { return QStringList{"text", "abc"} + more; };
        QTest::newRow("unknown option")
            << text({"--speed", "3"}) << 2 << "unknown option '--speed'";
        QTest::newRow("unknown command") << QStringList{"speak", "abc"} << 2 << "unknown command";
        QTest::newRow("dot not a number")
            << text({"--dot", "3x"}) << 2 << "--dot: '3x' is not a valid integer value";
        QTest::newRow("dot below the generator's range")
            << text({"--dot", "9"}) << 2 << "--dot: 9 is out of range (10 to 32767 ms)";
        QTest::newRow("frequency above the range")
            << text({"--frequency", "20001"}) << 2 << "--frequency: 20001 is out of range";
        QTest::newRow("volume above 100") << text({"--volume", "101"}) << 2 << "--volume: 101";
        QTest::newRow("ratio none of the four")
            << text({"--ratio", "4"}) << 2 << "--ratio: '4' is none of 3/1, 4/1, 5/1, 6/1";
        QTest::newRow("dash beyond 32767 ms")
            << text({"--dot", "6000", "--ratio", "6/1"}) << 2 << "a dash would be longer";
        QTest::newRow("waveform") << text({"--waveform", "saw"}) << 2 << "'saw' is none of";
        QTest::newRow("rate") << text({"--rate", "12000"}) << 2
                              << "--rate: '12000' is none of 8000, 11025, 16000, 22050, 24000, "
                                 "32000, 44100, 48000, 96000";
        QTest::newRow("rate not a number") << text({"--rate", "8k"}) << 2 << "'8k' is none of";
        QTest::newRow("quality above 1") << text({"--quality", "1.5", "-o", "OUT.ogg"}) << 2
                                         << "--quality: 1.5 is out of range (0 to 1)";
        QTest::newRow("quality below 0")
            << text({"--quality", "-0.1", "-o", "OUT.mp3"}) << 2 << "is out of range (0 to 1)";
        QTest::newRow("quality not a number") << text({"--quality", "0,5", "-o", "OUT.flac"}) << 2
                                              << "--quality: '0,5' is not a number";
        QTest::newRow("quality of a WAV file")
            << text({"--quality", "0.5", "-o", "OUT.wav"}) << 2
            << "--quality: WAV is not encoded and has no quality to choose";
        QTest::newRow("bit rate of an Ogg file")
            << text({"--bitrate", "64", "-o", "OUT.ogg"}) << 2
            << "--bitrate: only an MP3 file has a bit rate to choose (use --quality for Ogg";
        QTest::newRow("bit rate no MP3 at 11025 Hz has")
            << text({"--rate", "11025", "--bitrate", "12", "-o", "OUT.mp3"}) << 2
            << "--bitrate: '12' is not a bit rate of an MP3 file at 11025 Hz (8, 16, 24, 32, 40, "
               "48, 56, 64 kbit/s)";
        QTest::newRow("bit rate beyond libsndfile's scale at 11025 Hz")
            << text({"--rate", "11025", "--bitrate", "80", "-o", "OUT.mp3"}) << 2
            << "'80' is not a bit rate of an MP3 file at 11025 Hz";
        QTest::newRow("MPEG-1's highest bit rate at 22050 Hz")
            << text({"--rate", "22050", "--bitrate", "320", "-o", "OUT.mp3"}) << 2
            << "'320' is not a bit rate of an MP3 file at 22050 Hz (8, 16,";
        QTest::newRow("bit rate and quality together")
            << text({"--bitrate", "64", "--quality", "1", "-o", "OUT.mp3"}) << 2
            << "both --quality and --bitrate given";
        QTest::newRow("missing value") << QStringList{"text", "abc", "-o", "OUT.wav", "--dot"} << 2
                                       << "missing value after --dot";
        QTest::newRow("mode none of the seven")
            << QStringList{"groups", "--mode", "morse", "-o", "OUT.wav"} << 2
            << "--mode: 'morse' is none of digits, letters, mixed, calls, words";
        QTest::newRow("radiogram groups none of the three")
            << QStringList{"groups", "--mode", "radiogram", "--radiogram", "words", "-o", "OUT.wav"}
            << 2 << "--radiogram: 'words' is none of letters, digits, mixed";
        QTest::newRow("unknown extension")
            << QStringList{"text", "abc", "-o", "OUT.aiff"} << 2 << "unknown extension";
        QTest::newRow("MP3 at 96000")
            << QStringList{"text", "abc", "--rate", "96000", "-o", "OUT.mp3"} << 2
            << "MP3 holds at most 48000";
        QTest::newRow("empty text") << QStringList{"text", ""} << 2 << "the text is empty";
        QTest::newRow("no text") << QStringList{"text"} << 2 << "no text";
        QTest::newRow("text not in Windows-1251")
            << QStringList{"text", "a\u4e2d"} << 2 << "character 2 (U+4E2D) is not in Windows-1251";
        QTest::newRow("text beyond the basic plane: the character named whole")
            << QStringList{"text", "a\U0001F600b"} << 2
            << "character 2 (U+1F600) is not in Windows-1251";
        QTest::newRow("tone to a name of another format")
            << QStringList{"tone", "-o", "OUT.mp3"} << 2 << "tone writes WAV only";
        QTest::newRow("tone to a name of an unknown format")
            << QStringList{"tone", "-o", "OUT.aiff"} << 2 << "tone writes WAV only";
        QTest::newRow("groups 0") << QStringList{"groups", "--mode", "digits", "--groups", "0"} << 2
                                  << "--groups: 0 is out of range";
        QTest::newRow("seed not a number")
            << QStringList{"groups", "--mode", "digits", "--seed", "12a"} << 2
            << "--seed: '12a' is not a number";
        QTest::newRow("seed beyond 64 bits")
            << QStringList{"groups", "--mode", "digits", "--seed", "99999999999999999999"} << 2
            << "--seed: '99999999999999999999' is not a number";
        QTest::newRow("no mode") << QStringList{"groups"} << 2 << "no --mode";
        QTest::newRow("groups on text") << text({"--groups", "3"}) << 2 << "unknown option";
        QTest::newRow("key file in place of the sound file")
            << QStringList{"text", "abc", "-o", "OUT.wav", "--key", "OUT.wav"} << 2
            << "--key names the sound file";
        QTest::newRow("empty key file name") << text({"--key", ""}) << 2 << "empty key file name";
        QTest::newRow("missing folder")
            << QStringList{"text", "abc", "-o", "/nonexistent/dir/a.wav"} << 1
            << "cannot create '/nonexistent/dir/a.wav'";
    }
    void badInput()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        QTemporaryDir dir;
        if (!arguments.contains("-o"))
            arguments << "-o" << dir.filePath("out.wav");
        else
            arguments.replaceInStrings("OUT", dir.filePath("out"));
        const Run run = RunRender(arguments);
        QCOMPARE(run.exitCode, exitCode);
        const QStringList lines = QString::fromUtf8(run.err).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].startsWith("tikton-render: ") && lines[0].contains(message),
                 qPrintable(lines[0]));
        QVERIFY(run.out.isEmpty());
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{});
    }

    void badInputFiles()
    {
        QTemporaryDir dir;
        const QString out = dir.filePath("out.wav");
        const auto noOutput = [&] { return !QFile::exists(out); };
        {
            QFile cp1251(dir.filePath("cp1251.txt"));
            QVERIFY(cp1251.open(QIODevice::WriteOnly));
            cp1251.write("\xCC\xC8\xD0"); // МИР
            cp1251.close();
            const Run asUtf8 = RunRender({"text", "--file", cp1251.fileName(), "-o", out});
            QCOMPARE(asUtf8.exitCode, 2);
            QVERIFY2(asUtf8.err.contains("is not valid UTF-8 (a Windows-1251 file needs "
                                         "--encoding windows-1251)"),
                     asUtf8.err.constData());
            QVERIFY(noOutput());
            const Run declared =
                RunRender({"text", "--encoding", "windows-1251", "--file", cp1251.fileName(),
                           "--intro", "off", "--end", "off", "-o", out});
            QCOMPARE(declared.exitCode, 0);
            QCOMPARE(QByteArray::fromStdString(Decode(Reopen(out).samples, 44100, 30).text),
                     QByteArray("\xCC\xC8\xD0"));
            QFile::remove(out);
        }
        {
            // The text on standard input.
            QProcess process;
            process.start(QStringLiteral(TIKTON_RENDER),
                          {"text", "--file", "-", "--intro", "off", "--end", "off", "-o", out});
            process.write("73 \xd1\x8d\xd1\x85\xd0\xbe"); // "73 эхо" in UTF-8
            process.closeWriteChannel();
            QVERIFY(process.waitForFinished(60000));
            QCOMPARE(process.exitCode(), 0);
            QCOMPARE(QByteArray::fromStdString(Decode(Reopen(out).samples, 44100, 30).text),
                     QByteArray("73 \xDD\xD5\xCE"));
            QFile::remove(out);
        }
        {
            // 100 MB: beyond what the editor holds; refused before anything is rendered.
            QFile huge(dir.filePath("huge.txt"));
            QVERIFY(huge.open(QIODevice::WriteOnly));
            QVERIFY(huge.resize(100 * 1000 * 1000));
            huge.close();
            const Run run = RunRender({"text", "--file", huge.fileName(), "-o", out});
            QCOMPARE(run.exitCode, 2);
            QVERIFY2(run.err.contains("is larger than the editor holds"), run.err.constData());
            QVERIFY(noOutput());
            QFile::remove(huge.fileName());
        }
        {
            const Run run = RunRender({"text", "--file", dir.filePath("none.txt"), "-o", out});
            QCOMPARE(run.exitCode, 2);
            QVERIFY2(run.err.contains("--file: cannot read"), run.err.constData());
        }
        {
            // A settings file whose ratio key is missing loads "4", as the program loads it.
            QFile ini(dir.filePath("Morse.ini"));
            QVERIFY(ini.open(QIODevice::WriteOnly));
            ini.write("[Config]\r\nLong=60\r\nfreg=700\r\n");
            ini.close();
            const Run run = RunRender({"text", "--settings", ini.fileName(), "abc", "-o", out});
            QCOMPARE(run.exitCode, 2);
            QVERIFY2(
                run.err.contains("time_znak in " + ini.fileName().toUtf8() + ": 4") ||
                    run.err.contains("tire/tck in " + ini.fileName().toUtf8() + ": '4' is none of"),
                run.err.constData());
            ini.open(QIODevice::WriteOnly);
            ini.write("[Config]\r\nLong=60\r\nfreg=700\r\ntime_znak=1\r\ntime_slow=1\r\n"
                      "tire/tck=3/1\r\ngroup=10\r\nzn_group=5\r\n");
            ini.close();
            const Run good = RunRender({"text", "--settings", ini.fileName(), "--intro", "off",
                                        "--end", "off", "ee", "-o", out});
            QCOMPARE(good.exitCode, 0);
            const SoundFileInfo info = Reopen(out);
            const e2e::DecodedMorse morse = Decode(info.samples, 44100, 60);
            QCOMPARE(morse.dotsMs.size(), std::size_t(2));
            QVERIFY2(std::abs(morse.dotsMs[0] - 60.0) < 0.5,
                     qPrintable(QString::number(morse.dotsMs[0])));
            std::vector<std::int16_t> samples = info.samples;
            const auto tones = e2e::findTones(samples, 44100);
            QVERIFY(std::abs(e2e::frequencyHz(samples, 44100, tones.at(0)) - 700.0) < 2.0);
            QFile::remove(out);
        }
    }

    // The standard input as the text: one that cannot be read is told with the system's error,
    // one that holds nothing as empty.
    void standardInputText_data()
    {
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QString>("message");
        QTest::newRow("closed") << true
                                << "tikton-render: --file: cannot read the standard input: " +
                                       QString::fromUtf8(std::strerror(EBADF));
        QTest::newRow("empty") << false << "tikton-render: the standard input is empty";
    }
    void standardInputText()
    {
        QFETCH(bool, closed);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QProcess process;
        if (closed)
            process.setChildProcessModifier([] { ::close(0); });
        process.start(QStringLiteral(TIKTON_RENDER),
                      {"text", "--file", "-", "-o", dir.filePath("out.wav")});
        QVERIFY(process.waitForStarted());
        process.closeWriteChannel();
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), 2);
        QCOMPARE(QString::fromUtf8(process.readAllStandardError()), message + "\n");
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{});
    }

    // A text takes from a settings file only the keys a text is sent by: the group keys may be
    // anything there, and are checked for groups alone.
    void settingsGroupKeysForGroupsOnly()
    {
        QTemporaryDir dir;
        QFile ini(dir.filePath("Morse.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Config]\r\nLong=30\r\nfreg=1000\r\ntime_znak=1\r\ntime_slow=1\r\n"
                  "tire/tck=3/1\r\ngroup=0\r\nzn_group=x\r\n");
        ini.close();
        const QString out = dir.filePath("out.wav");
        const Run text = RunRender({"text", "--settings", ini.fileName(), "--intro", "off", "--end",
                                    "off", "ee", "-o", out});
        QCOMPARE(text.exitCode, 0);
        QVERIFY2(text.err.isEmpty(), text.err.constData());
        QCOMPARE(QByteArray::fromStdString(Decode(Reopen(out).samples, 44100, 30).text),
                 QByteArray("\xC5\xC5")); // ЕЕ, as a Latin e sounds
        const Run groups = RunRender({"groups", "--settings", ini.fileName(), "--mode", "digits",
                                      "-o", dir.filePath("groups.wav")});
        QCOMPARE(groups.exitCode, 2);
        QCOMPARE(groups.err, "tikton-render: group in " + ini.fileName().toUtf8() +
                                 ": 0 is out of range (1 to 1000000000)\n");
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), (QStringList{"Morse.ini", "out.wav"}));
    }

    // The rhythm options, on the command line and in a settings file's [Training] section
    // (FILE in a message stands for its path): a bad value is one error line and exit status 2,
    // with nothing written; an edge longer than half the dot is cut with a warning line.
    void rhythmOptions_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QByteArray>("training"); // null: no --settings
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("line"); // the one line on standard error; empty: none
        // Of a file written: the dot at half amplitude, and the whole tone with its edges: the
        // dot and one raised-cosine ramp (the ramps' halves at either end).
        QTest::addColumn<double>("dotMs");
        QTest::addColumn<double>("toneMs");
        const auto refused = [](const char *name, const QStringList &options,
                                const QByteArray &training, const QString &line) {
            QTest::newRow(name) << options << training << 2 << "tikton-render: " + line << 0.0
                                << 0.0;
        };
        const auto written =
            [](const char *name, const QStringList &options, const QByteArray &training,
               const QString &warning, double dotMs, double toneMs) {
                QTest::newRow(name)
                    << options << training << 0
                    << (warning.isEmpty() ? warning : "tikton-render: warning: " + warning) << dotMs
                    << toneMs;
            };
        const QByteArray none;
        refused("--wpm 0", {"--wpm", "0"}, none, "--wpm: 0 is out of range (1 to 120 WPM)");
        refused("--wpm -3", {"--wpm", "-3"}, none, "--wpm: '-3' is not a number");
        refused("--wpm 1000", {"--wpm", "1000"}, none,
                "--wpm: 1000 is out of range (1 to 120 WPM)");
        refused("--wpm abc", {"--wpm", "abc"}, none, "--wpm: 'abc' is not a number");
        refused("--wpm 0.9", {"--wpm", "0.9"}, none, "--wpm: 0.9 is out of range (1 to 120 WPM)");
        refused("--wpm with --dot", {"--dot", "60", "--wpm", "20"}, none,
                "both --wpm and --dot given; the speed sets the dot");
        written("--wpm 120: a 10 ms dot", {"--wpm", "120"}, none, "", 10, 10);
        written("--wpm 1: a 1200 ms dot", {"--wpm", "1"}, none, "", 1200, 1200);
        written("--wpm 17,5 with --effective-wpm 7.5: decimals, a 69 ms dot",
                {"--wpm", "17,5", "--effective-wpm", "7.5"}, none, "", 69, 69);
        refused("--effective-wpm 0.5", {"--effective-wpm", "0.5"}, none,
                "--effective-wpm: 0.5 is out of range (0 for off, or 1 to 60 WPM)");
        refused("--effective-wpm 61", {"--effective-wpm", "61"}, none,
                "--effective-wpm: 61 is out of range (0 for off, or 1 to 60 WPM)");
        refused("--effective-wpm x", {"--effective-wpm", "x"}, none,
                "--effective-wpm: 'x' is not a number");
        written("--effective-wpm 60 above the signs' 40 WPM: nothing to stretch",
                {"--effective-wpm", "60"}, none, "", 30, 30);
        refused("--edge 25", {"--edge", "25"}, none, "--edge: 25 is out of range (0 to 20 ms)");
        refused("--edge 2.5", {"--edge", "2.5"}, none,
                "--edge: '2.5' is not a whole number of milliseconds");
        refused("--edge -1", {"--edge", "-1"}, none, "--edge: '-1' is not a number");
        refused("--spacing foo", {"--spacing", "foo"}, none,
                "--spacing: 'foo' is none of itu, program");
        written("--edge 20 at a 30 ms dot: cut to 15 ms", {"--edge", "20"}, none,
                "--edge: an edge of 20 ms is longer than half the dot of 30 ms; the tones' edges "
                "are 15 ms",
                30, 30 + sound::rampMs(15));
        written("--edge 6 at 120 WPM, a 10 ms dot: cut to 5 ms", {"--wpm", "120", "--edge", "6"},
                none,
                "--edge: an edge of 6 ms is longer than half the dot of 10 ms; the tones' edges "
                "are 5 ms",
                10, 10 + sound::rampMs(5));
        written("--edge 13 at a 25 ms dot: cut to 12 ms, whole ms", {"--dot", "25", "--edge", "13"},
                none,
                "--edge: an edge of 13 ms is longer than half the dot of 25 ms; the tones' edges "
                "are 12 ms",
                25, 25 + sound::rampMs(12));
        written("--edge 15 at a 30 ms dot: half the dot, no warning", {"--edge", "15"}, none, "",
                30, 30 + sound::rampMs(15));

        refused("file: effective not a number", {}, "effective=abc\r\n",
                "effective in FILE: 'abc' is not a number");
        refused("file: effective out of range", {}, "effective=0.5\r\n",
                "effective in FILE: 0.5 is out of range (0 for off, or 1 to 60 WPM)");
        refused("file: edge out of range", {}, "edge=30\r\n",
                "edge in FILE: 30 is out of range (0 to 20 ms)");
        written("file: an edge longer than half the dot, cut with a warning naming the key", {},
                "edge=20\r\n",
                "edge in FILE: an edge of 20 ms is longer than half the dot of 30 ms; the tones' "
                "edges are 15 ms",
                30, 30 + sound::rampMs(15));
        written("file: a spacing of another name is the program's own, empty numbers are off", {},
                "spacing=foo\r\neffective=\r\nedge=\r\n", "", 30, 30);
        written("file: every key good", {}, "spacing=itu\r\neffective=12,5\r\nedge=5\r\n", "", 30,
                30 + sound::rampMs(5));
        written("command line over the file: effective", {"--effective-wpm", "10"},
                "effective=abc\r\n", "", 30, 30);
        written("command line over the file: edge", {"--edge", "4"}, "edge=30\r\n", "", 30,
                30 + sound::rampMs(4));
        refused("command line over the file: a bad --spacing refused", {"--spacing", "foo"},
                "spacing=itu\r\n", "--spacing: 'foo' is none of itu, program");
        written("--wpm over the file's dot of 30 ms", {"--wpm", "20"}, "edge=0\r\n", "", 60, 60);
    }
    void rhythmOptions()
    {
        QFETCH(QStringList, options);
        QFETCH(QByteArray, training);
        QFETCH(int, exitCode);
        QFETCH(QString, line);
        QFETCH(double, dotMs);
        QFETCH(double, toneMs);
        QTemporaryDir dir;
        const QString out = dir.filePath("out.wav");
        QStringList arguments{"text",    "ee",     "--intro", "off",        "--end", "off",
                              "--quiet", "--bits", "16",      "--waveform", "square"};
        arguments << options << "-o" << out;
        if (!training.isNull()) {
            const QString ini = dir.filePath("Morse.ini");
            QVERIFY(WriteFile(ini, MorseIni(training)));
            arguments << "--settings" << ini;
            line.replace("FILE", ini);
        }
        const Run run = RunRender(arguments);
        QCOMPARE(run.exitCode, exitCode);
        QCOMPARE(QString::fromUtf8(run.err), line.isEmpty() ? QString() : line + "\n");
        QCOMPARE(QFile::exists(out), exitCode == 0);
        if (exitCode != 0)
            return;
        const std::vector<std::int16_t> samples = Reopen(out).samples;
        const std::vector<Mark> dots = TonesAt(samples, 0.5);
        const std::vector<Mark> whole = TonesAt(samples, 0);
        QCOMPARE(dots.size(), std::size_t(2));
        QCOMPARE(whole.size(), std::size_t(2));
        QVERIFY2(std::abs(double(dots[0].offset - dots[0].onset) - dotMs * 44.1) <= 2,
                 qPrintable(QString::number(double(dots[0].offset - dots[0].onset) / 44.1)));
        // The ramps' first and last few samples (up to eight at a 15 ms edge) round to silence.
        QVERIFY2(std::abs(double(whole[0].offset - whole[0].onset) - toneMs * 44.1) <= 16,
                 qPrintable(QString::number(double(whole[0].offset - whole[0].onset) / 44.1)));
    }

    // The rhythm in the samples of rendered files: every tone's length and every gap, measured
    // at half amplitude (square waves, whose samples show the edges' gain at once), against the
    // lengths worked out by hand, to two samples.
    //
    // The dot is round(1200 / WPM) ms: 60 at 20 WPM, 48 at 25, 67 at 18. The international
    // gaps under Farnsworth spacing are Bloom's: ta = (60 c - 37.2 s) / (s c) seconds for a
    // character speed c and an effective speed s, a sign gap 3 ta / 19, a word gap 7 ta / 19.
    //   20/10: ta = 4.14 s, sign 653.68 ms, word 1525.26 ms
    //   25/5:  ta = 10.512 s, sign 1659.79 ms, word 3872.84 ms
    // The program's own spacing (4 dots between signs, 10 between words, 57 to a PARIS word)
    // takes the same shares of what a PARIS word lacks of 60000 / s ms:
    //   20/10: 6000 - 57 x 60 = 2580 ms, sign 240 + 3 x 2580 / 19 = 647.37, word 600 + 7 x 2580
    //          / 19 = 1550.53
    //   25/5:  12000 - 57 x 48 = 9264 ms, sign 192 + 1462.74 = 1654.74, word 480 + 3413.05 =
    //          3893.05
    // At 18/18 the dot of 67 ms makes the signs slower than 18 WPM (a PARIS word of 50 dots is
    // 3350 ms, not 3333.33): nothing is stretched. Edges leave every length as it is at half
    // amplitude. A group render has the intro, two pauses after it, and three before the end.
    void rhythmInTheSamples_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<double>("dotMs");
        QTest::addColumn<double>("signGapMs");
        QTest::addColumn<double>("wordGapMs");
        QTest::addColumn<double>("parisMs"); // a PARIS word of the text, onset to onset
        const QStringList itu{"--spacing", "itu"};
        QTest::newRow("program spacing, 20 WPM: PARIS 57 dots")
            << "text" << QStringList{"--wpm", "20"} << 60.0 << 240.0 << 600.0 << 3420.0;
        QTest::newRow("international spacing, 20 WPM: PARIS 50 dots")
            << "text" << itu + QStringList{"--wpm", "20"} << 60.0 << 180.0 << 420.0 << 3000.0;
        QTest::newRow("program spacing, Farnsworth 20/10")
            << "text" << QStringList{"--wpm", "20", "--effective-wpm", "10"} << 60.0 << 647.37
            << 1550.53 << 6000.0;
        QTest::newRow("international spacing, Farnsworth 20/10")
            << "text" << itu + QStringList{"--wpm", "20", "--effective-wpm", "10"} << 60.0 << 653.68
            << 1525.26 << 6000.0;
        QTest::newRow("program spacing, Farnsworth 25/5")
            << "text" << QStringList{"--wpm", "25", "--effective-wpm", "5"} << 48.0 << 1654.74
            << 3893.05 << 12000.0;
        QTest::newRow("international spacing, Farnsworth 25/5")
            << "text" << itu + QStringList{"--wpm", "25", "--effective-wpm", "5"} << 48.0 << 1659.79
            << 3872.84 << 12000.0;
        QTest::newRow("program spacing, 18/18: nothing stretched")
            << "text" << QStringList{"--wpm", "18", "--effective-wpm", "18"} << 67.0 << 268.0
            << 670.0 << 57 * 67.0;
        QTest::newRow("international spacing, 18/18: nothing stretched")
            << "text" << itu + QStringList{"--wpm", "18", "--effective-wpm", "18"} << 67.0 << 201.0
            << 469.0 << 50 * 67.0;
        QTest::newRow("international spacing, Farnsworth 20/10, 5 ms edges")
            << "text" << itu + QStringList{"--wpm", "20", "--effective-wpm", "10", "--edge", "5"}
            << 60.0 << 653.68 << 1525.26 << 6000.0;
        QTest::newRow("program spacing, Farnsworth 25/5, 20 ms edges")
            << "text" << QStringList{"--wpm", "25", "--effective-wpm", "5", "--edge", "20"} << 48.0
            << 1654.74 << 3893.05 << 12000.0;
        QTest::newRow("program spacing, 20 WPM, 2 ms edges")
            << "text" << QStringList{"--wpm", "20", "--edge", "2"} << 60.0 << 240.0 << 600.0
            << 3420.0;
        QTest::newRow("international spacing, 18/18, 10 ms edges")
            << "text" << itu + QStringList{"--wpm", "18", "--effective-wpm", "18", "--edge", "10"}
            << 67.0 << 201.0 << 469.0 << 50 * 67.0;
        QTest::newRow("letter groups, international spacing, Farnsworth 20/10, 5 ms edges")
            << "groups" << itu + QStringList{"--wpm", "20", "--effective-wpm", "10", "--edge", "5"}
            << 60.0 << 653.68 << 1525.26 << 0.0;
        QTest::newRow("letter groups, program spacing, Farnsworth 25/5")
            << "groups" << QStringList{"--wpm", "25", "--effective-wpm", "5"} << 48.0 << 1654.74
            << 3893.05 << 0.0;
        QTest::newRow("letter groups, international spacing, 18 WPM")
            << "groups" << itu + QStringList{"--wpm", "18"} << 67.0 << 201.0 << 469.0 << 0.0;
    }
    void rhythmInTheSamples()
    {
        QFETCH(QString, command);
        QFETCH(QStringList, options);
        QFETCH(double, dotMs);
        QFETCH(double, signGapMs);
        QFETCH(double, wordGapMs);
        QFETCH(double, parisMs);
        QTemporaryDir dir;
        const QString out = dir.filePath("rhythm.wav");
        const bool groups = command == "groups";
        QStringList arguments{command};
        if (groups)
            arguments << "--mode"
                      << "letters"
                      << "--groups"
                      << "3"
                      << "--size"
                      << "4"
                      << "--seed"
                      << "11"
                      << "--intro"
                      << "on"
                      << "--end"
                      << "on";
        else
            arguments << "PARIS PARIS"
                      << "--intro"
                      << "off"
                      << "--end"
                      << "off";
        arguments << options << "--waveform"
                  << "square"
                  << "--bits"
                  << "16"
                  << "--quiet"
                  << "-o" << out;
        const Run run = RunRender(arguments);
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.err.isEmpty(), run.err.constData());
        const std::string sent =
            groups ? platform::toWindows1251(QString::fromUtf8(run.out.trimmed())) : "PARIS PARIS";
        const std::vector<SentSign> signs = SentSigns(sent, groups, groups, groups);
        const std::vector<Mark> tones = TonesAt(Reopen(out).samples, 0.5);
        const QStringList off =
            RhythmMismatches(tones, signs, {dotMs, signGapMs, wordGapMs}, 44100);
        QVERIFY2(off.isEmpty(), qPrintable(off.join('\n')));
        if (parisMs > 0) {
            // Onset to onset; each tone's image is whole samples, cut from its length in ms,
            // so each of the word's 14 tones may lose up to a sample.
            const double measured = double(tones.at(14).onset - tones.at(0).onset);
            QVERIFY2(std::abs(measured - parisMs * 44.1) <= 15,
                     qPrintable(QString::number(measured / 44.1, 'f', 3)));
        }
    }

    // With the rhythm options at their defaults, or saying what the defaults say, a render is
    // the same to the byte; so it is where the options lead the same rhythm another way, or a
    // settings file gives what the command line gives. INI stands for the settings file.
    void rhythmDefaultsRenderTheSameBytes_data()
    {
        QTest::addColumn<QStringList>("first");
        QTest::addColumn<QStringList>("second");
        QTest::addColumn<QByteArray>("training"); // the settings file's [Training] lines
        const QStringList settings{"--settings", "INI"};
        QTest::newRow("the defaults said")
            << QStringList{}
            << QStringList{"--spacing", "program", "--effective-wpm", "0", "--edge", "0"}
            << QByteArray();
        QTest::newRow("--wpm 25 is --dot 48")
            << QStringList{"--dot", "48"} << QStringList{"--wpm", "25"} << QByteArray();
        QTest::newRow("--wpm 18 is --dot 67, rounded")
            << QStringList{"--dot", "67"} << QStringList{"--wpm", "18"} << QByteArray();
        QTest::newRow("Farnsworth at the signs' own speed stretches nothing")
            << QStringList{"--dot", "60"} << QStringList{"--wpm", "20", "--effective-wpm", "20"}
            << QByteArray();
        QTest::newRow("Farnsworth above the signs' speed stretches nothing")
            << QStringList{"--spacing", "itu"}
            << QStringList{"--spacing", "itu", "--effective-wpm", "45"} << QByteArray();
        QTest::newRow("a settings file's defaults")
            << QStringList{} << settings
            << QByteArray("spacing=program\r\neffective=0\r\nedge=0\r\n");
        QTest::newRow("a settings file's rhythm is the command line's")
            << QStringList{"--spacing", "itu", "--effective-wpm", "12.5", "--edge", "4"} << settings
            << QByteArray("spacing=itu\r\neffective=12,5\r\nedge=4\r\n");
        QTest::newRow("the command line's defaults over a settings file's rhythm")
            << QStringList{}
            << settings + QStringList{"--spacing", "program", "--effective-wpm", "0", "--edge", "0"}
            << QByteArray("spacing=itu\r\neffective=12\r\nedge=4\r\n");
        QTest::newRow("--wpm over a settings file's dot")
            << QStringList{"--dot", "48"} << settings + QStringList{"--wpm", "25"}
            << QByteArray("edge=0\r\n");
    }
    void rhythmDefaultsRenderTheSameBytes()
    {
        QFETCH(QStringList, first);
        QFETCH(QStringList, second);
        QFETCH(QByteArray, training);
        QTemporaryDir dir;
        const QString ini = dir.filePath("Morse.ini");
        QVERIFY(WriteFile(ini, MorseIni(training)));
        for (const QString command : {"text", "groups"}) {
            QByteArray files[2];
            for (int i = 0; i < 2; ++i) {
                QStringList options = i == 0 ? first : second;
                if (command == "groups")
                    options << "--seed"
                            << "5";
                const QString out = dir.filePath(QStringLiteral("%1.wav").arg(i));
                const Run run = RenderShort(command, options, ini, out);
                QCOMPARE(run.exitCode, 0);
                QVERIFY2(run.err.isEmpty(), run.err.constData());
                files[i] = ReadBytes(out);
            }
            QVERIFY(files[0].size() > 100000);
            QVERIFY2(files[0] == files[1], qPrintable(command));
        }
    }

    // The band options, on the command line and in a settings file's [Band] section (FILE in a
    // line stands for its path). A value that is no number is one error line and exit status
    // 2, nothing written; one beyond its range is taken at the nearest end with a warning
    // line, and the file is the one that the value taken gives to the byte; so is one where
    // the options or the file say the same another way. A band that does not fit around the
    // tone is said. While the conditions are off the file is the one without them to the byte;
    // on, it is another.
    void bandOptions_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QByteArray>("band"); // the [Band] lines; null: no --settings
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("lines"); // on standard error, after "tikton-render: "
        QTest::addColumn<bool>("on");
        QTest::addColumn<bool>("compared");
        QTest::addColumn<QStringList>("same"); // options that render the same bytes
        const auto refused = [](const char *name, const QStringList &options,
                                const QByteArray &band, const QString &line) {
            QTest::newRow(name) << options << band << 2 << QStringList{line} << false << false
                                << QStringList{};
        };
        const auto written = [](const char *name, const QStringList &options,
                                const QByteArray &band, const QStringList &warnings, bool on,
                                const QStringList &same) {
            QStringList lines;
            for (const QString &warning : warnings)
                lines << "warning: " + warning;
            QTest::newRow(name) << options << band << 0 << lines << on << true << same;
        };
        const auto said = [](const char *name, const QStringList &options, const QString &warning) {
            QTest::newRow(name) << options << QByteArray() << 0
                                << QStringList{"warning: " + warning} << true << false
                                << QStringList{};
        };
        const QByteArray none;
        const QStringList plain; // no band option: no conditions
        refused("--snr abc", {"--snr", "abc"}, none, "--snr: 'abc' is not a number");
        refused("--snr empty", {"--snr", ""}, none, "--snr: '' is not a number");
        refused("--snr 10dB", {"--snr", "10dB"}, none, "--snr: '10dB' is not a number");
        refused("--bandwidth 1e3", {"--bandwidth", "1e3"}, none,
                "--bandwidth: '1e3' is not a number");
        refused("--qsb 20,x", {"--qsb", "20,x"}, none, "--qsb rate: 'x' is not a number");
        refused("--qsb ,6", {"--qsb", ",6"}, none, "--qsb depth: '' is not a number");
        refused("--qsb 10,6,2", {"--qsb", "10,6,2"}, none,
                "--qsb: '10,6,2' is neither DEPTH nor DEPTH,RATE");
        refused("--qrm 2.5", {"--qrm", "2.5"}, none,
                "--qrm: '2.5' is not a whole number of stations");
        refused("--qrn -", {"--qrn", "-"}, none, "--qrn: '-' is not a number");
        refused("file: snr not a number", {}, "on=1\r\nsnr=x\r\n",
                "snr in FILE: 'x' is not a number");
        refused("file: on neither 1 nor 0", {}, "on=yes\r\n",
                "on in FILE: 'yes' is neither 1 nor 0");
        refused("file: a band option takes the file's other keys, a bad one too", {"--qrn", "30"},
                "on=0\r\nqrm=many\r\n", "qrm in FILE: 'many' is not a number");

        written("--snr 0: the other settings at their defaults", {"--snr", "0"}, none, {}, true,
                {"--snr", "0", "--bandwidth", "500", "--qsb", "0,6", "--qrm", "0", "--qrn", "0"});
        written("--qrm 2 alone: at +10 dB", {"--qrm", "2"}, none, {}, true,
                {"--snr", "10", "--qrm", "2"});
        written("--bandwidth 500 alone turns the conditions on at +10 dB", {"--bandwidth", "500"},
                none, {}, true, {"--snr", "10"});
        written("--qsb 20: six fades a minute", {"--qsb", "20"}, none, {}, true, {"--qsb", "20,6"});
        written("--snr +5.5 is --snr 5,5", {"--snr", "+5.5"}, none, {}, true, {"--snr", "5,5"});
        written("--snr 45: 30 dB", {"--snr", "45"}, none,
                {"--snr 45 is out of range (-20 to 30 dB): 30 dB used"}, true, {"--snr", "30"});
        written("--snr=-25: -20 dB", {"--snr=-25"}, none,
                {"--snr -25 is out of range (-20 to 30 dB): -20 dB used"}, true, {"--snr", "-20"});
        written("--bandwidth 50: 100 Hz", {"--bandwidth", "50"}, none,
                {"--bandwidth 50 is out of range (100 to 3000 Hz): 100 Hz used"}, true,
                {"--bandwidth", "100"});
        written("--bandwidth 5000 around 2000 Hz: 3000 Hz",
                {"--frequency", "2000", "--bandwidth", "5000"}, none,
                {"--bandwidth 5000 is out of range (100 to 3000 Hz): 3000 Hz used"}, true,
                {"--frequency", "2000", "--bandwidth", "3000"});
        written("--qsb 40,90: 30 dB, 60 a minute", {"--qsb", "40,90"}, none,
                {"--qsb depth 40 is out of range (0 to 30 dB): 30 dB used",
                 "--qsb rate 90 is out of range (0 to 60 fades a minute): 60 fades a minute used"},
                true, {"--qsb", "30,60"});
        written("--qsb -5,-1: no fading", {"--qsb", "-5,-1"}, none,
                {"--qsb depth -5 is out of range (0 to 30 dB): 0 dB used",
                 "--qsb rate -1 is out of range (0 to 60 fades a minute): 0 fades a minute used"},
                true, {"--snr", "10"});
        written("--qrm 9: 5 stations", {"--qrm", "9"}, none,
                {"--qrm 9 is out of range (0 to 5 stations): 5 stations used"}, true,
                {"--qrm", "5"});
        written("--qrm -1: none", {"--qrm", "-1"}, none,
                {"--qrm -1 is out of range (0 to 5 stations): 0 stations used"}, true,
                {"--snr", "10"});
        written("--qrn 1000: 600 a minute", {"--qrn", "1000"}, none,
                {"--qrn 1000 is out of range (0 to 600 crashes a minute): 600 crashes a minute "
                 "used"},
                true, {"--qrn", "600"});
        said("a tone of 20000 Hz at 44100: the band below it",
             {"--frequency", "20000", "--snr", "0"},
             "a band of 500 Hz centred on the tone of 20000 Hz does not fit at 44100 samples per "
             "second; the receiver's band is 19750 to 19845 Hz");
        said("a tone of 100 Hz: the band from 20 Hz", {"--frequency", "100", "--snr", "0"},
             "a band of 500 Hz centred on the tone of 100 Hz does not fit at 44100 samples per "
             "second; the receiver's band is 20 to 350 Hz");
        written("a tone of 20000 Hz at 96000: the band around it",
                {"--frequency", "20000", "--rate", "96000", "--snr", "0"}, none, {}, true,
                {"--frequency", "20000", "--rate", "96000", "--snr", "0", "--bandwidth", "500"});

        written(
            "file: on=1 and every key", {},
            "on=1\r\nsnr=0\r\nbandwidth=300\r\nqsb_depth=20\r\nqsb_rate=12\r\nqrm=2\r\n"
            "qrn=60\r\n",
            {}, true,
            {"--snr", "0", "--bandwidth", "300", "--qsb", "20,12", "--qrm", "2", "--qrn", "60"});
        written("file: on=0, the other keys not used", {}, "on=0\r\nsnr=0\r\nqrm=5\r\nqrn=600\r\n",
                {}, false, plain);
        written("file: no on key, off", {}, "snr=0\r\nqrm=5\r\n", {}, false, plain);
        written("file: on=0, a bad key not read", {}, "on=0\r\nsnr=x\r\n", {}, false, plain);
        written("file: on=1 and empty keys, the defaults", {}, "on=1\r\nsnr=\r\nqrm=\r\n", {}, true,
                {"--snr", "10"});
        written("file: a decimal comma", {}, "on=1\r\nqsb_depth=12,5\r\n", {}, true,
                {"--qsb", "12.5"});
        written("file: snr 45, the warning naming the key", {}, "on=1\r\nsnr=45\r\n",
                {"snr in FILE: 45 is out of range (-20 to 30 dB): 30 dB used"}, true,
                {"--snr", "30"});
        written("file: qrn -3 and bandwidth 9000, a band that does not fit around 1000 Hz", {},
                "on=1\r\nqrn=-3\r\nbandwidth=9000\r\n",
                {"bandwidth in FILE: 9000 is out of range (100 to 3000 Hz): 3000 Hz used",
                 "qrn in FILE: -3 is out of range (0 to 600 crashes a minute): 0 crashes a minute "
                 "used",
                 "a band of 3000 Hz centred on the tone of 1000 Hz does not fit at 44100 samples "
                 "per second; the receiver's band is 20 to 2500 Hz"},
                true, {"--bandwidth", "3000"});
        written("command line over the file: --snr", {"--snr", "0"}, "on=1\r\nsnr=5\r\n", {}, true,
                {"--snr", "0"});
        written("command line over the file: a bad key given again", {"--snr", "0"},
                "on=1\r\nsnr=x\r\n", {}, true, {"--snr", "0"});
        written("command line turns on a file's conditions, with its keys", {"--qrn", "30"},
                "on=0\r\nsnr=0\r\nqrm=1\r\n", {}, true,
                {"--snr", "0", "--qrm", "1", "--qrn", "30"});
        written("command line's --qsb depth over the file's, its rate kept", {"--qsb", "20"},
                "on=1\r\nqsb_depth=5\r\nqsb_rate=30\r\n", {}, true, {"--qsb", "20,30"});
    }
    void bandOptions()
    {
        QFETCH(QStringList, options);
        QFETCH(QByteArray, band);
        QFETCH(int, exitCode);
        QFETCH(QStringList, lines);
        QFETCH(bool, on);
        QFETCH(bool, compared);
        QFETCH(QStringList, same);
        QTemporaryDir dir;
        const QStringList common{"text",   "e e", "--intro", "off", "--end",  "off",
                                 "--bits", "16",  "--seed",  "7",   "--quiet"};
        const QString out = dir.filePath("out.wav");
        QStringList arguments = common + options;
        if (!band.isNull()) {
            const QString ini = dir.filePath("Morse.ini");
            QVERIFY(WriteFile(ini, BandIni(band)));
            arguments << "--settings" << ini;
            lines.replaceInStrings("FILE", ini);
        }
        const Run run = RunRender(arguments << "-o" << out);
        QCOMPARE(run.exitCode, exitCode);
        QString said;
        for (const QString &line : lines)
            said += "tikton-render: " + line + "\n";
        QCOMPARE(QString::fromUtf8(run.err), said);
        QCOMPARE(QFile::exists(out), exitCode == 0);
        if (exitCode != 0)
            return;
        const QByteArray file = ReadBytes(out);
        const auto rendered = [&](const QStringList &with, const QString &name) {
            const Run other = RunRender(common + with + QStringList{"-o", dir.filePath(name)});
            return other.exitCode == 0 ? ReadBytes(dir.filePath(name)) : QByteArray();
        };
        const QByteArray plain = rendered(WithoutBand(options), "plain.wav");
        QVERIFY(plain.size() > 1000);
        QCOMPARE(file == plain, !on);
        if (compared)
            QVERIFY(file == rendered(same, "same.wav"));
    }

    // The conditions are drawn from the seed: the same file for the same seed, another for
    // another seed, and without one, from the time of day, another each time. Without
    // conditions a render is what it was to the byte, given a seed or a [Band] section that is
    // off.
    void bandSeedRepeats_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("first");
        QTest::addColumn<QStringList>("second");
        QTest::addColumn<QByteArray>("band"); // the [Band] lines of INI
        QTest::addColumn<bool>("same");
        const QStringList all{"--snr", "0", "--qsb", "20,6", "--qrm", "5", "--qrn", "60"};
        const QStringList seed5{"--seed", "5"}, seed6{"--seed", "6"};
        const QStringList settings{"--settings", "INI"};
        const QByteArray off = "on=0\r\nsnr=0\r\nqsb_depth=20\r\nqrm=5\r\nqrn=60\r\n";
        QTest::newRow("text: the same seed, the same file")
            << "text" << all + seed5 << all + seed5 << off << true;
        QTest::newRow("text: another seed, another file")
            << "text" << all + seed5 << all + seed6 << off << false;
        QTest::newRow("text: no seed, another file each time")
            << "text" << all << all << off << false;
        QTest::newRow("groups: the same seed, the same file")
            << "groups" << all + seed5 << all + seed5 << off << true;
        QTest::newRow("groups: the conditions of the settings file, the same seed, the same file")
            << "groups" << seed5 + settings << seed5 + all
            << QByteArray("on=1\r\nsnr=0\r\nqsb_depth=20\r\nqrm=5\r\nqrn=60\r\n") << true;
        QTest::newRow("text without conditions: a seed changes nothing")
            << "text" << QStringList{} << seed5 << off << true;
        QTest::newRow("text without conditions: a [Band] section that is off changes nothing")
            << "text" << QStringList{} << settings << off << true;
        QTest::newRow("groups without conditions: a [Band] section that is off changes nothing")
            << "groups" << seed5 << seed5 + settings << off << true;
    }
    void bandSeedRepeats()
    {
        QFETCH(QString, command);
        QFETCH(QStringList, first);
        QFETCH(QStringList, second);
        QFETCH(QByteArray, band);
        QFETCH(bool, same);
        QTemporaryDir dir;
        const QString ini = dir.filePath("Morse.ini");
        QVERIFY(WriteFile(ini, BandIni(band)));
        QByteArray files[2];
        for (int i = 0; i < 2; ++i) {
            const QString out = dir.filePath(QStringLiteral("%1.wav").arg(i));
            const Run run = RenderShort(command, i == 0 ? first : second, ini, out);
            QCOMPARE(run.exitCode, 0);
            QVERIFY2(run.err.isEmpty(), run.err.constData());
            files[i] = ReadBytes(out);
        }
        QVERIFY(files[0].size() > 100000);
        QCOMPARE(files[0] == files[1], same);
    }

    // The SNR of rendered files, measured as the conditions define it: the power of our tone
    // while keyed over the power of the noise within the receiver's band. The keyed parts are
    // where the same text without conditions sounds (the timeline is the same, sample for
    // sample), less the band-pass's settling at either end. Our tone's gain through the
    // receiver is read by correlating each keyed part with the same part without conditions,
    // over all of them at once; the noise's power in the band from the spectrum of the parts
    // between the tones. The tones' periods are whole samples, so that each tone is one line
    // of the spectrum.
    void bandSnrInTheFile_data()
    {
        QTest::addColumn<double>("snrDb");
        QTest::addColumn<int>("rateHz");
        QTest::addColumn<int>("toneHz");
        QTest::addColumn<int>("bandwidthHz");
        QTest::addColumn<int>("volume");
        QTest::newRow("-10 dB in 500 Hz at 44100, 900 Hz") << -10.0 << 44100 << 900 << 500 << 30;
        QTest::newRow("0 dB in 500 Hz at 44100, 900 Hz") << 0.0 << 44100 << 900 << 500 << 30;
        QTest::newRow("+10 dB in 500 Hz at 44100, 900 Hz") << 10.0 << 44100 << 900 << 500 << 30;
        QTest::newRow("-5 dB in 2000 Hz at 96000, 1500 Hz") << -5.0 << 96000 << 1500 << 2000 << 30;
        // The receiver's automatic gain leaves the noise alone at any volume.
        QTest::newRow("-10 dB in 500 Hz at 44100, full volume")
            << -10.0 << 44100 << 900 << 500 << 100;
        QTest::newRow("0 dB in 500 Hz at 44100, full volume") << 0.0 << 44100 << 900 << 500 << 100;
    }
    void bandSnrInTheFile()
    {
        QFETCH(double, snrDb);
        QFETCH(int, rateHz);
        QFETCH(int, toneHz);
        QFETCH(int, bandwidthHz);
        QFETCH(int, volume);
        QTemporaryDir dir;
        // Dashes of 300 ms, signs 400 ms apart.
        const QStringList common{"text",        "oooooo oooooo oooooo oooooo",
                                 "--dot",       "100",
                                 "--frequency", QString::number(toneHz),
                                 "--rate",      QString::number(rateHz),
                                 "--bits",      "16",
                                 "--volume",    QString::number(volume),
                                 "--intro",     "off",
                                 "--end",       "off",
                                 "--seed",      "3",
                                 "--quiet"};
        const Run clean = RunRender(common + QStringList{"-o", dir.filePath("clean.wav")});
        QCOMPARE(clean.exitCode, 0);
        const Run noisy = RunRender(
            common + QStringList{"--snr", QString::number(snrDb), "--bandwidth",
                                 QString::number(bandwidthHz), "-o", dir.filePath("noisy.wav")});
        QCOMPARE(noisy.exitCode, 0);
        QVERIFY2(noisy.err.isEmpty(), noisy.err.constData());
        const std::vector<std::int16_t> c = Reopen(dir.filePath("clean.wav")).samples;
        const std::vector<std::int16_t> x = Reopen(dir.filePath("noisy.wav")).samples;
        QCOMPARE(x.size(), c.size());

        const std::vector<Stretch> keyed = KeyedStretches(c);
        QCOMPARE(int(keyed.size()), 24 * 3);
        const std::size_t settling = std::size_t(rateHz / 50); // 20 ms
        const double w = 2 * std::numbers::pi * toneHz / rateHz;
        std::complex<double> crossed = 0;
        double reference = 0, cleanPower = 0;
        std::size_t keyedSamples = 0;
        for (const Stretch &part : keyed) {
            std::complex<double> heard = 0, sent = 0;
            for (std::size_t n = part.start + settling; n < part.end - settling; ++n) {
                const std::complex<double> turn = std::polar(1.0, -w * double(n));
                heard += double(x[n]) / 32768 * turn;
                sent += double(c[n]) / 32768 * turn;
                cleanPower += std::pow(double(c[n]) / 32768, 2);
                ++keyedSamples;
            }
            crossed += heard * std::conj(sent);
            reference += std::norm(sent);
        }
        const double tone = std::norm(crossed / reference) * cleanPower / double(keyedSamples);

        // Half-overlapping windows of about 90 ms inside the gaps.
        const int window = rateHz == 96000 ? 8192 : 4096;
        std::vector<std::size_t> starts;
        for (std::size_t i = 0; i + 1 < keyed.size(); ++i)
            for (std::size_t at = keyed[i].end + settling;
                 at + std::size_t(window) + settling <= keyed[i + 1].start; at += window / 2)
                starts.push_back(at);
        QVERIFY(starts.size() > 100);
        std::vector<float> heard(x.size());
        for (std::size_t n = 0; n < x.size(); ++n)
            heard[n] = float(x[n]) / 32768.0f;
        sound::BandSettings settings;
        settings.snrDb = snrDb;
        settings.bandwidthHz = bandwidthHz;
        sound::BandSignal signal;
        signal.rateHz = std::uint32_t(rateHz);
        signal.toneHz = toneHz;
        const auto [lowHz, highHz] = sound::receiverBand(settings, signal);
        const double noise = spectrum::welch(heard, rateHz, window, starts).power(lowHz, highHz);
        const double measured = 10 * std::log10(tone / noise);
        qInfo("stated %.1f dB, measured %.2f dB", snrDb, measured);
        QVERIFY2(std::abs(measured - snrDb) <= 0.5, qPrintable(QString::number(measured)));
    }

    void writeFailuresLeaveNoFile()
    {
        QTemporaryDir dir;
        // A read-only folder, checked as an ordinary user would meet it.
        QDir(dir.path()).mkdir("ro");
        const QString ro = dir.filePath("ro");
        QFile::setPermissions(ro, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther |
                                      QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup);
        QFile::setPermissions(dir.path(),
                              QFile::permissions(dir.path()) | QFile::ReadOther | QFile::ExeOther);
        const Run readOnly = RunRender({"text", "abc", "-o", ro + "/a.wav"}, [] {
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
                ::_exit(99);
        });
        QCOMPARE(readOnly.exitCode, 1);
        QVERIFY2(readOnly.err.contains("cannot create") &&
                     readOnly.err.contains("Permission denied"),
                 readOnly.err.constData());
        QCOMPARE(QDir(ro).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{});

        // A disk that fills up: the file may grow to 200 kB only.
        const QString full = dir.filePath("full.wav");
        const Run run = RunRender({"text", "--dot", "100", "paris paris paris", "-o", full}, [] {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{200000, 200000};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.startsWith("tikton-render: cannot write '" + full.toUtf8() + "'"),
                 run.err.constData());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{});
    }

    // A disk that fills up (the file may grow to 20 kB only) is told by the system's error, in
    // every format, not by what the encoder makes of a write that failed.
    void fullDiskToldByTheSystemsError_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("WAV") << "full.wav";
        QTest::newRow("FLAC") << "full.flac";
        QTest::newRow("Ogg Vorbis") << "full.ogg";
        QTest::newRow("MP3") << "full.mp3";
    }
    void fullDiskToldByTheSystemsError()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        const QString full = dir.filePath(name);
        const Run run =
            RunRender({"text", "--dot", "100", "paris paris paris paris", "-o", full}, [] {
                std::signal(SIGXFSZ, SIG_IGN);
                const rlimit limit{20000, 20000};
                ::setrlimit(RLIMIT_FSIZE, &limit);
            });
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(QString::fromUtf8(run.err), "tikton-render: cannot write '" + full + "': " +
                                                 QString::fromUtf8(std::strerror(EFBIG)) + "\n");
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{});
    }

    // A FIFO or a device under the output's name is the reader's, not a file to replace: the
    // tool says so and leaves it as it is.
    void targetThatIsNotAFileIsRefused_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("text to a FIFO") << QStringList{"text", "abc"};
        QTest::newRow("groups to a FIFO") << QStringList{"groups", "--mode", "digits"};
        QTest::newRow("tone to a FIFO") << QStringList{"tone", "--duration", "50"};
    }
    void targetThatIsNotAFileIsRefused()
    {
        QFETCH(QStringList, arguments);
        QTemporaryDir dir;
        const QString out = dir.filePath("out.wav");
        QVERIFY(::mkfifo(QFile::encodeName(out).constData(), 0644) == 0);
        const Run run = RunRender(arguments << "-o" << out);
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.err,
                 "tikton-render: cannot write '" + out.toUtf8() + "': not a regular file\n");
        QVERIFY(run.out.isEmpty());
        struct stat target = {};
        QVERIFY(::stat(QFile::encodeName(out).constData(), &target) == 0);
        QVERIFY(S_ISFIFO(target.st_mode));
        QCOMPARE(
            QDir(dir.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            QStringList{"out.wav"});
    }

    void interruptedRenderLeavesNoFile_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGINT: the render stops and says so") << int(SIGINT);
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGKILL: the nameless file goes with the process") << int(SIGKILL);
    }
    void interruptedRenderLeavesNoFile()
    {
        QFETCH(int, signal);
        QTemporaryDir dir;
        const QString out = dir.filePath("long.flac");
        QProcess process;
        process.start(QStringLiteral(TIKTON_RENDER), {"groups", "--mode", "mixed", "--groups",
                                                      "1000000", "--dot", "60", "-o", out});
        QVERIFY(process.waitForStarted());
        QTest::qWait(700);
        QCOMPARE(process.state(), QProcess::Running);
        ::kill(pid_t(process.processId()), signal);
        QVERIFY(process.waitForFinished(30000));
        if (signal != SIGKILL) {
            QCOMPARE(process.exitStatus(), QProcess::NormalExit);
            QCOMPARE(process.exitCode(), 1);
            QCOMPARE(process.readAllStandardError().trimmed(),
                     QByteArray("tikton-render: interrupted; nothing written"));
        }
        QCOMPARE(process.readAllStandardOutput(), QByteArray());
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{});
    }

    // A pause goes to the sink in pieces of a quarter second with the hook run between them,
    // the planned progress rising through them; a short pause runs no hook. The samples are
    // the same silence either way.
    void pauseWrittenInPieces_data()
    {
        QTest::addColumn<int>("pauseMs");
        QTest::addColumn<int>("hooks");
        QTest::newRow("200 ms: one piece, no hook") << 200 << 0;
        QTest::newRow("250 ms: one whole piece") << 250 << 0;
        QTest::newRow("10 s: 40 pieces, 39 hooks between them") << 10000 << 39;
    }
    void pauseWrittenInPieces()
    {
        QFETCH(int, pauseMs);
        QFETCH(int, hooks);
        MemorySink sink;
        render::RenderPlayer player(sink, 44100, 0);
        const std::uint64_t samples = std::uint64_t(pauseMs) * 44100 / 1000;
        player.setPlannedSamples(samples);
        QCOMPARE(player.plannedPercent(), 0);
        std::vector<int> percents;
        player.setHook([&] { percents.push_back(player.plannedPercent()); });
        player.sleep(pauseMs);
        QCOMPARE(int(percents.size()), hooks);
        for (std::size_t i = 0; i < percents.size(); ++i)
            QCOMPARE(percents[i], int((i + 1) * 11025 * 100 / samples));
        QCOMPARE(sink.m_samples.size(), std::size_t(samples));
        QVERIFY(std::all_of(sink.m_samples.begin(), sink.m_samples.end(),
                            [](std::int16_t v) { return v == 0; }));
        QCOMPARE(player.plannedPercent(), 100);
    }

    // A pause of hours is written in pieces, each a chance to stop: an interrupt in the middle
    // of one ends the render at once, as anywhere else. The pause here is 20 hours.
    void interruptInALongPause_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("MP3") << "pause.mp3";
        QTest::newRow("FLAC") << "pause.flac";
    }
    void interruptInALongPause()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        QProcess process;
        process.start(QStringLiteral(TIKTON_RENDER),
                      {"text", "e e", "--sign-factor", "400000", "--intro", "off", "--end", "off",
                       "-o", dir.filePath(name)});
        QVERIFY(process.waitForStarted());
        QTest::qWait(700);
        QCOMPARE(process.state(), QProcess::Running);
        ::kill(pid_t(process.processId()), SIGINT);
        // Generous: the render has hours of silence still to write when the signal comes.
        const bool ended = process.waitForFinished(10000);
        if (!ended) {
            process.kill();
            process.waitForFinished();
        }
        QVERIFY2(ended, "the render went on writing the pause");
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 1);
        QCOMPARE(process.readAllStandardError().trimmed(),
                 QByteArray("tikton-render: interrupted; nothing written"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{});
    }

    // A render longer than its file holds (a WAV file's 4 GiB, any file's day of sound) is
    // refused once the first pass has measured it, before any of it is written.
    void tooLongRenderRefused_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        const auto text = [](const char *factor, const char *name) {
            return QStringList{"text", "e e",   "--sign-factor", factor, "--intro",
                               "off",  "--end", "off",           "-o",   name};
        };
        // A sign factor of f makes the pause f × 6 dots of 30 ms; "e e" adds 300 ms of sound.
        QTest::newRow("WAV: 15 h beyond 4 GiB at 44100")
            << text("300000", "OUT.wav")
            << "the sound would last 15 h 0 min 1 s; at most 13 h 31 min 35 s can be written";
        QTest::newRow("WAV at 96000: 7 h beyond 4 GiB")
            << text("140000", "OUT.wav") + QStringList{"--rate", "96000"}
            << "the sound would last 7 h 0 min 1 s; at most 6 h 12 min 49 s can be written";
        QTest::newRow("WAV at 48000: 13 h beyond 4 GiB, told in the file's samples")
            << text("260000", "OUT.wav") + QStringList{"--rate", "48000"}
            << "the sound would last 13 h 0 min 1 s; at most 12 h 25 min 39 s can be written";
        QTest::newRow("WAV at 8000: 4 GiB hold more than a day")
            << text("624000", "OUT.wav") + QStringList{"--rate", "8000"}
            << "the sound would last 31 h 12 min 1 s; at most 24 h can be written";
        QTest::newRow("MP3 at 11025: a day")
            << text("624000", "OUT.mp3") + QStringList{"--rate", "11025"}
            << "the sound would last 31 h 12 min 1 s; at most 24 h can be written";
        QTest::newRow("FLAC: 31 h 12 min beyond a day")
            << text("624000", "OUT.flac")
            << "the sound would last 31 h 12 min 1 s; at most 24 h can be written";
        QTest::newRow("MP3: the largest sign factor, 12 days")
            << text("5965232", "OUT.mp3")
            << "the sound would last 298 h 15 min 43 s; at most 24 h can be written";
        QTest::newRow("Ogg: groups past a day")
            << QStringList{"groups",        "--mode", "digits", "--groups", "3",
                           "--sign-factor", "200000", "--end",  "off",      "--intro",
                           "off",           "-o",     "OUT.ogg"}
            << "; at most 24 h can be written";
    }
    void tooLongRenderRefused()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        QTemporaryDir dir;
        arguments.replaceInStrings("OUT", dir.filePath("out"));
        const Run run = RunRender(arguments);
        QCOMPARE(run.exitCode, 2);
        const QString err = QString::fromUtf8(run.err);
        QVERIFY2(err.startsWith("tikton-render: the sound would last ") &&
                     err.endsWith(message + "\n") && err.count('\n') == 1,
                 qPrintable(err));
        QVERIFY(run.out.isEmpty());
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{});
    }

    // A write killed at any point leaves the old file or the new one and nothing beside it,
    // for each writer of whole files here: a sound file as it is rendered, a key file, and
    // tikton-render's tone.
    void killedWritesLeaveTheOldOrTheNewFile_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::newRow("sound file streamed through libsndfile") << "sound";
        QTest::newRow("key file") << "key";
        QTest::newRow("tikton-render tone") << "tone";
    }
    void killedWritesLeaveTheOldOrTheNewFile()
    {
        QFETCH(QString, writer);
        QTemporaryDir dir;
        const QString target = dir.filePath("f.wav");
        const std::string path = QFile::encodeName(target).toStdString();
        const std::string keyA(2 * 1024 * 1024, 'a');
        const std::string keyB(2 * 1024 * 1024, 'b');
        const QByteArray tone = QFile::encodeName(QStringLiteral(TIKTON_RENDER));
        bool second = false;
        // Replaces this process with tikton-render writing one of the two tones.
        const auto execTone = [&] {
            const char *const argv[] = {tone.constData(),
                                        "tone",
                                        "--duration",
                                        "1000",
                                        "--rate",
                                        "96000",
                                        "--frequency",
                                        second ? "700" : "1000",
                                        "-o",
                                        path.c_str(),
                                        nullptr};
            ::execv(argv[0], const_cast<char *const *>(argv));
        };
        const auto write = [&] {
            if (writer == "sound") {
                render::SoundFile sound(path, render::FileFormat::Wav, 44100);
                const std::vector<std::int16_t> samples(441000, second ? -1000 : 1000);
                sound.write(samples.data(), samples.size());
                sound.commit();
            } else if (writer == "key") {
                std::string error;
                if (!render::writeAtomically(path, second ? keyB : keyA, error))
                    throw std::runtime_error(error);
            } else {
                const pid_t child = ::fork();
                if (child == 0) {
                    execTone();
                    ::_exit(127);
                }
                int status = 0;
                if (child < 0 || ::waitpid(child, &status, 0) != child || status != 0)
                    throw std::runtime_error("tikton-render tone failed");
            }
        };
        const auto entries = [&dir] {
            return QDir(dir.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        };
        QByteArray first;
        QByteArray other;
        const auto read = [&target] {
            QFile file(target);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
        };
        second = true;
        write();
        other = read();
        second = false;
        write();
        first = read();
        QVERIFY(first != other);
        QCOMPARE(entries(), QStringList{"f.wav"});

        int replaced = 0;
        int leftovers = 0;
        QByteArray before = first;
        killDuringSaves(
            40,
            [&] {
                second = !second;
                // The process killed is tikton-render itself.
                if (writer == "tone")
                    execTone();
                else
                    write();
            },
            [&] {
                const QByteArray now = read();
                QVERIFY2(now == first || now == other,
                         "the file is neither the old nor the new one");
                const QStringList left = entries();
                QVERIFY2(left == QStringList{"f.wav"} ||
                             left == (QStringList{"f.wav", "f.wav.tikton.tmp"}),
                         qPrintable(left.join(", ")));
                leftovers += left.size() > 1;
                replaced += now != before;
                // The next save takes over what the kill left.
                second = now == first;
                write();
                QCOMPARE(entries(), QStringList{"f.wav"});
                before = read();
                QCOMPARE(before, second ? other : first);
            },
            // Up to 80 ms: a tone command spends its first milliseconds starting up, and a
            // save's sync may take long on a busy disk.
            2000, 80000);
        qInfo("%d of 40 kills left the temporary that the next save took over", leftovers);
        qInfo("%d of 40 killed writers had replaced the file", replaced);
        QVERIFY(replaced > 0);
    }

    void helpAndVersion()
    {
        const Run help = RunRender({"--help"});
        QCOMPARE(help.exitCode, 0);
        for (const char *option :
             {"--dot",         "--ratio", "--frequency", "--waveform",      "--element-factor",
              "--sign-factor", "--intro", "--end",       "--volume",        "--rate",
              "--settings",    "--seed",  "--groups",    "--size",          "--mode",
              "--latin",       "--file",  "--encoding",  "windows-1251",    "-o",
              "--key",         "--wpm",   "--spacing",   "--effective-wpm", "--edge",
              "[Training]",    "--snr",   "--bandwidth", "--qsb",           "--qrm",
              "--qrn",         "[Band]",  "qsb_depth",   "qsb_rate"})
            QVERIFY2(help.out.contains(option), option);
        const Run version = RunRender({"--version"});
        QCOMPARE(version.exitCode, 0);
        QVERIFY(version.out.startsWith("tikton-render 1."));
    }

    // The main window's "Сохранить звук…": the current mode's transmission into the chosen file,
    // groups left in the editor as the key.
    // "Сохранить урок…": the training tab's lesson as an audio lesson into the file chosen, its
    // items the key beside it; a lesson that can't be made is said before a file is asked for.
    void mainWindowSavesALesson()
    {
        QTemporaryDir dir;
        platform::testing::TestServices services;
        platform::ScriptedFileChooser chooser;
        platform::ScopedFileChooser scoped(chooser);
        Settings s;
        s.dot = "60";
        s.groups = "3";
        Windows windows(s);
        windows.form1->FDrills->setListFolder(QStringLiteral(TIKTON_DATA_DIR));
        windows.form2->TabSheet7->LessonBox->setChecked(true);
        windows.form2->TabSheet7->LessonEdit->setValue(6);
        chooser.answer(dir.filePath("урок"));
        windows.form1->N15Click();
        QCOMPARE(chooser.m_requests.size(), std::size_t(1));
        QCOMPARE(chooser.m_requests[0].nameFilters.first(), QStringLiteral("звук MP3 (*.mp3)"));
        QVERIFY(services.sound.m_played.empty()); // nothing sounded live
        const SoundFileInfo info = Reopen(dir.filePath("урок.wav"));
        QVERIFY(info.opened);
        QFile keyFile(dir.filePath("урок.txt"));
        QVERIFY(keyFile.open(QIODevice::ReadOnly));
        const QStringList key =
            QString::fromUtf8(keyFile.readAll()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(key.size(), 3);
        const training::SignSet lesson = training::lessonSigns(6);
        for (const QString &item : key)
            QVERIFY2(item.size() == 1 && lesson.contains(platform::toWindows1251(item)[0]),
                     qPrintable(item));
        // Three signs and three spoken answers at least: the file is longer than the Morse alone.
        QVERIFY(double(info.frames) / 44100 > 3 * 2 * 1.5);

        // Words of lesson 2's two signs: none; said, and no file asked for.
        windows.form1->FDrills->check(training::material::Kind::Words);
        windows.form2->TabSheet7->LessonEdit->setValue(2);
        try {
            windows.form1->N15Click();
            QFAIL("a lesson of no words was saved");
        } catch (const platform::Error &error) {
            QVERIFY2(QString::fromUtf8(error.what()).contains(QStringLiteral("ни одно слово")),
                     error.what());
        }
        QCOMPARE(chooser.m_requests.size(), std::size_t(1));
    }

    void mainWindowSavesSound()
    {
        QTemporaryDir dir;
        platform::testing::TestServices services;
        platform::ScriptedFileChooser chooser;
        platform::ScopedFileChooser scoped(chooser);
        Settings s;
        s.mode = "digits";
        s.intro = s.end = true;
        Windows windows(s);
        chooser.answer(dir.filePath("урок"));
        windows.form1->N14Click();
        QCOMPARE(chooser.m_requests.size(), std::size_t(1));
        QCOMPARE(chooser.m_requests[0].nameFilters,
                 (QStringList{"звук WAV (*.wav)", "звук FLAC (*.flac)", "звук Ogg Vorbis (*.ogg)",
                              "звук MP3 (*.mp3)"}));
        QVERIFY(chooser.m_requests[0].suffixFromFilter);
        // Nothing sounded live, and the live clock did not move.
        QVERIFY(services.sound.m_played.empty());
        QCOMPARE(services.clock.nowMs(), 0.0);
        const std::string key = windows.form1->Memo1->text();
        QCOMPARE(int(key.size()), 2 * (3 + 2));
        const SoundFileInfo info = Reopen(dir.filePath("урок.wav"));
        QVERIFY(info.opened);
        std::string expected =
            "\xC6\xC6\xC6 " + key.substr(0, 3) + " " + key.substr(5, 3) + " \xC0\xD0";
        QCOMPARE(QByteArray::fromStdString(Decode(info.samples, 44100, 30).text),
                 QByteArray::fromStdString(expected));
        // The window is at rest again.
        QVERIFY(windows.form1->Gauge1->isHidden());
        QVERIFY(windows.form1->CheckBox1->isEnabled());

        // A file that cannot be created: the document save's text, nothing left behind.
        chooser.answer(dir.filePath("нет/урок.mp3"));
        try {
            windows.form1->N14Click();
            QFAIL("no error");
        } catch (const platform::Error &error) {
            QCOMPARE(QString::fromUtf8(error.what()),
                     "Cannot create file " + dir.filePath("нет/урок.mp3"));
        }
        // A disk that fills up on the way: the document save's write error, no file.
        {
            rlimit saved{};
            ::getrlimit(RLIMIT_FSIZE, &saved);
            const auto previous = std::signal(SIGXFSZ, SIG_IGN);
            rlimit small = saved;
            small.rlim_cur = 300000;
            ::setrlimit(RLIMIT_FSIZE, &small);
            Form2->Edit4->setText(QStringLiteral("200"));
            chooser.answer(dir.filePath("full.wav"));
            QString message;
            try {
                windows.form1->N14Click();
            } catch (const platform::Error &error) {
                message = QString::fromUtf8(error.what());
            }
            ::setrlimit(RLIMIT_FSIZE, &saved);
            std::signal(SIGXFSZ, previous);
            QCOMPARE(message, QStringLiteral("Stream write error"));
            QVERIFY(windows.form1->Gauge1->isHidden());
            QVERIFY(windows.form1->CheckBox1->isEnabled());
            QVERIFY(!windows.form1->FCopySession->suspended);
        }
        chooser.cancel();
        windows.form1->N14Click();
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{"урок.txt", "урок.wav"}));
    }

    // Cancel in the progress dialog stops the render as the stop button stops a transmission:
    // no file, the window at rest, the groups drawn so far in the editor.
    void mainWindowSaveCancelled()
    {
        QTemporaryDir dir;
        platform::testing::TestServices services;
        platform::ScriptedFileChooser chooser;
        platform::ScopedFileChooser scoped(chooser);
        Settings s;
        s.mode = "digits";
        s.groups = "100000";
        s.size = "5";
        s.end = true;
        Windows windows(s);
        chooser.answer(dir.filePath("long.flac"));
        bool cancelled = false;
        QTimer::singleShot(100, [&] {
            if (auto *progress = windows.form1->findChild<QProgressDialog *>()) {
                progress->cancel();
                cancelled = true;
            }
        });
        windows.form1->N14Click();
        QVERIFY(cancelled);
        QVERIFY(windows.form1->FStopped);
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{});
        QVERIFY(windows.form1->Gauge1->isHidden());
        QVERIFY(windows.form1->Memo1->isEnabled());
        const std::string key = windows.form1->Memo1->text();
        QVERIFY(!key.empty() && key.size() < 100000u * 7u);
        QVERIFY(services.sound.m_played.empty());
    }

    // Cancel in the middle of a pause of 5 hours at the end of a text: the pause is written in
    // pieces, each with the progress dialog's events processed, so the render ends there
    // instead of writing it out (no event would be processed after it).
    void mainWindowSaveCancelledInALongPause()
    {
        WindowSave save(PauseText("e ", "100000"));
        save.chooser.answer(save.dir.filePath("pause.flac"));
        const QTemporaryDir &dir = save.dir;
        Windows &windows = save.windows;
        bool cancelled = false;
        // Counts the rounds of events the render still processes once Cancel was pressed.
        int roundsAfter = 0;
        QTimer after;
        QObject::connect(&after, &QTimer::timeout, [&] { ++roundsAfter; });
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (auto *progress = windows.form1->findChild<QProgressDialog *>()) {
                progress->cancel();
                cancelled = true;
                after.start(0);
            }
        });
        timer.start(300);
        windows.form1->N14Click();
        QVERIFY2(cancelled, "no event was processed during the pause");
        QVERIFY2(roundsAfter <= 1, qPrintable(QStringLiteral("the render went on for %1 rounds "
                                                             "of events after Cancel")
                                                  .arg(roundsAfter)));
        QVERIFY(windows.form1->FStopped);
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{});
        QVERIFY(windows.form1->Gauge1->isHidden());
        QVERIFY(windows.form1->Memo1->isEnabled());
    }

    // A save longer than its file holds is refused before it is written, the lengths in the
    // window's words; the window is at rest afterwards.
    void mainWindowSaveTooLong()
    {
        WindowSave save(PauseText("e e", "624000"));
        save.chooser.answer(save.dir.filePath("долго.flac"));
        const QTemporaryDir &dir = save.dir;
        Windows &windows = save.windows;
        QString message;
        try {
            windows.form1->N14Click();
        } catch (const platform::Error &error) {
            message = QString::fromUtf8(error.what());
        }
        QCOMPARE(message, "Звук длился бы 31 ч 12 мин 1 с, а в файл " + dir.filePath("долго.flac") +
                              " можно записать не больше 24 ч. Файл не записан.");
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{});
        QVERIFY(windows.form1->Gauge1->isHidden());
        QVERIFY(windows.form1->CheckBox1->isEnabled());
        QVERIFY(windows.form1->Memo1->isEnabled());
    }

    // A FIFO under the chosen name is refused as tikton-render refuses it, and left as it is.
    // Were the save to open it and wait for a reader, a watchdog opens it after 10 s so the
    // test fails instead of hanging.
    void mainWindowSaveRefusesAFifo()
    {
        Settings s;
        s.mode = "digits";
        WindowSave save(s);
        const QString fifo = save.dir.filePath("урок.wav");
        const QByteArray fifoPath = QFile::encodeName(fifo);
        QVERIFY(::mkfifo(fifoPath.constData(), 0644) == 0);
        save.chooser.answer(fifo);

        std::mutex mutex;
        std::condition_variable saved;
        bool done = false;
        bool rescued = false;
        std::thread watchdog([&] {
            std::unique_lock<std::mutex> lock(mutex);
            if (saved.wait_for(lock, std::chrono::seconds(10), [&] { return done; }))
                return;
            rescued = true;
            const int fd = ::open(fifoPath.constData(), O_RDWR | O_NONBLOCK);
            saved.wait(lock, [&] { return done; });
            if (fd >= 0)
                ::close(fd);
        });
        QString message;
        try {
            save.windows.form1->N14Click();
        } catch (const platform::Error &error) {
            message = QString::fromUtf8(error.what());
        }
        {
            const std::lock_guard<std::mutex> lock(mutex);
            done = true;
        }
        saved.notify_all();
        watchdog.join();
        QVERIFY2(!rescued, "the save waited on the FIFO");
        QCOMPARE(message, "Нельзя записать звук в " + fifo + ": это не обычный файл");
        struct stat target = {};
        QVERIFY(::stat(fifoPath.constData(), &target) == 0);
        QVERIFY(S_ISFIFO(target.st_mode));
        QCOMPARE(
            QDir(save.dir.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            QStringList{"урок.wav"});
        QVERIFY(save.windows.form1->Gauge1->isHidden());
    }

    // With the copy check on, a save writes its groups into the editor all the same: they are
    // the key, kept beside the sound file as a text file and in its comment tag, and the file
    // sounds what the key says. Transmissions are checked again afterwards.
    void mainWindowSaveWritesTheKey_data()
    {
        QTest::addColumn<Settings>("settings");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("textKey"); // a text's key; empty for groups
        QTest::addColumn<bool>("tagged");
        Settings s;
        s.mode = "digits";
        s.groups = "4";
        QTest::newRow("digit groups as WAV") << s << "урок.wav" << QString() << true;
        s.mode = "letters";
        QTest::newRow("letter groups as FLAC") << s << "урок.flac" << QString() << true;
        s.mode = "mixed";
        s.wave = 1;
        s.intro = s.end = true;
        QTest::newRow("mixed groups of noise as Ogg: both passes draw the same groups")
            << s << "урок.ogg" << QString() << true;
        s = Settings{};
        s.mode = "letters";
        s.bothLayouts = true;
        QTest::newRow("letters in both layouts as WAV: both passes in the key")
            << s << "урок.wav" << QString() << true;
        s.bothLayouts = false;
        QTest::newRow("Cyrillic groups as MP3: no tag, the key file beside")
            << s << "урок.mp3" << QString() << false;
        s = Settings{};
        s.text = "cq de 73\r\nk  \r\n";
        QTest::newRow("a text as MP3: the text sent, its tag in ASCII")
            << s << "урок.mp3" << QStringLiteral("cq de 73\nk") << true;
    }
    void mainWindowSaveWritesTheKey()
    {
        QFETCH(Settings, settings);
        QFETCH(QString, name);
        QFETCH(QString, textKey);
        QFETCH(bool, tagged);
        CheckedSave save(settings);
        const QTemporaryDir &dir = save.dir;
        TForm1 &form1 = *save.windows.form1;
        save.chooser.answer(dir.filePath(name));
        form1.N14Click();

        const QString editor = platform::fromWindows1251(form1.Memo1->text());
        QFile keyFile(dir.filePath(name.section('.', 0, 0) + ".txt"));
        QVERIFY(keyFile.open(QIODevice::ReadOnly));
        const QString keyLine = QString::fromUtf8(keyFile.readAll());
        QVERIFY(keyLine.endsWith('\n'));
        const QString key = keyLine.chopped(1);
        const bool groups = textKey.isEmpty();
        if (groups) {
            // The groups as written, each followed by two blanks; a second pass clears the
            // editor, but the key holds both.
            const int passes = settings.bothLayouts ? 2 : 1;
            QVERIFY(key.endsWith(editor.chopped(2)));
            QCOMPARE(int((key + "  ").count("  ")), passes * settings.groups.toInt());
            QCOMPARE(int(editor.count("  ")), settings.groups.toInt());
        } else {
            QCOMPARE(key, textKey);
        }
        const SoundFileInfo info = Reopen(dir.filePath(name));
        QVERIFY(info.opened);
        QCOMPARE(info.comment, tagged ? key : QString());
        if (groups) {
            // What the key's signs sound as: a Latin letter as its Cyrillic twin.
            const QString words = QString(key).replace("  ", " ");
            QString sounded;
            for (const QChar c : words)
                sounded += c == ' ' ? c : QChar(char16_t(training::signAsHeard(c.unicode())));
            if (settings.intro)
                sounded = "ЖЖЖ " + sounded + " АР";
            QCOMPARE(platform::fromWindows1251(Decode(info.samples, 44100, 30).text), sounded);
        }
        // No transmission of the save waits for a check, and the option is still on.
        QVERIFY(!save.copy.suspended);
        QVERIFY(save.copy.checkOption->isChecked());
        QVERIFY(!save.copy.checkCopy->isEnabled());
        QVERIFY(save.copy.sentGroups().empty());
        if (groups) {
            // A transmission started now is checked: its groups are kept, not written.
            form1.SpeedButton1Click();
            QCOMPARE(int(save.copy.sentGroups().size()),
                     (settings.bothLayouts ? 2 : 1) * settings.groups.toInt());
            QVERIFY(form1.Memo1->text().empty());
        }
    }

    // A key file that cannot be written (a folder of that name in its place): the sound file is
    // kept whole, and the error box says where the key could not go.
    void mainWindowSaveKeyFileFails()
    {
        Settings s;
        s.mode = "digits";
        CheckedSave save(s);
        const QTemporaryDir &dir = save.dir;
        TForm1 &form1 = *save.windows.form1;
        QVERIFY(QDir(dir.path()).mkdir("урок.txt"));
        save.chooser.answer(dir.filePath("урок.flac"));
        QString message;
        try {
            form1.N14Click();
        } catch (const platform::Error &error) {
            message = QString::fromUtf8(error.what());
        }
        const QString said = "Звук сохранён в файл " + dir.filePath("урок.flac") +
                             ", но ключ не удалось записать в файл " + dir.filePath("урок.txt") +
                             ": ";
        QVERIFY2(message.startsWith(said) && message.size() > said.size(), qPrintable(message));

        const QString key = platform::fromWindows1251(form1.Memo1->text()).trimmed();
        QCOMPARE(key.size(), 2 * 3 + 2);
        const SoundFileInfo info = Reopen(dir.filePath("урок.flac"));
        QVERIFY(info.opened);
        QCOMPARE(info.comment, key);
        QCOMPARE(platform::fromWindows1251(Decode(info.samples, 44100, 30).text),
                 QString(key).replace("  ", " "));
        QVERIFY(QFileInfo(dir.filePath("урок.txt")).isDir());
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{"урок.flac", "урок.txt"}));
        QVERIFY(!save.copy.suspended);
        QVERIFY(form1.Gauge1->isHidden());
    }
};

QTEST_MAIN(RenderTests)
#include "RenderTests.moc"
