// The settings window's "Тренировка" tab.

#include "settings/TrainingSheet.h"

#include "keying/GroupLists.h"
#include "platform/Codec1251.h"
#include "platform/Error.h"
#include "platform/ProfileFile.h"
#include "platform/StrToInt.h"
#include "platform/widgets/HandlerGuard.h"
#include "settings/RecordRates.h"
#include "settings/Unit2.h"
#include "training/Lessons.h"
#include "training/Speed.h"
#include "training/Words.h"
#include "ui/CopySession.h"
#include "ui/Unit1.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <string>

namespace {

const QString TrainingSection = QStringLiteral("Training");
const QString SignsKey = QStringLiteral("signs");
const QString LessonKey = QStringLiteral("lesson");
const QString AdvanceKey = QStringLiteral("advance");
const QString WeightedKey = QStringLiteral("weighted");
const QString KeptLessonKey = QStringLiteral("lastlesson");

// The grid of signs: nine columns of cells, in table order row by row.
constexpr int GridLeft = 12, GridTop = 8, CellWidth = 34, CellHeight = 18, GridColumns = 9;

template <typename T>
T *Place(T *Control, const QString &Name, int Left, int Top, int Width, int Height)
{
    Control->setObjectName(Name);
    Control->setGeometry(Left, Top, Width, Height);
    return Control;
}

QString Sign(char Symvol)
{
    return QString(platform::fromWindows1251Char(Symvol));
}

// The dash length in dots for the ratio text; none for a text that is none of the four, whose
// dash keeps whatever length the tone had before.
std::optional<std::int32_t> DashDots(const QString &Ratio)
{
    // The match is exact: "5/1" is met on the third pass and gives 5, while "5 / 1" or "7/1" gives
    // none.
    for (std::int32_t dots = 3; dots <= 6; ++dots) {
        if (Ratio == QStringLiteral("%1/1").arg(dots))
            return dots;
    }
    return std::nullopt;
}

// The signs that the mode checked in the main window draws from, each list entry once; the
// set's own signs (all of them when it is empty) in the text mode or without a main window.
std::string ModeSigns(const training::SignSet &Signs)
{
    std::span<const TGroupEntry> List;
    if (Form1 != nullptr) {
        // BitBtn4 not being hidden means the Cyrillic layout. isHidden reads the button's own
        // state, so the answer holds even while the main window isn't on the screen.
        const bool Cyrillic = !Form1->BitBtn4->isHidden();
        if (Form1->N10->isChecked())
            List = GroupLists[glDigits];
        else if (Form1->N11->isChecked())
            List = GroupLists[Cyrillic ? glCyrillic : glLatin];
        else if (Form1->N12->isChecked())
            List = GroupLists[Cyrillic ? glMixedCyrillic : glMixedLatin];
    }
    if (List.empty())
        return Signs.empty() ? training::SignSet::all().text() : Signs.text();
    // An empty set keeps the whole list. A set that shares nothing with the list gives an empty
    // string, which UpdateSpeed turns into a note.
    std::string Kept;
    for (const TGroupEntry &Entry : List) {
        if (Signs.empty() || Signs.contains(Entry.Symvol))
            Kept.push_back(Entry.Symvol);
    }
    return Kept;
}

} // namespace

