// The reader and writer of Morse.ini: the profile-string rules, bad input, and a file replaced
// whole or not at all.

#include "FileBytes.h"
#include "KilledSaves.h"
#include "TestMain.h"
#include "UnprivilegedFileAccess.h"

#include "platform/Error.h"
#include "platform/ProfileFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <random>
#include <string>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using platform::ProfileFile;

// Files under test also spell this name as [config] or [cOnFiG], so tests that look it up rely on
// section names matching without case.
const QString Config = QStringLiteral("Config");

// The seven keys in the order the settings window saves them, with its default texts.
const QList<QPair<QString, QString>> &defaultSave()
{
    // The order matters: the first-save test compares the file's bytes with it, and the round-trip
    // test pairs a key with the value it read by position. The list is static, so the returned
    // reference stays valid.
    static const QList<QPair<QString, QString>> keys = {
        {"Long", "30"},      {"freg", "1000"}, {"time_znak", "1"}, {"time_slow", "1"},
        {"tire/tck", "3/1"}, {"group", "10"},  {"zn_group", "5"},
    };
    return keys;
}

// A file size limit for this process, so that a write fails halfway as on a full disk.
class FileSizeLimit
{
public:
    // Keeps the old limit and the old signal handler for the destructor, then lowers the limit. A
    // constructor cannot return a failure, so the caller has to check inForce() before relying on
    // it.
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        // By default SIGXFSZ ends the process that writes past the limit. Ignored, it lets the
        // write fail with EFBIG, which the code under test can report.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        // Only the soft limit is lowered. The hard limit stays as it was, because a process
        // without privileges could not raise it again and the destructor could not restore it.
        limit.rlim_cur = bytes;
        m_ok = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    // The limit is lifted before the handler comes back, so there is no moment when a long write
    // could meet both the low limit and the signal's default action.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    // A copy would restore the limit and the handler a second time, perhaps in the middle of
    // another object's scope.
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    bool inForce() const { return m_ok; }

private:
    rlimit m_saved{};
    void (*m_oldHandler)(int) = nullptr;
    bool m_ok = false;
};

// The complete text that a failed save must carry in its platform::Error, with the path exactly as
// it was given to ProfileFile.
QString writeError(const QString &path)
{
    return "Unable to write to " + path + ".";
}

} // namespace

// Qt Test calls init() before each test function and again before each data row, so no test sees
// another's files. A slot whose name ends in _data supplies the rows for the slot named without
// that ending.
class TestProfileFile : public QObject
{
    Q_OBJECT
private slots:
    void init();

    void readString_data();
    void readString();
    void valueIsCutAt2047Characters_data();
    void valueIsCutAt2047Characters();
    void readingCreatesNothing();

    void firstSaveCreatesFileWithSevenKeysInOrder();
    void writeString_data();
    void writeString();
    void writesAreReadBackBeforeAndAfterFlush();
    void saveOfBadInputChangesOnlyTheValues();
    void tenMegabyteLine();
    void saveKeepsPermissions();

    void failedWriteKeepsTheOldFile_data();
    void failedWriteKeepsTheOldFile();
    void interruptedWriteLeavesOldFileAndNoLeftovers();
    void failedRenameKeepsTheOldFile();
    void writableFileInReadOnlyFolderIsWrittenInPlace();
    void killedSavesLeaveNoTemporary();
    void concurrentSavesLoseNoUpdate();

