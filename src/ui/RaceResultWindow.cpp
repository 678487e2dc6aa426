/*
 * Shows a finished or stopped race round as labels, a speed chart and two tables. The constructor
 * builds the widgets once, and showRound() refills them, so one window can serve many rounds. The
 * row of the top list that matches the round is found with sameRound() and highlighted, and its
 * index stays in m_markedRow until the next call. The chart is rebuilt from the round's calls on
 * every showRound().
 */
#include "ui/RaceResultWindow.h"

#include "training/widgets/SpeedText.h"
#include "ui/Fonts.h"
#include "ui/ResultParts.h"
#include "ui/RoundCharts.h"

#include <QChart>
#include <QChartView>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QScatterSeries>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace race {

namespace {

const QColor SpeedColour(30, 70, 200);
const QColor RightColour(0, 140, 0);
const QColor WrongColour(200, 0, 0);
const QColor MarkedColour(255, 236, 160);

// Builds an empty read-only table with one column per header. Selection and focus are off, so it
// works as a plain display.
QTableWidget *tableOf(QWidget *parent, const QString &name, const QStringList &headers)
{
    auto *table = new QTableWidget(0, int(headers.size()), parent);
    table->setObjectName(name);
    table->setHorizontalHeaderLabels(headers);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setFocusPolicy(Qt::NoFocus);
    // The number in front as narrow as it can be, the rest sharing the width.
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Has to come after the call for the whole header, which sets the mode of every column and
    // would undo this one.
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    table->verticalHeader()->setDefaultSectionSize(22);
    return table;
}

QTableWidgetItem *cell(const QString &text, Qt::Alignment alignment = Qt::AlignLeft)
{
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(alignment | Qt::AlignVCenter);
    return item;
}

// An empty call is shown as a dash, so the cell doesn't look unfilled. The style hint lets Qt pick
// another monospaced font when the named one isn't installed.
QTableWidgetItem *callCell(const QString &call)
{
    QTableWidgetItem *item = cell(call.isEmpty() ? QStringLiteral("—") : call);
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(13);
    item->setFont(font);
    return item;
}

} // namespace

// The starts may differ by less than 1000 ms in either direction: 12:00:05.000 in the list matches
// 12:00:05.730 in memory, while a gap of exactly one second doesn't. Both times must be valid,
// since msecsTo() returns 0 for an invalid one and two such rounds would seem to start together.
bool sameRound(const record::RaceRound &listed, const record::RaceRound &round)
{
    return listed.started.isValid() && round.started.isValid() &&
           std::llabs(listed.started.msecsTo(round.started)) < 1000 &&
           listed.score == round.score && listed.callsRight == round.callsRight &&
           listed.durationMs == round.durationMs && listed.finished == round.finished;
}

// Qt::Window makes this a separate top-level window although it has a parent; the parent still
// owns it and deletes it.
RaceResultWindow::RaceResultWindow(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("RaceResultWindow"));
    setWindowTitle(QStringLiteral("Позывные на скорость: результат"));
    setFont(SansFont(11));
    resize(900, 780);

    scoreLabel = ui::newScoreLabel(this);
    summaryLabel = new QLabel(this);
    summaryLabel->setObjectName(QStringLiteral("SummaryLabel"));
    summaryLabel->setWordWrap(true);
    leftLabel = new QLabel(this);
    leftLabel->setObjectName(QStringLiteral("LeftLabel"));
    leftLabel->setWordWrap(true);
    leftLabel->hide();

    chartView = ui::newRoundChartView(this, QStringLiteral("SpeedChart"),
                                      QStringLiteral("Скорость по ходу раунда"));

    mistakesTitle = new QLabel(this);
    mistakesTitle->setObjectName(QStringLiteral("MistakesTitle"));
    mistakesTable = tableOf(this, QStringLiteral("MistakesTable"),
                            {QStringLiteral("№"), QStringLiteral("Передано"),
                             QStringLiteral("Принято"), QStringLiteral("Скорость")});
    topTitle = new QLabel(QStringLiteral("<b>Лучшие раунды</b>"), this);
    topTitle->setObjectName(QStringLiteral("TopTitle"));
    topTable = tableOf(this, QStringLiteral("TopTable"),
                       {QStringLiteral("Место"), QStringLiteral("Дата"), QStringLiteral("Очки"),
                        QStringLiteral("Макс. скорость"), QStringLiteral("Начальная")});
    recordNote = ui::newRecordNote(this);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(scoreLabel);
    layout->addWidget(summaryLabel);
    layout->addWidget(leftLabel);
    layout->addWidget(chartView, 3);
    auto *tables = new QGridLayout;
    tables->addWidget(mistakesTitle, 0, 0);
    tables->addWidget(mistakesTable, 1, 0);
    tables->addWidget(topTitle, 0, 1);
    tables->addWidget(topTable, 1, 1);
    // The top list has five columns against four for the mistakes, so spare width is shared 3 to 2
    // in its favour.
    tables->setColumnStretch(0, 2);
    tables->setColumnStretch(1, 3);
    layout->addLayout(tables, 2);
    layout->addWidget(recordNote);
    layout->addLayout(ui::newCloseRow(this));
}

