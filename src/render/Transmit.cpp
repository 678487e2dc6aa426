/*
 * Renders Morse code to a sound file from the command line: a given text, random groups or drill
 * material, or a lesson with spoken answers. Parse gathers the options as texts in a Request,
 * Check turns them into a Checked with the numbers in range, and Run does the rest: it fills the
 * controls of the program's own windows and lets renderKeyed play their transmission into a
 * SoundFile. Bad input travels as an exception up to Run, which makes an error line and an exit
 * status of it. The file is committed only after a complete, uninterrupted render, and the key to
 * what was sent follows after that. A signal handler and the render hook share one atomic flag,
 * which is how a render is stopped early.
 */
#include "render/Transmit.h"

#include "platform/Codec1251.h"
#include "platform/Error.h"
#include "platform/ProfileFile.h"
#include "platform/StrToInt.h"
#include "platform/SystemServices.h"
#include "render/BandOptions.h"
#include "render/Course.h"
#include "render/FileOptions.h"
#include "render/KeyedRender.h"
#include "render/RenderPlayer.h"
#include "render/RhythmSettings.h"
#include "render/SoundFile.h"
#include "settings/Unit2.h"
#include "speech/Speech.h"
#include "training/Lessons.h"
#include "ui/Documents.h"
#include "ui/OperatingDrills.h"
#include "ui/Unit1.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStringDecoder>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <limits>
#include <map>
#include <optional>
#include <string>

