/*
 * Shows the outcome of a copy session in a window of its own. The constructor builds the widgets,
 * with the optional parts hidden; showResult() then fills the score, speed, alignment and mistakes
 * from a finished check. The record note, the lesson note and the abbreviations have separate
 * setters, which showResult() does not call. When the window is used again, those parts keep their
 * old content until their setters run.
 */
#include "ui/ResultWindow.h"

#include "ui/Fonts.h"
#include "ui/ResultParts.h"

#include <QLabel>
#include <QLocale>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

QString text(char32_t c)
{
    return c == 0 ? QString() : QString::fromUcs4(&c, 1).toHtmlEscaped();
}

// Picks the Russian form of "times" for a count. Endings 2 to 4 take "раза", except 12 to 14: 3
// and 22 give "раза", while 1, 5, 12 and 111 give "раз".
QString timesWord(int n)
{
    const int tens = n % 100, ones = n % 10;
    if (ones >= 2 && ones <= 4 && !(tens >= 12 && tens <= 14))
        return QStringLiteral("раза");
    return QStringLiteral("раз");
}

} // namespace

QString ResultWindow::markOf(training::Mark mark)
{
    return ui::markOf(mark);
}

// The Qt::Window flag makes this a separate window although it has a parent; the parent still owns
// it.
ResultWindow::ResultWindow(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("ResultWindow"));
    setWindowTitle(QStringLiteral("Результат приёма"));
    setFont(SansFont(11));
    resize(560, 460);

    scoreLabel = ui::newScoreLabel(this);
    speedLabel = new QLabel(this);
    speedLabel->setObjectName(QStringLiteral("SpeedLabel"));
    groupsView = ui::newGroupsView(this);
    mistakesView = new QTextBrowser(this);
    mistakesView->setObjectName(QStringLiteral("MistakesView"));
    mistakesView->setFont(SansFont(12));
    mistakesView->setLineWrapMode(QTextEdit::NoWrap);
    mistakesView->setMaximumHeight(110);
    recordNote = ui::newRecordNote(this);
    lessonNote = new QLabel(this);
    lessonNote->setObjectName(QStringLiteral("LessonNote"));
    lessonNote->setWordWrap(true);
    lessonNote->setFont(SansFont(12, true));
    // Hidden until setLessonNote() gets a text, so an absent note takes no room in the layout.
    lessonNote->hide();
    auto *legend = new QLabel(ui::marksLegend(), this);
    legend->setObjectName(QStringLiteral("Legend"));

    // The order of these calls is the order on screen, whatever the order of creation: the lesson
    // note is made after the views but stands above them.
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(scoreLabel);
    layout->addWidget(speedLabel);
    layout->addWidget(lessonNote);
    // The only widget with a stretch factor, so it gets the spare height when the window grows;
    // the two lower views are capped at 110 pixels.
    layout->addWidget(groupsView, 1);
    layout->addWidget(legend);
    auto *mistakesTitle = new QLabel(QStringLiteral("Пропущенные и перепутанные знаки:"), this);
    layout->addWidget(mistakesTitle);
    layout->addWidget(mistakesView);
    meaningsTitle = new QLabel(QStringLiteral("Сокращения:"), this);
    meaningsTitle->hide();
    layout->addWidget(meaningsTitle);
    meaningsView = new QTextBrowser(this);
    meaningsView->setObjectName(QStringLiteral("MeaningsView"));
    meaningsView->setFont(SansFont(12));
    meaningsView->setMaximumHeight(110);
    meaningsView->hide();
    layout->addWidget(meaningsView);
    layout->addWidget(recordNote);
    layout->addLayout(ui::newCloseRow(this));
}

void ResultWindow::showResult(const training::CopyResult &result, double signsPerMinute,
                              double groupsPerMinute)
{
    // The locale is fixed to Russian, so speeds show a decimal comma whatever the system's
    // setting: 62.5 is written "62,5".
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    scoreLabel->setText(ui::scoreText(result));
    QString details = QStringLiteral("Скорость: %1 зн/мин, %2 гр/мин")
                          .arg(russian.toString(signsPerMinute, 'f', 1),
                               russian.toString(groupsPerMinute, 'f', 1));
    details += QStringLiteral(".   Ошибок: %1, пропущено: %2, лишних: %3")
                   .arg(result.wrong)
                   .arg(result.missed)
                   .arg(result.extra);
    speedLabel->setText(details);

    groupsView->setHtml(
        ui::alignmentHtml(result, QStringLiteral("передано"), QStringLiteral("принято")));

    QString mistakes;
    for (const training::Confusion &c : result.confusions()) {
        // A zero copied sign marks an omission and needs its own wording, as there is no second
        // sign to name. A sign missed three times reads "пропущен — 3 раза".
        const QString what = c.copied == 0 ? QStringLiteral("<b>%1</b> пропущен").arg(text(c.sent))
                                           : QStringLiteral("<b>%1</b> принят как <b>%2</b>")
                                                 .arg(text(c.sent), text(c.copied));
        mistakes += QStringLiteral("%1 — %2 %3<br>").arg(what).arg(c.count).arg(timesWord(c.count));
    }
    // Without confusions the view says "нет" instead of staying blank. The counts in the speed
    // line come from the result's own fields, not from this list.
    if (mistakes.isEmpty())
        mistakes = QStringLiteral("нет");
    mistakesView->setHtml(mistakes);
}

void ResultWindow::setRecordNote(const QString &text)
{
    recordNote->setText(text);
    recordNote->setVisible(!text.isEmpty());
}

// Replaces the earlier list completely. Both parts of each pair are plain text and are escaped
// here. Title and view are switched together, so an empty list leaves no heading without content.
void ResultWindow::setMeanings(const std::vector<std::pair<QString, QString>> &meanings)
{
    QString html;
    for (const auto &[group, meaning] : meanings)
        html += QStringLiteral("<b>%1</b> — %2<br>")
                    .arg(group.toHtmlEscaped(), meaning.toHtmlEscaped());
    meaningsView->setHtml(html);
    meaningsTitle->setVisible(!meanings.empty());
    meaningsView->setVisible(!meanings.empty());
}

// Empty text hides the label, which also removes a note left from an earlier result.
void ResultWindow::setLessonNote(const QString &text)
{
    lessonNote->setText(text);
    lessonNote->setVisible(!text.isEmpty());
}
