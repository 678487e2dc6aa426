/*
 * Builds the result window once and refills it for each checked transmission. showResult turns the
 * aligned groups into nested HTML tables: every aligned sign gives one coloured cell to the sent,
 * the copied and the marks column, through text, colourOf, markOf and cell. It also fills the
 * score, the speed and the list of confusions. The two notes are set apart from this by their own
 * setters, and showResult leaves them as they are.
 */
#include "ui/ResultWindow.h"

#include "training/Words.h"
#include "ui/Fonts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QShortcut>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

// Zero stands for a place with no sign and gives an empty string, which cell turns into a blank.
// Other signs are escaped, since "<" or "&" would otherwise be read as HTML.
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
    // Reached only by a value outside the four marks: a white cell.
    return "#ffffff";
}

// Content is inserted as HTML, so callers pass it already escaped. An empty one becomes a
// non-breaking space, which keeps the coloured place visible. The single arg call fills all four
// places in one pass, so a percent sign in the content is not taken for a place marker.
QString cell(const QString &content, training::Mark mark, bool bold = false)
{
    return QStringLiteral("<td align=\"center\" bgcolor=\"%1\" width=\"22\">%2%3%4</td>")
        .arg(QLatin1String(colourOf(mark)), bold ? QStringLiteral("<b>") : QString(),
             content.isEmpty() ? QStringLiteral("&nbsp;") : content,
             bold ? QStringLiteral("</b>") : QString());
}

QString signsWord(int n)
{
    // The namespace is needed: without it the call would find this function and recurse without
    // end.
    return QString::fromUtf8(training::signsWord(n));
}

QString timesWord(int n)
{
    // Despite its name, tens holds the last two digits. 2 to 4 at the end take "раза" except after
    // a ten: 3 and 22 give "раза", while 1, 5, 12 and 112 give "раз".
    const int tens = n % 100, ones = n % 10;
    if (ones >= 2 && ones <= 4 && !(tens >= 12 && tens <= 14))
        return QStringLiteral("раза");
    return QStringLiteral("раз");
}

} // namespace

// The legend and the rows both take their marks from here, so they cannot differ.
QString ResultWindow::markOf(training::Mark mark)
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

// Qt::Window makes this a window of its own although it has a parent, which still deletes it.
ResultWindow::ResultWindow(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("ResultWindow"));
    setWindowTitle(QStringLiteral("Результат приёма"));
    setFont(SansFont(11));
    resize(560, 460);

    scoreLabel = new QLabel(this);
    scoreLabel->setObjectName(QStringLiteral("ScoreLabel"));
    scoreLabel->setFont(SansFont(16, true));
    speedLabel = new QLabel(this);
    speedLabel->setObjectName(QStringLiteral("SpeedLabel"));
    groupsView = new QTextBrowser(this);
    groupsView->setObjectName(QStringLiteral("GroupsView"));
    groupsView->setFont(SansFont(13));
    // A row stays one row when the scroll bar appears: the view scrolls sideways instead.
    groupsView->setLineWrapMode(QTextEdit::NoWrap);
    groupsView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mistakesView = new QTextBrowser(this);
    mistakesView->setObjectName(QStringLiteral("MistakesView"));
    mistakesView->setFont(SansFont(12));
    mistakesView->setLineWrapMode(QTextEdit::NoWrap);
    mistakesView->setMaximumHeight(110);
    recordNote = new QLabel(this);
    recordNote->setObjectName(QStringLiteral("RecordNote"));
    recordNote->setWordWrap(true);
    recordNote->setStyleSheet(QStringLiteral("color: #a00000"));
    // Both notes start hidden and take no room in the layout until their setter gets a text that
    // is not empty.
    recordNote->hide();
    lessonNote = new QLabel(this);
    lessonNote->setObjectName(QStringLiteral("LessonNote"));
    lessonNote->setWordWrap(true);
    lessonNote->setFont(SansFont(12, true));
    lessonNote->hide();
    auto *legend = new QLabel(
        QStringLiteral("%1 верно   %2 ошибка (принятое — жирным)   %3 пропущен   %4 лишний")
            .arg(markOf(training::Mark::Right), markOf(training::Mark::Wrong),
                 markOf(training::Mark::Missed), markOf(training::Mark::Extra)),
        this);
    legend->setObjectName(QStringLiteral("Legend"));
    auto *close = new QPushButton(QStringLiteral("Закрыть"), this);
    close->setObjectName(QStringLiteral("CloseButton"));
    // No WA_DeleteOnClose is set here, so closing only hides the window and its widgets can be
    // filled again.
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    // A plain QWidget does not close on Escape by itself, as a dialog does.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(scoreLabel);
    layout->addWidget(speedLabel);
    layout->addWidget(lessonNote);
    // The only stretched row: extra height goes to the groups, while the mistakes keep within
    // their maximum.
    layout->addWidget(groupsView, 1);
    layout->addWidget(legend);
    auto *mistakesTitle = new QLabel(QStringLiteral("Пропущенные и перепутанные знаки:"), this);
    layout->addWidget(mistakesTitle);
    layout->addWidget(mistakesView);
    layout->addWidget(recordNote);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);
}

