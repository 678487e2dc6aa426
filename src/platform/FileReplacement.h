#pragma once

#include <string>
#include <string_view>

namespace platform {

// Replaces the content of a file as a whole, so that the file on disk is always either the old
// or the new one. The new content is written as a stream into a temporary file in the target's
// folder; commit() syncs it, renames it over the target and syncs the folder, so that the rename
// itself lasts; discard() (or the destructor) drops it and leaves the target as it was.
//
// The options say where the new content waits (a fixed temporary or a nameless file), what the
// new file takes of the one it replaces, and whether a read-only folder's file is written in
// place. With the default options, those of the settings' and the documents' saves:
//
// The temporary has a fixed name, "<file>.tikton.tmp", so a save that was killed half-way
// leaves at most that one file, and the next save of the same file takes it over and removes it
// by the rename. Saves of the same file by several processes take turns on a lock held on the
// temporary. Only a plain file with no other name is taken over; a FIFO, a symbolic link or a
// second name of another file at that name is removed unopened (or unwritten) and the
// temporary made anew.
//
// A folder that takes no new file (read-only) cannot hold the temporary; a file in it that may
// itself be written is then written in place. That is not atomic: the file may be left part
// written when the write fails, and what was written stays when the replacement is discarded.
class FileReplacement
{
public:
    enum class Failure
    {
        None,
        Write, // the bytes could not be written or synced
        Rename // they could not be put in place of the target
    };

    enum class Temporary
    {
        // "<file>.tikton.tmp", locked while it is in use and taken over by the next save.
        Fixed,
        // A nameless file, which goes with a process that dies while it is written; the commit
        // gives it the fixed temporary's name, under its lock, for the rename (a process killed
        // in between leaves that file, which the next save takes over). Where the file system
        // has no nameless files, the fixed temporary from the start.
        Nameless
    };

    enum class Existing
    {
        // A symbolic link is followed and the file it leads to replaced; the new file keeps the
        // old one's permissions and, where allowed, its owner; a file that may not be written, or
        // is no plain file, is not replaced.
        Kept,
        // A new file takes the name, whatever stood there (a symbolic link or a file that may not
        // be written, as the folder allows), with the permissions the umask leaves.
        Replaced
    };

    struct Options
    {
        Temporary temporary = Temporary::Fixed;
        Existing existing = Existing::Kept;
        // In a folder that takes no temporary, a file that may be written is written in place.
        bool inPlaceInReadOnlyFolder = true;
    };

    // target: the file's path, as bytes for the system calls.
    explicit FileReplacement(std::string target);
    FileReplacement(std::string target, Options options);
    // Drops a replacement that was opened but not committed; the target stays as it was.
    ~FileReplacement();
    FileReplacement(const FileReplacement &) = delete;
    FileReplacement &operator=(const FileReplacement &) = delete;

    // Makes sure the file can be replaced (or written in place) and opens what the new content
    // goes into: false when an existing file may not be replaced, or when neither a temporary
    // nor the file itself can be opened. A folder is never replaced (error() is EISDIR).
    bool open();
    bool isOpen() const { return m_fd >= 0; }
    bool inPlace() const { return m_inPlace; }

    // Appends bytes to the new content; open() first. False when they could not all be written.
    bool write(std::string_view bytes);
    // The descriptor the new content goes into, for a writer that takes one (it may seek); -1
    // before open(). It stays ours: the writer must not close it. Written in place, the file
    // ends where the descriptor's offset stands at the commit.
    int descriptor() const { return m_fd; }

    // Syncs what was written and puts it in place, opening first if need be. On a failure the
    // temporary is removed and, unless the file is written in place, the target is untouched.
    Failure commit();
    // The same, with bytes written first.
    Failure commit(std::string_view bytes);
    // Drops the temporary; the target stays as it was. Does nothing when nothing is open.
    void discard();

    // The system's error number of the last failure, 0 when there was none.
    int error() const { return m_error; }

    // The path that is replaced: with Existing::Kept, the target with symbolic links resolved.
    const std::string &target() const { return m_target; }
    static std::string temporaryNameOf(const std::string &target);

private:
    bool openTemporary();
    bool nameNameless();
    Failure fail(Failure failure, int error);

    Options m_options;
    std::string m_target;
    std::string m_tempName;
    int m_fd = -1;
    bool m_named = false; // the open temporary has m_tempName (a nameless one until its commit)
    int m_error = 0;
    bool m_inPlace = false;
};

} // namespace platform
