#pragma once

#include <QPlainTextEdit>

#include <string>
#include <string_view>

namespace platform {

// The multi-line editor as the program sees it: a Windows-1251 text whose line breaks are CR LF,
// so lengths and positions count CR and LF. Qt keeps "\n" inside; this class converts.
// The converted text is cached and rebuilt only after the document changed, so reading a
// character or the length costs nothing extra per call.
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

private:
    void rebuildCache() const;
    mutable std::string m_cache;
    mutable bool m_cacheValid = false;
};

} // namespace platform
