#pragma once

#include <stdexcept>
#include <string>

namespace platform {

// The one exception type the platform layer raises; its text is what the user sees in the
// application's error box.
class Error : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

} // namespace platform
