#pragma once

#include "platform/Paths.h"

namespace platform {

// Puts paths in the registry whose appDir() is path and whose record is the one the paths in
// place before name; an empty path takes them out again.
void setAppDirForTesting(const QString &path);

} // namespace platform
