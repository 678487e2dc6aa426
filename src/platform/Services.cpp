/*
 * Keeps the one service registry, built on the first call.
 */
#include "platform/Services.h"

namespace platform {

Services &services()
{
    static Services registry;
    return registry;
}

} // namespace platform
