/*
 * Turns key presses, mouse buttons and external contacts into a timed keying session, shows what
 * is decoded from it and checks that against a target. The input paths meet in contact(), which
 * feeds the session and calls advance(); advanceTo() hands each decoded item to take(), which
 * updates the text, the speed and the echo drill. start() opens the session and check() closes it;
 * while m_session is null, contacts and timer steps do nothing. m_advancedMs marks how far the
 * session has been brought, and callers of advanceTo() keep it from running backwards.
 */
#include "ui/SendingWindow.h"

#include "platform/Codec1251.h"
#include "sound/Rhythm.h"
#include "training/widgets/SpeedText.h"
#include "ui/Fonts.h"
#include "ui/SendingResultWindow.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QShortcut>
#include <QStringList>
#include <QVBoxLayout>

#include <algorithm>

namespace sending {

namespace {

// Long enough for the decoder to hand out the last sign and word space at any speed.
constexpr double FlushMs = 60000;

QString keyText(const KeyBinding &binding)
{
    // Qt gives both Ctrl keys the same key code, so only nativeKey can tell left from right; with
    // nativeKey 0 the name falls through to plain "Ctrl".
    if (binding.key == Qt::Key_Control && binding.nativeKey == KeyBindings::LeftControl)
        return QStringLiteral("левый Ctrl");
    if (binding.key == Qt::Key_Control && binding.nativeKey == KeyBindings::RightControl)
        return QStringLiteral("правый Ctrl");
    if (binding.key == Qt::Key_Control)
        return QStringLiteral("Ctrl");
    return QKeySequence(binding.key).toString(QKeySequence::NativeText);
}

QString keysText(const std::vector<KeyBinding> &bindings)
{
    QStringList names;
    for (const KeyBinding &binding : bindings)
        names << keyText(binding);
    return names.join(QStringLiteral(" или "));
}

// An empty list matches no event, so a contact without bindings cannot be keyed from the keyboard.
bool anyMatches(const std::vector<KeyBinding> &bindings, const QKeyEvent &event)
{
    return std::any_of(bindings.begin(), bindings.end(),
                       [&event](const KeyBinding &binding) { return binding.matches(event); });
}

QPlainTextEdit *textView(QWidget *parent, const QString &name, int pixelSize)
{
    auto *view = new QPlainTextEdit(parent);
    view->setObjectName(name);
    view->setReadOnly(true);
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    // The hint makes Qt fall back to another fixed-width font where the named one is not
    // installed.
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(pixelSize);
    view->setFont(font);
    return view;
}

} // namespace

bool KeyBinding::matches(const QKeyEvent &event) const
{
    // With nativeKey 0xffe4 an event carrying 0xffe3 fails although both are Key_Control; with
    // nativeKey 0 either passes.
    return event.key() == key && (nativeKey == 0 || event.nativeVirtualKey() == nativeKey);
}

std::optional<Paddle> KeyBindings::contactOf(const QKeyEvent &event, KeyerMode mode) const
{
    // Tested before the bindings, so that even a binding to Return or Enter yields no contact and
    // handleKey() keeps them for checking.
    if (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter)
        return std::nullopt;
    // A straight key has a single contact, and it travels as Paddle::Dot; the dot and dash lists
    // are not looked at in this mode.
    if (mode == KeyerMode::Straight)
        return anyMatches(straight, event) ? std::optional<Paddle>(Paddle::Dot) : std::nullopt;
    // Dot is tried first: a key bound in both lists counts as a dot.
    if (anyMatches(dot, event))
        return Paddle::Dot;
    if (anyMatches(dash, event))
        return Paddle::Dash;
    return std::nullopt;
}

KeyingArea::KeyingArea(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("KeyingArea"));
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setMinimumHeight(72);
    // The area has to accept focus, because start() sets it here and the window names it as its
    // focus proxy.
    setFocusPolicy(Qt::StrongFocus);
    // The right button is a paddle here, not a menu.
    setContextMenuPolicy(Qt::PreventContextMenu);
}

void KeyingArea::setHint(const QString &hint)
{
    m_hint = hint;
    update();
}

