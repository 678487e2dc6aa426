/*
 * Runs a callsign speed round, from the options through sending and answering to the stored
 * result. start() creates the race and queues the first call; sendDue() sends it through a hook,
 * and take() scores the answer and queues the next call until the race is finished. An answer or
 * replay request made while a call sounds is held and carried out by sendDue() afterwards. A
 * non-null m_race means a round is running; endRound() copies the outcome out, drops the race,
 * passes the round on for storing and opens the result window. showState() redraws the window from
 * this state after a change.
 */
#include "ui/RaceWindow.h"

#include "platform/SystemServices.h"
#include "platform/widgets/HandlerGuard.h"
#include "training/widgets/SpeedText.h"
#include "ui/Fonts.h"
#include "ui/RaceResultWindow.h"

#include <QDoubleSpinBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

namespace race {

namespace {

constexpr int MaxRoundCalls = 500;

// Fills the rules with the real limits and step of the settings, so the text follows them. The
// step is written with the shortest digits that represent it, using the Russian decimal comma.
QString rulesText(const training::RaceSettings &rules)
{
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    const QString step = russian.toString(rules.stepPercent, 'g', QLocale::FloatingPointShortest);
    return QStringLiteral(
               "Позывной звучит один раз. Наберите его латиницей (можно и русскими буквами "
               "того же знака, строчными, с пробелами) и нажмите Enter. Верный ответ поднимает "
               "скорость на %1 %, неверный снижает на столько же (от %2 до %3 слов/мин). "
               "Очки за верный позывной: число его знаков («/» тоже знак), умноженное на "
               "скорость в словах в минуту и делённое на 1 + число повторов; за неверный — 0. "
               "F2 — повтор позывного на той же скорости: после одного повтора очки за него "
               "вдвое меньше, после двух — втрое. В таблицу лучших входят только раунды, "
               "пройденные до конца.")
        .arg(step, training::wpmText(rules.minWpm), training::wpmText(rules.maxWpm));
}

// "1 очко", "3 очка", "12 очков".
QString pointsText(int points)
{
    // The last two digits are tested before the last one, because 11 to 14 take the plural form
    // whatever they end in: 11 and 112 give "очков", while 21 gives "очко" and 22 gives "очка".
    const int tens = points % 100, ones = points % 10;
    const char *word = tens >= 11 && tens <= 14 ? "очков"
                       : ones == 1              ? "очко"
                       : ones >= 2 && ones <= 4 ? "очка"
                                                : "очков";
    return QStringLiteral("%1 %2").arg(points).arg(QString::fromUtf8(word));
}

QLabel *figureLabel(QWidget *parent, const QString &name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setFont(SansFont(15, true));
    return label;
}

} // namespace

// The base class is initialised before m_hooks, so hooks.clock is read while hooks is still
// intact, and the move comes after it.
RaceWindow::RaceWindow(RaceHooks hooks, QWidget *parent)
    : RoundWindow(hooks.clock, parent), m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("RaceWindow"));
    setWindowTitle(QStringLiteral("Позывные на скорость"));
    setFont(SansFont(12));
    resize(640, 420);
    // Default settings supply both the limits and the first values of the boxes. start() begins
    // from the same defaults and replaces just the speed and the number of calls.
    const training::RaceSettings rules;

    auto *speedTitle = new QLabel(QStringLiteral("Начальная скорость:"), this);
    speedBox = new QDoubleSpinBox(this);
    speedBox->setObjectName(QStringLiteral("SpeedBox"));
    speedBox->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    speedBox->setRange(rules.minWpm, rules.maxWpm);
    speedBox->setDecimals(1);
    speedBox->setSuffix(QStringLiteral(" слов/мин"));
    speedBox->setValue(rules.startWpm);
    speedTitle->setBuddy(speedBox);
    auto *callsTitle = new QLabel(QStringLiteral("Позывных в раунде:"), this);
    callsBox = new QSpinBox(this);
    callsBox->setObjectName(QStringLiteral("CallsBox"));
    callsBox->setRange(1, MaxRoundCalls);
    callsBox->setValue(rules.calls);
    callsTitle->setBuddy(callsBox);
    startButton = new QPushButton(QStringLiteral("Старт"), this);
    startButton->setObjectName(QStringLiteral("StartButton"));

    progressLabel = figureLabel(this, QStringLiteral("ProgressLabel"));
    speedLabel = figureLabel(this, QStringLiteral("SpeedLabel"));
    scoreLabel = figureLabel(this, QStringLiteral("ScoreLabel"));

    answerField = new QLineEdit(this);
    answerField->setObjectName(QStringLiteral("AnswerField"));
    answerField->setAccessibleName(QStringLiteral("Позывной"));
    QFont answerFont(QStringLiteral("DejaVu Sans Mono"));
    answerFont.setStyleHint(QFont::Monospace);
    answerFont.setPixelSize(32);
    answerField->setFont(answerFont);
    answerField->setAlignment(Qt::AlignCenter);
    answerField->setMaxLength(40);
    answerField->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhPreferUppercase);

    replayButton = new QPushButton(QStringLiteral("Повтор (F2)"), this);
    replayButton->setObjectName(QStringLiteral("ReplayButton"));
    stopButton = new QPushButton(QStringLiteral("Стоп"), this);
    stopButton->setObjectName(QStringLiteral("StopButton"));
    auto *closeButton = new QPushButton(QStringLiteral("Закрыть"), this);
    closeButton->setObjectName(QStringLiteral("CloseButton"));
    // The answer keeps the keyboard; the buttons are for the mouse.
    for (QPushButton *button : {startButton, replayButton, stopButton, closeButton})
        button->setFocusPolicy(Qt::NoFocus);

    verdictLabel = new QLabel(this);
    verdictLabel->setObjectName(QStringLiteral("VerdictLabel"));
    verdictLabel->setFont(SansFont(14));
    verdictLabel->setTextFormat(Qt::RichText);
    noteLabel = new QLabel(this);
    noteLabel->setObjectName(QStringLiteral("NoteLabel"));
    noteLabel->setWordWrap(true);
    rulesLabel = new QLabel(rulesText(rules), this);
    rulesLabel->setObjectName(QStringLiteral("RulesLabel"));
    rulesLabel->setWordWrap(true);
    rulesLabel->setFont(SansFont(11));
    rulesLabel->setFrameStyle(QFrame::StyledPanel);
    rulesLabel->setMargin(6);

    // Between rounds the figures show what the next round starts with.
    connect(speedBox, &QDoubleSpinBox::valueChanged, this, &RaceWindow::showState);
    connect(callsBox, &QSpinBox::valueChanged, this, &RaceWindow::showState);
    connect(startButton, &QPushButton::clicked, this, platform::guarded(this, &RaceWindow::start));
    connect(answerField, &QLineEdit::returnPressed, this,
            platform::guarded(this, &RaceWindow::answer));
    connect(replayButton, &QPushButton::clicked, this,
            platform::guarded(this, &RaceWindow::replay));
    // A window-wide shortcut, so F2 works while the cursor is in the answer field. It reaches
    // replay() even when the button is disabled.
    auto *replayKey = new QShortcut(QKeySequence(Qt::Key_F2), this);
    connect(replayKey, &QShortcut::activated, this, platform::guarded(this, &RaceWindow::replay));
    connect(stopButton, &QPushButton::clicked, this, platform::guarded(this, &RaceWindow::stop));
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    // A click on "Стоп" or a close request cuts a call short when it sounds on the system clock.
    platform::endsLongWaits(this);
    platform::endsLongWaits(stopButton);

    auto *layout = new QVBoxLayout(this);
    auto *options = new QHBoxLayout;
    options->addWidget(speedTitle);
    options->addWidget(speedBox);
    options->addSpacing(12);
    options->addWidget(callsTitle);
    options->addWidget(callsBox);
    options->addStretch(1);
    options->addWidget(startButton);
    layout->addLayout(options);
    layout->addSpacing(6);
    auto *figures = new QHBoxLayout;
    figures->addWidget(progressLabel, 1);
    figures->addWidget(speedLabel, 1);
    figures->addWidget(scoreLabel, 1);
    layout->addLayout(figures);
    layout->addWidget(answerField);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(replayButton);
    buttons->addWidget(stopButton);
    buttons->addStretch(1);
    buttons->addWidget(closeButton);
    layout->addLayout(buttons);
    layout->addWidget(verdictLabel);
    layout->addWidget(noteLabel);
    layout->addStretch(1);
    layout->addWidget(rulesLabel);

    // Focus given to the window as a whole goes to the answer field.
    setFocusProxy(answerField);
    // Comes last, because showState() writes to the labels, buttons and fields created above.
    showState();
}

