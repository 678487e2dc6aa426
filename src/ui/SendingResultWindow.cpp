/*
 * Shows the outcome of one check: plain text for score, speed and echo, HTML for the groups and
 * the timing table, and a painted picture of the worst signs. showOutcome() works out the timing
 * once, from the decoded signs and the set dot length, and feeds the table, the ratio line and the
 * picture from it. TimingPicture keeps its own copy of the signs with their labels, so it can
 * repaint without the outcome. The record note is set separately, after the outcome.
 */
#include "ui/SendingResultWindow.h"

#include "platform/Codec1251.h"
#include "training/widgets/SpeedText.h"
#include "ui/Fonts.h"
#include "ui/ResultParts.h"

#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace sending {

namespace {

constexpr int BlockHeight = 64;  // a sign's label and its two timelines
constexpr int CaptionWidth = 58; // "норма", "ключ"
constexpr int BarHeight = 12;
constexpr int ScaleHeight = 20; // the scale under the timelines

const QColor IdealColour(0x9a, 0xa5, 0xb1);
const QColor KeyedColour(0x2a, 0x5c, 0xaa);

// The locale is fixed, so the decimal comma does not depend on the system's settings: 3.456 with 2
// decimals reads "3,46".
QString number(double value, int decimals)
{
    return QLocale(QLocale::Russian, QLocale::Russia).toString(value, 'f', decimals);
}

// Without decimals for a whole number: "3", "3,5".
QString shortNumber(double value)
{
    return QLocale(QLocale::Russian, QLocale::Russia)
        .toString(value, 'g', QLocale::FloatingPointShortest);
}

// The length, then the same in dots: 180 ms at a dot of 60 ms reads "180 мс (3,00)".
QString msAndDots(double ms, double dotMs)
{
    return QStringLiteral("%1 мс (%2)").arg(number(ms, 0), number(ms / dotMs, 2));
}

// Tenths below ten seconds, whole seconds from there on. Rounding comes before the split into
// minutes, so 59600 ms becomes 60 seconds and reads "1 мин 00 с", not "60 с".
QString durationText(double ms)
{
    if (ms < 10000)
        return QStringLiteral("%1 с").arg(number(ms / 1000, 1));
    const auto seconds = qint64(std::lround(ms / 1000));
    if (seconds < 60)
        return QStringLiteral("%1 с").arg(seconds);
    return QStringLiteral("%1 мин %2 с")
        .arg(seconds / 60)
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString partName(TimingPart part)
{
    switch (part) {
    case TimingPart::Dot:
        return QStringLiteral("Точка");
    case TimingPart::Dash:
        return QStringLiteral("Тире");
    case TimingPart::ElementGap:
        return QStringLiteral("Пауза внутри знака");
    case TimingPart::SignGap:
        return QStringLiteral("Пауза между знаками");
    case TimingPart::WordGap:
        return QStringLiteral("Пауза между словами");
    }
    return {};
}

QString timingHtml(const SendingTiming &timing)
{
    QString html = QStringLiteral(
        "<table cellspacing=\"0\" cellpadding=\"3\"><tr><td></td><td><i>норма</i></td>"
        "<td><i>в среднем</i></td><td><i>разброс</i></td><td align=\"right\"><i>раз</i></td></tr>");
    // The index is also the TimingPart, so the enumerators have to keep the order of timing.parts.
    for (std::size_t p = 0; p < TimingPartCount; ++p) {
        const PartTiming &part = timing.parts[p];
        const QString none = QStringLiteral("—");
        // The mean needs one sample and the spread two; otherwise a dash stands in the cell. The
        // four texts go in with one arg() call, and the count then fills %5, the only marker left.
        html += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td>%4</td>"
                               "<td align=\"right\">%5</td></tr>")
                    .arg(partName(TimingPart(p)), msAndDots(part.idealMs, timing.dotMs),
                         part.count > 0 ? msAndDots(part.meanMs, timing.dotMs) : none,
                         part.count > 1 ? msAndDots(part.spreadMs, timing.dotMs) : none)
                    .arg(part.count);
    }
    html += QStringLiteral("</table>");
    return html;
}

} // namespace

