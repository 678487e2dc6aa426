#pragma once

// The sign lists that random groups are drawn from, in draw order (index 0 first).
// Characters are Windows-1251 bytes.

#include <array>
#include <cstddef>
#include <span>

struct TGroupEntry
{
    char Symvol; // the sign played (a sign of SymvolTable)
    char Text;   // the character written to the editor
};

inline constexpr std::array<TGroupEntry, 10> GroupDigits{{
    {'0', '0'},
    {'1', '1'},
    {'2', '2'},
    {'3', '3'},
    {'4', '4'},
    {'5', '5'},
    {'6', '6'},
    {'7', '7'},
    {'8', '8'},
    {'9', '9'},
}};

inline constexpr std::array<TGroupEntry, 31> GroupCyrillic{{
    {'\xC9', '\xC9'}, // Й
    {'\xD6', '\xD6'}, // Ц
    {'\xD3', '\xD3'}, // У
    {'\xCA', '\xCA'}, // К
    {'\xC5', '\xC5'}, // Е
    {'\xCD', '\xCD'}, // Н
    {'\xC3', '\xC3'}, // Г
    {'\xD8', '\xD8'}, // Ш
    {'\xD9', '\xD9'}, // Щ
    {'\xC7', '\xC7'}, // З
    {'\xD5', '\xD5'}, // Х
    {'\xD4', '\xD4'}, // Ф
    {'\xDB', '\xDB'}, // Ы
    {'\xC2', '\xC2'}, // В
    {'\xC0', '\xC0'}, // А
    {'\xCF', '\xCF'}, // П
    {'\xD0', '\xD0'}, // Р
    {'\xCE', '\xCE'}, // О
    {'\xCB', '\xCB'}, // Л
    {'\xC4', '\xC4'}, // Д
    {'\xC6', '\xC6'}, // Ж
    {'\xDD', '\xDD'}, // Э
    {'\xDF', '\xDF'}, // Я
    {'\xD7', '\xD7'}, // Ч
    {'\xD1', '\xD1'}, // С
    {'\xCC', '\xCC'}, // М
    {'\xC8', '\xC8'}, // И
    {'\xD2', '\xD2'}, // Т
    {'\xDC', '\xDC'}, // Ь
    {'\xC1', '\xC1'}, // Б
    {'\xDE', '\xDE'}, // Ю
}};

inline constexpr std::array<TGroupEntry, 26> GroupLatin{{
    {'\xC9', 'J'}, // J plays Й
    {'\xD6', 'C'}, // C plays Ц
    {'\xD3', 'U'}, // U plays У
    {'\xCA', 'K'}, // K plays К
    {'\xC5', 'E'}, // E plays Е
    {'\xCD', 'N'}, // N plays Н
    {'\xC3', 'G'}, // G plays Г
    {'\xD9', 'Q'}, // Q plays Щ
    {'\xC7', 'Z'}, // Z plays З
    {'\xD5', 'H'}, // H plays Х
    {'\xD4', 'F'}, // F plays Ф
    {'\xDB', 'Y'}, // Y plays Ы
    {'\xC2', 'W'}, // W plays В
    {'\xC0', 'A'}, // A plays А
    {'\xCF', 'P'}, // P plays П
    {'\xD0', 'R'}, // R plays Р
    {'\xCE', 'O'}, // O plays О
    {'\xCB', 'L'}, // L plays Л
    {'\xC4', 'D'}, // D plays Д
    {'\xC6', 'V'}, // V plays Ж
    {'\xD1', 'S'}, // S plays С
    {'\xCC', 'M'}, // M plays М
    {'\xC8', 'I'}, // I plays И
    {'\xD2', 'T'}, // T plays Т
    {'\xDC', 'X'}, // X plays Ь
    {'\xC1', 'B'}, // B plays Б
}};

template <std::size_t A, std::size_t B>
constexpr std::array<TGroupEntry, A + B> JoinGroupLists(const std::array<TGroupEntry, A> &first,
                                                        const std::array<TGroupEntry, B> &second)
{
    std::array<TGroupEntry, A + B> joined{};
    for (std::size_t i = 0; i < A; ++i)
        joined[i] = first[i];
    for (std::size_t i = 0; i < B; ++i)
        joined[A + i] = second[i];
    return joined;
}

// The digits (indices 0 to 9), then the letters.
inline constexpr std::array<TGroupEntry, 41> GroupMixedCyrillic =
    JoinGroupLists(GroupDigits, GroupCyrillic);
inline constexpr std::array<TGroupEntry, 36> GroupMixedLatin =
    JoinGroupLists(GroupDigits, GroupLatin);

// The marks of the sign table, which no list holds: a mixed pass draws them beside its signs
// only when a set of signs (a lesson) names them.
inline constexpr std::array<TGroupEntry, 4> GroupMarks{{
    {'?', '?'},
    {'/', '/'},
    {'-', '-'},
    {',', ','},
}};

// The five lists by number: digits, Cyrillic letters, Latin letters, mixed Cyrillic, mixed Latin.
enum TGroupList : std::size_t
{
    glDigits,
    glCyrillic,
    glLatin,
    glMixedCyrillic,
    glMixedLatin,
};

inline constexpr std::array<std::span<const TGroupEntry>, 5> GroupLists{
    std::span<const TGroupEntry>(GroupDigits),     std::span<const TGroupEntry>(GroupCyrillic),
    std::span<const TGroupEntry>(GroupLatin),      std::span<const TGroupEntry>(GroupMixedCyrillic),
    std::span<const TGroupEntry>(GroupMixedLatin),
};

// What a pass over the list draws beside the list's own entries when a set of signs names them:
// the marks, for the mixed lists; nothing for the others.
inline std::span<const TGroupEntry> GroupExtras(std::size_t list)
{
    if (list == glMixedCyrillic || list == glMixedLatin)
        return GroupMarks;
    return {};
}
