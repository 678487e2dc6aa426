/*
 * Runs the test objects made by the registered factories one after another and exits with 1 if any
 * of them reports a failure.
 */
#include "TrainingTests.h"

#include <QApplication>
#include <QTest>

std::vector<trainingtests::Factory> &trainingtests::registry()
{
    // Built on the first call, so factories can be added during static initialisation in any order
    // of source files.
    static std::vector<Factory> factories;
    return factories;
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    int failures = 0;
    for (const auto &make : trainingtests::registry()) {
        const std::unique_ptr<QObject> test = make();
        failures += QTest::qExec(test.get(), argc, argv);
    }
    return failures == 0 ? 0 : 1;
}
