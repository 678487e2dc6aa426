#pragma once

#include <QString>

namespace platform {

// Where the program's own files are: its folder, which holds Morse.ini, and the learner's
// record. The registry's (Services::paths) answers; without one, the system's.
class Paths
{
public:
    virtual ~Paths() = default;
    // The directory of the running executable, without a trailing separator.
    virtual QString appDir() const = 0;
    // The record file, in the user's application data folder.
    virtual QString recordPath() const = 0;
};

// The paths the registry holds, or the system's when it holds none.
const Paths &paths();
// The system's paths (SystemPaths), one for the process.
const Paths &systemPaths();
QString appDir();
QString recordPath();

} // namespace platform
