#include "platform/widgets/Memo.h"

#include "platform/Codec1251.h"

#include <QKeyEvent>
#include <QMetaObject>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace platform {

namespace {

const std::array<QChar, 256> &decodeTable()
{
    static const std::array<QChar, 256> table = [] {
        std::array<QChar, 256> t{};
        for (int b = 0; b < 256; ++b)
            t[std::size_t(b)] = fromWindows1251Char(static_cast<char>(b));
        return t;
    }();
    return table;
}

// Windows-1251 text with CR LF, lone CR or lone LF breaks to Qt's text with "\n" breaks. With
// pieces, a line longer than Memo::SoftLineLength is broken into pieces too, and the numbers of
// the lines (blocks) that continue a piece before them are noted.
QString toQtText(std::string_view text, std::vector<int> *pieces = nullptr)
{
    const std::array<QChar, 256> &table = decodeTable();
    QString out;
    // A piece is at least SoftLineLength - 256 characters long: room for its breaks.
    constexpr std::size_t ShortestPiece = std::size_t(Memo::SoftLineLength) - 256;
    out.resize(qsizetype(text.size() + (pieces ? text.size() / ShortestPiece + 1 : 0)));
    QChar *o = out.data();
    int block = 0;
    const QChar *blockStart = o;
    // Grouping lines pays off for large texts only; small ones keep a block per line.
    const bool group = text.size() > std::size_t(16 * Memo::SoftLineLength);
    for (std::size_t i = 0; i < text.size();) {
        // One line: up to its break.
        std::size_t end = i;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n')
            ++end;
        std::size_t lineStart = i;
        while (pieces && end - lineStart > std::size_t(Memo::SoftLineLength)) {
            // Break after the last blank of the piece's end, or at its length.
            std::size_t cut = lineStart + std::size_t(Memo::SoftLineLength);
            for (std::size_t j = cut; j > lineStart + ShortestPiece; --j) {
                if (text[j - 1] == ' ') {
                    cut = j;
                    break;
                }
            }
            for (std::size_t j = lineStart; j < cut; ++j)
                *o++ = table[static_cast<unsigned char>(text[j])];
            *o++ = QLatin1Char('\n');
            ++block;
            blockStart = o;
            pieces->push_back(block);
            lineStart = cut;
        }
        for (std::size_t j = lineStart; j < end; ++j)
            *o++ = table[static_cast<unsigned char>(text[j])];
        i = end;
        if (i < text.size()) {
            i += text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
            // Short lines share a block, up to a piece's length, each ended by a line
            // separator: the editor breaks the line there just the same.
            std::size_t next = i;
            while (next < text.size() && text[next] != '\r' && text[next] != '\n')
                ++next;
            const auto used = std::size_t(o - blockStart);
            if (pieces && group && used + (next - i) < std::size_t(Memo::SoftLineLength)) {
                *o++ = QChar(QChar::LineSeparator);
            } else {
                *o++ = QLatin1Char('\n');
                ++block;
                blockStart = o;
            }
        }
    }
    out.truncate(o - out.constData());
    return out;
}

} // namespace

Memo::Memo(QWidget *parent) : QPlainTextEdit(parent)
{
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Every change of the text, by the program or by typing, makes the cache stale.
    // The one change that flushAppended() makes itself leaves the cache as that made it.
    connect(document(), &QTextDocument::contentsChanged, this, [this] {
        if (std::exchange(m_ownChange, false))
            return;
        m_cacheValid = false;
    });
}

std::string Memo::text() const
{
    rebuildCache();
    return m_cache + m_appended;
}

void Memo::setText(std::string_view text)
{
    m_replaced.reset();
    m_appendedQt.clear();
    m_appended.clear();
    std::vector<int> pieces;
    setPlainText(toQtText(text, &pieces));
    m_hasPieces = !pieces.empty();
    for (const int number : pieces)
        document()->findBlockByNumber(number).setUserState(ContinuesLine);
}

void Memo::appendText(std::string_view text)
{
    if (text.empty())
        return;
    const QString qt = toQtText(text);
    m_appendedQt += qt;
    for (const char c : toWindows1251(qt)) {
        if (c == '\n')
            m_appended.push_back('\r');
        m_appended.push_back(c);
    }
    if (!m_flushPosted) {
        m_flushPosted = true;
        QMetaObject::invokeMethod(this, &Memo::flushAppended, Qt::QueuedConnection);
    }
}

