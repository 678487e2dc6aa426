/*
 * Holds an ini-style file as a vector of lines, the text of each kept apart from its break, and
 * serves reads and writes by scanning that vector. Lookups run findSection() for a range of lines,
 * then findKey() inside it, with the parsers deciding what a line is. writeString() edits the
 * vector and sets m_dirty; flush() joins the lines and hands them to m_replacement, so without a
 * flush() no edit reaches the target. When the file could not be read, reads give the defaults and
 * writes throw.
 */
#include "platform/ProfileFile.h"

#include "platform/Codec1251.h"
#include "platform/Error.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

using FileStatus = struct stat;

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view trimBlanks(std::string_view s)
{
    std::size_t begin = 0;
    std::size_t end = s.size();
    while (begin < end && isBlank(s[begin]))
        ++begin;
    while (end > begin && isBlank(s[end - 1]))
        --end;
    return s.substr(begin, end - begin);
}

// Decoding before the comparison lets Cyrillic letters match whatever their case, which comparing
// the raw bytes would not do.
bool sameName(std::string_view bytes, const QString &name)
{
    return fromWindows1251(bytes).compare(name, Qt::CaseInsensitive) == 0;
}

// A header line: blanks, "[", the name, "]", anything.
bool parseHeader(std::string_view line, std::string_view &name)
{
    std::size_t i = 0;
    while (i < line.size() && isBlank(line[i]))
        ++i;
    if (i == line.size() || line[i] != '[')
        return false;
    // The first "]" ends the name: "[ Main ] x]" gives "Main". Without one the line is no header,
    // and parseKey() refuses it as well for its leading "[".
    const std::size_t close = line.find(']', i + 1);
    if (close == std::string_view::npos)
        return false;
    name = trimBlanks(line.substr(i + 1, close - i - 1));
    return true;
}

// A key line: a name before the first "="; comment lines (";") and header lines are none.
bool parseKey(std::string_view line, std::string_view &key, std::size_t &valueStart)
{
    const std::string_view trimmed = trimBlanks(line);
    if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '[')
        return false;
    // Searching the untrimmed line makes valueStart an index into the stored text: in "  Speed =
    // 20" the "=" is at 8, so valueStart is 9 and the key "Speed".
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos)
        return false;
    key = trimBlanks(line.substr(0, eq));
    valueStart = eq + 1;
    return !key.empty();
}

std::string_view unquote(std::string_view value)
{
    // The size check keeps a lone quote from matching itself as both ends.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

bool readWhole(int fd, std::string &bytes)
{
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0)
            return true;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.append(buffer, std::size_t(n));
    }
}

} // namespace

// m_path is declared before m_replacement and so is already set when the target is derived from
// it; the members' order must stay.
ProfileFile::ProfileFile(const QString &path)
    : m_path(QFileInfo(path).absoluteFilePath()),
      m_replacement(QFile::encodeName(m_path).toStdString())
{
    load();
}

void ProfileFile::load()
{
    m_lines.clear();
    m_unreadable = false;
    const int fd = ::open(m_replacement.target().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // A missing file counts as an empty one that a write may create; any other error bars
        // writing.
        m_unreadable = errno != ENOENT;
        return;
    }
    std::string bytes;
    FileStatus st{};
    m_unreadable = ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !readWhole(fd, bytes);
    ::close(fd);
    if (m_unreadable)
        return;

    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t nl = bytes.find('\n', start);
        Line line;
        if (nl == std::string::npos) {
            line.text = bytes.substr(start);
            start = bytes.size();
        } else {
            std::size_t textEnd = nl;
            // The bound keeps an empty line from looking at the byte before its own start.
            // "a=1\r\nb" becomes "a=1" with "\r\n", then "b" with an empty break.
            if (textEnd > start && bytes[textEnd - 1] == '\r')
                --textEnd;
            line.text = bytes.substr(start, textEnd - start);
            line.eol = bytes.substr(textEnd, nl + 1 - textEnd);
            start = nl + 1;
        }
        m_lines.push_back(std::move(line));
    }
}

ProfileFile::~ProfileFile() = default;

bool ProfileFile::findSection(const QString &section, SectionRange &range) const
{
    std::string_view name;
    std::size_t i = 0;
    for (; i < m_lines.size(); ++i) {
        if (parseHeader(m_lines[i].text, name) && sameName(name, section))
            break;
    }
    if (i == m_lines.size())
        return false;
    range.header = i;
    // The range ends at the next header of whatever name, so a later section of the same name is
    // not searched.
    for (++i; i < m_lines.size(); ++i) {
        if (parseHeader(m_lines[i].text, name))
            break;
    }
    range.end = i;
    return true;
}

