// The training window's "Ритм" tab.

#include "training/widgets/RhythmSheet.h"

#include "platform/ProfileFile.h"
#include "platform/widgets/HandlerGuard.h"
#include "training/StoredKeys.h"
#include "training/TrainingSettings.h"
#include "training/widgets/DecimalSpinBox.h"
#include "training/widgets/SpeedText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include <algorithm>
#include <cmath>

namespace training {

namespace {

// Lets the learner choose the pauses, Farnsworth spacing and the tone's edges, and shows in words
// and milliseconds what rhythm they give with the dot, dash and group pause of the fields passed
// in. An edit here runs valueChanged(), which refreshes the text through updateRhythm() and then
// emits optionsChanged() and changed(); an edit in those fields refreshes the text alone. load()
// fills the controls with m_loading raised and emits optionsChanged() once at the end, without
// changed(). What it adjusted stays in m_loadNote, which updateRhythm() puts before its own notes.
const QString SpacingKey = QStringLiteral("spacing");
// This one key holds both the Farnsworth box and its speed: 0 means the box is not ticked.
const QString EffectiveKey = QStringLiteral("effective");
const QString EdgeKey = QStringLiteral("edge");

// Whole milliseconds, halves rounded away from zero: 62.5 gives "63".
QString msText(double ms)
{
    return QString::number(std::lround(ms));
}

} // namespace

// All three fields have to be there and to outlive their use here: they are connected and read
// without a test for nullptr, unlike those of KeyingSheet.
RhythmSheet::RhythmSheet(const RhythmFields &fields) : m_fields(fields)
{
    setObjectName(QStringLiteral("RhythmSheet"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(12, 10, 12, 10);
    grid->setVerticalSpacing(6);

    spacingLabel = new QLabel(QStringLiteral("&Паузы между элементами, знаками и словами:"), this);
    spacingLabel->setObjectName(QStringLiteral("SpacingLabel"));
    spacingBox = new QComboBox(this);
    spacingBox->setObjectName(QStringLiteral("SpacingBox"));
    // The items stand in the order of sound::Spacing, as load() uses the enumerator as the index
    // and options() compares the index with it.
    spacingBox->addItem(QStringLiteral("как в программе: 1, 4 и 10 точек"));
    spacingBox->addItem(QStringLiteral("международные: 1, 3 и 7 точек"));
    spacingLabel->setBuddy(spacingBox);

    farnsworthBox =
        new QCheckBox(QStringLiteral("паузы по &Фарнсворту (знаки на скорости точки)"), this);
    farnsworthBox->setObjectName(QStringLiteral("FarnsworthBox"));
    effectiveLabel = new QLabel(QStringLiteral("&средняя скорость, слов/мин:"), this);
    effectiveLabel->setObjectName(QStringLiteral("EffectiveLabel"));
    effectiveEdit = new DecimalSpinBox(this);
    effectiveEdit->setObjectName(QStringLiteral("EffectiveEdit"));
    effectiveEdit->setDecimals(1);
    effectiveEdit->setRange(sound::MinEffectiveWpm, sound::MaxEffectiveWpm);
    effectiveEdit->setSingleStep(1);
    effectiveEdit->setValue(DefaultEffectiveWpm);
    // Matches the box, which starts unticked; valueChanged() keeps the two together from then on.
    effectiveEdit->setEnabled(false);
    effectiveLabel->setBuddy(effectiveEdit);

    edgeLabel = new QLabel(QStringLiteral("ф&ронт и спад тона, мс (0 — без них):"), this);
    edgeLabel->setObjectName(QStringLiteral("EdgeLabel"));
    edgeEdit = new QSpinBox(this);
    edgeEdit->setObjectName(QStringLiteral("EdgeEdit"));
    edgeEdit->setRange(0, int(sound::MaxEdgeMs));
    edgeLabel->setBuddy(edgeEdit);

    rhythmLabel = new QLabel(this);
    rhythmLabel->setObjectName(QStringLiteral("RhythmLabel"));
    rhythmLabel->setWordWrap(true);
    noteLabel = new QLabel(this);
    noteLabel->setObjectName(QStringLiteral("RhythmNoteLabel"));
    noteLabel->setWordWrap(true);

    // The effective speed belongs to Farnsworth spacing: indented below its box.
    constexpr int Indent = 20;
    grid->addWidget(spacingLabel, 0, 0, 1, 3);
    grid->addWidget(spacingBox, 1, 0, 1, 2, Qt::AlignLeft);
    grid->addItem(new QSpacerItem(0, 6), 2, 0);
    grid->addWidget(farnsworthBox, 3, 0, 1, 3);
    effectiveLabel->setContentsMargins(Indent, 0, 0, 0);
    grid->addWidget(effectiveLabel, 4, 0);
    grid->addWidget(effectiveEdit, 4, 1, Qt::AlignLeft);
    grid->addItem(new QSpacerItem(0, 6), 5, 0);
    grid->addWidget(edgeLabel, 6, 0);
    grid->addWidget(edgeEdit, 6, 1, Qt::AlignLeft);
    grid->addItem(new QSpacerItem(0, 10), 7, 0);
    grid->addWidget(rhythmLabel, 8, 0, 1, 3);
    grid->addWidget(noteLabel, 9, 0, 1, 3);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(10, 1);
    effectiveEdit->setMinimumWidth(64);
    edgeEdit->setMinimumWidth(64);

    setTabOrder(spacingBox, farnsworthBox);
    setTabOrder(farnsworthBox, effectiveEdit);
    setTabOrder(effectiveEdit, edgeEdit);

    // Connected after the controls have their first values, so that setting them up emits nothing.
    connect(spacingBox, &QComboBox::currentIndexChanged, this,
            platform::guarded(this, &RhythmSheet::valueChanged));
    connect(farnsworthBox, &QCheckBox::toggled, this,
            platform::guarded(this, &RhythmSheet::valueChanged));
    connect(effectiveEdit, &QDoubleSpinBox::valueChanged, this,
            platform::guarded(this, &RhythmSheet::valueChanged));
    connect(edgeEdit, &QSpinBox::valueChanged, this,
            platform::guarded(this, &RhythmSheet::valueChanged));
    // The rhythm line and the edge's limit follow the dot, the dash and the pause.
    for (QLineEdit *field : {fields.dotMs, fields.signPauseFactor})
        connect(field, &QLineEdit::textChanged, this,
                platform::guarded(this, &RhythmSheet::updateRhythm));
    connect(fields.dashRatio, &QComboBox::currentTextChanged, this,
            platform::guarded(this, &RhythmSheet::updateRhythm));
    // Fills the text for the first time. optionsChanged() is not emitted here; until a load or an
    // edit, the values are to be had from options().
    updateRhythm();
}

sound::RhythmOptions RhythmSheet::options() const
{
    sound::RhythmOptions options;
    // Any index other than the international one, also -1 for no item, counts as the program's
    // spacing.
    options.spacing = spacingBox->currentIndex() == int(sound::Spacing::Itu)
                          ? sound::Spacing::Itu
                          : sound::Spacing::Program;
    // A speed of 0 stands for no Farnsworth spacing, so the number left in the disabled control
    // has no effect.
    options.effectiveWpm = farnsworthBox->isChecked() ? effectiveEdit->value() : 0;
    options.edgeMs = edgeEdit->value();
    return options;
}

void RhythmSheet::valueChanged()
{
    // Stands before the test of m_loading on purpose: ticking the box in load() has to enable the
    // control as well.
    effectiveEdit->setEnabled(farnsworthBox->isChecked());
    if (m_loading)
        return;
    updateRhythm();
    emit optionsChanged(options());
    emit changed();
}

// Works out the whole text anew from the controls and the three fields, and changes no option.
// Without a usable dot nothing can be computed, so it then names the bad text, keeps the load's
// note and stops.
void RhythmSheet::updateRhythm()
{
    QStringList notes;
    if (!m_loadNote.isEmpty())
        notes << m_loadNote;
    const std::optional<std::int32_t> dotMs = fieldNumber(m_fields.dotMs);
    if (!dotMs || *dotMs <= 0) {
        rhythmLabel->setText(
            QStringLiteral("Длительность точки «%1» не задана числом: ритм не посчитан.")
                .arg(m_fields.dotMs->text()));
        noteLabel->setText(notes.join(QLatin1Char(' ')));
        return;
    }
    // The dash as the keyer plays it: a ratio it does not know is 3 dots.
    const double dashDots =
        sound::dashDotsOfRatio(m_fields.dashRatio->currentText().toStdString()).value_or(3);
    const sound::RhythmOptions rhythm = options();
    const sound::Gaps gaps = sound::gapsFor(*dotMs, dashDots, rhythm);
    // A minute's 60000 ms divided by the length of the word PARIS with its pauses: a word of 3000
    // ms gives 20 words a minute.
    const double parisWpm = 60000.0 / sound::parisMs(*dotMs, dashDots, rhythm);
    // A group's pause is the spacing's times the factor; a negative one sleeps none.
    const std::optional<std::int32_t> factor = fieldNumber(m_fields.signPauseFactor);
    // With 180 ms between signs, a group pause of 240 ms and a factor of 2, this is 180 + 2 × 240
    // = 660 ms; a factor of -1 counts as 0 and leaves 180 ms. A factor that is no number gives a
    // dash, and the rest of the line still stands.
    const QString groupGap = factor ? msText(gaps.signMs + std::max(0, *factor) * gaps.groupPauseMs)
                                    : QStringLiteral("—");
    rhythmLabel->setText(
        QStringLiteral("Скорость знаков %1 слов/мин, по слову PARIS %2 слов/мин.\nПаузы: между "
                       "элементами %3 мс, между знаками %4 мс, между группами %5 мс.")
            .arg(wpmText(sound::wpmOfDot(*dotMs)), wpmText(parisWpm), msText(gaps.elementMs),
                 msText(gaps.signMs), groupGap));
    // The shortened edge is in the gaps alone. The control keeps the learner's number, which comes
    // into force again when the dot gets longer.
    if (gaps.edgeClamped)
        notes << QStringLiteral("Фронт %1 мс длиннее половины точки: взят %2 мс.")
                     .arg(msText(rhythm.edgeMs), msText(gaps.edgeMs));
    if (rhythm.effectiveWpm > 0 && !gaps.stretched) {
        // The same dot, dash and spacing with the other two options at zero: the speed without
        // stretching, which the note sets against the one asked for.
        const double plainWpm = 60000.0 / sound::parisMs(*dotMs, dashDots, {rhythm.spacing, 0, 0});
        notes << QStringLiteral("Средняя скорость %1 слов/мин не ниже скорости без растяжки "
                                "%2 слов/мин: паузы не растянуты.")
                     .arg(wpmText(rhythm.effectiveWpm), wpmText(plainWpm));
    }
    noteLabel->setText(notes.join(QLatin1Char(' ')));
}

// Treats the three keys alike: a missing one gives its default silently, an unreadable one its
// default with a note, and a number that had to be changed gets a note of what it became. All are
// read before any control is touched.
void RhythmSheet::load(const platform::ProfileFile &ini)
{
    // A line break can't stand in a stored value, so it tells a missing key from any present one.
    const QString absent = QStringLiteral("\n");
    QStringList notes;

    const QString spacingValue = ini.readString(TrainingSettings::Section, SpacingKey, absent);
    sound::Spacing spacing = sound::Spacing::Program;
    if (spacingValue != absent) {
        spacing = sound::spacingOfText(spacingValue.toStdString());
        // An unknown text also comes back as the program's spacing, so the text is compared with
        // the proper one to tell a real choice from a fallback.
        if (spacing == sound::Spacing::Program &&
            spacingValue != QLatin1String(sound::spacingText(spacing)))
            notes << QStringLiteral("Паузы «%1» не известны: взяты паузы программы.")
                         .arg(spacingValue);
    }

    // Stays 0, with Farnsworth spacing off, for a missing key, a text that is no number, and a
    // number of zero or less; the last gets no note.
    double effective = 0;
    const QString effectiveValue = ini.readString(TrainingSettings::Section, EffectiveKey, absent);
    if (effectiveValue != absent) {
        const std::optional<double> read = sound::parseNumber(effectiveValue.toStdString());
        if (!read) {
            notes << QStringLiteral("Средняя скорость «%1» не число: паузы по Фарнсворту "
                                    "выключены.")
                         .arg(effectiveValue);
        } else if (*read > 0) {
            // The control has one decimal, so the value is rounded to tenths before it is limited:
            // 12.34 becomes 123.4, then 123, then 12.3.
            const double tenths = std::round(*read * 10) / 10;
            effective = std::clamp(tenths, sound::MinEffectiveWpm, sound::MaxEffectiveWpm);
            const QString range =
                QStringLiteral(" (от %1 до %2)")
                    .arg(wpmText(sound::MinEffectiveWpm), wpmText(sound::MaxEffectiveWpm));
            // Rounding alone gives the short note, as for 12.34 taken as 12.3; the range is added
            // only if the limits moved the value further.
            if (effective != *read)
                notes << QStringLiteral("Средняя скорость «%1» взята как %2 слов/мин%3.")
                             .arg(effectiveValue, wpmText(effective),
                                  effective != tenths ? range : QString());
        }
    }

    double edge = 0;
    const QString edgeValue = ini.readString(TrainingSettings::Section, EdgeKey, absent);
    if (edgeValue != absent) {
        const std::optional<double> read = sound::parseNumber(edgeValue.toStdString());
        if (!read) {
            notes << QStringLiteral("Фронт «%1» не число: взят 0 мс.").arg(edgeValue);
        } else {
            // The control takes whole milliseconds, so 4.6 is read as 5 and noted, while 5 passes
            // without a note. As with the speed, the range is named only if the limit was applied.
            const double whole = std::round(*read);
            edge = std::min(whole, sound::MaxEdgeMs);
            const QString range = QStringLiteral(" (от 0 до %1)").arg(msText(sound::MaxEdgeMs));
            if (edge != *read)
                notes << QStringLiteral("Фронт «%1» взят как %2 мс%3.")
                             .arg(edgeValue, msText(edge), edge != whole ? range : QString());
        }
    }

    // Without the flag, each setter below would send out options half from the old profile and
    // half from the new.
    m_loading = true;
    spacingBox->setCurrentIndex(int(spacing));
    farnsworthBox->setChecked(effective > 0);
    // With Farnsworth spacing off, the default goes in, so a speed from an earlier load does not
    // linger in the disabled control.
    effectiveEdit->setValue(effective > 0 ? effective : DefaultEffectiveWpm);
    edgeEdit->setValue(int(edge));
    m_loading = false;
    // Has to be set before updateRhythm(), which writes it into the label.
    m_loadNote = notes.join(QLatin1Char(' '));
    updateRhythm();
    // Sent once, with the complete options, whether or not they differ from the earlier ones.
    emit optionsChanged(options());
}

void RhythmSheet::save(platform::ProfileFile &ini) const
{
    const sound::RhythmOptions rhythm = options();
    // Each row is a key, its present value and the value load() assumes when the key is missing;
    // the last two have to stay in step with load(). QString::number() writes a decimal point
    // whatever the locale, so 12.5 is stored as "12.5".
    const StoredKey keys[] = {
        {SpacingKey, QLatin1String(sound::spacingText(rhythm.spacing)),
         QLatin1String(sound::spacingText(sound::Spacing::Program))},
        {EffectiveKey, QString::number(rhythm.effectiveWpm), QStringLiteral("0")},
        {EdgeKey, QString::number(rhythm.edgeMs), QStringLiteral("0")},
    };
    saveKeys(ini, TrainingSettings::Section, keys);
}

} // namespace training
