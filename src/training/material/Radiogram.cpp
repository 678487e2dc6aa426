/*
 * Builds a radiogram in one pass: the four header groups first, then the groups of signs, noting
 * on the way which groups end a line. Cyrillic is kept as Windows-1251, one byte a sign, so a
 * random index into the alphabet gives a whole sign.
 */
#include "training/material/Radiogram.h"

#include "training/material/Pick.h"

#include <algorithm>

namespace training::material {

namespace {

// Windows-1251 capitals А to Я but Ъ.
std::string cyrillicLetters()
{
    std::string letters;
    for (int byte = 0xC0; byte <= 0xDF; ++byte) {
        if (byte != 0xDA)
            letters += char(byte);
    }
    return letters;
}

bool isDigit(char c)
{
    // Compares directly, as Cyrillic bytes are negative where char is signed.
    return c >= '0' && c <= '9';
}

} // namespace

Drawn drawRadiogram(bool latin, int count, RadiogramGroups groups, sound::Draws &draws)
{
    static const std::string Cyrillic = cyrillicLetters();
    static const std::string Latin = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    static const std::string Digits = "0123456789";
    const std::string &letters = latin ? Latin : Cyrillic;
    const std::string signs = groups == RadiogramGroups::Letters  ? letters
                              : groups == RadiogramGroups::Digits ? Digits
                                                                  : letters + Digits;

    Drawn drawn;
    const int number = 1 + int(pickBelow(draws, 999));
    // A negative count is sent as 0, and the loop below then adds no groups.
    drawn.groups = {latin ? "NR" : "\xCD\xD0", std::to_string(number), latin ? "GR" : "\xC3\xD0",
                    std::to_string(std::max(count, 0))};
    for (int i = 0; i < count; ++i) {
        // Notes the index of the last group before the new line: for 25 groups 3 (the header's
        // end), 13 and 23.
        if (i % RadiogramGroupsALine == 0)
            drawn.breaks.push_back(drawn.groups.size() - 1);
        std::string group;
        // A mixed group of five letters or five digits is drawn anew whole; one to four digits
        // pass.
        for (;;) {
            group.clear();
            for (int s = 0; s < RadiogramGroupSigns; ++s)
                group += signs[pickBelow(draws, signs.size())];
            const auto digits = std::count_if(group.begin(), group.end(), isDigit);
            if (groups != RadiogramGroups::Mixed || (digits > 0 && digits < RadiogramGroupSigns))
                break;
        }
        drawn.groups.push_back(group);
    }
    return drawn;
}

} // namespace training::material
