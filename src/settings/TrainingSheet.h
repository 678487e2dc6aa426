#pragma once

#include "record/RecordRates.h"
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
    QString AdvanceLesson(std::int64_t SignsSent, std::int64_t SignsRight)
    {
        return advanceLesson(SignsSent, SignsRight);
    }

private:
    // The record while no main window hands its own: no record file, so no copies of any sign.
    record::RecordRates FNoRecord{[] { return QString(); }, nullptr};
};
