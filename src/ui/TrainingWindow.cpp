/*
 * Builds a fixed-size window of tabs around five sheets made elsewhere, and saves their values
 * whenever it closes. The constructor lays everything out once; open() then places, restores and
 * raises the same window each time it is called. The lesson button and Ctrl+L both end in one
 * signal, so starting the lesson is left to whoever connects to it. Escape and the title bar's
 * close button both pass through closeEvent, where the save decides whether the window may go.
 */
#include "ui/TrainingWindow.h"

#include "platform/widgets/HandlerGuard.h"
#include "training/widgets/BandSheet.h"
#include "training/widgets/DrillsSheet.h"
#include "training/widgets/KeyingSheet.h"
#include "training/widgets/RhythmSheet.h"
#include "training/widgets/TrainingSheet.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTabWidget>

namespace {

// High enough for the keying tab with a serial port and its longest notes.
constexpr int WindowWidth = 420, WindowHeight = 424;
// The intro label ends at 8 + 84 = 92, so a taller label needs this raised too.
constexpr int SheetTop = 96; // the sheet's controls lie below the lines on how to start

} // namespace

// The sheets must be non-null: signs is used directly here. CustomizeWindowHint drops the default
// title bar buttons, and the flags listed leave out maximizing, which a fixed size could not
// follow.
TrainingWindow::TrainingWindow(training::TrainingSheet *signs, training::RhythmSheet *rhythm,
                               training::BandSheet *band, training::KeyingSheet *keying,
                               training::DrillsSheet *drills, std::function<void()> save)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint),
      signs(signs), rhythm(rhythm), band(band), keying(keying), drills(drills),
      m_save(std::move(save))
{
    setObjectName(QStringLiteral("TrainingWindow"));
    setWindowTitle(QStringLiteral("Тренировка"));
    setFixedSize(WindowWidth, WindowHeight);
    // A window of its own that never ends the program when it closes.
    setAttribute(Qt::WA_QuitOnClose, false);

    pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("TrainingPages"));
    pages->setGeometry(0, 0, WindowWidth, WindowHeight);

    signsPage = new QWidget;
    signsPage->setObjectName(QStringLiteral("SignsPage"));
    pages->addTab(signsPage, QStringLiteral("Знаки и уроки"));

    introLabel = new QLabel(signsPage);
    introLabel->setObjectName(QStringLiteral("IntroLabel"));
    introLabel->setGeometry(12, 8, 286, 84);
    introLabel->setWordWrap(true);
    introLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    introLabel->setText(
        QStringLiteral("1. Нажмите «Начать урок» и слушайте группы из знаков урока.\n"
                       "2. Записывайте принятое в редактор, затем Ctrl+Return.\n"
                       "3. Занятие от 50 знаков на 90 % открывает следующий урок."));

    startLesson = new QPushButton(QStringLiteral("Начать урок"), signsPage);
    startLesson->setObjectName(QStringLiteral("StartLessonButton"));
    startLesson->setGeometry(306, 16, 100, 30);
    connect(startLesson, &QPushButton::clicked, this, &TrainingWindow::startLessonClicked);

    signs->setParent(signsPage);
    signs->move(0, SheetTop);
    // In page coordinates: 424 - 96 - 30 = 298 high, the 30 being room for the tab bar, and 412
    // wide.
    signs->resize(WindowWidth - 8, WindowHeight - SheetTop - 30);
    // setParent hides a widget, so without this the sheet would stay invisible on its page.
    signs->show();

    pages->addTab(rhythm, QStringLiteral("Ритм"));
    pages->addTab(band, QStringLiteral("Эфир"));
    pages->addTab(keying, QStringLiteral("Ключ"));
    pages->addTab(drills, QStringLiteral("Упражнения"));

    // The menu item's keys work here too.
    auto *lessonKeys = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_L), this);
    connect(lessonKeys, &QShortcut::activated, this, &TrainingWindow::startLessonClicked);
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // close() rather than hide(), so that closeEvent runs and the values are saved.
    connect(escape, &QShortcut::activated, this, &QWidget::close);
}

void TrainingWindow::open()
{
    // Centred on the first opening only; later ones keep the place the user moved it to.
    if (!m_placed) {
        m_placed = true;
        if (const QScreen *desktop = screen()) {
            const QRect area = desktop->availableGeometry();
            move(area.center() - QPoint(WindowWidth / 2, WindowHeight / 2));
        }
    }
    // show() alone would leave a minimized window minimized; only that bit is cleared.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

// Nothing here sets WA_DeleteOnClose, so an accepted close only hides the window and open() can
// show it again.
void TrainingWindow::closeEvent(QCloseEvent *event)
{
    // A failing save shows its error and the window stays open, as the settings window does.
    event->setAccepted(platform::runGuarded([this] { m_save(); }));
}
