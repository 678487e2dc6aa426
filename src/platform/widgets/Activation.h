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
class Activation : public QObject
{
    Q_OBJECT
public:
    Activation(QWidget *window, std::function<void()> onActivate, QObject *parent = nullptr);
    ~Activation() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void windowActivated(QWidget *window);

    QPointer<QWidget> m_window;
    std::function<void()> m_onActivate;
    bool m_anyActive = false;      // some window of the program has been active before
    bool m_lastWasWatched = false; // the last one active was the watched window
    bool m_lastWasModal = false;   // the last one active was modal at the time
};

} // namespace platform
