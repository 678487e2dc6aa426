/*
 * Stores settings as text in an ini section and reads them back into usable values. The readers
 * don't fail on a bad value: they return a fallback or a corrected number and append a note in
 * Russian to the caller's list. numberText gives the numbers in those notes the same rounding as
 * the range they were checked against.
 */
#include "training/StoredKeys.h"

#include "platform/ProfileFile.h"
#include "sound/Rhythm.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace training {

void saveKeys(platform::ProfileFile &ini, const QString &section, std::span<const StoredKey> keys)
{
    // A line break can't stand in a stored value, so it tells a missing key from any present one.
    const QString absent = QStringLiteral("\n");
    // The search for an existing key matters when a value returns to its default: without it a key
    // stored earlier would keep its old text. Once one key qualifies, the whole group is written,
    // defaults included.
    const bool needed = std::any_of(keys.begin(), keys.end(), [&](const StoredKey &stored) {
        return stored.value != stored.defaultValue ||
               ini.readString(section, stored.key, absent) != absent;
    });
    if (!needed)
        return;
    for (const StoredKey &stored : keys)
        ini.writeString(section, stored.key, stored.value);
}

QString flagText(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

std::optional<double> readNumber(const QString &text)
{
    const std::string plain = text.trimmed().toStdString();
    // The minus is taken off before parsing and put back on the result: "-12,5" is parsed as
    // "12,5" and returned as -12.5.
    if (!plain.empty() && plain[0] == '-') {
        const std::optional<double> value = sound::parseNumber(std::string_view(plain).substr(1));
        return value ? std::optional<double>(-*value) : std::nullopt;
    }
    return sound::parseNumber(plain);
}

QString numberText(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    const double rounded = std::round(value * scale) / scale;
    // The test is made after rounding, so with one decimal 11.98 gives "12" and 12.46 gives
    // "12,5". Going through an integer also turns a minus zero, as from -0.04, into plain "0".
    if (rounded == std::round(rounded))
        return QString::number(std::llround(rounded));
    return QString::number(rounded, 'f', decimals).replace(QLatin1Char('.'), QLatin1Char(','));
}

double readNumberKey(const platform::ProfileFile &ini, const QString &section, const QString &key,
                     const NumberRange &range, QStringList &notes)
{
    const QString text = ini.readString(section, key, QString());
    // A key present with an empty value counts as missing and leaves no note.
    if (text.isEmpty())
        return range.fallback;
    const std::optional<double> number = readNumber(text);
    if (!number) {
        // The texts go into one arg call together, so a percent sign typed in the file isn't taken
        // for a placeholder.
        notes << QStringLiteral("«%1» = «%2» не число: взято %3.")
                     .arg(key, text, numberText(range.fallback, range.decimals));
        return range.fallback;
    }
    const double scale = std::pow(10.0, range.decimals);
    // Clamping comes after rounding so that rounding can't push the result past a limit. range.low
    // must not exceed range.high, as std::clamp requires.
    const double value = std::clamp(std::round(*number * scale) / scale, range.low, range.high);
    // The comparison is with the number as parsed, so rounding alone also gives a note: 12.34 at
    // one decimal is reported as taken for 12,3.
    if (value != *number) {
        QString within =
            QStringLiteral("от %1 до %2")
                .arg(numberText(range.low, range.decimals), numberText(range.high, range.decimals));
        if (*range.unit != 0)
            within += QLatin1Char(' ') + QString::fromUtf8(range.unit);
        notes << QStringLiteral("«%1» = %2 взято как %3 (%4).")
                     .arg(key, text, numberText(value, range.decimals), within);
    }
    return value;
}

std::size_t readChoiceKey(const platform::ProfileFile &ini, const QString &section,
                          const QString &key, std::span<const char *const> texts,
                          std::size_t fallback, QStringList &notes)
{
    const QString text = ini.readString(section, key, QString());
    if (text.isEmpty())
        return fallback;
    QStringList known;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // The match is exact, upper and lower case included.
        if (text == QLatin1String(texts[i]))
            return i;
        known << QString::fromLatin1(texts[i]);
    }
    // fallback indexes texts here, so it must be a valid position even though a missing key
    // returns it unchecked.
    notes << QStringLiteral("«%1» = «%2» не из %3: взято %4.")
                 .arg(key, text, known.join(QStringLiteral(", ")),
                      QString::fromLatin1(texts[fallback]));
    return fallback;
}

} // namespace training
