#pragma once

// "Передача на ключе": sending practice. The window shows a target in groups; the learner keys
// it with a straight key or paddles (keys of the keyboard, or the mouse on the keying area),
// hears the sidetone, sees what the decoder reads under "Принято:", and "Проверить" (Enter)
// checks it: the outcome goes to the caller, the result window shows it. With "Эхо" the groups
// are not shown but sound one at a time, and the next sounds once the learner has keyed the one
// before back right.
//
// Input comes with the events' own times (EventTimes), so a late event keeps its time. A
// precise 1 ms timer advances the keying while the window is shown and the session has
// something due (a contact closed, a keyer's step, a sign or word space the decoder has still to
// hand out); at rest it sleeps until the next contact. The session is advanced LateEventMs
// behind the clock, so that an event delivered that late still counts at its own time, except
// for the keyer's own steps (an element's end, a contact settling, a key held too long), which
// are due on time and sound on time. Losing the keyboard (deactivation, a popup, hiding) lets go
// of every key: no tone stays on. Closing or hiding the window closes the serial port it keys
// from, and a contact that still comes while it is hidden keys nothing.

#include "platform/SoundPlayer.h"
#include "sending/EventTimes.h"
#include "sending/KeyingSession.h"
#include "sending/SendingCheck.h"

#include <QDateTime>
#include <QFrame>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QKeyEvent;
class QLabel;
class QMouseEvent;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace sending {

class SendingResultWindow;

// "Ключ (мышь)": a mouse button held over the area is a contact closed until it is let go
// (wherever the mouse is by then). It looks pressed while the key is down.
class KeyingArea : public QFrame
{
public:
    explicit KeyingArea(QWidget *parent);

    // Called with every press and release of a button over the area.
    void setButtonHandler(std::function<void(QMouseEvent *event, bool down)> handler)
    {
        m_handler = std::move(handler);
    }
    void setHint(const QString &hint);
    void setKeyDown(bool down);
    bool keyDown() const { return m_keyDown; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<void(QMouseEvent *, bool)> m_handler;
    QString m_hint;
    bool m_keyDown = false;
};

// A key of the keyboard that keys.
struct KeyBinding
{
    int key = 0;                 // Qt::Key
    std::uint32_t nativeKey = 0; // QKeyEvent::nativeVirtualKey() (the X keysym on xcb), for one
                                 // of two keys of a name; 0: either

    bool matches(const QKeyEvent &event) const;
};

// Which keys key, and as what: in straight mode any of straight, in the paddle modes dot and
// dash. Return and Enter never key: they check.
struct KeyBindings
{
    static constexpr std::uint32_t LeftControl = 0xffe3;  // XK_Control_L
    static constexpr std::uint32_t RightControl = 0xffe4; // XK_Control_R

    std::vector<KeyBinding> straight{{Qt::Key_Control, 0}}; // either Ctrl
    std::vector<KeyBinding> dot{{Qt::Key_Control, LeftControl}};
    std::vector<KeyBinding> dash{{Qt::Key_Control, RightControl}};

    // The contact an event's key is in a mode; none for a key that does not key.
    std::optional<Paddle> contactOf(const QKeyEvent &event, KeyerMode mode) const;
};

// What the window is handed. drawGroups is needed; the others may stay unset.
struct SendingHooks
{
    // The groups to key (Windows-1251 signs), drawn anew at each start.
    std::function<std::vector<std::string>()> drawGroups;
    // The main editor's text (Windows-1251); unset: "Текст из редактора" is not offered.
    std::function<std::string()> editorText;
    // Mode, speed, sidetone and limits, read at each start; unset: the defaults.
    std::function<KeyingSettings()> keyingSettings;
    // Read at each start; unset: the defaults.
    std::function<KeyBindings()> keyBindings;
    platform::SoundPlayer *player = nullptr; // the sidetone; owned by the caller; null: silent
    // A steady clock, ms; unset: the process's steady clock.
    std::function<double()> nowMs;
    // Now, UTC, for the session's start; unset: the system's.
    std::function<QDateTime()> wallClock;
    // Sounds one group of the echo drill; it may return at once or when the group has sounded
    // (keys pressed meanwhile do not key). Unset: "Эхо" is not offered.
    std::function<void(const std::string &)> playGroup;
    // Called at each check with what was keyed.
    std::function<void(const SendingOutcome &)> finished;
};

class SendingWindow : public QWidget
{
    Q_OBJECT
public:
    explicit SendingWindow(SendingHooks hooks, QWidget *parent = nullptr);
    ~SendingWindow() override;