namespace render {

namespace {

// The defaults and limits quoted here are plain text, not taken from the code. The 30 ms dot, for
// example, also stands in Parse and in Checked, and its range of 10 to 32767 in Check, so a
// changed limit has to be changed in this text as well.
constexpr const char *Help =
    "tikton-render text [OPTIONS] (TEXT | --file FILE) [--seed S] -o OUT [--key KEY]\n"
    "tikton-render groups [OPTIONS] --mode MODE [--latin] [--groups N] [--size K]\n"
    "                     [--radiogram letters|digits|mixed] [--seed S] -o OUT [--key KEY]\n"
    "tikton-render course [OPTIONS] [--lesson N] [--kind signs|words|calls] [--items K]\n"
    "                     [--latin] [--pause MS] [--repeat] [--seed S] -o OUT [--key KEY]\n"
    "\n"
    "  text     sends a text as the program's text pass plays it: every letter, digit and\n"
    "           , / ? as its sign, a space as the pause between groups, other characters\n"
    "           silent. TEXT is UTF-8; a --file is UTF-8 too, or Windows-1251 with\n"
    "           --encoding windows-1251.\n"
    "  groups   random groups as the program's group passes draw them, or a drill's\n"
    "           material; the groups are printed on standard output as the key to the\n"
    "           file. The same --seed and settings give the same groups again.\n"
    "  course   an audio lesson: each item as Morse, a pause, its answer spoken (Russian,\n"
    "           or English with --latin; calls in English), a pause, and with --repeat the\n"
    "           Morse again; the items are printed, one a line, as the key.\n"
    "\n"
    "The output's extension picks the format: .wav (16-bit PCM), .flac, .ogg (Vorbis) or\n"
    ".mp3. The file appears only when it is complete. Its comment tag holds the key: the\n"
    "groups, or the text sent, as the trainer writes them into its editor (WAV: a key of at\n"
    "most 2045 bytes; MP3: a key in ASCII).\n"
    "\n"
    "Settings (the program's own defaults; --settings reads its Morse.ini first, options\n"
    "given here override it):\n"
    "  --dot MS              dot length, 10 to 32767 ms (30)\n"
    "  --wpm N               the dot of a speed instead: 1200 / N ms, rounded; N is 1 to\n"
    "                        120 words per minute (PARIS), decimals allowed; not with --dot\n"
    "  --ratio R             dash to dot: 3/1, 4/1, 5/1 or 6/1 (3/1)\n"
    "  --frequency HZ        tone frequency, 20 to 20000 Hz (1000)\n"
    "  --waveform W          sine, square, triangle, sawtooth or noise (sine)\n"
    "  --element-factor N    pause factor between dot and dash; the program waits it before\n"
    "                        a typed key, a file does not use it (1)\n"
    "  --sign-factor N       pause between groups and after a space: N x 6 dots, with\n"
    "                        --spacing itu N x 4 dots (1)\n"
    "  --spacing S           program: 1 dot between the elements of a sign, 4 between\n"
    "                        signs, 10 between words; itu: 1, 3 and 7 (program)\n"
    "  --effective-wpm N     Farnsworth spacing: the signs at the dot's speed, the gaps\n"
    "                        between signs and words stretched 3 : 7 so that PARIS words\n"
    "                        come at N words per minute; 0 (off) or 1 to 60, decimals\n"
    "                        allowed; at or above the signs' speed nothing is stretched (0)\n"
    "  --edge MS             rise and fall time of every tone, 0 (none) to 20 ms, at most\n"
    "                        half the dot (a longer one is cut to that, with a warning); the\n"
    "                        elements and gaps keep their lengths at half amplitude (0)\n"
    "  --intro on|off        the opening signal, three times Ж (on)\n"
    "  --end on|off          the closing signal, АР (on)\n"
    "  --volume PERCENT      0 to 100, as the main window's volume control (50)\n"
    "  --rate HZ             samples per second of the file: 8000, 11025, 16000, 22050,\n"
    "                        24000, 32000, 44100, 48000 or 96000 (MP3: at most 48000). The\n"
    "                        tones are made at 44100 (96000 at 96000) and resampled (44100)\n"
    "  --quality Q           Ogg, MP3 and FLAC: the encoder's setting, 0 (the smallest file)\n"
    "                        to 1 (the best sound), decimals with a point; an MP3 then has a\n"
    "                        constant bit rate, from the lowest of its rate to the highest,\n"
    "                        and the encoder searches harder for the better sound.\n"
    "                        FLAC is lossless: 1 is the fastest, 0 the smallest. Not for WAV\n"
    "                        (the encoder's own defaults)\n"
    "  --bitrate KBPS        MP3: a constant bit rate in kbit/s; at 32000 Hz and up one of\n"
    "                        32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320;\n"
    "                        at 16000 to 24000 Hz one of 8, 16, 24, 32, 40, 48, 56, 64, 80,\n"
    "                        96, 112, 128, 144, 160; below 16000 Hz one of 8, 16, 24, 32, 40,\n"
    "                        48, 56, 64; not with --quality (the encoder's own defaults).\n"
    "                        At the lowest rates (48 and below at 44100 Hz) a frame cannot\n"
    "                        hold the encoder's info, and a player sounds its few dozen\n"
    "                        milliseconds of delay before the first tone\n"
    "  --bits 8|16           resolution of the tones before they are written (8)\n"
    "  --snr DB              band conditions: noise at this signal-to-noise ratio in the\n"
    "                        receiver's band, -20 to 30 dB, decimals allowed. Each of the\n"
    "                        band options turns the conditions on, at +10 dB where --snr is\n"
    "                        not given (off)\n"
    "  --bandwidth HZ        the receiver's band around the tone, 100 to 3000 Hz (500)\n"
    "  --qsb DEPTH[,RATE]    fading DEPTH dB deep, 0 to 30 (0: none), RATE times a minute,\n"
    "                        0 to 60 (6); decimals with a point here\n"
    "  --qrm N               other stations around the tone, 0 to 5 (0)\n"
    "  --qrn RATE            static crashes a minute, 0 to 600 (0)\n"
    "                        A band value beyond its range is taken at its nearest end, with\n"
    "                        a warning. --seed makes the conditions repeatable.\n"
    "  --settings FILE       take the stored settings from a Morse.ini: Long, freg,\n"
    "                        time_znak, time_slow, tire/tck, group, zn_group of [Config];\n"
    "                        spacing, effective, edge of [Training]; on (1 or 0), snr,\n"
    "                        bandwidth, qsb_depth, qsb_rate, qrm, qrn of [Band]\n"
    "  --groups N            groups: how many, 1 or more (10)\n"
    "  --size K              groups: signs in a group, 1 or more (5)\n"
    "  --mode M              groups: digits, letters or mixed; or a drill: calls (in\n"
    "                        Latin letters, as written on the air), words, abbreviations,\n"
    "                        qso or radiogram. --groups counts the calls, words or\n"
    "                        abbreviations; a qso is one exchange; a radiogram has 50\n"
    "                        groups of five unless --groups says otherwise\n"
    "  --radiogram G         radiogram: letters, digits or mixed groups (letters)\n"
    "  --lesson N            course: the first N signs of the learning order, 2 to 45\n"
    "                        (every sign)\n"
    "  --kind K              course: signs, words (made only of the lesson's signs) or\n"
    "                        calls (signs)\n"
    "  --items K             course: how many items, 1 to 1000 (20)\n"
    "  --pause MS            course: the silence before and after each answer, 0 to\n"
    "                        60000 ms (1500)\n"
    "  --repeat              course: the Morse once more after its answer\n"
    "  --latin               groups: Latin letters instead of Cyrillic\n"
    "  --seed S              a number, 0 to 4611686018427387903 (the time of day): the\n"
    "                        groups drawn and the band conditions; the same seed and\n"
    "                        settings give the same file again\n"
    "  --file FILE           text: read the text from FILE (- for standard input)\n"
    "  --encoding E          text: utf-8 or windows-1251 (utf-8)\n"
    "  -o OUT                the sound file to write\n"
    "  --key KEY             also write the key to the file KEY (UTF-8 text)\n"
    "  --quiet               no progress bar\n"
    "\n"
    "Exit status: 0 written, 1 the file could not be written or the render was interrupted\n"
    "(or the key file could not be written: the sound file is kept then), 2 a bad option or\n"
    "value, or a sound longer than the file holds (nothing is written then). A WAV file holds\n"
    "at most 4 GiB (13 h 31 min at 44100 samples per second), any file at most 24 h.\n";

// Decides which options Parse accepts and, in Run, whether a text is read, a lesson is planned and
// the key is printed.
enum class Command
{
    Text,
    Groups,
    Course
};

// A bad option or value: one line, exit status 2.
struct UsageProblem
{
    // Holds the message without the program's name, which Fail puts in front.
    std::string text;
};

// The settings as texts, keyed by the option that gives them; each also names where its value
// came from, for the error line.
struct Setting
{
    std::string value;
    // Empty for a built-in default. Otherwise it is the option itself, or the key and the file it
    // was read from, as in "Long in FILE".
    std::string source;
};

// What the user asked for. Words from a fixed list, such as the mode or the encoding, and the
// lesson's numbers are already checked by Parse; the settings are still raw texts, and Check has
// to pass them before they are used.
struct Request
{
    Command command = Command::Text;
    // Parse enters a default for each setting option except --wpm, so at() finds those in any
    // request. --wpm is there only when it was given, and Check tells by its presence whether the
    // speed sets the dot.
    std::map<std::string, Setting> settings;
    std::optional<std::string> settingsFile;
    // For the text command Parse makes sure that exactly one of text and textFile is set; ReadText
    // relies on that when it dereferences one of them.
    std::optional<std::string> text;
    std::optional<std::string> textFile;
    std::string encoding = "utf-8";
    std::string mode;
    std::string radiogram = "letters";
    // Kept apart from the setting, which has a value in any case: a radiogram has 50 groups unless
    // this is true, even if the settings file names another count.
    bool groupsGiven = false; // --groups on the command line
    CourseRequest course;     // course: what the lesson holds (its seed from --seed)
    CoursePauses pauses;
    bool latin = false;
    // Empty means that Run takes the time of day instead.
    std::optional<std::int64_t> seed;
    BandTexts band; // the settings file's, those of the command line in their place
    FileTexts file;
    std::string output;
    std::optional<std::string> keyFile;
    bool quiet = false;
};

// Options that take a value and land in a setting.
constexpr std::array<const char *, 16> SettingOptions{
    "--dot",   "--ratio",   "--frequency",     "--waveform", "--element-factor", "--sign-factor",
    "--intro", "--end",     "--volume",        "--bits",     "--groups",         "--size",
    "--wpm",   "--spacing", "--effective-wpm", "--edge"};

bool IsSettingOption(std::string_view option)
{
    // Comparing a string_view with a C string compares the characters, not the addresses, and the
    // whole option has to match: an abbreviated name is not accepted.
    for (const char *o : SettingOptions)
        if (option == o)
            return true;
    return false;
}

// Works in two stages, so that the place of --settings among the arguments does not matter. The
// loop only collects what the command line gives; after it come the checks that need the whole
// line, then the settings file over the defaults, then the collected options over both. Throws
// UsageProblem at the first mistake. A setting given twice keeps its last value.
Request Parse(Command command, const std::vector<std::string_view> &args)
{
    Request request;
    request.command = command;
    // The source is left empty, so that an error about a default would name the option. A new
    // entry in SettingOptions needs a line here too, unless its absence is tested as it is for
    // --wpm.
    request.settings = {
        {"--dot", {"30", ""}},           {"--ratio", {"3/1", ""}},
        {"--frequency", {"1000", ""}},   {"--waveform", {"sine", ""}},
        {"--element-factor", {"1", ""}}, {"--sign-factor", {"1", ""}},
        {"--intro", {"on", ""}},         {"--end", {"on", ""}},
        {"--volume", {"50", ""}},        {"--bits", {"8", ""}},
        {"--groups", {"10", ""}},        {"--size", {"5", ""}},
        {"--spacing", {"program", ""}},  {"--effective-wpm", {"0", ""}},
        {"--edge", {"0", ""}},
    };
    // Held back until the settings file has been read; written straight into the request, these
    // values would be overwritten by the file's.
    std::map<std::string, std::string> given;
    BandTexts givenBand;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string option(args[i]);
        std::optional<std::string> inlineValue;
        if (option.starts_with("--")) {
            // Splits at the first equals sign, so the value may hold more of them: --key=a=b gives
            // the option --key and the value a=b. A single-dash option is not split, and neither
            // is a plain text such as A=B.
            if (const std::size_t eq = option.find('='); eq != std::string::npos) {
                inlineValue = option.substr(eq + 1);
                option.resize(eq);
            }
        }
        // Takes the next argument by moving the loop's index on, so a branch may call it once
        // only. An argument that begins with a dash is taken as a value too, which is what lets
        // "--snr -5" and "--file -" work.
        const auto value = [&]() -> std::string {
            if (inlineValue)
                return *inlineValue;
            if (i + 1 >= args.size())
                throw UsageProblem{"missing value after " + option};
            return std::string(args[++i]);
        };
        // For options without a value: --quiet=1 is refused rather than having its value dropped.
        const auto flag = [&] {
            if (inlineValue)
                throw UsageProblem{option + " takes no value"};
        };
        const bool groups = command == Command::Groups;
        const bool course = command == Command::Course;
        // Accepts a text only if the conversion uses it up to its last character: "20x" stops at
        // the x and is refused, as are a leading space, a plus sign and a number too large for
        // long long.
        const auto number = [&](long long low, long long high) {
            const std::string text = value();
            long long n = 0;
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
            if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
                n < low || n > high)
                throw UsageProblem{option + ": '" + text + "' is not a whole number from " +
                                   std::to_string(low) + " to " + std::to_string(high)};
            return n;
        };
        // With text and course, --groups and --size are not taken as settings, though their
        // defaults stay in the map, because Check and the controls in Run read them for every
        // command.
        if (IsSettingOption(option) && (groups || (option != "--groups" && option != "--size"))) {
            given[option] = value();
        } else if (isBandOption(option)) {
            takeBandOption(givenBand, option, value());
        } else if (isFileOption(option)) {
            takeFileOption(request.file, option, value());
        } else if (option == "--settings") {
            request.settingsFile = value();
        } else if (option == "-o" || option == "--output") {
            request.output = value();
            if (request.output.empty())
                throw UsageProblem{"empty output file name after -o"};
        } else if (option == "--key") {
            request.keyFile = value();
            if (request.keyFile->empty())
                throw UsageProblem{"empty key file name after --key"};
        } else if (option == "--quiet") {
            flag();
            request.quiet = true;
        } else if (groups && option == "--mode") {
            request.mode = value();
            // The three group modes are compared here, and a drill's name is looked up in the
            // training module. Run repeats the lookup to tell a drill from a group mode.
            if (request.mode != "digits" && request.mode != "letters" && request.mode != "mixed" &&
                !training::material::kindOfName(request.mode))
                throw UsageProblem{"--mode: '" + request.mode +
                                   "' is none of digits, letters, mixed, calls, words, "
                                   "abbreviations, qso, radiogram"};
        } else if (groups && option == "--radiogram") {
            request.radiogram = value();
            if (request.radiogram != "letters" && request.radiogram != "digits" &&
                request.radiogram != "mixed")
                throw UsageProblem{"--radiogram: '" + request.radiogram +
                                   "' is none of letters, digits, mixed"};
        } else if ((groups || course) && option == "--latin") {
            flag();
            request.latin = true;
        } else if (course && option == "--lesson") {
            request.course.lesson = int(number(training::FirstLesson, training::LastLesson));
        } else if (course && option == "--items") {
            request.course.items = int(number(1, 1000));
        } else if (course && option == "--pause") {
            const double ms = double(number(0, 60000));
            // One option sets both silences, before and after the answer.
            request.pauses.beforeAnswerMs = request.pauses.afterAnswerMs = ms;
        } else if (course && option == "--repeat") {
            flag();
            request.pauses.repeat = true;
        } else if (course && option == "--kind") {
            const std::string kind = value();
            if (kind == "signs")
                request.course.kind = CourseKind::Signs;
            else if (kind == "words")
                request.course.kind = CourseKind::Words;
            else if (kind == "calls")
                request.course.kind = CourseKind::Calls;
            else
                throw UsageProblem{"--kind: '" + kind + "' is none of signs, words, calls"};
        } else if (option == "--seed") {
            const std::string text = value();
            std::int64_t seed = 0;
            // Digits only, so that a sign or a space is refused before the conversion. The empty
            // text has to be tested by itself, as the search finds nothing wrong in it.
            bool good = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
            if (good) {
                const auto [end, error] =
                    std::from_chars(text.data(), text.data() + text.size(), seed);
                // The conversion still fails for a number beyond 64 bits. The limit of 2^62 - 1 is
                // the 4611686018427387903 of the message, and since the seed serves as the start
                // of the render's clock, it leaves that clock room below the 64-bit maximum.
                good = error == std::errc() && end == text.data() + text.size() &&
                       seed <= (std::int64_t(1) << 62) - 1;
            }
            if (!good)
                throw UsageProblem{"--seed: '" + text +
                                   "' is not a number from 0 to 4611686018427387903"};
            request.seed = seed;
        } else if (!groups && !course && option == "--file") {
            request.textFile = value();
        } else if (!groups && !course && option == "--encoding") {
            request.encoding = value();
            if (request.encoding != "utf-8" && request.encoding != "windows-1251")
                throw UsageProblem{"--encoding: '" + request.encoding +
                                   "' is neither utf-8 nor windows-1251"};
        } else if (!groups && !course && !option.starts_with("-") && !inlineValue) {
            // A text that begins with a dash does not get here, as it is taken for an option; it
            // has to come through --file. An empty argument does count as a text, and ReadText
            // refuses it later.
            if (request.text)
                throw UsageProblem{"more than one text ('" + option +
                                   "'); quote a text of several words"};
            request.text = option;
        } else if (option.starts_with("-")) {
            throw UsageProblem{"unknown option '" + option + "'"};
        } else {
            throw UsageProblem{"unexpected argument '" + option + "'"};
        }
    }
    if (request.output.empty())
        throw UsageProblem{"no output file (-o OUT.wav|.flac|.ogg|.mp3)"};
    // Taken from the command line alone, before the settings file can put its own count into the
    // settings.
    request.groupsGiven = given.contains("--groups");
    // Looks at the command line only. A dot from the settings file is no conflict: Check prefers
    // --wpm to it.
    if (given.contains("--wpm") && given.contains("--dot"))
        throw UsageProblem{"both --wpm and --dot given; the speed sets the dot"};
    if (request.keyFile && *request.keyFile == request.output)
        throw UsageProblem{"--key names the sound file '" + request.output + "'"};
    if (command == Command::Groups && request.mode.empty())
        throw UsageProblem{"no --mode (digits, letters, mixed, calls, words, abbreviations, qso "
                           "or radiogram)"};
    // The two are equal when both are given or neither is, so one test covers both mistakes and
    // the message picks the one that happened.
    if (command == Command::Text && request.text.has_value() == request.textFile.has_value())
        throw UsageProblem{request.text ? "both a TEXT and --file given"
                                        : "no text (TEXT or --file FILE)"};

