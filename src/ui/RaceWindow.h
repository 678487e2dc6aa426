#pragma once

// "Позывные на скорость": the callsign race's window. "Старт" begins a round at the start speed;
// each call sounds once through the send hook, the learner types it into the answer field and
// presses Enter; F2 ("Повтор (F2)") sends it again at a cost; "Стоп" ends the round early. The
// rules are training::CallRace's; the window sends, reads the answers and shows the round so
// far, never the call before it is answered.
//
// The send hook processes events while the call sounds, so the window's handlers may run nested
// inside it. An Enter (or F2) meanwhile is kept and taken once the call has sounded; "Стоп" or
// closing the window ends the round at once, and sendingCut() tells the hook to return early.
// A round that ends with a call answered goes to roundEnded; the result window then shows it,
// unless the window was closing.

#include "platform/Clock.h"
#include "record/Record.h"
#include "training/CallRace.h"
#include "ui/RoundWindow.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace race {

class RaceResultWindow;

// What the window is handed; all are needed but band.
struct RaceHooks
{
    // Sounds the call at wpm through the program's player, in Latin capitals; returns once its
    // last sign has sounded, with the clock's ms at which its last element ended. Events are
    // processed meanwhile (the learner may type, or close the window: then it returns early) —
    // so handlers of this window may run nested inside it.
    std::function<double(const std::string &call, double wpm)> send;
    std::function<std::string()> nextCall; // the next call of the round
    platform::Clock *clock = nullptr;      // nowMs() for the answer's time (the registry's
                                           // in the program; a virtual one in tests)
    // The round ended (all calls answered) or was left (window closed, "Стоп") with at least one
    // call answered: store it; returns the record's top list (up to 10 finished rounds, best
    // first) to show, or throws record::Error / std::exception with a message to show in the
    // result window (the round is still shown).
    std::function<std::vector<record::RaceRound>(const record::RaceRound &round)> roundEnded;
    std::function<std::optional<record::BandConditions>()> band; // in force now; none: off
};

class RaceWindow : public practice::RoundWindow
{
    Q_OBJECT
public:
    explicit RaceWindow(RaceHooks hooks, QWidget *parent = nullptr);
    ~RaceWindow() override;

    QDoubleSpinBox *speedBox = nullptr; // the start speed, words a minute
    QSpinBox *callsBox = nullptr;       // calls in a round
    QPushButton *startButton = nullptr; // "Старт"
    QLineEdit *answerField = nullptr;
    QPushButton *replayButton = nullptr; // "Повтор (F2)"
    QPushButton *stopButton = nullptr;   // "Стоп"
    QLabel *progressLabel = nullptr;     // call k of N
    QLabel *speedLabel = nullptr;        // the speed now
    QLabel *scoreLabel = nullptr;
    QLabel *verdictLabel = nullptr; // the last call answered: sent, typed, points
    QLabel *noteLabel = nullptr;    // what to do now
    QLabel *rulesLabel = nullptr;

    // The start speed offered, from the settings; held to the race's limits.
    void setStartWpm(double wpm);
    // Shows the window, or raises it when it is open.
    void open();

    // A new round at the start speed; the first call sounds once the handler has returned.
    // Nothing while a round runs.
    void start();
    // The answer field's text as the answer to the call now (Enter); an empty one is not taken.
    void answer();
    // The call now once more, at its speed (F2).
    void replay();
    // Ends the round before its last call ("Стоп").
    void stop() override;

    bool running() const { return m_race != nullptr; }
    // The round running; null between rounds.
    const training::CallRace *race() const { return m_race.get(); }
    // The result window, made at the first round's end; null before.
    RaceResultWindow *resultWindow() const { return m_result; }

private:
    void sendDue() override;
    void take(const QString &typed, double atMs);
    void endRound();
    record::RaceRound roundOf() const;
    void showState();

    RaceHooks m_hooks;
    std::unique_ptr<training::CallRace> m_race;
    std::optional<record::BandConditions> m_band; // in force when the round started
    double m_lastAnswerMs = 0;
    std::optional<training::RaceCall> m_last; // the last call answered, shown until the next
    std::optional<QString> m_pendingAnswer;   // Enter while the call sounded
    double m_pendingAnswerMs = 0;             // when it was pressed
    bool m_pendingReplay = false;             // F2 while the call sounded
    bool m_unheard = false;                   // the call's sending failed: F2 sends it free
    RaceResultWindow *m_result = nullptr;
};

} // namespace race
