#pragma once

#include <QPlainTextEdit>

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The multi-line editor as the program sees it: a Windows-1251 text whose line breaks are CR LF,
// so lengths and positions count CR and LF. Qt keeps "\n" inside; this class converts.
// The converted text is cached and rebuilt only after the document changed, so reading a
// character or the length costs nothing extra per call.
//
// A line longer than SoftLineLength characters that setText() brings in is held in pieces of
// about that length, each piece a block of Qt's document marked as continuing the one before:
// Qt lays out a whole block at once, so a document on one long line would otherwise cost
// seconds and many times its size to show. The pieces break where the line would wrap anyway
// (after a blank, where there is one near), and text(), the positions and a copy to the
// clipboard see the line whole; Backspace and Delete step over a piece's break. In a large text,
// short lines share a block the same way, each ended by a line separator instead of a block break,
// so the document holds few blocks.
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
    // Replaces the whole text as one step that undo takes back; undoText() then brings the
    // replaced text back as it stood, long lines and all.
    void replaceUndoably(std::string_view text);
    // Ctrl+Z: takes back the last step, a replacement's included.
    void undoText();
    int length() const; // characters of text()
    // The character at 1-based position pos, or none (-1) beyond the text.
    int charAt(int pos) const;

    static constexpr int SoftLineLength = 4096; // characters
    // The block state that marks a block continuing the line of the block before it.
    static constexpr int ContinuesLine = 0x4C6E; // "Ln"

    // What a copy of the selection puts on the clipboard.
    QMimeData *createMimeDataFromSelectionForTesting() const
    {
        return createMimeDataFromSelection();
    }

protected:
    bool event(QEvent *e) override;
    bool viewportEvent(QEvent *e) override;
    QMimeData *createMimeDataFromSelection() const override;
    // Backspace at the start of a piece and Delete at the end of one act on the character
    // beyond the piece's break, as they would inside an unbroken line.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void rebuildCache() const;
    void flushAppended();
    // The text between two document positions, the line pieces joined again.
    QString plainBetween(int start, int end) const;
    bool m_hasPieces = false; // some block may continue the line of the one before
    QString m_appendedQt;     // appended text not yet in the document, in Qt's form
    std::string m_appended;   // the same in Windows-1251 with CR LF
    bool m_flushPosted = false;
    bool m_ownChange = false;              // the document's next change is flushAppended()'s own
    std::optional<std::string> m_replaced; // what the last replaceUndoably() took away
    int m_replacedSteps = 0;               // the undo steps right after it
    mutable std::string m_cache;
    mutable bool m_cacheValid = false;
};

} // namespace platform
