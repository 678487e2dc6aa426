#pragma once

// "Позывные на скорость": the callsign race. A call is sent once at the round's speed; the
// learner types it and answers. A right call raises the speed by the step, a wrong one lowers it
// by as much; a replay sends the call again at the same speed and costs points. A round is
// RaceSettings::calls calls.
//
// Points for a right call: its signs (the "/" of a "/P" counted) times the speed it was sent at
// in words a minute, divided by one more than the replays asked for, rounded to the nearest
// whole number; a wrong call scores nothing. So UA3ABC right at 30 WPM is 180 points, 90 after
// one replay, 60 after two.
//
// Plain C++: no clock of its own. The caller says when a call has sounded and when the answer
// came, in milliseconds of whatever clock it keeps.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace training {

struct RaceSettings
{
    double startWpm = 20;   // the speed of the first call
    double stepPercent = 4; // right: the speed times 1 + step/100; wrong: divided by as much
    double minWpm = 8;      // the speed never goes below this ...
    double maxWpm = 80;     // ... nor above this
    int calls = 50;         // calls in a round
};

// One call of a round as it was answered.
struct RaceCall
{
    std::string sent;    // the call as sent, in Latin capitals, "/" included ("UA3ABC/P")
    std::string typed;   // what was answered, normalised as sameCall reads it
    double wpm = 0;      // the speed it was sent at
    int replays = 0;     // replays asked for before the answer
    bool right = false;  // the answer counts as the call (sameCall)
    int points = 0;      // as the header says
    double answerMs = 0; // from the end of the call's last sending to the answer
};

// Whether a typed answer counts as the call sent, as the copy check reads a copy: either case,
// a Cyrillic letter for its Latin twin, blanks anywhere ignored. typed is UTF-8.
bool sameCall(std::string_view sent, std::string_view typed);
// The typed answer as kept: blanks taken out, letters in capitals, Cyrillic letters as their
// Latin twins where they have one (the others kept as they are), UTF-8.
std::string normalisedCall(std::string_view typed);
// Points for a right call, as the header says.
int racePoints(std::string_view call, double wpm, int replays);

class CallRace
{
public:
    // nextCall gives each call to send, in Latin capitals; it is asked for one call at a time,
    // as the round reaches it.
    CallRace(const RaceSettings &settings, std::function<std::string()> nextCall);

    bool finished() const { return m_calls.size() >= std::size_t(m_settings.calls); }
    // The call to send now, and its speed; empty once finished.
    const std::string &call() const { return m_call; }
    double wpm() const { return m_wpm; }
    // The place of the call now in the round, 0 first.
    int index() const { return int(m_calls.size()); }

    // The call now (first sending or a replay) has sounded, its last sign ending at endMs.
    void sounded(double endMs);
    // A replay of the call now: counted against its points. False once finished.
    bool replay();
    int replays() const { return m_replays; }
    // The learner's answer at atMs: the call now is scored, the speed steps, the next call is
    // drawn (unless the round is over). Returns the scored call. Its answerMs is 0 when the
    // answer came before the end of the last sounded() (or before any). Once the round is over
    // an answer scores nothing and changes nothing: it returns the last call scored (an empty
    // call for a round of no calls).
    const RaceCall &answer(std::string_view typed, double atMs);

    const std::vector<RaceCall> &calls() const { return m_calls; }
    int score() const { return m_score; }
    // The highest speed a call was answered right at; 0 with none.
    double topWpm() const { return m_topWpm; }
    const RaceSettings &settings() const { return m_settings; }

private:
    void draw();

    RaceSettings m_settings;
    std::function<std::string()> m_nextCall;
    std::vector<RaceCall> m_calls;
    std::string m_call;
    double m_wpm = 0;
    int m_replays = 0;
    double m_soundedMs = 0;
    int m_score = 0;
    double m_topWpm = 0;
};

} // namespace training
