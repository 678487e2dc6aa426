/*
 * Changes a typed point to the Russian locale's comma before the base class checks or converts the
 * text, so that 2.5 and 2,5 give the same value.
 */
#include "training/widgets/DecimalSpinBox.h"

namespace training {

DecimalSpinBox::DecimalSpinBox(QWidget *parent) : QDoubleSpinBox(parent)
{
    setLocale(QLocale(QLocale::Russian, QLocale::Russia));
}

QValidator::State DecimalSpinBox::validate(QString &text, int &pos) const
{
    // The text is changed in place, one sign for one, so pos still fits.
    return QDoubleSpinBox::validate(withComma(text), pos);
}

double DecimalSpinBox::valueFromText(const QString &text) const
{
    // withComma() writes to its argument, so it gets a copy here.
    QString typed = text;
    return QDoubleSpinBox::valueFromText(withComma(typed));
}

QString &DecimalSpinBox::withComma(QString &text) const
{
    return text.replace(QLatin1Char('.'), locale().decimalPoint());
}

} // namespace training
