/*
 * Restores the window's mode and layout from the ini file and writes them back. Names are lowered
 * on reading, so their case in the file doesn't matter. A mode name that isn't in ModeNames
 * travels through otherMode, which lets a load followed by a save preserve it.
 */
#include "training/WindowState.h"

#include "platform/ProfileFile.h"
#include "training/TrainingSettings.h"

#include <array>

namespace training {

namespace {

const QString ModeKey = QStringLiteral("mode");
const QString LayoutKey = QStringLiteral("layout");
// The position of a name here is the number held in mode, so the order must follow the menu's.
const std::array<QString, WindowState::ModeCount> ModeNames{
    QStringLiteral("digits"), QStringLiteral("letters"), QStringLiteral("mixed"),
    QStringLiteral("text")};

} // namespace

WindowState WindowState::load(const QString &iniPath)
{
    WindowState state;
    const platform::ProfileFile ini(iniPath);
    const QString mode = ini.readString(TrainingSettings::Section, ModeKey, QString()).toLower();
    for (int i = 0; i < ModeCount; ++i) {
        if (mode == ModeNames[std::size_t(i)])
            state.mode = i;
    }
    // With the key missing this leaves otherMode empty, and save then leaves the mode key alone.
    if (!state.mode)
        state.otherMode = mode;
    const QString layout =
        ini.readString(TrainingSettings::Section, LayoutKey, QString()).toLower();
    if (layout == QLatin1String("ru"))
        state.layout = Layout::Cyrillic;
    else if (layout == QLatin1String("en"))
        state.layout = Layout::Latin;
    return state;
}

void WindowState::save(const QString &iniPath) const
{
    platform::ProfileFile ini(iniPath);
    // otherMode wins over mode, so code that switches to one of the listed modes must also empty
    // otherMode for the change to be stored.
    if (!otherMode.isEmpty())
        ini.writeString(TrainingSettings::Section, ModeKey, otherMode);
    else if (mode && *mode >= 0 && *mode < ModeCount)
        ini.writeString(TrainingSettings::Section, ModeKey, ModeNames[std::size_t(*mode)]);
    // Start is skipped, so a layout stored earlier stays in the file.
    if (layout != Layout::Start)
        ini.writeString(TrainingSettings::Section, LayoutKey,
                        layout == Layout::Latin ? QStringLiteral("en") : QStringLiteral("ru"));
    ini.flush();
}

} // namespace training
