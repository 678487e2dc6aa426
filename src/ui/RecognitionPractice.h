#pragma once

// "Узнавание" as the main window runs it: the item in the transmission menu opens the drill's
// window with what the main window holds: the signs of the training tab's lesson or set in the
// keypad's layout (the slowest drawn more often while the tab's weighting is on, by each sign's
// mean reaction in the record), short words and calls of the drills' lists, each item sounded
// through the window's own keyer at the settings' speed and through the band conditions while
// they are on, and the rounds stored in the learner's record.

#include "training/Reaction.h"
#include "ui/ReactionWindow.h"

#include <QObject>

#include <memory>
#include <string>
#include <vector>

class QAction;
class TForm1;
class CopySession;

class RecognitionPractice : public QObject
{
    Q_OBJECT
public:
    // Adds its item to the window's transmission menu; the record is the copy session's.
    RecognitionPractice(TForm1 *form, CopySession *copy);
    ~RecognitionPractice() override;

    QAction *item = nullptr; // "Узнавание"

    // Opens the drill's window, or raises it.
    void open();
    reaction::ReactionWindow *window() const { return m_window.get(); }

    // Sounds the item (Windows-1251) at the settings' speed; returns the clock's ms at which its
    // last element ended (the sign's closing gap before the return taken off).
    double send(const std::string &item);
    // The items a round of the source draws from, with their weights.
    std::vector<training::ReactionCandidate> pool(reaction::Source source);

private:
    // Each sign's weight by its mean reaction in the record: slower signs more often, a sign
    // never answered right as often as the slowest; all 1 without a record.
    std::vector<double> weightsOf(const std::vector<std::string> &signs);

    TForm1 *m_form;      // owns this object
    CopySession *m_copy; // owned by the form
    std::unique_ptr<reaction::ReactionWindow> m_window;
};
