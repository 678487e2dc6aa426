/*
 * Lays out the result of one recognition round and fills it anew on each showRound call. The
 * constructor builds empty labels, chart and table once; showRound then writes the texts, has
 * drawChart replace the chart and rebuilds the table rows. The averages and the per-item figures
 * come from the summary, while the time of each single answer, the duration and the limit come
 * from the round record. Item texts in the summary are Windows-1251 and are converted before they
 * are shown.
 */
#include "ui/ReactionResultWindow.h"

#include "platform/Codec1251.h"
#include "ui/Fonts.h"
#include "ui/ResultParts.h"
#include "ui/RoundCharts.h"

#include <QChart>
#include <QChartView>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QLocale>
#include <QScatterSeries>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace reaction {

namespace {

const QColor RightColour(0, 140, 0);
const QColor WrongColour(200, 0, 0);
const QColor GoalColour(120, 120, 120);
const QColor SlowColour(255, 215, 215);

// Rounds to the nearest whole millisecond for display only: 999.6 reads as 1000 though it is under
// a second. Whether an item met the goal is taken from the summary's underSecond, not from this
// text.
QString msText(double ms)
{
    return QStringLiteral("%1 мс").arg(std::lround(ms));
}

// The source is compared with the keys that sourceKey in ReactionWindow.cpp writes into the
// record. Anything but "words" and "calls", an unknown key included, gets the title for single
// signs.
QString itemTitle(const QString &source)
{
    return source == u"words"   ? QStringLiteral("Слово")
           : source == u"calls" ? QStringLiteral("Позывной")
                                : QStringLiteral("Знак");
}

// The item returned has no owner until the caller gives it to the table with setItem, which then
// deletes it. Callers choose the horizontal alignment only; the vertical centring is added here.
QTableWidgetItem *cell(const QString &text, Qt::Alignment alignment = Qt::AlignRight)
{
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(alignment | Qt::AlignVCenter);
    return item;
}

} // namespace

// Qt::Window makes this a top-level window in spite of its parent, which still deletes it. The
// texts that depend on a round stay empty until showRound is called.
ReactionResultWindow::ReactionResultWindow(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("ReactionResultWindow"));
    setWindowTitle(QStringLiteral("Узнавание: результат"));
    setFont(SansFont(11));
    resize(900, 780);

    meanLabel = ui::newScoreLabel(this);
    summaryLabel = new QLabel(this);
    summaryLabel->setObjectName(QStringLiteral("SummaryLabel"));
    summaryLabel->setWordWrap(true);
    goalLabel = new QLabel(this);
    goalLabel->setObjectName(QStringLiteral("GoalLabel"));
    goalLabel->setWordWrap(true);
    leftLabel = new QLabel(this);
    leftLabel->setObjectName(QStringLiteral("LeftLabel"));
    leftLabel->setWordWrap(true);
    leftLabel->hide();

    chartView = ui::newRoundChartView(this, QStringLiteral("ReactionChart"),
                                      QStringLiteral("Время реакции по ходу раунда"));

    // Five columns are fixed here: the header labels and the cells 0 to 4 that showRound sets
    // count on that number.
    itemsTable = new QTableWidget(0, 5, this);
    itemsTable->setObjectName(QStringLiteral("ItemsTable"));
    itemsTable->verticalHeader()->hide();
    itemsTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    itemsTable->setSelectionMode(QAbstractItemView::NoSelection);
    itemsTable->setFocusPolicy(Qt::NoFocus);
    itemsTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    itemsTable->verticalHeader()->setDefaultSectionSize(22);
    recordNote = ui::newRecordNote(this);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(meanLabel);
    layout->addWidget(summaryLabel);
    layout->addWidget(goalLabel);
    layout->addWidget(leftLabel);
    // Height left over is shared 3 to 2 between the chart and the table; the labels above keep the
    // height they need.
    layout->addWidget(chartView, 3);
    layout->addWidget(itemsTable, 2);
    layout->addWidget(recordNote);
    layout->addLayout(ui::newCloseRow(this));
}

