// The training window's "Упражнения" tab.

#include "training/widgets/DrillsSheet.h"

#include "platform/ProfileFile.h"
#include "training/StoredKeys.h"
#include "training/TrainingSettings.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace training {

namespace {

const QString RadiogramKey = QStringLiteral("radiogram");
const QString RadiogramGroupsKey = QStringLiteral("radiogram_groups");

// The file's names of the kinds of groups, in the order of material::RadiogramGroups.
constexpr std::array<const char *, 3> GroupsTexts{"letters", "digits", "mixed"};

// The same bounds as the spin box has, so a count taken from the file is not cut again by the
// control.
constexpr NumberRange CountRange{DrillsSheet::MinRadiogramGroups, DrillsSheet::MaxRadiogramGroups,
                                 DrillsSheet::DefaultRadiogramGroups, 0, ""};

// Returns the control with its own type, so that it can be made, named and assigned in one
// expression.
template <typename T> T *named(T *control, const char *name)
{
    control->setObjectName(QLatin1String(name));
    return control;
}

} // namespace

DrillsSheet::DrillsSheet()
{
    setObjectName(QStringLiteral("DrillsSheet"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(8);

    radiogramBox = named(new QGroupBox(QStringLiteral("Радиограмма"), this), "RadiogramBox");
    // The kinds on one row, the count below them: on one row they would not fit the window.
    auto *rows = new QVBoxLayout(radiogramBox);
    // Made without a parent; addLayout() below hands it to rows, which then owns it.
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    rows->addLayout(row);
    const std::array<QString, 3> captions{QStringLiteral("&буквы"), QStringLiteral("&цифры"),
                                          QStringLiteral("с&мешанные")};
    const std::array<const char *, 3> names{"RadiogramLetters", "RadiogramDigits",
                                            "RadiogramMixed"};
    // A button's index is its value in material::RadiogramGroups, which radiogramGroups() and
    // setRadiogram() rely on, so captions and names must keep that order.
    for (std::size_t i = 0; i < groupsButtons.size(); ++i) {
        // Radio buttons with the same parent exclude each other, so the group box as parent is
        // what keeps a single kind checked.
        groupsButtons[i] = named(new QRadioButton(captions[i], radiogramBox), names[i]);
        row->addWidget(groupsButtons[i]);
        // A switch of kind toggles two buttons, the old one off and the new one on. Testing on
        // makes that one changed() instead of two.
        connect(groupsButtons[i], &QRadioButton::toggled, this, [this](bool on) {
            if (on && !m_loading)
                emit changed();
        });
    }
    row->addStretch(1);
    auto *countRow = new QHBoxLayout;
    rows->addLayout(countRow);
    auto *countCaption =
        named(new QLabel(QStringLiteral("&групп:"), radiogramBox), "RadiogramGroupsLabel");
    countEdit = named(new QSpinBox(radiogramBox), "RadiogramGroupsEdit");
    // Set before any value, as Qt's initial range of 0 to 99 would cut a larger count.
    countEdit->setRange(MinRadiogramGroups, MaxRadiogramGroups);
    // The arrows move by ten groups, a full line of the radiogram; a count between, such as 55,
    // can still be typed.
    countEdit->setSingleStep(10);
    countEdit->setMinimumWidth(64);
    countCaption->setBuddy(countEdit);
    countRow->addWidget(countCaption);
    countRow->addWidget(countEdit);
    countRow->addStretch(1);
    // By default a spin box reports each valid number on the way, so typing 120 emits changed()
    // for 1, 12 and 120.
    connect(countEdit, &QSpinBox::valueChanged, this, [this] {
        if (!m_loading)
            emit changed();
    });

    // A no-break space keeps each "…" with the word before it.
    helpLabel = named(
        new QLabel(QStringLiteral("Передаётся заголовок «НР\u00a0… ГР\u00a0…» (в латинице "
                                  "«NR\u00a0… GR\u00a0…») с номером радиограммы и числом групп, "
                                  "затем группы по пять знаков, по десять в строке."),
                   this),
        "RadiogramHelpLabel");
    helpLabel->setWordWrap(true);
    drillsLabel = named(new QLabel(QStringLiteral("Упражнение выбирается в меню «Передача»: "
                                                  "позывные, слова, сокращения, QSO или "
                                                  "радиограмма. Позывных, слов и сокращений "
                                                  "столько, сколько групп в настройках; QSO — "
                                                  "одно за передачу."),
                                   this),
                        "DrillsLabel");
    drillsLabel->setWordWrap(true);
    noteLabel = named(new QLabel(this), "DrillsNoteLabel");
    noteLabel->setWordWrap(true);

    column->addWidget(radiogramBox);
    column->addWidget(helpLabel);
    column->addSpacing(4);
    column->addWidget(drillsLabel);
    column->addWidget(noteLabel);
    column->addStretch(1);

    // Checks the first button and sets the count, so that a kind is chosen even if load() is never
    // called.
    setRadiogram(material::RadiogramGroups::Letters, DefaultRadiogramGroups);
}

material::RadiogramGroups DrillsSheet::radiogramGroups() const
{
    for (std::size_t i = 0; i < groupsButtons.size(); ++i) {
        if (groupsButtons[i]->isChecked())
            return material::RadiogramGroups(i);
    }
    // Reached only if no button is checked, which the constructor and the buttons' exclusion
    // prevent; it gives the same kind as the default in load().
    return material::RadiogramGroups::Letters;
}

int DrillsSheet::radiogramCount() const
{
    return countEdit->value();
}

void DrillsSheet::setRadiogram(material::RadiogramGroups groups, int count)
{
    // Setting the controls emits their signals at once, and the flag keeps the handlers from
    // passing them on as changes by the learner.
    m_loading = true;
    // Checking one button unchecks the one before. The value is used as an index without a check,
    // so it must be one of the three kinds.
    groupsButtons[std::size_t(groups)]->setChecked(true);
    // The spin box cuts the count to its range: 0 becomes 1, and 900 becomes 500.
    countEdit->setValue(count);
    m_loading = false;
}

void DrillsSheet::load(const platform::ProfileFile &ini)
{
    const QString section = TrainingSettings::Section;
    QStringList notes;
    // The choice comes back as an index into GroupsTexts, and the cast holds because those names
    // stand in the order of the enumeration.
    const auto groups = material::RadiogramGroups(
        readChoiceKey(ini, section, RadiogramKey, GroupsTexts,
                      std::size_t(material::RadiogramGroups::Letters), notes));
    const int count = int(readNumberKey(ini, section, RadiogramGroupsKey, CountRange, notes));
    // Both keys are read before the controls are touched, and setting them this way emits no
    // changed().
    setRadiogram(groups, count);
    // Without notes the text is empty, so a note from an earlier load goes away.
    noteLabel->setText(notes.join(QLatin1Char(' ')));
}

void DrillsSheet::save(platform::ProfileFile &ini) const
{
    // Each entry is the key, the text to store and the text of its default. The defaults must
    // match those load() falls back on, or an untouched tab would no longer count as unchanged.
    const std::array<StoredKey, 2> keys{
        {{RadiogramKey, QLatin1String(GroupsTexts[std::size_t(radiogramGroups())]),
          QLatin1String(GroupsTexts[std::size_t(material::RadiogramGroups::Letters)])},
         {RadiogramGroupsKey, QString::number(radiogramCount()),
          QString::number(DefaultRadiogramGroups)}}};
    saveKeys(ini, TrainingSettings::Section, keys);
}

} // namespace training
