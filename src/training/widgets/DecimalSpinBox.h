#pragma once

#include <QDoubleSpinBox>

namespace training {

// Decimals with the program's comma; a point typed is taken for one.
class DecimalSpinBox : public QDoubleSpinBox
{
public:
    explicit DecimalSpinBox(QWidget *parent);
    QValidator::State validate(QString &text, int &pos) const override;
    double valueFromText(const QString &text) const override;

private:
    QString &withComma(QString &text) const;
};

} // namespace training
