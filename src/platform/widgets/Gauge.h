#pragma once

#include <QWidget>

namespace platform {

// A progress gauge with its percentage as text. A maximum below the minimum is refused with
// platform::Error; a progress above the maximum shows as full.
class Gauge : public QWidget
{
    Q_OBJECT
public:
    explicit Gauge(QWidget *parent = nullptr);

    int minValue() const { return m_minValue; }
    int maxValue() const { return m_maxValue; }
    void setMaxValue(int value);
    int progress() const { return m_progress; }
    void setProgress(int value);
    int percentDone() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_minValue = 0;
    int m_maxValue = 100;
    int m_progress = 0;
};

} // namespace platform
