#pragma once

#include <string>
#include <string_view>

namespace platform {

// Replaces the content of a file as a whole, so that the file on disk is always either the old
// or the new one: the bytes go into a temporary file beside it, which is synced and renamed over
// it. The temporary has a fixed name, "<file>.tikton.tmp", so a save that was killed half-way
// leaves at most that one file, and the next save of the same file takes it over and removes it
// by the rename. Saves of the same file by several processes take turns on a lock held on the
// temporary.
//
// A folder that takes no new file (read-only) cannot hold the temporary; a file in it that may
// itself be written is then written in place. That is not atomic: the file may be left part
// written when the write fails.
class FileReplacement
{
public:
    enum class Failure
    {
        None,
        Write,
        Rename
    };

    // target: the file's path, as bytes for the system calls; symbolic links are followed.
    explicit FileReplacement(std::string target);
    // Drops a replacement that was opened but not committed; the target stays as it was.
    ~FileReplacement();
    FileReplacement(const FileReplacement &) = delete;
    FileReplacement &operator=(const FileReplacement &) = delete;

    // Makes sure the file can be replaced (or written in place): false when an existing file
    // may not be written, or when neither a temporary nor the file itself can be opened.
    bool open();
    bool isOpen() const { return m_fd >= 0; }
    bool inPlace() const { return m_inPlace; }

    // Writes the bytes, syncs them and puts them in place; open() first. On a failure the
    // temporary is removed and, unless the file is written in place, the target is untouched.
    Failure commit(std::string_view bytes);
    void cancel();

    const std::string &target() const { return m_target; }
    static std::string temporaryNameOf(const std::string &target);

private:
    std::string m_target;
    std::string m_tempName;
    int m_fd = -1;
    bool m_inPlace = false;
};

} // namespace platform
