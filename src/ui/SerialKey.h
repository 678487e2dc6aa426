#pragma once

// A serial port's modem lines as a key's contacts, as many home-built keying interfaces wire
// them: one line (CTS or DSR, as the keying tab says) is the straight key and the dot paddle, the
// other the dash paddle. A port reports no change of these lines by itself, so they are read
// every millisecond; each change is handed on with the time it was seen. A port that vanishes
// while keying lets go of both contacts and says so once.

#include "sending/PaddleKeyer.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace sending {

class SerialKey : public QObject
{
    Q_OBJECT
public:
    // The lines as they stand: CTS and DSR asserted or not; none when they cannot be read.
    struct Lines
    {
        bool cts = false;
        bool dsr = false;
    };
    using ReadLines = std::function<std::optional<Lines>()>;
    using Contact = std::function<void(Paddle paddle, bool down, double atMs)>;

    // keyOnCts: CTS is the key and the dots, DSR the dashes; else the other way round.
    SerialKey(bool keyOnCts, Contact contact, std::function<double()> nowMs,
              QObject *parent = nullptr);
    // Closes the port as close() does.
    ~SerialKey() override;

    // Opens the port by its name ("ttyUSB0", "/dev/ttyACM0"); false with the reason when it
    // cannot.
    bool open(const QString &portName, QString *error);
    // Reads through readLines instead of a port (tests).
    void openWith(ReadLines readLines);
    // Stops reading and lets go of the contacts held closed.
    void close();
    bool isOpen() const { return bool(m_read); }

    // One reading of the lines (the timer's).
    void poll();

signals:
    // The port could no longer be read; both contacts were let go.
    void lost(const QString &reason);

private:
    struct Port;
    bool m_keyOnCts;
    Contact m_contact;
    std::function<double()> m_nowMs;
    ReadLines m_read;
    std::unique_ptr<Port> m_port;
    QTimer m_timer;
    Lines m_lines;
};

} // namespace sending
