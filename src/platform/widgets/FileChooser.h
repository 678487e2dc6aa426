#pragma once

#include <QString>
#include <QStringList>

#include <deque>
#include <optional>
#include <vector>

class QWidget;

namespace platform {

enum class FileDialogKind
{
    Open,
    Save
};

// What a file dialog is asked to show.
struct FileDialogRequest
{
    FileDialogKind kind = FileDialogKind::Open;
    QStringList nameFilters; // Qt name filters, "Description (*.ext)"; the first is selected
    QString fileName;        // offered in the name field; empty for none
    // A save dialog adds the selected filter's extension to a name typed without one.
    bool suffixFromFilter = false;
};

// The standard open and save dialogs. Tests replace the real one with a scripted double, so no
// dialog ever shows in a test.
class FileChooser
{
public:
    virtual ~FileChooser() = default;
    // The chosen path, or nothing when the user cancelled.
    virtual std::optional<QString> choose(QWidget *parent, const FileDialogRequest &request) = 0;
};

// QFileDialog: for a name offered without a folder of its own it starts in the user's documents
// folder (or, where there is none, the home folder); system default title, resizable, no
// read-only box, no default extension, no question before an existing file is replaced, and an
// open dialog that takes a typed name whether or not such a file exists.
class DialogFileChooser : public FileChooser
{
public:
    std::optional<QString> choose(QWidget *parent, const FileDialogRequest &request) override;
};

// Answers with scripted replies in order (nothing left: cancel) and keeps every request.
class ScriptedFileChooser : public FileChooser
{
public:
    std::optional<QString> choose(QWidget *parent, const FileDialogRequest &request) override;

    void answer(const QString &path) { m_answers.push_back({true, path}); }
    void cancel() { m_answers.push_back({false, QString()}); }

    std::vector<FileDialogRequest> m_requests;

private:
    struct Answer
    {
        bool chosen = false;
        QString path;
    };
    std::deque<Answer> m_answers;
};

// The chooser in use: the real dialogs unless a ScopedFileChooser has put another in place.
FileChooser &fileChooser();

// Installs a chooser for its own lifetime and puts the previous one back afterwards.
class ScopedFileChooser
{
public:
    explicit ScopedFileChooser(FileChooser &chooser);
    ~ScopedFileChooser();
    ScopedFileChooser(const ScopedFileChooser &) = delete;
    ScopedFileChooser &operator=(const ScopedFileChooser &) = delete;

private:
    FileChooser *m_previous = nullptr;
};

// A dialog component as the windows hold it: its filter in the pipe-separated form
// "description|pattern|description|pattern" and the file name chosen last, offered again the
// next time it is shown.
class FileDialog
{
public:
    FileDialog(FileDialogKind kind, const QString &filter, const QString &fileName = {});

    // Shows the dialog; true when a file was chosen, which fileName() then holds.
    bool execute(QWidget *parent);

    QString fileName() const { return m_fileName; }
    void setFileName(const QString &fileName) { m_fileName = fileName; }
    void setSuffixFromFilter(bool on) { m_suffixFromFilter = on; }
    const QStringList &nameFilters() const { return m_nameFilters; }

    // "a|*.x|b|*.*" gives {"a (*.x)", "b (*.*)"}; a description that already ends with its
    // patterns in parentheses is kept as it is.
    static QStringList nameFiltersOf(const QString &filter);

private:
    FileDialogKind m_kind;
    QStringList m_nameFilters;
    QString m_fileName;
    bool m_suffixFromFilter = false;
};

} // namespace platform
