#include "platform/FileReplacement.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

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

} // namespace

FileReplacement::FileReplacement(std::string target)
    : m_target(resolved(target)), m_tempName(temporaryNameOf(m_target))
{}

FileReplacement::~FileReplacement()
{
    cancel();
}

std::string FileReplacement::temporaryNameOf(const std::string &target)
{
    return target + ".tikton.tmp";
}

bool FileReplacement::open()
{
    if (m_fd >= 0)
        return true;
    FileStatus existing{};
    const bool exists = ::stat(m_target.c_str(), &existing) == 0;
    // A file that may not be written is not replaced either.
    if (exists && (!S_ISREG(existing.st_mode) ||
                   ::faccessat(AT_FDCWD, m_target.c_str(), W_OK, AT_EACCESS) != 0))
        return false;

    for (int attempt = 0; attempt < 16 && m_fd < 0; ++attempt) {
        const int fd =
            ::open(m_tempName.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
            break;
        // The lock waits for another save of the same file; that one may rename the temporary
        // away meanwhile, so it is ours only if the name still leads to what was opened.
        FileStatus opened{};
        FileStatus named{};
        if (lockExclusive(fd) && ::fstat(fd, &opened) == 0 &&
            ::lstat(m_tempName.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
            opened.st_ino == named.st_ino) {
            // Only a plain file of our own making is taken over, never a link to another one.
            if (!S_ISREG(opened.st_mode) || opened.st_nlink != 1 || ::ftruncate(fd, 0) != 0) {
                ::close(fd);
                break;
            }
            m_fd = fd;
        } else {
            ::close(fd);
        }
    }
    if (m_fd >= 0) {
        m_inPlace = false;
        if (exists) {
            // The new file keeps the old one's permissions and, where allowed, its owner.
            ::fchmod(m_fd, existing.st_mode & 07777);
            if (::fchown(m_fd, existing.st_uid, existing.st_gid) != 0) {
                // Only a privileged process may give a file away; the file is then ours.
            }
        } else {
            ::fchmod(m_fd, 0666 & ~currentUmask());
        }
        return true;
    }
    if (!exists)
        return false;
    // The folder takes no temporary; the file itself may be written.
    const int fd = ::open(m_target.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    if (!lockExclusive(fd)) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_inPlace = true;
    return true;
}

FileReplacement::Failure FileReplacement::commit(std::string_view bytes)
{
    if (m_fd < 0 && !open())
        return Failure::Write;
    if (m_inPlace) {
        const bool ok = writeWhole(m_fd, bytes) && ::ftruncate(m_fd, off_t(bytes.size())) == 0 &&
                        ::fsync(m_fd) == 0;
        const bool closed = ::close(m_fd) == 0;
        m_fd = -1;
        return ok && closed ? Failure::None : Failure::Write;
    }
    Failure failure = Failure::None;
    if (!writeWhole(m_fd, bytes) || ::fsync(m_fd) != 0)
        failure = Failure::Write;
    else if (::rename(m_tempName.c_str(), m_target.c_str()) != 0)
        failure = Failure::Rename;
    if (failure != Failure::None)
        ::unlink(m_tempName.c_str());
    // Closing releases the lock, once the temporary is renamed or removed.
    if (::close(m_fd) != 0 && failure == Failure::None)
        failure = Failure::Write;
    m_fd = -1;
    if (failure == Failure::None) {
        // Make the rename itself durable.
        const int dir = ::open(directoryOf(m_target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }
    return failure;
}

void FileReplacement::cancel()
{
    if (m_fd < 0)
        return;
    if (!m_inPlace)
        ::unlink(m_tempName.c_str());
    ::close(m_fd);
    m_fd = -1;
}

} // namespace platform
