/*
 * Runs a recognition round: sounds an item, times the key that answers it, shows the verdict and
 * goes on to the next. start makes the round and queueNext asks for a sending; sendDue sounds the
 * item through the hook and hands its end time to the round. An item is decided by a key, by the
 * limit that tick polls, or at the end of its sound when a key came early, and afterDecision then
 * queues the next item or ends the round. Keys may arrive while an item sounds, so handlers check
 * sending() and leave the next step to sendDue. m_round is non-null exactly while a round runs.
 */
#include "ui/ReactionWindow.h"

#include "platform/Codec1251.h"
#include "platform/SystemServices.h"
#include "platform/widgets/HandlerGuard.h"
#include "ui/Fonts.h"
#include "ui/ReactionResultWindow.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>

namespace reaction {

namespace {

constexpr int MaxRoundItems = 500;
constexpr int LimitPollMs = 20; // how often a waiting item looks at the clock for its limit

// The wording for the source box; the record uses sourceKey instead, so these titles can change
// without touching stored rounds. The return after the switch is reached only by a value outside
// the enumeration.
QString sourceTitle(Source source)
{
    switch (source) {
    case Source::Signs:
        return QStringLiteral("знаки");
    case Source::Words:
        return QStringLiteral("слова");
    case Source::Calls:
        return QStringLiteral("позывные");
    }
    return {};
}

// The text a key types as the round reads it (Windows-1251), or empty for a key that types
// nothing it reads.
// The key itself, whatever it types now: its scan code where the system gives one, else Qt's
// key. A shifted sign let go after Shift goes up as its unshifted key ("?" comes up as "/"), and
// must still be the key that went down.
std::uint64_t physicalKey(const QKeyEvent &event)
{
    // Bit 32 marks a scan code, so scan code 36 can never equal the Qt key numbered 36, which has
    // that bit clear.
    if (event.nativeScanCode() != 0)
        return (std::uint64_t(1) << 32) | event.nativeScanCode();
    // Going through 32 unsigned bits first keeps the upper half zero, so this value stays apart
    // from the scan codes above.
    return std::uint64_t(std::uint32_t(event.key()));
}

// Both Enter keys give "\r" and Backspace gives "\b"; they are picked out by key, because their
// text is not printable and would be dropped below.
std::string keyText(const QKeyEvent &event)
{
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return "\r";
    case Qt::Key_Backspace:
        return "\b";
    default:
        break;
    }
    const QString text = event.text();
    // Keys that type nothing, such as Shift or the arrows, and those that type control characters
    // or several characters at once, give an empty text, and keyPressEvent then passes them on.
    if (text.size() != 1 || !text.front().isPrint())
        return {};
    return platform::toWindows1251(text);
}

// Rounds to the nearest whole millisecond, halves away from zero: 412.5 becomes 413.
QString msText(double ms)
{
    return QStringLiteral("%1 мс").arg(std::lround(ms));
}

} // namespace

// The key kept in the record. The result window compares against "words" and "calls" to title its
// table, so a change here must be made there too.
QString sourceKey(Source source)
{
    switch (source) {
    case Source::Signs:
        return QStringLiteral("signs");
    case Source::Words:
        return QStringLiteral("words");
    case Source::Calls:
        return QStringLiteral("calls");
    }
    return {};
}

