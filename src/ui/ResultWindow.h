#pragma once

#include "training/CopyCheck.h"

#include <QString>
#include <QWidget>

#include <utility>
#include <vector>

class QLabel;
class QTextBrowser;

// "Результат приёма": the groups sent and copied side by side, each sign marked in colour and
// with a sign of its own (✓ right, ✗ wrong, – missed, + extra), the score, the speed and the
// mistakes of the session. It only draws what the check found.
class ResultWindow : public QWidget
{
    Q_OBJECT
public:
    explicit ResultWindow(QWidget *parent);

    void showResult(const training::CopyResult &result, double signsPerMinute,
                    double groupsPerMinute);
    // A line about the record under the result (a session that could not be stored); empty
    // for none.
    void setRecordNote(const QString &text);
    // The abbreviations sent and what they mean, in the order sent; hidden when none.
    void setMeanings(const std::vector<std::pair<QString, QString>> &meanings);
    // A line about the lesson under the score (the step to the next one); empty for none.
    void setLessonNote(const QString &text);

    QLabel *scoreLabel = nullptr;
    QLabel *speedLabel = nullptr;
    QTextBrowser *groupsView = nullptr;
    QTextBrowser *mistakesView = nullptr;
    QLabel *recordNote = nullptr;
    QLabel *lessonNote = nullptr;
    QLabel *meaningsTitle = nullptr;
    QTextBrowser *meaningsView = nullptr;

    // The marks, as the window writes them (tests look for them).
    static QString markOf(training::Mark mark);
};
