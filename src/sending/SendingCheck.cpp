#include "sending/SendingCheck.h"

#include "keying/SymvolTable.h"
#include "platform/Codec1251.h"

#include <cctype>
#include <utility>

namespace sending {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::u32string u32Of(const std::string &windows1251)
{
    return platform::fromWindows1251(windows1251).toStdU32String();
}

bool sameGroup(const std::u32string &group, const std::u32string &keyed)
{
    if (group.size() != keyed.size())
        return false;
    for (std::size_t i = 0; i < group.size(); ++i) {
        if (!training::sameSign(group[i], keyed[i]))
            return false;
    }
    return true;
}

// The set speed's dots a code keys in: its elements and the gaps between them.
double codeDots(const std::string &code, double dashDots)
{
    double dots = code.empty() ? 0 : double(code.size() - 1);
    for (char element : code)
        dots += element == '-' ? dashDots : 1;
    return dots;
}

double keyedMs(const DecodedSign &sign)
{
    double ms = 0;
    for (double element : sign.elementsMs)
        ms += element;
    for (double gap : sign.gapsMs)
        ms += gap;
    return ms;
}

} // namespace

QString keyerModeText(KeyerMode mode)
{
    switch (mode) {
    case KeyerMode::Straight:
        return QStringLiteral("Прямой ключ");
    case KeyerMode::IambicA:
        return QStringLiteral("Ямбический A");
    case KeyerMode::IambicB:
        return QStringLiteral("Ямбический B");
    case KeyerMode::Ultimatic:
        return QStringLiteral("Ультиматик");
    }
    return {};
}

char32_t copyCharOf(const DecodedSign &sign)
{
    if (sign.sign == 0)
        return U'*';
    return platform::fromWindows1251Char(sign.sign).unicode();
}

std::u32string copyOf(const std::vector<Decoded> &decoded)
{
    std::u32string copy;
    for (const Decoded &item : decoded)
        copy += item.wordSpace ? U' ' : copyCharOf(item.sign);
    return copy;
}

std::vector<DecodedSign> signsOf(const std::vector<Decoded> &decoded)
{
    std::vector<DecodedSign> signs;
    for (const Decoded &item : decoded)
        if (!item.wordSpace)
            signs.push_back(item.sign);
    return signs;
}

std::string shownText(const std::vector<Decoded> &decoded)
{
    std::string text;
    for (const Decoded &item : decoded) {
        if (item.wordSpace)
            text += ' ';
        else if (item.sign.sign != 0)
            text += item.sign.sign;
        else
            text += '[' + item.sign.code + ']';
    }
    return text;
}

std::vector<std::u32string> groupsOf(const std::vector<std::string> &groups)
{
    std::vector<std::u32string> out;
    out.reserve(groups.size());
    for (const std::string &group : groups)
        out.push_back(u32Of(group));
    return out;
}

std::vector<std::string> targetOfText(const std::string &text)
{
    std::vector<std::string> groups;
    std::string group;
    std::size_t signs = 0;
    for (const char c : text) {
        if (signs >= training::MaxCheckedSigns)
            break;
        if (isBlank(c)) {
            if (!group.empty())
                groups.push_back(std::move(group));
            group.clear();
            continue;
        }
        const char sign = CharSymvol(c);
        if (sign == 0)
            continue;
        const auto byte = static_cast<unsigned char>(c);
        group += byte < 0x80 && std::isalpha(byte) ? char(std::toupper(byte)) : sign;
        ++signs;
    }
    if (!group.empty())
        groups.push_back(std::move(group));
    return groups;
}

double sentWpm(const std::vector<Decoded> &decoded, double setDotMs, double dashDots)
{
    double dots = 0, ms = 0;
    bool wordSpace = false;
    for (const Decoded &item : decoded) {
        if (item.wordSpace) {
            wordSpace = true;
            continue;
        }
        const DecodedSign &sign = item.sign;
        dots += codeDots(sign.code, dashDots);
        ms += keyedMs(sign);
        if (sign.gapBeforeMs >= 0 && sign.gapBeforeMs <= PauseDots * setDotMs) {
            dots += wordSpace ? 7 : 3;
            ms += sign.gapBeforeMs;
        }
        wordSpace = false;
    }
    return ms > 0 ? 1200.0 * dots / ms : 0;
}

EchoDrill::EchoDrill(std::vector<std::string> groups) : m_groups(std::move(groups))
{}

EchoDrill::Verdict EchoDrill::take(const Decoded &item)
{
    if (done())
        return Verdict::None;
    if (!item.wordSpace) {
        m_try += copyCharOf(item.sign);
        m_trySigns.push_back(item.sign);
        return Verdict::None;
    }
    if (m_try.empty())
        return Verdict::None;
    if (m_tries.size() <= m_index) {
        m_tries.push_back(0);
        m_firsts.push_back(m_try);
        m_firstSigns.insert(m_firstSigns.end(), m_trySigns.begin(), m_trySigns.end());
    }
    ++m_tries[m_index];
    const bool right = sameGroup(u32Of(m_groups[m_index]), m_try);
    m_try.clear();
    m_trySigns.clear();
    if (!right)
        return Verdict::Wrong;
    ++m_index;
    return Verdict::Right;
}

std::optional<std::string> EchoDrill::current() const
{
    if (done())
        return std::nullopt;
    return m_groups[m_index];
}

std::vector<std::string> EchoDrill::triedGroups() const
{
    return {m_groups.begin(), m_groups.begin() + std::ptrdiff_t(m_firsts.size())};
}

int EchoDrill::rightFirstTime() const
{
    int right = 0;
    for (std::size_t i = 0; i < m_index; ++i)
        right += m_tries[i] == 1 ? 1 : 0;
    return right;
}

std::u32string EchoDrill::firstTries() const
{
    std::u32string copy;
    for (const std::u32string &first : m_firsts) {
        if (!copy.empty())
            copy += U' ';
        copy += first;
    }
    return copy;
}

} // namespace sending
