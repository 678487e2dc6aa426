/*
 * Composes a spoken Morse lesson: a list of signs, words or calls, each paired with the words a
 * voice says as its answer. courseItems draws the items from the request's seed and works out
 * their spoken text; planCourse calls it, has the speaker say each item and stores the speech as a
 * WAVE image. Sent text is Windows-1251, one byte a sign, while spoken text is UTF-8. Items and
 * answers run in parallel, so the same index in both belongs together.
 */
#include "render/Course.h"

#include "platform/Codec1251.h"
#include "sound/Draws.h"
#include "training/Lessons.h"
#include "training/SignSet.h"
#include "training/material/Pick.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace render {

namespace {

// The names of the Cyrillic capitals А..Я (Windows-1251 0xC0..0xDF) as a Russian voice says
// them; Ъ, which is never sent, has none.
constexpr std::array<const char *, 32> RussianLetters{
    "а",   "бэ", "вэ", "гэ", "дэ", "е",  "жэ",          "зэ", "и", "и краткое", "ка",
    "эль", "эм", "эн", "о",  "пэ", "эр", "эс",          "тэ", "у", "эф",        "ха",
    "цэ",  "че", "ша", "ща", "",   "ы",  "мягкий знак", "э",  "ю", "я"};
// Indexed by the distance from 'A', as the digit tables are from '0', so the order of the entries
// must not change.
constexpr std::array<const char *, 26> EnglishLetters{
    "ay",  "bee", "see", "dee", "ee",         "eff", "gee", "aitch", "eye",
    "jay", "kay", "el",  "em",  "en",         "oh",  "pee", "cue",   "ar",
    "ess", "tee", "you", "vee", "double you", "ex",  "why", "zed"};
constexpr std::array<const char *, 10> RussianDigits{"ноль", "один",  "два",  "три",    "четыре",
                                                     "пять", "шесть", "семь", "восемь", "девять"};
constexpr std::array<const char *, 10> EnglishDigits{"zero", "one", "two",   "three", "four",
                                                     "five", "six", "seven", "eight", "nine"};

// Where char is signed, a Cyrillic letter is negative (0xC0 is -64) and would fail the range tests
// and index wrongly; the unsigned byte avoids that.
std::uint8_t byteOf(char c)
{
    return static_cast<std::uint8_t>(c);
}

// The signs an item may be: the lesson's (or all), as written in the layout asked for.
std::vector<char> signsOf(const CourseRequest &request)
{
    const training::SignSet set =
        request.lesson ? training::lessonSigns(*request.lesson) : training::SignSet::all();
    // May be empty when the lesson has no signs in the layout asked for; courseItems turns that
    // into an error for a lesson of signs or words.
    const std::string signs = set.textIn(request.latin);
    return std::vector<char>(signs.begin(), signs.end());
}

// The beginning of an error sentence, which the throwing code in courseItems completes.
std::string lessonName(const CourseRequest &request)
{
    return request.lesson ? "В уроке " + std::to_string(*request.lesson) : "Среди знаков";
}

// Decoding to Unicode first lets QString lower Cyrillic letters as well as Latin ones, whatever
// the C locale.
std::string lowerUtf8(const std::string &windows1251)
{
    return platform::fromWindows1251(windows1251).toLower().toStdString();
}

// A call as it is read on the air: letter by letter, "/" as "stroke".
std::string spokenCall(const std::string &call)
{
    std::string spoken;
    for (const char c : call) {
        // The commas keep the names apart: "AB1/P" becomes "ay, bee, one, stroke, pee".
        if (!spoken.empty())
            spoken += ", ";
        spoken += c == '/' ? std::string("stroke") : spokenSign(c, speech::Language::English);
    }
    return spoken;
}

// A mono 16-bit PCM RIFF/WAVE image of the samples, as the players take tones.
std::vector<std::uint8_t> waveImage16(const std::vector<std::int16_t> &samples,
                                      std::uint32_t rateHz)
{
    std::vector<std::uint8_t> image;
    // Writes the low byte first, as RIFF requires: put(16, 4) gives the bytes 16, 0, 0, 0.
    const auto put = [&image](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            image.push_back(std::uint8_t(value >> (8 * i)));
    };
    // Copies exactly four characters without the closing zero, which is why "fmt " needs its
    // trailing space.
    const auto tag = [&image](const char *four) { image.insert(image.end(), four, four + 4); };
    // Two bytes a sample. The RIFF size adds the 36 header bytes that follow it: 4 for "WAVE", 24
    // for the format chunk and 8 for the data chunk's header. So 8000 samples give 16000 and
    // 16036.
    const std::uint32_t data = std::uint32_t(samples.size() * 2);
    tag("RIFF");
    put(36 + data, 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    put(1, 2); // PCM
    put(1, 2); // mono
    put(rateHz, 4);
    // Bytes a second, then bytes a sample frame, then bits a sample; all three must change
    // together if the sample format does.
    put(rateHz * 2, 4);
    put(2, 2);
    put(16, 2);
    tag("data");
    put(data, 4);
    for (const std::int16_t sample : samples)
        put(std::uint16_t(sample), 2);
    return image;
}

} // namespace

// The language decides only how digits and punctuation are named; a letter is named in its own
// alphabet. Latin letters are taken in either case, Cyrillic ones only as capitals: Ж is 0xC6,
// entry 6, "жэ". Ъ and unknown signs give an empty string.
std::string spokenSign(char sign, speech::Language language)
{
    const bool russian = language == speech::Language::Russian;
    const std::uint8_t b = byteOf(sign);
    if (b >= '0' && b <= '9')
        return russian ? RussianDigits[b - '0'] : EnglishDigits[b - '0'];
    if (b >= 'A' && b <= 'Z')
        return EnglishLetters[b - 'A'];
    if (b >= 'a' && b <= 'z')
        return EnglishLetters[b - 'a'];
    if (b >= 0xC0 && b <= 0xDF)
        return RussianLetters[b - 0xC0];
    switch (sign) {
    case '-':
        return russian ? "тире" : "dash";
    case ',':
        return russian ? "запятая" : "comma";
    case '/':
        return russian ? "дробь" : "stroke";
    case '?':
        return russian ? "вопрос" : "question mark";
    default:
        return {};
    }
}

std::vector<CourseItem> courseItems(const CourseRequest &request,
                                    const training::material::Lists &lists)
{
    namespace material = training::material;
    const speech::Language language =
        request.latin ? speech::Language::English : speech::Language::Russian;
    std::vector<CourseItem> items;
    const int count = std::max(request.items, 0);
    switch (request.kind) {
    case CourseKind::Signs: {
        const std::vector<char> signs = signsOf(request);
        // Has to come before the draws, which index into signs and take a remainder by its size.
        if (signs.empty())
            throw CourseError(lessonName(request) + " нет знаков " +
                              (request.latin ? "латиницы" : "кириллицы") + ": урок не составлен.");
        sound::Draws draws(request.seed);
        // An index no sign has, so the first draw is never taken for a repeat.
        std::size_t last = signs.size();
        for (int i = 0; i < count; ++i) {
            // A repeat is moved on by 1 to size - 1 places, wrapping round, which reaches every
            // sign but the same one. With 5 signs and a repeated 3, second draws of 0 to 3 give 4,
            // 0, 1 and 2.
            std::size_t at = training::material::pickBelow(draws, signs.size());
            // Never the same sign twice in a row while there is another.
            if (signs.size() > 1 && at == last)
                at = (at + 1 + training::material::pickBelow(draws, signs.size() - 1)) %
                     signs.size();
            last = at;
            items.push_back({std::string(1, signs[at]), spokenSign(signs[at], language), language});
        }
        break;
    }
    case CourseKind::Words: {
        const std::vector<char> signs = signsOf(request);
        const auto sendable = [&signs](const std::string &word) {
            return std::all_of(word.begin(), word.end(), [&signs](char c) {
                return std::find(signs.begin(), signs.end(), c) != signs.end();
            });
        };
        // Words drawn by frequency, those of other signs left out; enough draws that a lesson
        // with a few words of its own still fills the lesson.
        material::Request words;
        words.kind = material::Kind::Words;
        words.latin = request.latin;
        // Fifty draws for each item wanted, so 20 items ask for 1000 words; at least one item's
        // worth is asked for even when count is 0.
        words.count = std::max(count, 1) * 50;
        words.seed = request.seed;
        for (const std::string &word : material::draw(lists, words).groups) {
            if (int(items.size()) >= count)
                break;
            // The comparison is with the last word kept, not the last drawn, so skipped words in
            // between do not let a repeat through. A lesson whose signs make a single word
            // therefore gives one item.
            if (sendable(word) && (items.empty() || items.back().sent != word))
                items.push_back({word, lowerUtf8(word), language});
        }
        // Only a wholly empty result is an error; a list shorter than count is returned as it is,
        // and a request for no items gets an empty list.
        if (items.empty() && count > 0)
            throw CourseError(lessonName(request) + " не складывается ни одно слово списка: "
                                                    "возьмите урок дальше.");
        break;
    }
    // Neither the lesson nor the layout limits calls, and they are spoken in English whatever
    // request.latin says.
    case CourseKind::Calls: {
        material::CallDraw calls(request.seed);
        for (int i = 0; i < count; ++i) {
            const std::string call = calls.next();
            items.push_back({call, spokenCall(call), speech::Language::English});
        }
        break;
    }
    }
    return items;
}

CoursePlan planCourse(const CourseRequest &request, const training::material::Lists &lists,
                      speech::Speaker &speaker, std::uint32_t rateHz, const CoursePauses &pauses)
{
    CoursePlan plan;
    plan.items = courseItems(request, lists);
    plan.pauses = pauses;
    // 1/√2, the RMS level of a sine of amplitude 1.
    constexpr double ToneRms = 0.70710678;
    for (const CourseItem &item : plan.items) {
        const std::vector<float> said = speaker.say(item.spoken, item.language, rateHz, ToneRms);
        // Samples are clamped before scaling, since a value beyond full scale would not fit 16
        // bits: 1.5 becomes 32767 and -1 becomes -32767.
        std::vector<std::int16_t> samples(said.size());
        for (std::size_t i = 0; i < said.size(); ++i)
            samples[i] = std::int16_t(std::lround(std::clamp(said[i], -1.0f, 1.0f) * 32767.0f));
        // An item with no speech still gets an empty entry, which keeps answers in step with
        // plan.items.
        plan.answers.push_back(samples.empty() ? std::vector<std::uint8_t>()
                                               : waveImage16(samples, rateHz));
    }
    return plan;
}

} // namespace render
