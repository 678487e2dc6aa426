// The training window's "Знаки и уроки" tab.

#include "training/widgets/TrainingSheet.h"

#include "keying/GroupLists.h"
#include "platform/Codec1251.h"
#include "platform/Error.h"
#include "platform/ProfileFile.h"
#include "platform/StrToInt.h"
#include "platform/widgets/HandlerGuard.h"
#include "sound/Rhythm.h"
#include "training/Lessons.h"
#include "training/Speed.h"
#include "training/StoredKeys.h"
#include "training/Words.h"
#include "training/widgets/DotSpeedEntries.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include <string>

namespace training {

namespace {

const QString TrainingSection = QStringLiteral("Training");
const QString SignsKey = QStringLiteral("signs");
const QString LessonKey = QStringLiteral("lesson");
const QString AdvanceKey = QStringLiteral("advance");
const QString WeightedKey = QStringLiteral("weighted");
const QString KeptLessonKey = QStringLiteral("lastlesson");

// The grid of signs: nine columns of cells, in table order row by row.
constexpr int GridLeft = 12, GridTop = 8, CellWidth = 34, CellHeight = 18, GridColumns = 9;

// Gives a new control its object name and place and returns it with its own type, so creating,
// placing and keeping it fit in one expression.
template <typename T>
T *place(T *control, const QString &name, int left, int top, int width, int height)
{
    control->setObjectName(name);
    control->setGeometry(left, top, width, height);
    return control;
}

QString signText(char symvol)
{
    return QString(platform::fromWindows1251Char(symvol));
}

} // namespace

TrainingSheet::TrainingSheet(const RhythmFields &fields, std::function<void()> store)
    : m_fields(fields), m_store(std::move(store))
{
    setObjectName(QStringLiteral("TabSheet7"));
    // The index of a box is also its sign's index in SymvolTable, which signBoxClicked() and
    // showSigns() rely on. Index 10 gives row 1, column 1, so "SignBox11" stands at 12 + 34 = 46,
    // 8 + 18 = 26.
    for (std::size_t i = 0; i < signBoxes.size(); ++i) {
        const int row = int(i) / GridColumns, column = int(i) % GridColumns;
        QCheckBox *box =
            place(new QCheckBox(signText(SymvolTable[i].Symvol), this),
                  QStringLiteral("SignBox%1").arg(i + 1), GridLeft + column * CellWidth,
                  GridTop + row * CellHeight, CellWidth, CellHeight);
        // clicked comes only from the learner, while setChecked() in showSigns() emits just
        // toggled, so a redraw of the grid never counts as a change. The set is updated before
        // changed(), so a listener that saves gets the new signs.
        connect(box, &QCheckBox::clicked, this, [this, i](bool checked) {
            platform::runGuarded([&] {
                signBoxClicked(i, checked);
                emit changed();
            });
        });
        signBoxes[i] = box;
    }

    lessonBox = place(new QCheckBox(QStringLiteral("урок"), this), QStringLiteral("LessonBox"), 12,
                      104, 58, 17);
    lessonEdit = place(new QSpinBox(this), QStringLiteral("LessonEdit"), 74, 102, 48, 21);
    lessonEdit->setRange(FirstLesson, LastLesson);
    lessonEdit->setValue(FirstLesson);
    // No lesson is on at first, so the number and the step below stay disabled until showSigns()
    // finds one.
    lessonEdit->setEnabled(false);
    lessonLabel = place(new QLabel(this), QStringLiteral("LessonLabel"), 130, 106, 180, 13);
    advanceBox = place(
        new QCheckBox(QStringLiteral("следующий урок после занятия от 50 знаков на 90 %"), this),
        QStringLiteral("AdvanceBox"), 12, 128, 390, 17);
    advanceBox->setChecked(true);
    advanceBox->setEnabled(false);
    weightedBox =
        place(new QCheckBox(QStringLiteral("чаще знаки с ошибками (по записи приёма)"), this),
              QStringLiteral("WeightedBox"), 12, 150, 300, 17);
    speedLabel = place(new QLabel(this), QStringLiteral("SpeedLabel"), 12, 176, 300, 13);
    noteLabel = place(new QLabel(this), QStringLiteral("NoteLabel"), 12, 194, 300, 52);
    noteLabel->setWordWrap(true);
    noteLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // This label's parent is the dot length's page, not this tab, so it is shown and destroyed
    // with that page.
    dotPageSpeed =
        place(new QLabel(fields.dotPage), QStringLiteral("SpeedLabel2"), 40, 152, 248, 13);
    dotPageSpeed->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    // Signs per minute there are the groups' at the dot's own speed: spacing, no stretching.
    dotSpeed = new DotSpeedEntries(
        fields.dotMs, fields.dotPage,
        [this](std::int32_t dotMs) -> std::optional<std::int64_t> {
            // groupRhythm() leaves the dot out; the length handed in takes its place, so a speed
            // can be given for a dot that the field doesn't hold.
            std::optional<Rhythm> rhythm = groupRhythm();
            if (!rhythm)
                return std::nullopt;
            rhythm->dotMs = dotMs;
            const std::optional<Speed> speed =
                groupSpeed(modeSigns(signs()), *rhythm, {m_rhythm.spacing, 0, 0});
            return speed ? std::optional<std::int64_t>(speed->signsPerMinute) : std::nullopt;
        },
        [this](double signsPerMinute) -> std::optional<double> {
            const std::optional<Rhythm> rhythm = groupRhythm();
            if (!rhythm)
                return std::nullopt;
            return dotOfSignsPerMinute(modeSigns(signs()), *rhythm, m_rhythm.spacing,
                                       signsPerMinute);
        },
        this);

    // toggled also answers setLesson()'s setChecked(). On a click it comes before clicked, so the
    // signs already follow the lesson when changed() goes out.
    connect(lessonBox, &QCheckBox::toggled, this, platform::guarded([this] { showSigns(); }));
    // valueChanged comes for setValue() from code as well as for the learner's input, so
    // setLesson() and load() block the spin box's signals to keep changed() for the learner.
    connect(lessonEdit, &QSpinBox::valueChanged, this, platform::guarded([this] {
                showSigns();
                emit changed();
            }));
    for (QCheckBox *box : {lessonBox, advanceBox, weightedBox})
        connect(box, &QCheckBox::clicked, this, [this] { emit changed(); });
    // These fields belong to the settings window; any edit there, even to text that is no number,
    // refreshes the speed, which then shows dashes.
    for (QLineEdit *edit : {fields.dotMs, fields.signsPerGroup, fields.signPauseFactor})
        connect(edit, &QLineEdit::textChanged, this,
                platform::guarded(this, &TrainingSheet::updateSpeed));
    connect(fields.dashRatio, &QComboBox::currentTextChanged, this,
            platform::guarded(this, &TrainingSheet::updateSpeed));
    // The mode lives in the main window: look again whenever the settings window shows.
    if (fields.window != nullptr)
        fields.window->installEventFilter(this);
    showSigns();
}

bool TrainingSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_fields.window && event->type() == QEvent::Show)
        updateSpeed();
    // The show event is only watched, not consumed: the window still gets it.
    return QWidget::eventFilter(watched, event);
}