void KeyingArea::setKeyDown(bool down)
{
    // advanceTo() calls this as often as every millisecond; without the test each call would ask
    // for a repaint.
    if (down == m_keyDown)
        return;
    m_keyDown = down;
    update();
}

void KeyingArea::mousePressEvent(QMouseEvent *event)
{
    if (m_handler)
        m_handler(event, true);
    event->accept();
}

void KeyingArea::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a quick pair comes as a double click: it is a press all the same.
    mousePressEvent(event);
}

void KeyingArea::mouseReleaseEvent(QMouseEvent *event)
{
    // Qt sends the release to the widget that took the press, even with the pointer outside it, so
    // a contact closed here is also opened here.
    if (m_handler)
        m_handler(event, false);
    event->accept();
}

void KeyingArea::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    // The fill stays two pixels inside the frame's contents, so it does not paint over the frame
    // drawn by the base class.
    const QRect inside = contentsRect().adjusted(2, 2, -2, -2);
    painter.fillRect(inside, m_keyDown ? QColor(0x2a, 0x5c, 0xaa) : palette().base().color());
    painter.setPen(m_keyDown ? QColor(Qt::white) : palette().text().color());
    painter.drawText(inside, Qt::AlignCenter | Qt::TextWordWrap, m_hint);
}

SendingWindow::SendingWindow(SendingHooks hooks, QWidget *parent)
    : QWidget(parent, Qt::Window), m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("SendingWindow"));
    setWindowTitle(QStringLiteral("Передача на ключе"));
    setFont(SansFont(12));
    resize(640, 560);
    if (!m_hooks.nowMs) {
        // The clock is shared because std::function copies its callable: each copy of the hook
        // reads the same timer and keeps it alive. 1,500,000 ns reads as 1.5 ms, so fractions of a
        // millisecond are kept.
        auto steady = std::make_shared<QElapsedTimer>();
        steady->start();
        m_hooks.nowMs = [steady] { return double(steady->nsecsElapsed()) / 1e6; };
    }
    if (!m_hooks.wallClock)
        m_hooks.wallClock = [] { return QDateTime::currentDateTimeUtc(); };

    auto *sourceLabel = new QLabel(QStringLiteral("Передавать:"), this);
    groupsSource = new QRadioButton(QStringLiteral("Группы"), this);
    groupsSource->setObjectName(QStringLiteral("GroupsSource"));
    // Set before the toggled signals are connected, so building the window starts no session.
    groupsSource->setChecked(true);
    editorSource = new QRadioButton(QStringLiteral("Текст из редактора"), this);
    editorSource->setObjectName(QStringLiteral("EditorSource"));
    // Without the hook the choice is shown but cannot be taken; start() tests the hook again
    // before calling it.
    editorSource->setEnabled(bool(m_hooks.editorText));
    auto *sources = new QButtonGroup(this);
    sources->addButton(groupsSource);
    sources->addButton(editorSource);
    echoBox = new QCheckBox(QStringLiteral("Эхо"), this);
    echoBox->setObjectName(QStringLiteral("EchoBox"));
    echoBox->setToolTip(QStringLiteral("Группа звучит, вы повторяете её на ключе; следующая "
                                       "звучит после верного повтора"));
    echoBox->setEnabled(bool(m_hooks.playGroup));

    targetTitle = new QLabel(QStringLiteral("Передайте:"), this);
    targetView = textView(this, QStringLiteral("TargetView"), 24);
    targetView->setFocusPolicy(Qt::NoFocus);
    targetView->setMinimumHeight(90);
    targetView->setAccessibleName(QStringLiteral("Передайте"));
    auto *decodedTitle = new QLabel(QStringLiteral("Принято:"), this);
    decodedView = textView(this, QStringLiteral("DecodedView"), 20);
    decodedView->setMinimumHeight(80);
    decodedView->setAccessibleName(QStringLiteral("Принято"));

    auto *keyingBox = new QGroupBox(QStringLiteral("Ключ (мышь)"), this);
    keyingArea = new KeyingArea(keyingBox);
    keyingArea->setButtonHandler(
        [this](QMouseEvent *event, bool down) { mouseButton(event, down); });
    auto *keyingLayout = new QVBoxLayout(keyingBox);
    keyingLayout->addWidget(keyingArea);
    keysLabel = new QLabel(this);
    keysLabel->setObjectName(QStringLiteral("KeysLabel"));
    statusLabel = new QLabel(this);
    statusLabel->setObjectName(QStringLiteral("StatusLabel"));
    noteLabel = new QLabel(this);
    noteLabel->setObjectName(QStringLiteral("NoteLabel"));
    noteLabel->setWordWrap(true);

    startButton = new QPushButton(QStringLiteral("Начать"), this);
    startButton->setObjectName(QStringLiteral("StartButton"));
    checkButton = new QPushButton(QStringLiteral("Проверить"), this);
    checkButton->setObjectName(QStringLiteral("CheckButton"));
    checkButton->setToolTip(QStringLiteral("Enter"));
    closeButton = new QPushButton(QStringLiteral("Закрыть"), this);
    closeButton->setObjectName(QStringLiteral("CloseButton"));
    // The buttons keep no focus, so that the keys stay with the keying.
    for (QPushButton *button : {startButton, checkButton, closeButton})
        button->setFocusPolicy(Qt::NoFocus);
    connect(startButton, &QPushButton::clicked, this, &SendingWindow::start);
    connect(checkButton, &QPushButton::clicked, this, &SendingWindow::check);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    // A new source or drill is a new target.
    connect(groupsSource, &QRadioButton::toggled, this, [this](bool on) {
        // Switching the source toggles both radio buttons. Only the one turned on acts, otherwise
        // one click would draw two targets; a hidden window starts nothing.
        if (on && isVisible())
            start();
    });
    connect(editorSource, &QRadioButton::toggled, this, [this](bool on) {
        if (on && isVisible())
            start();
    });
    connect(echoBox, &QCheckBox::toggled, this, [this] {
        // Both directions count here: turning the drill off needs a fresh target as much as
        // turning it on.
        if (isVisible())
            start();
    });

    auto *layout = new QVBoxLayout(this);
    auto *options = new QHBoxLayout;
    options->addWidget(sourceLabel);
    options->addWidget(groupsSource);
    options->addWidget(editorSource);
    options->addStretch(1);
    options->addWidget(echoBox);
    layout->addLayout(options);
    layout->addWidget(targetTitle);
    layout->addWidget(targetView, 2);
    layout->addWidget(decodedTitle);
    layout->addWidget(decodedView, 2);
    layout->addWidget(keyingBox, 1);
    layout->addWidget(keysLabel);
    layout->addWidget(statusLabel);
    layout->addWidget(noteLabel);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(startButton);
    buttons->addWidget(checkButton);
    buttons->addStretch(1);
    buttons->addWidget(closeButton);
    layout->addLayout(buttons);

    // The keying keys are the window's wherever the focus is: no field sees them.
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);
    // Focus given to the window itself lands on the keying area.
    setFocusProxy(keyingArea);

    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(1);
    connect(&m_timer, &QTimer::timeout, this, &SendingWindow::advance);
    // No start() has run yet, so the hints and the status show the default settings and bindings
    // until the first one.
    showHints();
    updateStatus();
}

