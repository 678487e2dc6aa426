#pragma once

#include <QString>

namespace platform {

// Where the program's settings file lives. Beside the executable while that folder can be
// written (a portable copy, a build folder) or the file there can itself be written (it is then
// saved in place); where neither holds (a program installed into /usr/bin),
// in the user's configuration folder, QStandardPaths::AppConfigLocation, under the same name and
// in the same format. Until the user has a file of their own there, the file beside the
// executable is still the one read, and the first save starts from a copy of it, so that nothing
// it holds is lost. The folders are looked at on every call: a folder that turns read-only
// between runs sends the next save to the user's folder.

// The file to read the settings from.
QString settingsFileToRead(const QString &name);

// The file to save the settings to. In the user's folder it makes the folder when it is missing
// and copies the file beside the executable into it when the user has none yet; what cannot be
// done is left for the save to report, as a file that cannot be written.
QString settingsFileToWrite(const QString &name);

// The user's configuration folder for this program.
QString userConfigDir();

} // namespace platform