// The controls are made first, then connected, and ShowSigns comes last, since it reads or writes
// nearly all of them. Form's edits, ComboBox1 and TabSheet2 must exist before this runs.
TTrainingSheet::TTrainingSheet(TForm2 *Form) : FForm(Form)
{
    setObjectName(QStringLiteral("TabSheet7"));
    for (std::size_t i = 0; i < SignBoxes.size(); ++i) {
        // Index 10 falls in row 1, column 1: its box is named SignBox11 and stands at 12 + 34 = 46
        // across and 8 + 18 = 26 down.
        const int Row = int(i) / GridColumns, Column = int(i) % GridColumns;
        QCheckBox *Box =
            Place(new QCheckBox(Sign(SymvolTable[i].Symvol), this),
                  QStringLiteral("SignBox%1").arg(i + 1), GridLeft + Column * CellWidth,
                  GridTop + Row * CellHeight, CellWidth, CellHeight);
        // The signal is clicked, not toggled: ShowSigns sets these boxes from code, which would
        // send toggled and be taken for the learner's own choice.
        connect(Box, &QCheckBox::clicked, this, [this, i](bool Checked) {
            platform::runGuarded([&] {
                SignBoxClicked(i, Checked);
                emit Changed();
            });
        });
        SignBoxes[i] = Box;
    }

    LessonBox = Place(new QCheckBox(QStringLiteral("урок"), this), QStringLiteral("LessonBox"), 12,
                      104, 58, 17);
    LessonEdit = Place(new QSpinBox(this), QStringLiteral("LessonEdit"), 74, 102, 48, 21);
    // Range and value are set before valueChanged is connected below, so building the tab doesn't
    // report a change.
    LessonEdit->setRange(training::FirstLesson, training::LastLesson);
    LessonEdit->setValue(training::FirstLesson);
    LessonEdit->setEnabled(false);
    LessonLabel = Place(new QLabel(this), QStringLiteral("LessonLabel"), 130, 106, 180, 13);
    AdvanceBox = Place(
        new QCheckBox(QStringLiteral("следующий урок после занятия от 50 знаков на 90 %"), this),
        QStringLiteral("AdvanceBox"), 12, 128, 390, 17);
    AdvanceBox->setChecked(true);
    AdvanceBox->setEnabled(false);
    WeightedBox =
        Place(new QCheckBox(QStringLiteral("чаще знаки с ошибками (по записи приёма)"), this),
              QStringLiteral("WeightedBox"), 12, 150, 300, 17);
    SpeedLabel = Place(new QLabel(this), QStringLiteral("SpeedLabel"), 12, 176, 300, 13);
    NoteLabel = Place(new QLabel(this), QStringLiteral("NoteLabel"), 12, 194, 300, 52);
    NoteLabel->setWordWrap(true);
    NoteLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    SpeedLabel2 =
        Place(new QLabel(Form->TabSheet2), QStringLiteral("SpeedLabel2"), 40, 152, 248, 13);
    SpeedLabel2->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);

    // toggled also comes when SetLesson sets the box, so the tab follows either way. On a click it
    // comes before clicked, so the signs are already up to date when Changed goes out below.
    connect(LessonBox, &QCheckBox::toggled, this, platform::guarded([this] { ShowSigns(); }));
    connect(LessonEdit, &QSpinBox::valueChanged, this, platform::guarded([this] {
                ShowSigns();
                emit Changed();
            }));
    // clicked comes from the user and not from setChecked, so Load can set these boxes without
    // reporting a change.
    for (QCheckBox *Box : {LessonBox, AdvanceBox, WeightedBox})
        connect(Box, &QCheckBox::clicked, this, [this] { emit Changed(); });
    for (QLineEdit *Edit : {Form->Edit2, Form->Edit5, Form->Edit6})
        connect(Edit, &QLineEdit::textChanged, this,
                platform::guarded(this, &TTrainingSheet::UpdateSpeed));
    connect(Form->ComboBox1, &QComboBox::currentTextChanged, this,
            platform::guarded(this, &TTrainingSheet::UpdateSpeed));
    if (Form1 != nullptr) {
        for (QAction *Mode : {Form1->N10, Form1->N11, Form1->N12, Form1->N13})
            connect(Mode, &QAction::toggled, this,
                    platform::guarded(this, &TTrainingSheet::UpdateSpeed));
        // After the main window's own handler, which switches the layout.
        for (QPushButton *Layout : {Form1->BitBtn3, Form1->BitBtn4})
            connect(Layout, &QPushButton::clicked, this,
                    platform::guarded(this, &TTrainingSheet::UpdateSpeed));
    }
    // The mode and the layout live in the main window: look again whenever the window shows.
    Form->installEventFilter(this);
    ShowSigns();
}

// Only looks on: the base class's answer lets the show event go on to the window.
bool TTrainingSheet::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == FForm && Event->type() == QEvent::Show)
        UpdateSpeed();
    return QWidget::eventFilter(Watched, Event);
}

// Edits FOwnSigns and leaves the boxes to ShowSigns, which redraws them from the set. The boxes
// are disabled during a lesson, so clicks change the set only while it is the one in force.
void TTrainingSheet::SignBoxClicked(std::size_t Index, bool Checked)
{
    const char Symvol = SymvolTable[Index].Symvol;
    if (Checked)
        FOwnSigns.insert(Symvol);
    else
        FOwnSigns.erase(Symvol);
    ShowSigns();
}

