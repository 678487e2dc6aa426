/*
 * Loads and saves the keying section of the profile and derives from it what the keyer works with:
 * which key or line is which paddle, the dot length and the tone. load() takes each value through
 * a reader that falls back to the default and adds to the notes, and save() sets each value beside
 * its default. The key names and choice texts below serve both directions. Key events are told
 * apart by side through one table of keysyms, read one way by sideOfKey() and the other by
 * keysymOf().
 */
#include "training/KeyingSettings.h"

#include "platform/ProfileFile.h"
#include "training/StoredKeys.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace training {

namespace {

// X11 keysyms of the keys with sides, left and right (X11/keysymdef.h).
struct SidedKey
{
    // Not unique in the table: Key_Meta has two rows, so a search by key alone stops at the first
    // of them.
    int key;
    std::uint32_t left, right;
};
// A key's first row gives its keysyms for keysymOf(): for Key_Meta that is Super_L and Super_R
// (Qt gives them Key_Meta), the keys keyboards have; Meta_L and Meta_R are read too.
constexpr std::array<SidedKey, 5> SidedKeys{{{Qt::Key_Shift, 0xffe1, 0xffe2},
                                             {Qt::Key_Control, 0xffe3, 0xffe4},
                                             {Qt::Key_Meta, 0xffeb, 0xffec},
                                             {Qt::Key_Alt, 0xffe9, 0xffea},
                                             {Qt::Key_Meta, 0xffe7, 0xffe8}}};

// Indexed by the enumerator's value, as are the two arrays below. The order must follow the enums,
// or load() and save() would give a stored word another meaning.
constexpr std::array<const char *, 4> ModeTexts{"straight", "iambic_a", "iambic_b", "ultimatic"};
constexpr std::array<const char *, 3> SideTexts{"either", "left", "right"};
constexpr std::array<const char *, 2> LineTexts{"cts", "dsr"};

// At 20 WPM a dot is 1200 / 20 = 60 ms. The same division turns a speed limit into a dot length
// limit.
constexpr double PARIS = 1200; // a dot's length, ms, at 1 WPM

// These names are the stored format: a changed one leaves the values already in users' files
// unread.
const QString ModeKey = QStringLiteral("mode");
const QString KeyKey = QStringLiteral("key");
const QString SideKey = QStringLiteral("key_side");
const QString SwapKey = QStringLiteral("swap_paddles");
const QString WpmAsSettingsKey = QStringLiteral("wpm_as_settings");
const QString WpmKey = QStringLiteral("wpm");
const QString ToneAsSettingsKey = QStringLiteral("tone_as_settings");
const QString ToneKey = QStringLiteral("tone");
const QString KeyDownKey = QStringLiteral("max_key_down");
const QString DebounceKey = QStringLiteral("debounce");
const QString SerialPortKey = QStringLiteral("serial_port");
const QString SerialLineKey = QStringLiteral("serial_key_line");

// "1" or "0"; a missing key is the default, anything else too, with a note.
bool readFlag(const platform::ProfileFile &ini, const QString &key, bool fallback,
              QStringList &notes)
{
    // The empty default makes a missing key and an empty value look alike; both give the fallback
    // without a note.
    const QString text = ini.readString(KeyingSettings::Section, key, QString());
    if (text.isEmpty())
        return fallback;
    if (text == QLatin1String("1") || text == QLatin1String("0"))
        return text == QLatin1String("1");
    notes
        << QStringLiteral("«%1» = «%2» не 0 и не 1: взято %3.").arg(key, text, flagText(fallback));
    return fallback;
}

// The straight key's code: a whole number that Qt gives a key, Escape aside (it cancels the
// choice of a key, so it can't be one); anything else is the default, with a note.
int readKeyCode(const platform::ProfileFile &ini, int fallback, QStringList &notes)
{
    const QString text = ini.readString(KeyingSettings::Section, KeyKey, QString());
    if (text.isEmpty())
        return fallback;
    const std::optional<double> number = readNumber(text);
    // The checks run on the double, before the cast, because converting a double that does not fit
    // an int is undefined. The upper bound also turns away infinity, which equals its own
    // rounding.
    if (number && *number == std::round(*number) && *number > 0 &&
        *number < double(Qt::Key_unknown) && *number != double(Qt::Key_Escape))
        return int(*number);
    // The note names Ctrl outright, not the fallback it was given, so its text has to change if
    // the default key does.
    notes << QStringLiteral("«%1» = «%2» не код клавиши: взят любой Ctrl.").arg(KeyKey, text);
    return fallback;
}

} // namespace

