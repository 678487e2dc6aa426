/*
 * Runs the command-line renderer as a child process and judges it by its exit code, its standard
 * error and the files it leaves behind. For accepted arguments the written file is compared byte
 * for byte with an image that TToneSynth builds in this process from the same settings; noise is
 * checked by size and spread instead. The tests expect exit code 0 for success, 2 for malformed
 * arguments and 1 for a path that cannot be written. Each test works in its own temporary folder,
 * so a directory listing reveals stray files.
 */
#include "ToneSynthTests.h"
#include "platform/testing/Doubles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using platform::testing::TestServices;

namespace {

struct TRun
{
    // Stays -1 unless the process ended normally, so a crash, a timeout or a failed start cannot
    // match the 0, 1 or 2 the tests expect.
    int exitCode = -1;
    QByteArray standardError;
};

TRun RunRender(const QStringList &arguments)
{
    QProcess process;
    // The arguments go over as a list without a shell, so an empty string or a path with spaces
    // stays one argument. TIKTON_RENDER must expand to a string literal for QStringLiteral to
    // accept it.
    process.start(QStringLiteral(TIKTON_RENDER), arguments);
    TRun run;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.standardError = process.readAllStandardError();
    return run;
}

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    // An unreadable file gives an empty array, which then fails the callers' size or content
    // checks.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace

void TestToneSynth::renderWritesTheComponentsImage_data()
{
    // The arguments column holds only the options. The frequency and duration columns hold the
    // values in effect after narrowing and clamping, while the envelope column holds the raw
    // numbers.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("frequency");
    QTest::addColumn<int>("duration");
    QTest::addColumn<TTSWave>("wave");
    QTest::addColumn<TTSResolution>("resolution");
    QTest::addColumn<TTSQuality>("quality");
    QTest::addColumn<QList<int>>("envelope"); // Attack, Decay, Sustain, Release; none: plain

    QTest::newRow("no options: the component's defaults")
        << QStringList{} << 440 << 100 << tsSine << ts16Bit << tsHiQ << QList<int>{};
    // 2 bytes * 55 ms * 441 / 10 gives 4851 data bytes, half a sample more than 2425 whole ones.
    QTest::newRow("16-bit square at 44100, 55 ms: odd size, spare byte kept")
        << QStringList{"--frequency", "1000",   "--duration", "55",     "--waveform",
                       "square",      "--bits", "16",         "--rate", "44100"}
        << 1000 << 55 << tsSquare << ts16Bit << tsLoQ << QList<int>{};
    // A period is 44100 / 1020, about 43.24 samples, so whole periods of 43 and 44 samples have to
    // alternate unevenly.
    QTest::newRow("8-bit triangle 1020 Hz at 44100")
        << QStringList{"--waveform", "triangle", "--frequency", "1020",       "--bits",
                       "8",          "--rate",   "44100",       "--duration", "1000"}
        << 1020 << 1000 << tsTriangle << ts8Bit << tsLoQ << QList<int>{};
    // Narrowing to 16 bits wraps: 40000 - 65536 = -25536. The renderer has to accept such a number
    // rather than reject it.
    QTest::newRow("frequency 40000 passes -25536 and is clamped to 20")
        << QStringList{"--frequency", "40000", "--waveform", "sawtooth"} << 20 << 100 << tsSawtooth
        << ts16Bit << tsHiQ << QList<int>{};
    QTest::newRow("duration 70000 passes 4464, frequency -5 is clamped to 20")
        << QStringList{"--duration", "70000", "--frequency", "-5", "--bits", "8"} << 20 << 4464
        << tsSine << ts8Bit << tsHiQ << QList<int>{};
    QTest::newRow("envelope: the enveloped image")
        << QStringList{"--adsr", "10,20,50,30", "--bits",     "8",
                       "--rate", "44100",       "--waveform", "sawtooth"}
        << 440 << 100 << tsSawtooth << ts8Bit << tsLoQ << QList<int>{10, 20, 50, 30};
    QTest::newRow("envelope values are clamped as the component clamps")
        << QStringList{"--adsr", "150,-5,60,30", "--frequency", "700"} << 700 << 100 << tsSine
        << ts16Bit << tsHiQ << QList<int>{150, -5, 60, 30};
    // 32767 is the highest 16-bit duration; with 2-byte samples at 96000 Hz it makes 2 * 32767 *
    // 960 / 10 = 6291264 data bytes.
    QTest::newRow("the largest image")
        << QStringList{"--duration", "32767", "--waveform", "square"} << 440 << 32767 << tsSquare
        << ts16Bit << tsHiQ << QList<int>{};
}

void TestToneSynth::renderWritesTheComponentsImage()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, frequency);
    QFETCH(int, duration);
    QFETCH(TTSWave, wave);
    QFETCH(TTSResolution, resolution);
    QFETCH(TTSQuality, quality);
    QFETCH(QList<int>, envelope);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString output = dir.filePath("tone.wav");
    const TRun run = RunRender(QStringList{"tone"} + arguments + QStringList{"-o", output});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.standardError.isEmpty());

    // Declared before the synth, so it is destroyed after it.
    TestServices services;
    TToneSynth synth;
    synth.SetFrequency(std::int16_t(frequency));
    synth.SetDuration(std::int16_t(duration));
    synth.SetWaveform(wave);
    synth.SetResolution(resolution);
    synth.SetQuality(quality);
    // An empty list selects the plain build; otherwise all four values are set before PrepareADSR,
    // since the image is built from them.
    if (envelope.isEmpty()) {
        QVERIFY(synth.Prepare());
    } else {
        synth.SetAttack(std::int16_t(envelope[0]));
        synth.SetDecay(std::int16_t(envelope[1]));
        synth.SetSustain(std::int16_t(envelope[2]));
        synth.SetRelease(std::int16_t(envelope[3]));
        QVERIFY(synth.PrepareADSR());
    }
    // The size is passed explicitly because the image contains zero bytes, which would end a C
    // string early.
    const QByteArray expected(reinterpret_cast<const char *>(synth.WaveImage()),
                              qsizetype(synth.WaveImageSize()));
    const QByteArray written = ReadAll(output);
    QCOMPARE(written.size(), expected.size());
    QVERIFY(written == expected);
    // Nothing but the file is left in the folder.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"tone.wav"});
}

