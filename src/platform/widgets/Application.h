#pragma once

#include "platform/EventPump.h"

#include <QApplication>
#include <QString>

#include <string_view>

namespace platform {

// The program's application object. Errors are caught where each handler is connected
// (platform/widgets/HandlerGuard.h) and shown in the standard error box from there. notify()
// catches only what a handler without a guard lets through, as a last resort that keeps the
// program running; such an error has already unwound through Qt's delivery of the event.
class Application : public QApplication
{
    Q_OBJECT
public:
    Application(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // How many event deliveries are running, one inside the other: 0 while the event loop
    // itself runs, 1 inside a handler, more inside handlers run nested by processEvents().
    static int handlerDepth();

    // Title of the error box.
    static QString programName();
    // The text an error is shown with, whole: UTF-8 when it is valid UTF-8, else Windows-1251
    // (the program's own texts). A zero byte shows as U+FFFD instead of ending the text.
    static QString errorText(std::string_view what);
    static void showError(const QString &text);
};

// The system's default alert sound; QApplication::beep() returns at once.
class ApplicationBeep : public Beep
{
public:
    void beep() override;
};

} // namespace platform
