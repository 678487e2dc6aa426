#include "platform/FileReplacement.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

using FileStatus = struct stat;

bool writeWhole(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(std::size_t(n));
    }
    return true;
}

std::string directoryOf(const std::string &file)
{
    const std::size_t slash = file.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return file.substr(0, slash);
}

// The file a symbolic link leads to; the path itself when it is no link or leads nowhere yet.
std::string resolved(const std::string &path)
{
    FileStatus st{};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    char *real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr)
        return path;
    std::string result(real);
    std::free(real);
    return result;
}

mode_t currentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

bool lockExclusive(int fd)
{
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

// Whether the name still leads to the file open at fd (another save may have renamed it away
// or put another file there meanwhile).
bool nameLeadsTo(const std::string &name, int fd, FileStatus &opened)
{
    FileStatus named{};
    return ::fstat(fd, &opened) == 0 && ::lstat(name.c_str(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// Removes what someone else put at the temporary's name: a FIFO, a socket or a symbolic link, or
// a second name of another file. Removing a name never follows it and leaves that other file as
// it was. Anything else (a folder, a device) stays, and the save does not use the name.
bool removeForeign(const std::string &name)
{
    FileStatus st{};
    if (::lstat(name.c_str(), &st) != 0)
        return errno == ENOENT;
    const bool foreign = S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode) || S_ISLNK(st.st_mode) ||
                         (S_ISREG(st.st_mode) && st.st_nlink != 1);
    if (!foreign) {
        errno = EEXIST;
        return false;
    }
    return ::unlink(name.c_str()) == 0 || errno == ENOENT;
}

// Whether the open file may be one of our temporaries: a plain file with no other name.
bool ownTemporary(int fd)
{
    FileStatus st{};
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1;
}

} // namespace

FileReplacement::FileReplacement(std::string target) : FileReplacement(std::move(target), Options{})
{}

FileReplacement::FileReplacement(std::string target, Options options)
    : m_options(options),
      m_target(options.existing == Existing::Kept ? resolved(target) : std::move(target)),
      m_tempName(temporaryNameOf(m_target))
{}

FileReplacement::~FileReplacement()
{
    discard();
}

std::string FileReplacement::temporaryNameOf(const std::string &target)
{
    return target + ".tikton.tmp";
}

bool FileReplacement::open()
{
    if (m_fd >= 0)
        return true;
    m_error = 0;
    FileStatus existing{};
    const bool exists = ::stat(m_target.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) {
        m_error = EISDIR;
        return false;
    }
    const bool kept = m_options.existing == Existing::Kept;
    // A file that may not be written is not replaced either.
    if (kept && exists && !S_ISREG(existing.st_mode)) {
        m_error = EINVAL;
        return false;
    }
    if (kept && exists && ::faccessat(AT_FDCWD, m_target.c_str(), W_OK, AT_EACCESS) != 0) {
        m_error = errno;
        return false;
    }

    if (openTemporary()) {
        m_inPlace = false;
        if (kept && exists) {
            // The new file keeps the old one's permissions and, where allowed, its owner.
            ::fchmod(m_fd, existing.st_mode & 07777);
            if (::fchown(m_fd, existing.st_uid, existing.st_gid) != 0) {
                // Only a privileged process may give a file away; the file is then ours.
            }
        } else if (m_named) {
            // A named temporary is made private (0600): the new file gets what the umask
            // leaves, as a nameless one has from the start.
            ::fchmod(m_fd, 0666 & ~currentUmask());
        }
        return true;
    }
    if (!exists || !m_options.inPlaceInReadOnlyFolder)
        return false;
    // The folder takes no temporary; the file itself may be written.
    const int fd = ::open(m_target.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        m_error = errno;
        return false;
    }
    if (!lockExclusive(fd)) {
        m_error = errno;
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_inPlace = true;
    m_error = 0;
    return true;
}

bool FileReplacement::openTemporary()
{
    if (m_options.temporary == Temporary::Nameless) {
        const int fd =
            ::open(directoryOf(m_target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (fd >= 0) {
            m_fd = fd;
            m_named = false;
            return true;
        }
        // Where the file system has no nameless files, the fixed temporary stands in.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            m_error = errno;
            return false;
        }
    }
    for (int attempt = 0; attempt < 16 && m_fd < 0; ++attempt) {
        // Without blocking, so that a FIFO at the name is not waited on; never through a link.
        const int fd = ::open(m_tempName.c_str(),
                              O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
        if (fd < 0) {
            // A symbolic link, or a FIFO that no one reads, stands at the name.
            if ((errno == ELOOP || errno == ENXIO) && removeForeign(m_tempName))
                continue;
            m_error = errno;
            return false;
        }
        // Only a plain file of our own making is taken over, never a FIFO or a second name of
        // another file: that name goes, and the next attempt makes the temporary anew.
        if (!ownTemporary(fd)) {
            ::close(fd);
            if (!removeForeign(m_tempName)) {
                m_error = errno;
                return false;
            }
            continue;
        }
        // The lock waits for another save of the same file; that one may rename the temporary
        // away meanwhile, so it is ours only if the name still leads to what was opened.
        FileStatus opened{};
        if (lockExclusive(fd) && nameLeadsTo(m_tempName, fd, opened)) {
            const int flags = ::fcntl(fd, F_GETFL);
            if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 ||
                ::ftruncate(fd, 0) != 0) {
                m_error = errno;
                ::close(fd);
                return false;
            }
            m_fd = fd;
            m_named = true;
        } else {
            ::close(fd);
        }
    }
    if (m_fd < 0)
        m_error = EBUSY;
    return m_fd >= 0;
}

bool FileReplacement::nameNameless()
{
    // Only a name can be renamed over the target: the fixed temporary's, so that a process
    // killed before the rename leaves the one file that the next save takes over. Its lock is
    // held from before the name is given until the rename has taken it away.
    if (!lockExclusive(m_fd)) {
        m_error = errno;
        return false;
    }
    const std::string proc = "/proc/self/fd/" + std::to_string(m_fd);
    for (int attempt = 0; attempt < 16; ++attempt) {
        if (::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, m_tempName.c_str(), AT_SYMLINK_FOLLOW) ==
            0) {
            m_named = true;
            return true;
        }
        if (errno != EEXIST) {
            m_error = errno;
            return false;
        }
        // A killed save's temporary, or one in use: once its lock is free and the name still
        // leads to it, it is left over and goes.
        // Opened without blocking and never through a link; what is not a temporary of ours
        // goes at once.
        const int stale =
            ::open(m_tempName.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (stale < 0 && errno == ELOOP) {
            if (!removeForeign(m_tempName)) {
                m_error = errno;
                return false;
            }
            continue;
        }
        if (stale < 0 && errno != ENOENT) {
            m_error = errno;
            return false;
        }
        if (stale >= 0 && !ownTemporary(stale)) {
            ::close(stale);
            if (!removeForeign(m_tempName)) {
                m_error = errno;
                return false;
            }
            continue;
        }
        if (stale >= 0) {
            FileStatus opened{};
            if (lockExclusive(stale) && nameLeadsTo(m_tempName, stale, opened))
                ::unlink(m_tempName.c_str());
            ::close(stale);
        }
    }
    m_error = EEXIST;
    return false;
}

bool FileReplacement::write(std::string_view bytes)
{
    if (m_fd < 0) {
        m_error = EBADF;
        return false;
    }
    if (!writeWhole(m_fd, bytes)) {
        m_error = errno;
        return false;
    }
    return true;
}

FileReplacement::Failure FileReplacement::commit(std::string_view bytes)
{
    if (m_fd < 0 && !open())
        return Failure::Write;
    if (!write(bytes)) {
        const int error = m_error;
        discard();
        return fail(Failure::Write, error);
    }
    return commit();
}

FileReplacement::Failure FileReplacement::commit()
{
    if (m_fd < 0 && !open())
        return Failure::Write;
    m_error = 0;
    if (m_inPlace) {
        const off_t end = ::lseek(m_fd, 0, SEEK_CUR);
        const bool ok = end >= 0 && ::ftruncate(m_fd, end) == 0 && ::fsync(m_fd) == 0;
        const int error = ok ? 0 : errno;
        const bool closed = ::close(m_fd) == 0;
        m_fd = -1;
        if (!ok)
            return fail(Failure::Write, error);
        return closed ? Failure::None : fail(Failure::Write, errno);
    }
    Failure failure = Failure::None;
    int error = 0;
    if (::fsync(m_fd) != 0) {
        failure = Failure::Write;
        error = errno;
    } else if (!m_named && !nameNameless()) {
        failure = Failure::Rename;
        error = m_error;
    } else if (::rename(m_tempName.c_str(), m_target.c_str()) != 0) {
        failure = Failure::Rename;
        error = errno;
    }
    if (failure != Failure::None && m_named)
        ::unlink(m_tempName.c_str());
    m_named = false;
    // Closing releases the lock, once the temporary is renamed or removed.
    if (::close(m_fd) != 0 && failure == Failure::None) {
        failure = Failure::Write;
        error = errno;
    }
    m_fd = -1;
    if (failure != Failure::None)
        return fail(failure, error);
    // Make the rename itself durable.
    const int dir = ::open(directoryOf(m_target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return Failure::None;
}

void FileReplacement::discard()
{
    if (m_fd < 0)
        return;
    if (!m_inPlace && m_named)
        ::unlink(m_tempName.c_str());
    m_named = false;
    ::close(m_fd);
    m_fd = -1;
}

FileReplacement::Failure FileReplacement::fail(Failure failure, int error)
{
    m_error = error;
    return failure;
}

} // namespace platform
