#include "training/widgets/SpeedText.h"

#include <QLocale>

#include <cmath>

namespace training {

QString wpmText(double wpm)
{
    const double tenths = std::round(wpm * 10);
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    if (std::fmod(tenths, 10) == 0)
        return russian.toString(tenths / 10, 'f', 0);
    return russian.toString(tenths / 10, 'f', 1);
}

} // namespace training
