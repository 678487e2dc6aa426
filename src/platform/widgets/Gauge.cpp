/*
 * Paints a bar and its percentage, both derived from the progress and the range at each paint. The
 * setters store a value and request a repaint only when it differs.
 */
#include "platform/widgets/Gauge.h"

#include "platform/Error.h"

#include <QPainter>

#include <cstdint>

namespace platform {

Gauge::Gauge(QWidget *parent) : QWidget(parent)
{}

void Gauge::setMaxValue(int value)
{
    if (value < m_minValue)
        throw Error("Property value out of range");
    if (value == m_maxValue)
        return;
    m_maxValue = value;
    update();
}

void Gauge::setProgress(int value)
{
    if (value == m_progress)
        return;
    m_progress = value;
    update();
}

// Rounds down: 2 of 3 gives 66. Progress above the maximum is tested first, so it reads 100 even
// when the range is empty; past both tests the range is positive.
int Gauge::percentDone() const
{
    if (m_progress > m_maxValue)
        return 100;
    if (m_progress <= m_minValue || m_maxValue == m_minValue)
        return 0;
    // 64 bits keep the differences and the product with 100 from overflowing int.
    const std::int64_t done = std::int64_t(m_progress) - m_minValue;
    const std::int64_t range = std::int64_t(m_maxValue) - m_minValue;
    return int(done * 100 / range);
}

void Gauge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect whole = rect();
    painter.fillRect(whole, Qt::white);
    const QRect inner = whole.adjusted(1, 1, -1, -1);
    const int filledWidth = int(std::int64_t(inner.width()) * percentDone() / 100);
    const QRect filled(inner.left(), inner.top(), filledWidth, inner.height());
    painter.fillRect(filled, Qt::black);

    // The percentage reads black on the empty part and white on the filled part.
    const QString text = QString::number(percentDone()) + QLatin1Char('%');
    painter.setPen(Qt::black);
    painter.drawText(inner, Qt::AlignCenter, text);
    painter.setClipRect(filled);
    painter.setPen(Qt::white);
    painter.drawText(inner, Qt::AlignCenter, text);
    painter.setClipping(false);

    painter.setPen(Qt::gray);
    // The one-pixel outline is drawn at x + width and y + height, so the rectangle is shrunk by
    // one to stay visible.
    painter.drawRect(whole.adjusted(0, 0, -1, -1));
}

} // namespace platform