// Replaces everything shown before, including the marked row. The round's own figures come from
// round, while the best rounds come from top in the order given; nothing is sorted here.
void RaceResultWindow::showRound(const record::RaceRound &round, int roundCalls,
                                 const std::vector<record::RaceRound> &top,
                                 const QString &recordError)
{
    // Counts the calls answered, not the calls planned. For a round stopped early the summary
    // therefore reads "right out of answered", and roundCalls appears in the note about the stop.
    const int answered = int(round.calls.size());
    scoreLabel->setText(QStringLiteral("Очки: %1").arg(round.score));
    summaryLabel->setText(
        QStringLiteral("Верно %1 из %2. Наибольшая скорость верного ответа: %3. Скорость: "
                       "в начале %4, в конце %5 слов/мин. Время: %6.")
            .arg(round.callsRight)
            .arg(answered)
            .arg(round.topWpm > 0 ? training::wpmText(round.topWpm) + QStringLiteral(" слов/мин")
                                  : QStringLiteral("—"),
                 training::wpmText(round.startWpm), training::wpmText(round.endWpm),
                 ui::roundDurationText(round.durationMs)));
    leftLabel->setVisible(!round.finished);
    leftLabel->setText(QStringLiteral("Раунд остановлен после %1-го позывного из %2. В таблицу "
                                      "лучших входят только раунды, пройденные до конца.")
                           .arg(answered)
                           .arg(roundCalls));
    drawChart(round);

    // Dropping the rows also deletes their items, so mistakes of an earlier round don't stay in
    // the table.
    mistakesTable->setRowCount(0);
    for (int i = 0; i < answered; ++i) {
        const record::RaceCall &call = round.calls[std::size_t(i)];
        if (call.correct)
            continue;
        const int row = mistakesTable->rowCount();
        mistakesTable->insertRow(row);
        // The number is the call's place in the round, not the table row: mistakes on the third
        // and seventh calls give rows numbered 3 and 7.
        mistakesTable->setItem(row, 0, cell(QString::number(i + 1), Qt::AlignRight));
        mistakesTable->setItem(row, 1, callCell(call.sent));
        mistakesTable->setItem(row, 2, callCell(call.typed));
        mistakesTable->setItem(row, 3, cell(training::wpmText(call.wpm), Qt::AlignRight));
    }
    // Taken from the rows just added, so the title agrees with the table.
    mistakesTitle->setText(
        mistakesTable->rowCount() == 0
            ? QStringLiteral("<b>Ошибок нет</b>")
            : QStringLiteral("<b>Ошибки: %1</b>").arg(mistakesTable->rowCount()));

    topTable->setRowCount(0);
    // Reset before the loop, because the loop uses a negative value as "not found yet" and
    // markedRow() reports it when nothing matches.
    m_markedRow = -1;
    for (const record::RaceRound &listed : top) {
        const int row = topTable->rowCount();
        topTable->insertRow(row);
        topTable->setItem(row, 0, cell(QString::number(row + 1), Qt::AlignRight));
        topTable->setItem(
            row, 1,
            cell(listed.started.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm"))));
        topTable->setItem(row, 2, cell(QString::number(listed.score), Qt::AlignRight));
        topTable->setItem(row, 3, cell(training::wpmText(listed.topWpm), Qt::AlignRight));
        topTable->setItem(row, 4, cell(training::wpmText(listed.startWpm), Qt::AlignRight));
        // Stops matching after the first hit, so two listed rounds with equal data don't both get
        // the highlight.
        if (m_markedRow < 0 && sameRound(listed, round)) {
            m_markedRow = row;
            for (int column = 0; column < topTable->columnCount(); ++column) {
                // item() returns null for a cell that was never set. The loop relies on the five
                // setItem() calls above having filled the row, so a new column needs its cell set
                // before this point.
                QTableWidgetItem *item = topTable->item(row, column);
                item->setBackground(MarkedColour);
                QFont font = item->font();
                font.setBold(true);
                item->setFont(font);
            }
        }
    }
    // The "none yet" wording needs both an empty list and no error: after a failed save the list
    // may be empty just because it couldn't be obtained.
    if (top.empty() && recordError.isEmpty())
        topTitle->setText(QStringLiteral("<b>Лучшие раунды</b>: пока ни одного законченного"));
    else
        topTitle->setText(QStringLiteral("<b>Лучшие раунды</b>"));

    recordNote->setText(recordError.isEmpty()
                            ? QString()
                            : QStringLiteral("Раунд не сохранён: %1").arg(recordError));
    recordNote->setVisible(!recordError.isEmpty());
}

// Draws the speed as a line through all calls and puts every call's point into a second series as
// well, right or wrong, so the marks lie on the line. The x value is the call's number starting at
// 1.
void RaceResultWindow::drawChart(const record::RaceRound &round)
{
    QChart *chart = chartView->chart();
    // The chart object is reused between rounds, so the old contents must go before new series and
    // axes are added.
    ui::clearChart(chart);
    auto *speed = new QLineSeries;
    speed->setName(QStringLiteral("Скорость"));
    speed->setPen(QPen(SpeedColour, 2));
    QScatterSeries *right =
        ui::newMarks(QStringLiteral("Верно"), RightColour, QScatterSeries::MarkerShapeCircle);
    QScatterSeries *wrong =
        ui::newMarks(QStringLiteral("Неверно"), WrongColour, QScatterSeries::MarkerShapeRectangle);
    // Starting from the round's first speed gives the axis a range even without calls, and keeps
    // that speed inside it.
    double low = round.startWpm, high = round.startWpm;
    for (std::size_t i = 0; i < round.calls.size(); ++i) {
        const record::RaceCall &call = round.calls[i];
        const QPointF point(double(i + 1), call.wpm);
        speed->append(point);
        (call.correct ? right : wrong)->append(point);
        low = std::min(low, call.wpm);
        high = std::max(high, call.wpm);
    }
    for (QAbstractSeries *series :
         {static_cast<QAbstractSeries *>(speed), static_cast<QAbstractSeries *>(right),
          static_cast<QAbstractSeries *>(wrong)})
        chart->addSeries(series);

    QValueAxis *calls = ui::newItemAxis(QStringLiteral("позывной"), round.calls.size());
    auto *wpm = new QValueAxis;
    wpm->setTitleText(QStringLiteral("слов/мин"));
    wpm->setLabelFormat(QStringLiteral("%d"));
    wpm->setLabelsFont(SansFont(10));
    // Lines on round speeds, with a little room beyond the lowest and the highest mark.
    const double step = high - low > 40 ? 10 : high - low > 12 ? 5 : 2;
    // Rounds outwards to whole steps after adding a quarter step of room. With speeds from 90 to
    // 118 the step is 5, so the bottom is floor(88.75 / 5) * 5 = 85 and the top is ceil(119.25 /
    // 5) * 5 = 120. When all speeds are 100 the step is 2 and the axis runs from 98 to 102, so the
    // range is never empty. The bottom isn't allowed below zero.
    const double bottom = std::max(0.0, std::floor((low - step / 4) / step) * step);
    const double top = std::ceil((high + step / 4) / step) * step;
    wpm->setRange(bottom, top);
    // Counts both ends: 85 to 120 by 5 is seven intervals and eight ticks, which puts the labels
    // on whole steps.
    wpm->setTickCount(int(std::lround((top - bottom) / step)) + 1);
    chart->addAxis(calls, Qt::AlignBottom);
    chart->addAxis(wpm, Qt::AlignLeft);
    // Series can be attached only to axes the chart already has, so this loop follows both
    // addAxis() calls.
    for (QAbstractSeries *series : chart->series()) {
        series->attachAxis(calls);
        series->attachAxis(wpm);
    }
}

} // namespace race
