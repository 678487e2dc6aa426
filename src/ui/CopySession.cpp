/*
 * Compares what a learner typed with what was sent, shows the result and stores it as a session. A
 * transmission resets the state, its passes collect the sounded signs in m_groups, and its end
 * makes them pending; the check then aligns them with the editor's text, at once or on a worker
 * thread, and showChecked fills the result window and the record. The record is opened on first
 * need and shared with the statistics and the callsign race. While another program holds it, a
 * timer retries until the kept sessions are written or can't be.
 */
#include "ui/CopySession.h"

#include "keying/GroupLists.h"
#include "keying/SymvolTable.h"
#include "platform/Codec1251.h"
#include "platform/Error.h"
#include "platform/Services.h"
#include "platform/widgets/HandlerGuard.h"
#include "settings/Unit2.h"
#include "ui/ResultWindow.h"
#include "ui/StatisticsWindow.h"
#include "ui/Unit1.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QThread>
#include <QTimer>

#include <algorithm>

namespace {

// Works in code points, not UTF-16 units, so a sign that takes two units in a QString still counts
// as one in the alignment and the limits.
std::u32string toU32(const QString &text)
{
    const QList<uint> ucs4 = text.toUcs4();
    return std::u32string(ucs4.begin(), ucs4.end());
}

QString fromU32(const std::u32string &text)
{
    return QString::fromUcs4(text.data(), qsizetype(text.size()));
}

// Zero gives an empty string rather than a NUL character, so a stored place can have a side
// without a sign.
QString fromU32(char32_t c)
{
    return c == 0 ? QString() : QString::fromUcs4(&c, 1);
}

// A new window of the copy check goes beside the main window where the screen has room for it,
// else over the main window's middle: the editor with the copy stays in sight.
void placeBeside(QWidget *window, const QWidget *main)
{
    // Without a screen there is nothing to measure against, and the window stays where the system
    // puts it.
    const QScreen *screen = main->screen();
    if (screen == nullptr)
        return;
    const QRect free = screen->availableGeometry();
    const QRect frame = main->frameGeometry();
    const QSize size = window->frameGeometry().size();
    // Right side first, then left, then the middle. With the main frame at x 100 to 899 on a
    // screen 0 to 1279 and a window 400 wide, the right side would end at 1307 and the left side
    // start at -308, so the window is centred at x 299.
    QPoint at(frame.right() + 8, frame.top());
    if (at.x() + size.width() > free.right())
        at.setX(frame.left() - 8 - size.width());
    if (at.x() < free.left())
        at = frame.center() - QPoint(size.width() / 2, size.height() / 2);
    // std::clamp needs its lower bound not above its upper one, which the inner max ensures. A
    // window larger than the screen therefore lands at the top left corner of the free area.
    at.setX(std::clamp(at.x(), free.left(), std::max(free.left(), free.right() - size.width())));
    at.setY(std::clamp(at.y(), free.top(), std::max(free.top(), free.bottom() - size.height())));
    window->move(at);
}

// The result is stored as the session's mode in the record, so changing a word here would split
// new sessions from the ones stored before. Both mixed lists take the default branch.
const char *modeOf(int listIndex)
{
    switch (listIndex) {
    case glDigits:
        return "digits";
    case glCyrillic:
    case glLatin:
        return "letters";
    default:
        return "mixed";
    }
}

// Each group sent once with its meaning, in the order first sent; none without meanings.
std::vector<std::pair<QString, QString>> meaningsOf(const std::vector<std::u32string> &groups,
                                                    const std::vector<std::string> &meanings)
{
    std::vector<std::pair<QString, QString>> shown;
    // Groups and meanings pair up by index, and the shorter list ends the loop, so groups that
    // were never sounded show no meaning. When a group comes twice, the meaning at its first place
    // stays.
    for (std::size_t i = 0; i < groups.size() && i < meanings.size(); ++i) {
        const QString group = fromU32(groups[i]);
        if (std::none_of(shown.begin(), shown.end(),
                         [&](const auto &s) { return s.first == group; }))
            shown.emplace_back(group, QString::fromStdString(meanings[i]));
    }
    return shown;
}

} // namespace

