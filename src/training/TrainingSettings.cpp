/*
 * Loads and saves the training options as "1" or "0" texts in the ini file, with the member
 * initializers of TrainingSettings serving as the defaults for load().
 */
#include "training/TrainingSettings.h"

#include "platform/ProfileFile.h"

namespace training {

namespace {

bool readFlag(const platform::ProfileFile &ini, const QString &key, bool missing)
{
    const QString value = ini.readString(TrainingSettings::Section, key, QString());
    // An empty value counts as a missing key.
    if (value.isEmpty())
        return missing;
    // Any other text, "true" included, reads as off and not as the default.
    return value == QLatin1String("1");
}

void writeFlag(platform::ProfileFile &ini, const QString &key, bool value)
{
    ini.writeString(TrainingSettings::Section, key,
                    value ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace

TrainingSettings TrainingSettings::load(const QString &iniPath)
{
    TrainingSettings settings;
    const platform::ProfileFile ini(iniPath);
    settings.check = readFlag(ini, QStringLiteral("check"), settings.check);
    return settings;
}

void TrainingSettings::save(const QString &iniPath) const
{
    platform::ProfileFile ini(iniPath);
    writeFlag(ini, QStringLiteral("check"), check);
    ini.flush();
}

} // namespace training