// Brings the whole tab in line with LessonBox, LessonEdit and FOwnSigns, so it must run after a
// change to any of them. It sends no Changed, which leaves storing to whoever made the change.
void TTrainingSheet::ShowSigns()
{
    const std::optional<int> Current = Lesson();
    LessonEdit->setEnabled(Current.has_value());
    AdvanceBox->setEnabled(Current.has_value());
    const training::SignSet Shown = Signs();
    for (std::size_t i = 0; i < SignBoxes.size(); ++i) {
        SignBoxes[i]->setChecked(Shown.contains(SymvolTable[i].Symvol));
        // A lesson's signs are its own: shown, not chosen.
        SignBoxes[i]->setEnabled(!Current);
    }
    if (Current) {
        // Each lesson adds one sign, so lesson 5 shows 5 signs and its newest is LessonOrder[4].
        // The spin box's range keeps the index inside the order.
        const char Newest = training::LessonOrder[std::size_t(*Current - 1)];
        LessonLabel->setText(
            QStringLiteral("знаков %1, новый «%2»").arg(*Current).arg(Sign(Newest)));
    } else {
        LessonLabel->clear();
    }
    UpdateSpeed();
}

// The signs in force. A lesson hides FOwnSigns without touching it, so the learner's own choice
// comes back when the lesson is switched off. An empty own set is returned as it is and stands for
// all signs of the mode.
training::SignSet TTrainingSheet::Signs() const
{
    if (const std::optional<int> Current = Lesson())
        return training::lessonSigns(*Current);
    return FOwnSigns;
}

// During a lesson the new set is kept but not shown until the lesson is off. No Changed is sent,
// so the set isn't stored by this call.
void TTrainingSheet::SetOwnSigns(const training::SignSet &Signs)
{
    FOwnSigns = Signs;
    ShowSigns();
}

// Answers even while the lesson is off: the disabled spin box still holds its number, which Save
// stores under its own key.
int TTrainingSheet::KeptLesson() const
{
    return LessonEdit->value();
}

// The lesson has no field of its own: the check box says whether there is one and the spin box
// says which.
std::optional<int> TTrainingSheet::Lesson() const
{
    if (!LessonBox->isChecked())
        return std::nullopt;
    return LessonEdit->value();
}

// Sets the lesson without sending Changed, so a caller that wants it stored must save it, as
// AdvanceLesson does. With no lesson given, the spin box keeps its number for later.
void TTrainingSheet::SetLesson(std::optional<int> Lesson)
{
    const QSignalBlocker Quiet(LessonEdit);
    if (Lesson)
        LessonEdit->setValue(*Lesson);
    LessonBox->setChecked(Lesson.has_value());
    // Needed although LessonBox's toggled runs it too: going from lesson 3 to 4 leaves the box
    // checked, so no toggled comes, and the spin box's own signal is blocked.
    ShowSigns();
}

// Any part that can't be had gives the same text with dashes: a field that isn't a whole number, a
// ratio outside the four, or a rhythm and signs for which groupSpeed has no answer.
QString TTrainingSheet::SpeedText() const
{
    const QString Unknown = QStringLiteral("≈ — зн/мин, — гр/мин");
    training::Rhythm Rhythm;
    try {
        Rhythm.dotMs = platform::strToInt(FForm->Edit2->text());
        Rhythm.signPauseFactor = platform::strToInt(FForm->Edit6->text());
        Rhythm.signsPerGroup = platform::strToInt(FForm->Edit5->text());
    } catch (const platform::Error &) {
        return Unknown;
    }
    const std::optional<std::int32_t> Dash = DashDots(FForm->ComboBox1->currentText());
    if (!Dash)
        return Unknown;
    Rhythm.dashDots = *Dash;
    const std::optional<training::Speed> Speed = training::groupSpeed(ModeSigns(Signs()), Rhythm);
    if (!Speed)
        return Unknown;
    return QStringLiteral("≈ %1 зн/мин, %2 гр/мин")
        .arg(Speed->signsPerMinute)
        .arg(Speed->groupsPerMinute);
}

// Refreshes both speed labels and rebuilds the note from its parts. The load note stays until the
// next Load and the draw note until the next GroupOptions, so both outlive the many calls made in
// between.
void TTrainingSheet::UpdateSpeed()
{
    const QString Text = SpeedText();
    SpeedLabel->setText(Text);
    SpeedLabel2->setText(Text);
    QStringList Notes;
    if (!FLoadNote.isEmpty())
        Notes << FLoadNote;
    // The empty own set needs its own test: ModeSigns takes it as the whole mode, so the test for
    // no signs below wouldn't catch it.
    if (!Lesson() && FOwnSigns.empty())
        Notes << QStringLiteral("Ни один знак не отмечен: группы из всех знаков режима.");
    else if (ModeSigns(Signs()).empty())
        Notes << QStringLiteral("В выбранном режиме передачи нет ни одного из этих знаков.");
    if (!FDrawNote.isEmpty())
        Notes << FDrawNote;
    NoteLabel->setText(Notes.join(QLatin1Char(' ')));
}

