/*
 * Polls two modem lines and turns each change of level into a paddle contact going down or up.
 * open() sets up a serial port and gives openWith() a function that reads its pins; openWith()
 * keeps it in m_read and starts the timer that drives poll(). poll() compares each reading with
 * m_lines, and close() releases what m_lines still shows as held.
 */
#include "ui/SerialKey.h"

#include <QSerialPort>

namespace sending {

struct SerialKey::Port
{
    QSerialPort port;
};

SerialKey::SerialKey(bool keyOnCts, Contact contact, std::function<double()> nowMs, QObject *parent)
    : QObject(parent), m_keyOnCts(keyOnCts), m_contact(std::move(contact)),
      m_nowMs(std::move(nowMs))
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(1);
    connect(&m_timer, &QTimer::timeout, this, &SerialKey::poll);
}

SerialKey::~SerialKey()
{
    close();
}

bool SerialKey::open(const QString &portName, QString *error)
{
    close();
    auto port = std::make_unique<Port>();
    port->port.setPortName(portName);
    if (!port->port.open(QIODevice::ReadOnly)) {
        if (error != nullptr)
            *error = port->port.errorString();
        return false;
    }
    // The interface takes its power from the port's own outputs.
    port->port.setDataTerminalReady(true);
    port->port.setRequestToSend(true);
    QSerialPort *opened = &port->port;
    m_port = std::move(port);
    openWith([opened]() -> std::optional<Lines> {
        const QSerialPort::PinoutSignals pins = opened->pinoutSignals();
        if (opened->error() != QSerialPort::NoError)
            return std::nullopt;
        return Lines{pins.testFlag(QSerialPort::ClearToSendSignal),
                     pins.testFlag(QSerialPort::DataSetReadySignal)};
    });
    return true;
}

void SerialKey::openWith(ReadLines readLines)
{
    m_read = std::move(readLines);
    // Counting from both lines off, a line already asserted is reported as a press at the first
    // poll.
    m_lines = {};
    m_timer.start();
}

void SerialKey::close()
{
    m_timer.stop();
    if (m_read) {
        const double at = m_nowMs();
        if (m_lines.cts || m_lines.dsr) {
            m_contact(Paddle::Dot, false, at);
            m_contact(Paddle::Dash, false, at);
        }
    }
    // The reader goes before the port, since it holds a bare pointer into it.
    m_read = nullptr;
    m_port.reset();
    m_lines = {};
}

void SerialKey::poll()
{
    if (!m_read)
        return;
    const std::optional<Lines> lines = m_read();
    if (!lines) {
        // Taken before close(), which destroys the port that holds the text.
        const QString reason = m_port ? m_port->port.errorString() : QString();
        close();
        emit lost(reason);
        return;
    }
    const double at = m_nowMs();
    const auto change = [&](bool was, bool now, bool isCts) {
        if (was == now)
            return;
        // With m_keyOnCts false, a CTS change compares true with false and is a dash; a DSR change
        // compares false with false and is a dot.
        const bool dot = isCts == m_keyOnCts;
        m_contact(dot ? Paddle::Dot : Paddle::Dash, now, at);
    };
    change(m_lines.cts, lines->cts, true);
    change(m_lines.dsr, lines->dsr, false);
    m_lines = *lines;
}

} // namespace sending
