#pragma once

#include "platform/EventPump.h"

#include <QApplication>
#include <QString>

namespace platform {

// The program's application object. An exception that escapes an event handler ends that
// handler only: notify() shows its text in the standard error box (error icon, OK, the program's
// name as title) and the event loop goes on. notify() is re-entered by nested processEvents(),
// so an error in a nested handler ends just that handler and the one around it continues.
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
    // The text an escaped exception is shown with: UTF-8 when it is valid UTF-8, else
    // Windows-1251 (the program's own texts).
    static QString errorText(const char *what);
    static void showError(const QString &text);
};

// The system's default alert sound; QApplication::beep() returns at once.
class ApplicationBeep : public Beep
{
public:
    void beep() override;
};

} // namespace platform