std::optional<record::BandConditions> CopySession::conditionsOf(const sound::BandSettings &band)
{
    if (!band.on)
        return std::nullopt;
    // The values are matched by position, so their order must follow the fields of
    // record::BandConditions.
    return record::BandConditions{band.snrDb,        band.bandwidthHz, band.qsbDepthDb,
                                  band.qsbPerMinute, band.qrmStations, band.qrnPerMinute};
}

// Builds the menu entries, loads the saved option and only then connects the handlers. The form is
// the parent and owns this object.
CopySession::CopySession(TForm1 *form) : QObject(form), m_form(form)
{
    setObjectName(QStringLiteral("CopySession"));
    QMenu *menu = form->N2;
    menu->addSeparator()->setObjectName(QStringLiteral("CopyCheckSeparator"));
    checkOption = menu->addAction(QStringLiteral("с проверкой приёма"));
    checkOption->setObjectName(QStringLiteral("CheckOption"));
    checkOption->setCheckable(true);
    checkCopy = menu->addAction(QStringLiteral("Проверить приём"));
    checkCopy->setObjectName(QStringLiteral("CheckCopy"));
    checkCopy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
    checkCopy->setShortcutContext(Qt::WindowShortcut);
    // Stays off until transmissionEnded finds sounded signs to check.
    checkCopy->setEnabled(false);
    statisticsItem = menu->addAction(QStringLiteral("Статистика"));
    statisticsItem->setObjectName(QStringLiteral("StatisticsItem"));
    // The keypad's Enter is a Return too.
    auto *enter = new QAction(form);
    enter->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Enter));
    // A shortcut works only for an action that belongs to a widget; this one is in no menu, so the
    // form itself has to hold it.
    form->addAction(enter);
    connect(enter, &QAction::triggered, this, platform::guarded([this] {
                if (checkCopy->isEnabled())
                    checkCopy->trigger();
            }));

    m_settings = training::TrainingSettings::load(SettingsFileName());
    // setChecked doesn't emit triggered, so restoring the option never runs checkOptionClick or
    // writes the settings back.
    checkOption->setChecked(m_settings.check);

    connect(checkOption, &QAction::triggered, this,
            platform::guarded(this, &CopySession::checkOptionClick));
    connect(checkCopy, &QAction::triggered, this,
            platform::guarded(this, &CopySession::checkCopyClick));
    connect(statisticsItem, &QAction::triggered, this,
            platform::guarded(this, &CopySession::statisticsClick));
    // Once the window runs, with the record path it then has.
    QTimer::singleShot(0, this, &CopySession::startIntegrityCheck);
}

CopySession::~CopySession()
{
    // The checker thread writes m_checkerResult in this object, and Qt doesn't allow a running
    // QThread to be destroyed, so both threads must end before the members go.
    if (m_checker)
        m_checker->wait();
    if (m_integrityCheck)
        m_integrityCheck->wait();
}

void CopySession::startIntegrityCheck()
{
    // The check reads the whole file and an upgrade may rewrite it; done ahead off the window's
    // thread, they spare the opening of the record its own for a day. A damaged file is left to
    // that opening to move aside and tell.
    if (m_integrityCheck || m_record || !QFileInfo(recordPath).isFile())
        return;
    // The path is copied into the thread's function, so the worker reads no member of this object.
    m_integrityCheck.reset(QThread::create([path = recordPath] { record::checkAndUpgrade(path); }));
    // A record opened while the check ran waits for it to upgrade the file.
    connect(
        m_integrityCheck.get(), &QThread::finished, this,
        [this] {
            if (!m_record || !m_record->upgradeWaits())
                return;
            try {
                m_record->checkDone();
            } catch (const record::Error &) {
                // Told when a session is stored; the retries go on meanwhile.
            }
        },
        Qt::QueuedConnection);
    m_integrityCheck->start(QThread::LowPriority);
}

