#pragma once

// A group of keys that the training window's tabs store together in Morse.ini, and the rule by
// which their numbers are read back.

#include <QString>
#include <QStringList>

#include <optional>
#include <span>

namespace platform {
class ProfileFile;
}

namespace training {

struct StoredKey
{
    QString key;
    QString value;
    QString defaultValue;
};

// Writes every key of the group into section when the file holds one of them already or a value
// is not its default, so that the file of a learner who never changed them stays as it was.
void saveKeys(platform::ProfileFile &ini, const QString &section, std::span<const StoredKey> keys);

// A flag as the file keeps it: "1" or "0".
QString flagText(bool value);

// A stored number: an optional minus, digits and at most one decimal point or comma; none for
// anything else.
std::optional<double> readNumber(const QString &text);

// The range of a stored number, and the value a missing key or a text that is no number stands
// for.
struct NumberRange
{
    double low = 0, high = 0, fallback = 0;
    int decimals = 0;      // what is finer is rounded off
    const char *unit = ""; // UTF-8, after the range in a note; "" for none
};

// A number as the notes and the file give it: whole numbers without decimals, else with the
// comma ("12,5"), rounded to decimals.
QString numberText(double value, int decimals);

// The number of key in section: range.fallback when the key is missing; when its text is no
// number, range.fallback and a note; otherwise the value rounded to range.decimals and taken
// within the range, with a note when that changed it ("«snr» = 45 взято как 30 (от -20 до 30
// дБ).").
double readNumberKey(const platform::ProfileFile &ini, const QString &section, const QString &key,
                     const NumberRange &range, QStringList &notes);

// The index of key's text in section among texts: fallback when the key is missing; when the
// text is none of them, fallback and a note naming them ("«mode» = «x» не из straight, …: взято
// straight.").
std::size_t readChoiceKey(const platform::ProfileFile &ini, const QString &section,
                          const QString &key, std::span<const char *const> texts,
                          std::size_t fallback, QStringList &notes);

} // namespace training
