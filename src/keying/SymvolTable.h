#pragma once

// The 45 Morse signs the program knows, and the character rules that lead to them.
// All characters and texts here are Windows-1251 bytes; each row's comment shows it readable.

#include <array>
#include <cstddef>
#include <string_view>

struct TSymvolRec
{
    char Symvol;         // the sign as typed and shown
    const char *Kod;     // "." for a dot, "-" for a dash, in sending order; 1 to 6 elements
    const char *Napevka; // the chant: one syllable per element, capitals for a dash
};

inline constexpr std::size_t SymvolCount = 45;

inline constexpr std::array<TSymvolRec, SymvolCount> SymvolTable{{
    {'1', ".----", "\xEE\xE4-\xCD\xC0-\xC3\xC0-\xC4\xC0-\xCB\xC0"}, // 1 од-НА-ГА-ДА-ЛА
    {'2', "..---",
     "\xE4\xE2\xE0-\xED\xE0-\xC3\xCE\xD0-\xCA\xD3-\xD8\xCB\xC0"}, // 2 два-на-ГОР-КУ-ШЛА
    {'3', "...--", "\xF2\xF0\xE8-\xF2\xE5-\xE1\xE5-\xCC\xC0-\xCB\xCE"}, // 3 три-те-бе-МА-ЛО
    {'4', "....-", "\xF7\xE5\xF2-\xE2\xE5-\xF0\xE8-\xF2\xE8-\xCA\xC0"}, // 4 чет-ве-ри-ти-КА
    {'5', ".....", "\xEF\xE5-\xF2\xFF-\xEF\xE5-\xF2\xF3-\xF8\xEE\xEA"}, // 5 пе-тя-пе-ту-шок
    {'6', "-....", "\xCF\xCE-\xF8\xE5\xF1-\xF2\xE8-\xE1\xE5-\xF0\xE8"}, // 6 ПО-шес-ти-бе-ри
    {'7', "--...",
     "\xC4\xC0\xC9-\xC4\xC0\xC9-\xE7\xE0-\xEA\xF3-\xF0\xE8\xF2\xFC"}, // 7 ДАЙ-ДАЙ-за-ку-рить
    {'8', "---..", "\xCC\xCE-\xCB\xCE-\xCA\xCE-\xEA\xE8-\xEF\xE8\xF2"}, // 8 МО-ЛО-КО-ки-пит
    {'9', "----.", "\xC4\xC5-\xC2\xDF-\xD2\xCE-\xC3\xCE-\xE6\xE4\xE8"}, // 9 ДЕ-ВЯ-ТО-ГО-жди
    {'0', "-----", "\xDD-\xD2\xCE-\xC1\xD3-\xC4\xC5\xD2-\xCD\xCE\xCB\xDC"}, // 0 Э-ТО-БУ-ДЕТ-НОЛЬ
    {'\xC0', ".-", "\xE0\xE9-\xC4\xC0"},                                    // А ай-ДА
    {'\xC1', "-...", "\xC1\xC0-\xEA\xE8-\xF2\xE5-\xEA\xF3\xF2"},     // Б БА-ки-те-кут
    {'\xC2', ".--", "\xE2\xE8-\xC4\xC0-\xCB\xC0"},                   // В ви-ДА-ЛА
    {'\xC3', "--.", "\xC3\xC0-\xD0\xC0-\xE6\xE8\xEA"},               // Г ГА-РА-жик
    {'\xC4', "-..", "\xC4\xCE-\xEC\xE8-\xEA\xE8"},                   // Д ДО-ми-ки
    {'\xC5', ".", "\xE5\xF1\xF2\xFC"},                               // Е есть
    {'\xC6', "...-", "\xFF-\xE1\xF3\xEA-\xE2\xE0-\xC6"},             // Ж я-бук-ва-Ж
    {'\xC7', "--..", "\xC7\xC0-\xCA\xC0-\xF2\xE8-\xEA\xE8"},         // З ЗА-КА-ти-ки
    {'\xC8', "..", "\xE8-\xE4\xE8"},                                 // И и-ди
    {'\xC9', ".---", "\xE8-\xCA\xD0\xC0\xD2-\xCA\xCE-\xC5"},         // Й и-КРАТ-КО-Е
    {'\xCA', "-.-", "\xCA\xC0\xCA-\xE4\xE5-\xCB\xC0"},               // К КАК-де-ЛА
    {'\xCB', ".-..", "\xEB\xF3-\xCD\xC0-\xF2\xE8 \xEA\xE8"},         // Л лу-НА-ти ки
    {'\xCC', "--", "\xCC\xC0-\xCC\xC0"},                             // М МА-МА
    {'\xCD', "-.", "\xCD\xCE-\xEC\xE5\xF0"},                         // Н НО-мер
    {'\xCE', "---", "\xCE-\xCA\xCE-\xCB\xCE"},                       // О О-КО-ЛО
    {'\xCF', ".--.", "\xEF\xE8-\xCB\xC0-\xCF\xCE-\xB8\xF2"},         // П пи-ЛА-ПО-ёт
    {'\xD0', ".-.", "\xF0\xE5-\xD8\xC0-\xE5\xF2"},                   // Р ре-ША-ет
    {'\xD1', "...", "\xF1\xE0-\xEC\xEE-\xEB\xE5\xF2"},               // С са-мо-лет
    {'\xD2', "-", "\xD2\xC0\xCA"},                                   // Т ТАК
    {'\xD3', "..-", "\xF3-\xED\xE5\xF1-\xCB\xCE"},                   // У у-нес-ЛО
    {'\xD4', "..-.", "\xF4\xE8-\xEB\xE8-\xCC\xCE\xCD-\xF7\xE8\xEA"}, // Ф фи-ли-МОН-чик
    {'\xD5', "....", "\xF5\xE8-\xEC\xE8-\xF7\xE8-\xF2\xE5"},         // Х хи-ми-чи-те
    {'\xD6', "-.-.", "\xD6\xC0-\xE3\xE8-\xCD\xC0-\xE3\xE8"},         // Ц ЦА-ги-НА-ги
    {'\xD7', "---.", "\xD7\xC0-\xD8\xC0-\xD2\xCE-\xED\xE5\xF2"},     // Ч ЧА-ША-ТО-нет
    {'\xD8', "----", "\xD8\xC0-\xD0\xCE-\xC2\xC0-\xD0\xC0"},         // Ш ША-РО-ВА-РА
    {'\xD9', "--.-", "\xD9\xD3-\xCA\xC0-\xE6\xE8-\xC2\xC0"},         // Щ ЩУ-КА-жи-ВА
    {'\xDB', "-.--", "\xDB-\xED\xE5-\xCD\xC0-\xC4\xCE"},             // Ы Ы-не-НА-ДО
    {'\xDC', "-..-", "\xD2\xCE-\xEC\xFF\xE3-\xEA\xE8\xE9-\xC7\xCD\xC0\xCA"}, // Ь ТО-мяг-кий-ЗНАК
    {'\xDD', "..-..", "\xFD-\xEB\xE5-\xD0\xCE-\xED\xE8-\xEA\xE8"},      // Э э-ле-РО-ни-ки
    {'\xDE', "..--", "\xFE-\xEB\xE8-\xC0\xCD-\xCD\xC0"},                // Ю ю-ли-АН-НА
    {'\xDF', ".-.-", "\xFF-\xCC\xC0\xCB-\xFF-\xCC\xC0\xCB"},            // Я я-МАЛ-я-МАЛ
    {'-', "-...-", "\xD0\xC0\xC7-\xE4\xE5-\xEB\xE8-\xF2\xE8-\xCA\xC0"}, // - РАЗ-де-ли-ти-КА
    {',', ".-.-.-", "\xE0\xE9-\xC4\xC0-\xE0\xE9-\xC4\xC0-\xE0\xE9-\xC4\xC0"}, // , ай-ДА-ай-ДА-ай-ДА
    {'/', "-..-.", "\xCD\xC0-\xF2\xE8\xEA-\xF0\xE5-\xCD\xC0-\xF2\xE8\xEA"}, // / НА-тик-ре-НА-тик
    {'?', "..--..",
     "\xE7\xED\xE0\xEA-\xE2\xEE\xEF-\xD0\xCE-\xD1\xC0-\xE8-\xE4\xE8"}, // ? знак-воп-РО-СА-и-ди
}};

// The entry whose sign is exactly the one-character text s; nullptr when there is none.
const TSymvolRec *FindSymvol(std::string_view s);

// The Cyrillic sign played by the Latin letter c (capital or small); 0 for any other character.
char LatinSymvol(char c);
// The inverse: the Latin capital that plays the Cyrillic sign, 0 for a sign no Latin letter plays.
char SymvolLatin(char Symvol);

// The sign that the typed character c, or a character of the editor's text, plays; 0 for none.
char CharSymvol(char c);
// The sign a character of an item drawn from the table plays (a lesson's or a drill's sign,
// a word or call made of them): a sign of the table as it is, the separator "-" among them,
// which CharSymvol leaves to the text; any other character as CharSymvol maps it.
char ItemSymvol(char c);
