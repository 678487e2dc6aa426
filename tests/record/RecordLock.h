#pragma once

// A lock on a record file held by another process (record_lock_holder) while this object
// lives or until release().

#include <QProcess>
#include <QString>
#include <QTest>

class RecordLock
{
public:
    // mode: "exclusive" (nobody reads or writes) or "immediate" (others read, nobody writes).
    RecordLock(const QString &path, const QString &mode)
    {
        m_holder.start(QStringLiteral(TIKTON_RECORD_LOCK_HOLDER), {path, mode});
        m_held = m_holder.waitForStarted() && m_holder.waitForReadyRead(10000) &&
                 m_holder.readLine().startsWith("locked");
    }
    ~RecordLock() { release(); }
    RecordLock(const RecordLock &) = delete;
    RecordLock &operator=(const RecordLock &) = delete;

    bool held() const { return m_held; }
    void release()
    {
        if (m_holder.state() == QProcess::NotRunning)
            return;
        m_holder.write("\n");
        m_holder.closeWriteChannel();
        m_holder.waitForFinished(10000);
        m_held = false;
    }

private:
    QProcess m_holder;
    bool m_held = false;
};
