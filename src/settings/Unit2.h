#pragma once

#include "platform/widgets/RadioGroup.h"
#include "settings/TrainingSheet.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class TrainingWindow;
namespace training {
class BandSheet;
class DrillsSheet;
class KeyingSheet;
} // namespace training

// The settings window. The settings have no data of their own: they are these controls' texts,
// selection and ticks, read where they are used.
class TForm2 : public QWidget
{
    Q_OBJECT
public:
    explicit TForm2(QWidget *parent = nullptr);
    ~TForm2() override;

    QTabWidget *PageControl1 = nullptr;
    QWidget *TabSheet1 = nullptr, *TabSheet2 = nullptr, *TabSheet3 = nullptr, *TabSheet4 = nullptr,
            *TabSheet5 = nullptr, *TabSheet6 = nullptr;
    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr,
           *Label5 = nullptr, *Label6 = nullptr, *Label7 = nullptr;
    QLineEdit *Edit1 = nullptr;                  // frequency, Hz
    QLineEdit *Edit2 = nullptr;                  // dot length, ms
    QLineEdit *Edit3 = nullptr;                  // pause factor between dot and dash
    QLineEdit *Edit4 = nullptr;                  // groups in a transmission
    QLineEdit *Edit5 = nullptr;                  // signs in a group
    QLineEdit *Edit6 = nullptr;                  // pause factor between signs
    platform::RadioGroup *RadioGroup1 = nullptr; // waveform
    QComboBox *ComboBox1 = nullptr;              // dash to dot ratio text
    QCheckBox *CheckBox1 = nullptr;              // intro signal
    QCheckBox *CheckBox2 = nullptr;              // end signal
    TTrainingSheet *TabSheet7 = nullptr;      // sign sets, lessons, draws: in the training window
    TRhythmSheet *TabSheet8 = nullptr;        // spacing and edges: in the training window
    training::BandSheet *TabSheet9 = nullptr; // band conditions: in the training window
    training::KeyingSheet *TabSheet10 = nullptr; // keying: in the training window
    training::DrillsSheet *TabSheet11 = nullptr; // the drills: in the training window
    // "Тренировка", the window of the settings beyond these; a window of its own, owned here.
    TrainingWindow *TrainingWindow1 = nullptr;

    // The training window, the training tab handed the main window's mode and its copy
    // check's record, the rhythm tab's options handed to the keyer and the transmissions, the
    // band and keying tabs' settings and the drills tab's radiogram to the main window
    // (settings/Settings.cpp); the main window is made before this one.
    void ConnectTraining();

    // Saves the seven stored settings to Morse.ini; throws platform::Error when it can't.
    void FormClose();
    // Saves the training window's values; a file that does not exist yet first gets the seven
    // as FormClose() stores them. Throws platform::Error when it can't.
    void SaveTraining();

    void setVisible(bool visible) override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    bool FPlaced = false; // centred on the desktop at the first show, then left where it is
};

extern TForm2 *Form2;

// The settings file "Morse.ini" to load: beside the executable, or in the user's configuration
// folder where the executable's folder cannot be written (platform/SettingsLocation.h).
QString SettingsFileName();
// The settings file to save to; the same rule.
QString SettingsSaveFileName();
// Before a value beyond the settings window's is stored: a Morse.ini holding only the "Training"
// section would make every missing "Config" key load as "4" at the next activation, so a file
// that does not exist yet first gets the seven keys as the settings window stores them.
void EnsureSettingsFile();