RaceWindow::~RaceWindow() = default;

void RaceWindow::setStartWpm(double wpm)
{
    // A speed outside the box's range becomes the nearest limit. A running round isn't affected,
    // since start() reads the box once.
    speedBox->setValue(std::clamp(wpm, speedBox->minimum(), speedBox->maximum()));
}

void RaceWindow::open()
{
    show();
    raise();
    activateWindow();
    answerField->setFocus();
}

void RaceWindow::start()
{
    // A second start during a round is ignored, so the running race isn't replaced.
    if (m_race)
        return;
    training::RaceSettings settings;
    settings.startWpm = speedBox->value();
    settings.calls = callsBox->value();
    // Asked once here and kept for the whole round, so the stored round carries the band as it was
    // at the start. Without a hook the band stays unset.
    m_band = m_hooks.band ? m_hooks.band() : std::nullopt;
    m_race = std::make_unique<training::CallRace>(settings, m_hooks.nextCall);
    roundBegins();
    // The last verdict survives endRound() so it can still be read between rounds; it and the
    // leftovers of an earlier round are cleared here.
    m_last.reset();
    m_pendingAnswer.reset();
    m_pendingReplay = false;
    m_unheard = false;
    answerField->clear();
    answerField->setReadOnly(false);
    queueSending();
    showState();
    answerField->setFocus();
}