    // How late an input event may arrive and still count at its own time, ms.
    static constexpr double LateEventMs = 100;

    QRadioButton *groupsSource = nullptr;  // "Группы", the default
    QRadioButton *editorSource = nullptr;  // "Текст из редактора"
    QCheckBox *echoBox = nullptr;          // "Эхо"
    QLabel *targetTitle = nullptr;         // what to do with the target
    QPlainTextEdit *targetView = nullptr;  // the target, in groups
    QPlainTextEdit *decodedView = nullptr; // "Принято:", read-only
    KeyingArea *keyingArea = nullptr;      // "Ключ (мышь)"
    QLabel *keysLabel = nullptr;           // which keys of the keyboard key
    QLabel *statusLabel = nullptr;         // mode and speeds, or that the key was held too long
    QLabel *noteLabel = nullptr;           // what just happened: the echo's verdicts, refusals
    QPushButton *startButton = nullptr;    // "Начать"
    QPushButton *checkButton = nullptr;    // "Проверить"
    QPushButton *closeButton = nullptr;    // "Закрыть"

    // Shows the window, or raises it when it is open; starts a session when none was started.
    void open();
    // A new target: the decoded text is cleared and the settings are read again.
    void start();
    // Ends the session and checks it: the outcome goes to finished, then the result window
    // shows it. Nothing when nothing was keyed.
    void check();
    // What the timer does: sounds and reads what is due by now. Tests on a virtual clock call it
    // after moving the clock.
    void advance();
    // A contact of another input than the window's own (a serial port's lines), at atMs on the
    // window's clock; as a key of the keyboard, it keys only while a session runs and the
    // window is shown.
    void externalContact(Paddle paddle, bool down, double atMs);
    // Holds that other input (it hands its contacts to externalContact) until the window is
    // closed or hidden, or another is set: then it is deleted, which closes it. Null: none.
    void setExternalKey(std::unique_ptr<QObject> key);
    QObject *externalKey() const { return m_externalKey.get(); }

    // A session is open: keys key.
    bool keying() const { return m_session != nullptr; }
    // The timer runs: the window is shown and the session has something due.
    bool ticking() const { return m_timer.isActive(); }
    const std::vector<std::string> &target() const { return m_target; }
    // The result window, made at the first check; null before.
    SendingResultWindow *resultWindow() const { return m_result; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    bool handleKey(QKeyEvent *event);
    void mouseButton(QMouseEvent *event, bool down);
    void contact(Paddle paddle, bool down, double atMs);
    void releaseAll();
    void advanceTo(double atMs);
    void updateTimer();
    void take(const Decoded &item);
    void endSession();
    void playCurrentGroup();
    void showTarget();
    void showHints();
    void updateStatus();
    double nowMs() const;

    SendingHooks m_hooks;
    KeyingSettings m_settings;
    KeyBindings m_keys;
    std::unique_ptr<KeyingSession> m_session;
    std::optional<EchoDrill> m_echo;
    std::vector<std::string> m_target;
    std::vector<Decoded> m_decoded;
    EventTimes m_eventTimes;
    QTimer m_timer;
    double m_advancedMs = std::numeric_limits<double>::lowest(); // the session's time so far
    double m_sentWpm = 0;                                        // of what was read so far
    bool m_playing = false;                                      // a group of the echo drill sounds
    SendingResultWindow *m_result = nullptr;
    std::unique_ptr<QObject> m_externalKey; // the serial port's lines, while the window is shown
};

} // namespace sending
