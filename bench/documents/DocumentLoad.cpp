// Loading a document into the editor as "Открыть" does: the time until the editor has shown
// it, and the memory it added. One document per process, so the figures don't mix:
//     document_load <one-line|lines60> <megabytes>
// Prints: kind, size, milliseconds, added resident memory in MB and as a multiple of the size.

#include "platform/testing/Doubles.h"
#include "platform/widgets/FileChooser.h"
#include "settings/Unit2.h"
#include "ui/Unit1.h"
#include "ui/Unit4.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace {

long residentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    }
    return 0;
}

// Windows-1251 text: Cyrillic and Latin letters, digits and blanks, in lines of the given
// length (0: one line).
std::string documentOf(std::size_t bytes, std::size_t lineLength)
{
    static const char letters[] = "\xC0\xC1\xC2\xC3 abc 123 \xE0\xE1\xE2 ";
    std::string text;
    text.reserve(bytes);
    std::size_t column = 0;
    for (std::size_t i = 0; text.size() < bytes; ++i) {
        if (lineLength > 0 && column == lineLength) {
            text += "\r\n";
            column = 0;
            continue;
        }
        text.push_back(letters[i % (sizeof letters - 1)]);
        ++column;
    }
    return text;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <one-line|lines60> <megabytes>\n", argv[0]);
        return 2;
    }
    const std::string kind = argv[1];
    const double megabytes = std::atof(argv[2]);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    platform::testing::TestServices services;
    TForm1 form1;
    TForm2 form2;
    Form2 = &form2;
    TForm4 form4;
    Form4 = &form4;
    form1.show();
    if (!QTest::qWaitForWindowExposed(&form1))
        return 1;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("document.tkn"));
    {
        const std::string text =
            documentOf(std::size_t(megabytes * 1024 * 1024), kind == "lines60" ? 60 : 0);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(text.data(), qint64(text.size())) != qint64(text.size()))
            return 1;
    }
    platform::ScriptedFileChooser chooser;
    const platform::ScopedFileChooser inUse(chooser);
    chooser.answer(path);
    QCoreApplication::processEvents();

    const long before = residentKb();
    QElapsedTimer timer;
    timer.start();
    form1.N5Click();
    // Shown: the visible part laid out and painted, the scroll bar set.
    form1.Memo1->viewport()->repaint();
    QCoreApplication::processEvents();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    const long after = residentKb();

    const double addedMb = double(after - before) / 1024.0;
    std::printf("%-8s %6.1f MB  %8.1f ms  %7.1f MB added  %5.2f x size  (%d characters read)\n",
                kind.c_str(), megabytes, ms, addedMb, addedMb / megabytes, form1.Memo1->length());
    return 0;
}
