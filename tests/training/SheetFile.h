#pragma once

#include "../platform/FileBytes.h"

#include "platform/ProfileFile.h"

#include <QTemporaryDir>

namespace trainingtests {

// A Morse.ini of the test's own, in a folder of its own, that a training window's tab loads from
// and saves to.
class SheetFile
{
public:
    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.filePath(QStringLiteral("Morse.ini")); }

    // Writes bytes as the whole file and loads sheet from it.
    template <typename Sheet> void load(Sheet &sheet, const QByteArray &bytes) const
    {
        writeBytes(path(), bytes);
        sheet.load(platform::ProfileFile(path()));
    }
    template <typename Sheet> void save(const Sheet &sheet) const
    {
        platform::ProfileFile ini(path());
        sheet.save(ini);
        ini.flush();
    }

private:
    QTemporaryDir m_dir;
};

} // namespace trainingtests