void TestToneSynth::renderNoise()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString output = dir.filePath("noise.wav");
    const TRun run = RunRender({"tone", "--waveform", "noise", "--bits", "8", "-o", output});
    QCOMPARE(run.exitCode, 0);
    const QByteArray written = ReadAll(output);
    // With the default 100 ms at 96000 Hz, one byte per sample gives 9600 data bytes, between the
    // 44-byte header and 4 further bytes.
    QCOMPARE(written.size(), 44 + 9600 + 4);
    QVERIFY(written.startsWith("RIFF"));
    // Drawn from a real generator: not one repeated value.
    const QByteArray data = written.mid(44, 9600);
    // The first value may fill fewer than 2400 of the 9600 bytes; a constant or zeroed data block
    // would fill them all.
    QVERIFY(data.count(data.at(0)) < data.size() / 4);
}

void TestToneSynth::renderRejectsMalformedArguments_data()
{
    QTest::addColumn<QStringList>("arguments"); // "OUT" stands for the output path

    QTest::newRow("no command") << QStringList{};
    QTest::newRow("unknown command") << QStringList{"chord", "-o", "OUT"};
    QTest::newRow("no output") << QStringList{"tone", "--frequency", "1000"};
    QTest::newRow("option without value") << QStringList{"tone", "-o", "OUT", "--frequency"};
    QTest::newRow("unknown option") << QStringList{"tone", "--volume", "50", "-o", "OUT"};
    QTest::newRow("frequency not a number")
        << QStringList{"tone", "--frequency", "1e3", "-o", "OUT"};
    QTest::newRow("frequency with trailing text")
        << QStringList{"tone", "--frequency", "1000Hz", "-o", "OUT"};
    QTest::newRow("duration empty") << QStringList{"tone", "--duration", "", "-o", "OUT"};
    // Twenty nines exceed even an unsigned 64-bit integer, so this is an error, unlike 40000 or
    // 70000, which parse and then wrap.
    QTest::newRow("duration beyond 64 bits")
        << QStringList{"tone", "--duration", "99999999999999999999", "-o", "OUT"};
    QTest::newRow("unknown waveform") << QStringList{"tone", "--waveform", "pink", "-o", "OUT"};
    QTest::newRow("bits 12") << QStringList{"tone", "--bits", "12", "-o", "OUT"};
    QTest::newRow("rate 48000") << QStringList{"tone", "--rate", "48000", "-o", "OUT"};
    QTest::newRow("envelope of three") << QStringList{"tone", "--adsr", "1,2,3", "-o", "OUT"};
    QTest::newRow("envelope of five") << QStringList{"tone", "--adsr", "1,2,3,4,5", "-o", "OUT"};
    // There are four parts only if the empty one is counted; dropping it would leave three, so
    // either way the list is malformed.
    QTest::newRow("envelope with an empty part")
        << QStringList{"tone", "--adsr", "1,,3,4", "-o", "OUT"};
    QTest::newRow("stray argument") << QStringList{"tone", "-o", "OUT", "extra"};
}

