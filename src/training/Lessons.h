#pragma once

// Lessons: the signs introduced one at a time, and the step to the next lesson after a session
// copied well.

#include "training/Score.h"
#include "training/SignSet.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace training {

// The order in which lessons add signs: the order of the common trainers adapted to this sign
// table (a Latin letter sounds as its Cyrillic twin), then the separator and the comma.
inline constexpr std::array<char, SymvolCount> LessonOrder{
    '\xCA', '\xCC', '\xD0', '\xD1', '\xD3', '\xC0', '\xCF', '\xD2', '\xCB', // К М Р С У А П Т Л
    '\xCE', '\xC2', '\xC8', '\xCD', '\xC9', '\xC5', '\xD4', '0',    '\xDB', // О В И Н Й Е Ф 0 Ы
    '\xC6', '\xC3', '5',    '\xD9', '9',    '\xC7', '\xD5', '3',    '8', // Ж Г 5 Щ 9 З Х 3 8
    '\xC1', '?',    '4',    '2',    '7',    '\xD6', '1',    '\xC4', '6', // Б ? 4 2 7 Ц 1 Д 6
    '\xDC', '/',    '\xD7', '\xD8', '\xDD', '\xDE', '\xDF', '-',    ',', // Ь / Ч Ш Э Ю Я - ,
};

// A lesson number N stands for the first N signs of LessonOrder.
inline constexpr int FirstLesson = 2;
inline constexpr int LastLesson = int(SymvolCount);

SignSet lessonSigns(int lesson); // lesson clamped to FirstLesson..LastLesson

// The stored form of the lesson setting: "off", or the lesson's number.
struct LessonValue
{
    enum class Read
    {
        Exact,     // "off", an empty text, or a number within FirstLesson..LastLesson
        Clamped,   // a number outside the range, taken as the nearest lesson
        NotNumber, // neither "off" nor an integer: the lesson is off
    };
    std::optional<int> lesson; // none: off
    Read read = Read::Exact;
};

LessonValue parseLesson(std::string_view text);
std::string lessonText(std::optional<int> lesson);

// A checked session moves the lesson on when it sent at least AdvanceMinSigns signs and got at
// least AdvancePercent of them right. The rule compares whole numbers, so that exactly
// AdvancePercent passes; for any session of a sane length it agrees with
// scorePercent(signsSent, signsRight) >= AdvancePercent.
inline constexpr std::int64_t AdvanceMinSigns = 50;
inline constexpr std::int64_t AdvancePercent = 90;

bool sessionPasses(std::int64_t signsSent, std::int64_t signsRight);
// The next lesson after such a session in lesson; none when the session does not pass or the
// lesson is the last.
std::optional<int> advancedLesson(int lesson, std::int64_t signsSent, std::int64_t signsRight);

} // namespace training
