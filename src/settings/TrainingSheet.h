#pragma once

#include "record/RecordRates.h"
#include "training/widgets/DotSpeedEntries.h"
#include "training/widgets/RhythmSheet.h"
#include "training/widgets/TrainingSheet.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

class TForm2;

// The training tab as the settings window holds it (TabSheet7) and the windows' code calls it:
// the tab of training/widgets on the settings window's fields, under this program's names.
class TTrainingSheet : public training::TrainingSheet
{
public:
    explicit TTrainingSheet(TForm2 *Form); // settings/Unit2.cpp

    const std::array<QCheckBox *, SymvolCount> SignBoxes = signBoxes;
    QCheckBox *const LessonBox = lessonBox;
    QSpinBox *const LessonEdit = lessonEdit;
    QLabel *const LessonLabel = lessonLabel;
    QCheckBox *const AdvanceBox = advanceBox;
    QCheckBox *const WeightedBox = weightedBox;
    QLabel *const SpeedLabel = speedLabel;
    QLabel *const SpeedLabel2 = dotPageSpeed;
    QLabel *const NoteLabel = noteLabel;
    // Beside the dot length on the settings window's "Скорость" page.
    QLabel *const Label8 = dotSpeed->wpmLabel;
    QLineEdit *const Edit7 = dotSpeed->wpmEdit; // words per minute
    QLabel *const Label9 = dotSpeed->spmLabel;
    QLineEdit *const Edit8 = dotSpeed->spmEdit; // signs per minute
    QLabel *const Label10 = dotSpeed->noteLabel;

    void Load(const platform::ProfileFile &Ini) { load(Ini); }
    void Save(platform::ProfileFile &Ini) const { save(Ini); }
    training::SignSet Signs() const { return signs(); }
    training::SignSet OwnSigns() const { return ownSigns(); }
    void SetOwnSigns(const training::SignSet &Signs) { setOwnSigns(Signs); }
    std::optional<int> Lesson() const { return lesson(); }
    void SetLesson(std::optional<int> Lesson) { setLesson(Lesson); }
    int KeptLesson() const { return keptLesson(); }
    training::GroupOptions GroupOptions() { return groupOptions(); }
    void SetErrorRates(training::ErrorRates *Rates) { setErrorRates(Rates); }
    void SetRhythm(const sound::RhythmOptions &Options) { setRhythmOptions(Options); }
    QString AdvanceLesson(std::int64_t SignsSent, std::int64_t SignsRight)
    {
        return advanceLesson(SignsSent, SignsRight);
    }

private:
    // The record while no main window hands its own: no record file, so no copies of any sign.
    record::RecordRates FNoRecord{[] { return QString(); }, nullptr};
};

// The rhythm tab as the settings window holds it (TabSheet8): spacing, Farnsworth spacing and
// the tones' edges, shown at the settings window's dot length.
class TRhythmSheet : public training::RhythmSheet
{
public:
    explicit TRhythmSheet(TForm2 *Form); // settings/Unit2.cpp

    void Load(const platform::ProfileFile &Ini) { load(Ini); }
    void Save(platform::ProfileFile &Ini) const { save(Ini); }
    sound::RhythmOptions Options() const { return options(); }
};