// Fills the controls and FOwnSigns from the file without sending Changed, so loading doesn't write
// the file back. Signs or a lesson that can't be taken as written don't stop the load: they are
// named in the note.
void TTrainingSheet::Load(const platform::ProfileFile &Ini)
{
    QStringList Notes;
    // Signs: every character that is a sign of the table, once; the rest is left out and named.
    const QString SignsText = Ini.readString(TrainingSection, SignsKey, QString());
    training::SignSet Own;
    QString Ignored;
    for (const QChar Ch : SignsText) {
        const char Byte = platform::toWindows1251Char(Ch);
        const bool Encoded = Byte != '?' || Ch == QLatin1Char('?');
        // insert is tried only for a character that could be encoded, so a foreign one can't slip
        // in as '?'. A refused character is named once, however often it stands in the text.
        if (!(Encoded && Own.insert(Byte)) && !Ignored.contains(Ch))
            Ignored += Ch;
    }
    // The set's text can differ from the stored one even when nothing was ignored, so that case
    // has its own shorter note below.
    const QString Kept = platform::fromWindows1251(Own.text());
    if (!Ignored.isEmpty())
        Notes << QStringLiteral("Из «%1» взяты знаки «%2», пропущено «%3».")
                     .arg(SignsText, Kept, Ignored);
    else if (Kept != SignsText)
        Notes << QStringLiteral("Из «%1» взяты знаки «%2».").arg(SignsText, Kept);

    const QString LessonText = Ini.readString(TrainingSection, LessonKey, QStringLiteral("off"));
    const training::LessonValue Value = training::parseLesson(platform::toWindows1251(LessonText));
    if (Value.read == training::LessonValue::Read::Clamped)
        Notes << QStringLiteral("Урок «%1» взят как %2 (уроки %3–%4).")
                     .arg(LessonText)
                     .arg(*Value.lesson)
                     .arg(training::FirstLesson)
                     .arg(training::LastLesson);
    else if (Value.read == training::LessonValue::Read::NotNumber)
        Notes << QStringLiteral("Урок «%1» не число: урок выключен.").arg(LessonText);

    // The two tests lean opposite ways, so that an unexpected value falls to each box's default:
    // advance is on unless "0", weighted is off unless "1".
    AdvanceBox->setChecked(Ini.readString(TrainingSection, AdvanceKey, QStringLiteral("1")) !=
                           QStringLiteral("0"));
    WeightedBox->setChecked(Ini.readString(TrainingSection, WeightedKey, QStringLiteral("0")) ==
                            QStringLiteral("1"));
    // The number the lesson comes back with while it is off: kept beside "off".
    if (!Value.lesson) {
        const training::LessonValue Kept = training::parseLesson(
            platform::toWindows1251(Ini.readString(TrainingSection, KeptLessonKey, QString())));
        const QSignalBlocker Quiet(LessonEdit);
        // A missing key reads as an empty text, and a text that yields no lesson falls back to
        // FirstLesson. SetLesson below gets no lesson in this case and leaves the number alone.
        LessonEdit->setValue(Kept.lesson.value_or(training::FirstLesson));
    }
    // The note and the set must be in place before SetLesson, whose ShowSigns puts both on the
    // tab.
    FLoadNote = Notes.join(QLatin1Char(' '));
    FOwnSigns = Own;
    SetLesson(Value.lesson);
}

