// Text documents (open, save as, new, exit) and the About window.

#include "../platform/KilledSaves.h"

#include "platform/Error.h"
#include "platform/testing/Doubles.h"
#include "platform/widgets/FileChooser.h"
#include "settings/Unit2.h"
#include "ui/Documents.h"
#include "ui/Unit1.h"
#include "ui/Unit4.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <functional>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// An unreadable file gives a marker text instead of an empty array, so that a missing file can't
// pass for an empty document in a comparison.
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

// Replaces whatever the file held. The QFile closes on return, so the bytes are on disk before the
// code under test opens the path. The checks need a void function, since a failing one returns
// without a value.
void WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

// Passes the length explicitly, so the copy doesn't depend on a terminating zero and a zero byte
// inside would be kept.
std::string Bytes(const QByteArray &bytes)
{
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

// Limits the size of files this process may write, for its lifetime; writing beyond fails
// with EFBIG instead of raising SIGXFSZ.
class TFileSizeLimit
{
public:
    // The signal is ignored before the limit drops, because SIGXFSZ by default ends the process.
    // Only the soft limit (rlim_cur) changes; the hard limit stays as read, which lets the
    // destructor raise the soft one again without privileges.
    explicit TFileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &FSaved);
        FSavedHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = FSaved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Undoes the constructor in reverse: the limit goes back first, so the old handler is never in
    // force while the small limit still applies.
    ~TFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &FSaved);
        std::signal(SIGXFSZ, FSavedHandler);
    }

private:
    rlimit FSaved{};
    void (*FSavedHandler)(int) = nullptr;
};

// Runs as the unprivileged user "nobody" for its lifetime when the process is root, whom
// permission bits don't stop.
class TUnprivileged
{
public:
    // Only the effective user changes. The real user stays root, and that is what permits the way
    // back in the destructor. For a process that isn't root nothing happens, as permission bits
    // already count for it.
    TUnprivileged()
    {
        if (geteuid() == 0)
            FDropped = seteuid(65534) == 0;
    }
    // Aborts when root can't be regained: going on would run the remaining tests, and the removal
    // of their folders, as the wrong user.
    ~TUnprivileged()
    {
        if (FDropped && seteuid(0) != 0)
            std::abort();
    }

private:
    // Set only after a successful switch. Without it the destructor would try to become root in an
    // ordinary user's process, fail and abort.
    bool FDropped = false;
};

} // namespace

// Each test works on fresh windows, a sound double that records tones, a file chooser with
// scripted answers and a temporary folder, all made by init() and dropped by cleanup(). Tests call
// the menu handlers (N5Click and the like) directly and then look at the memo, the files on disk,
// the chooser's recorded requests or the tones. Tests of modal windows queue a timer first,
// because the handler returns only after the window has closed.
class DocumentsTests : public QObject
{
    Q_OBJECT

    std::unique_ptr<platform::testing::TestServices> services;
    std::unique_ptr<TForm1> form1;
    std::unique_ptr<TForm2> form2;
    std::unique_ptr<TForm4> form4;
    std::unique_ptr<platform::ScriptedFileChooser> chooser;
    // Puts the scripted chooser in use for its lifetime, so it has to go before the chooser it was
    // given; both the declaration order and cleanup() see to that.
    std::unique_ptr<platform::ScopedFileChooser> chooserInUse;
    std::unique_ptr<QTemporaryDir> dir;

    QString path(const QString &name) const { return dir->filePath(name); }

    // The answer is queued before the click, since N5Click asks the chooser and loads the file
    // within the one call. An error passes through to the caller, where Raised() can catch it.
    void open(const QString &file)
    {
        chooser->answer(file);
        form1->N5Click();
    }

    void saveAs(const QString &file)
    {
        chooser->answer(file);
        form1->N6Click();
    }

    // Gives the tones' durations in milliseconds, in the order played. With the settings from
    // init() a dot is 30 and a dash 90, so "У" (..-) reads 30, 30, 90. Strings make a failed
    // comparison print both lists readably.
    QStringList played() const
    {
        QStringList tones;
        for (const auto &tone : services->sound.m_played)
            tones << QString::number(tone.durationMs);
        return tones;
    }

    // Should a scripted close not happen, hides the About window so that its modal loop ends
    // and the test fails instead of hanging.
    void guardAgainstHang()
    {
        QTimer::singleShot(10000, form4.get(), [this] { form4->hide(); });
    }