void CopySession::checkOptionClick()
{
    // The click has already switched the action, so its state is the new setting. A transmission
    // under way keeps the choice it started with, as m_collecting was set at its start.
    m_settings.check = checkOption->isChecked();
    EnsureSettingsFile();
    m_settings.save(SettingsSaveFileName());
}

// Resets what the passes collect. SpeedButton1Click calls it before the first sign; takeChecked
// has to precede the resets, because showChecked still reads the old groups, modes, meanings and
// held text.
void CopySession::transmissionStarting()
{
    // A copy still being checked is the session before this one: its result comes first.
    takeChecked();
    // Decided once for the whole transmission, so that its passes don't end up half in the editor
    // and half in the check.
    m_collecting = checkOption->isChecked() && !suspended;
    m_pending = false;
    checkCopy->setEnabled(false);
    m_editorPrepared = false;
    m_groups.clear();
    m_modes.clear();
    m_latin = false;
    m_drill = false;
    m_meanings.clear();
    m_heldText.reset();
    m_clearedPasses.clear();
    m_passes = 0;
    // The conditions are taken at the start, so a later change in the settings doesn't alter what
    // is stored for this session.
    m_band = m_readBand ? conditionsOf(m_readBand()) : std::nullopt;
}

// Tells GroupPass where its signs go: true means they are to be reported through signSounded and
// kept out of the editor, false means they are written there. The pass also adds its kind and
// alphabet to what the session stores.
bool CopySession::groupPassStarting(int listIndex)
{
    // The editor holds the groups of the pass before, which this pass clears.
    if (suspended && m_passes++ > 0)
        m_clearedPasses += m_form->Memo1->text();
    if (!m_collecting)
        return false;
    m_modes.insert(QLatin1String(modeOf(listIndex)));
    m_latin = m_latin || listIndex == glLatin || listIndex == glMixedLatin;
    prepareEditor();
    return true;
}

bool CopySession::drillPassStarting(const char *mode, std::vector<std::string> meanings)
{
    // The counter moves only while suspended. The first pass saves nothing, since the editor then
    // holds text from before the transmission; after three passes m_clearedPasses holds the first
    // two and the editor the third.
    if (suspended && m_passes++ > 0)
        m_clearedPasses += m_form->Memo1->text();
    if (!m_collecting)
        return false;
    m_modes.insert(QLatin1String(mode));
    m_drill = true;
    m_meanings = std::move(meanings);
    prepareEditor();
    return true;
}

// Gives the text to send, or nothing when the transmission isn't checked and TextPass should read
// the editor itself. The text must be taken before prepareEditor, which clears the editor.
std::optional<std::string> CopySession::textPassStarting()
{
    if (!m_collecting)
        return std::nullopt;
    m_modes.insert(QStringLiteral("text"));
    if (!m_heldText)
        m_heldText = m_form->Memo1->text();
    prepareEditor();
    return m_heldText;
}

// Runs before anything is started, so the throw leaves the buttons, the gauge and the editor as
// they were. It applies only to a checked text transmission.
void CopySession::checkTextLength() const
{
    if (!checkOption->isChecked() || !m_form->N13->isChecked())
        return;
    std::size_t signs = 0;
    // Characters without a symvol don't count, as TextPass sounds nothing for them.
    for (const char c : m_form->Memo1->text())
        signs += CharSymvol(c) != 0 ? 1 : 0;
    if (signs > MaxTextSigns)
        throw platform::Error(QStringLiteral("В тексте %1 знаков: для проверки приёма это больше "
                                             "одного занятия (до %2 знаков). Оставьте в "
                                             "редакторе часть текста: передача не начата.")
                                  .arg(signs)
                                  .arg(MaxTextSigns)
                                  .toStdString());
}

void CopySession::prepareEditor()
{
    // Later passes of the same start keep what the learner has typed so far.
    if (m_editorPrepared)
        return;
    // Set before the editor is touched, so the clearing happens once per transmission, at the
    // first pass that collects.
    m_editorPrepared = true;
    m_form->Memo1->clearText();
    m_form->Memo1->setEnabled(true);
    m_form->Memo1->setFocus();
    m_started = QDateTime::currentDateTimeUtc();
    // Both ends start equal, so the duration is zero until a sign has sounded. An opening signal
    // sent before the first pass falls outside the measured time.
    m_startMs = m_endMs = platform::services().clock->nowMs();
    // DotTime is read here and not in transmissionStarting, because SpeedButton1Click sets it from
    // the settings after that call.
    m_dotMs = DotTime;
}

