#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QTabWidget;

namespace training {
class BandSheet;
class DrillsSheet;
class KeyingSheet;
class RhythmSheet;
class TrainingSheet;
} // namespace training

// "Тренировка": every setting that goes beyond the settings window, one tab per capability. The
// first tab, "Знаки и уроки", begins with a few lines on how to start learning beside the button
// that starts a lesson, above the sign sets and lessons; the second, "Ритм", holds the spacing
// and the tones' edges; the third, "Эфир", the band conditions; the fourth, "Ключ", how the
// learner keys when sending; the fifth, "Упражнения", what the radiogram drill sends. Their values
// are stored in Morse.ini as soon as they change, and once more when the window closes (Escape
// closes it too), so that going back to the main window, which reloads the file, loses nothing.
class TrainingWindow : public QWidget
{
    Q_OBJECT
public:
    // Takes the sheets into its tabs. save stores the window's values; it throws
    // platform::Error when the file cannot be written.
    TrainingWindow(training::TrainingSheet *signs, training::RhythmSheet *rhythm,
                   training::BandSheet *band, training::KeyingSheet *keying,
                   training::DrillsSheet *drills, std::function<void()> save);

    QTabWidget *pages = nullptr;
    QWidget *signsPage = nullptr;       // "Знаки и уроки"
    QLabel *introLabel = nullptr;       // how to start
    QPushButton *startLesson = nullptr; // "Начать урок"
    training::TrainingSheet *signs = nullptr;
    training::RhythmSheet *rhythm = nullptr; // "Ритм"
    training::BandSheet *band = nullptr;     // "Эфир"
    training::KeyingSheet *keying = nullptr; // "Ключ"
    training::DrillsSheet *drills = nullptr; // "Упражнения"

    // Shows the window, or raises it when it is open.
    void open();

signals:
    void startLessonClicked();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    std::function<void()> m_save;
    bool m_placed = false;
};
