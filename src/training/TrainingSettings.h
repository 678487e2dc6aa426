#pragma once

// The training options kept in Morse.ini beside the "Config" keys, in a section of their own,
// "Training", with the same file rules. Each option is one key; a missing key means its default.
// To add an option: a member here, a line in load() and one in save().

#include <QString>

namespace training {

struct TrainingSettings
{
    static inline const QString Section = QStringLiteral("Training");

    bool check = false; // "check": transmissions of groups are copied and checked

    // Reads the section from the file; a missing file or key leaves the default.
    static TrainingSettings load(const QString &iniPath);
    // Writes every key of the section and flushes; throws platform::Error
    // ("Unable to write to <path>.") when the file cannot be written.
    void save(const QString &iniPath) const;
};

} // namespace training
