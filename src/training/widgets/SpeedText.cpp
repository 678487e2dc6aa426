/*
 * Turns a speed into the text the windows show, and a field's text into an integer or nothing.
 */
#include "training/widgets/SpeedText.h"

#include "platform/Error.h"
#include "platform/StrToInt.h"

#include <QLineEdit>
#include <QLocale>

#include <cmath>

namespace training {

QString wpmText(double wpm)
{
    // Rounding to whole tenths comes first, so 39.96 becomes 400 and shows as "40", not "40,0".
    const double tenths = std::round(wpm * 10);
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    if (std::fmod(tenths, 10) == 0)
        return russian.toString(tenths / 10, 'f', 0);
    return russian.toString(tenths / 10, 'f', 1);
}

std::optional<std::int32_t> fieldNumber(const QLineEdit *field)
{
    try {
        return platform::strToInt(field->text());
    } catch (const platform::Error &) {
        return std::nullopt;
    }
}

} // namespace training
