// Started from an installed prefix by install_test.sh: makes the program's windows as the
// program does, lets the main window load the settings on its activation, closes the settings
// window (which saves them) and reports what it loaded. Exit status 0 when the save succeeded,
// 1 when the settings window stayed open because it could not save.

#include "platform/testing/Doubles.h"
#include "platform/widgets/Application.h"
#include "settings/Unit2.h"
#include "ui/Unit1.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <memory>

int main(int argc, char **argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    platform::Application app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tikton"));
    // Silent sound and a virtual clock: only the settings matter here.
    platform::testing::TestServices services;

    auto form1 = std::make_unique<TForm1>();
    auto form2 = std::make_unique<TForm2>();
    Form2 = form2.get();
    int result = 2;
    form1->show();
    // A failed save shows the error box inside close(): report its text and press its OK.
    QTimer errorBox;
    errorBox.setInterval(20);
    QObject::connect(&errorBox, &QTimer::timeout, [] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(top);
            if (box != nullptr && box->isVisible()) {
                std::printf("error box: %s\n", qPrintable(box->text()));
                box->button(QMessageBox::Ok)->click();
            }
        }
    });
    errorBox.start();
    QTimer::singleShot(500, [&] {
        std::printf("loaded freg=%s\n", qPrintable(Form2->Edit1->text()));
        Form2->show();
        Form2->Edit5->setText(QStringLiteral("7"));
        Form2->close();
        result = Form2->isVisible() ? 1 : 0;
        std::printf("saved to %s\n", qPrintable(SettingsSaveFileName()));
        QCoreApplication::quit();
    });
    QApplication::exec();
    Form2 = nullptr;
    return result;
}
