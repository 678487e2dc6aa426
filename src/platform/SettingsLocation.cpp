#include "platform/SettingsLocation.h"

#include "platform/Paths.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace platform {

QString userConfigDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
}

namespace {

// True when a file can be created in dir: tried, not guessed from permission bits, so that a
// read-only mount, a folder of another user and the tests' unprivileged file access all count.
// The file tried has no name, so that a program killed in the middle leaves nothing in the
// folder; where the file system makes no nameless files, the kernel's own check for this
// thread's file access stands in, and the save reports what it still cannot do.
bool canCreateFilesIn(const QString &dir)
{
    const QByteArray path = QFile::encodeName(dir);
    const int fd = ::open(path.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        return false;
    return ::faccessat(AT_FDCWD, path.constData(), W_OK | X_OK, AT_EACCESS) == 0;
}

QString besideProgram(const QString &name)
{
    return appDir() + QLatin1Char('/') + name;
}

QString inUserFolder(const QString &name)
{
    return userConfigDir() + QLatin1Char('/') + name;
}

// A settings file beside the program that may itself be written is saved there in place, also in
// a folder that cannot be written: tried by opening it for writing, which changes nothing.
bool canWriteFile(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return false;
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

// The settings stay beside the program wherever they can be saved there.
bool besideProgramWritable(const QString &name)
{
    return canCreateFilesIn(appDir()) || canWriteFile(besideProgram(name));
}

// Anything at all at the path, also a broken symbolic link or a folder.
bool somethingAt(const QString &path)
{
    return QFileInfo(path).exists() || QFileInfo(path).isSymLink();
}

} // namespace

QString settingsFileToRead(const QString &name)
{
    if (besideProgramWritable(name))
        return besideProgram(name);
    const QString user = inUserFolder(name);
    return somethingAt(user) ? user : besideProgram(name);
}

QString settingsFileToWrite(const QString &name)
{
    if (besideProgramWritable(name))
        return besideProgram(name);
    const QString user = inUserFolder(name);
    if (!somethingAt(user)) {
        QDir().mkpath(userConfigDir());
        const QString old = besideProgram(name);
        // QFile::copy writes a temporary file and renames it: the user's file is whole or absent.
        if (QFileInfo(old).isFile())
            QFile::copy(old, user);
    }
    return user;
}

} // namespace platform