SendingWindow::~SendingWindow()
{
    // The port lets go of its contacts while the window is still whole.
    m_externalKey.reset();
}

void SendingWindow::open()
{
    show();
    raise();
    activateWindow();
    // After a check the target is still there, so reopening the window leaves the checked text on
    // view. A start that found no groups left the target empty, and is tried again here.
    if (!m_session && m_target.empty())
        start();
}

void SendingWindow::start()
{
    // The old session goes first, while the settings and target it was begun with are still in
    // place.
    endSession();
    // Settings and bindings are copied once per session, so a change made by the caller while
    // keying takes effect at the next start.
    m_settings = m_hooks.keyingSettings ? m_hooks.keyingSettings() : KeyingSettings{};
    m_keys = m_hooks.keyBindings ? m_hooks.keyBindings() : KeyBindings{};
    const bool fromEditor = editorSource->isChecked() && m_hooks.editorText;
    m_target = fromEditor
                   ? targetOfText(m_hooks.editorText())
                   : (m_hooks.drawGroups ? m_hooks.drawGroups() : std::vector<std::string>{});
    m_decoded.clear();
    m_sentWpm = 0;
    decodedView->clear();
    noteLabel->clear();
    m_echo.reset();
    if (m_target.empty()) {
        noteLabel->setText(fromEditor ? QStringLiteral("В редакторе нет знаков для передачи.")
                                      : QStringLiteral("Нет групп для передачи."));
    } else {
        m_session = std::make_unique<KeyingSession>(m_hooks.player, m_settings);
        // The mark of the previous session must not hold this one back. From the lowest value the
        // first advance() at 5000 ms picks max(lowest, 4900) = 4900.
        m_advancedMs = std::numeric_limits<double>::lowest();
        if (echoBox->isChecked() && m_hooks.playGroup) {
            m_echo.emplace(m_target);
            // Queued, because playGroup may not return until the group has sounded; the display,
            // the timer and the focus below are set first.
            QMetaObject::invokeMethod(this, &SendingWindow::playCurrentGroup, Qt::QueuedConnection);
        }
    }
    updateTimer();
    showTarget();
    showHints();
    updateStatus();
    keyingArea->setFocus();
}

