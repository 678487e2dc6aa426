#pragma once

// The learner's way through the course as the main window offers it: the training window and the
// one-step start of a lesson ("Начать урок"), the transmission mode and keypad layout remembered
// from one run to the next, and the start, pause and stop buttons reachable from the keyboard.

#include "training/TransmissionMode.h"
#include "training/WindowState.h"

#include <QObject>

class QAction;
class CopySession;
class TForm1;

namespace training {
class TrainingSheet;
}

class LearnerPath : public QObject, public training::TransmissionMode
{
    Q_OBJECT
public:
    // Adds its items to the transmission menu, after the copy check's, and restores the mode and
    // the layout that Morse.ini remembers.
    LearnerPath(TForm1 *form, CopySession *copySession);

    QAction *trainingItem = nullptr;    // "Тренировка…"
    QAction *startLessonItem = nullptr; // "Начать урок"
    QAction *startItem = nullptr;       // "Начать передачу": the start button
    QAction *pauseItem = nullptr;       // "Пауза": the pause button, down or up
    QAction *stopItem = nullptr;        // "Остановить": the stop button

    // Handlers.
    void trainingClick();
    // A checked lesson transmission in one step: the lesson's signs (lesson 2, or the one kept
    // while the lesson was off, when none is on), letters (mixed once the lesson has digits),
    // one pass in the learner's layout (Cyrillic unless Latin was chosen), the copy check on.
    void startLessonClick();

    // Hands the training tab the mode checked here and the copy check's record, and has it work
    // out its speed again whenever the mode or the layout changes.
    void connectSheet(training::TrainingSheet *sheet);
    std::span<const TGroupEntry> groupList() const override;

private:
    void restore();
    void remember();                                       // the mode and layout as they stand now
    void showLayout(training::WindowState::Layout layout); // Latin or Cyrillic, quietly

    TForm1 *m_form;             // owns this object
    CopySession *m_copySession; // owned by the form
    bool m_windowConnected = false;
};