    void readSaveReadRoundTrip();

private:
    // The path only: init() makes the folder but no file, and a test that needs an old file writes
    // it first.
    QString filePath() const { return m_dir->path() + "/Morse.ini"; }
    // Assigning a new folder in init() destroys the previous one, which removes it from the disk
    // with its contents. Tests that make a subfolder read-only therefore make it writable again
    // before they end.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestProfileFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Others may enter it: the unprivileged checks run as another user.
    QVERIFY(QFile::setPermissions(
        m_dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                           QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
}

// Each row gives a file's bytes, the section and key to look up and the text expected.
// readString() passes "4" as the default and no row stores a plain 4 under the key it looks up, so
// an expected 4 means that the key was not found.
void TestProfileFile::readString_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    const QByteArray basic = "[Config]\r\nLong=30\r\nfreg=1000\r\n";
    QTest::newRow("present key") << basic << Config << "freg"
                                 << "1000";
    QTest::newRow("missing key gives the default") << basic << Config << "time_znak"
                                                   << "4";
    QTest::newRow("missing section gives the default")
        << QByteArray("[Other]\r\nLong=30\r\n") << Config << "Long"
        << "4";
    QTest::newRow("empty file gives the default") << QByteArray() << Config << "Long"
                                                  << "4";
    QTest::newRow("key matched without case")
        << QByteArray("[Config]\r\nLONG=30\r\n") << Config << "long"
        << "30";
    QTest::newRow("section matched without case")
        << QByteArray("[cOnFiG]\r\nLong=30\r\n") << Config << "Long"
        << "30";
    // The file holds the names as upper-case Windows-1251 bytes while the lookup uses lower-case
    // Unicode, so a match needs both decoding and case folding beyond ASCII.
    QTest::newRow("Cyrillic names matched without case")
        << QByteArray("[\xCD\xC0\xD1\xD2\xD0\xCE\xC9\xCA\xC8]\r\n\xC4\xCB\xC8\xCD\xC0=7\r\n")
        << QString("настройки") << QString("длина") << "7";
    QTest::newRow("blanks around the value trimmed")
        << QByteArray("[Config]\r\nLong= 30 \r\n") << Config << "Long"
        << "30";
    QTest::newRow("tabs around the value trimmed")
        << QByteArray("[Config]\r\nLong=\t30\t\r\n") << Config << "Long"
        << "30";
    // Blanks inside the brackets do not belong to the section's name, and whatever follows the
    // closing bracket is ignored.
    QTest::newRow("blanks around the key and the header")
        << QByteArray("  [ Config ]  ; note\r\n  Long  =  30\r\n") << Config << "Long"
        << "30";
    QTest::newRow("double quotes removed")
        << QByteArray("[Config]\r\nLong=\"30\"\r\n") << Config << "Long"
        << "30";
    QTest::newRow("single quotes removed")
        << QByteArray("[Config]\r\nLong='30'\r\n") << Config << "Long"
        << "30";
    // Trimming comes before the removal of quotes and is not repeated after it: the blanks outside
    // the quotes go, then the quotes, and \" 30 \" leaves 30 with one blank on each side.
    QTest::newRow("blanks inside quotes kept")
        << QByteArray("[Config]\r\nLong= \" 30 \" \r\n") << Config << "Long"
        << " 30 ";
    QTest::newRow("only one pair of quotes removed")
        << QByteArray("[Config]\r\nLong=\"\"30\"\"\r\n") << Config << "Long"
        << "\"30\"";
    QTest::newRow("unmatched quote kept")
        << QByteArray("[Config]\r\nLong=\"30\r\n") << Config << "Long"
        << "\"30";
    QTest::newRow("mixed quotes kept")
        << QByteArray("[Config]\r\nLong=\"30'\r\n") << Config << "Long"
        << "\"30'";
    // The default stands in for a key that is missing. A key that is present with nothing after
    // its equals sign gives an empty string.
    QTest::newRow("empty value is empty, not the default")
        << QByteArray("[Config]\r\nLong=\r\n") << Config << "Long"
        << "";
    QTest::newRow("blank value is empty")
        << QByteArray("[Config]\r\nLong=   \r\n") << Config << "Long"
        << "";
    // The line is split at its first equals sign, so the second one belongs to the value: tire/tck
    // and 3=1.
    QTest::newRow("value holding an equals sign")
        << QByteArray("[Config]\r\ntire/tck=3=1\r\n") << Config << "tire/tck"
        << "3=1";
    QTest::newRow("slash in the key")
        << QByteArray("[Config]\r\ntire/tck=4/1\r\n") << Config << "tire/tck"
        << "4/1";
    QTest::newRow("Windows-1251 value decoded")
        << QByteArray("[Config]\r\nLong=\xF2\xE5\xF1\xF2\r\n") << Config << "Long"
        << QString("тест");
    QTest::newRow("first of duplicate keys wins")
        << QByteArray("[Config]\r\nLong=1\r\nLONG=2\r\n") << Config << "Long"
        << "1";
    QTest::newRow("first of duplicate sections wins")
        << QByteArray("[Config]\r\nLong=1\r\n[config]\r\nLong=2\r\n") << Config << "Long"
        << "1";
    // The lookup stops with the first section of that name and does not go on to its duplicates.
    // The writer follows the same rule, so a key it adds to the first section is found again.
    QTest::newRow("key only in a later duplicate section is missing")
        << QByteArray("[Config]\r\nLong=1\r\n[Config]\r\nfreg=2\r\n") << Config << "freg"
        << "4";
    QTest::newRow("same key in another section not taken")
        << QByteArray("[Other]\r\nfreg=1\r\n[Config]\r\nLong=2\r\n") << Config << "freg"
        << "4";
    QTest::newRow("lines before the first section ignored")
        << QByteArray("Long=1\r\n[Config]\r\nLong=2\r\n") << Config << "Long"
        << "2";
    QTest::newRow("commented key ignored")
        << QByteArray("[Config]\r\n;Long=5\r\nLong=6\r\n") << Config << "Long"
        << "6";
    QTest::newRow("no trailing line break") << QByteArray("[Config]\r\nLong=30") << Config << "Long"
                                            << "30";
    QTest::newRow("LF-only line breaks")
        << QByteArray("[Config]\nLong=30\nfreg=1000\n") << Config << "freg"
        << "1000";
    // "[broken" has no closing bracket and so does not start a section; if it did, Long would no
    // longer be in Config and the row would give the default. Lines with an empty key, such as
    // "=5", are passed over too.
    QTest::newRow("garbage lines around the key")
        << QByteArray("junk\r\n[Config]\r\nnonsense\r\n==\r\n=5\r\n[broken\r\nLong=30\r\n]\r\n")
        << Config << "Long"
        << "30";
    QTest::newRow("binary bytes before the key")
        << QByteArray("[Config]\r\n\x01\x02\xFF\x98\x7F\r\nLong=30\r\n") << Config << "Long"
        << "30";
    // The NUL is appended as a single character because a QByteArray made from a literal ends at
    // the first NUL. The expected text gives its length, 3, for the same reason, and its literal
    // is in two parts so that the 0 after \0 is not read as part of the octal escape.
    QTest::newRow("NUL bytes in the value kept")
        << (QByteArray("[Config]\r\nLong=3") + '\0' + "0\r\n") << Config << "Long"
        << QString::fromLatin1("3\0"
                               "0",
                               3);
}

void TestProfileFile::readString()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    writeBytes(filePath(), file);
    const ProfileFile ini(filePath());
    QCOMPARE(ini.readString(section, key, "4"), expected);
}

