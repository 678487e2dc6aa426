#include "platform/AppDir.h"

#include <QCoreApplication>

namespace platform {

namespace {

QString &appDirOverride()
{
    static QString path;
    return path;
}

} // namespace

QString appDir()
{
    if (!appDirOverride().isEmpty())
        return appDirOverride();
    return QCoreApplication::applicationDirPath();
}

void setAppDirForTesting(const QString &path)
{
    appDirOverride() = path;
}

} // namespace platform