TimingPicture::TimingPicture(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TimingPicture"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The labels are made here in the order of the signs, since painting takes label i for sign i.
void TimingPicture::setSigns(const std::vector<SignTiming> &signs)
{
    m_signs = signs;
    m_labels.clear();
    for (const SignTiming &sign : m_signs) {
        const QString text = platform::fromWindows1251(sign.text);
        const QString code = QString::fromStdString(sign.code);
        m_labels << (text == code ? text : QStringLiteral("%1 (%2)").arg(text, code)) +
                        QStringLiteral(": в среднем на %1 точки от нормы")
                            .arg(number(sign.errorDots, 2));
    }
    // Without this the layout would keep the height for the previous signs; update() alone only
    // repaints.
    updateGeometry();
    update();
}

QSize TimingPicture::sizeHint() const
{
    return {560, minimumSizeHint().height()};
}

QSize TimingPicture::minimumSizeHint() const
{
    // One block for each sign and the scale below them: 3 signs need 3 * 64 + 20 = 212. The empty
    // picture needs room for its one line of text.
    return {320, m_signs.empty() ? 24 : int(m_signs.size()) * BlockHeight + ScaleHeight};
}

void TimingPicture::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    painter.setPen(palette().text().color());
    if (m_signs.empty()) {
        painter.drawText(rect().adjusted(6, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("Все знаки переданы ровно."));
        return;
    }
    // One time scale for every sign, so that their lengths compare.
    double spanMs = 0;
    for (const SignTiming &sign : m_signs) {
        for (const std::vector<Stretch> *line : {&sign.keyed, &sign.ideal}) {
            // Only the last stretch is looked at, so each line has to be in order of time.
            if (!line->empty())
                spanMs = std::max(spanMs, line->back().startMs + line->back().lengthMs);
        }
    }
    // The margins take 58 + 12 = 70 pixels; a narrower widget still gets a width of 1. A widget of
    // 560 leaves 490, and for a span of 980 ms the scale is 0.5 pixel to the millisecond.
    const double left = CaptionWidth, width = std::max(1, this->width() - CaptionWidth - 12);
    const double scale = spanMs > 0 ? width / spanMs : 0;
    auto bars = [&](const std::vector<Stretch> &line, int y, const QColor &colour) {
        for (const Stretch &stretch : line) {
            // A stretch shorter than a pixel is still drawn one pixel wide, so that it does not
            // vanish.
            const QRectF bar(left + stretch.startMs * scale, y,
                             std::max(1.0, stretch.lengthMs * scale), BarHeight);
            painter.fillRect(bar, colour);
        }
    };
    for (std::size_t i = 0; i < m_signs.size(); ++i) {
        const SignTiming &sign = m_signs[i];
        const int top = int(i) * BlockHeight + 2;
        painter.setPen(palette().text().color());
        painter.drawText(QRect(6, top, this->width() - 12, 18), Qt::AlignLeft | Qt::AlignVCenter,
                         m_labels[int(i)]);
        // Within a block of 64 the label takes 2 to 20, the ideal bars 24 to 36 and the keyed ones
        // 42 to 54; a change to one of these offsets has to fit BlockHeight.
        const int idealY = top + 22, keyedY = top + 40;
        painter.drawText(QRect(6, idealY - 3, CaptionWidth - 8, BarHeight + 6),
                         Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("норма"));
        painter.drawText(QRect(6, keyedY - 3, CaptionWidth - 8, BarHeight + 6),
                         Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("ключ"));
        // Where the ideal's elements begin and end, down through the keyed line.
        painter.setPen(QPen(IdealColour, 1, Qt::DotLine));
        // Drawn before the bars, which then cover the lines where they meet.
        for (const Stretch &stretch : sign.ideal) {
            for (double atMs : {stretch.startMs, stretch.startMs + stretch.lengthMs}) {
                const double x = left + atMs * scale;
                painter.drawLine(QPointF(x, idealY), QPointF(x, keyedY + BarHeight));
            }
        }
        bars(sign.ideal, idealY, IdealColour);
        bars(sign.keyed, keyedY, KeyedColour);
    }
    // A scale of a round length of time, at most a quarter of the width.
    double stepMs = 10;
    // The candidates rise, so the last that fits is the longest. With a width of 490 and 0.5 pixel
    // to the millisecond the limit is 122.5: 200 ms takes 100 and fits, 500 ms takes 250 and does
    // not.
    for (double candidate : {20.0, 50.0, 100.0, 200.0, 500.0, 1000.0, 2000.0, 5000.0}) {
        if (candidate * scale <= width / 4)
            stepMs = candidate;
    }
    // Six pixels under the last block; the text reaches 8 further down, which stays inside
    // ScaleHeight.
    const int y = int(m_signs.size()) * BlockHeight + 6;
    painter.setPen(palette().text().color());
    painter.drawLine(QPointF(left, y), QPointF(left + stepMs * scale, y));
    for (double x : {left, left + stepMs * scale})
        painter.drawLine(QPointF(x, y - 3), QPointF(x, y + 3));
    painter.drawText(QRectF(left + stepMs * scale + 6, y - 8, 120, 16),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("%1 мс").arg(number(stepMs, 0)));
}

SendingResultWindow::SendingResultWindow(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("SendingResultWindow"));
    setWindowTitle(QStringLiteral("Результат передачи"));
    setFont(SansFont(11));
    resize(640, 720);

    scoreLabel = ui::newScoreLabel(this);
    speedLabel = new QLabel(this);
    speedLabel->setObjectName(QStringLiteral("SpeedLabel"));
    speedLabel->setWordWrap(true);
    echoLabel = new QLabel(this);
    echoLabel->setObjectName(QStringLiteral("EchoLabel"));
    echoLabel->hide();
    groupsView = ui::newGroupsView(this);
    groupsView->setMinimumHeight(120);
    auto *legend = new QLabel(ui::marksLegend(), this);
    legend->setObjectName(QStringLiteral("Legend"));
    auto *timingTitle =
        new QLabel(QStringLiteral("<b>Ритм</b> (в скобках — в точках заданной скорости):"), this);
    ratioLabel = new QLabel(this);
    ratioLabel->setObjectName(QStringLiteral("RatioLabel"));
    timingTable = new QLabel(this);
    timingTable->setObjectName(QStringLiteral("TimingTable"));
    timingTable->setTextFormat(Qt::RichText);
    worstTitle =
        new QLabel(QStringLiteral("<b>Знаки, переданные дальше всего от нормы:</b>"), this);
    worstTitle->setObjectName(QStringLiteral("WorstTitle"));
    picture = new TimingPicture(this);
    recordNote = ui::newRecordNote(this);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(scoreLabel);
    layout->addWidget(speedLabel);
    layout->addWidget(echoLabel);
    // The only widget with a stretch, so spare height goes to the groups and not to the timing.
    layout->addWidget(groupsView, 1);
    layout->addWidget(legend);
    layout->addSpacing(6);
    layout->addWidget(timingTitle);
    layout->addWidget(ratioLabel);
    layout->addWidget(timingTable);
    layout->addSpacing(6);
    layout->addWidget(worstTitle);
    layout->addWidget(picture);
    layout->addWidget(recordNote);
    layout->addLayout(ui::newCloseRow(this));
}

