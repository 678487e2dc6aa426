#include "MorseDecoder.h"

#include "keying/SymvolTable.h"

namespace e2e {

namespace {

char SignOfCode(const std::string &code)
{
    for (const TSymvolRec &rec : SymvolTable) {
        if (code == rec.Kod)
            return rec.Symvol;
    }
    return '#';
}

} // namespace

DecodedMorse decodeMorse(const std::vector<Segment> &tones, const Recording &recording,
                         double dotMs, double wordGapAboveMs)
{
    DecodedMorse decoded;
    std::string code;
    auto endSign = [&] {
        if (code.empty())
            return;
        decoded.codes.push_back(code);
        decoded.text.push_back(SignOfCode(code));
        code.clear();
    };
    for (std::size_t i = 0; i < tones.size(); ++i) {
        if (i > 0) {
            const double gapMs = recording.ms(tones[i].onset - tones[i - 1].offset);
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
    endSign();
    return decoded;
}

} // namespace e2e
