#include "platform/widgets/Memo.h"

#include "platform/Codec1251.h"

#include <QMetaObject>
#include <QTextCursor>
#include <QTextDocument>

namespace platform {

namespace {

// Windows-1251 text with CR LF, lone CR or lone LF breaks to Qt's text with "\n" breaks.
QString toQtText(std::string_view text)
{
    std::string unified;
    unified.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            unified.push_back('\n');
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            unified.push_back(c);
        }
    }
    return fromWindows1251(unified);
}

} // namespace

Memo::Memo(QWidget *parent) : QPlainTextEdit(parent)
{
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Every change of the text, by the program or by typing, makes the cache stale.
    connect(document(), &QTextDocument::contentsChanged, this, [this] { m_cacheValid = false; });
}

std::string Memo::text() const
{
    rebuildCache();
    return m_cache + m_appended;
}

void Memo::setText(std::string_view text)
{
    m_appendedQt.clear();
    m_appended.clear();
    setPlainText(toQtText(text));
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
    const std::string appended = std::move(m_appended);
    const QString appendedQt = std::move(m_appendedQt);
    m_appended.clear();
    m_appendedQt.clear();
    QTextCursor cursor(document());
    // Inside an edit block the cursor doesn't lay the line out to learn its own x.
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(appendedQt);
    cursor.endEditBlock();
    // The document now holds what the cache and the appended text held.
    m_cache += appended;
    m_cacheValid = true;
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

void Memo::clearText()
{
    m_appendedQt.clear();
    m_appended.clear();
    clear();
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
    QString raw = document()->toRawText();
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

} // namespace platform