// May be called again for a later round on the same window: each label, the chart and the table
// rows are replaced, so nothing of the round before stays.
void ReactionResultWindow::showRound(const record::ReactionRound &round,
                                     const training::ReactionSummary &summary, int roundItems,
                                     const QString &recordError)
{
    // Counts all items in the record, the missed ones too, so the accuracy below is out of these
    // and not out of roundItems.
    const int answered = int(round.items.size());
    // The two times are taken over right answers only, so with none right there is no figure to
    // show and a sentence stands in for them.
    meanLabel->setText(summary.right == 0
                           ? QStringLiteral("Верных ответов нет")
                           : QStringLiteral("Реакция: средняя %1, медиана %2")
                                 .arg(msText(summary.meanMs), msText(summary.medianMs)));
    const int missed =
        int(std::count_if(round.items.begin(), round.items.end(),
                          [](const record::ReactionItem &item) { return item.missed; }));
    // 100.0 keeps the division in floating point: 7 right of 9 gives 77.8, shown as 78 %. An empty
    // round shows 0 % and does not divide by zero. The limit turns from ms to seconds in the
    // shortest form with a Russian decimal comma, so 1500 reads "1,5" and 2000 reads "2".
    summaryLabel->setText(
        QStringLiteral("Верно %1 из %2 (%3 %), без ответа %4. Предел %5 с. Время: %6.")
            .arg(summary.right)
            .arg(answered)
            .arg(answered == 0 ? 0 : std::lround(100.0 * summary.right / answered))
            .arg(missed)
            .arg(QLocale(QLocale::Russian, QLocale::Russia)
                     .toString(round.limitMs / 1000, 'g', QLocale::FloatingPointShortest))
            .arg(ui::roundDurationText(round.durationMs)));

    QStringList slow;
    for (const training::ReactionItemSummary &item : summary.items) {
        if (!item.underSecond)
            slow << platform::fromWindows1251(item.item);
    }
    // The label holds markup for its colour, so the joined items are escaped first; an item such
    // as "<" or "&" would otherwise be read as part of the markup.
    goalLabel->setText(slow.isEmpty()
                           ? QStringLiteral("<span style=\"color:#006e00\">Всё узнано быстрее "
                                            "секунды — цель достигнута.</span>")
                           : QStringLiteral("<span style=\"color:#a00000\">Не быстрее секунды "
                                            "(или ни разу верно): %1</span>")
                                 .arg(slow.join(QStringLiteral(", ")).toHtmlEscaped()));
    leftLabel->setVisible(!round.finished);
    leftLabel->setText(QStringLiteral("Раунд остановлен после %1-го задания из %2.")
                           .arg(answered)
                           .arg(roundItems));
    drawChart(round);

    // The first heading depends on the round's source, so the labels are set for each round and
    // not in the constructor.
    itemsTable->setHorizontalHeaderLabels({itemTitle(round.source), QStringLiteral("Раз"),
                                           QStringLiteral("Верно"), QStringLiteral("Средняя, мс"),
                                           QStringLiteral("Медиана, мс")});
    // Dropping to zero rows deletes the old cells, so a shorter round leaves no rows of a longer
    // one behind.
    itemsTable->setRowCount(0);
    for (const training::ReactionItemSummary &item : summary.items) {
        // The new row goes at the end, which keeps the summary's order. Sorting is off by default
        // in the table and must stay off here: with it on, setting a cell could move the row while
        // its other cells are still being filled.
        const int row = itemsTable->rowCount();
        itemsTable->insertRow(row);
        QTableWidgetItem *sign = cell(platform::fromWindows1251(item.item), Qt::AlignLeft);
        QFont mono(QStringLiteral("DejaVu Sans Mono"));
        mono.setStyleHint(QFont::Monospace);
        mono.setPixelSize(14);
        mono.setBold(true);
        sign->setFont(mono);
        itemsTable->setItem(row, 0, sign);
        itemsTable->setItem(row, 1, cell(QString::number(item.count)));
        itemsTable->setItem(row, 2, cell(QString::number(item.right)));
        // An item never answered right has no time, and a dash says so where a 0 would look like
        // an instant reaction.
        const bool timed = item.right > 0;
        itemsTable->setItem(
            row, 3, cell(timed ? QString::number(std::lround(item.meanMs)) : QStringLiteral("—")));
        itemsTable->setItem(
            row, 4,
            cell(timed ? QString::number(std::lround(item.medianMs)) : QStringLiteral("—")));
        // Comes after all five cells are set, since item() returns null for a cell that has none.
        if (!item.underSecond) {
            for (int column = 0; column < itemsTable->columnCount(); ++column)
                itemsTable->item(row, column)->setBackground(SlowColour);
        }
    }

    recordNote->setText(recordError.isEmpty()
                            ? QString()
                            : QStringLiteral("Раунд не сохранён: %1").arg(recordError));
    recordNote->setVisible(!recordError.isEmpty());
}

