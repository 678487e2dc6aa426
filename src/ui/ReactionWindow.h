#pragma once

// "Узнавание": the recognition drill's window. "Старт" begins a round of the kind chosen
// (signs, words or calls, as the caller offers); each item sounds once through the send hook
// and the learner presses its key (a word or call: types it and presses Enter). The next item
// sounds at once after the answer, or a short pause after the limit with none. The rules are
// training::Reaction's; the window takes the keys from its own key events with their own times
// (mapped to the hooks' clock through sending::EventTimes), sends, and shows the round so far,
// never an item before it is answered.
//
// The send hook processes events while the item sounds, so the key handlers may run nested
// inside it: a key then is handed to the round at once with its own time, and the round
// decides it once the item has sounded. "Стоп" or closing the window ends the round at once,
// and sendingCut() tells the hook to return early. A round with at least one item answered or
// missed goes to roundEnded; the result window then shows it, unless the window was closing.

#include "platform/Clock.h"
#include "record/Record.h"
#include "sending/EventTimes.h"
#include "training/Reaction.h"
#include "ui/RoundWindow.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTimer;

namespace reaction {

class ReactionResultWindow;

// What a round draws its items from.
enum class Source
{
    Signs,
    Words,
    Calls
};

// The record's name of a source: "signs", "words" or "calls".
QString sourceKey(Source source);

// What the window is handed; all are needed but latin.
struct ReactionHooks
{
    // Sounds the item (Windows-1251) through the program's keyer at the settings' speed and
    // returns the clock's ms at which its last element ended. Events are processed meanwhile
    // (keys, a close: then it returns early, see sendingCut()).
    std::function<double(const std::string &item)> send;
    // The candidates for a source, with their weights; an empty pool starts no round.
    std::function<std::vector<training::ReactionCandidate>(Source source)> pool;
    std::vector<Source> sources = {Source::Signs}; // offered, in this order
    platform::Clock *clock = nullptr; // nowMs() for the keys and the limit, timeOfDayMs() for the
                                      // seed (the registry's in the program; virtual in tests)
    // The round ended or was left with at least one item: store it. May throw record::Error /
    // std::exception with a message shown in the result window (the round is still shown).
    std::function<void(const record::ReactionRound &round)> roundEnded;
    std::function<int()> dotMs;  // the character speed's dot, for the round's record
    std::function<bool()> latin; // the items are in Latin letters; none: false
};

class ReactionWindow : public practice::RoundWindow
{
    Q_OBJECT
public:
    explicit ReactionWindow(ReactionHooks hooks, QWidget *parent = nullptr);
    ~ReactionWindow() override;

    QSpinBox *itemsBox = nullptr;       // items in a round
    QDoubleSpinBox *limitBox = nullptr; // the limit, seconds
    QComboBox *sourceBox = nullptr; // "знаки" / "слова" / "позывные", as offered
    QPushButton *startButton = nullptr; // "Старт"
    QPushButton *stopButton = nullptr;  // "Стоп"
    QLabel *progressLabel = nullptr;    // item k of N
    QLabel *reactionLabel = nullptr;    // the last reaction, ms
    QLabel *itemLabel = nullptr;        // the last item answered, large
    QLabel *verdictLabel = nullptr;     // right or wrong, what was pressed
    QLabel *typedLabel = nullptr;       // a word or call as typed so far
    QLabel *noteLabel = nullptr;        // what to do now
    QLabel *rulesLabel = nullptr;

    // The limit offered, from the settings, in ms; held to the box's range.
    void setLimitMs(double ms);
    // Shows the window, or raises it when it is open.
    void open();

    // A new round; the first item sounds once the handler has returned. Nothing while a round
    // runs.
    void start();
    // Ends the round before its last item ("Стоп").
    void stop() override;
    // Counts the item now as missed when its limit has passed on the clock, and sends the next
    // one when the pause after a miss is over; the window's timer calls it while either waits.
    void tick();

    bool running() const { return m_round != nullptr; }
    const training::Reaction *round() const { return m_round.get(); }
    Source source() const;
    // The result window, made at the first round's end; null before.
    ReactionResultWindow *resultWindow() const { return m_result; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void sendDue() override;
    // The next item's sending, once the pause after a miss is over.
    void queueNext();
    void afterDecision(bool decided);
    void releaseAll();
    void endRound();
    record::ReactionRound roundOf() const;
    void showState();

    ReactionHooks m_hooks;
    std::unique_ptr<training::Reaction> m_round;
    Source m_source = Source::Signs; // of the round running
    sending::EventTimes m_eventTimes;
    std::map<std::uint64_t, std::string> m_held; // keys down (physicalKey) and the text each typed
    QTimer *m_limitTimer = nullptr;
    double m_lastAnswerMs = 0;
    std::optional<training::ReactionAnswer> m_last; // shown until the next
    bool m_pausing = false; // the next item waits for the pause after a miss
    ReactionResultWindow *m_result = nullptr;
};

} // namespace reaction