void TrainingSheet::setTransmissionMode(const TransmissionMode *mode)
{
    m_mode = mode;
    updateSpeed();
}

void TrainingSheet::setRhythmOptions(const sound::RhythmOptions &options)
{
    m_rhythm = options;
    updateSpeed();
}

// The signs that the mode draws from, each list entry once; the set's own signs (all of them
// when it is empty) in the text mode or without a mode.
std::string TrainingSheet::modeSigns(const SignSet &signs) const
{
    const std::span<const TGroupEntry> list =
        m_mode != nullptr ? m_mode->groupList() : std::span<const TGroupEntry>();
    if (list.empty())
        return signs.empty() ? SignSet::all().text() : signs.text();
    std::string kept;
    for (const TGroupEntry &entry : list) {
        // An empty set lets each entry through. The result keeps the list's order and is empty
        // when the set and the list share no sign, which updateSpeed() reports in the note.
        if (signs.empty() || signs.contains(entry.Symvol))
            kept.push_back(entry.Symvol);
    }
    return kept;
}

// Only the learner's own set changes here. The boxes are disabled while a lesson is on, so a click
// cannot mix a lesson's signs into it.
void TrainingSheet::signBoxClicked(std::size_t index, bool checked)
{
    const char symvol = SymvolTable[index].Symvol;
    if (checked)
        m_ownSigns.insert(symvol);
    else
        m_ownSigns.erase(symvol);
    showSigns();
}