    // The settings file first, then the options given on the command line.
    if (request.settingsFile) {
        const QString path = QString::fromLocal8Bit(request.settingsFile->c_str());
        // Opened and closed again just to turn an unreadable file into an error line with the
        // system's reason, before any key is read.
        QFile probe(path);
        if (!probe.open(QIODevice::ReadOnly))
            throw UsageProblem{"--settings: cannot read '" + *request.settingsFile +
                               "': " + probe.errorString().toStdString()};
        probe.close();
        const platform::ProfileFile ini(path);
        const QString section = QStringLiteral("Config");
        // The fallback for a key that the file lacks, in place of the defaults above. Without
        // Long, for example, the dot becomes 4 ms, which Check refuses as below 10 unless --dot or
        // --wpm is given.
        const QString missing = QStringLiteral("4");
        const std::array<std::pair<const char *, const char *>, 7> keys{
            {{"Long", "--dot"},
             {"freg", "--frequency"},
             {"time_znak", "--element-factor"},
             {"time_slow", "--sign-factor"},
             {"tire/tck", "--ratio"},
             {"group", "--groups"},
             {"zn_group", "--size"}}};
        for (const auto &[key, option] : keys) {
            // A text is sent whole: the group keys are not the text's to check.
            if (command == Command::Text &&
                (std::string_view(option) == "--groups" || std::string_view(option) == "--size"))
                continue;
            // Replaces the source along with the value, so that a bad number is reported as "Long
            // in FILE" and not as an option the user did not type.
            request.settings[option] = {
                ini.readString(section, QString::fromLatin1(key), missing).toStdString(),
                std::string(key) + " in " + *request.settingsFile};
        }
        // The rhythm beyond the settings window's fields, as the program reads it: a spacing
        // other than "itu" is the program's own, and a missing number is off.
        const QString training = QStringLiteral("Training");
        const auto stored = [&](const char *key) {
            return ini.readString(training, QString::fromLatin1(key), QString()).toStdString();
        };
        const std::string source = " in " + *request.settingsFile;
        request.settings["--spacing"] = {spacingOfStored(stored("spacing")), "spacing" + source};
        for (const auto &[key, option] :
             {std::pair{"effective", "--effective-wpm"}, std::pair{"edge", "--edge"}}) {
            // An empty text could not be checked as a number, so a missing or empty key becomes
            // "0", which is off for both options.
            const std::string value = stored(key);
            request.settings[option] = {value.empty() ? "0" : value, key + source};
        }
        const QString band = QString::fromLatin1(BandSection);
        for (const BandKey &key : BandKeys) {
            const std::string value =
                ini.readString(band, QString::fromLatin1(key.key), QString()).toStdString();
            // A missing or empty key leaves its field as it was. The member pointer in BandKeys
            // says which field a key fills, so a new key needs an entry in that table and no code
            // here.
            if (!value.empty())
                request.band.*key.text = BandText{value, key.key + source, true};
        }
    }
    // Comes last so that the command line wins over the file. The source becomes the option, and
    // --wpm enters the map here if it was given.
    for (const auto &[option, value] : given)
        request.settings[option] = {value, option};
    request.band = overlaid(request.band, givenBand);
    return request;
}