// The base class is initialised before the members, so hooks.clock is read before hooks is moved
// from.
ReactionWindow::ReactionWindow(ReactionHooks hooks, QWidget *parent)
    : RoundWindow(hooks.clock, parent), m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("ReactionWindow"));
    setWindowTitle(QStringLiteral("Узнавание"));
    setFont(SansFont(12));
    // A plain widget takes no keyboard focus; with this the window itself can hold it, and the
    // answers reach keyPressEvent and not one of the boxes.
    setFocusPolicy(Qt::StrongFocus);
    resize(680, 460);
    // Default settings, used only to fill the boxes with the rules' own values.
    const training::ReactionSettings rules;

    auto *itemsTitle = new QLabel(QStringLiteral("Заданий в раунде:"), this);
    itemsBox = new QSpinBox(this);
    itemsBox->setObjectName(QStringLiteral("ItemsBox"));
    itemsBox->setRange(1, MaxRoundItems);
    itemsBox->setValue(rules.items);
    itemsTitle->setBuddy(itemsBox);
    auto *limitTitle = new QLabel(QStringLiteral("Предел:"), this);
    limitBox = new QDoubleSpinBox(this);
    limitBox->setObjectName(QStringLiteral("LimitBox"));
    limitBox->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    limitBox->setRange(0.5, 10);
    limitBox->setDecimals(1);
    limitBox->setSingleStep(0.5);
    limitBox->setSuffix(QStringLiteral(" с"));
    limitBox->setValue(rules.limitMs / 1000);
    limitTitle->setBuddy(limitBox);
    auto *sourceTitleLabel = new QLabel(QStringLiteral("Что узнавать:"), this);
    sourceBox = new QComboBox(this);
    sourceBox->setObjectName(QStringLiteral("SourceBox"));
    // Each entry carries its enumeration number as data, which source() turns back, so the order
    // of the entries does not matter.
    for (const Source source : m_hooks.sources)
        sourceBox->addItem(sourceTitle(source), int(source));
    sourceTitleLabel->setBuddy(sourceBox);
    startButton = new QPushButton(QStringLiteral("Старт"), this);
    startButton->setObjectName(QStringLiteral("StartButton"));
    stopButton = new QPushButton(QStringLiteral("Стоп"), this);
    stopButton->setObjectName(QStringLiteral("StopButton"));
    auto *closeButton = new QPushButton(QStringLiteral("Закрыть"), this);
    closeButton->setObjectName(QStringLiteral("CloseButton"));
    // The keyboard answers; the buttons are for the mouse.
    for (QPushButton *button : {startButton, stopButton, closeButton})
        button->setFocusPolicy(Qt::NoFocus);

    progressLabel = new QLabel(this);
    progressLabel->setObjectName(QStringLiteral("ProgressLabel"));
    progressLabel->setFont(SansFont(18, true));
    reactionLabel = new QLabel(this);
    reactionLabel->setObjectName(QStringLiteral("ReactionLabel"));
    reactionLabel->setFont(SansFont(18, true));
    reactionLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    itemLabel = new QLabel(this);
    itemLabel->setObjectName(QStringLiteral("ItemLabel"));
    QFont itemFont(QStringLiteral("DejaVu Sans Mono"));
    itemFont.setStyleHint(QFont::Monospace);
    itemFont.setPixelSize(64);
    itemFont.setBold(true);
    itemLabel->setFont(itemFont);
    itemLabel->setAlignment(Qt::AlignCenter);
    itemLabel->setMinimumHeight(90);
    itemLabel->setFrameStyle(QFrame::StyledPanel);
    verdictLabel = new QLabel(this);
    verdictLabel->setObjectName(QStringLiteral("VerdictLabel"));
    verdictLabel->setFont(SansFont(16));
    // The verdict is written with colour markup, so whatever the learner pressed must be escaped
    // before it goes in.
    verdictLabel->setTextFormat(Qt::RichText);
    verdictLabel->setAlignment(Qt::AlignCenter);
    typedLabel = new QLabel(this);
    typedLabel->setObjectName(QStringLiteral("TypedLabel"));
    typedLabel->setFont(SansFont(16));
    typedLabel->setAlignment(Qt::AlignCenter);
    noteLabel = new QLabel(this);
    noteLabel->setObjectName(QStringLiteral("NoteLabel"));
    noteLabel->setWordWrap(true);
    noteLabel->setAlignment(Qt::AlignCenter);
    rulesLabel = new QLabel(
        QStringLiteral(
            "Каждое задание звучит один раз со скоростью из настроек. Узнайте его целиком, "
            "не считая точек, и сразу нажмите клавишу знака (слово или позывной наберите и "
            "нажмите Enter). Время реакции — от конца задания до первой нажатой клавиши. "
            "Неверная клавиша или ни одной за предел — ошибка. Следующее задание звучит сразу, "
            "а после пропущенного — через короткую паузу: клавиша в эту паузу не засчитывается. "
            "Клавиша, нажатая ещё до конца задания, засчитывается с реакцией 0. Цель — "
            "меньше секунды на каждый знак."),
        this);
    rulesLabel->setObjectName(QStringLiteral("RulesLabel"));
    rulesLabel->setWordWrap(true);
    rulesLabel->setFont(SansFont(11));
    rulesLabel->setFrameStyle(QFrame::StyledPanel);
    rulesLabel->setMargin(6);

    m_limitTimer = new QTimer(this);
    // The timer is only set up here; queueNext starts it for a pause and afterDecision for an item
    // waiting for its answer.
    m_limitTimer->setInterval(LimitPollMs);
    connect(m_limitTimer, &QTimer::timeout, this, platform::guarded(this, &ReactionWindow::tick));
    // Between rounds the progress label shows this box's number and must follow it. The connection
    // is made after all widgets exist: showState touches nearly all of them, and the first
    // setValue on the box would otherwise call it while some are still null.
    connect(itemsBox, &QSpinBox::valueChanged, this, &ReactionWindow::showState);
    // The click or key that starts a round comes at once: the time base of the keys is learnt
    // from it, before a first key held back while an item sounds could be taken for prompt.
    startButton->installEventFilter(this);
    connect(startButton, &QPushButton::clicked, this,
            platform::guarded(this, &ReactionWindow::start));
    connect(stopButton, &QPushButton::clicked, this,
            platform::guarded(this, &ReactionWindow::stop));
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    // Works wherever the focus is in this window, also in a box. Closing goes the same way as with
    // the button.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    // A click on "Стоп" or a close request cuts an item short when it sounds on the system clock.
    platform::endsLongWaits(this);
    platform::endsLongWaits(stopButton);

    auto *layout = new QVBoxLayout(this);
    auto *options = new QHBoxLayout;
    options->addWidget(itemsTitle);
    options->addWidget(itemsBox);
    options->addSpacing(12);
    options->addWidget(limitTitle);
    options->addWidget(limitBox);
    options->addSpacing(12);
    options->addWidget(sourceTitleLabel);
    options->addWidget(sourceBox);
    options->addStretch(1);
    layout->addLayout(options);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(startButton);
    buttons->addWidget(stopButton);
    buttons->addStretch(1);
    buttons->addWidget(closeButton);
    layout->addLayout(buttons);
    layout->addSpacing(6);
    auto *figures = new QHBoxLayout;
    figures->addWidget(progressLabel, 1);
    figures->addWidget(reactionLabel, 1);
    layout->addLayout(figures);
    layout->addWidget(itemLabel);
    layout->addWidget(verdictLabel);
    layout->addWidget(typedLabel);
    layout->addWidget(noteLabel);
    layout->addStretch(1);
    layout->addWidget(rulesLabel);

    // Gives the labels and buttons their state between rounds, so it must come after the widgets
    // are made.
    showState();
}

