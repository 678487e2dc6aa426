#include "platform/SettingsLocation.h"

#include "platform/Paths.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstdlib>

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
bool canCreateFilesIn(const QString &dir)
{
    QByteArray probe = QFile::encodeName(dir + QStringLiteral("/.tikton-probe-XXXXXX"));
    const int fd = ::mkstemp(probe.data());
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(probe.constData());
    return true;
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
