#include "training/Speed.h"

#include "keying/SymvolTable.h"

#include <algorithm>
#include <cstring>

namespace training {

namespace {

// a / b rounded to the nearest integer, halves up; a >= 0, b > 0.
std::int64_t RoundedQuotient(std::int64_t a, std::int64_t b)
{
    return (2 * a + b) / (2 * b);
}

} // namespace

std::optional<Speed> groupSpeed(std::string_view signs, const Rhythm &rhythm)
{
    if (rhythm.dotMs <= 0 || rhythm.signsPerGroup <= 0 || rhythm.dashDots < 1)
        return std::nullopt;
    // The signs' lengths in dots, all added: elements and their gaps, then the closing gaps.
    std::int64_t count = 0;
    std::int64_t dots = 0;
    for (const char sign : signs) {
        const TSymvolRec *rec = FindSymvol(std::string_view(&sign, 1));
        if (!rec)
            continue;
        ++count;
        for (const char *element = rec->Kod; *element; ++element)
            dots += (*element == '.' ? 1 : rhythm.dashDots) + 1;
        dots += 3;
    }
    if (count == 0)
        return std::nullopt;
    // One group lasts dot x (signsPerGroup x dots / count + groupPauseDots); a negative pause
    // sleeps nothing. Multiplied through by count, so every step stays an integer.
    const std::int64_t pauseDots =
        std::max<std::int64_t>(0, 6 * std::int64_t(rhythm.signPauseFactor));
    const std::int64_t groupMsTimesCount =
        std::int64_t(rhythm.dotMs) * (rhythm.signsPerGroup * dots + pauseDots * count);
    const std::int64_t minuteMs = 60000;
    return Speed{RoundedQuotient(minuteMs * rhythm.signsPerGroup * count, groupMsTimesCount),
                 RoundedQuotient(minuteMs * count, groupMsTimesCount)};
}

} // namespace training
