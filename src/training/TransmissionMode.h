#pragma once

#include "keying/GroupLists.h"

#include <span>

namespace training {

// The main window's transmission mode as the training tab reads it: the speed of a group is that
// of the signs the mode draws from.
class TransmissionMode
{
public:
    virtual ~TransmissionMode() = default;
    // The group list the checked mode draws from, in the keypad's layout; empty in the text mode
    // and while no mode is checked.
    virtual std::span<const TGroupEntry> groupList() const = 0;
};

} // namespace training
