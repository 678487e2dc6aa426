// The sending library's test classes, one after the other.

#include <QCoreApplication>
#include <QTest>

#include <memory>

// Runs the three test classes one after another in one process, deleting each before the next is
// made; failures in any of them give exit code 1.
QObject *newKeyerTests();
QObject *newDecoderTests();
QObject *newKeyingSessionTests();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int failed = 0;
    for (QObject *(*make)() : {newKeyerTests, newDecoderTests, newKeyingSessionTests}) {
        std::unique_ptr<QObject> tests(make());
        failed += QTest::qExec(tests.get(), argc, argv);
    }
    return failed == 0 ? 0 : 1;
}
