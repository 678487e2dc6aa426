#pragma once

#include <QWidget>

#include <functional>

class QChart;
class QChartView;
class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace record {
class Record;
}

// "Статистика": the learner's record over all sessions or the last 7 or 30 days: a table of
// the signs (times sent, percent right, the most frequent wrong copy), the score and speed of
// every session over time, each sign's accuracy as bars (weakest first), and the sessions
// exported as CSV. It draws the figures that record::statistics makes of what the record
// answers.
class StatisticsWindow : public QWidget
{
    Q_OBJECT
public:
    // openRecord gives the record, or nullptr when there is none to be had.
    StatisticsWindow(QWidget *parent, std::function<record::Record *()> openRecord);

    // Reads the record again for the period chosen.
    void refresh();
    // Asks for a file and writes the sessions to it as CSV.
    void exportClick();

    QComboBox *periodBox = nullptr; // all, 7 days, 30 days
    QTableWidget *signTable = nullptr;
    QChartView *progressView = nullptr;
    QChartView *accuracyView = nullptr;
    QPushButton *exportButton = nullptr;
    QLabel *summaryLabel = nullptr;

private:
    std::function<record::Record *()> m_openRecord;
};
