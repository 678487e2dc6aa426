/*
 * Maps a lesson number to its signs, converts the number to and from its stored text, and decides
 * whether a session earns the next one. The functions share no state, and numbers out of range are
 * clamped or refused here, not by the callers.
 */
#include "training/Lessons.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace training {

SignSet lessonSigns(int lesson)
{
    const int count = std::clamp(lesson, FirstLesson, LastLesson);
    SignSet set;
    for (int i = 0; i < count; ++i)
        set.insert(LessonOrder[std::size_t(i)]);
    return set;
}

LessonValue parseLesson(std::string_view text)
{
    if (text.empty() || text == "off")
        return {};
    // An optional sign and decimal digits within 32 bits, as the other settings' integers.
    std::string_view digits = text;
    bool negative = false;
    if (digits.front() == '+' || digits.front() == '-') {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    std::int64_t magnitude = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    const std::int64_t value = negative ? -magnitude : magnitude;
    // from_chars takes a minus itself, so a second sign must be refused here or "--5" would pass.
    // The end check refuses trailing characters as in "5x"; a lone "-" leaves digits empty.
    if (digits.empty() || digits.front() == '+' || digits.front() == '-' || error != std::errc() ||
        end != digits.data() + digits.size() || value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max())
        return {std::nullopt, LessonValue::Read::NotNumber};
    const int lesson = int(std::clamp<std::int64_t>(value, FirstLesson, LastLesson));
    // "0" gives lesson 2 marked Clamped, "2" gives 2 marked Exact.
    return {lesson, lesson == value ? LessonValue::Read::Exact : LessonValue::Read::Clamped};
}

std::string lessonText(std::optional<int> lesson)
{
    return lesson ? std::to_string(*lesson) : std::string("off");
}

bool sessionPasses(std::int64_t signsSent, std::int64_t signsRight)
{
    // More right than sent is refused. With 50 sent, 45 right passes (4500 >= 4500) and 44 does
    // not.
    return signsSent >= AdvanceMinSigns && signsRight <= signsSent &&
           signsRight * 100 >= signsSent * AdvancePercent;
}

std::optional<int> advancedLesson(int lesson, std::int64_t signsSent, std::int64_t signsRight)
{
    if (lesson < FirstLesson || lesson >= LastLesson || !sessionPasses(signsSent, signsRight))
        return std::nullopt;
    return lesson + 1;
}

} // namespace training