bool hasSides(int key)
{
    return std::any_of(SidedKeys.begin(), SidedKeys.end(),
                       [key](const SidedKey &sided) { return sided.key == key; });
}

// Goes on past a row whose keysyms do not fit, since a later row may have the same key: 0xffe7
// with Key_Meta fails the Super row and is found Left in the last one.
KeySide sideOfKey(int key, std::uint32_t nativeVirtualKey)
{
    for (const SidedKey &sided : SidedKeys) {
        if (sided.key != key)
            continue;
        if (nativeVirtualKey == sided.left)
            return KeySide::Left;
        if (nativeVirtualKey == sided.right)
            return KeySide::Right;
    }
    return KeySide::Either;
}

std::uint32_t keysymOf(const KeyboardKey &key)
{
    if (key.side == KeySide::Either)
        return 0;
    // Takes the first row of the key, so the order of the table decides the answer: the left
    // Key_Meta gives 0xffeb, not 0xffe7.
    const auto sided = std::find_if(SidedKeys.begin(), SidedKeys.end(),
                                    [&key](const SidedKey &row) { return row.key == key.key; });
    if (sided == SidedKeys.end())
        return 0;
    return key.side == KeySide::Left ? sided->left : sided->right;
}

bool KeyboardKey::matches(int eventKey, std::uint32_t nativeVirtualKey) const
{
    if (eventKey != key)
        return false;
    // A key with a set side needs an event whose keysym tells the side. An event without native
    // codes comes out as Either and matches only a key whose side is Either.
    return side == KeySide::Either || sideOfKey(eventKey, nativeVirtualKey) == side;
}

// The paddles are the two Ctrl keys whatever straightKey is. dashPaddle() mirrors the choice, so
// the two always stand on opposite sides.
KeyboardKey KeyingSettings::dotPaddle() const
{
    return {Qt::Key_Control, swapPaddles ? KeySide::Right : KeySide::Left};
}

KeyboardKey KeyingSettings::dashPaddle() const
{
    return {Qt::Key_Control, swapPaddles ? KeySide::Left : KeySide::Right};
}

SerialLine KeyingSettings::serialDashLine() const
{
    return serialKeyLine == SerialLine::Cts ? SerialLine::Dsr : SerialLine::Cts;
}

double KeyingSettings::dotMsFor(std::optional<double> settingsDotMs) const
{
    // The limits change places because a faster speed is a shorter dot: 60 WPM gives the lower
    // limit of 20 ms, 5 WPM the upper one of 240 ms. A dot of 300 ms becomes 240; one of 0 or less
    // counts as none and the own speed is used.
    if (wpmAsSettings && settingsDotMs && *settingsDotMs > 0)
        return std::clamp(*settingsDotMs, PARIS / MaxWpm, PARIS / MinWpm);
    return PARIS / wpm;
}

int KeyingSettings::toneHzFor(std::optional<double> settingsToneHz) const
{
    // Clamped first, then rounded to a whole number: 2500 becomes 2000 and 699.6 becomes 700.
    // Unlike the dot length, a value of 0 or less is not passed over but raised to 200.
    if (toneAsSettings && settingsToneHz)
        return int(std::lround(std::clamp(*settingsToneHz, double(MinToneHz), double(MaxToneHz))));
    return toneHz;
}

const char *modeText(KeyingMode mode)
{
    return ModeTexts[std::size_t(mode)];
}