void SendingWindow::check()
{
    if (!m_session)
        return;
    // Read once, so that the release, the flush and the start time are all reckoned from the same
    // instant.
    const double now = nowMs();
    // With nothing keyed the session stays open, and the learner can go on with the same target.
    if (m_session->keyed().empty()) {
        noteLabel->setText(QStringLiteral("Ничего не передано: проверять нечего."));
        return;
    }
    // What is due sounds; then every key is let go and the last sign and word are read.
    advanceTo(std::max(m_advancedMs, now));
    m_session->releaseAll(now);
    // Nothing waits here: at now = 20000 the session is simply told that it is 80000. Signs read
    // in this flush pass through take() and may queue a replay or another check; with the session
    // ended below, those find none and return.
    advanceTo(now + FlushMs);

    SendingOutcome outcome;
    // In the drill only the groups tried are compared, and against the first tries, so later
    // correct repeats do not hide a first mistake.
    outcome.target = m_echo ? m_echo->triedGroups() : m_target;
    outcome.decoded = m_decoded;
    outcome.shownText = shownText(m_decoded);
    outcome.keyed = m_session->keyed();
    outcome.alignment = training::checkCopy(groupsOf(outcome.target),
                                            m_echo ? m_echo->firstTries() : copyOf(m_decoded));
    outcome.copied = m_echo ? m_echo->firstTrySigns() : signsOf(m_decoded);
    outcome.mode = m_settings.keyer.mode;
    outcome.setWpm = sound::wpmOfDot(m_settings.keyer.dotMs);
    outcome.dashDots = m_settings.keyer.dashDots;
    outcome.sentWpm = sentWpm(m_decoded, m_settings.keyer.dotMs, m_settings.keyer.dashDots);
    const double firstDownMs = outcome.keyed.front().atMs;
    // The steady clock has no date, so the start is counted back from the wall clock: with now at
    // 20000 and the first press at 5000, it lies 15000 ms before the present. The cast drops any
    // fraction of a millisecond.
    outcome.started = m_hooks.wallClock().addMSecs(-qint64(now - firstDownMs));
    outcome.durationMs = std::max(0.0, outcome.keyed.back().atMs - firstDownMs);
    if (m_echo) {
        outcome.echo = true;
        outcome.echoTries = m_echo->tries();
        outcome.echoRightFirstTime = m_echo->rightFirstTime();
    }
    // The outcome already holds its copy of the keying, so the session can go. From here m_session
    // is null, and a repeated Enter does nothing.
    endSession();
    showTarget();
    updateStatus();
    noteLabel->setText(QStringLiteral("Проверено. «Начать» — новые группы."));

    // Made once and reused by later checks; as its parent, this window deletes it.
    if (!m_result)
        m_result = new SendingResultWindow(this);
    m_result->showOutcome(outcome);
    if (m_hooks.finished)
        m_hooks.finished(outcome);
    m_result->show();
    m_result->raise();
}