// The limit counts the characters left after trimming and after the quotes are removed, not those
// in the file.
void TestProfileFile::valueIsCutAt2047Characters_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("2047 characters kept") << QByteArray(2047, 'a') << QString(2047, 'a');
    QTest::newRow("2048 characters cut") << QByteArray(2048, 'b') << QString(2047, 'b');
    QTest::newRow("5000 characters cut") << QByteArray(5000, 'c') << QString(2047, 'c');
    // With its quotes the text has 2049 characters. A cut made first would leave the opening quote
    // and 2046 letters, with no closing quote to pair it with.
    QTest::newRow("cut after the quotes are removed")
        << "\"" + QByteArray(2047, 'd') + "\"" << QString(2047, 'd');
    // The three leading blanks go before the count starts, so the x is character 2048 and is the
    // one cut off. A cut made first would keep only 2044 of the letters.
    QTest::newRow("cut after the blanks are removed")
        << "   " + QByteArray(2047, 'e') + "x   " << QString(2047, 'e');
}

void TestProfileFile::valueIsCutAt2047Characters()
{
    QFETCH(QByteArray, value);
    QFETCH(QString, expected);
    writeBytes(filePath(), "[Config]\r\nLong=" + value + "\r\nfreg=1\r\n");
    const ProfileFile ini(filePath());
    QCOMPARE(ini.readString(Config, "Long", "4"), expected);
    // The key after the long value is still found, so the rest of an overlong line is not taken
    // for a line of its own.
    QCOMPARE(ini.readString(Config, "freg", "4"), QString("1"));
}

