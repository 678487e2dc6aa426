// A file replaced as a whole: streamed, committed or discarded, in each way of making the
// temporary and of treating the old file; a failed sync puts nothing in place.
#include "FileBytes.h"
#include "TestMain.h"
#include "UnprivilegedFileAccess.h"

#include "platform/FileReplacement.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <memory>

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using platform::FileReplacement;
using Existing = FileReplacement::Existing;
using Temporary = FileReplacement::Temporary;

struct Mode
{
    const char *name;
    FileReplacement::Options options;
};

// The ways the program replaces its files: the settings and documents, the key files and
// tones, the sound files.
const Mode Modes[] = {
    {"fixed temporary, old file kept", {Temporary::Fixed, Existing::Kept, true}},
    {"nameless, old file kept", {Temporary::Nameless, Existing::Kept, false}},
    {"nameless, made anew", {Temporary::Nameless, Existing::Replaced, false}},
};

// One row a mode, named after it.
void addModeRows()
{
    QTest::addColumn<int>("mode");
    for (int mode = 0; mode < int(std::size(Modes)); ++mode)
        QTest::newRow(Modes[mode].name) << mode;
}

std::string bytesOf(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

// From here on every fsync and fdatasync of this process fails with EIO, as on a disk that
// fails to keep what it was given. For a child process only: the filter cannot be removed.
bool failEverySync()
{
#if defined(__x86_64__)
    constexpr unsigned arch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
    constexpr unsigned arch = AUDIT_ARCH_AARCH64;
#else
    return false;
#endif
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, arch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fsync, 1, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fdatasync, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EIO & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

} // namespace

class FileReplacementTests : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // Others may enter it: the unprivileged checks run as another user.
        QVERIFY(::chmod(QFile::encodeName(m_dir->path()).constData(), 0755) == 0);
    }

    void streamedCommit_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QByteArray>("old");      // the file before; null: none
        QTest::addColumn<QByteArray>("leftover"); // a killed save's fixed temporary; null: none
        for (int mode = 0; mode < int(std::size(Modes)); ++mode) {
            const QByteArray name = Modes[mode].name;
            QTest::newRow(name + ": a new file") << mode << QByteArray() << QByteArray();
            QTest::newRow(name + ": over a longer old file")
                << mode << QByteArray("an old file, longer than the new one") << QByteArray();
        }
        for (int mode = 0; mode < int(std::size(Modes)); ++mode)
            QTest::newRow(QByteArray(Modes[mode].name) +
                          ": a killed save's temporary is taken over")
                << mode << QByteArray("old")
                << QByteArray("a half-written save, longer than the new");
    }
    // Bytes appended and bytes put through the descriptor (a writer that seeks back to fill in
    // a header) make the new file; nothing else stays in the folder.
    void streamedCommit()
    {
        QFETCH(int, mode);
        QFETCH(QByteArray, old);
        QFETCH(QByteArray, leftover);
        if (!old.isNull())
            writeBytes(target(), old);
        if (!leftover.isNull())
            writeBytes(target() + ".tikton.tmp", leftover);
        {
            FileReplacement file(bytesOf(target()), Modes[mode].options);
            QVERIFY(file.open());
            QVERIFY(!file.inPlace());
            QVERIFY(file.write("?ello, "));
            QCOMPARE(::lseek(file.descriptor(), 0, SEEK_SET), off_t(0));
            QCOMPARE(::write(file.descriptor(), "H", 1), ssize_t(1));
            QVERIFY(::lseek(file.descriptor(), 0, SEEK_END) > 0);
            QVERIFY(file.write("world"));
            QCOMPARE(readBytes(target()), old.isNull() ? QByteArray("<unreadable>") : old);
            QCOMPARE(file.commit(), FileReplacement::Failure::None);
            QCOMPARE(file.error(), 0);
        }
        QCOMPARE(readBytes(target()), QByteArray("Hello, world"));
        QCOMPARE(entries(), QStringList{"f"});
    }

    void discard_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("byDestructor");
        QTest::addColumn<bool>("oldFile");
        for (int mode = 0; mode < int(std::size(Modes)); ++mode) {
            const QByteArray name = Modes[mode].name;
            QTest::newRow(name + ": discarded, old file stays") << mode << false << true;
            QTest::newRow(name + ": destroyed uncommitted, old file stays") << mode << true << true;
            QTest::newRow(name + ": discarded, no file made") << mode << false << false;
        }
    }
    // What was written goes; the target stays as it was; a later replacement still works.
    void discard()
    {
        QFETCH(int, mode);
        QFETCH(bool, byDestructor);
        QFETCH(bool, oldFile);
        if (oldFile)
            writeBytes(target(), "old");
        {
            FileReplacement file(bytesOf(target()), Modes[mode].options);
            QVERIFY(file.open());
            QVERIFY(file.write(QByteArray(100000, 'n').toStdString()));
            if (!byDestructor) {
                file.discard();
                QVERIFY(!file.isOpen());
                file.discard();
            }
        }
        QCOMPARE(entries(), oldFile ? QStringList{"f"} : QStringList{});
        if (oldFile)
            QCOMPARE(readBytes(target()), QByteArray("old"));

        FileReplacement again(bytesOf(target()), Modes[mode].options);
        QCOMPARE(again.commit("new"), FileReplacement::Failure::None);
        QCOMPARE(readBytes(target()), QByteArray("new"));
        QCOMPARE(entries(), QStringList{"f"});
    }

    void failedSyncPutsNothingInPlace_data() { addModeRows(); }
    // Bytes that did not reach the disk never replace the old file: the sync comes before the
    // rename, and its failure is a write failure with the system's error.
    void failedSyncPutsNothingInPlace()
    {
        QFETCH(int, mode);
        writeBytes(target(), "old");
        const pid_t child = ::fork();
        if (child == 0) {
            if (!failEverySync())
                ::_exit(100);
            FileReplacement file(bytesOf(target()), Modes[mode].options);
            const FileReplacement::Failure failure = file.commit("new");
            ::_exit(failure == FileReplacement::Failure::Write && file.error() == EIO ? 0 : 1);
        }
        QVERIFY(child > 0);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        if (WEXITSTATUS(status) == 100)
            QSKIP("no seccomp filter here to make the syncs fail");
        QVERIFY2(WEXITSTATUS(status) == 0, "the commit did not fail as a write with EIO");
        QCOMPARE(readBytes(target()), QByteArray("old"));
        QCOMPARE(entries(), QStringList{"f"});
    }

    void oldFile_data() { addModeRows(); }
    // Kept: the new file has the old one's permissions, a link leads to the new content, and a
    // file the user may not write is refused. Made anew: permissions from the umask, the link
    // itself replaced, a read-only file replaced as its folder allows.
    void oldFile()
    {
        QFETCH(int, mode);
        const FileReplacement::Options options = Modes[mode].options;
        const bool kept = options.existing == Existing::Kept;
        const mode_t mask = ::umask(022);

        writeBytes(target(), "old");
        QVERIFY(::chmod(bytesOf(target()).c_str(), 0640) == 0);
        QCOMPARE(FileReplacement(bytesOf(target()), options).commit("new"),
                 FileReplacement::Failure::None);
        struct stat st
        {
        };
        QVERIFY(::stat(bytesOf(target()).c_str(), &st) == 0);
        QCOMPARE(st.st_mode & 07777, kept ? mode_t(0640) : mode_t(0644));

        const QString linked = m_dir->path() + "/linked";
        writeBytes(linked, "linked");
        QVERIFY(QFile::remove(target()));
        QVERIFY(QFile::link(linked, target()));
        QCOMPARE(FileReplacement(bytesOf(target()), options).commit("new"),
                 FileReplacement::Failure::None);
        QCOMPARE(QFileInfo(target()).isSymLink(), kept);
        QCOMPARE(readBytes(linked), kept ? QByteArray("new") : QByteArray("linked"));
        QCOMPARE(readBytes(target()), QByteArray("new"));
        QVERIFY(QFile::remove(target()));
        QVERIFY(QFile::remove(linked));

        const QString folder = m_dir->path() + "/open";
        QVERIFY(QDir().mkdir(folder));
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0777) == 0);
        const QString readOnly = folder + "/r";
        writeBytes(readOnly, "old");
        QVERIFY(::chmod(QFile::encodeName(readOnly).constData(), 0444) == 0);
        {
            const UnprivilegedFileAccess unprivileged;
            QVERIFY(unprivileged.inForce());
            FileReplacement file(bytesOf(readOnly), options);
            QCOMPARE(file.open(), !kept);
            QCOMPARE(file.error(), kept ? EACCES : 0);
            QCOMPARE(file.commit("new"),
                     kept ? FileReplacement::Failure::Write : FileReplacement::Failure::None);
        }
        ::umask(mask);
        QCOMPARE(readBytes(readOnly), kept ? QByteArray("old") : QByteArray("new"));
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"r"});
    }

    void folderOrReadOnlyFolder_data() { addModeRows(); }
    // A folder is never replaced. In a read-only folder a writable file is written in place
    // where the options allow it, and otherwise refused with the system's reason.
    void folderOrReadOnlyFolder()
    {
        QFETCH(int, mode);
        const FileReplacement::Options options = Modes[mode].options;
        QVERIFY(QDir().mkdir(target()));
        {
            FileReplacement file(bytesOf(target()), options);
            QVERIFY(!file.open());
            QCOMPARE(file.error(), EISDIR);
        }
        QVERIFY(QFileInfo(target()).isDir());
        QVERIFY(QDir().rmdir(target()));

        const QString folder = m_dir->path() + "/locked";
        QVERIFY(QDir().mkdir(folder));
        const QString path = folder + "/f";
        writeBytes(path, "a longer old file");
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0666) == 0);
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0555) == 0);
        bool opened = false;
        int error = 0;
        FileReplacement::Failure failure = FileReplacement::Failure::None;
        {
            const UnprivilegedFileAccess unprivileged;
            QVERIFY(unprivileged.inForce());
            FileReplacement file(bytesOf(path), options);
            opened = file.open();
            error = file.error();
            failure = file.commit("new");
        }
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0755) == 0);
        const bool inPlace = options.inPlaceInReadOnlyFolder;
        QCOMPARE(opened, inPlace);
        QCOMPARE(error, inPlace ? 0 : EACCES);
        QCOMPARE(failure,
                 inPlace ? FileReplacement::Failure::None : FileReplacement::Failure::Write);
        QCOMPARE(readBytes(path), inPlace ? QByteArray("new") : QByteArray("a longer old file"));
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"f"});
    }

    void plantedTemporary_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("plant");
        const char *plants[] = {"a FIFO", "a symbolic link to another file",
                                "a symbolic link to nowhere", "a hard link to another file"};
        for (int mode = 0; mode < int(std::size(Modes)); ++mode)
            for (int plant = 0; plant < int(std::size(plants)); ++plant)
                QTest::newRow(QByteArray(Modes[mode].name) + ": " + plants[plant] +
                              " at the temporary's name")
                    << mode << plant;
    }
    // What someone else put at the fixed temporary's name is never opened for the save: the
    // save neither waits for a reader of a FIFO nor writes through a link, and it still
    // replaces the file as a whole.
    void plantedTemporary()
    {
        QFETCH(int, mode);
        QFETCH(int, plant);
        const QString other = m_dir->path() + "/other";
        const std::string temporary = FileReplacement::temporaryNameOf(bytesOf(target()));
        writeBytes(target(), "old");
        struct stat old
        {
        };
        QVERIFY(::stat(bytesOf(target()).c_str(), &old) == 0);
        if (plant == 0) {
            QVERIFY(::mkfifo(temporary.c_str(), 0600) == 0);
        } else {
            if (plant != 2)
                writeBytes(other, "another file");
            const int made = plant == 3 ? ::link(bytesOf(other).c_str(), temporary.c_str())
                                        : ::symlink(bytesOf(other).c_str(), temporary.c_str());
            QVERIFY(made == 0);
        }

        // The save runs in a child, so that one that hangs fails the test instead of blocking it.
        const pid_t child = ::fork();
        if (child == 0) {
            FileReplacement file(bytesOf(target()), Modes[mode].options);
            ::_exit(file.commit("new") == FileReplacement::Failure::None ? 0 : 1);
        }
        QVERIFY(child > 0);
        int status = 0;
        pid_t ended = 0;
        for (int waitedMs = 0; ended == 0 && waitedMs < 10000; waitedMs += 10) {
            ended = ::waitpid(child, &status, WNOHANG);
            if (ended == 0)
                QTest::qSleep(10);
        }
        if (ended == 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            QFAIL("the save hung");
        }
        QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0, "the save failed");

        QCOMPARE(readBytes(target()), QByteArray("new"));
        struct stat now
        {
        };
        QVERIFY(::lstat(bytesOf(target()).c_str(), &now) == 0);
        QVERIFY2(now.st_ino != old.st_ino, "the file was written in place");
        if (plant == 1 || plant == 3)
            QCOMPARE(readBytes(other), QByteArray("another file"));
        QCOMPARE(entries(),
                 plant == 1 || plant == 3 ? QStringList({"f", "other"}) : QStringList{"f"});
    }

private:
    QString target() const { return m_dir->path() + "/f"; }
    QStringList entries() const
    {
        return QDir(m_dir->path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    std::unique_ptr<QTemporaryDir> m_dir;
};

TIKTON_TEST_CLASS(FileReplacementTests);

#include "FileReplacementTests.moc"
