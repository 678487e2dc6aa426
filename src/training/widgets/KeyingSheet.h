#pragma once

#include "training/KeyingSettings.h"

#include <QString>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace platform {
class ProfileFile;
}

namespace training {

// The settings window's fields that "как в настройках" follows (neither owned; nullptr: none,
// and the own value is in force).
struct KeyingFields
{
    QLineEdit *dotMs = nullptr;  // dot length, ms
    QLineEdit *toneHz = nullptr; // tone frequency, Hz
};

// The name of a key as the tab shows it: "Ctrl (любой)", "левый Ctrl", "Пробел", "F5".
QString keyName(const KeyboardKey &key);

// The training window's "Ключ" tab: the keying mode, the straight key (either Ctrl, or a key the
// learner presses after "Назначить клавишу…"), the paddles, the speed and the sidetone's
// frequency as in the settings or their own, the longest key-down and the debounce time. Its
// values are kept in Morse.ini's section "Keying" (training/KeyingSettings.h), stored whenever
// the learner changes one (changed()). Where Qt's serial port module is installed, it also names a
// serial port whose modem lines key, and which line is which.
//
// Choosing a key takes the next key pressed anywhere in the program: until then no other control
// or shortcut sees a key, Escape or a mouse click cancels, and so does hiding the tab.
class KeyingSheet : public QWidget
{
    Q_OBJECT
public:
    explicit KeyingSheet(const KeyingFields &fields = {});

    QComboBox *modeBox = nullptr;         // the items in the order of KeyingMode
    QLabel *keyCaption = nullptr;         // "Клавиша ключа:", straight key only
    QLabel *keyNameLabel = nullptr;       // the key's name, or what to press while choosing
    QPushButton *assignButton = nullptr;  // "Назначить клавишу…"
    QPushButton *defaultButton = nullptr; // back to either Ctrl
    QLabel *paddlesLabel = nullptr;       // which Ctrl is which paddle, paddle modes only
    QCheckBox *swapBox = nullptr;
    QDoubleSpinBox *wpmEdit = nullptr; // words a minute, one decimal
    QCheckBox *wpmAsSettingsBox = nullptr;
    QSpinBox *toneEdit = nullptr; // Hz
    QCheckBox *toneAsSettingsBox = nullptr;
    QSpinBox *keyDownEdit = nullptr;  // seconds
    QSpinBox *debounceEdit = nullptr; // ms
    // Both nullptr where keying from a serial port is not offered (offersSerialPort()).
    QComboBox *serialPortBox = nullptr;  // "нет", then the ports there are; a name may be typed
    QCheckBox *serialLinesBox = nullptr; // ticked: DSR the key and the dots, CTS the dashes
    QLabel *helpLabel = nullptr;         // which keys key by default
    QLabel *noteLabel = nullptr;         // what a loaded value was taken as, what the settings give

    KeyingSettings settings() const;
    void setSettings(const KeyingSettings &settings);

    // Reads the section; a value outside its range or not a number is taken within it, and the
    // note says what it was taken as.
    void load(const platform::ProfileFile &ini);
    // Writes the section when the file has any of its keys already or a value is not its
    // default, so a file of a learner who never used the tab stays as it was.
    void save(platform::ProfileFile &ini) const;

    // Whether this build offers keying from a serial port's modem lines.
    static bool offersSerialPort();

    // Waits for the key to key with ("Назначить клавишу…").
    void startCapture();
    bool capturing() const { return m_capturing; }

signals:
    // The learner changed a value of the tab (not a load).
    void changed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void valueChanged();
    void followedChanged(double &own, double shown);
    void showMode();
    void showKey();
    void showFollowed();
    void keyPressed(const QKeyEvent *event);
    void stopCapture();
    void listSerialPorts();
    void serialChanged();

    KeyingFields m_fields;
    KeyboardKey m_straightKey;
    // The own values, kept while "как в настройках" shows the settings' in their controls.
    double m_ownWpm = KeyingSettings().wpm;
    double m_ownToneHz = KeyingSettings().toneHz;
    // The serial port's settings, kept also where the tab does not offer them.
    QString m_serialPort;
    SerialLine m_serialKeyLine = SerialLine::Cts;
    QString m_loadNote;       // what the last load adjusted
    QString m_captureNote;    // why the last key pressed while choosing was not taken
    bool m_loading = false;   // the controls are being set, not by the learner
    bool m_capturing = false; // the next key pressed becomes the straight key
};

} // namespace training
