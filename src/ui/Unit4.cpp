// The About window.

#include "ui/Unit4.h"

#include "ui/Unit1.h"

#include "platform/widgets/HandlerGuard.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <utility>

TForm4 *Form4 = nullptr;

// The window's picture is in the resources of the forms library; a static library's resources
// are linked only when something names them.
static void InitResources()
{
    Q_INIT_RESOURCE(resources);
}

namespace {

// A circle with a red fill and a thin black outline, taking the smaller side of its box and
// centred in it.
class TShape : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(QColor(255, 0, 0));
        const int side = std::min(width(), height());
        const QRectF box((width() - side) / 2.0, (height() - side) / 2.0, side, side);
        painter.drawEllipse(box.adjusted(0.5, 0.5, -0.5, -0.5));
    }
};

// The glyph of an OK button: a green tick.
QIcon GreenTick()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0, 128, 0), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath tick;
    tick.moveTo(2.5, 8.5);
    tick.lineTo(6.5, 12.5);
    tick.lineTo(13.5, 3.5);
    painter.drawPath(tick);
    return QIcon(pixmap);
}

} // namespace

TForm4::TForm4(QWidget *parent) : QDialog(parent)
{
    Form4 = this;
    InitResources();
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral("  Для Вас"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    setFont(font);
    setFixedSize(447, 216);
    setModal(true);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 321, 217);
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image1->setScaledContents(false);
    Image1->setPixmap(QPixmap(QStringLiteral(":/about.jpg")));

    Shape1 = new TShape(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setGeometry(72, 96, 25, 17);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(328, 24, 113, 65);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setPlainText(QStringLiteral("Тиктон 1.3\n"
                                       "учит слышать\n"
                                       "и знать азбуку\n"
                                       "Морзе"));
    Memo1->setEnabled(false);

    BitBtn1 = new QPushButton(GreenTick(), QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(352, 136, 75, 25);
    BitBtn1->setDefault(true);
    BitBtn1->setAutoDefault(true);
    setTabOrder(Memo1, BitBtn1);
    connect(BitBtn1, &QPushButton::clicked, this, platform::guarded(this, &TForm4::BitBtn1Click));
}

void TForm4::BitBtn1Click()
{
    close();
}

void TForm4::FormClose()
{
    Form1->PlaySymvol_1("\xD2"); // Т
    Form1->PlaySymvol_1("\xD3"); // У
}

void TForm4::showEvent(QShowEvent *event)
{
    // Centred on the desktop the first time; later where the learner left it.
    if (!FShown) {
        FShown = true;
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    QDialog::showEvent(event);
}

void TForm4::closeEvent(QCloseEvent *event)
{
    // A failing signal must not keep the learner in a modal window: the window closes anyway
    // and the error is raised again by N4Click once the window is gone.
    try {
        FormClose();
    } catch (...) {
        FCloseError = std::current_exception();
    }
    QDialog::closeEvent(event);
    event->accept();
}

void TForm4::keyPressEvent(QKeyEvent *event)
{
    // No cancel button: Escape does not close the window.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

std::exception_ptr TForm4::TakeCloseError()
{
    return std::exchange(FCloseError, nullptr);
}

void TForm1::N4Click()
{
    Form4->exec();
    if (const std::exception_ptr error = Form4->TakeCloseError())
        std::rethrow_exception(error);
}