ReactionWindow::~ReactionWindow() = default;

// With no sources offered the box has no current data, so signs are assumed.
Source ReactionWindow::source() const
{
    return sourceBox->count() == 0 ? Source::Signs : Source(sourceBox->currentData().toInt());
}

// Takes milliseconds, while the box holds seconds from 0.5 to 10 with one decimal: 12000 becomes
// 10, and 200 becomes 0.5.
void ReactionWindow::setLimitMs(double ms)
{
    limitBox->setValue(std::clamp(ms / 1000, limitBox->minimum(), limitBox->maximum()));
}

// Also brings forward a window that is already open. The focus goes to the window itself, so that
// the keys answer.
void ReactionWindow::open()
{
    show();
    raise();
    activateWindow();
    setFocus();
}

// Makes the round from the boxes as they stand now; they are disabled while it runs. Nothing
// happens when a round is already running.
void ReactionWindow::start()
{
    if (m_round)
        return;
    training::ReactionSettings settings;
    settings.items = itemsBox->value();
    settings.limitMs = limitBox->value() * 1000;
    m_source = source();
    // Held in a local until it is known to have items, so that an empty list never makes the
    // window look as if a round were running. Without a pool hook the list is empty.
    auto round = std::make_unique<training::Reaction>(
        settings,
        m_hooks.pool ? m_hooks.pool(m_source) : std::vector<training::ReactionCandidate>{},
        std::uint64_t(m_hooks.clock->timeOfDayMs()));
    // Clears the verdict of the round before, which showState would otherwise go on showing.
    m_last.reset();
    if (round->finished()) {
        showState();
        // Set after showState, which writes this label itself and would replace the message.
        noteLabel->setText(QStringLiteral("Узнавать нечего: список пуст."));
        return;
    }
    // Must come before queueNext and showState, since both read m_round.
    m_round = std::move(round);
    roundBegins();
    queueNext();
    showState();
    // The focus may still be in one of the boxes, where the answers would be typed into it.
    setFocus();
}

