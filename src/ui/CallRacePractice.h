#pragma once

// The callsign race as the main window runs it: "Позывные на скорость" in the transmission menu
// opens the race's window with what the main window holds: the calls drawn one at a time, each
// sent through the window's own keyer at the round's speed (the settings' tone, dash and rhythm,
// through the band conditions while they are on), the rounds stored in the learner's record
// beside the copy sessions, and the record's top list shown at each round's end.

#include "record/Record.h"
#include "training/material/Material.h"

#include <QObject>

#include <memory>
#include <string>
#include <vector>

class QAction;
class TForm1;
class CopySession;

namespace race {
class RaceWindow;
}

class CallRacePractice : public QObject
{
    Q_OBJECT
public:
    // Adds its item to the window's transmission menu; the record is the copy session's.
    CallRacePractice(TForm1 *form, CopySession *copy);
    ~CallRacePractice() override;

    QAction *item = nullptr; // "Позывные на скорость"

    // Opens the race's window, or raises it.
    void open();
    race::RaceWindow *window() const { return m_window.get(); }

    // The call at wpm through the main window's keyer: the dot of the speed (whole
    // milliseconds, as the keyer keys), the settings' tone, dash and rhythm, and the band
    // conditions in force; it stops at the sign sounding when the window cuts the sending.
    // Returns the clock's ms at which the call's last element ended.
    double send(const std::string &call, double wpm);

private:
    std::vector<record::RaceRound> roundEnded(const record::RaceRound &round);

    TForm1 *m_form;      // owns this object
    CopySession *m_copy; // owned by the form
    std::unique_ptr<race::RaceWindow> m_window;
    std::unique_ptr<training::material::CallDraw> m_calls;
};
