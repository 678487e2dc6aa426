/*
 * Sets one fixed font, then gives each test object its own block, so it is destroyed before the
 * next one is built.
 */
#include "UiTests.h"

#include "platform/widgets/Application.h"

#include <QFont>
#include <QTest>

int main(int argc, char **argv)
{
    platform::Application app(argc, argv);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    QApplication::setFont(font);

    int failures = 0;
    {
        WidgetTests tests;
        failures += QTest::qExec(&tests, argc, argv);
    }
    {
        ApplicationTests tests;
        failures += QTest::qExec(&tests, argc, argv);
    }
    {
        MainWindowTests tests;
        failures += QTest::qExec(&tests, argc, argv);
    }
    // Folded to 0 or 1, since a POSIX exit status keeps eight bits and a sum of 256 would read as
    // success.
    return failures == 0 ? 0 : 1;
}