// May come while an item sounds. endRound then clears m_round under sendDue, which checks for that
// when the hook returns.
void ReactionWindow::stop()
{
    if (m_round)
        endRound();
}

void ReactionWindow::tick()
{
    // While an item sounds there is no limit to watch, and sendDue takes the next step itself.
    if (!m_round || sending())
        return;
    // One timer serves two waits: the round's tick returns true when the limit has decided the
    // item, and during a pause queueNext looks at the clock again.
    if (m_round->tick(nowMs()))
        afterDecision(true);
    else if (m_pausing)
        queueNext();
}

void ReactionWindow::queueNext()
{
    // After a miss the next item waits out its pause; the timer looks again.
    if (const std::optional<double> at = m_round ? m_round->soundAtMs() : std::nullopt;
        at && nowMs() < *at) {
        // With the next item due at 5300 and the clock at 5000, the timer looks about 15 times,
        // each 20 ms apart, before the sending is queued.
        m_pausing = true;
        m_limitTimer->start();
        return;
    }
    // Nothing is left to poll until the item has sounded; afterDecision starts the timer again if
    // the round then waits for an answer.
    m_pausing = false;
    m_limitTimer->stop();
    queueSending();
}

void ReactionWindow::sendDue()
{
    // A sending may still be queued when its round has ended, so the round is checked before the
    // sending is taken.
    if (!m_round || m_round->finished() || !takeDue())
        return;
    // A copy, because "Стоп" during the sound destroys the round while the hook is still using the
    // text.
    const std::string item = m_round->item();
    double endMs = 0;
    const Sent sent = send(
        [&] {
            showState();
            endMs = m_hooks.send(item);
        },
        // The item did not sound: the round cannot go on.
        [this](bool sameRound) {
            if (sameRound && m_round)
                endRound();
        });
    // After Gone no member may be touched, so this test stands before the one that reads m_round.
    if (sent == Sent::Gone)
        return;
    if (sent == Sent::RoundOver || !m_round) {
        showState();
        return;
    }
    // endMs is the moment reactions are counted from. sounded returns true when a key pressed
    // during the sound has already decided the item, so such a key takes effect here.
    afterDecision(m_round->sounded(endMs));
}

// The one place where a decision moves the round on, whether it came from a key, the limit or the
// end of the sound. Needs a running round, and must not be called while an item sounds.
void ReactionWindow::afterDecision(bool decided)
{
    if (decided) {
        m_last = m_round->answers().back();
        // Kept before endRound, which measures the round's duration up to this moment.
        m_lastAnswerMs = nowMs();
        if (m_round->finished()) {
            // endRound destroys the round and redraws the window itself, hence the return right
            // after it.
            endRound();
            return;
        }
        queueNext();
    } else if (m_round->waiting()) {
        // The item has sounded and has no answer yet: from now on tick watches its limit.
        m_limitTimer->start();
    }
    showState();
}

