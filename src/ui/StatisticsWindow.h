#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QChart;
class QChartView;
class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QTableWidget;
class QThread;

namespace record {
class Record;
struct ReactionStatistics;
struct SendingStatistics;
struct Statistics;
} // namespace record

// "Статистика": the learner's record over all sessions or the last 7 or 30 days, in two tabs.
// "Приём": a table of the signs (times sent, percent right, the most frequent wrong copy), the
// score and speed of every session over time, each sign's accuracy as bars (weakest first), the
// score of the sessions sent through band conditions against their SNR, and the sessions
// exported as CSV. "Передача": a table of the signs keyed (times keyed, percent decoded right,
// the spread of their timing) and the share decoded right and the keyed speed of every sending
// session over time; a line that there are none in their place while there are none.
// "Узнавание": a table of the signs of the recognition rounds (times, percent right, the mean
// and median reaction of the right answers, a mean of a second or more marked) and the mean
// reaction by week, of all signs and of the sign selected in the table, against a line at a
// second; likewise a line in their place while there are none. It draws
// the figures that record::statistics makes of what the record answers. A large record is read
// on a thread of its own: the summaries show "…" until the figures come.
class StatisticsWindow : public QWidget
{
    Q_OBJECT
public:
    // openRecord gives the record, or nullptr when there is none to be had.
    StatisticsWindow(QWidget *parent, std::function<record::Record *()> openRecord);
    ~StatisticsWindow() override;

    // Reads the record again for the period chosen: at once when it is small, else on a
    // thread of its own, the figures drawn when they come.
    void refresh();
    // The figures of the last refresh are still being read.
    bool reading() const { return m_reading; }
    // Asks for a file and writes the sessions to it as CSV.
    void exportClick();

    QComboBox *periodBox = nullptr; // all, 7 days, 30 days
    QTabWidget *tabs = nullptr;     // "Приём", "Передача", "Узнавание"
    QTableWidget *signTable = nullptr;
    QChartView *progressView = nullptr;
    QChartView *accuracyView = nullptr;
    // Score against SNR: a point for each session sent through band conditions; the sessions
    // sent without are not on it.
    QChartView *snrView = nullptr;
    QPushButton *exportButton = nullptr;
    QLabel *summaryLabel = nullptr;

    // "Передача": the figures, or the line that stands in their place while there are none.
    QStackedWidget *sendingPages = nullptr;
    QLabel *sendingEmptyLabel = nullptr; // no sending sessions in the period, or why none are read
    QWidget *sendingFigures = nullptr;
    QLabel *sendingSummaryLabel = nullptr;
    QTableWidget *sendingSignTable = nullptr;
    QChartView *sendingProgressView = nullptr; // percent decoded right and keyed speed, WPM

    // "Узнавание", as "Передача".
    QStackedWidget *reactionPages = nullptr;
    QLabel *reactionEmptyLabel = nullptr;
    QWidget *reactionFigures = nullptr;
    QLabel *reactionSummaryLabel = nullptr;
    QTableWidget *reactionSignTable = nullptr;
    // The mean reaction by week, ms: all signs, the selected sign's, and the line at a second.
    QChartView *reactionWeeksView = nullptr;

signals:
    // The figures of a refresh read on another thread are drawn.
    void figuresShown();

private:
    QWidget *receivingTab();
    QWidget *sendingTab();
    QWidget *reactionTab();
    void showFigures(const record::Statistics &figures, const QString &problem);
    void showSending(const record::SendingStatistics &sending, const QString &problem);
    void showReaction(const record::ReactionStatistics &reaction, const QString &problem);
    // The chart of weeks of the figures shown, with the line of the sign selected in the table.
    void drawReactionWeeks();

    std::function<record::Record *()> m_openRecord;
    std::vector<std::unique_ptr<QThread>> m_readers; // a finished one goes at the next refresh
    int m_asked = 0; // refreshes asked for; an answer to an older one is dropped
    bool m_reading = false;
    std::unique_ptr<record::ReactionStatistics> m_reaction; // the figures the tab shows
};
