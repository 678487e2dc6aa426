#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace platform {

inline constexpr char NoCharacterByte = '\x98';

// The Windows-1251 code page, the program's one text encoding, to and from Unicode.
// A character the code page lacks (an accented Latin letter, an emoji, U+FFFD) encodes as the
// one byte that has no character, 0x98, and that byte decodes to U+FFFD. Such a character is
// one Windows-1251 character whatever its UTF-16 length, and it is no sign of the table.
QString fromWindows1251(std::string_view bytes);
std::string toWindows1251(const QString &text);

// One character each way; toWindows1251Char gives NoCharacterByte for a character the code
// page lacks (a lone UTF-16 surrogate included).
QChar fromWindows1251Char(char byte);
char toWindows1251Char(QChar ch);

} // namespace platform