// The passes call this after the sign has been played, so the time taken here is the end of the
// last sign and leaves out the pause after the final group.
void CopySession::signSounded(char text, bool firstOfGroup)
{
    // The second test keeps back() off an empty vector should the first sign not be marked as the
    // start of a group.
    if (firstOfGroup || m_groups.empty())
        m_groups.emplace_back();
    m_groups.back().push_back(platform::fromWindows1251Char(text).unicode());
    // Latin letters in a text or a drill mark the session as Latin too; the flag stays set until
    // the next transmission starts.
    m_latin = m_latin || (text >= 'A' && text <= 'Z') || (text >= 'a' && text <= 'z');
    m_endMs = platform::services().clock->nowMs();
}

// Reached from the stop button and from the normal end. The first call clears m_collecting, so a
// further one does nothing. A stopped transmission can still be checked on the signs it sounded,
// while one stopped before the first sign leaves nothing pending.
void CopySession::transmissionEnded()
{
    if (!m_collecting)
        return;
    m_collecting = false;
    m_pending = !m_groups.empty();
    checkCopy->setEnabled(m_pending);
}

void CopySession::checkCopyClick()
{
    if (!m_pending)
        return;
    platform::Memo *memo = m_form->Memo1;
    const QString copyText = memo->toPlainText();
    const std::u32string copy = toU32(copyText);
    std::size_t sentSigns = 0;
    for (const std::u32string &group : m_groups)
        sentSigns += group.size();
    const std::size_t copySigns = training::countSigns(copy);
    // The two refusals of the copy return before m_pending is cleared, so the learner can shorten
    // the text and check again.
    if (copySigns > training::maxCopySigns(sentSigns)) {
        showNote(QStringLiteral("CopyTooLong"),
                 QStringLiteral("В редакторе %1 знаков, а передано %2: это не запись приёма. "
                                "Оставьте в редакторе только принятые группы и проверьте "
                                "снова.")
                     .arg(copySigns)
                     .arg(sentSigns));
        return;
    }
    if (copySigns > training::MaxCheckedCopySigns) {
        showNote(QStringLiteral("CopyTooLong"),
                 QStringLiteral("Проверяются копии не длиннее %1 знаков, а в редакторе %2. "
                                "Оставьте в редакторе только принятые группы и проверьте "
                                "снова.")
                     .arg(training::MaxCheckedCopySigns)
                     .arg(copySigns));
        return;
    }
    // From here the copy is used up: a second click finds nothing pending and can't store the
    // session twice.
    m_pending = false;
    checkCopy->setEnabled(false);
    // Unlike an overlong copy, an overlong transmission can't be mended in the editor, so its
    // check is dropped for good.
    if (sentSigns > training::MaxCheckedSigns) {
        showNote(QStringLiteral("TransmissionTooLong"),
                 QStringLiteral("Проверяются передачи не длиннее %1 знаков, а передано %2: "
                                "этот приём не проверяется.")
                     .arg(training::MaxCheckedSigns)
                     .arg(sentSigns));
        return;
    }
    // Kept in members because the result may arrive in a later event, long after this call has
    // returned.
    m_checkedCopy = copyText;
    m_checkedSentSigns = sentSigns;
    // Sent and copied signs are added up, so a short copy of a long transmission can still go to
    // the thread.
    if (sentSigns + copySigns <= CheckAtOnceSigns) {
        showChecked(training::checkCopy(m_groups, copy));
        return;
    }
    // A long copy is checked on a thread of its own, so that the window stays live; the
    // editor keeps the copy, read-only, until the result comes.
    memo->setReadOnly(true);
    // The thread works on copies of the groups and the text. Its one write is to m_checkerResult,
    // which the window's thread reads only after wait().
    m_checker.reset(QThread::create(
        [this, groups = m_groups, copy] { m_checkerResult = training::checkCopy(groups, copy); }));
    connect(m_checker.get(), &QThread::finished, this, &CopySession::takeChecked,
            Qt::QueuedConnection);
    m_checker->start();
}

