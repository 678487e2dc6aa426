#pragma once

#include "platform/FileReplacement.h"

#include <QString>

#include <string>
#include <vector>

namespace platform {

// An initialization file of "[section]" headers and "key=value" lines, in Windows-1251.
//
// Section and key names match without regard to case; the first matching section and, in it, the
// first matching key count. A value read loses the blanks around it and one pair of enclosing
// quotes and is cut to MaxValueLength characters. A write replaces the value in place or appends
// the key at the end of its section (a missing section is appended to the file); every other byte
// of the file stays as it was. New lines end in CR LF. A value written ends at its first line
// break, so that no text can add lines of its own to the file.
//
// The file is read when the accessor is made, and read again by the first write, under the lock
// that saves of the file take turns on (FileReplacement's), held until flush(): a save changes
// the file as it stands, never a copy that another save has replaced meanwhile. Writes go to the
// cached copy, and flush() replaces the file as a whole (FileReplacement: a temporary beside it
// renamed over it, or, in a read-only folder, the writable file written in place). The first write
// already makes sure the file can be replaced and throws platform::Error "Unable to write to
// <path>." when it can't.
//
// Lines end at a line feed; a carriage return before it belongs to the line break, any other
// carriage return to the text, so the reader and the writer split lines alike.
class ProfileFile
{
public:
    static constexpr qsizetype MaxValueLength = 2047;

    // Reads the file if it exists; creates nothing.
    explicit ProfileFile(const QString &path);
    // Writes that flush() has not written are dropped: a destructor could not report a failure.
    ~ProfileFile();
    ProfileFile(const ProfileFile &) = delete;
    ProfileFile &operator=(const ProfileFile &) = delete;

    // The file's absolute path, as the error messages name it.
    const QString &path() const { return m_path; }

    QString readString(const QString &section, const QString &key,
                       const QString &defaultValue) const;
    void writeString(const QString &section, const QString &key, const QString &value);
    // Replaces the file with the cached copy when a write has changed it.
    void flush();

private:
    struct Line
    {
        std::string text; // without its line break
        std::string eol;  // "\r\n", "\n", or empty for a last line without a break
    };
    struct SectionRange
    {
        std::size_t header = 0; // index of the "[section]" line
        std::size_t end = 0;    // index of the next header, or the number of lines
    };

    // Reads and splits the file into m_lines; m_unreadable when it exists but cannot be read.
    void load();
    bool findSection(const QString &section, SectionRange &range) const;
    bool findKey(const SectionRange &range, const QString &key, std::size_t &line,
                 std::size_t &valueStart) const;
    [[noreturn]] void failWrite() const;

    QString m_path;
    FileReplacement m_replacement; // its target: the path with symbolic links resolved
    std::vector<Line> m_lines;
    bool m_unreadable = false; // the file exists but could not be read: never overwrite it
    bool m_dirty = false;
};

} // namespace platform
