/*
 * Keeps the flags through which a sending and the handlers nested in it agree. roundEnds() moves
 * the round number on, and send() compares it once the sound has returned.
 */
#include "ui/RoundWindow.h"

#include "platform/widgets/HandlerGuard.h"

#include <QCloseEvent>
#include <QMetaObject>
#include <QShowEvent>

namespace practice {

RoundWindow::RoundWindow(platform::Clock *clock, QWidget *parent)
    : QWidget(parent, Qt::Window), m_clock(clock)
{}

void RoundWindow::queueSending()
{
    m_due = true;
    QMetaObject::invokeMethod(this, platform::guarded([this] { sendDue(); }), Qt::QueuedConnection);
}

bool RoundWindow::takeDue()
{
    if (!m_due || m_sending)
        return false;
    m_due = false;
    return true;
}

void RoundWindow::roundEnds()
{
    ++m_roundNo;
    m_cut = m_sending;
    m_due = false;
}

void RoundWindow::closeEvent(QCloseEvent *event)
{
    // Set before stop(), so that closing() already holds while the round ends.
    m_closing = true;
    platform::runGuarded([this] { stop(); });
    QWidget::closeEvent(event);
}

void RoundWindow::showEvent(QShowEvent *event)
{
    m_closing = false;
    QWidget::showEvent(event);
}

} // namespace practice
