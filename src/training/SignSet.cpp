/*
 * Keeps a set of signs as one bit per position of SymvolTable and finds a character's position
 * through a 256-entry table built at compile time. Insertion, removal and lookup share tableIndex,
 * so a character outside the table never touches the bits. Text is rebuilt by walking the
 * positions, so its order doesn't depend on the order of insertion.
 */
#include "training/SignSet.h"

#include <array>

namespace training {

namespace {

// Table position + 1 of every Windows-1251 byte; 0 for the bytes that are no sign.
constexpr std::array<unsigned char, 256> MakeIndex()
{
    // Positions are stored plus one because 0 means no sign: the sign at position 0 is kept as 1.
    // The sum has to fit a byte, which limits the table to 255 signs.
    std::array<unsigned char, 256> index{};
    for (std::size_t i = 0; i < SymvolTable.size(); ++i)
        index[static_cast<unsigned char>(SymvolTable[i].Symvol)] =
            static_cast<unsigned char>(i + 1);
    return index;
}

constexpr std::array<unsigned char, 256> IndexOfByte = MakeIndex();

} // namespace

std::optional<std::size_t> tableIndex(char sign)
{
    // The cast matters where char is signed: a Cyrillic byte would otherwise be a negative index.
    const unsigned char slot = IndexOfByte[static_cast<unsigned char>(sign)];
    if (slot == 0)
        return std::nullopt;
    return std::size_t(slot - 1);
}

SignSet SignSet::all()
{
    SignSet set;
    set.m_bits.set();
    return set;
}

SignSet SignSet::fromText(std::string_view text, std::string *ignored)
{
    SignSet set;
    for (const char c : text) {
        // insert stands first in the condition so that it runs for every character, whether or not
        // ignored is given.
        if (!set.insert(c) && ignored && ignored->find(c) == std::string::npos)
            ignored->push_back(c);
    }
    return set;
}

bool SignSet::insert(char sign)
{
    const std::optional<std::size_t> index = tableIndex(sign);
    if (!index)
        return false;
    m_bits.set(*index);
    return true;
}

void SignSet::erase(char sign)
{
    if (const std::optional<std::size_t> index = tableIndex(sign))
        m_bits.reset(*index);
}

bool SignSet::contains(char sign) const
{
    const std::optional<std::size_t> index = tableIndex(sign);
    return index && m_bits.test(*index);
}

std::string SignSet::text() const
{
    std::string text;
    for (std::size_t i = 0; i < SymvolTable.size(); ++i) {
        if (m_bits.test(i))
            text.push_back(SymvolTable[i].Symvol);
    }
    return text;
}

std::string SignSet::textIn(bool latin) const
{
    std::string signs;
    for (const char sign : text()) {
        // In Windows-1251 the letters А to я fill 0xC0 to 0xFF. A zero from SymvolLatin means no
        // twin and drops the sign.
        if (!latin || static_cast<unsigned char>(sign) < 0xC0)
            signs += sign;
        else if (const char twin = SymvolLatin(sign))
            signs += twin;
    }
    return signs;
}

} // namespace training