    // Returns the error's message, or a null string when the action ends normally, so comparing
    // with QString() checks that nothing was raised. Exceptions of other types pass through.
    static QString Raised(const std::function<void()> &action)
    {
        try {
            action();
        } catch (const platform::Error &error) {
            return QString::fromUtf8(error.what());
        }
        return QString();
    }

private slots:
    // Runs before every test and every data row. The services come first, so the doubles are in
    // place when the windows are made. Form2 and Form4 are the program's global pointers; they
    // only borrow the windows owned here.
    void init()
    {
        services = std::make_unique<platform::testing::TestServices>();
        form1 = std::make_unique<TForm1>();
        form2 = std::make_unique<TForm2>();
        Form2 = form2.get();
        form4 = std::make_unique<TForm4>();
        Form4 = form4.get();
        Form2->Edit1->setText(QStringLiteral("1000"));
        // A unit of 30 ms with the ratio 3/1 gives the 30 and 90 that the tone tests expect. Tests
        // that put other text here get a new Form2 the next time round.
        Form2->Edit2->setText(QStringLiteral("30"));
        Form2->ComboBox1->setCurrentText(QStringLiteral("3/1"));
        chooser = std::make_unique<platform::ScriptedFileChooser>();
        chooserInUse = std::make_unique<platform::ScopedFileChooser>(*chooser);
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
    }

    // Qt Test calls this after a failed test too. The chooser is taken out of use before it is
    // destroyed, the global pointers are cleared along with their windows, and the services
    // outlive the windows. Resetting dir last deletes the folder with its files.
    void cleanup()
    {
        chooserInUse.reset();
        chooser.reset();
        form4.reset();
        Form4 = nullptr;
        form1.reset();
        form2.reset();
        Form2 = nullptr;
        services.reset();
        dir.reset();
    }

    // Cancelled dialogs still leave their requests in the chooser, in the order asked: index 0 is
    // the open dialog, index 1 the save dialog.
    void dialogs()
    {
        chooser->cancel();
        form1->N5Click();
        chooser->cancel();
        form1->N6Click();
        QCOMPARE(int(chooser->m_requests.size()), 2);
        const platform::FileDialogRequest &opening = chooser->m_requests[0];
        QCOMPARE(opening.kind, platform::FileDialogKind::Open);
        // The open filter has two spaces before "Морзе" and none before the bracket, unlike the
        // save filter below. The comparison is exact, so both spellings have to stay as they are.
        QCOMPARE(opening.nameFilters, (QStringList{QStringLiteral("файлы с кодом  Морзе(*.tkn)"),
                                                   QStringLiteral("все файлы... (*.*)")}));
        QCOMPARE(opening.fileName, QString());
        const platform::FileDialogRequest &saving = chooser->m_requests[1];
        QCOMPARE(saving.kind, platform::FileDialogKind::Save);
        QCOMPARE(saving.nameFilters, QStringList{QStringLiteral("файлы с кодом Морзе (*.tkn)")});
        QCOMPARE(saving.fileName, QStringLiteral("текст1.tkn"));
    }

