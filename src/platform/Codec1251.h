#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace platform {

// The Windows-1251 code page, the program's one text encoding, to and from Unicode.
// A byte without a character (0x98) decodes to U+FFFD; a character the code page lacks
// encodes as '?'.
QString fromWindows1251(std::string_view bytes);
std::string toWindows1251(const QString &text);

// One character each way; toWindows1251Char gives '?' for a character the code page lacks.
QChar fromWindows1251Char(char byte);
char toWindows1251Char(QChar ch);

} // namespace platform