void ResultWindow::showResult(const training::CopyResult &result, double signsPerMinute,
                              double groupsPerMinute)
{
    // Numbers take the Russian decimal comma whatever the system locale is.
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    // Each arg fills the lowest marker left, so the order of the calls matters. The last percent
    // sign has no digit after it and stays as text.
    scoreLabel->setText(QStringLiteral("Верно %1 %2 из %3: %4 %")
                            .arg(result.right)
                            .arg(signsWord(result.right))
                            .arg(result.sent)
                            .arg(russian.toString(result.scorePercent(), 'f', 0)));
    QString details = QStringLiteral("Скорость: %1 зн/мин, %2 гр/мин")
                          .arg(russian.toString(signsPerMinute, 'f', 1),
                               russian.toString(groupsPerMinute, 'f', 1));
    details += QStringLiteral(".   Ошибок: %1, пропущено: %2, лишних: %3")
                   .arg(result.wrong)
                   .arg(result.missed)
                   .arg(result.extra);
    speedLabel->setText(details);

    // One row per group: its number, the signs sent, the signs copied and the marks, each
    // place in a column of its own.
    QString html = QStringLiteral("<table cellspacing=\"2\" cellpadding=\"2\">");
    // Six columns, the third and fifth being spacers; the rows below must keep the same count.
    html += QStringLiteral("<tr><td></td><td><i>передано</i></td><td width=\"12\"></td>"
                           "<td><i>принято</i></td><td width=\"12\"></td>"
                           "<td><i>отметки</i></td></tr>");
    int number = 0;
    for (const training::AlignedGroup &group : result.groups) {
        ++number;
        QString sent, copied, marks;
        // All three strings get a cell for every place, also where one side has no sign, so the
        // nth cells of the three belong together. Only a wrongly copied sign is bold.
        for (const training::AlignedSign &sign : group.signs) {
            sent += cell(text(sign.sent), sign.mark);
            copied += cell(text(sign.copied), sign.mark, sign.mark == training::Mark::Wrong);
            marks += cell(markOf(sign.mark), sign.mark);
        }
        // Each part gets a table of its own, so its cells do not become columns of the outer
        // table, and groups of different lengths still line up.
        auto inner = [](const QString &cells) {
            return QStringLiteral("<table cellspacing=\"1\" cellpadding=\"1\"><tr>%1</tr></table>")
                .arg(cells);
        };
        // The number takes %1 first; the three tables then take %2 to %4 in one pass.
        html += QStringLiteral("<tr><td align=\"right\">%1</td><td>%2</td><td></td><td>%3</td>"
                               "<td></td><td>%4</td></tr>")
                    .arg(number)
                    .arg(inner(sent), inner(copied), inner(marks));
    }
    html += QStringLiteral("</table>");
    groupsView->setHtml(html);

    QString mistakes;
    // A copied sign of zero means the sent one was missed. A sign missed twice reads "пропущен — 2
    // раза".
    for (const training::Confusion &c : result.confusions()) {
        const QString what = c.copied == 0 ? QStringLiteral("<b>%1</b> пропущен").arg(text(c.sent))
                                           : QStringLiteral("<b>%1</b> принят как <b>%2</b>")
                                                 .arg(text(c.sent), text(c.copied));
        mistakes += QStringLiteral("%1 — %2 %3<br>").arg(what).arg(c.count).arg(timesWord(c.count));
    }
    if (mistakes.isEmpty())
        mistakes = QStringLiteral("нет");
    mistakesView->setHtml(mistakes);
}

void ResultWindow::setRecordNote(const QString &text)
{
    recordNote->setText(text);
    // An empty text hides the label, which also removes a note left from an earlier result.
    recordNote->setVisible(!text.isEmpty());
}

void ResultWindow::setLessonNote(const QString &text)
{
    lessonNote->setText(text);
    lessonNote->setVisible(!text.isEmpty());
}
