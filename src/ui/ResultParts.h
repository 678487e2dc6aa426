#pragma once

// What the result windows of the copy check and of sending practice share: the drawing of a
// check's alignment (the groups side by side, each sign marked in colour and with a sign of its
// own: ✓ right, ✗ wrong, – missed, + extra), the score line above it, and their common controls.

#include "training/CopyCheck.h"

#include <QString>

class QHBoxLayout;
class QLabel;
class QTextBrowser;
class QWidget;

namespace ui {

// The result windows' common parts: the score in large bold type, the view of the groups
// (rows stay rows; it scrolls sideways), and the red note about the record, hidden while empty.
QLabel *newScoreLabel(QWidget *parent);
QTextBrowser *newGroupsView(QWidget *parent);
QLabel *newRecordNote(QWidget *parent);
// The row of the window's "Закрыть" button, on the right; Escape closes the window too.
QHBoxLayout *newCloseRow(QWidget *window);

// The mark of a sign as the windows write it.
QString markOf(training::Mark mark);
// The line that explains the marks.
QString marksLegend();
// "Верно 5 знаков из 6: 83 %".
QString scoreText(const training::CopyResult &result);
// One row per group (its number, the signs sent, the signs copied and the marks, each place in
// a column of its own) as HTML for a text browser; sentTitle and copiedTitle head the columns.
QString alignmentHtml(const training::CopyResult &result, const QString &sentTitle,
                      const QString &copiedTitle);

} // namespace ui
