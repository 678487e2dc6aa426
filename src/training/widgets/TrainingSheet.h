#pragma once

#include "sound/Rhythm.h"
#include "training/Draw.h"
#include "training/ErrorRates.h"
#include "training/SignSet.h"
#include "training/Speed.h"
#include "training/TransmissionMode.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace platform {
class ProfileFile;
}

namespace training {

class DotSpeedEntries;

// The settings window's fields that a group's speed is worked out from, and the places the tab
// shows it or looks at it again besides its own.
struct RhythmFields
{
    QLineEdit *dotMs = nullptr;           // dot length, ms
    QLineEdit *signPauseFactor = nullptr; // pause between signs, in dots
    QLineEdit *signsPerGroup = nullptr;
    QComboBox *dashRatio = nullptr; // "3/1" .. "6/1"
    QWidget *dotPage = nullptr;     // the page of the dot length: the speed shows there too
    QWidget *window = nullptr; // the settings window: the speed is worked out again when it shows
};

// The training window's "Знаки и уроки" tab: which signs random groups draw (ticked in a grid of
// the table's signs, or a lesson's first signs), the lesson's step after a good session, the draw
// weighted by the record, and the speed the settings give. Its values are stored in Morse.ini's
// "Training" section whenever the learner changes one (changed()), and loaded with the "Config"
// keys. The lesson's number is kept while the lesson is switched off.
class TrainingSheet : public QWidget
{
    Q_OBJECT
public:
    // store stores the tab's values after a lesson's step; it throws platform::Error when the
    // file cannot be written.
    TrainingSheet(const RhythmFields &fields, std::function<void()> store);

    // The table's signs in table order; object names "SignBox1" .. "SignBox45".
    std::array<QCheckBox *, SymvolCount> signBoxes{};
    QCheckBox *lessonBox = nullptr;   // a lesson sets the signs
    QSpinBox *lessonEdit = nullptr;   // the lesson's number, FirstLesson .. LastLesson
    QLabel *lessonLabel = nullptr;    // the sign the lesson adds
    QCheckBox *advanceBox = nullptr;  // a good checked session moves the lesson on
    QCheckBox *weightedBox = nullptr; // signs drawn by their error rates in the record
    QLabel *speedLabel = nullptr;     // the speed, on this tab
    QLabel *dotPageSpeed = nullptr;   // the speed, beside the dot length
    QLabel *noteLabel = nullptr;      // what a loaded value was taken as
    // Words and signs per minute beside the dot length, on its page.
    DotSpeedEntries *dotSpeed = nullptr;

    void load(const platform::ProfileFile &ini);
    // Writes the five keys when the file has any of them already or a value is not its default,
    // so a file of a learner who never used the tab stays as it was.
    void save(platform::ProfileFile &ini) const;

    // The signs in force: the lesson's while a lesson is on, else the ticked ones; empty means
    // every sign.
    SignSet signs() const;
    SignSet ownSigns() const { return m_ownSigns; }
    void setOwnSigns(const SignSet &signs);
    std::optional<int> lesson() const;
    void setLesson(std::optional<int> lesson);
    // The lesson's number, also while the lesson is off: the one it comes back with.
    int keptLesson() const;
    // The lesson in force when the last transmission started; none when no lesson was on.
    std::optional<int> startedLesson() const { return m_startedLesson; }

    // What the group passes of a transmission starting now draw from. The error rates are asked
    // once; when they can't answer the draw is plain, and the note says so.
    GroupOptions groupOptions();
    // The learner's record as the source of error rates (not owned; nullptr: none, and a
    // weighted draw is plain).
    void setRecordRates(ErrorRates *rates) { m_recordRates = rates; }
    // Another source in the record's place (not owned; nullptr: the record again).
    void setErrorRates(ErrorRates *rates) { m_errorRates = rates; }
    // The mode whose signs the speed is given for (not owned; nullptr: the set's own signs).
    // Call updateSpeed() whenever the mode changes.
    void setTransmissionMode(const TransmissionMode *mode);
    // The spacing and Farnsworth spacing that the speed is given in (the rhythm tab's).
    void setRhythmOptions(const sound::RhythmOptions &options);

    // After a checked session of signsSent signs with signsRight copied right: moves a lesson on
    // when the session passes, the step is on and the lesson is the one the last transmission
    // started with; stores the new lesson at once. Returns the sentence for the result window on
    // what became of the lesson, with the rule when it stays; empty when the session was not one
    // of a lesson.
    QString advanceLesson(std::int64_t signsSent, std::int64_t signsRight);

    // "≈ N зн/мин, M гр/мин" for the settings as they stand, or with dashes when a field
    // does not give a speed.
    QString speedText() const;
    void updateSpeed();

signals:
    // The learner changed a value of the tab (not a load, not a lesson's step).
    void changed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showSigns();
    void signBoxClicked(std::size_t index, bool checked);
    std::string modeSigns(const SignSet &signs) const;
    // The fields' rhythm of groups but the dot; none when a field gives none.
    std::optional<Rhythm> groupRhythm() const;

    RhythmFields m_fields;
    std::function<void()> m_store;
    const TransmissionMode *m_mode = nullptr;
    sound::RhythmOptions m_rhythm;
    SignSet m_ownSigns;
    ErrorRates *m_recordRates = nullptr;
    ErrorRates *m_errorRates = nullptr;
    QString m_loadNote;                 // what the last load adjusted
    QString m_drawNote;                 // what the last weighted draw fell back from
    std::optional<int> m_startedLesson; // the lesson in force when the last transmission started
};

} // namespace training