// Brings the grid, the lesson's controls and the speed in line with lesson() and signs(). Whatever
// changes the lesson or the own signs ends here, and it writes neither of them, so it may be
// called repeatedly.
void TrainingSheet::showSigns()
{
    const std::optional<int> current = lesson();
    lessonEdit->setEnabled(current.has_value());
    advanceBox->setEnabled(current.has_value());
    const SignSet shown = signs();
    for (std::size_t i = 0; i < signBoxes.size(); ++i) {
        signBoxes[i]->setChecked(shown.contains(SymvolTable[i].Symvol));
        // A lesson's signs are its own: shown, not chosen.
        signBoxes[i]->setEnabled(!current);
    }
    if (current) {
        // Lessons count from 1 and LessonOrder from 0: lesson 5 adds the sign at index 4.
        const char newest = LessonOrder[std::size_t(*current - 1)];
        lessonLabel->setText(
            QStringLiteral("знаков %1, новый «%2»").arg(*current).arg(signText(newest)));
    } else {
        lessonLabel->clear();
    }
    updateSpeed();
}

SignSet TrainingSheet::signs() const
{
    if (const std::optional<int> current = lesson())
        return lessonSigns(*current);
    return m_ownSigns;
}

void TrainingSheet::setOwnSigns(const SignSet &signs)
{
    // While a lesson is on, the new set is kept but the grid goes on showing the lesson's signs;
    // the set comes into view when the lesson is switched off.
    m_ownSigns = signs;
    showSigns();
}

int TrainingSheet::keptLesson() const
{
    return lessonEdit->value();
}

std::optional<int> TrainingSheet::lesson() const
{
    if (!lessonBox->isChecked())
        return std::nullopt;
    return lessonEdit->value();
}

void TrainingSheet::setLesson(std::optional<int> lesson)
{
    // Without the blocker a new number would emit changed() as if the learner had typed it. With
    // no lesson given the number stays, and keptLesson() still returns it.
    const QSignalBlocker quiet(lessonEdit);
    if (lesson)
        lessonEdit->setValue(*lesson);
    // The number is set before the box, because a change of the box runs showSigns() at once and
    // that reads the number.
    lessonBox->setChecked(lesson.has_value());
    // Needed even after the line above: when the box already had this state no toggled comes, and
    // with the spin box silenced a step from lesson 3 to 4 would leave the old signs on show.
    showSigns();
}

// The dot length is left at the Rhythm's default, so each caller must set dotMs before working out
// a speed from the result.
std::optional<Rhythm> TrainingSheet::groupRhythm() const
{
    Rhythm rhythm;
    // strToInt() reports text that is no number by throwing; here that is an ordinary state of a
    // half-typed field, so it becomes "no rhythm".
    try {
        rhythm.signPauseFactor = platform::strToInt(m_fields.signPauseFactor->text());
        rhythm.signsPerGroup = platform::strToInt(m_fields.signsPerGroup->text());
    } catch (const platform::Error &) {
        return std::nullopt;
    }
    const std::optional<std::int32_t> dash =
        sound::dashDotsOfRatio(m_fields.dashRatio->currentText().toStdString());
    if (!dash)
        return std::nullopt;
    rhythm.dashDots = *dash;
    return rhythm;
}