// Clears the old series and axes, then builds new ones from the record; the chart owns them once
// they are added. Marks stand at 1, 2, 3 and so on along the bottom, in the order the items were
// asked.
void ReactionResultWindow::drawChart(const record::ReactionRound &round)
{
    QChart *chart = chartView->chart();
    ui::clearChart(chart);
    QScatterSeries *right =
        ui::newMarks(QStringLiteral("Верно"), RightColour, QScatterSeries::MarkerShapeCircle);
    QScatterSeries *wrong = ui::newMarks(QStringLiteral("Неверно или без ответа"), WrongColour,
                                         QScatterSeries::MarkerShapeRectangle);
    // Starting from the goal keeps the goal line inside the chart even when each reaction was
    // faster.
    double high = GoalMs;
    for (std::size_t i = 0; i < round.items.size(); ++i) {
        const record::ReactionItem &item = round.items[i];
        (item.correct ? right : wrong)->append(double(i + 1), item.reactionMs);
        high = std::max(high, item.reactionMs);
    }
    // The goal line reaches half a step past the first and last marks: 0.5 to 10.5 for ten items.
    // The floor of 2 gives a one-item round a line from 0.5 to 2.5.
    const double count = std::max<double>(2, double(round.items.size()));
    auto *goal = new QLineSeries;
    goal->setName(QStringLiteral("1 секунда"));
    goal->setPen(QPen(GoalColour, 1.5, Qt::DashLine));
    goal->append(0.5, GoalMs);
    goal->append(count + 0.5, GoalMs);
    for (QAbstractSeries *series :
         {static_cast<QAbstractSeries *>(goal), static_cast<QAbstractSeries *>(right),
          static_cast<QAbstractSeries *>(wrong)})
        chart->addSeries(series);

    QValueAxis *items = ui::newItemAxis(QStringLiteral("задание"), round.items.size());
    auto *ms = new QValueAxis;
    ms->setTitleText(QStringLiteral("мс"));
    ms->setLabelFormat(QStringLiteral("%d"));
    ms->setLabelsFont(SansFont(10));
    // Lines on whole half-seconds, with room above the highest mark.
    const double top = std::ceil((high + 100) / 500) * 500;
    // With the highest value 1000, 1100 / 500 is 2.2, rounded up to 3, so the axis ends at 1500. A
    // highest value of 1400 still ends there, 1401 goes to 2000.
    ms->setRange(0, top);
    // One tick more than there are half-second steps: 1500 takes 4 ticks, at 0, 500, 1000 and
    // 1500.
    ms->setTickCount(int(std::lround(top / 500)) + 1);
    chart->addAxis(items, Qt::AlignBottom);
    chart->addAxis(ms, Qt::AlignLeft);
    // A series can be attached only to an axis the chart already has, so this loop follows both
    // addAxis calls and the adding of the series.
    for (QAbstractSeries *series : chart->series()) {
        series->attachAxis(items);
        series->attachAxis(ms);
    }
}

} // namespace reaction
