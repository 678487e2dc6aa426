#pragma once

// A group of keys that the training window's tabs store together in Morse.ini.

#include <QString>

#include <span>

namespace platform {
class ProfileFile;
}

namespace training {

struct StoredKey
{
    QString key;
    QString value;
    QString defaultValue;
};

// Writes every key of the group into section when the file holds one of them already or a value
// is not its default, so that the file of a learner who never changed them stays as it was.
void saveKeys(platform::ProfileFile &ini, const QString &section, std::span<const StoredKey> keys);

} // namespace training
