/*
 * Answers path queries from the registry's object when one is registered, else from a single
 * SystemPaths made on the first call that needs it.
 */
#include "platform/Paths.h"

#include "platform/Services.h"
#include "platform/SystemServices.h"

namespace platform {

const Paths &systemPaths()
{
    static const SystemPaths system;
    return system;
}

const Paths &paths()
{
    const Paths *registered = services().paths;
    return registered != nullptr ? *registered : systemPaths();
}

QString appDir()
{
    return paths().appDir();
}

QString recordPath()
{
    return paths().recordPath();
}

} // namespace platform
