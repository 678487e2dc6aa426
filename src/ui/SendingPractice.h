#pragma once

// Sending practice as the main window runs it: "Передача на ключе…" in the transmission menu
// opens the practice window with what the main window holds (groups of the training tab's
// lesson or sign set in the mode and layout chosen, the editor's text, the keying tab's
// settings, the settings window's speed, dash and tone, the sidetone through the player), and
// each check goes into the learner's record beside the copy sessions and to a result window.

#include "record/Record.h"

#include <QObject>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class TForm1;
class CopySession;

namespace sending {
class SendingWindow;
class SendingResultWindow;
struct SendingOutcome;
} // namespace sending

class SendingPractice : public QObject
{
    Q_OBJECT
public:
    // Adds its item to the window's transmission menu; the record is the copy session's.
    SendingPractice(TForm1 *form, CopySession *copy);
    ~SendingPractice() override;

    QAction *item = nullptr; // "Передача на ключе…"

    // Opens the practice window, or raises it.
    void open();
    sending::SendingWindow *window() const { return m_window.get(); }
    sending::SendingResultWindow *resultWindow() const { return m_result; }
    // The session the last check stored (or kept for later), as stored.
    const std::optional<record::SendingSession> &lastSession() const { return m_last; }

    // The groups a start draws: as a transmission of the menu's mode would send them.
    std::vector<std::string> drawGroups() const;

private:
    void finished(const sending::SendingOutcome &outcome);
    // Keys from the keying tab's serial port as well, where the program has serial ports; the
    // window holds the port until it is closed.
    void openSerialKey();

    TForm1 *m_form;
    CopySession *m_copy;
    std::unique_ptr<sending::SendingWindow> m_window;
    sending::SendingResultWindow *m_result = nullptr;
    std::optional<record::SendingSession> m_last;
};