void SendingWindow::advance()
{
    if (!m_session)
        return;
    const double now = nowMs();
    // The keyer's own steps sound on time; the rest waits for events that may still come.
    for (int step = 0; step < 64; ++step) {
        // Each due step is visited at its own time. With steps due at 950 and 1010 and the clock
        // at 1000, the session goes to 950 and the loop ends. A step not beyond the mark also ends
        // it, since repeating it would make no progress, and the limit of 64 bounds the work of
        // one call.
        const std::optional<double> due = m_session->nextDueMs();
        if (!due || *due > now || *due <= m_advancedMs)
            break;
        advanceTo(*due);
    }
    // Everything else lags by LateEventMs: at 1000 this asks for 900, but a keyer step already
    // taken at 950 keeps the mark at 950.
    advanceTo(std::max(m_advancedMs, now - LateEventMs));
    updateStatus();
    updateTimer();
}

// Needs an open session; the callers test for one. Nothing called from the loop may end it
// directly, since it is used again after the loop.
void SendingWindow::advanceTo(double atMs)
{
    m_advancedMs = atMs;
    for (const Decoded &item : m_session->advance(atMs))
        take(item);
    // The last recorded change tells whether the key is down. A key held too long is drawn as up,
    // in step with its tone being off.
    keyingArea->setKeyDown(!m_session->keyed().empty() && m_session->keyed().back().down &&
                           !m_session->stuck());
}

void SendingWindow::updateTimer()
{
    if (m_session && isVisible() && !m_session->atRest()) {
        // Starting a running QTimer begins its interval anew, so frequent calls could keep putting
        // off the tick.
        if (!m_timer.isActive())
            m_timer.start();
    } else {
        m_timer.stop();
    }
}

void SendingWindow::take(const Decoded &item)
{
    m_decoded.push_back(item);
    // A separate cursor writes at the end, so the view's own cursor does not decide where the text
    // goes.
    QTextCursor end(decodedView->document());
    end.movePosition(QTextCursor::End);
    end.insertText(platform::fromWindows1251(shownText({item})));
    decodedView->verticalScrollBar()->setValue(decodedView->verticalScrollBar()->maximum());
    // Only a sign refreshes the speed; a word space leaves the last figure standing.
    if (!item.wordSpace)
        m_sentWpm = sentWpm(m_decoded, m_settings.keyer.dotMs, m_settings.keyer.dashDots);
    if (!m_echo)
        return;
    const EchoDrill::Verdict verdict = m_echo->take(item);
    if (verdict == EchoDrill::Verdict::None)
        return;
    // Redrawn before the branches, because a verdict can change which groups are shown and how
    // many dots follow.
    showTarget();
    if (verdict == EchoDrill::Verdict::Wrong) {
        noteLabel->setText(QStringLiteral("Не так. Слушайте ещё раз."));
        QMetaObject::invokeMethod(this, &SendingWindow::playCurrentGroup, Qt::QueuedConnection);
    } else if (m_echo->done()) {
        noteLabel->setText(QStringLiteral("Все группы повторены."));
        // Queued, because take() runs inside advanceTo(): a direct check() would destroy the
        // session while advanceTo() is still using it.
        QMetaObject::invokeMethod(this, &SendingWindow::check, Qt::QueuedConnection);
    } else {
        noteLabel->setText(QStringLiteral("Верно. Следующая группа."));
        QMetaObject::invokeMethod(this, &SendingWindow::playCurrentGroup, Qt::QueuedConnection);
    }
}