QString TrainingSheet::speedText() const
{
    const QString unknown = QStringLiteral("≈ — зн/мин, — гр/мин");
    std::optional<Rhythm> rhythm = groupRhythm();
    if (!rhythm)
        return unknown;
    try {
        rhythm->dotMs = platform::strToInt(m_fields.dotMs->text());
    } catch (const platform::Error &) {
        return unknown;
    }
    // The full options go in here, Farnsworth spacing included, unlike the speed in the entries
    // beside the dot, which takes the spacing alone.
    const std::optional<Speed> speed = groupSpeed(modeSigns(signs()), *rhythm, m_rhythm);
    if (!speed)
        return unknown;
    return QStringLiteral("≈ %1 зн/мин, %2 гр/мин")
        .arg(speed->signsPerMinute)
        .arg(speed->groupsPerMinute);
}

// Shows one text in both places, then rebuilds the whole note from its parts: what the load
// adjusted, what is odd about the signs, what the last draw fell back from. The stored parts
// outlive a refresh, so later edits don't wipe them.
void TrainingSheet::updateSpeed()
{
    const QString text = speedText();
    speedLabel->setText(text);
    dotPageSpeed->setText(text);
    dotSpeed->showDot();
    QStringList notes;
    if (!m_loadNote.isEmpty())
        notes << m_loadNote;
    // An empty own set means all signs, so it is told apart from a choice that the mode's list
    // leaves nothing of. A lesson has its own signs and skips the first case.
    if (!lesson() && m_ownSigns.empty())
        notes << QStringLiteral("Ни один знак не отмечен: группы из всех знаков режима.");
    else if (modeSigns(signs()).empty())
        notes << QStringLiteral("В выбранном режиме передачи нет ни одного из этих знаков.");
    if (!m_drawNote.isEmpty())
        notes << m_drawNote;
    noteLabel->setText(notes.join(QLatin1Char(' ')));
}

void TrainingSheet::load(const platform::ProfileFile &ini)
{
    QStringList notes;
    // Signs: every character that is a sign of the table, once; the rest is left out and named.
    const QString signsText = ini.readString(TrainingSection, SignsKey, QString());
    SignSet own;
    QString ignored;
    for (const QChar ch : signsText) {
        const char byte = platform::toWindows1251Char(ch);
        // The codec's "?" stands for a character without a Windows-1251 code, so it counts as
        // encoded only when the text really holds a question mark.
        const bool encoded = byte != '?' || ch == QLatin1Char('?');
        if (!(encoded && own.insert(byte)) && !ignored.contains(ch))
            ignored += ch;
    }
    const QString kept = platform::fromWindows1251(own.text());
    if (!ignored.isEmpty())
        notes << QStringLiteral("Из «%1» взяты знаки «%2», пропущено «%3».")
                     .arg(signsText, kept, ignored);
    else if (kept != signsText)
        notes << QStringLiteral("Из «%1» взяты знаки «%2».").arg(signsText, kept);

    const QString lessonText = ini.readString(TrainingSection, LessonKey, QStringLiteral("off"));
    // Clamped comes with a lesson, which the note below reads; NotNumber leaves the lesson off.
    const LessonValue value = parseLesson(platform::toWindows1251(lessonText));
    if (value.read == LessonValue::Read::Clamped)
        notes << QStringLiteral("Урок «%1» взят как %2 (уроки %3–%4).")
                     .arg(lessonText)
                     .arg(*value.lesson)
                     .arg(FirstLesson)
                     .arg(LastLesson);
    else if (value.read == LessonValue::Read::NotNumber)
        notes << QStringLiteral("Урок «%1» не число: урок выключен.").arg(lessonText);

    // The two switches take unknown text by their defaults: only "0" turns the step off and only
    // "1" turns the weighting on, so "yes" would give a step and a plain draw.
    advanceBox->setChecked(ini.readString(TrainingSection, AdvanceKey, QStringLiteral("1")) !=
                           QStringLiteral("0"));
    weightedBox->setChecked(ini.readString(TrainingSection, WeightedKey, QStringLiteral("0")) ==
                            QStringLiteral("1"));
    // The number the lesson comes back with while it is off: kept beside "off".
    if (!value.lesson) {
        const LessonValue keptValue = parseLesson(
            platform::toWindows1251(ini.readString(TrainingSection, KeptLessonKey, QString())));
        // A load must not emit changed(). A kept number that gives no lesson falls back to the
        // first one.
        const QSignalBlocker quiet(lessonEdit);
        lessonEdit->setValue(keptValue.lesson.value_or(FirstLesson));
    }
    // The note and the own signs must be in place before setLesson(), whose refresh shows both.
    m_loadNote = notes.join(QLatin1Char(' '));
    m_ownSigns = own;
    setLesson(value.lesson);
}

