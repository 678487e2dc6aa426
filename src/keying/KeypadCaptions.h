#pragma once

// Captions of the keypad's letter keys Button13 to Button45 in the three layouts, and the sign
// each key plays in the Latin layout. Captions are Windows-1251 texts; "" is an empty key.

#include <array>
#include <cstddef>

struct TKeyCaption
{
    const char *Start;    // caption when the program starts
    const char *Cyrillic; // after a switch to the Cyrillic layout
    const char *Latin;    // after a switch to the Latin layout
    char LatinPlays;      // sign played in the Latin layout; 0 for an empty key
};

inline constexpr int FirstLetterKey = 13; // Button13
inline constexpr int LastLetterKey = 45;  // Button45

inline constexpr std::array<TKeyCaption, LastLetterKey - FirstLetterKey + 1> KeypadCaptions{{
    {"\xC9", "\xC9", "Q", '\xD9'}, // Button13: Й Й Q Щ
    {"\xD6", "\xD6", "W", '\xC2'}, // Button14: Ц Ц W В
    {"\xD3", "\xD3", "E", '\xC5'}, // Button15: У У E Е
    {"\xCA", "\xCA", "R", '\xD0'}, // Button16: К К R Р
    {"\xC5", "\xC5", "T", '\xD2'}, // Button17: Е Е T Т
    {"\xCD", "\xCD", "Y", '\xDB'}, // Button18: Н Н Y Ы
    {"\xC3", "\xC3", "U", '\xD3'}, // Button19: Г Г U У
    {"\xD8", "\xD8", "I", '\xC8'}, // Button20: Ш Ш I И
    {"\xD9", "\xD9", "O", '\xCE'}, // Button21: Щ Щ O О
    {"\xC7", "\xC7", "P", '\xCF'}, // Button22: З З P П
    {"\xD5", "\xD5", "", 0},       // Button23: Х Х empty nothing
    {"?", "/", "/", '/'},          // Button24: ? / / /
    {"\xD4", "\xD4", "A", '\xC0'}, // Button25: Ф Ф A А
    {"\xDB", "\xDB", "S", '\xD1'}, // Button26: Ы Ы S С
    {"\xC2", "\xC2", "D", '\xC4'}, // Button27: В В D Д
    {"\xC0", "\xC0", "F", '\xD4'}, // Button28: А А F Ф
    {"\xCF", "\xCF", "G", '\xC3'}, // Button29: П П G Г
    {"\xD0", "\xD0", "H", '\xD5'}, // Button30: Р Р H Х
    {"\xCE", "\xCE", "J", '\xC9'}, // Button31: О О J Й
    {"\xCB", "\xCB", "K", '\xCA'}, // Button32: Л Л K К
    {"\xC4", "\xC4", "L", '\xCB'}, // Button33: Д Д L Л
    {"\xC6", "\xC6", "", 0},       // Button34: Ж Ж empty nothing
    {"\xDD", "\xDD", "", 0},       // Button35: Э Э empty nothing
    {"\xDF", "\xDF", "Z", '\xC7'}, // Button36: Я Я Z З
    {"\xD7", "\xD7", "X", '\xDC'}, // Button37: Ч Ч X Ь
    {"\xD1", "\xD1", "C", '\xD6'}, // Button38: С С C Ц
    {"\xCC", "\xCC", "V", '\xC6'}, // Button39: М М V Ж
    {"\xC8", "\xC8", "B", '\xC1'}, // Button40: И И B Б
    {"\xD2", "\xD2", "N", '\xCD'}, // Button41: Т Т N Н
    {"\xDC", "\xDC", "M", '\xCC'}, // Button42: Ь Ь M М
    {"\xC1", "\xC1", "", 0},       // Button43: Б Б empty nothing
    {"\xDE", "\xDE", "", 0},       // Button44: Ю Ю empty nothing
    {"/", "?", "?", '?'},          // Button45: / ? ? ?
}};
