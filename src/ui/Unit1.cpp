#include "ui/Unit1.h"

#include "ui/CallRacePractice.h"
#include "ui/CopySession.h"
#include "ui/LearnerPath.h"
#include "ui/OperatingDrills.h"
#include "ui/RaceWindow.h"
#include "ui/RecognitionPractice.h"
#include "ui/SendingPractice.h"

#include "platform/Codec1251.h"
#include "platform/SystemServices.h"
#include "platform/widgets/Activation.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/HandlerGuard.h"
#include "platform/widgets/MenuBarEscape.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStatusTipEvent>
#include <QThread>
#include <QToolButton>

#include <algorithm>

TForm1 *Form1 = nullptr;

TForm1::TForm1(QWidget *parent) : QMainWindow(parent)
{
    // The global names the window while it is being built, so that code run from here on
    // reaches it through Form1.
    Form1 = this;

    CreateControls();
    ConnectHandlers();
    // Right after the window's own modes in the transmission menu.
    FDrills = new OperatingDrills(this);
    FCopySession = new CopySession(this);
    FCopySession->setBandConditions([this] { return FBand; });
    FCopyCheck = FCopySession;
    FLearnerPath = new LearnerPath(this, FCopySession);
    FSendingPractice = new SendingPractice(this, FCopySession);
    FCallRace = new CallRacePractice(this, FCopySession);
    FRecognition = new RecognitionPractice(this, FCopySession);
    // A long wait of a transmission ends at a click on stop or a close request.
    platform::endsLongWaits(SpeedButton3);
    platform::endsLongWaits(this);

    ToneSynth1 = std::make_unique<TToneSynth>();
    ToneSynth1->SetLoading(true);
    ToneSynth1->SetFrequency(1000);
    ToneSynth1->SetDuration(1000);
    ToneSynth1->SetAttack(0);
    ToneSynth1->SetDecay(0);
    ToneSynth1->SetSustain(0);
    ToneSynth1->SetRelease(0);
    ToneSynth1->SetAsync(false);
    ToneSynth1->SetResolution(ts8Bit);
    ToneSynth1->SetQuality(tsLoQ);
    ToneSynth1->SetLoading(false);

    new platform::Activation(this, platform::guarded(this, &TForm1::FormActivate), this);
    new platform::MenuBarEscape(MainMenu1);
}

TForm1::~TForm1()
{
    ToneSynth1.reset();
    if (Form1 == this)
        Form1 = nullptr;
}

void TForm1::SetFontColor(QWidget *Control, const QColor &Color)
{
    QPalette palette = Control->palette();
    palette.setColor(QPalette::ButtonText, Color);
    palette.setColor(QPalette::WindowText, Color);
    Control->setPalette(palette);
}

void TForm1::ConnectHandlers()
{
    // Every handler runs behind the error boundary: an error it raises is shown there.
    using platform::guarded;
    for (int n = 1; n <= 46; ++n) {
        QPushButton *key = Button(n);
        if (n == 11)
            connect(key, &QPushButton::clicked, this, guarded(this, &TForm1::btnPointClick));
        else
            connect(key, &QPushButton::clicked, this, guarded([this, key] { PressSymvol(key); }));
        key->installEventFilter(this);
    }
    connect(SpeedButton1, &QToolButton::clicked, this, guarded(this, &TForm1::SpeedButton1Click));
    connect(SpeedButton2, &QToolButton::clicked, this, guarded(this, &TForm1::btPause));
    connect(SpeedButton3, &QToolButton::clicked, this, guarded(this, &TForm1::btStopClick));
    connect(BitBtn3, &QPushButton::clicked, this, guarded(this, &TForm1::BitBtn3Click));
    connect(BitBtn4, &QPushButton::clicked, this, guarded(this, &TForm1::BitBtn4Click));

    connect(N3, &QAction::triggered, this, guarded(this, &TForm1::N3Click));
    connect(N4, &QAction::triggered, this, guarded(this, &TForm1::N4Click));
    connect(N5, &QAction::triggered, this, guarded(this, &TForm1::N5Click));
    connect(N6, &QAction::triggered, this, guarded(this, &TForm1::N6Click));
    connect(N7, &QAction::triggered, this, guarded(this, &TForm1::N7Click));
    connect(N9, &QAction::triggered, this, guarded(this, &TForm1::N9Click));
    connect(N14, &QAction::triggered, this, guarded(this, &TForm1::N14Click));
    connect(N15, &QAction::triggered, this, guarded(this, &TForm1::N15Click));
    connect(N10, &QAction::triggered, this, guarded(this, &TForm1::N10Click));
    connect(N11, &QAction::triggered, this, guarded(this, &TForm1::N11Click));
    connect(N12, &QAction::triggered, this, guarded(this, &TForm1::N12Click));
    connect(N13, &QAction::triggered, this, guarded(this, &TForm1::N13Click));

    // The window's status tips go to the status bar's centred panel once the program is idle.
    installEventFilter(this);
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            &TForm1::ShowIdleHint);
}

void TForm1::ShowIdleHint()
{
    if (!FIdleHintPending || platform::Application::handlerDepth() > 0)
        return;
    FIdleHintPending = false;
    StatusBar1Panel->setText(FIdleHint);
}

namespace {

// The typed characters of a key press as Windows-1251 characters; none for a key without text.
// A key held with Alt types nothing: it is a command (a menu's letter, a desktop's chord), as
// it never reached the key-press handler on the original system.
std::string TypedChars(const QKeyEvent *event)
{
    if (event->modifiers().testFlag(Qt::AltModifier))
        return {};
    return platform::toWindows1251(event->text());
}

} // namespace

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this && event->type() == QEvent::StatusTip) {
        FIdleHint = static_cast<QStatusTipEvent *>(event)->tip();
        FIdleHintPending = true;
        return true;
    }
    const bool fromKeypad = std::find(FButtons.begin(), FButtons.end(), watched) != FButtons.end();
    if (fromKeypad && event->type() == QEvent::KeyPress) {
        // A keypad button passes its typed characters on and still handles the key itself.
        for (const char Key : TypedChars(static_cast<QKeyEvent *>(event)))
            platform::runGuarded([this, Key] { FormKeyPress(Key); });
        return false;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::keyPressEvent(QKeyEvent *event)
{
    // Keys reach the window's own handler only while no control of it holds the focus; keys
    // that a focused control leaves unhandled end here too and are dropped. The window's own
    // focus child counts, also while the window is not the active one (no window manager):
    // a keypad button's key then arrives here too after the button has played it.
    QWidget *focused = focusWidget();
    if (focused == nullptr || focused == this) {
        for (const char Key : TypedChars(event))
            platform::runGuarded([this, Key] { FormKeyPress(Key); });
    }
    QMainWindow::keyPressEvent(event);
}

void TForm1::closeEvent(QCloseEvent *event)
{
    // Closing the main window ends the program, without a question, also while the settings
    // window is open. The window stays until the main loop ends: when a handler is running
    // (a transmission processing messages), that is after it has returned. A transmission
    // held in a long wait (a pause factor of thousands) is stopped, so that the program ends
    // in a moment instead of hours.
    event->ignore();
    if (platform::longWaitRunning())
        FStopped = true;
    // The drills' windows end their rounds as when they are closed themselves: a round under
    // way goes into the record while it is still open.
    if (FCallRace != nullptr && FCallRace->window() != nullptr)
        FCallRace->window()->close();
    if (FRecognition != nullptr && FRecognition->window() != nullptr)
        FRecognition->window()->close();
    if (QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(0);
}