void TrainingSheet::save(platform::ProfileFile &ini) const
{
    // Each row is a key, its value now and its default. The own signs are stored even while a
    // lesson is on, so they aren't lost to the lesson's set.
    const StoredKey keys[] = {
        {SignsKey, platform::fromWindows1251(m_ownSigns.text()), QString()},
        {LessonKey, QString::fromStdString(lessonText(lesson())), QStringLiteral("off")},
        {AdvanceKey, advanceBox->isChecked() ? QStringLiteral("1") : QStringLiteral("0"),
         QStringLiteral("1")},
        {WeightedKey, weightedBox->isChecked() ? QStringLiteral("1") : QStringLiteral("0"),
         QStringLiteral("0")},
        {KeptLessonKey, QString::number(keptLesson()), QString::number(FirstLesson)},
    };
    saveKeys(ini, TrainingSection, keys);
}

GroupOptions TrainingSheet::groupOptions()
{
    bool fellBack = false;
    // Rates set by setErrorRates() go before the record's; with neither, a null pointer is passed
    // on.
    GroupOptions options =
        training::groupOptions(signs(), weightedBox->isChecked(),
                               m_errorRates != nullptr ? m_errorRates : m_recordRates, &fellBack);
    // Remembered at the start so that advanceLesson() can tell whether the session was sent with
    // the lesson still in force at its end.
    m_startedLesson = lesson();
    // Assigned on each start, so the note of an earlier fallback goes once a draw works or is no
    // longer weighted.
    m_drawNote =
        fellBack ? QStringLiteral("Запись приёма недоступна: знаки выпадают поровну.") : QString();
    updateSpeed();
    return options;
}

QString TrainingSheet::advanceLesson(std::int64_t signsSent, std::int64_t signsRight)
{
    // Only a session of the lesson's own signs: the lesson in force when it started.
    if (!m_startedLesson)
        return QString();
    const int started = *m_startedLesson;
    const std::optional<int> current = lesson();
    // Switching the lesson off during the session counts as a change too, since an empty value
    // differs from the started number.
    if (current != m_startedLesson)
        return QStringLiteral("Урок %1 не засчитан: урок сменился во время занятия.").arg(started);
    if (!advanceBox->isChecked())
        return QStringLiteral("Урок %1 остаётся: переход к следующему уроку выключен.")
            .arg(started);
    if (!sessionPasses(signsSent, signsRight)) {
        const std::int64_t percent = std::int64_t(training::scorePercent(signsSent, signsRight));
        return QStringLiteral("Урок %1 остаётся: нужно не меньше %2 знаков и %3 %: было %4 %5, "
                              "%6 %.")
            .arg(started)
            .arg(AdvanceMinSigns)
            .arg(AdvancePercent)
            .arg(signsSent)
            .arg(QString::fromUtf8(signsWord(signsSent)))
            .arg(percent);
    }
    // The session has passed by now, so no next lesson can only mean that the last one is done.
    const std::optional<int> next = advancedLesson(started, signsSent, signsRight);
    if (!next)
        return QStringLiteral("Урок %1 пройден: это последний урок.").arg(started);
    // This emits no changed(), hence the explicit store below. The started lesson stays as it was,
    // so a second call for the same session finds the lesson changed and doesn't step again.
    setLesson(next);
    // Stored at once, by the one rule of the tab's keys (a new file gets the seven first).
    m_store();
    return QStringLiteral("Урок %1 пройден: следующий урок %2, новый знак «%3».")
        .arg(started)
        .arg(*next)
        .arg(signText(LessonOrder[std::size_t(*next - 1)]));
}

} // namespace training
