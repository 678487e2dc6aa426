#pragma once

// What the drills' windows that sound an item and wait for the learner share: one sending at a
// time, queued to run once the handler that asked for it has returned; a round that ends under
// a sending cuts it short (sendingCut()), and closing the window ends its round. The send hooks
// process events while an item sounds, so the windows' handlers may run nested inside a
// sending; send() tells the caller afterwards whether its window and its round are still there.

#include "platform/Clock.h"

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <exception>
#include <utility>

namespace practice {

class RoundWindow : public QWidget
{
    Q_OBJECT
public:
    // A window of its own; clock: the hooks' clock (the registry's in the program).
    RoundWindow(platform::Clock *clock, QWidget *parent);

    // An item is sounding: the send hook has not returned.
    bool sending() const { return m_sending; }
    // The item sounding now is to be cut short: the round ended under it (the window is closing,
    // or "Стоп"). The send hook returns as soon as it sees it.
    bool sendingCut() const { return m_cut; }

    // Ends the round now, before its last item ("Стоп"); nothing between rounds.
    virtual void stop() = 0;

protected:
    // How a sending ended, for the code after it.
    enum class Sent
    {
        Done,      // the round goes on
        RoundOver, // the round ended while the item sounded
        Gone       // the window was destroyed meanwhile: touch nothing of it
    };

    // The next item is due: sendDue() runs once the handler now has returned.
    void queueSending();
    // Called for a due sending (the flag is still set; take() clears it).
    virtual void sendDue() = 0;
    bool due() const { return m_due; }
    // Takes the due sending: false when none is due or one is sounding.
    bool takeDue();
    void dropDue() { m_due = false; }

    // Sounds an item through `sound`, which may run this window's handlers nested. The round's
    // start is marked at its first sending. When it throws, `failed` runs (with whether the
    // round is still the one it was sent in) unless the window is gone, and the exception goes
    // on.
    template <class Sound, class Failed> Sent send(Sound &&sound, Failed &&failed)
    {
        const int round = m_roundNo;
        if (!m_started.isValid()) {
            m_started = QDateTime::currentDateTimeUtc();
            m_startedMs = nowMs();
        }
        m_sending = true;
        m_cut = false;
        QPointer<RoundWindow> self(this);
        try {
            std::forward<Sound>(sound)();
        } catch (...) {
            if (self) {
                m_sending = false;
                std::forward<Failed>(failed)(round == m_roundNo);
            }
            throw;
        }
        if (!self)
            return Sent::Gone;
        m_sending = false;
        m_cut = false;
        return round == m_roundNo ? Sent::Done : Sent::RoundOver;
    }

    // A new round begins: its start is marked at its first sending.
    void roundBegins() { m_started = {}; }
    // The round has ended: an item sounding is cut short and none is due.
    void roundEnds();
    // The round's store, run with its error told in words: empty when it stored, else the
    // message to show with the round.
    template <class Store> static QString storeRound(Store &&store)
    {
        try {
            std::forward<Store>(store)();
        } catch (const std::exception &error) {
            return QString::fromUtf8(error.what());
        }
        return {};
    }
    // The window is being closed: its result window is not to be shown.
    bool closing() const { return m_closing; }

    QDateTime started() const { return m_started; }  // the first sending, UTC
    double startedMs() const { return m_startedMs; } // the same on the clock
    double nowMs() const { return m_clock->nowMs(); }

    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    platform::Clock *m_clock;
    QDateTime m_started;
    double m_startedMs = 0;
    bool m_due = false;
    bool m_sending = false;
    bool m_cut = false;
    bool m_closing = false;
    int m_roundNo = 0; // counts the rounds ended, so that a sending knows its round is over
};

} // namespace practice
