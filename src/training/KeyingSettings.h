#pragma once

// The settings of sending practice: how the learner keys (a straight key, or paddles through a
// keyer in one of its modes), which keys of the keyboard key, the speed, the sidetone, how long
// a key may stay down before the sidetone stops, and the debounce time. They are kept in
// Morse.ini's section "Keying":
//
//   mode              straight, iambic_a, iambic_b or ultimatic
//   key               the straight key: a Qt key code (Qt::Key), decimal
//   key_side          either, left or right: the side of a Ctrl, Shift, Alt or Meta key
//   swap_paddles      1: dots on the right Ctrl, dashes on the left
//   wpm_as_settings   1: the speed of the settings window's dot length; 0: "wpm"
//   wpm               the keyer's own speed, words a minute, one decimal
//   tone_as_settings  1: the sidetone at the settings window's frequency; 0: "tone"
//   tone              the sidetone's own frequency, Hz
//   max_key_down      seconds a key may stay down before the sidetone stops
//   debounce          ms a key's contact must keep still to count
//   serial_port       a serial port whose modem lines key too ("ttyUSB0", "/dev/ttyACM0");
//                     empty: none
//   serial_key_line   cts or dsr: the line that is the straight key and the dot paddle; the
//                     other one is the dash paddle
//
// A missing key means its default; the keys are written only once one of them is in the file
// or a value differs from its default, so the file of a learner who never used the keying tab
// stays as it was.

#include <QString>
#include <QStringList>
#include <QtCore/qnamespace.h>

#include <cstdint>
#include <optional>

namespace platform {
class ProfileFile;
}

namespace training {

enum class KeyingMode
{
    Straight, // a key held down is the tone
    IambicA,  // paddles through a keyer; squeezing alternates, releasing ends the element sent
    IambicB,  // as A, releasing a squeeze adds one element of the other paddle
    Ultimatic // the paddle pressed last wins while both are down
};

// Which of a pair of modifier keys: Ctrl, Shift, Alt and Meta stand on both sides of the
// keyboard and give one Qt key code for either.
enum class KeySide
{
    Either,
    Left,
    Right
};

// The modem lines of a serial port that a key or paddles can close.
enum class SerialLine
{
    Cts,
    Dsr
};

// Whether key is one of the modifiers that stand on both sides.
bool hasSides(int key);

// The side of a key event's key from its native virtual key. On X11 (Qt's xcb platform) that is
// the keysym the learner's keymap gives the key, Control_L or Control_R and so on, and this is
// what tells the sides apart: the native scan code is the X keycode, whose numbers differ
// between keycode sets (evdev's right Ctrl is 105, the older set's 109) and which stays with the
// physical key where a keymap moves Ctrl elsewhere (ctrl:swapcaps gives Caps Lock Control_L).
// Qt's modifiers() of a modifier key's own event tell neither. Either for a key without sides and
// for an event without native codes (made up by a test or another platform).
KeySide sideOfKey(int key, std::uint32_t nativeVirtualKey);

// A key of the keyboard: Qt's key code and, for a key with sides, which one counts.
struct KeyboardKey
{
    int key = Qt::Key_Control;
    KeySide side = KeySide::Either; // Either for a key without sides

    // Whether an event of eventKey with that native virtual key is of this key.
    bool matches(int eventKey, std::uint32_t nativeVirtualKey) const;
    bool operator==(const KeyboardKey &) const = default;
};

// The other way round from sideOfKey(): the keysym an event of the key on that side gives as its
// native virtual key on xcb; sideOfKey() of it is the side. 0 for either side or a key without
// sides.
std::uint32_t keysymOf(const KeyboardKey &key);

struct KeyingSettings
{
    static inline const QString Section = QStringLiteral("Keying");

    static constexpr double MinWpm = 5, MaxWpm = 60;
    static constexpr int MinToneHz = 200, MaxToneHz = 2000;
    static constexpr int MinKeyDownS = 2, MaxKeyDownS = 60;
    static constexpr int MaxDebounceMs = 20;

    KeyingMode mode = KeyingMode::Straight;
    KeyboardKey straightKey;  // default: either Ctrl
    bool swapPaddles = false; // off: dots on the left Ctrl, dashes on the right
    bool wpmAsSettings = true;
    double wpm = 20; // words a minute, one decimal; in force while wpmAsSettings is off
    bool toneAsSettings = true;
    int toneHz = 700;     // in force while toneAsSettings is off
    int maxKeyDownS = 10; // seconds
    int debounceMs = 5;
    QString serialPort; // empty: the keyboard only
    SerialLine serialKeyLine = SerialLine::Cts;

    bool usesPaddles() const { return mode != KeyingMode::Straight; }
    KeyboardKey dotPaddle() const;
    KeyboardKey dashPaddle() const;
    // The line of the serial port that is the dash paddle: the one that is not the key's.
    SerialLine serialDashLine() const;

    // The dot length the keyer keys at, ms: the settings window's (none when its text is no
    // number) kept within MinWpm .. MaxWpm while wpmAsSettings is on and it has one, else the
    // own speed's (PARIS: 1200 / WPM).
    double dotMsFor(std::optional<double> settingsDotMs) const;
    // The sidetone's frequency, Hz: the settings window's kept within MinToneHz .. MaxToneHz
    // while toneAsSettings is on and it has one, else the own frequency.
    int toneHzFor(std::optional<double> settingsToneHz) const;

    // Reads the section. A value outside its range or not a number is taken within it (or as
    // the default), and a sentence of notes says what it was taken as.
    static KeyingSettings load(const platform::ProfileFile &ini, QStringList &notes);
    // Writes every key of the section when the file has one of them or a value is not its
    // default.
    void save(platform::ProfileFile &ini) const;

    bool operator==(const KeyingSettings &) const = default;
};

// The stored texts of the modes, in the order of KeyingMode.
const char *modeText(KeyingMode mode);

} // namespace training
