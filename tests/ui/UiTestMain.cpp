/*
 * Runs the window tests as one program.
 */
#include "UiTests.h"
#include "WindowTestRun.h"

int main(int argc, char **argv)
{
    // Later classes still run after one fails.
    return RunWindowTests<WidgetTests, ApplicationTests, MainWindowTests>(argc, argv);
}
