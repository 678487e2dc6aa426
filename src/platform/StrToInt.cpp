/*
 * Parses decimal text by hand: an optional sign, then digits gathered in 64 bits and checked
 * against the range one by one.
 */
#include "platform/StrToInt.h"

#include "platform/Error.h"

#include <cstdint>

namespace platform {

std::int32_t strToInt(const QString &text)
{
    const auto fail = [&text]() {
        return Error("'" + text.toStdString() + "' is not a valid integer value");
    };
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    // Catches an empty text and a lone sign alike.
    if (i == text.size())
        throw fail();
    // Accumulate the magnitude; the negative range is one larger than the positive.
    const std::int64_t limit = negative ? std::int64_t(INT32_MAX) + 1 : INT32_MAX;
    std::int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            throw fail();
        magnitude = magnitude * 10 + (c - u'0');
        // Checked after each digit, so a long text throws before the 64-bit magnitude can
        // overflow.
        if (magnitude > limit)
            throw fail();
    }
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

} // namespace platform
