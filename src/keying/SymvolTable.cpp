#include "keying/SymvolTable.h"

#include <array>
#include <cstdint>

namespace {

// The Cyrillic sign with the same code as each Latin capital, A to Z.
constexpr std::array<char, 26> LatinTwins{
    '\xC0', // A - А
    '\xC1', // B - Б
    '\xD6', // C - Ц
    '\xC4', // D - Д
    '\xC5', // E - Е
    '\xD4', // F - Ф
    '\xC3', // G - Г
    '\xD5', // H - Х
    '\xC8', // I - И
    '\xC9', // J - Й
    '\xCA', // K - К
    '\xCB', // L - Л
    '\xCC', // M - М
    '\xCD', // N - Н
    '\xCE', // O - О
    '\xCF', // P - П
    '\xD9', // Q - Щ
    '\xD0', // R - Р
    '\xD1', // S - С
    '\xD2', // T - Т
    '\xD3', // U - У
    '\xC6', // V - Ж
    '\xC2', // W - В
    '\xDC', // X - Ь
    '\xDB', // Y - Ы
    '\xC7', // Z - З
};

constexpr std::uint8_t byteOf(char c)
{
    return static_cast<std::uint8_t>(c);
}

} // namespace

const TSymvolRec *FindSymvol(std::string_view s)
{
    for (const TSymvolRec &rec : SymvolTable) {
        if (s.size() == 1 && s[0] == rec.Symvol)
            return &rec;
    }
    return nullptr;
}

char LatinSymvol(char c)
{
    const std::uint8_t b = byteOf(c);
    if (b >= 'A' && b <= 'Z')
        return LatinTwins[b - 'A'];
    if (b >= 'a' && b <= 'z')
        return LatinTwins[b - 'a'];
    return 0;
}

char SymvolLatin(char Symvol)
{
    for (std::size_t i = 0; i < LatinTwins.size(); ++i) {
        if (LatinTwins[i] == Symvol)
            return static_cast<char>('A' + i);
    }
    return 0;
}

char CharSymvol(char c)
{
    const std::uint8_t b = byteOf(c);
    if ((b >= '0' && b <= '9') || c == ',' || c == '/' || c == '?')
        return c;
    if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'))
        return LatinSymvol(c);
    if (b == 0xA8 || b == 0xB8) // Ё and ё are sent as Е, as Russian Morse sends them
        return '\xC5';
    if (b >= 0xC0 && b <= 0xDF && b != 0xDA) // capitals but Ъ
        return c;
    if (b >= 0xE0 && b != 0xFA) // small letters but ъ: the sign of the capital
        return static_cast<char>(b - 0x20);
    return 0;
}

char ItemSymvol(char c)
{
    return FindSymvol(std::string_view(&c, 1)) != nullptr ? c : CharSymvol(c);
}
