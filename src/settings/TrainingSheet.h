#pragma once

#include "training/Draw.h"
#include "training/ErrorRates.h"
#include "training/SignSet.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <optional>

class QCheckBox;
class QLabel;
class QSpinBox;
class TForm2;

namespace platform {
class ProfileFile;
}

// The settings window's "Тренировка" tab: which signs random groups draw (ticked in a grid of the
// table's signs, or a lesson's first signs), the lesson's step after a good session, the draw
// weighted by the record, and the speed the settings give. Its values are stored in Morse.ini's
// "Training" section when the settings window closes and loaded with the "Config" keys.
class TTrainingSheet : public QWidget
{
    Q_OBJECT
public:
    explicit TTrainingSheet(TForm2 *Form);

    // The table's signs in table order; object names "SignBox1" .. "SignBox45".
    std::array<QCheckBox *, SymvolCount> SignBoxes{};
    QCheckBox *LessonBox = nullptr;   // a lesson sets the signs
    QSpinBox *LessonEdit = nullptr;   // the lesson's number, FirstLesson .. LastLesson
    QLabel *LessonLabel = nullptr;    // the sign the lesson adds
    QCheckBox *AdvanceBox = nullptr;  // a good checked session moves the lesson on
    QCheckBox *WeightedBox = nullptr; // signs drawn by their error rates in the record
    QLabel *SpeedLabel = nullptr;     // the speed, on this tab
    QLabel *SpeedLabel2 = nullptr;    // the speed, beside the dot length
    QLabel *NoteLabel = nullptr;      // what a loaded value was taken as

    void Load(const platform::ProfileFile &Ini);
    // Writes the four keys when the file has any of them already or a value is not its default,
    // so a file of a learner who never used the tab stays as it was.
    void Save(platform::ProfileFile &Ini) const;

    // The signs in force: the lesson's while a lesson is on, else the ticked ones; empty means
    // every sign.
    training::SignSet Signs() const;
    training::SignSet OwnSigns() const { return FOwnSigns; }
    void SetOwnSigns(const training::SignSet &Signs);
    std::optional<int> Lesson() const;
    void SetLesson(std::optional<int> Lesson);

    // What the group passes of a transmission starting now draw from. The record is asked once;
    // when it can't answer the draw is plain, and the note says so.
    training::GroupOptions GroupOptions();
    // The learner's record as the source of error rates (not owned; nullptr: none).
    void SetErrorRates(training::ErrorRates *Rates) { FErrorRates = Rates; }

    // After a checked session of signsSent signs with signsRight copied right: moves a lesson on
    // when the session passes, the step is on and the lesson is the one the last transmission
    // started with; stores the new lesson in Morse.ini at once, and returns the sentence for
    // the result window; empty when nothing moved.
    QString AdvanceLesson(std::int64_t SignsSent, std::int64_t SignsRight);

    // "≈ N знаков/мин, M групп/мин" for the settings as they stand, or with dashes when a field
    // does not give a speed.
    QString SpeedText() const;
    void UpdateSpeed();

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void ShowSigns();
    void SignBoxClicked(std::size_t Index, bool Checked);

    TForm2 *FForm; // the settings window that holds this tab
    training::SignSet FOwnSigns;
    training::ErrorRates *FErrorRates = nullptr;
    QString FLoadNote;                 // what the last load adjusted
    QString FDrawNote;                 // what the last weighted draw fell back from
    std::optional<int> FStartedLesson; // the lesson in force when the last transmission started
};
