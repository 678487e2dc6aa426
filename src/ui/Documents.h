#pragma once

#include <QString>

#include <cstddef>
#include <string_view>

// The most characters a document may bring into the editor.
inline constexpr std::size_t MemoCapacity = std::size_t(64) * 1024 * 1024;

// Writes the text as it is. Throws platform::Error "Cannot create file <name>" or "Stream write
// error"; on either the file of that name, if there was one, is left untouched.
void SaveDocument(const QString &FileName, std::string_view Text);
