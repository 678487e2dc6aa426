#pragma once

// The result of a recognition round: the mean and median reaction of the right answers, the
// accuracy, a table per item (how often it came, how often right, its mean and median, the ones
// at or over a second marked), and the reaction of every item over the round on a chart (right
// and wrong marked each their own way, a line at a second: the goal). It only draws the round
// and the summary it is given.

#include "record/Record.h"
#include "training/Reaction.h"

#include <QString>
#include <QWidget>

class QChartView;
class QLabel;
class QTableWidget;

namespace reaction {

// A reaction at or over this is too slow for a sign known at once.
constexpr double GoalMs = 1000;

class ReactionResultWindow : public QWidget
{
    Q_OBJECT
public:
    explicit ReactionResultWindow(QWidget *parent);

    // summary: of the round's answers (training::summarise); roundItems: the items a whole
    // round has (more than round.items when it was left early); recordError: why the round
    // could not be stored, empty when it was.
    void showRound(const record::ReactionRound &round, const training::ReactionSummary &summary,
                   int roundItems, const QString &recordError);

    QLabel *meanLabel = nullptr;    // the mean and median, large
    QLabel *summaryLabel = nullptr; // accuracy, duration
    QLabel *goalLabel = nullptr;    // which items are at or over a second
    QLabel *leftLabel = nullptr;    // the round was left early; hidden otherwise
    QChartView *chartView = nullptr;
    QTableWidget *itemsTable = nullptr; // item, times, right, mean ms, median ms
    QLabel *recordNote = nullptr;

private:
    void drawChart(const record::ReactionRound &round);
};

} // namespace reaction
