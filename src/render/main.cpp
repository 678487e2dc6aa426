// tikton-render: writes the tone generator's tones and whole transmissions to sound files,
// without sound.

#include "platform/Services.h"
#include "platform/SystemServices.h"
#include "render/KeyedRender.h"
#include "render/SoundFile.h"
#include "render/Transmit.h"
#include "tonesynth/ToneSynth.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The --help output prints this, and every usage error raised in this source ends with it, even
// for an unknown command.
constexpr const char *ToneUsage =
    "tikton-render tone [--frequency HZ] [--duration MS] "
    "[--waveform sine|square|triangle|sawtooth|noise] [--bits 8|16] [--rate 44100|96000] "
    "[--adsr A,D,S,R] -o FILE.wav";

// What a "tone" command asks for; an option not given keeps the component's default.
struct TToneRequest
{
    std::optional<std::int16_t> Frequency;
    std::optional<std::int16_t> Duration;
    std::optional<TTSWave> Waveform;
    std::optional<TTSResolution> Resolution;
    std::optional<TTSQuality> Quality;
    std::optional<std::int16_t> Envelope[4]; // Attack, Decay, Sustain, Release
    // Set only when all four parts of --adsr have parsed. RunTone relies on it to read the four
    // Envelope values unchecked and to choose PrepareADSR() over Prepare().
    bool WithEnvelope = false;
    std::string Output;
};

// A whole decimal integer with an optional minus sign, passed on as its low 16 bits, read as
// signed, as the component's 16-bit properties take a wider integer.
std::optional<std::int16_t> ParseLow16(std::string_view text)
{
    // Parsing in 64 bits lets values beyond the 16-bit range through to be wrapped: 40000 becomes
    // -25536 and 66336 becomes 800.
    std::int64_t value = 0;
    const char *first = text.data();
    const char *last = text.data() + text.size();
    const auto [end, error] = std::from_chars(first, last, value);
    // from_chars stops at the first character that does not fit and still reports success, so
    // "800Hz" is caught only by end != last. A number too big for 64 bits comes back as an error.
    if (text.empty() || error != std::errc() || end != last)
        return std::nullopt;
    return std::int16_t(std::uint16_t(std::uint64_t(value) & 0xFFFFu));
}

// Names match exactly, lower case only; anything else gives nullopt, which the caller reports as a
// bad value.
std::optional<TTSWave> ParseWaveform(std::string_view text)
{
    if (text == "sine")
        return tsSine;
    if (text == "square")
        return tsSquare;
    if (text == "triangle")
        return tsTriangle;
    if (text == "sawtooth")
        return tsSawtooth;
    if (text == "noise")
        return tsNoise;
    return std::nullopt;
}

// Takes exactly four comma-separated integers, cutting each off the front of text. After a failure
// the parts already read stay in request, so the caller must give the request up.
bool ParseEnvelope(std::string_view text, TToneRequest &request)
{
    for (int part = 0; part < 4; ++part) {
        const std::size_t comma = text.find(',');
        const bool last = part == 3;
        // The first three parts must be followed by a comma and the fourth must not: "1,2,3" fails
        // at the third part, "1,2,3,4,5" at the fourth.
        if (last != (comma == std::string_view::npos))
            return false;
        // With no comma left, the length is npos and substr takes the whole rest. An empty part,
        // as in "1,,3,4", is refused by ParseLow16.
        request.Envelope[part] = ParseLow16(text.substr(0, comma));
        if (!request.Envelope[part])
            return false;
        if (!last)
            text.remove_prefix(comma + 1);
    }
    request.WithEnvelope = true;
    return true;
}

// Parses the arguments after "tone". On a malformed argument returns false with the problem
// in error.
bool ParseToneArguments(const std::vector<std::string_view> &args, TToneRequest &request,
                        std::string &error)
{
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view option = args[i];
        // Each option takes a value, so a last argument standing alone is an error whatever it is.
        // This comes before the option is looked up: an unknown one in last place is reported as
        // missing its value.
        if (i + 1 >= args.size()) {
            error = option.starts_with("-") ? "missing value after " + std::string(option)
                                            : "unexpected argument '" + std::string(option) + "'";
            return false;
        }
        // The value is taken as it stands, even with a leading minus, so negative numbers get
        // through. An option given twice keeps its later value.
        const std::string_view value = args[++i];
        bool good = true;
        if (option == "--frequency") {
            request.Frequency = ParseLow16(value);
            good = request.Frequency.has_value();
        } else if (option == "--duration") {
            request.Duration = ParseLow16(value);
            good = request.Duration.has_value();
        } else if (option == "--waveform") {
            request.Waveform = ParseWaveform(value);
            good = request.Waveform.has_value();
        } else if (option == "--bits") {
            good = value == "8" || value == "16";
            // A bad value also lands here as 16 bits, but good is then false and the parse ends
            // below. The rate works the same way.
            request.Resolution = value == "8" ? ts8Bit : ts16Bit;
        } else if (option == "--rate") {
            good = value == "44100" || value == "96000";
            request.Quality = value == "44100" ? tsLoQ : tsHiQ;
        } else if (option == "--adsr") {
            good = ParseEnvelope(value, request);
        } else if (option == "-o") {
            request.Output = std::string(value);
            good = !value.empty();
        } else {
            error = "unknown option '" + std::string(option) + "'";
            return false;
        }
        if (!good) {
            error = "bad value '" + std::string(value) + "' for " + std::string(option);
            return false;
        }
    }
    if (request.Output.empty()) {
        error = "no output file (-o FILE.wav)";
        return false;
    }
    // The tone is the component's wave image as it is: a name that asks for another format
    // would hold WAV under it.
    if (const std::string ext = render::extensionOf(request.Output);
        !ext.empty() && ext != ".wav") {
        error = "'" + request.Output + "': tone writes WAV only (-o FILE.wav)";
        return false;
    }
    return true;
}

