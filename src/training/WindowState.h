#pragma once

// What the main window was left in, restored at the next start: the transmission mode and the
// keypad's layout, kept in Morse.ini's "Training" section beside the training options ("mode":
// digits, letters, mixed or text, or a drill's name; "layout": ru or en). A missing or unknown
// value means the window's start state.

#include <QString>

#include <optional>

namespace training {

struct WindowState
{
    enum class Layout
    {
        Start,    // both layout buttons shown: the letter modes play a Cyrillic and a Latin pass
        Cyrillic, // "Ru" shown
        Latin     // "En" shown
    };
    static constexpr int ModeCount = 4; // digits, letters, mixed, text, as the menu lists them

    std::optional<int> mode; // 0 .. ModeCount - 1; none: the start state
    // A mode beyond those four, as stored ("calls", …, in lower case); whoever offers it reads
    // it. Written instead of mode when set.
    QString otherMode;
    Layout layout = Layout::Start;

    static WindowState load(const QString &iniPath);
    // Writes the keys that hold a value (the start state is never written: it cannot come back
    // once left) and flushes; throws platform::Error when the file cannot be written.
    void save(const QString &iniPath) const;
};

} // namespace training
