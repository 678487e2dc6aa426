// Text documents: open, save as, new, and the farewell signal on exit.

#include "ui/Documents.h"
#include "platform/Error.h"
#include "platform/FileReplacement.h"
#include "ui/Unit1.h"

#include <QFile>
#include <QFileInfo>

#include <array>
#include <string>
#include <string_view>

namespace {

std::string Utf8(const QString &text)
{
    return text.toUtf8().toStdString();
}

// The text of a document: Windows-1251, line breaks made CR LF, cut at the first zero byte.
// Throws platform::Error "Cannot open file <name>" or "Text exceeds memo capacity".
std::string LoadDocument(const QString &FileName)
{
    QFile file(FileName);
    if (QFileInfo(FileName).isDir() || !file.open(QIODevice::ReadOnly))
        throw platform::Error("Cannot open file " + Utf8(FileName));
    // The text ends at the first zero byte; every lone CR and lone LF becomes CR LF.
    std::string text;
    bool afterCr = false;
    std::array<char, 64 * 1024> buffer{};
    for (;;) {
        const qint64 got = file.read(buffer.data(), qint64(buffer.size()));
        if (got < 0)
            throw platform::Error("Cannot open file " + Utf8(FileName));
        if (got == 0)
            break;
        bool ended = false;
        for (qint64 i = 0; i < got; ++i) {
            const char c = buffer[std::size_t(i)];
            if (c == '\0') {
                ended = true;
                break;
            }
            if (c == '\n') {
                if (!afterCr)
                    text.push_back('\r');
                text.push_back('\n');
            } else {
                if (afterCr)
                    text.push_back('\n');
                if (c == '\r') {
                    text.push_back('\r');
                } else {
                    text.push_back(c);
                }
            }
            afterCr = c == '\r';
            if (text.size() > MemoCapacity)
                throw platform::Error("Text exceeds memo capacity");
        }
        if (ended)
            break;
    }
    if (afterCr)
        text.push_back('\n');
    if (text.size() > MemoCapacity)
        throw platform::Error("Text exceeds memo capacity");
    return text;
}

} // namespace

void SaveDocument(const QString &FileName, std::string_view Text)
{
    // The text goes into a temporary file beside the target, which replaces the target only
    // once every byte is written: a failed save leaves the old document as it was. In a
    // read-only folder a writable document is written in place.
    platform::FileReplacement file(
        QFile::encodeName(QFileInfo(FileName).absoluteFilePath()).toStdString());
    if (QFileInfo(FileName).isDir() || !file.open())
        throw platform::Error("Cannot create file " + Utf8(FileName));
    switch (file.commit(Text)) {
    case platform::FileReplacement::Failure::None:
        return;
    case platform::FileReplacement::Failure::Rename:
        throw platform::Error("Cannot create file " + Utf8(FileName));
    case platform::FileReplacement::Failure::Write:
        break;
    }
    throw platform::Error("Stream write error");
}

void TForm1::N5Click()
{
    if (!OpenDialog1.execute(this))
        return;
    Memo1->clearText();
    Memo1->document()->setModified(false);
    const std::string text = LoadDocument(OpenDialog1.fileName());
    Memo1->setText(text);
    Memo1->document()->setModified(false);
}

void TForm1::N6Click()
{
    if (!SaveDialog1.execute(this))
        return;
    SaveDocument(SaveDialog1.fileName(), Memo1->text());
}

void TForm1::N7Click()
{
    Memo1->setEnabled(true);
    Memo1->clearText();
    Memo1->setFocus();
}

void TForm1::N9Click()
{
    PlaySymvol_1("7");
    PlaySymvol_1("3");
    close();
}