void TestProfileFile::readingCreatesNothing()
{
    {
        // The object is destroyed before the folder is listed, so the check covers construction,
        // reading and destruction alike.
        const ProfileFile ini(filePath());
        QCOMPARE(ini.readString(Config, "Long", "4"), QString("4"));
    }
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

void TestProfileFile::firstSaveCreatesFileWithSevenKeysInOrder()
{
    {
        ProfileFile ini(filePath());
        for (const auto &[key, value] : defaultSave())
            ini.writeString(Config, key, value);
        // The order in the file comes from the order of the calls: the first write makes the
        // section, and each later one adds its missing key after the section's last line.
        ini.flush();
    }
    QCOMPARE(readBytes(filePath()), QByteArray("[Config]\r\n"
                                               "Long=30\r\n"
                                               "freg=1000\r\n"
                                               "time_znak=1\r\n"
                                               "time_slow=1\r\n"
                                               "tire/tck=3/1\r\n"
                                               "group=10\r\n"
                                               "zn_group=5\r\n"));
    // The save leaves no temporary beside the finished file.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{"Morse.ini"});
}

// Each row is one writeString() and one flush(), and the whole file is compared afterwards, so a
// row also proves that nothing outside the written line has changed.
void TestProfileFile::writeString_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");

    // Everything up to and including the equals sign stays, with the key's own spelling and
    // blanks. Everything after it up to the line break is replaced, so " LONG = 30 " becomes "
    // LONG =40" without the blanks around the old value.
    QTest::newRow("value replaced in place, the rest kept byte for byte")
        << QByteArray("; top\r\n[Other]\r\nLong=1\r\n\r\n[Config]\r\n LONG = 30 \r\nx\r\n")
        << Config << "Long"
        << "40" << QByteArray("; top\r\n[Other]\r\nLong=1\r\n\r\n[Config]\r\n LONG =40\r\nx\r\n");
    // Blank lines at the end of a section are treated as the gap before the next one, so the new
    // key goes in front of them.
    QTest::newRow("missing key appended after the section's last line, before blank lines")
        << QByteArray("[Config]\r\nLong=30\r\n\r\n[Other]\r\na=1\r\n") << Config << "freg"
        << "1000" << QByteArray("[Config]\r\nLong=30\r\nfreg=1000\r\n\r\n[Other]\r\na=1\r\n");
    QTest::newRow("missing key appended to an empty section")
        << QByteArray("[Config]\r\n[Other]\r\n") << Config << "freg"
        << "1" << QByteArray("[Config]\r\nfreg=1\r\n[Other]\r\n");
    QTest::newRow("missing key appended after garbage of the section")
        << QByteArray("[Config]\r\nLong=30\r\n???\r\n") << Config << "freg"
        << "1" << QByteArray("[Config]\r\nLong=30\r\n???\r\nfreg=1\r\n");
    QTest::newRow("missing section appended at the end")
        << QByteArray("[Other]\r\na=1\r\n") << Config << "Long"
        << "30" << QByteArray("[Other]\r\na=1\r\n[Config]\r\nLong=30\r\n");
    QTest::newRow("empty file gets the section") << QByteArray() << Config << "Long"
                                                 << "30" << QByteArray("[Config]\r\nLong=30\r\n");
    QTest::newRow("no trailing line break: value replaced, still no break")
        << QByteArray("[Config]\r\nLong=30") << Config << "Long"
        << "40" << QByteArray("[Config]\r\nLong=40");
    // The last line has to be ended first, or the new key would run on into the old value as
    // "Long=30freg=1".
    QTest::newRow("no trailing line break: key appended on a line of its own")
        << QByteArray("[Config]\r\nLong=30") << Config << "freg"
        << "1" << QByteArray("[Config]\r\nLong=30\r\nfreg=1\r\n");
    QTest::newRow("no trailing line break: section appended on a line of its own")
        << QByteArray("; note") << Config << "Long"
        << "30" << QByteArray("; note\r\n[Config]\r\nLong=30\r\n");
    QTest::newRow("LF-only breaks kept")
        << QByteArray("[Config]\nLong=30\nx=1\n") << Config << "Long"
        << "40" << QByteArray("[Config]\nLong=40\nx=1\n");
    QTest::newRow("first of duplicate keys replaced")
        << QByteArray("[Config]\r\nLong=1\r\nLong=2\r\n") << Config << "Long"
        << "3" << QByteArray("[Config]\r\nLong=3\r\nLong=2\r\n");
    QTest::newRow("first of duplicate sections written")
        << QByteArray("[Config]\r\nLong=1\r\n[Config]\r\nfreg=2\r\n") << Config << "freg"
        << "3" << QByteArray("[Config]\r\nLong=1\r\nfreg=3\r\n[Config]\r\nfreg=2\r\n");
    QTest::newRow("commented key left alone")
        << QByteArray("[Config]\r\n;Long=1\r\n") << Config << "Long"
        << "2" << QByteArray("[Config]\r\n;Long=1\r\nLong=2\r\n");
    // The writer adds no quotes to protect blanks, so what is written may read back differently:
    // this value comes back as 30, without its blanks and quotes.
    QTest::newRow("value written unchanged, blanks and quotes too")
        << QByteArray("[Config]\r\nLong=1\r\n") << Config << "Long"
        << " \"30\" " << QByteArray("[Config]\r\nLong= \"30\" \r\n");
    QTest::newRow("empty value") << QByteArray("[Config]\r\nLong=1\r\n") << Config << "Long"
                                 << "" << QByteArray("[Config]\r\nLong=\r\n");
    // The value is cut at its first line feed. Written whole, the rest would become a line of its
    // own and set freg.
    QTest::newRow("value ends at a line feed: no key slips in")
        << QByteArray("[Config]\r\nLong=1\r\nfreg=2\r\n") << Config << "Long"
        << "30\nfreg=5" << QByteArray("[Config]\r\nLong=30\r\nfreg=2\r\n");
    // The cut falls just before the line feed, so the value is 30 and a carriage return, and the
    // line's own CR LF follows it. That makes two carriage returns in a row.
    QTest::newRow("value ends at a line feed, the carriage return before it stays")
        << QByteArray("[Config]\r\n") << Config << "Long"
        << "30\r\n[Other]" << QByteArray("[Config]\r\nLong=30\r\r\n");
    QTest::newRow("lone carriage return inside a value stays: the reader takes the whole line")
        << QByteArray("[Config]\r\nfreg=1\r\n") << Config << "freg"
        << "1000\rX" << QByteArray("[Config]\r\nfreg=1000\rX\r\n");
    // With the old LF alone, the value's carriage return and the break would together look like CR
    // LF, and the reader would drop the carriage return from the value. Ending the line with CR LF
    // keeps it.
    QTest::newRow("carriage return at the end of a value on an LF line gets CR LF")
        << QByteArray("[Config]\nLong=1\nx=1\n") << Config << "Long"
        << "30\r" << QByteArray("[Config]\nLong=30\r\r\nx=1\n");
    // The bytes C3 A9 are the UTF-8 form of é, which Windows-1251 lacks. It is written as 98, a
    // code to which Windows-1251 gives no character, so one character still takes one byte.
    QTest::newRow("Cyrillic value in Windows-1251, others as the byte without a character")
        << QByteArray("[Config]\r\n") << Config << "Long" << QString::fromUtf8("тест\xC3\xA9")
        << QByteArray("[Config]\r\nLong=\xF2\xE5\xF1\xF2\x98\r\n");
}

void TestProfileFile::writeString()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);
    writeBytes(filePath(), before);
    {
        ProfileFile ini(filePath());
        ini.writeString(section, key, value);
        ini.flush();
    }
    QCOMPARE(readBytes(filePath()), after);
}