void RaceWindow::answer()
{
    if (!m_race)
        return;
    const QString typed = answerField->text();
    // A blank answer isn't scored; it just brings back the hint. The test comes before the check
    // for a sounding call, so a stray Enter can't be held as an answer either.
    if (typed.trimmed().isEmpty()) {
        noteLabel->setText(QStringLiteral("Наберите позывной и нажмите Enter. F2 — повтор."));
        return;
    }
    if (sending() || due()) {
        // Taken once the call has sounded; till then the answer stays as it was given.
        m_pendingAnswer = typed;
        // Keeps the moment Enter was pressed, so waiting for the call to end isn't counted in the
        // answer time.
        m_pendingAnswerMs = nowMs();
        answerField->setReadOnly(true);
        showState();
        return;
    }
    take(typed, nowMs());
}

void RaceWindow::replay()
{
    if (!m_race || m_race->finished())
        return;
    if (sending()) {
        // F2 during a sending is remembered and done when the call has sounded. With an answer
        // already held the request is dropped, since the answer will end this call.
        m_pendingReplay = !m_pendingAnswer;
        return;
    }
    // The call is already queued to sound, so a replay now would be charged for nothing.
    if (due())
        return;
    // A call whose sending failed was never heard: sent again, it costs nothing.
    if (!std::exchange(m_unheard, false) && !m_race->replay())
        return;
    // Reached after a failed sending or after the race has granted a replay. The exchange above
    // clears the flag as it reads it, so one failure gives a single free repeat.
    queueSending();
    showState();
}

void RaceWindow::stop()
{
    if (m_race)
        endRound();
}

void RaceWindow::sendDue()
{
    // takeDue() stands last in the condition, so it isn't called without a running race.
    if (!m_race || m_race->finished() || !takeDue())
        return;
    // The call and its speed are copied, because the round can be stopped and the race destroyed
    // while the call sounds.
    const std::string call = m_race->call();
    const double wpm = m_race->wpm();
    double endMs = 0;
    const Sent sent = send(
        [&] {
            showState();
            endMs = m_hooks.send(call, wpm);
        },
        // The call did not sound; F2 sends it again.
        [this](bool sameRound) {
            // Stored as false when the round is no longer the same one, so a later round doesn't
            // get a free replay from this failure.
            m_unheard = sameRound;
            showState();
        });
    // Returns without touching a member, not even through showState(); keep this test ahead of the
    // others.
    if (sent == Sent::Gone)
        return;
    // "Стоп" during the sending runs endRound(), which leaves m_race null, so the pointer is
    // tested again before it's used below.
    if (sent == Sent::RoundOver || !m_race) {
        showState();
        return;
    }
    // The race is told when the call ended before a held answer or replay reaches it.
    m_race->sounded(endMs);
    // An answer goes before a replay: if F2 was pressed first and Enter after it, take() scores
    // the answer and clears the replay request.
    if (m_pendingAnswer) {
        take(*m_pendingAnswer, m_pendingAnswerMs);
        return;
    }
    if (m_pendingReplay) {
        // Cleared before the call, so the same request isn't carried out again after the repeated
        // sending.
        m_pendingReplay = false;
        replay();
        return;
    }
    showState();
}

// Scores an answer given at atMs and moves the round on. It needs a running race, and atMs may lie
// before now when the answer was held.
void RaceWindow::take(const QString &typed, double atMs)
{
    // typed may refer to the text inside m_pendingAnswer, which the reset below destroys, so it
    // must be used here and not after that.
    m_last = m_race->answer(typed.toStdString(), atMs);
    m_lastAnswerMs = atMs;
    m_pendingAnswer.reset();
    m_pendingReplay = false;
    m_unheard = false;
    answerField->clear();
    answerField->setReadOnly(false);
    // A finished race has no next call to queue, and endRound() redraws the window itself.
    if (m_race->finished()) {
        endRound();
        return;
    }
    queueSending();
    showState();
}

