/*
 * Turns measured tones back into text by comparing each tone, and the silence before it, with the
 * dot length. The decoder gathers dots and dashes in a pending code; a long enough silence, or the
 * end of the tones, closes that code and looks it up in the table. Each measured length is also
 * kept in the list of its kind, so that a caller can check the rhythm as well as the text.
 */
#include "MorseDecoder.h"

#include <QStringList>

#include <string_view>
#include <utility>

namespace e2e {

namespace {

// The Russian Morse alphabet as the decoder knows it, apart from the program's own table, so
// that a wrong code in the program shows as a wrong sign. Windows-1251 signs.
constexpr std::pair<std::string_view, char> Alphabet[] = {
    {".----", '1'},   {"..---", '2'},   {"...--", '3'},   {"....-", '4'},    {".....", '5'},
    {"-....", '6'},   {"--...", '7'},   {"---..", '8'},   {"----.", '9'},    {"-----", '0'},
    {".-", '\xC0'},   {"-...", '\xC1'}, {".--", '\xC2'},  {"--.", '\xC3'},   {"-..", '\xC4'},
    {".", '\xC5'},    {"...-", '\xC6'}, {"--..", '\xC7'}, {"..", '\xC8'},    {".---", '\xC9'},
    {"-.-", '\xCA'},  {".-..", '\xCB'}, {"--", '\xCC'},   {"-.", '\xCD'},    {"---", '\xCE'},
    {".--.", '\xCF'}, {".-.", '\xD0'},  {"...", '\xD1'},  {"-", '\xD2'},     {"..-", '\xD3'},
    {"..-.", '\xD4'}, {"....", '\xD5'}, {"-.-.", '\xD6'}, {"---.", '\xD7'},  {"----", '\xD8'},
    {"--.-", '\xD9'}, {"-.--", '\xDB'}, {"-..-", '\xDC'}, {"..-..", '\xDD'}, {"..--", '\xDE'},
    {".-.-", '\xDF'}, {"-...-", '-'},   {".-.-.-", ','},  {"-..-.", '/'},    {"..--..", '?'},
};

char SignOfCode(const std::string &code)
{
    for (const auto &[kod, sign] : Alphabet) {
        if (code == kod)
            return sign;
    }
    // No table entry has this sign, so an unknown code stays visible in the text.
    return '#';
}

} // namespace

DecodedMorse decodeMorse(const std::vector<Segment> &tones, const Recording &recording,
                         double dotMs, double wordGapAboveMs)
{
    DecodedMorse decoded;
    std::string code;
    auto endSign = [&] {
        // Empty only when there were no tones; without this check they would decode as one unknown
        // sign.
        if (code.empty())
            return;
        decoded.codes.push_back(code);
        decoded.text.push_back(SignOfCode(code));
        code.clear();
    };
    for (std::size_t i = 0; i < tones.size(); ++i) {
        if (i > 0) {
            const double gapMs = recording.ms(tones[i].onset - tones[i - 1].offset);
            // The gap is judged before its tone is added, since it may close the previous code.
            // With a 30 ms dot and a word limit of 200, 30 ms stays inside the sign, 120 ends it
            // and 300 ends the word.
            if (gapMs < 2 * dotMs) {
                decoded.elementGapsMs.push_back(gapMs);
            } else if (gapMs < wordGapAboveMs) {
                decoded.signGapsMs.push_back(gapMs);
                endSign();
            } else {
                decoded.wordGapsMs.push_back(gapMs);
                endSign();
                decoded.text.push_back(' ');
            }
        }
        const double lengthMs = recording.ms(tones[i].length());
        if (lengthMs < 2 * dotMs) {
            code.push_back('.');
            decoded.dotsMs.push_back(lengthMs);
        } else {
            code.push_back('-');
            decoded.dashesMs.push_back(lengthMs);
        }
    }
    // No silence follows the last tone, so its sign is closed here.
    endSign();
    return decoded;
}

QString describe(const std::vector<double> &ms)
{
    QStringList parts;
    for (const double v : ms)
        parts << QString::number(v, 'f', 2);
    return parts.join(QLatin1Char(' '));
}

QString describe(const DecodedMorse &decoded)
{
    return QStringLiteral("dots %1; dashes %2; element gaps %3; sign gaps %4; word gaps %5 ms")
        .arg(describe(decoded.dotsMs), describe(decoded.dashesMs), describe(decoded.elementGapsMs),
             describe(decoded.signGapsMs), describe(decoded.wordGapsMs));
}

} // namespace e2e