// Returns the exit status for a bad command line, so that callers can report and return in one
// statement.
int UsageError(const std::string &problem, const char *usage)
{
    std::fprintf(stderr, "tikton-render: %s; usage: %s\n", problem.c_str(), usage);
    return 2;
}

// Checks the arguments and the output's target before any synthesis, then builds the whole sound
// file in memory and writes it in one go. Returns 2 for bad arguments and 1 when the tone cannot
// be built or written.
int RunTone(const std::vector<std::string_view> &args)
{
    TToneRequest request;
    std::string error;
    if (!ParseToneArguments(args, request, error))
        return UsageError(error, ToneUsage);
    if (render::holdsOtherThanAFile(request.Output)) {
        std::fprintf(stderr, "tikton-render: cannot write '%s': not a regular file\n",
                     request.Output.c_str());
        return 1;
    }

    // No sound and no volume: the component skips them. Noise draws from a real generator.
    platform::SystemClock clock;
    // The generator is built on the clock, so the clock has to be declared first and thereby
    // outlive it.
    platform::XoshiroRandom random{clock};
    random.randomize();
    platform::Services &services = platform::services();
    services = platform::Services{};
    services.clock = &clock;
    services.random = &random;

    bool built = false;
    std::vector<std::uint8_t> image;
    {
        // The block ends the synth's life before the services are reset below; the image is copied
        // out because it is needed after that.
        TToneSynth synth;
        if (request.Frequency)
            synth.SetFrequency(*request.Frequency);
        if (request.Duration)
            synth.SetDuration(*request.Duration);
        if (request.Waveform)
            synth.SetWaveform(*request.Waveform);
        if (request.Resolution)
            synth.SetResolution(*request.Resolution);
        if (request.Quality)
            synth.SetQuality(*request.Quality);
        if (request.WithEnvelope) {
            synth.SetAttack(*request.Envelope[0]);
            synth.SetDecay(*request.Envelope[1]);
            synth.SetSustain(*request.Envelope[2]);
            synth.SetRelease(*request.Envelope[3]);
            built = synth.PrepareADSR();
        } else {
            built = synth.Prepare();
        }
        if (built)
            image.assign(synth.WaveImage(), synth.WaveImage() + synth.WaveImageSize());
    }
    // The services object outlives this call but points at the local clock and generator, so it
    // must let go of them before they are destroyed.
    services = platform::Services{};
    if (!built) {
        std::fprintf(stderr, "tikton-render: not enough memory for the tone\n");
        return 1;
    }
    // The size is passed explicitly because the image is binary: a zero byte in it must not end
    // the data.
    if (!render::writeAtomically(
            request.Output,
            std::string_view(reinterpret_cast<const char *>(image.data()), image.size()), error)) {
        std::fprintf(stderr, "tikton-render: cannot write '%s': %s\n", request.Output.c_str(),
                     error.c_str());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<std::string_view> args(argv + 1, argv + argc);
    if (args.empty())
        return UsageError("no command (tone, text, groups or course; --help)", ToneUsage);
    const std::string_view command = args.front();
    // command is a view of the characters in argv, not of the vector's element, so it stays valid
    // after the erase.
    args.erase(args.begin());
    if (command == "--help" || command == "-h" || command == "help") {
        std::printf("usage: %s\n%s", ToneUsage, render::transmitHelp());
        return 0;
    }
    if (command == "--version") {
        std::printf("tikton-render %s\n", TIKTON_VERSION);
        return 0;
    }
    // A help flag anywhere wins over the command, even an unknown one, and over an option's value:
    // "tone -o -h" prints the help and writes nothing.
    for (const std::string_view arg : args) {
        if (arg == "--help" || arg == "-h") {
            std::printf("usage: %s\n%s", ToneUsage, render::transmitHelp());
            return 0;
        }
    }
    if (command == "tone")
        return RunTone(args);
    if (command == "text")
        return render::runText(args, argv[0]);
    if (command == "groups")
        return render::runGroups(args, argv[0]);
    if (command == "course")
        return render::runCourse(args, argv[0]);
    return UsageError(
        "unknown command '" + std::string(command) + "' (tone, text, groups or course)", ToneUsage);
}