// Between writeString() and flush() the new values live only in the object: its own reads see them
// while the file on disk still has the old bytes.
void TestProfileFile::writesAreReadBackBeforeAndAfterFlush()
{
    writeBytes(filePath(), "[Config]\r\nLong=30\r\n");
    {
        ProfileFile ini(filePath());
        ini.writeString(Config, "Long", "45");
        // This key is not in the file yet, so the read below also covers an added line, not just a
        // changed one.
        ini.writeString(Config, "freg", "800");
        QCOMPARE(ini.readString(Config, "Long", "4"), QString("45"));
        QCOMPARE(ini.readString(Config, "freg", "4"), QString("800"));
        QCOMPARE(readBytes(filePath()), QByteArray("[Config]\r\nLong=30\r\n"));
        ini.flush();
        QCOMPARE(readBytes(filePath()), QByteArray("[Config]\r\nLong=45\r\nfreg=800\r\n"));
    }
    // A second object has to read the file anew, so it cannot answer from what the first one held
    // in memory.
    const ProfileFile again(filePath());
    QCOMPARE(again.readString(Config, "Long", "4"), QString("45"));
    QCOMPARE(again.readString(Config, "freg", "4"), QString("800"));
}

// The bytes in head lie before the first key that is saved and must come out untouched. Its binary
// piece starts with a NUL, so its length, 7, is given explicitly.
void TestProfileFile::saveOfBadInputChangesOnlyTheValues()
{
    // Garbage, binary bytes, duplicates, a foreign section, LF-only and no final break.
    const QByteArray head = QByteArray("\xEF\xBB\xBFjunk before any section\r\n"
                                       "[Other]\r\nLong=keep me\r\n") +
                            QByteArray("\x00\x01\x02\xFF\x98\r\n", 7) +
                            "[Config]\r\n; a comment\r\n";
    // This part holds near misses that must survive: a second Long in the same section, a second
    // section that differs only in case, and zn_group under a foreign section on a last line
    // without a break.
    const QByteArray tail = "tire/tck = 5/1\r\n"
                            "group=\"20\"\r\n"
                            "=orphan\r\n"
                            "Long=duplicate\r\n"
                            "[config]\r\nfreg=second section\n"
                            "[Last]\nzn_group=9";
    writeBytes(filePath(), head + "Long=1\r\ngarbage line\r\nFREG=2\n" + tail);
    {
        ProfileFile ini(filePath());
        QCOMPARE(ini.readString(Config, "Long", "4"), QString("1"));
        QCOMPARE(ini.readString(Config, "freg", "4"), QString("2"));
        QCOMPARE(ini.readString(Config, "tire/tck", "4"), QString("5/1"));
        QCOMPARE(ini.readString(Config, "group", "4"), QString("20"));
        // The only zn_group in the file is under [Last], so Config gives the default and the save
        // has to add the key to Config.
        QCOMPARE(ini.readString(Config, "zn_group", "4"), QString("4"));
        for (const auto &[key, value] : defaultSave())
            ini.writeString(Config, key, value);
        ini.flush();
    }
    // Keys that exist are changed where they stand and keep their own line break, so FREG still
    // ends in a bare LF. The three missing ones, time_znak, time_slow and zn_group, follow the
    // last line of the first Config section, in the order they were saved.
    const QByteArray expected = head + "Long=30\r\ngarbage line\r\nFREG=1000\n" +
                                "tire/tck =3/1\r\n"
                                "group=10\r\n"
                                "=orphan\r\n"
                                "Long=duplicate\r\n"
                                "time_znak=1\r\n"
                                "time_slow=1\r\n"
                                "zn_group=5\r\n"
                                "[config]\r\nfreg=second section\n"
                                "[Last]\nzn_group=9";
    QCOMPARE(readBytes(filePath()), expected);
}

void TestProfileFile::tenMegabyteLine()
{
    const QByteArray huge(10 * 1024 * 1024, 'x');
    // The same ten megabytes appear once as a line without an equals sign and once as a value, so
    // both a line to skip and a line to read are of that size.
    const QByteArray before = "[Config]\r\n" + huge + "\r\nLong=" + huge + "\r\nfreg=1\r\n";
    writeBytes(filePath(), before);
    {
        ProfileFile ini(filePath());
        QCOMPARE(ini.readString(Config, "Long", "4"), QString(2047, 'x'));
        QCOMPARE(ini.readString(Config, "freg", "4"), QString("1"));
        ini.writeString(Config, "freg", "2");
        ini.flush();
    }
    // The cut to 2047 characters applies to what readString() returns. The file keeps the long
    // value whole when another key is saved.
    QVERIFY(readBytes(filePath()) == "[Config]\r\n" + huge + "\r\nLong=" + huge + "\r\nfreg=2\r\n");
}

void TestProfileFile::saveKeepsPermissions()
{
    writeBytes(filePath(), "[Config]\r\nLong=1\r\n");
    // Under the usual umask of 022 a new file would get 0644, so 0640 at the end shows that the
    // old file's mode was carried over.
    QVERIFY(::chmod(QFile::encodeName(filePath()).constData(), 0640) == 0);
    {
        ProfileFile ini(filePath());
        ini.writeString(Config, "Long", "2");
        ini.flush();
    }
    struct stat st
    {
    };
    QVERIFY(::stat(QFile::encodeName(filePath()).constData(), &st) == 0);
    // The mask drops the file type bits that st_mode also holds and leaves the permission bits.
    QCOMPARE(st.st_mode & 07777, mode_t(0640));
    QCOMPARE(readBytes(filePath()), QByteArray("[Config]\r\nLong=2\r\n"));
}

