#include "ui/Unit4.h"

#include <QCloseEvent>
#include <QKeyEvent>

TForm4 *Form4 = nullptr;

TForm4::TForm4(QWidget *parent) : QDialog(parent)
{
    Form4 = this;
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral("  Для Вас"));
    setFixedSize(447, 216);
}

void TForm4::BitBtn1Click()
{
    close();
}

void TForm4::FormClose()
{}

void TForm4::closeEvent(QCloseEvent *event)
{
    QDialog::closeEvent(event);
}

void TForm4::keyPressEvent(QKeyEvent *event)
{
    QDialog::keyPressEvent(event);
}
