#pragma once

// What the result windows of the drills run in rounds (the callsign race, the recognition
// drill) draw alike: a chart of one figure over the round's items, the right and wrong ones
// marked each their own way, and the round's length in words.

#include <QColor>
#include <QScatterSeries>
#include <QString>

#include <cstdint>

class QChart;
class QChartView;
class QValueAxis;
class QWidget;

namespace ui {

// An empty chart with its title, in the windows' fonts, in a view named name.
QChartView *newRoundChartView(QWidget *parent, const QString &name, const QString &title);
// Takes out the chart's series and axes, to draw a new round.
void clearChart(QChart *chart);
// The marks of one kind of answer.
QScatterSeries *newMarks(const QString &name, const QColor &colour,
                         QScatterSeries::MarkerShape shape);
// The axis of the items 1 to count (at least 2): every item numbered in a short round, every
// fifth in a long one.
QValueAxis *newItemAxis(const QString &title, std::size_t count);
// "42 с", "3 мин 05 с": ms rounded to the second.
QString roundDurationText(std::int64_t ms);

} // namespace ui