// Writes nothing while all five values are defaults and the file has none of the keys; otherwise
// it writes all five. The caller flushes the file.
void TTrainingSheet::Save(platform::ProfileFile &Ini) const
{
    const QString Values[] = {
        platform::fromWindows1251(FOwnSigns.text()),
        QString::fromStdString(training::lessonText(Lesson())),
        AdvanceBox->isChecked() ? QStringLiteral("1") : QStringLiteral("0"),
        WeightedBox->isChecked() ? QStringLiteral("1") : QStringLiteral("0"),
        QString::number(KeptLesson()),
    };
    // Values, Keys and Defaults are matched by position, so a new setting must go to the same
    // place in all three.
    const QString Keys[] = {SignsKey, LessonKey, AdvanceKey, WeightedKey, KeptLessonKey};
    const QString Defaults[] = {QString(), QStringLiteral("off"), QStringLiteral("1"),
                                QStringLiteral("0"), QString::number(training::FirstLesson)};
    // A line break can't stand in a stored value, so it tells a missing key from any present one.
    const QString Absent = QStringLiteral("\n");
    bool Needed = false;
    // A key already in the file forces the write even for a default: with weighted stored as "1"
    // and the box now clear, "0" must replace it.
    for (std::size_t i = 0; i < std::size(Keys); ++i)
        Needed = Needed || Values[i] != Defaults[i] ||
                 Ini.readString(TrainingSection, Keys[i], Absent) != Absent;
    if (!Needed)
        return;
    for (std::size_t i = 0; i < std::size(Keys); ++i)
        Ini.writeString(TrainingSection, Keys[i], Values[i]);
}

// Call it when a session starts: besides giving the options it notes the lesson in force, which
// AdvanceLesson later checks, and renews the draw note. With no copy session the path is empty, so
// the record counts as not yet made and gives zero tallies instead of an error.
training::GroupOptions TTrainingSheet::GroupOptions()
{
    // The learner's record, as the main window's copy check keeps it, unless another source
    // was given.
    TRecordRates FromRecord(Form1 != nullptr && Form1->FCopySession != nullptr
                                ? Form1->FCopySession->recordPath
                                : QString(),
                            [] {
                                return Form1 != nullptr && Form1->FCopySession != nullptr
                                           ? Form1->FCopySession->openRecord()
                                           : nullptr;
                            });
    // FromRecord is local, so this pointer is good only until the method returns.
    training::ErrorRates *Rates = FErrorRates != nullptr ? FErrorRates : &FromRecord;
    bool FellBack = false;
    training::GroupOptions Options =
        training::groupOptions(Signs(), WeightedBox->isChecked(), Rates, &FellBack);
    FStartedLesson = Lesson();
    // A draw that didn't fall back clears the note left by an earlier one; UpdateSpeed then shows
    // the result at once.
    FDrawNote =
        FellBack ? QStringLiteral("Запись приёма недоступна: знаки выпадают поровну.") : QString();
    UpdateSpeed();
    return Options;
}

// Decides what a finished session does to the lesson and returns the sentence to show, empty when
// the session had no lesson. The tests run in order: same lesson still set, advancing switched on,
// score high enough, a next lesson left.
QString TTrainingSheet::AdvanceLesson(std::int64_t SignsSent, std::int64_t SignsRight)
{
    // Only a session of the lesson's own signs: the lesson in force when it started.
    if (!FStartedLesson)
        return QString();
    const int Started = *FStartedLesson;
    const std::optional<int> Current = Lesson();
    // Values are compared, so switching the lesson off or to another number voids the session,
    // while changing it and going back before the end does not.
    if (Current != FStartedLesson)
        return QStringLiteral("Урок %1 не засчитан: урок сменился во время занятия.").arg(Started);
    if (!AdvanceBox->isChecked())
        return QStringLiteral("Урок %1 остаётся: переход к следующему уроку выключен.")
            .arg(Started);
    if (!training::sessionPasses(SignsSent, SignsRight)) {
        const std::int64_t Percent = std::int64_t(training::scorePercent(SignsSent, SignsRight));
        return QStringLiteral("Урок %1 остаётся: нужно не меньше %2 знаков и %3 %: было %4 %5, "
                              "%6 %.")
            .arg(Started)
            .arg(training::AdvanceMinSigns)
            .arg(training::AdvancePercent)
            .arg(SignsSent)
            .arg(QString::fromUtf8(training::signsWord(SignsSent)))
            .arg(Percent);
    }
    const std::optional<int> Next = training::advancedLesson(Started, SignsSent, SignsRight);
    // The score has already passed, so no next lesson here means that the last one is done.
    if (!Next)
        return QStringLiteral("Урок %1 пройден: это последний урок.").arg(Started);
    // FStartedLesson keeps the old number, so after a step from 5 to 6 a second call for the same
    // session finds 6 against 5 and doesn't advance again.
    SetLesson(Next);
    // Stored at once, by the one rule of the tab's keys (a new file gets the seven first).
    FForm->SaveTraining();
    return QStringLiteral("Урок %1 пройден: следующий урок %2, новый знак «%3».")
        .arg(Started)
        .arg(*Next)
        .arg(Sign(training::LessonOrder[std::size_t(*Next - 1)]));
}