bool ProfileFile::findKey(const SectionRange &range, const QString &key, std::size_t &line,
                          std::size_t &valueStart) const
{
    std::string_view name;
    // Key lines passed on the way also overwrite valueStart, so it means something only when the
    // result is true.
    for (std::size_t i = range.header + 1; i < range.end; ++i) {
        if (parseKey(m_lines[i].text, name, valueStart) && sameName(name, key)) {
            line = i;
            return true;
        }
    }
    return false;
}

QString ProfileFile::readString(const QString &section, const QString &key,
                                const QString &defaultValue) const
{
    SectionRange range;
    std::size_t line = 0;
    std::size_t valueStart = 0;
    if (!findSection(section, range) || !findKey(range, key, line, valueStart))
        return defaultValue;
    const std::string_view text = m_lines[line].text;
    // Quotes come off after the outer blanks, so blanks inside them survive, and they do not count
    // towards the length limit.
    std::string_view value = unquote(trimBlanks(text.substr(valueStart)));
    if (value.size() > std::size_t(MaxValueLength))
        value = value.substr(0, std::size_t(MaxValueLength));
    return fromWindows1251(value);
}

void ProfileFile::writeString(const QString &section, const QString &key, const QString &value)
{
    // The first write takes the lock that saves of the file take turns on, and reads the file
    // again under it: another save may have replaced it since it was read, and its values must
    // not be put back by this one.
    const bool locking = !m_replacement.isOpen();
    if (m_unreadable || !m_replacement.open())
        failWrite();
    // With edits pending, as after a flush() that failed, a reload would throw them away, so the
    // cached lines are kept.
    if (locking && !m_dirty)
        load();
    if (m_unreadable)
        failWrite();

    const std::string keyBytes = toWindows1251(key);
    // A value is one line: a line feed in it would start lines of its own, keys among them. A
    // carriage return starts no line for the reader, so it stays part of the value.
    std::string valueBytes = toWindows1251(value);
    // Without a line feed find() gives npos and the size wins; "20\nX=1" is cut to "20".
    valueBytes.resize(std::min(valueBytes.size(), valueBytes.find('\n')));
    const auto terminatePrevious = [this](std::size_t at) {
        if (at > 0 && m_lines[at - 1].eol.empty())
            m_lines[at - 1].eol = "\r\n";
    };

    SectionRange range;
    if (findSection(section, range)) {
        std::size_t line = 0;
        std::size_t valueStart = 0;
        if (findKey(range, key, line, valueStart)) {
            std::string &text = m_lines[line].text;
            // Everything after the "=" goes, old blanks and quotes included: "Speed = 20" set to
            // 25 becomes "Speed =25".
            text.replace(valueStart, std::string::npos, valueBytes);
            // A carriage return at the value's end must not pass for part of a bare LF break.
            if (!valueBytes.empty() && valueBytes.back() == '\r' && m_lines[line].eol == "\n")
                m_lines[line].eol = "\r\n";
        } else {
            // After the section's last line that is not blank.
            std::size_t at = range.end;
            // The new key goes before the blank lines that part two sections: with the header at
            // 3, keys at 4 and 5, a blank at 6 and the next header at 7, it is inserted at 6. The
            // bound stops the walk just below the header.
            while (at > range.header + 1 && trimBlanks(m_lines[at - 1].text).empty())
                --at;
            terminatePrevious(at);
            m_lines.insert(m_lines.begin() + std::ptrdiff_t(at),
                           Line{keyBytes + "=" + valueBytes, "\r\n"});
        }
    } else {
        // A last line without a break gets one first, or the new header would be joined to its
        // text.
        terminatePrevious(m_lines.size());
        m_lines.push_back(Line{"[" + toWindows1251(section) + "]", "\r\n"});
        m_lines.push_back(Line{keyBytes + "=" + valueBytes, "\r\n"});
    }
    m_dirty = true;
}

void ProfileFile::flush()
{
    if (!m_dirty)
        return;
    if (m_unreadable || !m_replacement.open())
        failWrite();

    std::string bytes;
    std::size_t size = 0;
    for (const Line &line : m_lines)
        size += line.text.size() + line.eol.size();
    bytes.reserve(size);
    for (const Line &line : m_lines) {
        bytes += line.text;
        bytes += line.eol;
    }

    // A failed commit throws with m_dirty still set and the lines intact, so a later flush() tries
    // again.
    if (m_replacement.commit(bytes) != FileReplacement::Failure::None)
        failWrite();
    m_dirty = false;
}

void ProfileFile::failWrite() const
{
    throw Error("Unable to write to " + m_path.toStdString() + ".");
}

} // namespace platform