// In the row without a file, fileMode is not used.
void TestProfileFile::failedWriteKeepsTheOldFile_data()
{
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<int>("fileMode");
    QTest::newRow("read-only folder, file present") << true << 0555 << 0644;
    QTest::newRow("read-only folder, no file yet") << false << 0555 << 0;
    // The folder would allow a new file to be renamed over this one, so the refusal has to come
    // from the old file's own permissions.
    QTest::newRow("read-only file in a writable folder") << true << 0777 << 0444;
}

// In each row the error must come from the first writeString(), before any flush(), so a caller
// learns at once that the file cannot be saved. Reading must still work where there is a file to
// read.
void TestProfileFile::failedWriteKeepsTheOldFile()
{
    QFETCH(bool, fileExists);
    QFETCH(int, folderMode);
    QFETCH(int, fileMode);

    const QString folder = m_dir->path() + "/program";
    QVERIFY(QDir().mkdir(folder));
    const QString path = folder + "/Morse.ini";
    const QByteArray good = "[Other]\r\na=1\r\n[Config]\r\nLong=30\r\n";
    if (fileExists) {
        writeBytes(path, good);
        QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(fileMode)) == 0);
    }
    // Setting the mode afterwards gives the exact bits of the row, whereas the mode of a folder
    // being made is reduced by the umask.
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), mode_t(folderMode)) == 0);

    QString message;
    {
        const UnprivilegedFileAccess unprivileged;
        QVERIFY(unprivileged.inForce());
        ProfileFile ini(path);
        if (fileExists)
            QCOMPARE(ini.readString(Config, "Long", "4"), QString("30"));
        try {
            ini.writeString(Config, "Long", "45");
            // QFAIL records the failure and returns from the test, so this line is reached only if
            // writeString() did not throw.
            QFAIL("the write succeeded");
        } catch (const platform::Error &error) {
            message = QString::fromStdString(error.what());
        }
    }
    // The folder is made writable again outside the unprivileged block, since changing its mode
    // takes its owner or root. Without this its contents could not be removed by an ordinary user.
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0755) == 0);

    QCOMPARE(message, writeError(path));
    const QStringList expectedEntries = fileExists ? QStringList{"Morse.ini"} : QStringList{};
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), expectedEntries);
    if (fileExists)
        QCOMPARE(readBytes(path), good);
}

void TestProfileFile::interruptedWriteLeavesOldFileAndNoLeftovers()
{
    const QByteArray good = "[Config]\r\nLong=30\r\n";
    writeBytes(filePath(), good);
    QString message;
    {
        ProfileFile ini(filePath());
        // The file would come to 8209 bytes: 10 for the section line, 5 for the key and its equals
        // sign, 8192 digits and 2 for the line break. The limit of 1024 therefore stops the save
        // partway through.
        ini.writeString(Config, "Long", QString(8192, '9'));
        // Set only after writeString(), so that the flush is the step that meets the limit, and
        // lifted at the end of the block before the results are read.
        const FileSizeLimit limit(1024);
        QVERIFY(limit.inForce());
        try {
            ini.flush();
            QFAIL("the flush succeeded");
        } catch (const platform::Error &error) {
            message = QString::fromStdString(error.what());
        }
    }
    QCOMPARE(message, writeError(filePath()));
    QCOMPARE(readBytes(filePath()), good);
    // The partly written temporary must be gone as well; the old file being intact is not enough.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{"Morse.ini"});
}

void TestProfileFile::failedRenameKeepsTheOldFile()
{
    const QString folder = m_dir->path() + "/program";
    QVERIFY(QDir().mkdir(folder));
    const QString path = folder + "/Morse.ini";
    const QByteArray good = "[Config]\r\nLong=30\r\n";
    writeBytes(path, good);

    QString message;
    {
        ProfileFile ini(path);
        // This write has to succeed while the folder is still writable, so that the failure falls
        // on the flush and not on the check made at the first write.
        ini.writeString(Config, "Long", "45");
        // The folder turns read-only between the first write and the flush.
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0555) == 0);
        // Taken after the chmod, which needs the folder's owner or root. From here the folder
        // accepts neither a new file nor a rename.
        const UnprivilegedFileAccess unprivileged;
        QVERIFY(unprivileged.inForce());
        try {
            ini.flush();
            QFAIL("the flush succeeded");
        } catch (const platform::Error &error) {
            message = QString::fromStdString(error.what());
        }
    }
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0755) == 0);
    QCOMPARE(message, writeError(path));
    QCOMPARE(readBytes(path), good);
}

void TestProfileFile::writableFileInReadOnlyFolderIsWrittenInPlace()
{
    const QString folder = m_dir->path() + "/program";
    QVERIFY(QDir().mkdir(folder));
    const QString path = folder + "/Morse.ini";
    writeBytes(path, "[Other]\r\na=1\r\n[Config]\r\nLong=30\r\nfreg=1000\r\n; end\r\n");
    // Write permission for everyone lets the other user open the file itself, while the folder's
    // 0555 keeps that user from making a temporary beside it. Writing in place is then the one way
    // left.
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0666) == 0);
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0555) == 0);
    QString message;
    {
        const UnprivilegedFileAccess unprivileged;
        QVERIFY(unprivileged.inForce());
        try {
            ProfileFile ini(path);
            // Shorter than before, so a write in place must also cut the old tail.
            ini.writeString(Config, "Long", "4");
            // The new text is 4 bytes shorter, 1 from Long and 3 from freg. Without the cut, the
            // last 4 bytes of the old file, "nd" and its line break, would stay behind the new
            // end.
            ini.writeString(Config, "freg", "8");
            ini.flush();
        } catch (const platform::Error &error) {
            message = QString::fromStdString(error.what());
        }
    }
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0755) == 0);
    // An empty message means that neither the writes nor the flush threw.
    QCOMPARE(message, QString());
    QCOMPARE(readBytes(path),
             QByteArray("[Other]\r\na=1\r\n[Config]\r\nLong=4\r\nfreg=8\r\n; end\r\n"));
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"Morse.ini"});
}