void SendingWindow::playCurrentGroup()
{
    // The call comes through the event queue, so the session or drill may have gone meanwhile.
    // m_playing refuses a second group when playGroup handles events while the first is still
    // sounding.
    if (!m_session || !m_echo || m_echo->done() || m_playing)
        return;
    // Held contacts are let go first, so that the sidetone does not run on under the group.
    releaseAll();
    // A copy, so the text outlives a drill replaced while the group sounds.
    const std::string group = *m_echo->current();
    // The window may be deleted while playGroup runs; the pointer is then null and the member is
    // left untouched.
    QPointer<SendingWindow> self(this);
    m_playing = true;
    m_hooks.playGroup(group);
    if (self)
        m_playing = false;
}

// The target, the decoded text and the drill are kept, which lets check() show them after the
// session is over.
void SendingWindow::endSession()
{
    m_timer.stop();
    m_session.reset();
    // With no session advanceTo() no longer runs, so the area would stay drawn as pressed.
    keyingArea->setKeyDown(false);
}

bool SendingWindow::handleKey(QKeyEvent *event)
{
    const bool press = event->type() == QEvent::KeyPress;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (press && !event->isAutoRepeat())
            check();
        // Repeats and the release of Enter are consumed too: holding it checks once, and no
        // focused widget acts on it.
        return true;
    }
    // A bound key is consumed even when no session is open or when it merely repeats, so it does
    // not reach a text view or a button.
    const std::optional<Paddle> paddle = m_keys.contactOf(*event, m_settings.keyer.mode);
    if (!paddle)
        return false;
    // A key held down repeats; only its first press and its release count.
    if (!event->isAutoRepeat())
        contact(*paddle, press, m_eventTimes.toClock(event->timestamp(), nowMs()));
    return true;
}

void SendingWindow::mouseButton(QMouseEvent *event, bool down)
{
    // The mapping does not depend on the mode. Buttons other than left and right leave this empty
    // and are dropped.
    std::optional<Paddle> paddle;
    if (event->button() == Qt::LeftButton)
        paddle = Paddle::Dot;
    else if (event->button() == Qt::RightButton)
        paddle = Paddle::Dash;
    if (paddle)
        contact(*paddle, down, m_eventTimes.toClock(event->timestamp(), nowMs()));
}

void SendingWindow::contact(Paddle paddle, bool down, double atMs)
{
    // While a group sounds only presses are refused; a release still passes, so a contact closed
    // earlier can open.
    if (!m_session || (down && m_playing))
        return;
    // A sleeping timer left the session where it came to rest; it is brought to where a running
    // one would have it, so that an event later than LateEventMs counts as it would then.
    if (isVisible() && !m_timer.isActive())
        advanceTo(std::max(m_advancedMs, nowMs() - LateEventMs));
    m_session->contact(paddle, down, atMs);
    // Run at once instead of at the next tick; through updateTimer() it also wakes a sleeping
    // timer.
    advance();
}

void SendingWindow::externalContact(Paddle paddle, bool down, double atMs)
{
    // Hidden, the window neither advances the keying nor lets go on its own: a paddle's element
    // begun now would sound on.
    if (isVisible())
        contact(paddle, down, atMs);
}

void SendingWindow::setExternalKey(std::unique_ptr<QObject> key)
{
    m_externalKey = std::move(key);
}

void SendingWindow::releaseAll()
{
    if (!m_session)
        return;
    m_session->releaseAll(nowMs());
    // Advancing here brings the key's picture and the status up to date without waiting for a
    // tick.
    advance();
}