// Names the origin of a value for an error line: the key and file if it was read from one,
// otherwise the option.
std::string Where(const Setting &setting, const char *option)
{
    return setting.source.empty() ? std::string(option) : setting.source;
}

// The setting as the program converts it, within [low, high].
std::int32_t Integer(const Request &request, const char *option, std::int64_t low,
                     std::int64_t high, const char *unit = "")
{
    // at() would throw for an option without an entry, so callers pass only options for which
    // Parse sets a default.
    const Setting &setting = request.settings.at(option);
    std::int32_t value = 0;
    try {
        // Uses the program's own conversion instead of from_chars, so a text is accepted here by
        // the same rules. Its error becomes a UsageProblem that also tells where the text came
        // from.
        value = platform::strToInt(QString::fromStdString(setting.value));
    } catch (const platform::Error &error) {
        throw UsageProblem{Where(setting, option) + ": " + error.what()};
    }
    if (value < low || value > high)
        throw UsageProblem{Where(setting, option) + ": " + setting.value + " is out of range (" +
                           std::to_string(low) + " to " + std::to_string(high) + unit + ")"};
    return value;
}

// Matches exactly, so "Sine" is not "sine". The list for the message grows as the loop goes on and
// is complete when no value has matched.
std::string OneOf(const Request &request, const char *option,
                  std::initializer_list<const char *> values)
{
    const Setting &setting = request.settings.at(option);
    std::string list;
    for (const char *v : values) {
        if (setting.value == v)
            return setting.value;
        list += (list.empty() ? "" : ", ") + std::string(v);
    }
    throw UsageProblem{Where(setting, option) + ": '" + setting.value + "' is none of " + list};
}

