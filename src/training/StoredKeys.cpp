#include "training/StoredKeys.h"

#include "platform/ProfileFile.h"

#include <algorithm>

namespace training {

void saveKeys(platform::ProfileFile &ini, const QString &section, std::span<const StoredKey> keys)
{
    // A line break can't stand in a stored value, so it tells a missing key from any present one.
    const QString absent = QStringLiteral("\n");
    const bool needed = std::any_of(keys.begin(), keys.end(), [&](const StoredKey &stored) {
        return stored.value != stored.defaultValue ||
               ini.readString(section, stored.key, absent) != absent;
    });
    if (!needed)
        return;
    for (const StoredKey &stored : keys)
        ini.writeString(section, stored.key, stored.value);
}

} // namespace training