void TestProfileFile::killedSavesLeaveNoTemporary()
{
    // Large values, so that most of a save's time goes into writing and a kill meets it there.
    const QString a(2 * 1024 * 1024, QLatin1Char('a'));
    const QString b(2 * 1024 * 1024, QLatin1Char('b'));
    // The two complete files a save can produce. After a kill the file must equal one of them, so
    // a mixture or a shortened file is caught.
    const QByteArray fileA = "[Config]\r\nLong=" + a.toLatin1() + "\r\n";
    const QByteArray fileB = "[Config]\r\nLong=" + b.toLatin1() + "\r\n";
    writeBytes(filePath(), fileA);
    const QDir folder(m_dir->path());
    const auto entries = [&folder] {
        return folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    };
    int killsWithLeftover = 0;
    // Changed only by the saving lambda, which runs in the forked child and so on the child's
    // copy. Here it stays false, and each new child starts by writing b over the a that the last
    // check left.
    bool alternate = false;
    killDuringSaves(
        40,
        [&] {
            ProfileFile ini(filePath());
            ini.writeString(Config, "Long", alternate ? a : b);
            ini.flush();
            alternate = !alternate;
        },
        [&] {
            // The checks run in the parent, once the child has been waited for. A failed check
            // leaves just this lambda, and killDuringSaves() then ends its rounds because the test
            // is marked as failed.
            const QByteArray now = readBytes(filePath());
            QVERIFY2(now == fileA || now == fileB, "the file is neither the old nor the new one");
            if (entries().size() > 1)
                ++killsWithLeftover;
            // An ordinary save must succeed despite a leftover temporary and must remove it. It
            // also puts fileA back, so every round starts from the same state.
            ProfileFile ini(filePath());
            ini.writeString(Config, "Long", a);
            ini.flush();
            QCOMPARE(entries(), QStringList{"Morse.ini"});
            QCOMPARE(readBytes(filePath()), fileA);
        });
    qInfo("%d of 40 kills left a temporary that the next save took over", killsWithLeftover);
    // If no kill had left a temporary, taking one over would never have been tried, so the test
    // fails instead of passing without having tested it.
    QVERIFY(killsWithLeftover > 0);
}

void TestProfileFile::concurrentSavesLoseNoUpdate()
{
    // Two processes save the file at once, each counting up a key of its own, as two copies of
    // the program saving their settings. Neither may put back an older value of the other's key.
    constexpr int Saves = 400;
    writeBytes(filePath(), "[Config]\r\nfirst=0\r\nsecond=0\r\n");
    // Runs in a forked child and never returns. It leaves through _exit(), which skips
    // destructors, so the child neither removes the shared folder nor goes on with the tests.
    const auto saver = [this](const QString &own, const QString &other) {
        // Travels back to the parent as the exit status, which holds only 8 bits. It is capped at
        // 254 so that 256 does not turn into 0, and 255 is left to mean that a save threw.
        int backwards = 0;
        int seen = 0;
        try {
            for (int i = 1; i <= Saves; ++i) {
                {
                    // A new object for each save, as a program started again would have, and
                    // destroyed before the other key is read below.
                    ProfileFile ini(filePath());
                    ini.writeString(Config, own, QString::number(i));
                    ini.flush();
                }
                const int now = ProfileFile(filePath()).readString(Config, other, "-1").toInt();
                // The other process only counts up, so a smaller number than before means that
                // someone put an older value back: 7 followed by 5 counts once. A missing key
                // reads as -1 and counts too.
                if (now < seen)
                    ++backwards;
                seen = now;
            }
        } catch (...) {
            ::_exit(255);
        }
        ::_exit(std::min(backwards, 254));
    };
    const pid_t first = ::fork();
    if (first == 0)
        saver("first", "second");
    QVERIFY(first > 0);
    const pid_t second = ::fork();
    if (second == 0)
        saver("second", "first");
    QVERIFY(second > 0);
    for (const pid_t child : {first, second}) {
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QVERIFY2(WEXITSTATUS(status) != 255, "a save failed");
        // The final values alone would not show an older value put back midway, since the owner's
        // next save covers it up.
        QCOMPARE(WEXITSTATUS(status), 0); // the times the other's value went back
    }
    const ProfileFile ini(filePath());
    // Both counters must stand at 400. If one process had written back an old copy after the
    // other's last save, that key would be lower here.
    QCOMPARE(ini.readString(Config, "first", "-1"), QString::number(Saves));
    QCOMPARE(ini.readString(Config, "second", "-1"), QString::number(Saves));
}