// The values checked, in the controls' own texts.
struct Checked
{
    // The dot as finally settled, whether it came from --dot, --wpm or the settings file; Run
    // shows this number in the window, not the text of the setting.
    std::int32_t dotMs = 30;
    CheckedRhythm rhythm; // the main window's FRhythm, and a warning to say before the render
    std::int32_t volume = 50;
    // The item's index in RadioGroup1, not the place of the waveform in the help text.
    int waveItem = 0;
    bool intro = true, end = true;
    // Two rates live in here: rateHz is the file's and renderRateHz the one the tones are made at.
    // Run passes the first to the SoundFile and the second to the players.
    CheckedFile file; // the file's rate and encoding, and the rate the tones are made at
    bool bits16 = false;
    CheckedBand band; // the main window's FBand, and the warnings to say before the render
};

// The order matters: the dot comes first because the ratio, the sign factor and the rhythm are
// checked against it, and the file comes before the band, which needs the rate of the tones.
// Throws at the first bad value and changes nothing outside its result.
Checked Check(const Request &request, FileFormat format)
{
    Checked c;
    const auto text = [&](const char *option) {
        const Setting &setting = request.settings.at(option);
        return SettingText{setting.value, Where(setting, option)};
    };
    // When a speed was given the stored dot is not even converted, so a bad Long in the settings
    // file does no harm then.
    c.dotMs = request.settings.contains("--wpm") ? dotOfWpmSetting(text("--wpm"))
                                                 : Integer(request, "--dot", 10, 32767, " ms");
    const std::string ratio = OneOf(request, "--ratio", {"3/1", "4/1", "5/1", "6/1"});
    // The first character of the ratio is the number of dots in a dash. A dot of 6000 ms at 6/1
    // would make a dash of 36000 ms and is refused; at 3/1 the longest dot is 10922 ms, with a
    // dash of 32766. The product is taken in 64 bits.
    if (std::int64_t(ratio[0] - '0') * c.dotMs > 32767)
        throw UsageProblem{"--dot " + std::to_string(c.dotMs) + " with --ratio " + ratio +
                           ": a dash would be longer than 32767 ms"};
    const std::int32_t frequencyHz = Integer(request, "--frequency", 20, 20000, " Hz");
    // The result is dropped: the call is there for the range check, and Run hands the text itself
    // to the window.
    Integer(request, "--element-factor", 0, 32767);
    // Twice the group pause (after the intro, before the end) stays within 32 bits.
    Integer(request, "--sign-factor", 0, std::numeric_limits<std::int32_t>::max() / 12 / c.dotMs);
    c.volume = Integer(request, "--volume", 0, 100, " %");
    // The radio items stand in their own order: sine, noise, square, sawtooth, triangle.
    const std::string wave =
        OneOf(request, "--waveform", {"sine", "noise", "square", "sawtooth", "triangle"});
    const std::array<const char *, 5> items{"sine", "noise", "square", "sawtooth", "triangle"};
    // OneOf has refused other names already, so one of the items matches; "square", for example,
    // gives 2. The array has to keep the order of the radio items, since only the index is passed
    // on.
    for (std::size_t i = 0; i < items.size(); ++i)
        if (wave == items[i])
            c.waveItem = int(i);
    // The dot and the ratio go along because the limits depend on them: the edge is at most half a
    // dot, and the gaps are stretched only below the signs' own speed.
    c.rhythm = checkRhythm({text("--spacing"), text("--effective-wpm"), text("--edge")}, c.dotMs,
                           ratio[0] - '0');
    c.intro = OneOf(request, "--intro", {"on", "off"}) == "on";
    c.end = OneOf(request, "--end", {"on", "off"}) == "on";
    c.file = checkFile(request.file, format);
    c.bits16 = OneOf(request, "--bits", {"8", "16"}) == "16";
    const std::int32_t groups = Integer(request, "--groups", 1, 1000000000);
    const std::int32_t size = Integer(request, "--size", 1, 1000000000);
    // Each number may be fine while the product is not: 1000000 groups of 5000 signs are
    // 5000000000 signs. With both at most 1000000000, the product still fits 64 bits. The other
    // commands draw no groups and skip this test.
    if (request.command == Command::Groups &&
        std::int64_t(groups) * size > std::numeric_limits<std::int32_t>::max())
        throw UsageProblem{"--groups " + std::to_string(groups) + " of --size " +
                           std::to_string(size) + ": more than 2147483647 signs"};
    // The band is checked at the rate the tones are made at, not at the file's, which may be lower
    // because the sound is resampled afterwards.
    sound::BandSignal signal;
    signal.rateHz = c.file.renderRateHz;
    signal.toneHz = frequencyHz;
    c.band = checkBand(request.band, signal);
    return c;
}

