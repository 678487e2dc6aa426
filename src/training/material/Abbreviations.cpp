/*
 * Filters a list of codes down to those fit for the requested practice, then draws groups from it
 * with their meanings alongside. Groups and meanings are appended in pairs, so equal positions in
 * the two lists belong together.
 */
#include "training/material/Abbreviations.h"

#include "training/material/Pick.h"

#include <QDir>

#include <algorithm>

namespace training::material {

namespace {

bool isQCode(const std::string &group)
{
    return group.size() == 3 && group[0] == 'Q' &&
           std::all_of(group.begin(), group.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

bool isNumber(const std::string &group)
{
    return std::all_of(group.begin(), group.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

bool drawnIn(const Entry &entry, bool latin)
{
    if (latin)
        return !entry.cyrillic;
    // A Q-code or a number has no Cyrillic letter, so it is drawn in both practices, while other
    // Latin codes are left to the Latin one.
    return entry.cyrillic || isQCode(entry.group) || isNumber(entry.group);
}

Drawn drawAbbreviations(const std::vector<Entry> &list, const QString &path, bool latin, int count,
                        sound::Draws &draws)
{
    // The pointers refer into list, which must stay unchanged while the draw runs.
    std::vector<const Entry *> eligible;
    for (const Entry &entry : list) {
        if (drawnIn(entry, latin))
            eligible.push_back(&entry);
    }
    if (eligible.empty())
        throw ListError(QStringLiteral("Файл «%1»: в нём нет сокращений %2")
                            .arg(QDir::toNativeSeparators(path),
                                 latin ? QStringLiteral("латиницей") : QStringLiteral("кириллицей"))
                            .toStdString());

    Drawn drawn;
    // This start value is one past the last index, so it matches no draw and the first code is
    // never rejected.
    std::size_t last = eligible.size();
    for (int i = 0; i < count; ++i) {
        std::size_t at = pickBelow(draws, eligible.size());
        // Redraws until the position differs from the last. With a single eligible code this would
        // never end, hence the size test, and that code then repeats. Positions are compared, not
        // texts, so a code listed twice can still follow itself.
        while (at == last && eligible.size() > 1)
            at = pickBelow(draws, eligible.size());
        drawn.groups.push_back(eligible[at]->group);
        drawn.meanings.push_back(eligible[at]->meaning);
        last = at;
    }
    return drawn;
}

} // namespace training::material