void ReactionWindow::keyPressEvent(QKeyEvent *event)
{
    const std::string text = keyText(*event);
    // Ctrl and Alt combinations, and keys the round does not read, are left to Qt and never count
    // as an answer.
    if (!m_round || text.empty() ||
        (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        QWidget::keyPressEvent(event);
        return;
    }
    // The time of the press itself, brought to the round's clock. An event that waited in the
    // queue would otherwise make the reaction look slower than it was.
    const double atMs = m_eventTimes.toClock(event->timestamp(), nowMs());
    // A key pressed again before its release (or autorepeated) hands the round the text it
    // typed first, so that the round knows it for the key held.
    const auto held = m_held.try_emplace(physicalKey(*event), text).first;
    // During the sound the key is only noted and shown: sendDue learns of the decision from
    // sounded. Calling afterDecision here would queue the next item while this one still sounds.
    platform::runGuarded([&] {
        const bool decided = m_round->keyDown(held->second, atMs, event->isAutoRepeat());
        if (sending())
            showState();
        else
            afterDecision(decided);
    });
}

// Only watches: the times are passed to m_eventTimes and the event goes on to the button. The cast
// holds for these four types alone, as other events need not be input events and carry no
// timestamp.
bool ReactionWindow::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        m_eventTimes.toClock(static_cast<QInputEvent *>(event)->timestamp(), nowMs());
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void ReactionWindow::keyReleaseEvent(QKeyEvent *event)
{
    // A release that belongs to autorepeat does not mean the key is up, so the key stays in
    // m_held.
    if (event->isAutoRepeat()) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    // Found by physical key, not by text, which may differ if Shift was let go first. A key whose
    // press was not recorded here goes to Qt.
    const auto held = m_held.find(physicalKey(*event));
    if (held == m_held.end()) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    // The round is given the text of the press. The entry is erased only afterwards, since the
    // text lives in it.
    if (m_round)
        m_round->keyUp(held->second);
    m_held.erase(held);
}

// A key let go in another window sends this one no release.
void ReactionWindow::releaseAll()
{
    // Without this a key would stay held for good, and its next press would hand the round the old
    // text from m_held.
    for (const auto &[key, text] : m_held) {
        if (m_round)
            m_round->keyUp(text);
    }
    m_held.clear();
}

void ReactionWindow::changeEvent(QEvent *event)
{
    // The event comes both when the window gains and when it loses activation; only the loss lets
    // the keys go.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        releaseAll();
    QWidget::changeEvent(event);
}

// Copies the running round into the record's form, with texts converted from Windows-1251. Needs
// m_round, so endRound calls it before the round is destroyed.
record::ReactionRound ReactionWindow::roundOf() const
{
    record::ReactionRound kept;
    kept.started = started();
    // False for a round stopped early, which makes the result window say after which item it
    // stopped.
    kept.finished = m_round->finished();
    kept.source = sourceKey(m_source);
    // Both hooks may be absent: the record then holds false and a dot of 0 ms.
    kept.latin = m_hooks.latin && m_hooks.latin();
    kept.dotMs = m_hooks.dotMs ? m_hooks.dotMs() : 0;
    kept.limitMs = m_round->settings().limitMs;
    const training::ReactionSummary summary = training::summarise(m_round->answers());
    kept.itemCount = summary.count;
    kept.itemsRight = summary.right;
    kept.meanMs = summary.meanMs;
    kept.medianMs = summary.medianMs;
    // Runs from the round's start to its last decision, not to the press on "Стоп": a start at
    // 1000 and a last decision at 61000 give 60000. Stopped before any decision, m_lastAnswerMs
    // may be older than the start, and the result is held at 0.
    kept.durationMs = std::int64_t(std::llround(std::max(0.0, m_lastAnswerMs - startedMs())));
    for (const training::ReactionAnswer &answer : m_round->answers()) {
        record::ReactionItem item;
        item.sent = platform::fromWindows1251(answer.sent);
        item.pressed = platform::fromWindows1251(answer.pressed);
        item.correct = answer.right;
        item.missed = answer.missed;
        item.reactionMs = answer.reactionMs;
        kept.items.push_back(item);
    }
    return kept;
}

// Whatever is needed from the round is read first, then it is destroyed, and only then is it
// stored and shown. The order matters, because roundOf and the summary read m_round, while
// showState must find it null to enable the start controls.
void ReactionWindow::endRound()
{
    const record::ReactionRound kept = roundOf();
    const training::ReactionSummary summary = training::summarise(m_round->answers());
    const int roundItems = m_round->items();
    m_round.reset();
    roundEnds();
    m_pausing = false;
    m_limitTimer->stop();
    showState();
    // A round left before its first decision is neither stored nor shown.
    if (kept.items.empty())
        return;
    // A failure to store comes back as text and does not stop the result from being shown; the
    // result window prints it under the table.
    const QString recordError = storeRound([&] {
        if (m_hooks.roundEnded)
            m_hooks.roundEnded(kept);
    });
    // The round is stored even when the window is closing, but no result window opens then.
    if (closing())
        return;
    // Made at the first result and used again for later rounds; as a child it is deleted with this
    // window.
    if (!m_result)
        m_result = new ReactionResultWindow(this);
    m_result->showRound(kept, summary, roundItems, recordError);
    m_result->show();
    m_result->raise();
}

// Sets the controls and labels from m_round, m_last and m_pausing alone, so it may be called at
// any moment, also from a key handler during the sound.
void ReactionWindow::showState()
{
    const bool runs = m_round != nullptr;
    startButton->setEnabled(!runs);
    itemsBox->setEnabled(!runs);
    limitBox->setEnabled(!runs);
    // With a single source, or none, there is nothing to choose and the box stays disabled.
    sourceBox->setEnabled(!runs && sourceBox->count() > 1);
    stopButton->setEnabled(runs);

    // index() counts from 0, so the third item has index 2 and reads as 3. The minimum keeps the
    // number at the total once the index has passed the last item.
    progressLabel->setText(runs ? QStringLiteral("Задание %1 из %2")
                                      .arg(std::min(m_round->index() + 1, m_round->items()))
                                      .arg(m_round->items())
                                : QStringLiteral("Заданий: %1").arg(itemsBox->value()));
    // Shows the item answered last, never the one sounding or waiting for an answer.
    if (m_last) {
        const QString sent = platform::fromWindows1251(m_last->sent).toHtmlEscaped();
        const QString pressed = platform::fromWindows1251(m_last->pressed).toHtmlEscaped();
        itemLabel->setText(platform::fromWindows1251(m_last->sent));
        reactionLabel->setText(m_last->missed
                                   ? QStringLiteral("Реакция: —")
                                   : QStringLiteral("Реакция: %1").arg(msText(m_last->reactionMs)));
        // A miss is tested first, as it has no pressed key to show. A right answer given before
        // the item ended gets an extra remark, and a wrong one with no text shows a dash.
        verdictLabel->setText(
            m_last->missed ? QStringLiteral("<span style=\"color:#a00000\">✗ нет ответа</span>")
            : m_last->right
                ? QStringLiteral("<span style=\"color:#006e00\">✓ верно%1</span>")
                      .arg(m_last->early ? QStringLiteral(" (раньше конца)") : QString())
                : QStringLiteral("<span style=\"color:#a00000\">✗ неверно: нажато %1</span>")
                      .arg(pressed.isEmpty() ? QStringLiteral("—") : pressed));
    } else {
        itemLabel->clear();
        reactionLabel->setText(QStringLiteral("Реакция: —"));
        verdictLabel->clear();
    }
    // Windows-1251 takes one byte a sign, so a size over 1 means a word or a callsign. Only those
    // are typed in several keys and ended with Enter, so only they show the text typed so far.
    const bool words = runs && m_round->item().size() > 1;
    typedLabel->setText(
        words && !m_round->typed().empty()
            ? QStringLiteral("Набрано: %1").arg(platform::fromWindows1251(m_round->typed()))
            : QString());

    // The pause is tested before the kind of item, so that the learner is not asked for a key that
    // would not count.
    if (!runs)
        noteLabel->setText(QStringLiteral("«Старт» — новый раунд."));
    else if (m_pausing)
        noteLabel->setText(QStringLiteral("Пауза: следующее задание прозвучит через миг."));
    else if (words)
        noteLabel->setText(QStringLiteral("Наберите услышанное и нажмите Enter."));
    else
        noteLabel->setText(QStringLiteral("Нажмите клавишу услышанного знака."));
}

} // namespace reaction
