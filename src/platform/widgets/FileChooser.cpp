/*
 * Asks for file names through one replaceable chooser. FileDialog turns its pipe-separated filter
 * into Qt's form, sends a request to whichever chooser is current, and keeps the answer as the
 * name to offer next. The current chooser is a single pointer shared by the process: null means
 * the real dialogs, and ScopedFileChooser swaps it for a while.
 */
#include "platform/widgets/FileChooser.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace platform {

namespace {

DialogFileChooser &systemChooser()
{
    static DialogFileChooser chooser;
    return chooser;
}

// Returns a reference to the pointer itself, so that the scoped installer can assign through it.
FileChooser *&currentChooser()
{
    static FileChooser *chooser = nullptr;
    return chooser;
}

// The folder a dialog starts in for the name it offers: the user's documents folder (or, where
// there is none, the home folder) when the name has no folder of its own; empty when it has one.
QString startFolderFor(const QString &fileName)
{
    if (fileName.contains(QLatin1Char('/')))
        return QString();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

} // namespace

std::optional<QString> DialogFileChooser::choose(QWidget *parent, const FileDialogRequest &request)
{
    QFileDialog dialog(parent);
    dialog.setOption(QFileDialog::ReadOnly, false);
    dialog.setNameFilters(request.nameFilters);
    if (!request.nameFilters.isEmpty())
        dialog.selectNameFilter(request.nameFilters.first());
    dialog.setDefaultSuffix(QString());
    // A typed name is taken as it is, existing or not, in both dialogs.
    dialog.setFileMode(QFileDialog::AnyFile);
    if (request.kind == FileDialogKind::Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
    }
    // Set before selectFile() below, so that a bare name is offered in this folder; a name such as
    // "a/b.txt" brings its own.
    if (const QString folder = startFolderFor(request.fileName); !folder.isEmpty())
        dialog.setDirectory(folder);
    if (request.suffixFromFilter) {
        // "Description (*.ext ...)": the first pattern's extension.
        const auto suffixOf = [](const QString &filter) {
            // For "Text (*.txt *.log)" star is 6 and end is 11, so the 3 characters from 8 on give
            // "txt". A filter without "*." gives no suffix.
            const qsizetype star = filter.indexOf(QLatin1String("*."));
            if (star < 0)
                return QString();
            const qsizetype end = filter.indexOf(QRegularExpression(QStringLiteral("[ );]")), star);
            return filter.mid(star + 2, end < 0 ? -1 : end - star - 2);
        };
        dialog.setDefaultSuffix(suffixOf(dialog.selectedNameFilter()));
        // The signal reports only later changes of the filter, which is why the suffix of the
        // preselected one is set directly above.
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                         [&dialog, suffixOf](const QString &filter) {
                             dialog.setDefaultSuffix(suffixOf(filter));
                         });
    }
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty() || files.first().isEmpty())
        return std::nullopt;
    return files.first();
}

std::optional<QString> ScriptedFileChooser::choose(QWidget *, const FileDialogRequest &request)
{
    m_requests.push_back(request);
    if (m_answers.empty())
        return std::nullopt;
    // Copied, because pop_front() destroys the element.
    const Answer reply = m_answers.front();
    m_answers.pop_front();
    if (!reply.chosen)
        return std::nullopt;
    return reply.path;
}

FileChooser &fileChooser()
{
    FileChooser *chooser = currentChooser();
    return chooser ? *chooser : systemChooser();
}

// Only the address is kept, so the chooser must outlive this object. Nested scopes must end in
// reverse order, or a pointer to an ended scope's chooser could be put back.
ScopedFileChooser::ScopedFileChooser(FileChooser &chooser) : m_previous(currentChooser())
{
    currentChooser() = &chooser;
}

ScopedFileChooser::~ScopedFileChooser()
{
    currentChooser() = m_previous;
}

FileDialog::FileDialog(FileDialogKind kind, const QString &filter, const QString &fileName)
    : m_kind(kind), m_nameFilters(nameFiltersOf(filter)), m_fileName(fileName)
{}

bool FileDialog::execute(QWidget *parent)
{
    // A cancelled dialog leaves m_fileName as it was, so the earlier name is offered again.
    const std::optional<QString> chosen = fileChooser().choose(
        parent, FileDialogRequest{m_kind, m_nameFilters, m_fileName, m_suffixFromFilter});
    if (!chosen)
        return false;
    m_fileName = *chosen;
    return true;
}

QStringList FileDialog::nameFiltersOf(const QString &filter)
{
    QStringList filters;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Takes the parts in pairs and drops a last description without a pattern: "a|*.x;*.y|b" gives
    // only "a (*.x *.y)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString &description = parts[i];
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        const QString shown = QLatin1Char('(') + patterns + QLatin1Char(')');
        if (description.endsWith(shown))
            filters << description;
        else
            filters << description + QLatin1Char(' ') + shown;
    }
    return filters;
}

} // namespace platform
