#pragma once

#include "training/material/Material.h"

#include <QWidget>

#include <array>

class QGroupBox;
class QLabel;
class QRadioButton;
class QSpinBox;

namespace platform {
class ProfileFile;
}

namespace training {

// The training window's "Упражнения" tab: what the radiogram drill sends, groups of letters,
// digits or both, and how many, with a line on what a radiogram is and where the drills are
// chosen. Its values are kept in Morse.ini's section "Training" (keys "radiogram": letters,
// digits or mixed; "radiogram_groups": 1 to 500), stored whenever the learner changes one
// (changed()).
class DrillsSheet : public QWidget
{
    Q_OBJECT
public:
    static constexpr int MinRadiogramGroups = 1, MaxRadiogramGroups = 500;
    static constexpr int DefaultRadiogramGroups = 50;

    DrillsSheet();

    QGroupBox *radiogramBox = nullptr; // "Радиограмма"
    // "буквы", "цифры", "смешанные": in the order of material::RadiogramGroups.
    std::array<QRadioButton *, 3> groupsButtons{};
    QSpinBox *countEdit = nullptr; // "групп:"
    QLabel *helpLabel = nullptr;   // what a radiogram sends
    QLabel *drillsLabel = nullptr; // the drills and where they are chosen
    QLabel *noteLabel = nullptr;   // what a loaded value was taken as

    material::RadiogramGroups radiogramGroups() const;
    int radiogramCount() const;
    void setRadiogram(material::RadiogramGroups groups, int count);

    // Reads the two keys; a value outside its range, not a number or none of the three kinds is
    // taken as the nearest or the default, and the note says what it was taken as.
    void load(const platform::ProfileFile &ini);
    // Writes the two keys when the file has either already or a value is not its default, so a
    // file of a learner who never used the tab stays as it was.
    void save(platform::ProfileFile &ini) const;

signals:
    // The learner changed a value of the tab (not a load).
    void changed();

private:
    bool m_loading = false; // the controls are being set, not by the learner
};

} // namespace training