void SendingResultWindow::showOutcome(const SendingOutcome &outcome)
{
    // At 20 words a minute a dot lasts 60 ms; without a set speed the length is 0, which avoids a
    // division by zero.
    const double setDotMs = outcome.setWpm > 0 ? 1200.0 / outcome.setWpm : 0;
    const SendingTiming timing = timingOf(outcome.decoded, setDotMs, outcome.dashDots);

    scoreLabel->setText(ui::scoreText(outcome.alignment));
    speedLabel->setText(
        QStringLiteral("Скорость: задано %1 слов/мин, передано %2 слов/мин. %3, %4.")
            .arg(training::wpmText(outcome.setWpm), training::wpmText(outcome.sentWpm),
                 keyerModeText(outcome.mode), durationText(outcome.durationMs)));
    echoLabel->setVisible(outcome.echo);
    echoLabel->setText(QStringLiteral("Эхо: с первого раза повторено групп: %1 из %2")
                           .arg(outcome.echoRightFirstTime)
                           .arg(outcome.echoTries.size()));
    groupsView->setHtml(
        ui::alignmentHtml(outcome.alignment, QStringLiteral("задано"), QStringLiteral("принято")));
    ratioLabel->setText(
        timing.dashDotRatio > 0
            ? QStringLiteral("Тире длиннее точки в %1 раза (норма %2).")
                  .arg(number(timing.dashDotRatio, 1), shortNumber(outcome.dashDots))
            : QStringLiteral("Точки и тире не сравнить: передано только одно из них."));
    timingTable->setText(timingHtml(timing));
    picture->setSigns(timing.worst);
    // The old note belongs to the session shown before; the caller sets a new one afterwards if
    // there is one.
    setRecordNote({});
}

void SendingResultWindow::setRecordNote(const QString &text)
{
    recordNote->setText(text);
    recordNote->setVisible(!text.isEmpty());
}

} // namespace sending