void Memo::flushAppended()
{
    m_flushPosted = false;
    if (m_appendedQt.isEmpty())
        return;
    rebuildCache();
    const QString appendedQt = std::move(m_appendedQt);
    m_appendedQt.clear();
    // The cache holds the text with the appended part already, so that whoever reads the text
    // while the document tells of its change (a textChanged handler) reads it once.
    m_cache += m_appended;
    m_appended.clear();
    m_cacheValid = true;
    m_ownChange = true;
    QTextCursor cursor(document());
    // Inside an edit block the cursor doesn't lay the line out to learn its own x.
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(appendedQt);
    cursor.endEditBlock();
    m_ownChange = false;
}

bool Memo::event(QEvent *e)
{
    flushAppended();
    return QPlainTextEdit::event(e);
}

bool Memo::viewportEvent(QEvent *e)
{
    flushAppended();
    return QPlainTextEdit::viewportEvent(e);
}

void Memo::replaceUndoably(std::string_view text)
{
    flushAppended();
    std::string replaced = this->text();
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.insertText(toQtText(text));
    cursor.endEditBlock();
    m_hasPieces = false;
    m_replaced = std::move(replaced);
    m_replacedSteps = document()->availableUndoSteps();
}

void Memo::undoText()
{
    flushAppended();
    // The document's own undo would bring the text back, but not where a long line was held
    // in pieces: the replaced text is put back whole instead.
    if (m_replaced && document()->availableUndoSteps() == m_replacedSteps) {
        const std::string replaced = std::move(*m_replaced);
        setText(replaced);
        return;
    }
    undo();
}

void Memo::clearText()
{
    m_replaced.reset();
    m_appendedQt.clear();
    m_appended.clear();
    clear();
    m_hasPieces = false;
}

int Memo::length() const
{
    rebuildCache();
    return int(m_cache.size() + m_appended.size());
}

int Memo::charAt(int pos) const
{
    rebuildCache();
    if (pos < 1 || std::size_t(pos) > m_cache.size() + m_appended.size())
        return -1;
    const std::size_t i = std::size_t(pos) - 1;
    return static_cast<unsigned char>(i < m_cache.size() ? m_cache[i]
                                                         : m_appended[i - m_cache.size()]);
}

void Memo::rebuildCache() const
{
    if (m_cacheValid)
        return;
    // The raw text keeps non-breaking spaces, which toPlainText() would turn into blanks.
    QString raw =
        m_hasPieces ? plainBetween(0, document()->characterCount() - 1) : document()->toRawText();
    raw.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    raw.replace(QChar::LineSeparator, QLatin1Char('\n'));
    const std::string plain = toWindows1251(raw);
    m_cache.clear();
    m_cache.reserve(plain.size() + std::size_t(document()->blockCount()));
    for (const char c : plain) {
        if (c == '\n')
            m_cache.push_back('\r');
        m_cache.push_back(c);
    }
    m_cacheValid = true;
}

QString Memo::plainBetween(int start, int end) const
{
    QString text;
    for (QTextBlock block = document()->findBlock(start);
         block.isValid() && block.position() <= end; block = block.next()) {
        const int from = std::max(start, block.position()) - block.position();
        const int to = std::min(end, block.position() + block.length() - 1) - block.position();
        if (block.position() > start && block.userState() != ContinuesLine)
            text += QLatin1Char('\n');
        if (to > from)
            text += QStringView(block.text()).mid(from, to - from);
    }
    return text;
}

void Memo::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Undo) && !isReadOnly()) {
        undoText();
        event->accept();
        return;
    }
    QTextCursor cursor = textCursor();
    if (m_hasPieces && !cursor.hasSelection() && event->modifiers() == Qt::NoModifier &&
        !isReadOnly()) {
        const QTextBlock block = cursor.block();
        const bool atPieceStart =
            cursor.position() == block.position() && block.userState() == ContinuesLine;
        const bool atPieceEnd = cursor.atBlockEnd() && block.next().isValid() &&
                                block.next().userState() == ContinuesLine;
        if (event->key() == Qt::Key_Backspace && atPieceStart && block.position() > 1) {
            cursor.movePosition(QTextCursor::PreviousCharacter);
            cursor.deletePreviousChar();
            setTextCursor(cursor);
            event->accept();
            return;
        }
        if (event->key() == Qt::Key_Delete && atPieceEnd && block.next().length() > 1) {
            cursor.movePosition(QTextCursor::NextCharacter);
            cursor.deleteChar();
            setTextCursor(cursor);
            event->accept();
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

QMimeData *Memo::createMimeDataFromSelection() const
{
    const QTextCursor cursor = textCursor();
    if (!m_hasPieces || !cursor.hasSelection())
        return QPlainTextEdit::createMimeDataFromSelection();
    QString text = plainBetween(cursor.selectionStart(), cursor.selectionEnd());
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    auto *data = new QMimeData;
    data->setText(text);
    return data;
}

} // namespace platform