    void realDialogs_data()
    {
        QTest::addColumn<bool>("save");
        QTest::addColumn<QString>("typed");
        QTest::newRow("open, a name that doesn't exist is taken") << false << "new.tkn";
        QTest::newRow("save over an existing file, no question") << true << "old.tkn";
        QTest::newRow("save, a name without extension stays so") << true << "plain";
    }
    // Drives the real Qt dialog. choose() blocks in a modal loop, so a timer queued beforehand
    // fires inside that loop, notes the dialog's properties, picks the name and accepts. The
    // checks come after choose() has returned, as a failing check inside the lambda would leave
    // only the lambda.
    void realDialogs()
    {
        QFETCH(bool, save);
        QFETCH(QString, typed);
        WriteAll(path("old.tkn"), "old");
        platform::DialogFileChooser real;
        const platform::FileDialogRequest request{
            save ? platform::FileDialogKind::Save : platform::FileDialogKind::Open,
            {QStringLiteral("documents (*.tkn)"), QStringLiteral("all (*.*)")},
            path(QStringLiteral("offered.tkn"))};
        // fileMode and readOnly start at values the checks below reject, so they can't pass unless
        // the dialog was really read.
        struct
        {
            bool found = false;
            QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
            QFileDialog::FileMode fileMode = QFileDialog::ExistingFile;
            bool noOverwriteQuestion = false, readOnly = true;
            QStringList filters;
            QString selectedFilter, suffix, offered;
        } seen;
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            seen.found = true;
            seen.mode = dialog->acceptMode();
            seen.fileMode = dialog->fileMode();
            seen.noOverwriteQuestion = dialog->testOption(QFileDialog::DontConfirmOverwrite);
            seen.readOnly = dialog->testOption(QFileDialog::ReadOnly);
            seen.filters = dialog->nameFilters();
            seen.selectedFilter = dialog->selectedNameFilter();
            seen.suffix = dialog->defaultSuffix();
            seen.offered = dialog->selectedFiles().value(0);
            dialog->selectFile(path(typed));
            // accept() is protected in QFileDialog but public in QDialog. The cast makes it
            // callable, and as it is virtual the file dialog's own version still runs.
            static_cast<QDialog *>(dialog)->accept();
        });
        // Should the dialog not show up as the modal window, nothing would close it.
        QTimer::singleShot(10000, [] {
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
        });
        const std::optional<QString> chosen = real.choose(form1.get(), request);
        QVERIFY(seen.found);
        QCOMPARE(seen.mode, save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        // AnyFile holds for opening too: a name that doesn't exist is accepted here, and the
        // failure shows only when the document is opened (see openFails).
        QCOMPARE(seen.fileMode, QFileDialog::AnyFile);
        // The option to skip the overwrite question is expected for saving and absent for opening,
        // hence the comparison with the flag itself.
        QCOMPARE(seen.noOverwriteQuestion, save);
        QVERIFY(!seen.readOnly);
        QCOMPARE(seen.filters, request.nameFilters);
        QCOMPARE(seen.selectedFilter, request.nameFilters.first());
        QCOMPARE(seen.suffix, QString());
        QCOMPARE(seen.offered, path(QStringLiteral("offered.tkn")));
        QVERIFY(chosen);
        QCOMPARE(*chosen, path(typed));
    }

    // A rejected dialog gives no value at all, which callers can tell from an empty name.
    void realDialogCancelled()
    {
        platform::DialogFileChooser real;
        QTimer::singleShot(0, [] {
            if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget()))
                dialog->reject();
        });
        QVERIFY(!real.choose(form1.get(), {platform::FileDialogKind::Open, {}, {}}));
    }

    // A name without a folder (the save dialog's first "текст1.tkn", the open dialog's empty
    // name) starts in the user's documents folder, not in the working directory.
    void realDialogStartsInTheDocumentsFolder_data()
    {
        QTest::addColumn<QString>("offered");
        QTest::addColumn<bool>("documentsExist");
        QTest::addColumn<QString>("expected"); // relative to the test's folder
        QTest::newRow("no name, documents folder present") << QString() << true << "docs";
        QTest::newRow("a name without folder") << QStringLiteral("текст1.tkn") << true << "docs";
        QTest::newRow("no documents folder: the home folder") << QString() << false << "home";
        // "<dir>" stands for the temporary folder. Qt Test calls the _data function before init(),
        // so the folder's path isn't known yet; the test fills it in.
        QTest::newRow("a name with its folder starts there")
            << QStringLiteral("<dir>/elsewhere/a.tkn") << true << "elsewhere";
    }
    // Points HOME and XDG_CONFIG_HOME into the temporary folder and writes a user-dirs.dirs there,
    // so the result doesn't depend on the machine's real folders. The current directory is moved
    // to "working", which no row expects, so a dialog starting in the working directory is
    // noticed.
    void realDialogStartsInTheDocumentsFolder()
    {
        QFETCH(QString, offered);
        QFETCH(bool, documentsExist);
        QFETCH(QString, expected);
        QVERIFY(QDir().mkpath(path("home")));
        QVERIFY(QDir().mkpath(path("config")));
        QVERIFY(QDir().mkpath(path("elsewhere")));
        QVERIFY(QDir().mkpath(path("working")));
        // When the folder isn't made, user-dirs.dirs still names it: that row tests a configured
        // documents folder that doesn't exist.
        if (documentsExist)
            QVERIFY(QDir().mkpath(path("docs")));
        WriteAll(path("config/user-dirs.dirs"),
                 "XDG_DOCUMENTS_DIR=\"" + path("docs").toUtf8() + "\"\n");
        const QByteArray home = qgetenv("HOME"), config = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", QFile::encodeName(path("home")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(path("config")));
        const QString working = QDir::currentPath();
        QDir::setCurrent(path("working"));
        // Stays as it is when no file dialog appears, so the comparison fails with a telling text.
        QString seen = QStringLiteral("<no dialog>");
        QTimer::singleShot(0, [&seen] {
            if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
                seen = dialog->directory().absolutePath();
                dialog->reject();
            }
        });
        platform::DialogFileChooser real;
        offered.replace(QStringLiteral("<dir>"), dir->path());
        real.choose(form1.get(), {platform::FileDialogKind::Save, {}, offered});
        // Directory and environment are put back before the check, because a failing QCOMPARE
        // returns at once and would leave later tests with the changed ones.
        QDir::setCurrent(working);
        // qgetenv gives an empty array for an unset variable as well, so an empty XDG_CONFIG_HOME
        // is removed again below rather than left set to nothing.
        qputenv("HOME", home);
        qputenv("XDG_CONFIG_HOME", config);
        if (config.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        QCOMPARE(seen, QFileInfo(path(expected)).canonicalFilePath());
    }

    void dialogsOfferTheLastName()
    {
        WriteAll(path("a.tkn"), "a");
        open(path("a.tkn"));
        saveAs(path("b.tkn"));
        chooser->cancel();
        form1->N5Click();
        chooser->cancel();
        form1->N6Click();
        // Requests 0 and 1 belong to open() and saveAs() above, 2 and 3 to the cancelled dialogs.
        // Each dialog keeps its own last name: opening still offers a.tkn although b.tkn was saved
        // later.
        QCOMPARE(chooser->m_requests[2].fileName, path("a.tkn"));
        QCOMPARE(chooser->m_requests[3].fileName, path("b.tkn"));
    }

    void roundTrip_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::newRow("Cyrillic lines with CR LF, final break")
            << QByteArray("\xCF\xD0\xC8\xC2\xC5\xD2\r\n\xEC\xE8\xF0\r\n");
        QTest::newRow("no final line break") << QByteArray("one\r\ntwo");
        QTest::newRow("empty document") << QByteArray();
        QTest::newRow("only a line break") << QByteArray("\r\n");
        QTest::newRow("empty lines and blanks") << QByteArray("\r\n\r\n  a \r\n\r\n");
        QTest::newRow("a long line") << QByteArray(5000, 'x');
    }
    // The text must pass through the memo byte for byte. The target has no extension, and the
    // listing shows that none is added and that saving leaves no further file in the folder.
    void roundTrip()
    {
        QFETCH(QByteArray, document);
        WriteAll(path("in.tkn"), document);
        open(path("in.tkn"));
        QCOMPARE(form1->Memo1->text(), Bytes(document));
        saveAs(path("out"));
        QCOMPARE(ReadAll(path("out")), document);
        QCOMPARE(QDir(dir->path()).entryList(QDir::Files), (QStringList{"in.tkn", "out"}));
    }

    void lineBreaksNormalised_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("LF alone") << QByteArray("a\nb\n") << QByteArray("a\r\nb\r\n");
        QTest::newRow("CR alone") << QByteArray("a\rb\r") << QByteArray("a\r\nb\r\n");
        QTest::newRow("mixed, CR LF kept")
            << QByteArray("a\r\nb\nc\rd") << QByteArray("a\r\nb\r\nc\r\nd");
        // Only CR followed by LF counts as one break. In "a\n\rb" the LF and the CR each become CR
        // LF, which gives an empty line between a and b.
        QTest::newRow("LF CR is two breaks") << QByteArray("a\n\rb") << QByteArray("a\r\n\r\nb");
        // The length is given because the array would otherwise end at the first zero: two
        // letters, the zero, two letters, CR and LF make 7 bytes.
        QTest::newRow("zero byte ends the text") << QByteArray("ab\0cd\r\n", 7) << QByteArray("ab");
        QTest::newRow("zero byte first") << QByteArray("\0abc", 4) << QByteArray();
        QTest::newRow("CR before the zero byte") << QByteArray("a\r\0b", 4) << QByteArray("a\r\n");
    }
    // Saving writes the normalised text from the memo, not the bytes once read, so the output is
    // compared with the text column.
    void lineBreaksNormalised()
    {
        QFETCH(QByteArray, document);
        QFETCH(QByteArray, text);
        WriteAll(path("in.tkn"), document);
        open(path("in.tkn"));
        QCOMPARE(form1->Memo1->text(), Bytes(text));
        saveAs(path("out.tkn"));
        QCOMPARE(ReadAll(path("out.tkn")), text);
    }

    // Loading a document neither enables a disabled memo nor marks the loaded text as modified.
    void openKeepsEnabledState()
    {
        form1->Memo1->setEnabled(false);
        WriteAll(path("in.tkn"), "abc");
        open(path("in.tkn"));
        QCOMPARE(form1->Memo1->text(), std::string("abc"));
        QVERIFY(!form1->Memo1->isEnabled());
        QVERIFY(!form1->Memo1->document()->isModified());
    }

    void cancelledOpenKeepsText()
    {
        form1->Memo1->setText("keep me");
        chooser->cancel();
        form1->N5Click();
        QCOMPARE(form1->Memo1->text(), std::string("keep me"));
    }

    void openFails_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("no such file") << "missing.tkn";
        QTest::newRow("a directory") << "sub";
    }
    // A failed open doesn't bring the old text back: the memo is empty afterwards. The message
    // carries the full path as the chooser gave it.
    void openFails()
    {
        QFETCH(QString, name);
        QVERIFY(QDir(dir->path()).mkdir("sub"));
        form1->Memo1->setText("old");
        const QString message = Raised([&] { open(path(name)); });
        QCOMPARE(message, QStringLiteral("Cannot open file ") + path(name));
        QCOMPARE(form1->Memo1->text(), std::string());
    }

    void openTooLarge()
    {
        // Lone LFs double when they become CR LF: half the capacity in bytes is too much.
        {
            QFile file(path("big.tkn"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            const QByteArray chunk(1 << 20, '\n');
            // Writes one more chunk as long as the size is at most half the capacity, so the file
            // ends up just above half. Were the capacity 4 MiB, three chunks would be written: 3
            // MiB of LF, or 6 MiB as CR LF. The block closes the file before it is opened for
            // reading.
            for (std::size_t written = 0; written <= MemoCapacity / 2; written += chunk.size())
                QCOMPARE(file.write(chunk), qint64(chunk.size()));
        }
        form1->Memo1->setText("old");
        QCOMPARE(Raised([&] { open(path("big.tkn")); }),
                 QStringLiteral("Text exceeds memo capacity"));
        QCOMPARE(form1->Memo1->text(), std::string());
    }

    // The new text is shorter than the old document, so an exact match also shows that nothing of
    // the old end remains.
    void saveReplacesWithoutQuestion()
    {
        WriteAll(path("t.tkn"), "a much longer old document");
        form1->Memo1->setText("new");
        saveAs(path("t.tkn"));
        QCOMPARE(ReadAll(path("t.tkn")), QByteArray("new"));
        QCOMPARE(QDir(dir->path()).entryList(QDir::Files), QStringList{"t.tkn"});
    }

    // The first three targets fail for any user, root included. The last two fail only through
    // permission bits, so they need the unprivileged user.
    void saveCannotCreate_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("unprivileged");
        QTest::newRow("parent is a regular file") << "plain/t.tkn" << false;
        QTest::newRow("no such directory") << "none/t.tkn" << false;
        QTest::newRow("target is a directory") << "sub" << false;
        QTest::newRow("directory not writable") << "locked/new.tkn" << true;
        QTest::newRow("read-only target in a writable directory") << "open/ro.tkn" << true;
    }
    void saveCannotCreate()
    {
        QFETCH(QString, target);
        QFETCH(bool, unprivileged);
        // QTemporaryDir makes its folder accessible to the owner alone. Others need to read and
        // enter it, or the unprivileged user would be stopped here and not at the target being
        // tested.
        QVERIFY(QFile::setPermissions(
            dir->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                             QFileDevice::ReadOther | QFileDevice::ExeOther));
        WriteAll(path("plain"), "x");
        QVERIFY(QDir(dir->path()).mkdir("sub"));
        QVERIFY(QDir(dir->path()).mkdir("locked"));
        WriteAll(path("locked/t.tkn"), "old");
        QVERIFY(QDir(dir->path()).mkdir("open"));
        // Others may write in this folder, so the read-only file itself is the only obstacle in
        // the last row.
        QVERIFY(QFile::setPermissions(path("open"),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                          QFileDevice::WriteOther | QFileDevice::ExeOther));
        WriteAll(path("open/ro.tkn"), "old");
        const auto readOnly = QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                              QFileDevice::ReadOther | QFileDevice::ExeOther;
        // Set only now, after the files inside have been written. A non-root process could no
        // longer create them afterwards.
        QVERIFY(QFile::setPermissions(path("locked"), readOnly));
        QVERIFY(QFile::setPermissions(path("open/ro.tkn"),
                                      QFileDevice::ReadOwner | QFileDevice::ReadOther));
        form1->Memo1->setText("new text");
        QString message;
        {
            // A pointer, so that the switch of user can depend on the row. It ends with the block,
            // and the checks run as the original user again.
            std::unique_ptr<TUnprivileged> guard;
            if (unprivileged)
                guard = std::make_unique<TUnprivileged>();
            message = Raised([&] { saveAs(path(target)); });
        }
        QCOMPARE(message, QStringLiteral("Cannot create file ") + path(target));
        QCOMPARE(ReadAll(path("locked/t.tkn")), QByteArray("old"));
        QCOMPARE(ReadAll(path("open/ro.tkn")), QByteArray("old"));
        QCOMPARE(form1->Memo1->text(), std::string("new text"));
        // The owner needs write permission on the folder again, or a non-root process couldn't
        // delete its content when dir goes.
        QFile::setPermissions(path("locked"), readOnly | QFileDevice::WriteOwner);
    }

    // The 200000 bytes of text pass the 4096 byte limit, so creating the file works and writing it
    // fails partway. The limit ends with its block, before the checks.
    void failedWriteKeepsOldDocument()
    {
        WriteAll(path("t.tkn"), "the old document");
        form1->Memo1->setText(std::string(200000, 'x'));
        QString message;
        {
            TFileSizeLimit limit(4096);
            message = Raised([&] { saveAs(path("t.tkn")); });
        }
        QCOMPARE(message, QStringLiteral("Stream write error"));
        QCOMPARE(ReadAll(path("t.tkn")), QByteArray("the old document"));
        // No half-written temporary file is left beside it.
        QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"t.tkn"});
    }

    // No temporary file can be created in the read-only folder, but the document itself may be
    // written, so saving has to succeed by writing into it. The 9 new bytes replace 21 old ones,
    // which also checks that the file is cut to its new length.
    void writableDocumentInReadOnlyFolderIsSavedInPlace()
    {
        QVERIFY(QFile::setPermissions(
            dir->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                             QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                             QFileDevice::ReadOther | QFileDevice::ExeOther));
        QVERIFY(QDir(dir->path()).mkdir("locked"));
        WriteAll(path("locked/t.tkn"), "a longer old document");
        // The unprivileged user keeps root's group: the group's bits count for it.
        const auto everyone = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                              QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                              QFileDevice::ReadOther | QFileDevice::WriteOther;
        QVERIFY(QFile::setPermissions(path("locked/t.tkn"), everyone));
        const auto readOnly = QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                              QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                              QFileDevice::ReadOther | QFileDevice::ExeOther;
        QVERIFY(QFile::setPermissions(path("locked"), readOnly));
        form1->Memo1->setText("new\r\ntext");
        QString message;
        {
            const TUnprivileged guard;
            message = Raised([&] { saveAs(path("locked/t.tkn")); });
        }
        // Comes before the checks, so the temporary folder can be removed even when one of them
        // fails.
        QFile::setPermissions(path("locked"), readOnly | QFileDevice::WriteOwner);
        QCOMPARE(message, QString());
        QCOMPARE(ReadAll(path("locked/t.tkn")), QByteArray("new\r\ntext"));
        QCOMPARE(QDir(path("locked")).entryList(QDir::Files | QDir::Hidden), QStringList{"t.tkn"});
    }

    void killedSavesLeaveNoTemporary()
    {
        // Two documents of equal size, each a single repeated letter: a cut or mixed file differs
        // from both, and 2 MiB gives a kill time to land in the middle of a save.
        const std::string a(2 * 1024 * 1024, 'a');
        const std::string b(2 * 1024 * 1024, 'b');
        WriteAll(path("t.tkn"), QByteArray::fromStdString(a));
        int killsWithLeftover = 0;
        bool alternate = false;
        const auto entries = [this] {
            return QDir(dir->path()).entryList(QDir::Files | QDir::Hidden);
        };
        killDuringSaves(
            40,
            [&] {
                // Alternates the content, starting with b over the a written above, so that a save
                // replaces the document with a different one.
                SaveDocument(path("t.tkn"), alternate ? a : b);
                alternate = !alternate;
            },
            [&] {
                const QByteArray now = ReadAll(path("t.tkn"));
                QVERIFY2(now == QByteArray::fromStdString(a) || now == QByteArray::fromStdString(b),
                         "the document is neither the old nor the new one");
                // Counted before the next save, which is expected to clear the leftover away; the
                // listing after that save must show the document alone.
                if (entries().size() > 1)
                    ++killsWithLeftover;
                form1->Memo1->setText("after the kill");
                saveAs(path("t.tkn"));
                QCOMPARE(entries(), QStringList{"t.tkn"});
                QCOMPARE(ReadAll(path("t.tkn")), QByteArray("after the kill"));
                // Puts a known document back for the next round, as the check above accepts
                // nothing but a or b.
                WriteAll(path("t.tkn"), QByteArray::fromStdString(a));
            });
        qInfo("%d of 40 kills left a temporary that the next save took over", killsWithLeftover);
        // If no kill had left a temporary file, the clean-up by the next save would never have
        // been exercised, and the test would prove nothing about it.
        QVERIFY(killsWithLeftover > 0);
    }

    void newText()
    {
        form1->show();
        // Focus is given only within an active window, so hasFocus() below would fail without this
        // wait.
        QVERIFY(QTest::qWaitForWindowActive(form1.get()));
        form1->Memo1->setEnabled(false);
        form1->Memo1->setText("some text");
        form1->N7Click();
        QVERIFY(form1->Memo1->isEnabled());
        QCOMPARE(form1->Memo1->text(), std::string());
        QVERIFY(form1->Memo1->hasFocus());
    }

    void exitSoundsThenCloses()
    {
        int closes = 0;
        std::size_t tonesAtClose = 0;
        class TCloseSpy : public QObject
        {
        public:
            std::function<void()> FOnClose;
            bool eventFilter(QObject *, QEvent *event) override
            {
                if (event->type() == QEvent::Close)
                    FOnClose();
                return false;
            }
        } spy;
        // Notes how many tones had been played when the close event came: 10, five for each digit,
        // shows that the sound was complete by then. The filter returns false, so the close itself
        // goes ahead.
        spy.FOnClose = [&] {
            ++closes;
            tonesAtClose = services->sound.m_played.size();
        };
        form1->installEventFilter(&spy);
        form1->N9Click();
        // "7" (--...) then "3" (...--), and only then the close.
        QCOMPARE(played(),
                 (QStringList{"90", "90", "30", "30", "30", "30", "30", "30", "90", "90"}));
        QCOMPARE(closes, 1);
        QCOMPARE(tonesAtClose, std::size_t(10));

        services->sound.m_played.clear();
        // "x" is no number, so the sound fails with an error before any close: the counter stays
        // at 1 and the main window stays open.
        Form2->Edit2->setText(QStringLiteral("x"));
        QVERIFY_THROWS_EXCEPTION(platform::Error, form1->N9Click());
        QCOMPARE(closes, 1);
        form1->removeEventFilter(&spy);
    }

    void aboutWindow()
    {
        QCOMPARE(form4->windowTitle(), QStringLiteral("  Для Вас"));
        QCOMPARE(form4->size(), QSize(447, 216));
        QCOMPARE(form4->minimumSize(), form4->maximumSize());
        QVERIFY(!(form4->windowFlags() & Qt::WindowMaximizeButtonHint));
        const QPixmap picture = form4->Image1->pixmap();
        QCOMPARE(picture.size(), QSize(320, 216));
        QCOMPARE(form4->Image1->geometry(), QRect(0, 0, 321, 217));
        QCOMPARE(form4->Shape1->geometry(), QRect(72, 96, 25, 17));
        QCOMPARE(form4->Memo1->geometry(), QRect(328, 24, 113, 65));
        QVERIFY(!form4->Memo1->isEnabled());
        QCOMPARE(form4->Memo1->document()->blockCount(), 4);
        QCOMPARE(form4->BitBtn1->text(), QStringLiteral("OK"));
        QVERIFY(!form4->BitBtn1->icon().isNull());
        QVERIFY(form4->BitBtn1->isDefault());
        QCOMPARE(form4->BitBtn1->geometry(), QRect(352, 136, 75, 25));
    }

    // The box is 25 by 17, so the circle's diameter is 17 and the margins are (25 - 17) / 2 = 4
    // wide. Its middle is at (12, 8), while x = 2 and x = 22 lie in the margins.
    void shapeIsARedCircle()
    {
        const QImage image = form4->Shape1->grab().toImage();
        QCOMPARE(image.size(), QSize(25, 17));
        // Red in the middle; the box's corners and its left and right margins are not painted:
        // the circle takes the box's height and is centred in its width.
        QCOMPARE(image.pixelColor(12, 8), QColor(255, 0, 0));
        for (const QPoint outside : {QPoint(0, 0), QPoint(24, 0), QPoint(0, 16), QPoint(24, 16),
                                     QPoint(2, 8), QPoint(22, 8)})
            QVERIFY(image.pixelColor(outside) != QColor(255, 0, 0) &&
                    image.pixelColor(outside).red() == image.pixelColor(0, 0).red());
        // The outline: dark at the circle's top edge.
        QVERIFY(image.pixelColor(12, 0).red() < 128);
    }

    void aboutClosesWithSignal_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("OK button") << "ok";
        QTest::newRow("Return") << "return";
        QTest::newRow("close button") << "close";
    }
    // N4Click runs the window's modal loop, so the keys and clicks come from a timer queued before
    // it. Escape is tried first and must neither close the window nor sound; then the row's own
    // way of closing follows.
    void aboutClosesWithSignal()
    {
        QFETCH(QString, how);
        guardAgainstHang();
        bool escapeKeptIt = false;
        QTimer::singleShot(0, form4.get(), [&] {
            QTest::keyClick(form4.get(), Qt::Key_Escape);
            escapeKeptIt = form4->isVisible() && services->sound.m_played.empty();
            if (how == "ok")
                form4->BitBtn1->click();
            else if (how == "return")
                QTest::keyClick(form4.get(), Qt::Key_Return);
            else
                form4->close();
        });
        form1->N4Click();
        QVERIFY(escapeKeptIt);
        QVERIFY(!form4->isVisible());
        // "Т" (-) then "У" (..-), once.
        QCOMPARE(played(), (QStringList{"90", "30", "30", "90"}));
    }

    // Moves the window while it is open, closes it and opens it again. The second opening has to
    // show it where it was left rather than at a place computed afresh.
    void aboutKeepsItsPlace()
    {
        guardAgainstHang();
        QPoint shownAt;
        QTimer::singleShot(0, form4.get(), [&] {
            form4->move(form4->pos() + QPoint(40, 30));
            shownAt = form4->pos();
            form4->close();
        });
        form1->N4Click();
        QPoint again;
        QTimer::singleShot(0, form4.get(), [&] {
            again = form4->pos();
            form4->close();
        });
        form1->N4Click();
        QCOMPARE(again, shownAt);
    }

    // The unit length is converted when the closing signal is to sound, and "abc" fails there. The
    // error reaches the caller of N4Click, but the window must be closed by then and nothing
    // played.
    void aboutClosesDespiteBadSetting()
    {
        guardAgainstHang();
        Form2->Edit2->setText(QStringLiteral("abc"));
        QTimer::singleShot(0, form4.get(), [&] { form4->BitBtn1->click(); });
        QString message = Raised([&] { form1->N4Click(); });
        QCOMPARE(message, QStringLiteral("'abc' is not a valid integer value"));
        QVERIFY(!form4->isVisible());
        QVERIFY(services->sound.m_played.empty());
        // The next opening closes normally again.
        Form2->Edit2->setText(QStringLiteral("30"));
        QTimer::singleShot(0, form4.get(), [&] { form4->BitBtn1->click(); });
        form1->N4Click();
        // The usual signal of four tones, as in aboutClosesWithSignal: the earlier error has left
        // nothing behind that would block or double it.
        QCOMPARE(played().size(), 4);
    }
};

QTEST_MAIN(DocumentsTests)
#include "DocumentsTests.moc"
