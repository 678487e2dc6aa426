/*
 * Turns a text list of words or abbreviations into checked entries ready to send, and keeps the
 * outcome for each file. Generator::list() is the way in: on the first request for a file it calls
 * readList(), which decodes the bytes line by line and hands the lines that carry an entry to a
 * Checker. The first bad line throws ListError, so a list is taken whole or not at all. The
 * entries, or the text of the error, then stay in the Lists object and later requests don't go
 * back to the disk.
 */
#include "training/material/ListFiles.h"

#include "keying/SymvolTable.h"
#include "platform/Codec1251.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

namespace training::material {

namespace {

constexpr int ShortestWord = 2; // letters
constexpr int LongestWord = 8;  // letters
constexpr int LongestCode = 8;  // signs of an abbreviation

// A tab between quotes would look like a blank in the message, so it is named in words.
QString shownChar(QChar ch)
{
    return ch == QLatin1Char('\t') ? QStringLiteral("табуляция") : QStringLiteral("«%1»").arg(ch);
}

// A line's text in a message: its start only, when it is long (a paragraph pasted as one line).
QString quoted(const QString &text)
{
    // A text of 41 characters or more is cut to its first 40; a blank left at the cut is trimmed
    // before the ellipsis is added.
    constexpr qsizetype Shown = 40;
    return QStringLiteral("«%1»").arg(
        text.size() <= Shown ? text : text.left(Shown).trimmed() + QChar(0x2026));
}

// А to я run without a gap in Unicode, but Ё and ё lie outside that range and need tests of their
// own.
bool isRussianLetter(QChar ch)
{
    return (ch >= QChar(0x0410) && ch <= QChar(0x044F)) || ch == QChar(0x0401) ||
           ch == QChar(0x0451);
}

bool isLatinLetter(QChar ch)
{
    return (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z')) ||
           (ch >= QLatin1Char('a') && ch <= QLatin1Char('z'));
}

class Checker
{
public:
    Checker(const QString &path, ListFile file) : m_path(path), m_file(file) {}

    [[noreturn]] void fail(const QString &why) const
    {
        throw ListError(QStringLiteral("Файл «%1»: %2")
                            .arg(QDir::toNativeSeparators(m_path), why)
                            .toStdString());
    }
    [[noreturn]] void failAt(int line, const QString &why) const
    {
        fail(QStringLiteral("строка %1: %2").arg(QString::number(line), why));
    }

    // The text in capitals as sent (Ё as Е); fails on a sign the program doesn't send.
    std::string sendable(int line, const QString &text) const
    {
        // Capitals come first, so replacing the capital Ё below covers a small ё as well.
        QString upper = text.toUpper();
        upper.replace(QChar(0x0401), QChar(0x0415));
        // The blank is tested ahead of the symbol table's answer, so that it gets its own message
        // with the whole text quoted.
        for (const QChar ch : upper) {
            const char byte = platform::toWindows1251Char(ch);
            if (ch.isSpace())
                failAt(line, QStringLiteral("пробел внутри %1").arg(quoted(text)));
            if (CharSymvol(byte) == 0)
                failAt(line, QStringLiteral("знак %1 программа не передаёт").arg(shownChar(ch)));
        }
        return platform::toWindows1251(upper);
    }

    Entry word(int line, const QString &text) const
    {
        const bool russian = m_file == ListFile::RussianWords;
        const std::string group = sendable(line, text);
        for (const QChar ch : text) {
            if (!(russian ? isRussianLetter(ch) : isLatinLetter(ch)))
                failAt(line, QStringLiteral("%1 — не буква %2 алфавита")
                                 .arg(shownChar(ch), russian ? QStringLiteral("русского")
                                                             : QStringLiteral("латинского")));
        }
        // Each character has passed as a letter by now, so the size is the number of letters. Both
        // limits are themselves allowed.
        if (text.size() < ShortestWord || text.size() > LongestWord)
            failAt(line, QStringLiteral("в слове %1 букв: %2, а нужно от %3 до %4")
                             .arg(quoted(text), QString::number(text.size()),
                                  QString::number(ShortestWord), QString::number(LongestWord)));
        return Entry{group, {}, russian};
    }

    Entry abbreviation(int line, const QString &text) const
    {
        // Only the first tab divides the line; a later one stays in the meaning.
        const qsizetype tab = text.indexOf(QLatin1Char('\t'));
        if (tab < 0)
            failAt(line, QStringLiteral("нет табуляции между сокращением и его значением"));
        const QString code = text.left(tab).trimmed();
        const QString meaning = text.mid(tab + 1).trimmed();
        if (code.isEmpty())
            failAt(line, QStringLiteral("нет сокращения перед табуляцией"));
        if (meaning.isEmpty())
            failAt(line, QStringLiteral("у сокращения %1 нет значения").arg(quoted(code)));
        if (code.size() > LongestCode)
            failAt(line, QStringLiteral("сокращение %1 длиннее %2 знаков")
                             .arg(quoted(code), QString::number(LongestCode)));
        // A blank inside the code fails in sendable(), while the meaning may have blanks and keeps
        // its case.
        Entry entry{sendable(line, code), meaning.toStdString(), false};
        // One Cyrillic letter is enough to set the flag; Latin letters, digits and signs leave it
        // as it is.
        for (const QChar ch : code)
            entry.cyrillic = entry.cyrillic || isRussianLetter(ch);
        return entry;
    }

private:
    QString m_path;
    ListFile m_file;
};

} // namespace

const char *listFileName(ListFile file)
{
    switch (file) {
    case ListFile::RussianWords:
        return "words-ru.txt";
    case ListFile::EnglishWords:
        return "words-en.txt";
    case ListFile::Abbreviations:
        return "abbreviations.txt";
    }
    return "";
}

std::vector<Entry> readList(const QString &path, ListFile file)
{
    const Checker checker(path, file);
    QFile in(path);
    if (!in.exists())
        checker.fail(QStringLiteral("файла нет"));
    if (!in.open(QIODevice::ReadOnly))
        checker.fail(QStringLiteral("не открывается (%1)").arg(in.errorString()));
    const QByteArray bytes = in.readAll();

    std::vector<Entry> entries;
    // Stateless: a sequence cut short at the end of a line is an error of that line.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    int number = 0;
    // Blank and comment lines are counted too, so the number in a message is the one an editor
    // shows. A "\r" before the "\n" is removed by the trimming further on.
    for (const QByteArray &raw : bytes.split('\n')) {
        ++number;
        const QString line = decoder.decode(raw);
        if (decoder.hasError())
            checker.failAt(number, QStringLiteral("не в кодировке UTF-8"));
        // An abbreviation's line keeps its outer tabs: "\tmeaning" must reach abbreviation() whole
        // to be reported as a missing code and not as a missing tab.
        const QString text = file == ListFile::Abbreviations ? line : line.trimmed();
        if (text.trimmed().isEmpty() || text.trimmed().startsWith(QLatin1Char('#')))
            continue;
        entries.push_back(file == ListFile::Abbreviations ? checker.abbreviation(number, text)
                                                          : checker.word(number, text));
    }
    if (entries.empty())
        checker.fail(file == ListFile::Abbreviations
                         ? QStringLiteral("в нём нет ни одного сокращения")
                         : QStringLiteral("в нём нет ни одного слова"));
    return entries;
}

// The reference stays good while the Lists object lives, since a file's entries are filled once
// and not changed afterwards.
const std::vector<Entry> &Generator::list(const Lists &lists, ListFile file)
{
    if (!lists.m_loaded)
        lists.m_loaded = std::make_unique<Lists::Loaded>();
    // The enumerator's value is the index, so ListFile must count from 0 and the array needs a
    // place for each value.
    Lists::Loaded::File &loaded = lists.m_loaded->files[std::size_t(file)];
    if (!loaded.read) {
        // Set before the reading, so a file that failed isn't tried again: a corrected file is
        // seen only through a new Lists object.
        loaded.read = true;
        try {
            loaded.entries = readList(
                QDir(lists.folder()).filePath(QString::fromLatin1(listFileName(file))), file);
        } catch (const ListError &error) {
            loaded.error = error.what();
        }
    }
    if (!loaded.error.empty())
        throw ListError(loaded.error);
    return loaded.entries;
}

} // namespace training::material
