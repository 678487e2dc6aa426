/*
 * Provides the chart pieces for showing a round item by item: an empty view, a way to clear it for
 * new data, point series and an item axis. Series and axes are returned without a parent, so the
 * caller must add them to a chart, which then owns them.
 */
#include "ui/RoundCharts.h"

#include "ui/Fonts.h"

#include <QChart>
#include <QChartView>
#include <QValueAxis>

#include <algorithm>

namespace ui {

QChartView *newRoundChartView(QWidget *parent, const QString &name, const QString &title)
{
    auto *chart = new QChart;
    chart->setTitle(title);
    chart->setTitleFont(SansFont(12, true));
    chart->legend()->setFont(SansFont(11));
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->setAnimationOptions(QChart::NoAnimation);
    auto *view = new QChartView(chart, parent);
    view->setObjectName(name);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumHeight(260);
    return view;
}

void clearChart(QChart *chart)
{
    // removeAllSeries() deletes the series, but removeAxis() hands ownership back, so each axis
    // must be deleted here. The loop runs over a returned list, which removal does not alter.
    chart->removeAllSeries();
    for (QAbstractAxis *axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
}

QScatterSeries *newMarks(const QString &name, const QColor &colour,
                         QScatterSeries::MarkerShape shape)
{
    auto *series = new QScatterSeries;
    series->setName(name);
    series->setMarkerShape(shape);
    series->setMarkerSize(9);
    series->setColor(colour);
    series->setBorderColor(colour);
    return series;
}

QValueAxis *newItemAxis(const QString &title, std::size_t count)
{
    auto *axis = new QValueAxis;
    axis->setTitleText(title);
    axis->setLabelFormat(QStringLiteral("%d"));
    axis->setLabelsFont(SansFont(10));
    // Half a step of room keeps the first and last marks off the edges. One item gives 0.5 to 2.5,
    // thirty give 0.5 to 30.5.
    axis->setRange(0.5, std::max<double>(2, double(count)) + 0.5);
    axis->setTickType(QValueAxis::TicksDynamic);
    const bool longRound = count > 20;
    // Up to 20 items are labelled 1, 2, 3; longer rounds 5, 10, 15.
    axis->setTickAnchor(longRound ? 0 : 1);
    axis->setTickInterval(longRound ? 5 : 1);
    return axis;
}

QString roundDurationText(std::int64_t ms)
{
    // Rounds before splitting, so 59500 ms gives "1 мин 00 с", never "60 с".
    const std::int64_t seconds = (ms + 500) / 1000;
    if (seconds < 60)
        return QStringLiteral("%1 с").arg(seconds);
    return QStringLiteral("%1 мин %2 с")
        .arg(seconds / 60)
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace ui
