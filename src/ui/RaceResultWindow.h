#pragma once

// The result of a callsign race's round: the score, the top speed and the calls right, the
// speed of every call over the round on a chart (the right ones and the wrong ones marked each
// their own way), the mistakes as a table, and the record's top list with this round marked
// when it stands in it. It only draws the round and the list it is given.

#include "record/Record.h"

#include <QString>
#include <QWidget>

#include <vector>

class QChartView;
class QLabel;
class QTableWidget;

namespace race {

// Whether a round of the top list is the round just ended: the record hands back no id, so
// they are matched by the start (to the second, as the record keeps it) and the outcome.
bool sameRound(const record::RaceRound &listed, const record::RaceRound &round);

class RaceResultWindow : public QWidget
{
    Q_OBJECT
public:
    explicit RaceResultWindow(QWidget *parent);

    // roundCalls: the calls a whole round has (more than round.calls when it was left early);
    // recordError: why the round could not be stored, empty when it was.
    void showRound(const record::RaceRound &round, int roundCalls,
                   const std::vector<record::RaceRound> &top, const QString &recordError);

    // The top list's row of this round; -1 when it is not in the list.
    int markedRow() const { return m_markedRow; }

    QLabel *scoreLabel = nullptr;
    QLabel *summaryLabel = nullptr; // calls right of N, speeds, duration
    QLabel *leftLabel = nullptr;    // the round was left early; hidden otherwise
    QChartView *chartView = nullptr;
    QLabel *mistakesTitle = nullptr;
    QTableWidget *mistakesTable = nullptr; // number, sent, typed, speed
    QLabel *topTitle = nullptr;
    QTableWidget *topTable = nullptr; // rank, date, score, top speed, start speed
    QLabel *recordNote = nullptr;

private:
    void drawChart(const record::RaceRound &round);

    int m_markedRow = -1;
};

} // namespace race
