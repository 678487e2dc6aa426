#pragma once

// The list files of words and abbreviations: read, checked line by line, and kept by Lists once
// read (or the reason they can't be used, thrown again from every draw that needs them).

#include "training/material/Material.h"

#include <QString>

#include <array>
#include <string>
#include <vector>

namespace training::material {

struct Entry
{
    std::string group;     // Windows-1251 capitals, as sent
    std::string meaning;   // abbreviations: UTF-8; words: empty
    bool cyrillic = false; // has a Cyrillic letter
};

enum class ListFile
{
    RussianWords,
    EnglishWords,
    Abbreviations
};

// The file's name in the data folder: "words-ru.txt", "words-en.txt", "abbreviations.txt".
const char *listFileName(ListFile file);
// Reads and checks the file; throws ListError naming the file (and the line) when it can't be
// used.
std::vector<Entry> readList(const QString &path, ListFile file);

struct Lists::Loaded
{
    struct File
    {
        bool read = false;
        std::vector<Entry> entries;
        std::string error; // UTF-8; set when the file can't be used
    };
    std::array<File, 3> files; // by ListFile
};

// The lists of a Lists, read when first asked for.
class Generator
{
public:
    static const std::vector<Entry> &list(const Lists &lists, ListFile file);
};

} // namespace training::material
