#include "training/Speed.h"

#include "keying/SymvolTable.h"

#include <algorithm>
#include <cmath>

namespace training {

namespace {

// a / b rounded to the nearest integer, halves up; a >= 0, b > 0.
std::int64_t RoundedQuotient(std::int64_t a, std::int64_t b)
{
    return (2 * a + b) / (2 * b);
}

constexpr std::int64_t MinuteMs = 60000;

// The groups of a rhythm counted in whole dots of its spacing, unstretched.
struct Dots
{
    std::int64_t signs = 0;       // signs of the table drawn from
    std::int64_t signDots = 0;    // all those signs' lengths added: elements and their gaps
    std::int64_t signGapDots = 0; // the whole gap after a sign's last element
    std::int64_t pauseDots = 0;   // after a group, the pause factor in (a negative one: none)
    std::int64_t groupsDots = 0;  // a group's length in dots times signs
};

std::optional<Dots> countDots(std::string_view signs, const Rhythm &rhythm, sound::Spacing spacing)
{
    if (rhythm.signsPerGroup <= 0 || rhythm.dashDots < 1)
        return std::nullopt;
    // The spacing's gaps in dots: those of a one-millisecond dot.
    const sound::Gaps unit = sound::gapsFor(1, rhythm.dashDots, {spacing, 0, 0});
    Dots dots;
    dots.signGapDots = std::llround(unit.signMs);
    for (const char sign : signs) {
        const TSymvolRec *rec = FindSymvol(std::string_view(&sign, 1));
        if (!rec)
            continue;
        ++dots.signs;
        for (const char *element = rec->Kod; *element; ++element)
            dots.signDots += (*element == '.' ? 1 : rhythm.dashDots) + 1;
        dots.signDots += dots.signGapDots - 1;
    }
    if (dots.signs == 0)
        return std::nullopt;
    dots.pauseDots =
        std::max<std::int64_t>(0, rhythm.signPauseFactor) * std::llround(unit.groupPauseMs);
    // One group lasts dot x (signsPerGroup x signDots / signs + pauseDots); multiplied through
    // by signs, so every step stays an integer.
    dots.groupsDots = rhythm.signsPerGroup * dots.signDots + dots.pauseDots * dots.signs;
    return dots;
}

} // namespace

std::optional<Speed> groupSpeed(std::string_view signs, const Rhythm &rhythm,
                                const sound::RhythmOptions &options)
{
    if (rhythm.dotMs <= 0)
        return std::nullopt;
    const std::optional<Dots> dots = countDots(signs, rhythm, options.spacing);
    if (!dots)
        return std::nullopt;
    const std::int64_t groupsMs = std::int64_t(rhythm.dotMs) * dots->groupsDots;
    const std::int64_t signsMinuteMs = MinuteMs * rhythm.signsPerGroup * dots->signs;
    const sound::Gaps gaps = sound::gapsFor(rhythm.dotMs, rhythm.dashDots, options);
    if (!gaps.stretched)
        return Speed{RoundedQuotient(signsMinuteMs, groupsMs),
                     RoundedQuotient(MinuteMs * dots->signs, groupsMs)};
    // Farnsworth spacing adds a fraction of a millisecond or more to each sign gap and pause.
    const double signAdded = gaps.signMs - double(dots->signGapDots * rhythm.dotMs);
    const double pauseAdded = std::max(0, rhythm.signPauseFactor) * gaps.groupPauseMs -
                              double(dots->pauseDots * rhythm.dotMs);
    const double stretchedMs =
        double(groupsMs) +
        double(dots->signs) * (double(rhythm.signsPerGroup) * signAdded + pauseAdded);
    return Speed{std::llround(double(signsMinuteMs) / stretchedMs),
                 std::llround(double(MinuteMs * dots->signs) / stretchedMs)};
}

std::optional<double> dotOfSignsPerMinute(std::string_view signs, const Rhythm &rhythm,
                                          sound::Spacing spacing, double signsPerMinute)
{
    if (!(signsPerMinute > 0))
        return std::nullopt;
    const std::optional<Dots> dots = countDots(signs, rhythm, spacing);
    if (!dots)
        return std::nullopt;
    // signsPerMinute = minute x signsPerGroup x signs / (dot x groupsDots), solved for the dot.
    return double(MinuteMs * rhythm.signsPerGroup * dots->signs) /
           (signsPerMinute * double(dots->groupsDots));
}

} // namespace training
