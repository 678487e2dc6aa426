/*
 * Builds the widgets and text that result windows have in common. The factories return configured
 * widgets that the calling window places in its layout and fills later. The formatting functions
 * turn a finished copy check into a score line and an HTML table, and both the table and the
 * legend take their symbols from markOf(), so they agree. Nothing is kept between calls.
 */
#include "ui/ResultParts.h"

#include "training/Words.h"
#include "ui/Fonts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QShortcut>
#include <QTextBrowser>

namespace ui {

namespace {

// A zero code means that nothing stands at this place, and gives an empty string. Other signs are
// escaped, since the result goes straight into HTML, where a "<" or "&" would be read as markup.
QString text(char32_t c)
{
    return c == 0 ? QString() : QString::fromUcs4(&c, 1).toHtmlEscaped();
}

// Background colours of the marks; the mark itself is also written, so nothing depends on
// telling the colours apart.
const char *colourOf(training::Mark mark)
{
    switch (mark) {
    case training::Mark::Right:
        return "#c8ecc8";
    case training::Mark::Wrong:
        return "#f6b8b8";
    case training::Mark::Missed:
        return "#fde3a7";
    case training::Mark::Extra:
        return "#c9d9f5";
    }
    // Reached only by a value outside the four cases; it gets a plain white background.
    return "#ffffff";
}

// The content must already be escaped. An empty one becomes a non-breaking space, so the place of
// a missed or extra sign still holds a cell. The strings go in with one arg() call, which does not
// search inserted text for further place markers.
QString cell(const QString &content, training::Mark mark, bool bold = false)
{
    return QStringLiteral("<td align=\"center\" bgcolor=\"%1\" width=\"22\">%2%3%4</td>")
        .arg(QLatin1String(colourOf(mark)), bold ? QStringLiteral("<b>") : QString(),
             content.isEmpty() ? QStringLiteral("&nbsp;") : content,
             bold ? QStringLiteral("</b>") : QString());
}

} // namespace

QLabel *newScoreLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QStringLiteral("ScoreLabel"));
    label->setFont(SansFont(16, true));
    return label;
}

QTextBrowser *newGroupsView(QWidget *parent)
{
    auto *view = new QTextBrowser(parent);
    view->setObjectName(QStringLiteral("GroupsView"));
    view->setFont(SansFont(13));
    // A row stays one row when the scroll bar appears: the view scrolls sideways instead.
    view->setLineWrapMode(QTextEdit::NoWrap);
    // The bar is always shown, so the width left for the rows does not change with their number.
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return view;
}

QLabel *newRecordNote(QWidget *parent)
{
    auto *note = new QLabel(parent);
    note->setObjectName(QStringLiteral("RecordNote"));
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: #a00000"));
    // Starts hidden; whoever sets the text must also show the label.
    note->hide();
    return note;
}

// The returned layout has no parent: the caller must add it to the window's layout, which then
// owns it. The button and the shortcut belong to the window, and both lead to the same close().
QHBoxLayout *newCloseRow(QWidget *window)
{
    auto *close = new QPushButton(QStringLiteral("Закрыть"), window);
    close->setObjectName(QStringLiteral("CloseButton"));
    QObject::connect(close, &QPushButton::clicked, window, &QWidget::close);
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    QObject::connect(escape, &QShortcut::activated, window, &QWidget::close);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(close);
    return row;
}

QString markOf(training::Mark mark)
{
    switch (mark) {
    case training::Mark::Right:
        return QStringLiteral("\u2713");
    case training::Mark::Wrong:
        return QStringLiteral("\u2717");
    case training::Mark::Missed:
        return QStringLiteral("\u2013");
    case training::Mark::Extra:
        return QStringLiteral("+");
    }
    return {};
}

QString marksLegend()
{
    return QStringLiteral("%1 верно   %2 ошибка (принятое — жирным)   %3 пропущен   %4 лишний")
        .arg(markOf(training::Mark::Right), markOf(training::Mark::Wrong),
             markOf(training::Mark::Missed), markOf(training::Mark::Extra));
}

QString scoreText(const training::CopyResult &result)
{
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    // Each chained arg() fills the lowest marker left, so the calls must keep the order count,
    // word, total, percentage. The last "%" has no digit after it and stays as text.
    return QStringLiteral("Верно %1 %2 из %3: %4 %")
        .arg(result.right)
        .arg(QString::fromUtf8(training::signsWord(result.right)))
        .arg(result.sent)
        .arg(russian.toString(result.scorePercent(), 'f', 0));
}

// Each outer row has six columns: number, sent, spacer, copied, spacer, marks. The heading row
// must keep the same six, or the titles shift off their groups.
QString alignmentHtml(const training::CopyResult &result, const QString &sentTitle,
                      const QString &copiedTitle)
{
    QString html = QStringLiteral("<table cellspacing=\"2\" cellpadding=\"2\">");
    html += QStringLiteral("<tr><td></td><td><i>%1</i></td><td width=\"12\"></td>"
                           "<td><i>%2</i></td><td width=\"12\"></td>"
                           "<td><i>отметки</i></td></tr>")
                .arg(sentTitle.toHtmlEscaped(), copiedTitle.toHtmlEscaped());
    int number = 0;
    for (const training::AlignedGroup &group : result.groups) {
        ++number;
        QString sent, copied, marks;
        // Every aligned sign adds one cell to all three strings, even where one side is empty.
        // That keeps place n of the sent signs, the copied signs and the marks matching. Only a
        // wrong sign is bold, and only on the copied side, as the legend says.
        for (const training::AlignedSign &sign : group.signs) {
            sent += cell(text(sign.sent), sign.mark);
            copied += cell(text(sign.copied), sign.mark, sign.mark == training::Mark::Wrong);
            marks += cell(markOf(sign.mark), sign.mark);
        }
        // Wraps a group's cells in a table of their own, so groups of different lengths do not
        // force their sign columns on one another.
        auto inner = [](const QString &cells) {
            return QStringLiteral("<table cellspacing=\"1\" cellpadding=\"1\"><tr>%1</tr></table>")
                .arg(cells);
        };
        html += QStringLiteral("<tr><td align=\"right\">%1</td><td>%2</td><td></td><td>%3</td>"
                               "<td></td><td>%4</td></tr>")
                    .arg(number)
                    .arg(inner(sent), inner(copied), inner(marks));
    }
    html += QStringLiteral("</table>");
    return html;
}

} // namespace ui