KeyingSettings KeyingSettings::load(const platform::ProfileFile &ini, QStringList &notes)
{
    // A fresh object supplies the fallbacks, so the member initializers in the class are the one
    // place where defaults are set.
    const KeyingSettings defaults;
    KeyingSettings s;
    s.mode = KeyingMode(readChoiceKey(ini, KeyingSettings::Section, ModeKey, ModeTexts,
                                      std::size_t(defaults.mode), notes));
    // The key is read before its side is settled, because whether the side is kept depends on the
    // key.
    s.straightKey.key = readKeyCode(ini, defaults.straightKey.key, notes);
    const auto side = KeySide(readChoiceKey(ini, KeyingSettings::Section, SideKey, SideTexts,
                                            std::size_t(defaults.straightKey.side), notes));
    // A side of a key without sides means nothing.
    s.straightKey.side = hasSides(s.straightKey.key) ? side : KeySide::Either;
    s.swapPaddles = readFlag(ini, SwapKey, defaults.swapPaddles, notes);
    s.wpmAsSettings = readFlag(ini, WpmAsSettingsKey, defaults.wpmAsSettings, notes);
    s.wpm =
        readNumberKey(ini, Section, WpmKey, {MinWpm, MaxWpm, defaults.wpm, 1, "слов/мин"}, notes);
    s.toneAsSettings = readFlag(ini, ToneAsSettingsKey, defaults.toneAsSettings, notes);
    s.toneHz = int(readNumberKey(ini, Section, ToneKey,
                                 {MinToneHz, MaxToneHz, double(defaults.toneHz), 0, "Гц"}, notes));
    s.maxKeyDownS =
        int(readNumberKey(ini, Section, KeyDownKey,
                          {MinKeyDownS, MaxKeyDownS, double(defaults.maxKeyDownS), 0, "с"}, notes));
    s.debounceMs =
        int(readNumberKey(ini, Section, DebounceKey,
                          {0, MaxDebounceMs, double(defaults.debounceMs), 0, "мс"}, notes));
    s.serialPort = ini.readString(Section, SerialPortKey, QString());
    s.serialKeyLine =
        SerialLine(readChoiceKey(ini, KeyingSettings::Section, SerialLineKey, LineTexts,
                                 std::size_t(defaults.serialKeyLine), notes));
    return s;
}

void KeyingSettings::save(platform::ProfileFile &ini) const
{
    const KeyingSettings d;
    // Each row is a key, its present text and its default's text. Both texts must be formed alike,
    // or an untouched value would look changed. The speed is rounded to one decimal first, so
    // 18.26 is stored as 18.3 and 20.04 as 20, the same as the default.
    const StoredKey keys[] = {
        {ModeKey, QLatin1String(modeText(mode)), QLatin1String(modeText(d.mode))},
        {KeyKey, QString::number(straightKey.key), QString::number(d.straightKey.key)},
        {SideKey, QLatin1String(SideTexts[std::size_t(straightKey.side)]),
         QLatin1String(SideTexts[std::size_t(d.straightKey.side)])},
        {SwapKey, flagText(swapPaddles), flagText(d.swapPaddles)},
        {WpmAsSettingsKey, flagText(wpmAsSettings), flagText(d.wpmAsSettings)},
        // A point, as every number of the file has it.
        {WpmKey, QString::number(std::round(wpm * 10) / 10), QString::number(d.wpm)},
        {ToneAsSettingsKey, flagText(toneAsSettings), flagText(d.toneAsSettings)},
        {ToneKey, QString::number(toneHz), QString::number(d.toneHz)},
        {KeyDownKey, QString::number(maxKeyDownS), QString::number(d.maxKeyDownS)},
        {DebounceKey, QString::number(debounceMs), QString::number(d.debounceMs)},
        {SerialPortKey, serialPort, d.serialPort},
        {SerialLineKey, QLatin1String(LineTexts[std::size_t(serialKeyLine)]),
         QLatin1String(LineTexts[std::size_t(d.serialKeyLine)])}};
    saveKeys(ini, Section, keys);
}

} // namespace training
