#pragma once

// What the main window's transmission and keying code tell the copy check and ask of it.

#include <optional>
#include <string>
#include <vector>

namespace training {

class CopyCheckHooks
{
public:
    virtual ~CopyCheckHooks() = default;

    // A start forgets the copy still to be checked.
    virtual void transmissionStarting() = 0;
    // A group pass of a checked transmission: true when its groups are kept by the check and
    // not written into the editor.
    virtual bool groupPassStarting(int listIndex) = 0;
    // A drill's pass (mode: its name in the record, "calls", …): true when its groups are kept
    // by the check as a group pass's are. meanings: what each group means, UTF-8, in the order
    // the groups sound (abbreviations), or none.
    virtual bool drillPassStarting(const char *mode, std::vector<std::string> meanings) = 0;
    // A text pass: the text to send (Windows-1251) when the transmission is checked.
    virtual std::optional<std::string> textPassStarting() = 0;
    // Throws platform::Error when a checked text transmission would send too many signs.
    virtual void checkTextLength() const = 0;
    virtual void signSounded(char text, bool firstOfGroup) = 0; // text: the Windows-1251 sign
    virtual void transmissionEnded() = 0;                       // the end, or a stop
    // The editor holds a copy being taken or waiting for its check: keyed signs write no hints.
    virtual bool keepsCopy() const = 0;
};

} // namespace training