// Copies the race into the form the record stores. It reads m_race throughout, so it must run
// before the race is dropped.
record::RaceRound RaceWindow::roundOf() const
{
    record::RaceRound round;
    round.started = started();
    round.finished = m_race->finished();
    round.score = m_race->score();
    round.startWpm = m_race->settings().startWpm;
    round.topWpm = m_race->topWpm();
    round.endWpm = m_race->wpm();
    // The time runs from the start to the last answer, not to the press of "Стоп". With a start at
    // 5000 ms and a last answer at 65000.6 ms it is 60001. With no answer yet, m_lastAnswerMs may
    // be older than the start, and the lower limit turns the negative difference into 0.
    round.durationMs = std::int64_t(std::llround(std::max(0.0, m_lastAnswerMs - startedMs())));
    round.band = m_band;
    for (const training::RaceCall &call : m_race->calls()) {
        record::RaceCall kept;
        kept.sent = QString::fromStdString(call.sent);
        kept.typed = QString::fromStdString(call.typed);
        kept.wpm = call.wpm;
        kept.replays = call.replays;
        kept.correct = call.right;
        kept.points = call.points;
        kept.answerMs = call.answerMs;
        round.callsRight += call.right ? 1 : 0;
        round.calls.push_back(kept);
    }
    return round;
}

// Ends the round both after the last answer and after "Стоп". The data is copied before the race
// is reset, and the window is back in its idle state before storing begins, so a failed save
// doesn't leave a round running.
void RaceWindow::endRound()
{
    const record::RaceRound round = roundOf();
    const int roundCalls = m_race->settings().calls;
    m_race.reset();
    roundEnds();
    m_pendingAnswer.reset();
    m_pendingReplay = false;
    answerField->setReadOnly(false);
    showState();
    // A round stopped before its first answer is neither stored nor shown.
    if (round.calls.empty())
        return;
    std::vector<record::RaceRound> top;
    // top is filled inside the callback and stays empty when there is no hook. The returned text
    // goes to the result window as the reason for a failed save.
    const QString recordError = storeRound([&] {
        if (m_hooks.roundEnded)
            top = m_hooks.roundEnded(round);
    });
    // The round is still stored when the window is closing, but no result window is opened.
    if (closing())
        return;
    // Created at the first result and reused after that. As a child of this window it is deleted
    // with it.
    if (!m_result)
        m_result = new RaceResultWindow(this);
    m_result->showRound(round, roundCalls, top, recordError);
    m_result->show();
    m_result->raise();
}

// Derives the whole display from the current state and changes no round data, so it can be called
// at any moment. In the note a held answer takes precedence over a sounding call, which tells the
// user that Enter was noticed.
void RaceWindow::showState()
{
    const bool runs = m_race != nullptr;
    startButton->setEnabled(!runs);
    speedBox->setEnabled(!runs);
    callsBox->setEnabled(!runs);
    stopButton->setEnabled(runs);
    // Off while a call sounds or is queued; F2 pressed during a sending is still held by replay().
    replayButton->setEnabled(runs && !sending() && !due());
    answerField->setEnabled(runs);

    if (runs) {
        // index() counts from zero, so the first call is shown as number 1.
        progressLabel->setText(QStringLiteral("Позывной %1 из %2")
                                   .arg(m_race->index() + 1)
                                   .arg(m_race->settings().calls));
        speedLabel->setText(QStringLiteral("%1 слов/мин").arg(training::wpmText(m_race->wpm())));
        scoreLabel->setText(QStringLiteral("Очки: %1").arg(m_race->score()));
    } else {
        progressLabel->setText(QStringLiteral("Позывных: %1").arg(callsBox->value()));
        speedLabel->setText(
            QStringLiteral("%1 слов/мин").arg(training::wpmText(speedBox->value())));
        scoreLabel->setText(QStringLiteral("Очки: —"));
    }

    if (m_last) {
        // The label shows rich text, so a typed "<" or "&" must be escaped to appear as typed and
        // not be read as markup.
        const QString sent = QString::fromStdString(m_last->sent).toHtmlEscaped();
        const QString typed = QString::fromStdString(m_last->typed).toHtmlEscaped();
        verdictLabel->setText(
            m_last->right
                ? QStringLiteral("<span style=\"color:#006e00\">✓ %1 — верно, +%2 "
                                 "(%3 слов/мин)</span>")
                      .arg(sent, pointsText(m_last->points), training::wpmText(m_last->wpm))
                : QStringLiteral("<span style=\"color:#a00000\">✗ передано %1, принято %2 — "
                                 "неверно, 0 очков (%3 слов/мин)</span>")
                      .arg(sent, typed, training::wpmText(m_last->wpm)));
    } else {
        verdictLabel->clear();
    }

    if (!runs)
        noteLabel->setText(QStringLiteral("«Старт» — новый раунд."));
    else if (m_pendingAnswer)
        noteLabel->setText(QStringLiteral("Ответ будет принят, когда позывной прозвучит."));
    else if (sending())
        noteLabel->setText(QStringLiteral("Слушайте…"));
    else
        noteLabel->setText(QStringLiteral("Наберите позывной и нажмите Enter. F2 — повтор."));
}

} // namespace race
