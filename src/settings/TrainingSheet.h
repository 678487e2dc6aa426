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

// The training window's "Знаки и уроки" tab: which signs random groups draw (ticked in a grid of
// the table's signs, or a lesson's first signs), the lesson's step after a good session, the draw
// weighted by the record, and the speed the settings give. Its values are stored in Morse.ini's
// "Training" section whenever the learner changes one (Changed), and loaded with the "Config"
// keys. The lesson's number is kept while the lesson is switched off.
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
    // Writes the five keys when the file has any of them already or a value is not its default,
    // so a file of a learner who never used the tab stays as it was.
    void Save(platform::ProfileFile &Ini) const;

    // The signs in force: the lesson's while a lesson is on, else the ticked ones; empty means
    // every sign.
    training::SignSet Signs() const;
    training::SignSet OwnSigns() const { return FOwnSigns; }
    void SetOwnSigns(const training::SignSet &Signs);
    std::optional<int> Lesson() const;
    void SetLesson(std::optional<int> Lesson);
    // The lesson's number, also while the lesson is off: the one it comes back with.
    int KeptLesson() const;
    // The lesson in force when the last transmission started; none when no lesson was on.
    std::optional<int> StartedLesson() const { return FStartedLesson; }

    // What the group passes of a transmission starting now draw from. The record is asked once;
    // when it can't answer the draw is plain, and the note says so.
    training::GroupOptions GroupOptions();
    // The learner's record as the source of error rates (not owned; nullptr: none).
    void SetErrorRates(training::ErrorRates *Rates) { FErrorRates = Rates; }

    // After a checked session of signsSent signs with signsRight copied right: moves a lesson on
    // when the session passes, the step is on and the lesson is the one the last transmission
    // started with; stores the new lesson in Morse.ini at once. Returns the sentence for the
    // result window on what became of the lesson, with the rule when it stays; empty when the
    // session was not one of a lesson.
    QString AdvanceLesson(std::int64_t SignsSent, std::int64_t SignsRight);

    // "≈ N зн/мин, M гр/мин" for the settings as they stand, or with dashes when a field
    // does not give a speed.
    QString SpeedText() const;
    void UpdateSpeed();

signals:
    // The learner changed a value of the tab (not a load, not a lesson's step).
    void Changed();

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
