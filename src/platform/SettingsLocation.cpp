#include "platform/SettingsLocation.h"

#include "platform/AppDir.h"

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

QString userConfigDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
}

namespace {

QString besideProgram(const QString &name)
{
    return appDir() + QLatin1Char('/') + name;
}

QString inUserFolder(const QString &name)
{
    return userConfigDir() + QLatin1Char('/') + name;
}

// Anything at all at the path, also a broken symbolic link or a folder.
bool somethingAt(const QString &path)
{
    return QFileInfo(path).exists() || QFileInfo(path).isSymLink();
}

} // namespace

QString settingsFileToRead(const QString &name)
{
    if (canCreateFilesIn(appDir()))
        return besideProgram(name);
    const QString user = inUserFolder(name);
    return somethingAt(user) ? user : besideProgram(name);
}

QString settingsFileToWrite(const QString &name)
{
    if (canCreateFilesIn(appDir()))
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
