#pragma once

// What the window tests share: the application they run under, and the screenshots they save.

#include "platform/widgets/Application.h"

#include <QDir>
#include <QFont>
#include <QImage>
#include <QSet>
#include <QTest>
#include <QWidget>

#include <memory>

// Runs the test classes one after the other under one application, the program's own, with the
// sans serif the windows are laid out in; 0 when all passed.
template <typename... TestClasses> int RunWindowTests(int argc, char **argv)
{
    platform::Application app(argc, argv);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    QApplication::setFont(font);
    int failures = 0;
    auto run = [&](std::unique_ptr<QObject> tests) {
        failures += QTest::qExec(tests.get(), argc, argv);
    };
    (run(std::make_unique<TestClasses>()), ...);
    return failures == 0 ? 0 : 1;
}

// Saves a window's picture as dir/name (PNG), once it is seen to be no blank picture.
inline void SaveScreenshot(QWidget *window, const QDir &dir, const QString &name)
{
    const QImage image = window->grab().toImage();
    QCOMPARE(image.size(), window->size());
    // Not a blank picture: the controls drew something.
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3) {
        for (int x = 0; x < image.width(); x += 3)
            colours.insert(image.pixel(x, y));
    }
    QVERIFY(colours.size() > 8);
    QVERIFY(image.save(dir.filePath(name)));
}
