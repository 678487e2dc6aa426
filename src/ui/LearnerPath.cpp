/*
 * Adds the training, lesson and transmission items to the window's transmission menu and carries
 * the chosen mode and keyboard layout from one run to the next. Neither choice is stored in the
 * object: the mode is read from the ticks of N10 to N13, and the layout from which of BitBtn3 and
 * BitBtn4 is hidden, both unhidden meaning none chosen. The training sheet is handed this object
 * to ask for the group list in use, and is updated when mode or layout changes. Starting a lesson
 * settles lesson, mode, layout and copy check in turn, saves them and only then starts the
 * transmission.
 */
#include "ui/LearnerPath.h"

#include "keying/GroupLists.h"
#include "platform/widgets/HandlerGuard.h"
#include "platform/widgets/Memo.h"
#include "settings/Unit2.h"
#include "training/Lessons.h"
#include "training/WindowState.h"
#include "training/widgets/TrainingSheet.h"
#include "ui/CopySession.h"
#include "ui/TrainingWindow.h"
#include "ui/Unit1.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>
#include <array>

namespace {

QAction *addItem(QMenu *menu, const char *name, const QString &caption, const QKeySequence &keys)
{
    QAction *item = menu->addAction(caption);
    item->setObjectName(QLatin1String(name));
    item->setShortcut(keys);
    item->setShortcutContext(Qt::WindowShortcut);
    return item;
}

// Held in a local so that begin and end belong to the same string. A set without signs gives
// false.
bool hasDigit(const training::SignSet &signs)
{
    const std::string text = signs.text();
    return std::any_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

// The form is the parent and deletes this object. Its controls must already exist, because the
// menu, the buttons and the editor are used at once.
LearnerPath::LearnerPath(TForm1 *form, CopySession *copySession)
    : QObject(form), m_form(form), m_copySession(copySession)
{
    setObjectName(QStringLiteral("LearnerPath"));
    QMenu *menu = form->N2;
    menu->addSeparator();
    trainingItem = addItem(menu, "TrainingItem", QStringLiteral("Тренировка…"),
                           QKeySequence(Qt::CTRL | Qt::Key_T));
    startLessonItem = addItem(menu, "StartLessonItem", QStringLiteral("Начать урок"),
                              QKeySequence(Qt::CTRL | Qt::Key_L));
    menu->addSeparator();
    startItem =
        addItem(menu, "StartItem", QStringLiteral("Начать передачу"), QKeySequence(Qt::Key_F5));
    pauseItem = addItem(menu, "PauseItem", QStringLiteral("Пауза"), QKeySequence(Qt::Key_F6));
    stopItem = addItem(menu, "StopItem", QStringLiteral("Остановить"), QKeySequence(Qt::Key_F7));

    using platform::guarded;
    connect(trainingItem, &QAction::triggered, this, guarded(this, &LearnerPath::trainingClick));
    connect(startLessonItem, &QAction::triggered, this,
            guarded(this, &LearnerPath::startLessonClick));
    // The buttons' own clicks: their handlers run as if the button had been pressed.
    connect(startItem, &QAction::triggered, form->SpeedButton1, &QToolButton::click);
    // click() flips the checkable pause button just as the mouse does, and does nothing while the
    // button is disabled.
    connect(pauseItem, &QAction::triggered, form->SpeedButton2, &QToolButton::click);
    connect(stopItem, &QAction::triggered, form->SpeedButton3, &QToolButton::click);

    // Ctrl+Z brings back a text that a key's hints replaced, also while the editor is disabled
    // or not focused; the focused editor takes the keys itself.
    auto *undo = new QAction(form);
    // The action belongs to the form and to no menu, so it works by its key alone.
    undo->setObjectName(QStringLiteral("UndoText"));
    undo->setShortcut(QKeySequence::Undo);
    undo->setShortcutContext(Qt::WindowShortcut);
    form->addAction(undo);
    connect(undo, &QAction::triggered, this, guarded([form] { form->Memo1->undoText(); }));

    restore();
    // After the window's own handlers, which were connected first.
    for (QAction *mode : {form->N10, form->N11, form->N12, form->N13})
        connect(mode, &QAction::triggered, this, guarded(this, &LearnerPath::remember));
    for (QPushButton *layout : {form->BitBtn3, form->BitBtn4})
        connect(layout, &QPushButton::clicked, this, guarded(this, &LearnerPath::remember));
}

// Applies what remember() saved by calling the mode's own click handler. Without a saved mode the
// one set with the controls stays.
void LearnerPath::restore()
{
    const training::WindowState state = training::WindowState::load(SettingsFileName());
    if (state.mode) {
        // The order must match the array in remember(), because the saved number is the index: 2
        // calls N12Click. The number has to lie between 0 and 3.
        const std::array<void (TForm1::*)(), training::WindowState::ModeCount> clicks{
            &TForm1::N10Click, &TForm1::N11Click, &TForm1::N12Click, &TForm1::N13Click};
        (m_form->*clicks[std::size_t(*state.mode)])();
    }
    // Start stands for no choice made, and both switches are then left unhidden.
    if (state.layout != training::WindowState::Layout::Start)
        showLayout(state.layout);
}

// Expects Latin or Cyrillic; Start would end up as Latin, so callers rule it out first.
void LearnerPath::showLayout(training::WindowState::Layout layout)
{
    // Each layout as the switches leave it: the first switch is always to Latin.
    m_form->ShowLayout(true);
    if (layout == training::WindowState::Layout::Cyrillic)
        m_form->ShowLayout(false);
}

void LearnerPath::remember()
{
    training::WindowState state;
    const std::array<QAction *, training::WindowState::ModeCount> modes{m_form->N10, m_form->N11,
                                                                        m_form->N12, m_form->N13};
    // With no mode ticked the saved mode stays unset; were several ticked, the last would win.
    for (std::size_t i = 0; i < modes.size(); ++i) {
        if (modes[i]->isChecked())
            state.mode = int(i);
    }
    // isHidden reports only an explicit hide. isVisible would also be false for both buttons
    // whenever the window itself is not shown.
    const bool cyrillic = !m_form->BitBtn4->isHidden(), latin = !m_form->BitBtn3->isHidden();
    if (cyrillic != latin)
        state.layout =
            latin ? training::WindowState::Layout::Latin : training::WindowState::Layout::Cyrillic;
    EnsureSettingsFile();
    state.save(SettingsSaveFileName());
}

// Call it once for a sheet: a second call would connect everything again and run updateSpeed twice
// for each change.
void LearnerPath::connectSheet(training::TrainingSheet *sheet)
{
    sheet->setRecordRates(m_copySession->recordRates());
    sheet->setTransmissionMode(this);
    using platform::guarded;
    // toggled, unlike triggered, also reports modes set by code, as when a lesson starts. Clearing
    // the old tick and setting the new one are separate signals, so the sheet may be updated
    // between them.
    for (QAction *mode : {m_form->N10, m_form->N11, m_form->N12, m_form->N13})
        connect(mode, &QAction::toggled, sheet,
                guarded(sheet, &training::TrainingSheet::updateSpeed));
    // After the window's own handler, which switches the layout.
    for (QPushButton *layout : {m_form->BitBtn3, m_form->BitBtn4})
        connect(layout, &QPushButton::clicked, sheet,
                guarded(sheet, &training::TrainingSheet::updateSpeed));
}

// Returns a view into the GroupLists tables, not a copy. It is empty for the text mode, which has
// no groups. While no layout is chosen, letters count as Cyrillic, the same choice
// startLessonClick makes.
std::span<const TGroupEntry> LearnerPath::groupList() const
{
    const bool cyrillic = !m_form->BitBtn4->isHidden();
    if (m_form->N10->isChecked())
        return GroupLists[glDigits];
    if (m_form->N11->isChecked())
        return GroupLists[cyrillic ? glCyrillic : glLatin];
    if (m_form->N12->isChecked())
        return GroupLists[cyrillic ? glMixedCyrillic : glMixedLatin];
    return {};
}

void LearnerPath::trainingClick()
{
    TrainingWindow *window = Form2->TrainingWindow1;
    // Connected on the first opening only; a second connection would start the lesson twice for
    // one click.
    if (!m_windowConnected) {
        m_windowConnected = true;
        connect(window, &TrainingWindow::startLessonClicked, this,
                platform::guarded(this, &LearnerPath::startLessonClick));
    }
    window->open();
}

void LearnerPath::startLessonClick()
{
    training::TrainingSheet *sheet = Form2->TabSheet7;
    QString note;
    // With no lesson selected, the sheet's kept one is selected and saved, and the learner is told
    // so in the status bar.
    if (!sheet->lesson()) {
        sheet->setLesson(sheet->keptLesson());
        Form2->SaveTraining();
        note = QStringLiteral("Урок не был выбран: начат урок %1.").arg(sheet->keptLesson());
    }
    const int lesson = sheet->keptLesson();
    // Letters, and digits beside them once the lesson has some: every sign of it is drawn.
    if (hasDigit(training::lessonSigns(lesson)))
        m_form->N12Click();
    else
        m_form->N11Click();
    // One pass: the layout the learner chose, Cyrillic when none was.
    if (!m_form->BitBtn4->isHidden() && !m_form->BitBtn3->isHidden())
        showLayout(training::WindowState::Layout::Cyrillic);
    // setChecked does not emit triggered, so the option's handler is called by hand. An option
    // already on is left alone.
    if (!m_copySession->checkOption->isChecked()) {
        m_copySession->checkOption->setChecked(true);
        m_copySession->checkOptionClick();
    }
    // The mode handlers were called directly and not through the actions, so the triggered signal
    // that normally leads here was not sent.
    remember();
    // The training window makes way: the learner copies into the main window's editor.
    if (TrainingWindow *window = Form2->TrainingWindow1; window->isVisible()) {
        window->close();
        m_form->activateWindow();
    }
    m_form->StatusBar1Panel->setText(
        note.isEmpty() ? QStringLiteral("Урок %1: слушайте и записывайте принятое.").arg(lesson)
                       : note);
    // Comes last because the transmission depends on the mode, layout and check set above. The
    // handler is called directly, so it runs even if the button is disabled.
    m_form->SpeedButton1Click();
}