// Sees the events of the widgets that existed when the constructor installed it; a child created
// later would need its own installation.
bool SendingWindow::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    // Accepting this event tells Qt that the key is wanted as an ordinary press, so no shortcut
    // takes it; the press itself arrives next. Enter has no contact and passes on.
    case QEvent::ShortcutOverride: {
        auto *key = static_cast<QKeyEvent *>(event);
        if (m_keys.contactOf(*key, m_settings.keyer.mode)) {
            key->accept();
            return true;
        }
        break;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        if (handleKey(static_cast<QKeyEvent *>(event)))
            return true;
        break;
    case QEvent::FocusOut: {
        // Focus moving between widgets of this window releases nothing, since the filter follows
        // the keys to the new one. The event itself still goes on to the widget.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            releaseAll();
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void SendingWindow::keyPressEvent(QKeyEvent *event)
{
    // Reached by keys sent to the window itself or passed up by a child. Those the filter consumed
    // do not arrive, so one press does not count twice.
    if (!handleKey(event))
        QWidget::keyPressEvent(event);
}

void SendingWindow::keyReleaseEvent(QKeyEvent *event)
{
    if (!handleKey(event))
        QWidget::keyReleaseEvent(event);
}

void SendingWindow::changeEvent(QEvent *event)
{
    // Also covers deactivation when no filtered child had the focus and so none received a
    // FocusOut.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        releaseAll();
    QWidget::changeEvent(event);
}

void SendingWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Hiding stopped the timer; a session left open resumes here if it still has something due.
    updateTimer();
}

void SendingWindow::hideEvent(QHideEvent *event)
{
    // Closed or hidden, not minimised: the port is let go until the window opens again.
    if (!event->spontaneous())
        m_externalKey.reset();
    releaseAll();
    // Comes after releaseAll(), whose advance() may start the timer again: Qt still counts a
    // minimised window as visible.
    m_timer.stop();
    QWidget::hideEvent(event);
}

void SendingWindow::showTarget()
{
    targetTitle->setText(m_echo ? QStringLiteral("Повторяйте за программой группу за группой:")
                                : QStringLiteral("Передайте:"));
    QStringList groups;
    if (m_echo) {
        // By ear: the groups keyed back, and a dot for each sign of the one to key.
        for (std::size_t i = 0; i < m_echo->index(); ++i)
            groups << platform::fromWindows1251(m_target[i]);
        // The signs are single Windows-1251 bytes, so the size is their number: a group of five
        // shows as five dots. Once the drill is done there is no current group, and only the
        // finished ones remain.
        if (const std::optional<std::string> current = m_echo->current())
            groups << QString(qsizetype(current->size()), QChar(0x2022));
    } else {
        for (const std::string &group : m_target)
            groups << platform::fromWindows1251(group);
    }
    targetView->setPlainText(groups.join(QLatin1Char(' ')));
}

void SendingWindow::showHints()
{
    if (m_settings.keyer.mode == KeyerMode::Straight) {
        keyingArea->setHint(QStringLiteral("Держите кнопку мыши на этом поле"));
        keysLabel->setText(QStringLiteral("Клавиатура: %1 — ключ").arg(keysText(m_keys.straight)));
    } else {
        keyingArea->setHint(QStringLiteral("Левая кнопка — точка, правая — тире"));
        // Both names go into one arg() call, so a percent sign in the first cannot be taken for
        // the second's place.
        keysLabel->setText(QStringLiteral("Клавиатура: %1 — точка, %2 — тире")
                               .arg(keysText(m_keys.dot), keysText(m_keys.dash)));
    }
}

void SendingWindow::updateStatus()
{
    QString text;
    if (m_session && m_session->stuck()) {
        text = QStringLiteral("Ключ нажат слишком долго — тон выключен");
    } else {
        // A speed of 0 means that none has been measured yet and shows as a dash.
        text = QStringLiteral("%1 · задано %2 слов/мин · передано %3")
                   .arg(keyerModeText(m_settings.keyer.mode),
                        training::wpmText(sound::wpmOfDot(m_settings.keyer.dotMs)),
                        m_sentWpm > 0 ? training::wpmText(m_sentWpm) + QStringLiteral(" слов/мин")
                                      : QStringLiteral("—"));
    }
    // advance() comes here on every tick, so unchanged text is left alone. The style can be
    // skipped with it, because the held-too-long state has a text of its own.
    if (statusLabel->text() == text)
        return;
    statusLabel->setText(text);
    const bool stuck = m_session && m_session->stuck();
    statusLabel->setStyleSheet(stuck ? QStringLiteral("color: #a00000; font-weight: bold")
                                     : QString());
}

double SendingWindow::nowMs() const
{
    // The constructor fills in a clock when the caller gave none, so the hook can be called
    // without a test.
    return m_hooks.nowMs();
}

} // namespace sending
