#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace platform {

// Emulates the activation event of the original window system, which fires less often than
// Qt's WindowActivate. The callback runs when the watched window becomes the program's active
// window while another non-modal window of the program, or none yet, was the last one active.
// It does not run when a modal window (a dialog's exec(), a file dialog, a message box) hands
// the activation back, nor when the user returns from another program to the watched window
// that was active last.
//
// As on the original system, a mouse press or key press in a window of the program that is not
// the active one activates that window before the press is handled. Without a window manager,
// or on a desktop that does not hand a new window the focus, Qt reports no activation until
// later (or never); the press then counts as the activation, and the callback runs at once,
// before the press reaches its control.
class Activation : public QObject
{
    Q_OBJECT
public:
    Activation(QWidget *window, std::function<void()> onActivate, QObject *parent = nullptr);
    ~Activation() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // deferred: run the callback once Qt has handed the window its focus widget.
    void windowActivated(QWidget *window, bool deferred);
    void inputArrives(QWidget *window);

    QPointer<QWidget> m_window;
    std::function<void()> m_onActivate;
    bool m_anyActive = false;       // some window of the program has been active before
    QPointer<QWidget> m_lastActive; // the window that was active last
    bool m_lastWasWatched = false;  // the last one active was the watched window
    bool m_lastWasModal = false;    // the last one active was modal at the time
};

} // namespace platform