namespace {

// The value the read rules make of a text: blanks around it and one pair of enclosing quotes
// removed, cut to 2047 characters.
QString afterReadRules(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && (text[begin] == u' ' || text[begin] == u'\t'))
        ++begin;
    while (end > begin && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    // The steps follow the reader's order: trim, remove the quotes, cut. Any other order would
    // give different results for quoted or blank-padded values near the limit.
    QString value = text.mid(begin, end - begin);
    // At least two characters are needed, because in a lone quote the first and last character are
    // the same one and it would be taken for a pair.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return value.left(ProfileFile::MaxValueLength);
}

// A random initialization file made of the pieces that the read rules care about.
QByteArray randomFile(std::mt19937 &random)
{
    // Gives 0 to n - 1, so n must be above zero. It uses the generator's raw numbers, which the
    // C++ standard fixes for a given seed, and not a library distribution, whose results may
    // differ between implementations.
    const auto pick = [&random](int n) { return int(random() % unsigned(n)); };
    // Besides spellings of Config that must match, the list has another section, a header without
    // its closing bracket and one with an empty name.
    static const char *const headers[] = {"[Config]", "[config]", " [ Config ] x",
                                          "[Other]",  "[Config",  "[]"};
    static const char *const keys[] = {"Long",      "freg",      "LONG",     " freg\t",
                                       "time_znak", "time_slow", "tire/tck", "group",
                                       "zn_group",  "x",         ""};
    // There is no line feed here, because it would end the line and not be part of a value.
    // Carriage returns, NULs and bytes above ASCII are included.
    static const char valueChars[] = {' ',  '\t', '"', '\'', '=',    '[',    ']',    ';',
                                      '\r', '\0', 'a', '1',  '\x98', '\xC0', '\xFF', '/'};
    // A lone carriage return is not a line break, so it joins two of the generated lines into one.
    // The double one leaves a carriage return at the end of the value.
    static const char *const ends[] = {"\r\n", "\n", "\r\r\n", "\r"};
    QByteArray file;
    // Gives 0 to 11 lines; with 0 the file is empty and each key reads as the default.
    const int lines = pick(12);
    for (int line = 0; line < lines; ++line) {
        switch (pick(6)) {
        case 0:
            file += headers[pick(int(std::size(headers)))];
            break;
        case 1:
            file += "; note";
            break;
        // Numbers 2 to 5 come here, so four lines in six are key lines on average.
        default: {
            file += keys[pick(int(std::size(keys)))];
            file += pick(4) == 0 ? " = " : "=";
            // About one value in twenty has 2040 to 2059 characters, on both sides of the 2047
            // limit. The others have 0 to 9, short enough for blanks and quotes to meet at the
            // ends often.
            const int length = pick(20) == 0 ? 2040 + pick(20) : pick(10);
            for (int i = 0; i < length; ++i)
                file += valueChars[pick(int(std::size(valueChars)))];
            break;
        }
        }
        // The last line goes without a break about half the time, so that saves also meet a file
        // with an unfinished line.
        if (line + 1 < lines || pick(2) == 0)
            file += ends[pick(int(std::size(ends)))];
    }
    return file;
}

} // namespace

void TestProfileFile::readSaveReadRoundTrip()
{
    // A read, the settings window's save of what was read, and a second read give back what
    // the first read gave, save where the read rules themselves change a value.
    std::mt19937 random(1251);
    // The generator runs on through the rounds, so each round gets new content, and the fixed seed
    // lets a failed round be repeated.
    for (int round = 0; round < 3000; ++round) {
        const QByteArray file = randomFile(random);
        writeBytes(filePath(), file);
        QStringList first;
        {
            ProfileFile ini(filePath());
            // All the keys are read before any is written, so no value in first is affected by the
            // save that follows.
            for (const auto &[key, ignored] : defaultSave())
                first << ini.readString(Config, key, "4");
            // Keys that were missing are saved with the default 4 they were read as, so after the
            // flush all seven are in the file.
            for (int i = 0; i < first.size(); ++i)
                ini.writeString(Config, defaultSave()[i].first, first[i]);
            ini.flush();
        }
        const ProfileFile again(filePath());
        for (int i = 0; i < first.size(); ++i) {
            const QString key = defaultSave()[i].first;
            // The default differs from the one in the first read, so a key that the save failed to
            // write cannot pass as a stored 4.
            const QString second = again.readString(Config, key, "<missing>");
            // The second read applies the rules to text that has been through them once. A value
            // \"\"30\"\" reads first as \"30\" and after the save as 30, which is correct, so the
            // comparison is with afterReadRules() of the first result. The failure text is
            // percent-encoded to keep NULs and control characters visible.
            if (second != afterReadRules(first[i]))
                QFAIL(
                    qPrintable(QStringLiteral("round %1, key %2: file %3 read %4, then %5")
                                   .arg(round)
                                   .arg(key, QString::fromLatin1(file.toPercentEncoding()),
                                        QString::fromLatin1(first[i].toUtf8().toPercentEncoding()),
                                        QString::fromLatin1(second.toUtf8().toPercentEncoding()))));
        }
    }
}

TIKTON_TEST_CLASS(TestProfileFile);

#include "ProfileFileTests.moc"