// Called when the thread finishes and also when a new transmission starts. Whichever comes first
// waits for the thread and takes the result; the other finds no checker and returns.
void CopySession::takeChecked()
{
    if (!m_checker)
        return;
    m_checker->wait();
    m_checker.reset();
    m_form->Memo1->setReadOnly(false);
    showChecked(std::move(m_checkerResult));
}

// Turns a result into a session, the text in the editor and the result window, then stores it. It
// reads the collected groups and times, so it must run before transmissionStarting resets them.
void CopySession::showChecked(training::CopyResult checked)
{
    platform::Memo *memo = m_form->Memo1;
    const QString &copyText = m_checkedCopy;
    const std::size_t sentSigns = m_checkedSentSigns;
    m_lastResult = std::move(checked);
    const training::CopyResult &result = *m_lastResult;

    // For 100 signs in 20 groups over 120000 ms this is 2 minutes, so 50 signs and 10 groups a
    // minute. A zero duration gives zero speeds instead of a division by zero.
    const double minutes = std::max(0.0, m_endMs - m_startMs) / 60000.0;
    record::Session session;
    session.started = m_started;
    // Passes of one kind keep its name; several kinds in one transmission count as mixed.
    session.mode = m_modes.size() == 1 ? *m_modes.begin() : QStringLiteral("mixed");
    session.latin = m_latin;
    // The lesson the groups were drawn from; a text or a drill is no lesson's.
    const bool lessonSession = Form2 != nullptr && !m_heldText && !m_drill;
    // The lesson is read before advanceLesson below can move it on, so the session keeps the
    // lesson it was sent in.
    if (lessonSession)
        session.lesson = Form2->TabSheet7->startedLesson();
    session.dotMs = m_dotMs;
    session.band = m_band;
    // Adding 0.5 before the cut to an integer rounds to the nearest millisecond: 1234.6 becomes
    // 1235.
    session.durationMs = std::int64_t(m_endMs - m_startMs + 0.5);
    session.signsPerMinute = minutes > 0 ? double(sentSigns) / minutes : 0.0;
    session.groupsPerMinute = minutes > 0 ? double(m_groups.size()) / minutes : 0.0;
    session.signsSent = result.sent;
    session.signsRight = result.right;
    for (std::size_t g = 0; g < result.groups.size(); ++g) {
        const training::AlignedGroup &group = result.groups[g];
        // A group with no sent counterpart has a negative sentIndex, and its place in the copy
        // serves as the number.
        const int groupNo = group.sentIndex >= 0 ? group.sentIndex : group.copiedIndex;
        for (const training::AlignedSign &sign : group.signs)
            session.places.push_back({fromU32(sign.sent), fromU32(sign.copied),
                                      sign.mark == training::Mark::Right, groupNo});
    }

    // The editor: the copy as typed, and below it what was sent.
    QStringList sentTexts;
    for (const std::u32string &group : m_groups)
        sentTexts << fromU32(group);
    QString shown = copyText;
    // Trailing blanks and line ends go, so one empty line separates the copy from the sent text
    // however the typing ended.
    while (shown.endsWith(QLatin1Char('\n')) || shown.endsWith(QLatin1Char(' ')))
        shown.chop(1);
    if (m_heldText) {
        // The text as it stood, below the copy.
        memo->setPlainText(shown + QStringLiteral("\n\nПередано:\n"));
        memo->appendText(*m_heldText);
    } else {
        memo->setPlainText(shown + QStringLiteral("\n\nПередано:\n") +
                           sentTexts.join(QStringLiteral("  ")));
    }

    // Built once and placed only then, so later results appear wherever the learner has moved the
    // window.
    if (m_resultWindow == nullptr) {
        m_resultWindow = new ResultWindow(m_form);
        placeBeside(m_resultWindow, m_form);
    }
    m_resultWindow->showResult(result, session.signsPerMinute, session.groupsPerMinute);
    m_resultWindow->setMeanings(meaningsOf(m_groups, m_meanings));
    m_resultWindow->show();
    m_resultWindow->raise();

    // Comes after the window is made, since storeSession writes its notes there without a null
    // test.
    storeSession(session);
    // A lesson moves on after a session of its groups copied well, and the window says so; a
    // text or a drill copied well is no lesson passed.
    m_resultWindow->setLessonNote(
        lessonSession ? Form2->TabSheet7->advanceLesson(result.sent, result.right) : QString());
}

