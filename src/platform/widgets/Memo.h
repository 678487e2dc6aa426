#pragma once

#include <QPlainTextEdit>

#include <string>
#include <string_view>

namespace platform {

// The multi-line editor as the program sees it: a Windows-1251 text whose line breaks are CR LF,
// so lengths and positions count CR and LF. Qt keeps "\n" inside; this class converts.
// The converted text is cached and rebuilt only after the document changed, so reading a
// character or the length costs nothing extra per call.
//
// Appended text reaches the document when the widget next handles an event (a paint, a key)
// or the event loop runs, and before any other change of the text: laying out a long line
// again for every sign appended to it would cost as much as the line. Reading the text through
// this class always includes what was appended.
class Memo : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit Memo(QWidget *parent = nullptr);

    std::string text() const;               // Windows-1251, CR LF
    void setText(std::string_view text);    // Windows-1251; CR LF, lone CR and lone LF all break
    void appendText(std::string_view text); // same as setText(text() + text), without rewriting
    void clearText();
    int length() const; // characters of text()
    // The character at 1-based position pos, or none (-1) beyond the text.
    int charAt(int pos) const;

protected:
    bool event(QEvent *e) override;
    bool viewportEvent(QEvent *e) override;

private:
    void rebuildCache() const;
    void flushAppended();
    QString m_appendedQt;   // appended text not yet in the document, in Qt's form
    std::string m_appended; // the same in Windows-1251 with CR LF
    bool m_flushPosted = false;
    mutable std::string m_cache;
    mutable bool m_cacheValid = false;
};

} // namespace platform
