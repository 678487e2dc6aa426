#pragma once

#include "sending/SendingCheck.h"
#include "sending/SendingTiming.h"

#include <QStringList>
#include <QWidget>

#include <vector>

class QLabel;
class QTextBrowser;

namespace sending {

// The keyed timeline of a few signs under their ideal one, on one time scale, each labelled
// with the sign and how far it was off.
class TimingPicture : public QWidget
{
public:
    explicit TimingPicture(QWidget *parent);

    void setSigns(const std::vector<SignTiming> &signs);
    // The labels as drawn, one for each sign (tests read them).
    const QStringList &labels() const { return m_labels; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::vector<SignTiming> m_signs;
    QStringList m_labels;
};

// "Результат передачи": the target and what was read side by side with the marks of the copy
// check, the score, the speed, and the timing against the ideal for the set speed: the mean and
// spread of every kind of element and gap, the dash-to-dot ratio, and the worst signs' timelines.
// It only draws what the check and SendingTiming found.
class SendingResultWindow : public QWidget
{
    Q_OBJECT
public:
    explicit SendingResultWindow(QWidget *parent);

    void showOutcome(const SendingOutcome &outcome);
    // A line about the record under the result (a session that could not be stored); empty
    // for none. A new outcome clears it.
    void setRecordNote(const QString &text);

    QLabel *scoreLabel = nullptr;
    QLabel *speedLabel = nullptr; // set and keyed speed, mode, duration
    QLabel *echoLabel = nullptr;  // the echo drill's first tries; hidden without it
    QTextBrowser *groupsView = nullptr;
    QLabel *ratioLabel = nullptr;  // the dash-to-dot ratio
    QLabel *timingTable = nullptr; // mean and spread of each kind against the ideal
    QLabel *worstTitle = nullptr;
    TimingPicture *picture = nullptr;
    QLabel *recordNote = nullptr;
};

} // namespace sending
