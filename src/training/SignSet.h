#pragma once

// A set of the sign table's signs: what random groups may draw.

#include "keying/SymvolTable.h"

#include <bitset>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace training {

// The position of sign (a Windows-1251 character) in SymvolTable; none for a character that is
// no sign of the table.
std::optional<std::size_t> tableIndex(char sign);

class SignSet
{
public:
    SignSet() = default;

    static SignSet all();
    // The signs of the table that text holds, each once. The other characters are appended to
    // *ignored, each once, in the order met, when ignored is given.
    static SignSet fromText(std::string_view text, std::string *ignored = nullptr);

    // false for a character that is no sign of the table
    bool insert(char sign);
    void erase(char sign);
    bool contains(char sign) const;
    bool empty() const { return m_bits.none(); }
    std::size_t size() const { return m_bits.count(); }
    // The signs in table order.
    std::string text() const;
    // The same in the layout a transmission is written in: with latin, each Cyrillic letter as
    // its Latin twin, one without a twin (Ъ, Э, Ю, Я…) left out; figures and marks as they are.
    std::string textIn(bool latin) const;

    bool operator==(const SignSet &) const = default;

private:
    std::bitset<SymvolCount> m_bits;
};

} // namespace training