void CopySession::storeSession(const record::Session &session)
{
    record::Record *rec = openRecord();
    if (rec == nullptr) {
        m_resultWindow->setRecordNote(QStringLiteral("Занятие не сохранено: запись занятий "
                                                     "недоступна."));
        return;
    }
    try {
        rec->addSession(session);
        // Sessions still pending mean that the record couldn't take them now; the note says so and
        // the timer starts trying.
        if (rec->pendingCount() > 0) {
            m_resultWindow->setRecordNote(keptNote());
            retryRecordLater();
        } else {
            m_resultWindow->setRecordNote(QString());
        }
    } catch (const record::Error &error) {
        m_resultWindow->setRecordNote(QString::fromStdString(error.what()));
    }
    // A hidden statistics window is left alone, as statisticsClick refreshes it before showing it.
    if (m_statisticsWindow != nullptr && m_statisticsWindow->isVisible())
        m_statisticsWindow->refresh();
}

// Opens the record once and returns the same one afterwards. The pointer stays owned here; null
// means the opening failed, and the next call tries again.
record::Record *CopySession::openRecord()
{
    if (m_record)
        return m_record.get();
    // While the check runs on its thread, the opening leaves checking and upgrading to it.
    const bool checking = m_integrityCheck && m_integrityCheck->isRunning();
    try {
        m_record = std::make_unique<record::Record>(recordPath, checking);
    } catch (const record::Error &error) {
        tell(QString::fromStdString(error.what()));
        return nullptr;
    }
    // A record that this program's own check upgrades in a moment is nothing to tell.
    if (!(checking && m_record->upgradeWaits()))
        tellHowTheRecordOpened();
    if (m_record->busy() || m_record->upgradeWaits() || m_record->pendingCount() > 0)
        retryRecordLater();
    return m_record.get();
}

// Tells one thing at most, the first that applies. A newer record is tested before a read-only
// one, so the message gives the more exact reason.
void CopySession::tellHowTheRecordOpened()
{
    if (m_record->upgradeWaits())
        tell(QStringLiteral("Запись занятий %1 занята другой программой: новые занятия будут "
                            "записаны, когда она освободится.")
                 .arg(QDir::toNativeSeparators(m_record->path())));
    else if (m_record->busy())
        tell(QStringLiteral("Запись занятий %1 занята другой программой: она будет прочитана, "
                            "когда освободится, а новые занятия будут записаны позже.")
                 .arg(QDir::toNativeSeparators(m_record->path())));
    else if (!m_record->movedAside().isEmpty())
        tell(QStringLiteral("Запись занятий %1 не читалась и сохранена под именем %2. Начата "
                            "новая запись.")
                 .arg(QDir::toNativeSeparators(m_record->path()),
                      QDir::toNativeSeparators(m_record->movedAside())));
    else if (m_record->newer())
        tell(QStringLiteral("Запись занятий %1 сделана более новой версией программы и открыта "
                            "только для чтения: новые занятия не сохраняются.")
                 .arg(QDir::toNativeSeparators(m_record->path())));
    else if (m_record->readOnly())
        tell(QStringLiteral("Запись занятий %1 доступна только для чтения: новые занятия не "
                            "сохраняются.")
                 .arg(QDir::toNativeSeparators(m_record->path())));
    else if (!m_record->pendingMovedAside().isEmpty())
        tell(QStringLiteral("Занятия, ждавшие записи в %1, не читаются: их файл сохранён под "
                            "именем %2.")
                 .arg(QDir::toNativeSeparators(m_record->path()),
                      QDir::toNativeSeparators(m_record->pendingMovedAside())));
}

