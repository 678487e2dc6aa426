#pragma once

#include "sound/Rhythm.h"
#include "training/widgets/TrainingSheet.h"

#include <QString>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QSpinBox;

namespace platform {
class ProfileFile;
}

namespace training {

// The training window's "Ритм" tab: the spacing of elements, signs and words (the program's own
// or the international one), Farnsworth spacing at an effective speed, and the tones' rise and
// fall time; below them the rhythm these give at the settings window's dot length. Its values are
// stored in Morse.ini's "Training" section ("spacing", "effective", "edge") whenever the learner
// changes one (changed()), and loaded with the "Config" keys. The options are handed on after
// every load and change (optionsChanged()).
class RhythmSheet : public QWidget
{
    Q_OBJECT
public:
    // Of fields, the dot length, the dash ratio and the pause factor between signs are looked at.
    explicit RhythmSheet(const RhythmFields &fields);

    static constexpr double DefaultEffectiveWpm = 10; // the speed offered when ticked

    QComboBox *spacingBox = nullptr; // the items in the order of sound::Spacing
    QCheckBox *farnsworthBox = nullptr;
    QDoubleSpinBox *effectiveEdit = nullptr; // WPM, one decimal; enabled while ticked
    QSpinBox *edgeEdit = nullptr;            // ms, 0: none
    QLabel *spacingLabel = nullptr;          // the three captions, each with its control as buddy
    QLabel *effectiveLabel = nullptr;
    QLabel *edgeLabel = nullptr;
    QLabel *rhythmLabel = nullptr; // speeds and gaps at the dot length
    QLabel *noteLabel = nullptr;   // what a loaded value was taken as, what the dot changes

    sound::RhythmOptions options() const;

    void load(const platform::ProfileFile &ini);
    // Writes the three keys when the file has one of them already or a value is not its default,
    // so a file of a learner who never used the tab stays as it was.
    void save(platform::ProfileFile &ini) const;

    // The rhythm line and the notes for the fields as they stand.
    void updateRhythm();

signals:
    // The learner changed a value of the tab (not a load).
    void changed();
    void optionsChanged(const sound::RhythmOptions &options);

private:
    void valueChanged();

    RhythmFields m_fields;
    QString m_loadNote;     // what the last load adjusted
    bool m_loading = false; // the controls are being set from the file
};

} // namespace training
