// The sending library's test classes, one after the other.

#include <QCoreApplication>
#include <QTest>

#include <memory>

QObject *newKeyerTests();
QObject *newDecoderTests();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int failed = 0;
    for (QObject *(*make)() : {newKeyerTests, newDecoderTests}) {
        std::unique_ptr<QObject> tests(make());
        failed += QTest::qExec(tests.get(), argc, argv);
    }
    return failed == 0 ? 0 : 1;
}