// Needs an open record. The text also serves as a key: retryRecord compares it with the note on
// screen, so both must come from here.
QString CopySession::keptNote() const
{
    return QStringLiteral("Запись занятий %1 занята другой программой: занятие сохранено и будет "
                          "записано позже.")
        .arg(QDir::toNativeSeparators(m_record->path()));
}

void CopySession::retryRecordLater()
{
    if (m_recordRetry == nullptr) {
        m_recordRetry = new QTimer(this);
        m_recordRetry->setInterval(RecordRetryMs);
        connect(m_recordRetry, &QTimer::timeout, this, &CopySession::retryRecord);
    }
    // Starting a running timer begins its interval anew, so repeated calls never add a second
    // timer.
    m_recordRetry->start();
}

void CopySession::retryRecord()
{
    // A record that is read-only for good can't take anything, so trying again would be pointless;
    // one that merely waits for its upgrade goes on being tried.
    if (!m_record || (m_record->readOnly() && !m_record->upgradeWaits())) {
        m_recordRetry->stop();
        return;
    }
    const QString kept = keptNote();
    QString note;
    try {
        // Three outcomes: written, still in use, or free but read-only. Only the second keeps the
        // timer running; an error also ends the attempts, with its text as the note.
        if (m_record->retry()) {
            note = QStringLiteral("Запись занятий освободилась: отложенные занятия записаны.");
        } else if (!m_record->readOnly() || m_record->busy() || m_record->upgradeWaits()) {
            return; // still in use: the timer goes on
        } else {
            // Free at last, but it may only be read: what was kept waits in its file for a run
            // that can write the record.
            const QString why = m_record->newer()
                                    ? QStringLiteral("сделана более новой версией программы и "
                                                     "открыта только для чтения")
                                    : QStringLiteral("доступна только для чтения");
            note =
                QStringLiteral("Запись занятий %1 %2: отложенные занятия не записаны и ждут в "
                               "файле %3.")
                    .arg(QDir::toNativeSeparators(m_record->path()), why,
                         QDir::toNativeSeparators(m_record->path() + QStringLiteral(".pending")));
        }
    } catch (const record::Error &error) {
        note = QString::fromStdString(error.what());
    }
    m_recordRetry->stop();
    // The note is replaced only while it still says that the session is kept, so the note of a
    // later result isn't overwritten.
    if (m_resultWindow != nullptr && m_resultWindow->recordNote->text() == kept)
        m_resultWindow->setRecordNote(note);
    if (m_statisticsWindow != nullptr && m_statisticsWindow->isVisible())
        m_statisticsWindow->refresh();
}

void CopySession::tell(const QString &text)
{
    // Once per run, and without blocking: the result window stays usable.
    if (m_toldRecordProblem)
        return;
    // One flag covers every kind of message, so after the first, later record troubles open no
    // box.
    m_toldRecordProblem = true;
    showNote(QStringLiteral("RecordMessage"), text);
}

void CopySession::showNote(const QString &name, const QString &text)
{
    auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Тиктон"), text,
                                QMessageBox::Ok, m_form);
    box->setObjectName(name);
    // The box deletes itself when closed, so no pointer to it is kept, and show() returns at once
    // without waiting for an answer.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}

void CopySession::statisticsClick()
{
    if (m_statisticsWindow == nullptr) {
        // The window gets a way to open the record instead of a pointer to it, so the record
        // needn't be open yet.
        m_statisticsWindow = new StatisticsWindow(m_form, [this] { return openRecord(); });
        placeBeside(m_statisticsWindow, m_form);
    }
    // The refresh comes before the window is shown, so it doesn't appear with old figures.
    m_statisticsWindow->refresh();
    m_statisticsWindow->show();
    m_statisticsWindow->raise();
    m_statisticsWindow->activateWindow();
}
