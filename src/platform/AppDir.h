#pragma once

#include <QString>

namespace platform {

// The directory of the running executable, without a trailing separator. Tests may put another
// directory in its place.
QString appDir();

// Makes appDir() report path; an empty path gives the executable's directory back.
void setAppDirForTesting(const QString &path);

} // namespace platform