// The text in Windows-1251, as the editor holds it.
std::string ReadText(const Request &request)
{
    QByteArray bytes;
    // Names the origin of the text in the error lines below.
    std::string source = "the text";
    if (request.textFile) {
        source = *request.textFile == "-" ? std::string("the standard input")
                                          : "'" + *request.textFile + "'";
        QFile file(QString::fromLocal8Bit(request.textFile->c_str()));
        // A single dash means standard input here, so a file of that name has to be given as
        // "./-".
        const bool opened = *request.textFile == "-" ? file.open(stdin, QIODevice::ReadOnly)
                                                     : file.open(QIODevice::ReadOnly);
        if (!opened)
            throw UsageProblem{"--file: cannot read '" + *request.textFile +
                               "': " + file.errorString().toStdString()};
        // UTF-8 takes at most two bytes for a character the editor can hold.
        const qint64 limit = qint64(2 * MemoCapacity);
        // A read that fails is told as such (a closed standard input), not as an empty text.
        std::array<char, 65536> chunk;
        // Reads at most one chunk of 64 KiB beyond the limit, so an endless standard input ends in
        // an error instead of filling the memory.
        while (bytes.size() <= limit) {
            const qint64 n = file.read(chunk.data(), qint64(chunk.size()));
            if (n < 0)
                throw UsageProblem{"--file: cannot read " + source + ": " +
                                   file.errorString().toStdString()};
            if (n == 0)
                break;
            bytes.append(chunk.data(), n);
        }
        if (bytes.size() > limit)
            throw UsageProblem{source + " is larger than the editor holds (" +
                               std::to_string(MemoCapacity / (1024 * 1024)) + " MiB)"};
    } else {
        bytes = QByteArray::fromStdString(*request.text);
    }
    QString text;
    if (request.encoding == "utf-8") {
        // A decoder object is used because it remembers whether it met invalid bytes;
        // QString::fromUtf8 would put replacement characters in their place and say nothing.
        QStringDecoder decoder(QStringDecoder::Utf8);
        text = decoder.decode(bytes);
        if (decoder.hasError())
            throw UsageProblem{source + " is not valid UTF-8" +
                               (request.textFile ? " (a Windows-1251 file needs --encoding "
                                                   "windows-1251)"
                                                 : "")};
    } else {
        text = platform::fromWindows1251(std::string_view(bytes.constData(), bytes.size()));
    }
    std::string windows1251;
    windows1251.reserve(std::size_t(text.size()));
    // Characters are counted and named whole: one beyond the basic plane is two UTF-16 units.
    qsizetype position = 0;
    // Ends at the first character without a Windows-1251 byte. What came before it took one unit
    // each, so the position in the message counts whole characters.
    for (qsizetype i = 0; i < text.size(); ++i) {
        ++position;
        const QChar ch = text[i];
        const char byte = platform::toWindows1251Char(ch);
        if (byte == platform::NoCharacterByte) {
            char32_t code = ch.unicode();
            // Joins a surrogate pair for the message: D83D followed by DE00 is reported as
            // U+1F600, where the first unit alone would read U+D83D. A surrogate without its
            // partner is reported as it stands.
            if (ch.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                code = QChar::surrogateToUcs4(ch, text[i + 1]);
            throw UsageProblem{source + ": character " + std::to_string(position) + " (U+" +
                               QString::number(std::uint32_t(code), 16).toUpper().toStdString() +
                               ") is not in Windows-1251"};
        }
        windows1251.push_back(byte);
    }
    if (windows1251.empty())
        throw UsageProblem{source + " is empty"};
    // The exact limit, now that a character is one byte. The test while reading was coarser,
    // because the bytes were not yet converted.
    if (windows1251.size() > MemoCapacity)
        throw UsageProblem{source + " is larger than the editor holds (" +
                           std::to_string(MemoCapacity / (1024 * 1024)) + " MiB)"};
    return windows1251;
}

// Set by the signal handler and read in Run. Nothing sets it back to false, so a signal counts for
// the rest of the process.
std::atomic<bool> interrupted{false};

// Does no more than set the flag, since a signal handler may do very little; discarding the file
// and printing happen later in Run. It has C linkage because std::signal takes a C function.
extern "C" void OnSignal(int)
{
    interrupted.store(true);
}

// Thrown by the render hook to leave a render from deep inside it. It is not derived from
// std::exception, so a handler for that type does not catch it on the way to Run.
struct Interrupted
{
};

// A progress bar on standard error, drawn when it is a terminal and the render has taken half
// a second, at most ten times a second.
class ProgressBar
{
public:
    // Descriptor 2 is standard error. When that is redirected to a file or a pipe, the bar stays
    // off and leaves no control characters there.
    explicit ProgressBar(bool enabled) : m_enabled(enabled && ::isatty(2)) {}
    ~ProgressBar() { clear(); }

    void update(RenderPass pass, int percent, double soundMs)
    {
        if (!m_enabled)
            return;
        const auto now = std::chrono::steady_clock::now();
        if (now - m_start < std::chrono::milliseconds(500) ||
            now - m_drawn < std::chrono::milliseconds(100))
            return;
        m_drawn = now;
        // A percentage above 100 would make the count of dots negative: 110 gives 33 signs of 30,
        // and -3 turned into a size would ask for a gigantic string. Within the range, 45 gives 13
        // signs and 17 dots.
        percent = std::clamp(percent, 0, 100);
        const int width = 30;
        const int filled = percent * width / 100;
        const long long seconds = (long long)(soundMs / 1000);
        // The carriage return without a newline draws each bar over the last one, and both labels
        // are five characters wide so that the bar does not jump between passes. A sound of
        // 3725000 ms reads 1:02:05.
        std::fprintf(stderr, "\r%s [%s%s] %3d%%  %lld:%02lld:%02lld of sound",
                     pass == RenderPass::Key ? "key  " : "sound",
                     std::string(std::size_t(filled), '#').c_str(),
                     std::string(std::size_t(width - filled), '.').c_str(), percent, seconds / 3600,
                     seconds / 60 % 60, seconds % 60);
        std::fflush(stderr);
        m_shown = true;
    }

    // Wipes the line so that a message printed next starts on an empty one. It does nothing when
    // no bar is on the screen, so it can be called again, as the destructor does after Run's own
    // calls.
    void clear()
    {
        if (m_shown)
            std::fprintf(stderr, "\r\033[K");
        m_shown = false;
    }

private:
    bool m_enabled;
    bool m_shown = false;
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
    // Still at the clock's epoch before the first drawing, so the first bar waits for the half
    // second only.
    std::chrono::steady_clock::time_point m_drawn{};
};

// Hands the status back so that a caller can print and return in one statement.
int Fail(const std::string &line, int status)
{
    std::fprintf(stderr, "tikton-render: %s\n", line.c_str());
    return status;
}

// Carries out one command and returns the exit status. Options, rates and the text are checked
// before the output is opened, the output is opened before the windows and the speech are set up,
// and the key is delivered only once the sound file is in place.
int Run(Command command, const std::vector<std::string_view> &args, const char *programPath)
{
    Request request;
    Checked checked;
    std::string text;
    std::optional<FileFormat> format;
    try {
        request = Parse(command, args);
        // The format has to be known before Check, because the quality and bit rate options are
        // judged against it.
        format = formatForPath(request.output);
        if (!format)
            throw UsageProblem{"'" + request.output +
                               "': unknown extension (use .wav, .flac, .ogg or .mp3)"};
        checked = Check(request, *format);
        if (checked.file.rateHz > maxRateHz(*format))
            throw UsageProblem{std::string(formatName(*format)) + " holds at most " +
                               std::to_string(maxRateHz(*format)) +
                               " samples per second; use --rate 44100"};
        // Read after the options have passed, so that a bad option is reported at once and not
        // only after standard input has been waited for.
        if (command == Command::Text)
            text = ReadText(request);
    } catch (const UsageProblem &problem) {
        return Fail(problem.text, 2);
    } catch (const SettingError &error) {
        return Fail(error.what(), 2);
    }
    // Warnings wait until all the checks above have passed, so they do not precede an error line.
    // They leave the exit status alone.
    if (checked.rhythm.warning)
        std::fprintf(stderr, "tikton-render: warning: %s\n", checked.rhythm.warning->c_str());
    for (const std::string &warning : checked.band.warnings)
        std::fprintf(stderr, "tikton-render: warning: %s\n", warning.c_str());

    if (holdsOtherThanAFile(request.output))
        return Fail("cannot write '" + request.output + "': not a regular file", 1);
    std::optional<SoundFile> file;
    try {
        // Opened this early so that an output that cannot be created is reported before the lesson
        // is spoken or anything is rendered.
        file.emplace(request.output, *format, checked.file.rateHz, checked.file.encoding);
    } catch (const FileError &error) {
        return Fail("cannot create '" + request.output + "': " + error.what(), 1);
    }

    // The windows are made but never shown; the toolkit's own notices are of no use here.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    // QApplication keeps a reference to the count and uses the array for as long as it lives, so
    // both are declared before it in the same scope. It gets the program's name alone, which keeps
    // Qt from reading this program's options as its own.
    int appArgc = 1;
    char *appArgv[] = {const_cast<char *>(programPath), nullptr};
    QApplication app(appArgc, appArgv);

    // A lesson's items and their answers, spoken before anything is written (the
    // lists lie beside the program, which the application knows).
    std::optional<CoursePlan> lesson;
    if (command == Command::Course) {
        request.course.latin = request.latin;
        // The lesson is drawn from the seed, so the same --seed and settings give the same items
        // again.
        request.course.seed =
            std::uint64_t(request.seed ? *request.seed : platform::SystemClock().timeOfDayMs());
        try {
            // Static, so it is made when the first course is planned and lives on after this
            // function has returned.
            static speech::Speaker speaker;
            const training::material::Lists lists(OperatingDrills::defaultListFolder());
            // The answers are planned at the rate of the tones, not at the file's. A request that
            // cannot be met ends with status 2, as a bad option does, while missing word lists or
            // failing speech end with status 1.
            lesson = planCourse(request.course, lists, speaker, checked.file.renderRateHz,
                                request.pauses);
        } catch (const CourseError &error) {
            return Fail(error.what(), 2);
        } catch (const training::material::ListError &error) {
            return Fail(error.what(), 1);
        } catch (const speech::SpeechError &error) {
            return Fail(error.what(), 1);
        }
    }

    // The one number that the render's clock starts from; the idle player and the passes of
    // renderKeyed are given the same.
    const std::int64_t base = request.seed ? *request.seed : platform::SystemClock().timeOfDayMs();
    ProgressBar bar(!request.quiet);
    // Stays empty until the sound file has been committed, so it also tells the code after the
    // block whether there was success.
    std::optional<std::string> key;
    int status = 0;
    {
        // The windows are set up on a player that writes nothing; each pass puts its own in
        // its place.
        NullSink nothing;
        // The order of these declarations counts: the windows are destroyed first, while the
        // services and the player they were set up on still exist.
        RenderPlayer idle(nothing, checked.file.renderRateHz, base);
        ScopedRenderServices services(idle);
        TForm1 form1;
        TForm2 form2;
        // The global pointer through which the program's code reaches its settings window; it has
        // to be set before a transmission starts.
        Form2 = &form2;
        const auto setting = [&](const char *option) {
            return QString::fromStdString(request.settings.at(option).value);
        };
        // The controls get the texts that Check has passed, since the windows' code reads its
        // settings from there as if they had been typed.
        form2.Edit1->setText(setting("--frequency"));
        // The number and not the text, because the dot may have been worked out from --wpm.
        form2.Edit2->setText(QString::number(checked.dotMs));
        form2.Edit3->setText(setting("--element-factor"));
        form2.Edit6->setText(setting("--sign-factor"));
        form2.Edit4->setText(setting("--groups"));
        form2.Edit5->setText(setting("--size"));
        form2.ComboBox1->setEditText(setting("--ratio"));
        form2.RadioGroup1->setItemIndex(checked.waveItem);
        form2.CheckBox1->setChecked(checked.intro);
        form2.CheckBox2->setChecked(checked.end);
        form1.TrackBar1->setValue(checked.volume);
        // The tones are made at 96000 or at 44100 samples per second, so the comparison with one
        // of them is enough to choose the quality.
        form1.ToneSynth1->SetQuality(checked.file.renderRateHz == 96000 ? tsHiQ : tsLoQ);
        form1.ToneSynth1->SetResolution(checked.bits16 ? ts16Bit : ts8Bit);
        form1.FRhythm = checked.rhythm.options;
        // The conditions are seeded from the clock's time of day as the transmission starts:
        // the render's clock starts at the seed.
        form1.FBand = checked.band.settings;
        // One layout: the other toggle's click leaves only this one's pass.
        if (request.latin)
            form1.BitBtn4Click();
        else
            form1.BitBtn3Click();
        // Chooses what SpeedButton1Click will send. A course goes through this chain as well, but
        // is started below by CoursePass from its own plan.
        if (command == Command::Text) {
            form1.N13Click();
            form1.Memo1->setText(text);
        } else if (const std::optional<training::material::Kind> drill =
                       training::material::kindOfName(request.mode)) {
            form1.FDrills->check(*drill);
            form1.FDrills->radiogramGroups =
                request.radiogram == "digits"  ? training::material::RadiogramGroups::Digits
                : request.radiogram == "mixed" ? training::material::RadiogramGroups::Mixed
                                               : training::material::RadiogramGroups::Letters;
            form1.FDrills->radiogramCount = request.groupsGiven ? setting("--groups").toInt() : 50;
        } else if (request.mode == "digits") {
            form1.N10Click();
        } else if (request.mode == "letters") {
            form1.N11Click();
        } else {
            form1.N12Click();
        }

        // The three things renderKeyed needs of the windows: to start the transmission, to ask
        // whether it was stopped, and to read the key from the editor afterwards. It can so run a
        // pass without knowing whether a lesson or a button click lies behind it.
        const KeyedTransmission transmission{[&] {
                                                 if (lesson) {
                                                     // CoursePass is called directly and not by way of
                                                     // the button, so the flag that the next callback
                                                     // reports is cleared here first.
                                                     form1.FStopped = false;
                                                     form1.CoursePass(*lesson);
                                                 } else {
                                                     form1.SpeedButton1Click();
                                                 }
                                             },
                                             [&] { return form1.FStopped; },
                                             [&] { return keyText(form1.Memo1->text()); }};
        const RenderHook hook = [&](RenderPass pass, const RenderPlayer &player) {
            // The handler's flag becomes an exception here, in ordinary code, where the render can
            // be unwound and the file discarded.
            if (interrupted.load())
                throw Interrupted{};
            // A negative value means that the player has no plan to measure against; the window's
            // own gauge is shown then.
            const int planned = player.plannedPercent();
            bar.update(pass, planned >= 0 ? planned : form1.Gauge1->percentDone(), player.nowMs());
        };
        // Installed only now: until here a signal ends the process in its default way, while from
        // here on the render has to notice the flag.
        std::signal(SIGINT, OnSignal);
        std::signal(SIGTERM, OnSignal);
        std::signal(SIGHUP, OnSignal);
        try {
            std::optional<std::string> rendered =
                renderKeyed(*file, checked.file.renderRateHz, base, transmission, hook);
            // Asked once more because a signal may come after the hook's last call. A render that
            // returned no key counts as interrupted too, so neither case reaches the commit.
            if (interrupted.load() || !rendered)
                throw Interrupted{};
            // Stands before the key is set: if the commit throws, the key stays empty and the run
            // counts as failed.
            file->commit();
            key = std::move(rendered);
        } catch (const Interrupted &) {
            // This handler and those after it discard the unfinished file and wipe the bar before
            // Fail prints, so that the message does not run into the bar. A new handler has to do
            // the same and set the status.
            file->discard();
            bar.clear();
            status = Fail("interrupted; nothing written", 1);
        } catch (const LengthError &error) {
            file->discard();
            bar.clear();
            // A sound too long for the file comes from the values the user chose, hence status 2
            // and not 1.
            status = Fail(error.what(), 2);
        } catch (const FileError &error) {
            file->discard();
            bar.clear();
            status = Fail("cannot write '" + request.output + "': " + error.what(), 1);
        } catch (const ToneError &error) {
            file->discard();
            bar.clear();
            status = Fail(error.what(), 1);
        } catch (const platform::Error &error) {
            file->discard();
            bar.clear();
            // Status 2 as in Integer, where the same type of error means a setting that cannot be
            // converted.
            status = Fail(error.what(), 2);
        } catch (const std::exception &error) {
            // Has to stay last: placed before the others, it would catch those of them that derive
            // from std::exception and lose their own status.
            file->discard();
            bar.clear();
            status = Fail(error.what(), 1);
        }
        bar.clear();
        // Reset before form2 is destroyed at the end of this block, so that the global does not
        // point to a window that is gone.
        Form2 = nullptr;
    }
    // No key means that nothing was committed; the status was set where the render failed.
    if (!key)
        return status;
    // The sound file is in place; a key file that cannot be written leaves it there.
    if (request.keyFile) {
        std::string error;
        // A failure here changes the status but does not end the run, so the key of a course or of
        // groups is still printed below.
        if (!writeAtomically(*request.keyFile, keyFileText(*key), error))
            status = Fail("cannot write the key to '" + *request.keyFile + "': " + error, 1);
    }
    // The sender of a text has it already, so it is not printed. Messages, warnings and the bar go
    // to standard error, which leaves standard output to the key alone and lets it be redirected.
    if (command != Command::Text && !key->empty())
        std::printf("%s\n", key->c_str());
    return status;
}

} // namespace

// The arguments begin after the command's own word; Parse would take a leading "text" for the text
// to send.
int runText(const std::vector<std::string_view> &args, const char *programPath)
{
    return Run(Command::Text, args, programPath);
}

int runGroups(const std::vector<std::string_view> &args, const char *programPath)
{
    return Run(Command::Groups, args, programPath);
}

int runCourse(const std::vector<std::string_view> &args, const char *programPath)
{
    return Run(Command::Course, args, programPath);
}

// Points to static text, which the caller must not free.
const char *transmitHelp()
{
    return Help;
}

} // namespace render
