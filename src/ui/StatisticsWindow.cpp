/*
 * Shows the session record's figures on three tabs, for receiving, sending and reaction to signs,
 * over the period chosen in periodBox. The constructor builds the widgets and refresh() fills
 * them. refresh() reads a small record at once and a larger one in a thread that queues its result
 * back to the window; both paths lead to showFigures(), which passes parts on to showSending() and
 * showReaction(). m_asked numbers the refreshes, so a late thread can't overwrite newer figures.
 * The tables and chart views stay and are refilled, while the charts' series and axes are made
 * anew each time.
 */
#include "ui/StatisticsWindow.h"

#include "ui/Fonts.h"

#include "platform/widgets/FileChooser.h"
#include "platform/widgets/HandlerGuard.h"
#include "record/Record.h"
#include "record/RecordReader.h"
#include "record/Statistics.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateTimeAxis>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QMessageBox>
#include <QPushButton>
#include <QScatterSeries>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStackedBarSeries>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QThread>
#include <QVBoxLayout>
#include <QValueAxis>

#include <limits>

namespace {

// A number cell shown in the Russian form and sorted as a number.
class NumberItem : public QTableWidgetItem
{
public:
    NumberItem(double value, const QString &shown) : QTableWidgetItem(shown)
    {
        // The number is kept apart from the text, so the cell can show any wording and still sort
        // by its value.
        setData(Qt::UserRole, value);
        setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    // The table calls this when it sorts a column. Compared as text, "100" would come before "20";
    // compared by the stored numbers, 20 comes first. A cell without a stored number counts as 0,
    // so a numeric column should hold cells of this class throughout.
    bool operator<(const QTableWidgetItem &other) const override
    {
        return data(Qt::UserRole).toDouble() < other.data(Qt::UserRole).toDouble();
    }
};

QTableWidgetItem *numberItem(double value, const QString &shown)
{
    return new NumberItem(value, shown);
}

// Takes the series and axes off a chart for a refresh; a removed axis is the caller's again.
void clearChart(QChart *chart)
{
    // This deletes the series too, so no pointer to a series may be kept from one drawing to the
    // next.
    chart->removeAllSeries();
    // axes() returns a list of its own, so taking axes off the chart doesn't disturb the loop.
    for (QAbstractAxis *axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
}

// The chart of weeks ticks each Monday for up to this many weeks.
constexpr int MondayTicksUpTo = 10;

QChart *newChart(const QString &title)
{
    auto *chart = new QChart;
    chart->setTitle(title);
    chart->setTitleFont(SansFont(12, true));
    chart->legend()->setFont(SansFont(11));
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->setAnimationOptions(QChart::NoAnimation);
    return chart;
}

// A value axis from min to max, its labels whole numbers; no title when title is empty.
QValueAxis *valueAxis(double min, double max, const QString &title)
{
    // Made without a parent: it belongs to the caller until addAxis() gives it to a chart, and
    // clearChart() deletes it at the next drawing.
    auto *axis = new QValueAxis;
    axis->setRange(min, max);
    axis->setLabelFormat(QStringLiteral("%d"));
    if (!title.isEmpty())
        axis->setTitleText(title);
    axis->setLabelsFont(SansFont(10));
    return axis;
}

// A table of signs with these column headers, the sign first.
QTableWidget *signTableOf(QWidget *parent, const QString &name, const QStringList &headers)
{
    // The number of columns follows from the headers. The filling loops and the sorting address
    // columns by index, so a change in the order of the headers must be made there as well;
    // sortByPercent() counts on the percent right being column 2.
    auto *table = new QTableWidget(0, int(headers.size()), parent);
    table->setObjectName(name);
    table->setHorizontalHeaderLabels(headers);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->setDefaultSectionSize(20);
    table->setMinimumWidth(400);
    return table;
}

// The pages of a tab whose figures stand only while there are some: the line that stands in
// their place is the first.
QStackedWidget *figuresPages(QWidget *parent, const QString &name, QLabel *&emptyLine,
                             const QString &emptyName)
{
    auto *pages = new QStackedWidget(parent);
    pages->setObjectName(name);
    emptyLine = new QLabel(pages);
    emptyLine->setObjectName(emptyName);
    emptyLine->setAlignment(Qt::AlignCenter);
    emptyLine->setWordWrap(true);
    emptyLine->setFont(SansFont(13));
    // The first page added to a stacked widget becomes the current one, so this line is what the
    // tab shows until figures arrive. The caller gets the label back through emptyLine to set its
    // text.
    pages->addWidget(emptyLine);
    return pages;
}

// A tab of figures on the figures' page of pages: the summary line over the table, the chart
// beside the table.
QWidget *figuresTab(QWidget *parent, QStackedWidget *pages, QWidget *figures, QLabel *summary,
                    QTableWidget *table, QChartView *chart)
{
    // Only the chart has a stretch factor, so it takes the width gained when the window grows,
    // while the table stays near the size it asks for.
    auto *middle = new QHBoxLayout;
    middle->addWidget(table);
    middle->addWidget(chart, 1);
    auto *column = new QVBoxLayout(figures);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(summary);
    column->addLayout(middle, 1);
    pages->addWidget(figures);

    auto *tab = new QWidget(parent);
    auto *layout = new QVBoxLayout(tab);
    layout->addWidget(pages);
    return tab;
}

QChartView *chartView(QWidget *parent, const QString &name, const QString &title)
{
    // The view takes ownership of the chart. The chart with its title lives as long as the view,
    // and only what clearChart() removes is replaced.
    auto *view = new QChartView(newChart(title), parent);
    view->setObjectName(name);
    view->setRenderHint(QPainter::Antialiasing);
    return view;
}

// Sorts a table of signs filled in the figures' order by its percent right, the weakest first,
// rows alike left in that order; a click on a header sorts by that column.
void sortByPercent(QTableWidget *table)
{
    // The order matters: turning sorting on sorts at once by the column and direction the header
    // shows. Callers switch sorting off before they fill the table, so each refresh also returns a
    // table the user sorted otherwise to the weakest first.
    table->horizontalHeader()->setSortIndicator(2, Qt::AscendingOrder);
    table->setSortingEnabled(true);
}

QTableWidgetItem *signItem(const QString &sign)
{
    auto *item = new QTableWidgetItem(sign);
    item->setTextAlignment(Qt::AlignCenter);
    item->setFont(SansFont(13, true));
    return item;
}

// A progress chart: the score in percent on the left axis and a speed on the right one, both
// over the sessions' time.
struct Progress
{
    // The two lists and the time axis are references into the caller's figures, so a Progress must
    // not outlive the call it is made for.
    const QList<QPointF> &scorePoints;
    const QList<QPointF> &speedPoints;
    bool pointsVisible;
    const record::TimeAxis &time;
    double speedAxisMax;
    QString scoreName, speedName, speedUnit;
};

// Draws both lines from scratch on an emptied chart. The lines share the time axis, but each is
// measured on its own vertical axis: with speedAxisMax at 50, a speed of 25 stands as high as a
// score of 50 %.
void drawProgress(QChart *chart, const Progress &progress)
{
    clearChart(chart);
    auto *score = new QLineSeries;
    score->setName(progress.scoreName);
    auto *speed = new QLineSeries;
    speed->setName(progress.speedName);
    score->replace(progress.scorePoints);
    speed->replace(progress.speedPoints);
    score->setPen(QPen(QColor(0, 110, 0), 2));
    speed->setPen(QPen(QColor(30, 70, 200), 2, Qt::DashLine));
    score->setPointsVisible(progress.pointsVisible);
    speed->setPointsVisible(progress.pointsVisible);
    chart->addSeries(score);
    chart->addSeries(speed);
    auto *time = new QDateTimeAxis;
    time->setFormat(progress.time.format);
    time->setLabelsFont(SansFont(10));
    time->setTickCount(progress.time.ticks);
    // Without sessions there is no first time, and the axis keeps its default range.
    if (progress.time.first.isValid())
        time->setRange(progress.time.first, progress.time.last);
    QValueAxis *percentAxis = valueAxis(0, 100, QStringLiteral("%"));
    // Each vertical axis line takes the colour of the series read on it, which tells the reader
    // which scale belongs to which line.
    percentAxis->setLinePenColor(score->pen().color());
    QValueAxis *speedAxis = valueAxis(0, progress.speedAxisMax, progress.speedUnit);
    speedAxis->setLinePenColor(speed->pen().color());
    chart->addAxis(time, Qt::AlignBottom);
    chart->addAxis(percentAxis, Qt::AlignLeft);
    chart->addAxis(speedAxis, Qt::AlignRight);
    // An axis can be attached only once both it and the series are on the chart, so this comes
    // after the addSeries() and addAxis() calls.
    score->attachAxis(time);
    score->attachAxis(percentAxis);
    speed->attachAxis(time);
    speed->attachAxis(speedAxis);
}

} // namespace

// Builds the window without reading anything: openRecord is only stored here, and refresh() calls
// it each time. The figures stay empty until refresh() runs.
StatisticsWindow::StatisticsWindow(QWidget *parent, std::function<record::Record *()> openRecord)
    : QWidget(parent, Qt::Window), m_openRecord(std::move(openRecord))
{
    setObjectName(QStringLiteral("StatisticsWindow"));
    setWindowTitle(QStringLiteral("Статистика"));
    setFont(SansFont(11));
    resize(980, 640);

    periodBox = new QComboBox(this);
    periodBox->setObjectName(QStringLiteral("PeriodBox"));
    // The number kept with each entry is the period in days, which refresh() reads back; 0 stands
    // for no limit.
    periodBox->addItem(QStringLiteral("все занятия"), 0);
    periodBox->addItem(QStringLiteral("последние 7 дней"), 7);
    periodBox->addItem(QStringLiteral("последние 30 дней"), 30);
    // Connected after the entries are added, because the first addItem() changes the current index
    // from -1 to 0. Connected earlier, it would run refresh() before the tabs and their widgets
    // exist.
    connect(periodBox, &QComboBox::currentIndexChanged, this,
            platform::guarded(this, &StatisticsWindow::refresh));
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    // The period beside the tabs: it is the period of both.
    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("StatisticsTabs"));
    tabs->addTab(receivingTab(), QStringLiteral("Приём"));
    tabs->addTab(sendingTab(), QStringLiteral("Передача"));
    tabs->addTab(reactionTab(), QStringLiteral("Узнавание"));
    auto *period = new QWidget(tabs);
    auto *periodRow = new QHBoxLayout(period);
    periodRow->setContentsMargins(0, 0, 0, 2);
    periodRow->addWidget(new QLabel(QStringLiteral("Период:"), period));
    periodRow->addWidget(periodBox);
    tabs->setCornerWidget(period, Qt::TopRightCorner);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
}

// Builds the receiving tab: the summary and the export button on top, the table of signs with the
// SNR chart below it on the left, the two larger charts on the right. Unlike the other two tabs it
// has no page for an empty state, so a problem is told in summaryLabel over empty tables and
// charts.
QWidget *StatisticsWindow::receivingTab()
{
    auto *tab = new QWidget(this);
    exportButton = new QPushButton(QStringLiteral("Экспорт в CSV…"), tab);
    exportButton->setObjectName(QStringLiteral("ExportButton"));
    connect(exportButton, &QPushButton::clicked, this,
            platform::guarded(this, &StatisticsWindow::exportClick));
    summaryLabel = new QLabel(tab);
    summaryLabel->setObjectName(QStringLiteral("SummaryLabel"));
    summaryLabel->setWordWrap(true);

    signTable = signTableOf(tab, QStringLiteral("SignTable"),
                            {QStringLiteral("Знак"), QStringLiteral("Передано"),
                             QStringLiteral("Верно, %"), QStringLiteral("Частая ошибка")});
    progressView = chartView(tab, QStringLiteral("ProgressView"),
                             QStringLiteral("Оценка и скорость по занятиям"));
    accuracyView =
        chartView(tab, QStringLiteral("AccuracyView"),
                  QStringLiteral("Верно, %: %1 самых слабых знаков").arg(record::BarSigns));
    snrView = chartView(tab, QStringLiteral("SnrView"),
                        QStringLiteral("Оценка при помехах: по отношению сигнал/шум"));

    auto *top = new QHBoxLayout;
    top->addWidget(summaryLabel, 1);
    top->addWidget(exportButton);
    // The chart by SNR under the table, where the table's rows leave room.
    auto *signs = new QVBoxLayout;
    // The table and the SNR chart share the height 3 to 2: of 500 pixels to share, about 300 go to
    // the table.
    signs->addWidget(signTable, 3);
    signs->addWidget(snrView, 2);
    auto *charts = new QVBoxLayout;
    charts->addWidget(progressView, 1);
    charts->addWidget(accuracyView, 1);
    auto *middle = new QHBoxLayout;
    middle->addLayout(signs);
    middle->addLayout(charts, 1);
    auto *layout = new QVBoxLayout(tab);
    layout->addLayout(top);
    layout->addLayout(middle, 1);
    return tab;
}

// Builds the sending tab as two pages, the line for the empty state and the figures. showSending()
// chooses between them at each refresh.
QWidget *StatisticsWindow::sendingTab()
{
    sendingPages = figuresPages(this, QStringLiteral("SendingPages"), sendingEmptyLabel,
                                QStringLiteral("SendingEmptyLabel"));

    sendingFigures = new QWidget(sendingPages);
    sendingSummaryLabel = new QLabel(sendingFigures);
    sendingSummaryLabel->setObjectName(QStringLiteral("SendingSummaryLabel"));
    sendingSummaryLabel->setWordWrap(true);
    sendingSignTable = signTableOf(sendingFigures, QStringLiteral("SendingSignTable"),
                                   {QStringLiteral("Знак"), QStringLiteral("Передано"),
                                    QStringLiteral("Верно, %"), QStringLiteral("Разброс, %")});
    // Column 3 is the spread in the header list just above; the tooltip has to move with it.
    sendingSignTable->horizontalHeaderItem(3)->setToolTip(
        QStringLiteral("Насколько неровны точки и тире знака: среднее отклонение каждой от "
                       "средней точки или тире своего занятия, в процентах точки. Считается по "
                       "знакам, распознанным верно."));
    sendingProgressView = chartView(sendingFigures, QStringLiteral("SendingProgressView"),
                                    QStringLiteral("Передача: верно и скорость по занятиям"));
    return figuresTab(this, sendingPages, sendingFigures, sendingSummaryLabel, sendingSignTable,
                      sendingProgressView);
}

// Built like the sending tab, with one addition: the chart depends on the row selected in the
// table, so it is redrawn on a change of selection as well as on a refresh.
QWidget *StatisticsWindow::reactionTab()
{
    reactionPages = figuresPages(this, QStringLiteral("ReactionPages"), reactionEmptyLabel,
                                 QStringLiteral("ReactionEmptyLabel"));
    reactionFigures = new QWidget(reactionPages);
    reactionSummaryLabel = new QLabel(reactionFigures);
    reactionSummaryLabel->setObjectName(QStringLiteral("ReactionSummaryLabel"));
    reactionSummaryLabel->setWordWrap(true);
    reactionSignTable =
        signTableOf(reactionFigures, QStringLiteral("ReactionSignTable"),
                    {QStringLiteral("Знак"), QStringLiteral("Раз"), QStringLiteral("Верно, %"),
                     QStringLiteral("Среднее, мс"), QStringLiteral("Медиана, мс")});
    reactionSignTable->horizontalHeaderItem(3)->setToolTip(
        QStringLiteral("Время от конца знака до нажатия, по верным ответам. Красным — знаки, "
                       "узнаваемые в среднем за секунду и дольше: цель — быстрее секунды."));
    // Tables from signTableOf() select whole rows; with a single selection at most one sign is
    // chosen, and drawReactionWeeks() draws one line for it.
    reactionSignTable->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(reactionSignTable, &QTableWidget::itemSelectionChanged, this,
            platform::guarded(this, &StatisticsWindow::drawReactionWeeks));
    reactionWeeksView = chartView(reactionFigures, QStringLiteral("ReactionWeeksView"),
                                  QStringLiteral("Среднее время реакции по неделям"));
    return figuresTab(this, reactionPages, reactionFigures, reactionSummaryLabel, reactionSignTable,
                      reactionWeeksView);
}

// Waits for the readers while the window is still whole, since a running one posts its result to
// this object, and a QThread must not be destroyed while it runs. Results still queued are dropped
// along with the window. Closing can therefore take as long as the slowest read still going on.
StatisticsWindow::~StatisticsWindow()
{
    for (const std::unique_ptr<QThread> &reader : m_readers)
        reader->wait();
}

// Reads the record anew for the chosen period and shows it. Each way out either shows something,
// be it figures or the reason there are none, or leaves a thread at work that will.
void StatisticsWindow::refresh()
{
    record::Record *rec = m_openRecord();
    const int days = periodBox->currentData().toInt();
    // For 7 days the limit is this moment less seven days, not a midnight. An invalid time means
    // no limit.
    const QDateTime since = days > 0 ? QDateTime::currentDateTimeUtc().addDays(-days) : QDateTime();
    // Raised before the first return, so a thread from an earlier refresh is outdated even when
    // this one ends at once with a message.
    const int asked = ++m_asked;
    exportButton->setEnabled(rec != nullptr);
    // Readers that have finished are destroyed here, at the next refresh. Those still running are
    // kept, as nothing stops them; their results will be found outdated.
    std::erase_if(m_readers, [](const std::unique_ptr<QThread> &t) { return t->isFinished(); });
    if (rec == nullptr) {
        // Empty figures are shown with the message, so the tables and charts don't keep the
        // numbers of an earlier refresh.
        showFigures(record::statistics({}, {}), QStringLiteral("Запись занятий недоступна."));
        return;
    }
    // Locked by another program when last tried: once more, and if it still is, it is said so
    // rather than shown empty.
    if (rec->busy())
        rec->retry();
    if (rec->busy()) {
        showFigures(record::statistics({}, {}),
                    QStringLiteral("Запись занятий %1 занята другой программой: статистика "
                                   "будет показана, когда запись освободится.")
                        .arg(QDir::toNativeSeparators(rec->path())));
        return;
    }
    try {
        // The last ids stand for the size of the whole record, whatever the period. When both are
        // within their limits, the limits included, the figures are read here and shown before
        // refresh() returns. If either is above, a thread does the reading and the window stays
        // responsive. All the reads are done before showFigures() starts, so one that fails leaves
        // nothing half drawn.
        if (rec->lastSessionId() <= record::ReadAtOnceSessions &&
            rec->lastSendingSessionId() <= record::ReadAtOnceSendingSessions) {
            showFigures(
                record::statistics(rec->sessions(since), rec->signSummaries(since),
                                   rec->sendingSessions(since), rec->sendingSignSummaries(since),
                                   rec->reactionRounds(since), rec->reactionSignSummaries(since),
                                   rec->reactionWeeks(since)),
                QString());
            return;
        }
    } catch (const record::Error &error) {
        showFigures(record::statistics({}, {}), QString::fromStdString(error.what()));
        return;
    }
    // Stays true until showFigures() runs. Meanwhile the old tables and charts remain, and only
    // the texts change to show that figures are on their way.
    m_reading = true;
    summaryLabel->setText(QStringLiteral("…"));
    // Both pages of the sending and reaction tabs get the mark, since either may be the one in
    // view.
    sendingEmptyLabel->setText(QStringLiteral("…"));
    sendingSummaryLabel->setText(QStringLiteral("…"));
    reactionEmptyLabel->setText(QStringLiteral("…"));
    reactionSummaryLabel->setText(QStringLiteral("…"));
    // The thread gets the path and version by value and opens a reader of its own. It must not use
    // rec, which stays with the window's thread.
    const QString path = rec->path();
    const int version = rec->version();
    m_readers.emplace_back(QThread::create([this, asked, path, version, since] {
        record::Statistics figures;
        QString problem;
        try {
            const record::RecordReader reader(path, version);
            figures = record::statistics(
                reader.sessions(since), reader.signSummaries(since), reader.sendingSessions(since),
                reader.sendingSignSummaries(since), reader.reactionRounds(since),
                reader.reactionSignSummaries(since), reader.reactionWeeks(since));
        } catch (const record::Error &error) {
            // A failed read still ends in a result: empty figures and the reason, handled below
            // like any other, so the waiting marks are cleared.
            figures = record::statistics({}, {});
            problem = QString::fromStdString(error.what());
        }
        // Queued to the window, which waits for this thread before it goes.
        QMetaObject::invokeMethod(
            this,
            [this, asked, figures, problem] {
                // Runs in the window's thread, where m_asked is changed too, so no lock is needed.
                // If refresh 4 asked for 30 days and refresh 5 for 7, the result of 4 finds
                // m_asked at 5 and is dropped, whichever thread ends first. m_reading is left as
                // the newer refresh set it.
                if (asked != m_asked)
                    return;
                showFigures(figures, problem);
                // Emitted for figures that came from a thread; when refresh() shows them itself,
                // it is not.
                emit figuresShown();
            },
            Qt::QueuedConnection);
    }));
    // Started only once it is in m_readers, so the destructor knows of each thread that runs.
    m_readers.back()->start();
}

// Puts one set of figures on all three tabs. A problem that isn't empty takes the place of the
// summaries, and the callers then pass empty figures with it.
void StatisticsWindow::showFigures(const record::Statistics &figures, const QString &problem)
{
    m_reading = false;
    summaryLabel->setText(problem.isEmpty() ? figures.summary : problem);

    // The table, the weakest signs first.
    signTable->setSortingEnabled(false);
    // Sorting has to be off here: otherwise a row would move as soon as its percent was set, and
    // its last cell would land in another row. A smaller count drops the rows left from the
    // figures before, and setItem() deletes the cell it replaces.
    signTable->setRowCount(int(figures.signs.size()));
    for (int row = 0; row < int(figures.signs.size()); ++row) {
        const record::SignRow &s = figures.signs[std::size_t(row)];
        signTable->setItem(row, 0, signItem(s.sign));
        signTable->setItem(row, 1, numberItem(s.sent, QString::number(s.sent)));
        // Sorted by the number, shown by the text prepared with it.
        signTable->setItem(row, 2, numberItem(s.percent, s.percentText));
        signTable->setItem(row, 3, new QTableWidgetItem(s.mistake));
    }
    sortByPercent(signTable);

    // Score and speed per session over time.
    drawProgress(progressView->chart(),
                 {figures.scorePoints, figures.speedPoints, figures.pointsVisible, figures.time,
                  figures.speedAxisMax, QStringLiteral("оценка, %"),
                  QStringLiteral("скорость, знаков в минуту"), QStringLiteral("зн/мин")});

    // Accuracy per sign as bars, the weakest first. Two sets stacked, one of them empty at each
    // sign: the weak signs stand out in red.
    QChart *accuracy = accuracyView->chart();
    clearChart(accuracy);
    auto *bars = new QBarSet(QStringLiteral("%1 % и больше").arg(record::WeakBelowPercent));
    bars->setColor(QColor(70, 130, 180));
    bars->setBorderColor(QColor(40, 80, 120));
    auto *weakBars = new QBarSet(QStringLiteral("меньше %1 %").arg(record::WeakBelowPercent));
    weakBars->setColor(QColor(205, 70, 60));
    weakBars->setBorderColor(QColor(130, 40, 30));
    QStringList categories;
    // Each sign adds one value to both sets and one category, which keeps the three in step, as
    // bars and signs are matched by position. A sign marked weak at 40 % gives 0 to bars and 40 to
    // weakBars, so the stack is 40 high and wholly red.
    for (const record::SignBar &bar : figures.bars) {
        *bars << (bar.weak ? 0.0 : bar.percent);
        *weakBars << (bar.weak ? bar.percent : 0.0);
        categories << bar.sign;
    }
    auto *series = new QStackedBarSeries;
    series->append(weakBars);
    series->append(bars);
    series->setBarWidth(0.8);
    accuracy->addSeries(series);
    accuracy->legend()->setAlignment(Qt::AlignTop);
    auto *signAxis = new QBarCategoryAxis;
    signAxis->append(categories);
    signAxis->setLabelsFont(SansFont(10, true));
    // No title here, as the chart's own title already names the percent.
    QValueAxis *accuracyAxis = valueAxis(0, 100, QString());
    accuracy->addAxis(signAxis, Qt::AlignBottom);
    accuracy->addAxis(accuracyAxis, Qt::AlignLeft);
    series->attachAxis(signAxis);
    series->attachAxis(accuracyAxis);

    // Score against SNR, the sessions sent through band conditions only.
    QChart *snr = snrView->chart();
    clearChart(snr);
    auto *banded = new QScatterSeries;
    banded->setName(QStringLiteral("занятия с помехами"));
    banded->setColor(QColor(0, 110, 0));
    banded->setBorderColor(QColor(0, 70, 0));
    banded->setMarkerSize(7);
    banded->replace(figures.snrPoints);
    snr->addSeries(banded);
    snr->legend()->setAlignment(Qt::AlignTop);
    QValueAxis *snrAxis =
        valueAxis(figures.snr.min, figures.snr.max, QStringLiteral("сигнал/шум, дБ"));
    // A tick every 5 dB, on the multiples of 5 the axis ends on.
    snrAxis->setTickType(QValueAxis::TicksDynamic);
    // Ticks are counted from 0: an axis from -5 to 15 gets them at -5, 0, 5, 10 and 15. Fixed
    // ticks would divide the range into equal parts, wherever those fall.
    snrAxis->setTickAnchor(0);
    snrAxis->setTickInterval(5);
    QValueAxis *scoreAxis = valueAxis(0, 100, QStringLiteral("%"));
    snr->addAxis(snrAxis, Qt::AlignBottom);
    snr->addAxis(scoreAxis, Qt::AlignLeft);
    banded->attachAxis(snrAxis);
    banded->attachAxis(scoreAxis);

    // The problem goes along with the figures, so each of these tabs can show it in place of its
    // own summary.
    showSending(figures.sending, problem);
    showReaction(figures.reaction, problem);
}

void StatisticsWindow::showSending(const record::SendingStatistics &sending, const QString &problem)
{
    // With none, or none that can be read, a line in place of an empty table and chart.
    sendingEmptyLabel->setText(problem.isEmpty() ? sending.summary : problem);
    // The figures are shown only if there was no problem and there is something to show. The table
    // and chart are filled in either case, so the hidden page doesn't keep old numbers.
    sendingPages->setCurrentWidget(problem.isEmpty() && sending.any ? sendingFigures
                                                                    : sendingEmptyLabel);
    sendingSummaryLabel->setText(sending.summary);

    // Off for the same reason as in signTable: the percent of column 2 is set before the spread of
    // column 3.
    sendingSignTable->setSortingEnabled(false);
    sendingSignTable->setRowCount(int(sending.signs.size()));
    for (int row = 0; row < int(sending.signs.size()); ++row) {
        const record::SendingSignRow &s = sending.signs[std::size_t(row)];
        sendingSignTable->setItem(row, 0, signItem(s.sign));
        sendingSignTable->setItem(row, 1, numberItem(s.keyed, QString::number(s.keyed)));
        sendingSignTable->setItem(row, 2, numberItem(s.percent, s.percentText));
        sendingSignTable->setItem(row, 3, numberItem(s.spreadPercent, s.spreadText));
    }
    sortByPercent(sendingSignTable);

    drawProgress(sendingProgressView->chart(),
                 {sending.scorePoints, sending.speedPoints, sending.pointsVisible, sending.time,
                  sending.speedAxisMax, QStringLiteral("распознано верно, %"),
                  QStringLiteral("скорость передачи, слов в минуту"), QStringLiteral("слов/мин")});
}

void StatisticsWindow::showReaction(const record::ReactionStatistics &reaction,
                                    const QString &problem)
{
    // A copy is kept because drawReactionWeeks() runs again at each later selection, when the
    // figures passed in here may be gone.
    m_reaction = std::make_unique<record::ReactionStatistics>(reaction);
    reactionEmptyLabel->setText(problem.isEmpty() ? reaction.summary : problem);
    reactionPages->setCurrentWidget(problem.isEmpty() && reaction.any ? reactionFigures
                                                                      : reactionEmptyLabel);
    reactionSummaryLabel->setText(reaction.summary);

    // Filled without a selection; the chart is drawn once, at the end.
    const QSignalBlocker quiet(reactionSignTable);
    // The selection is dropped, as after the refill the same row may hold another sign. The
    // blocker lasts to the end of the method, so the table's signal doesn't start a drawing from a
    // half-filled table.
    reactionSignTable->clearSelection();
    reactionSignTable->setSortingEnabled(false);
    reactionSignTable->setRowCount(int(reaction.signs.size()));
    // The signs never answered right sort as the slowest.
    const double untimed = std::numeric_limits<double>::max();
    for (int row = 0; row < int(reaction.signs.size()); ++row) {
        const record::ReactionSignRow &s = reaction.signs[std::size_t(row)];
        reactionSignTable->setItem(row, 0, signItem(s.sign));
        reactionSignTable->setItem(row, 1, numberItem(s.times, QString::number(s.times)));
        reactionSignTable->setItem(row, 2, numberItem(s.percent, s.percentText));
        // With means of 400 and 1200 ms and a sign never answered right, the descending order is
        // that sign, 1200, 400. The cell still shows meanText, not the huge number it sorts by.
        QTableWidgetItem *mean = numberItem(s.timed ? s.meanMs : untimed, s.meanText);
        if (s.slow) {
            mean->setForeground(QColor(180, 30, 20));
            mean->setBackground(QColor(250, 225, 220));
            mean->setToolTip(QStringLiteral("Секунда и дольше"));
        }
        reactionSignTable->setItem(row, 3, mean);
        reactionSignTable->setItem(row, 4,
                                   numberItem(s.timed ? s.medianMs : untimed, s.medianText));
    }
    // This table opens on the mean time, not the percent, so sortByPercent() isn't used. As there,
    // the column is set first and sorting turned on after.
    reactionSignTable->horizontalHeader()->setSortIndicator(3, Qt::DescendingOrder);
    reactionSignTable->setSortingEnabled(true);
    drawReactionWeeks();
}

// Draws the weekly means of all signs, those of the selected sign if there is one, and the target
// line. Called by showReaction() after a refill and by the table when the selection changes, it
// takes its data from m_reaction.
void StatisticsWindow::drawReactionWeeks()
{
    QChart *chart = reactionWeeksView->chart();
    clearChart(chart);
    // Before the first showReaction() there are no figures, and the chart stays empty.
    if (!m_reaction)
        return;
    const record::ReactionStatistics &reaction = *m_reaction;
    auto *all = new QLineSeries;
    all->setName(QStringLiteral("все знаки"));
    all->setPen(QPen(QColor(30, 70, 200), 2));
    all->replace(reaction.weekPoints);
    all->setPointsVisible(true);
    chart->addSeries(all);

    // A selected row gives one item per cell, and any of them tells the row.
    const QList<QTableWidgetItem *> selected = reactionSignTable->selectedItems();
    const int row = selected.isEmpty() ? -1 : selected.front()->row();
    if (row >= 0) {
        // The sign is read from the table and not from reaction.signs by index, because sorting
        // moves the rows away from the order they were filled in.
        const QString sign = reactionSignTable->item(row, 0)->text();
        auto *own = new QLineSeries;
        own->setName(QStringLiteral("знак «%1»").arg(sign));
        own->setPen(QPen(QColor(0, 110, 0), 2));
        // A sign may have no weekly points. Its line then stays empty but is still named in the
        // legend, so the selection is seen to have worked.
        const auto points = reaction.signWeekPoints.find(sign);
        if (points != reaction.signWeekPoints.end())
            own->replace(points->second);
        own->setPointsVisible(true);
        chart->addSeries(own);
    }

    auto *time = new QDateTimeAxis;
    time->setFormat(QStringLiteral("dd.MM"));
    time->setLabelsFont(SansFont(10));
    // A tick on each Monday, while they are few enough to be read.
    time->setTickCount(reaction.weeks < MondayTicksUpTo ? reaction.weeks + 1 : 8);
    if (reaction.firstWeek.isValid())
        time->setRange(reaction.firstWeek, reaction.lastWeek);
    QValueAxis *ms = valueAxis(0, reaction.axisMaxMs, QStringLiteral("мс"));
    ms->setTickType(QValueAxis::TicksDynamic);
    ms->setTickAnchor(0);
    // An axis up to 3000 ms has a tick every 500, 7 in all; one up to 4000 has a tick every 1000,
    // 5 in all.
    ms->setTickInterval(reaction.axisMaxMs > 3000 ? 1000 : 500);
    chart->addAxis(time, Qt::AlignBottom);
    chart->addAxis(ms, Qt::AlignLeft);

    // The courses' target, across the whole axis.
    auto *target = new QLineSeries;
    target->setName(QStringLiteral("цель: %1 мс").arg(record::SlowReactionMs));
    target->setPen(QPen(QColor(205, 70, 60), 1.5, Qt::DashLine));
    // Taken after the range is set, so the line runs from edge to edge. A date axis places points
    // by milliseconds since the epoch, which is why the ends are converted.
    const double from = double(time->min().toMSecsSinceEpoch());
    const double to = double(time->max().toMSecsSinceEpoch());
    target->append(from, record::SlowReactionMs);
    target->append(to, record::SlowReactionMs);
    chart->addSeries(target);
    // Attached in one loop at the end, when all the series and both axes are on the chart. The
    // line of the selected sign is included only if it was added.
    for (QAbstractSeries *series : chart->series()) {
        series->attachAxis(time);
        series->attachAxis(ms);
    }
    chart->legend()->setAlignment(Qt::AlignTop);
}

// Writes the record to a CSV file the user picks. The record is asked for again rather than kept
// from the last refresh, and the chosen period isn't passed to the export.
void StatisticsWindow::exportClick()
{
    record::Record *rec = m_openRecord();
    if (rec == nullptr)
        return;
    const std::optional<QString> path = platform::fileChooser().choose(
        this, {platform::FileDialogKind::Save,
               {QStringLiteral("таблица CSV (*.csv)"), QStringLiteral("все файлы (*)")},
               QStringLiteral("занятия.csv")});
    if (!path)
        return;
    QFile file(*path);
    QString problem;
    // Truncate empties an existing file at once, so if the export fails later, its former contents
    // are already gone.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        problem = file.errorString();
    } else {
        try {
            rec->exportCsv(file);
            // QFile buffers what is written, so an error in the last part may show only here. Left
            // to the closing of the file, it would go unreported.
            if (!file.flush())
                problem = file.errorString();
        } catch (const record::Error &error) {
            problem = QString::fromStdString(error.what());
        }
    }
    // Both kinds of failure, the file's and the record's, meet here in one message; a successful
    // export says nothing.
    if (!problem.isEmpty()) {
        auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Тиктон"),
                                    QStringLiteral("Файл %1 не записан: %2").arg(*path, problem),
                                    QMessageBox::Ok, this);
        box->setObjectName(QStringLiteral("ExportMessage"));
        // The box is shown without waiting for an answer and outlives this call, so it deletes
        // itself when closed.
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->show();
    }
}
