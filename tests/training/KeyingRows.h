#pragma once

// What the keying tests' rows are made of.

#include "training/KeyingSettings.h"

#include <QMetaType>

#include <functional>

Q_DECLARE_METATYPE(training::KeyingSettings)
Q_DECLARE_METATYPE(training::KeyboardKey)

namespace trainingtests {

// The default settings with change made to them.
inline training::KeyingSettings
changedKeying(const std::function<void(training::KeyingSettings &)> &change)
{
    training::KeyingSettings s;
    change(s);
    return s;
}

} // namespace trainingtests