void TestToneSynth::renderRejectsMalformedArguments()
{
    QFETCH(QStringList, arguments);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString output = dir.filePath("tone.wav");
    const QString kept = dir.filePath("kept.wav");
    QFile keptFile(kept);
    QVERIFY(keptFile.open(QIODevice::WriteOnly));
    keptFile.write("keep");
    // Closing flushes the four bytes to disk before the child process can touch the file.
    keptFile.close();
    // Aimed at a new file, and at an existing one, which stays as it was.
    for (const QString &target : {output, kept}) {
        // A fresh copy per pass keeps the "OUT" placeholder in the row for the second target. Rows
        // without it simply run twice with the same arguments.
        QStringList args = arguments;
        for (QString &a : args) {
            if (a == "OUT")
                a = target;
        }
        const TRun run = RunRender(args);
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.standardError.startsWith("tikton-render: "));
        // One newline in total, and that at the end, means the message is exactly one line.
        QCOMPARE(run.standardError.count('\n'), 1);
        QVERIFY(run.standardError.endsWith('\n'));
    }
    QVERIFY(!QFile::exists(output));
    QCOMPARE(ReadAll(kept), QByteArray("keep"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"kept.wav"});
}

void TestToneSynth::renderReportsUnwritablePath_data()
{
    QTest::addColumn<QString>("relativePath");
    // The renderer must report the absent parent folder, not create it; the listing at the end
    // would show a new one.
    QTest::newRow("folder that does not exist") << "missing/tone.wav";
    QTest::newRow("a file taken for a folder") << "plain/tone.wav";
    QTest::newRow("a folder in place of the file") << "folder";
}

void TestToneSynth::renderReportsUnwritablePath()
{
    QFETCH(QString, relativePath);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile plain(dir.filePath("plain"));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    QVERIFY(QDir(dir.path()).mkdir("folder"));
    // Taken after the fixtures are in place, so the later listing with the same filters must match
    // it exactly.
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden);

    const QString output = dir.filePath(relativePath);
    const TRun run = RunRender({"tone", "-o", output});
    QCOMPARE(run.exitCode, 1);
    QVERIFY(run.standardError.startsWith("tikton-render: cannot write"));
    // The message has to name the path as it was given, in the local 8-bit encoding because
    // standard error is read as raw bytes.
    QVERIFY(run.standardError.contains(output.toLocal8Bit()));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden), before);
    // The listing above does not descend into subfolders, so a leftover inside this one needs its
    // own check.
    QVERIFY(QDir(dir.filePath("folder")).isEmpty());
}

void TestToneSynth::renderedFileOpensInSox()
{
    const QString soxi = QStandardPaths::findExecutable("soxi");
    if (soxi.isEmpty())
        QSKIP("soxi is not installed");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString output = dir.filePath("tone.wav");
    QCOMPARE(
        RunRender({"tone", "--bits", "8", "--rate", "44100", "--duration", "1000", "-o", output})
            .exitCode,
        0);
    QProcess process;
    // 44100 samples per second for 1000 ms is 44100 samples of one byte each; the 4 bytes after
    // the data must not be counted. The rate query below expects the same number only because the
    // tone lasts one second.
    process.start(soxi, {"-s", output}); // the number of samples
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitCode(), 0);
    QCOMPARE(process.readAllStandardOutput().trimmed(), QByteArray("44100"));
    // The process object can be started again because the first run has finished, and its output
    // was already read out.
    process.start(soxi, {"-r", output});
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.readAllStandardOutput().trimmed(), QByteArray("44100"));
}
