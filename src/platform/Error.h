#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

// The one exception type the platform layer raises; its text is what the user sees in the
// application's error box. The text is kept whole, zero bytes included (a setting may hold one);
// what() ends at the first of them, text() does not.
class Error : public std::runtime_error
{
public:
    explicit Error(const std::string &text) : std::runtime_error(text), m_text(text) {}
    explicit Error(const char *text) : Error(std::string(text)) {}

    const std::string &text() const { return m_text; }

private:
    std::string m_text;
};

} // namespace platform
