// The training window's "Эфир" tab.

#include "training/widgets/BandSheet.h"

#include "platform/ProfileFile.h"
#include "platform/widgets/HandlerGuard.h"
#include "training/StoredKeys.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include <array>
#include <cmath>
#include <vector>

namespace training {

namespace {

const QString BandSection = QStringLiteral("Band");

// The keys, their controls' ranges and defaults, in the order of the tab.
struct Field
{
    const char *key;
    NumberRange range;
};
// The captions and edits in the constructor, and the edits in load() and save(), follow this order
// by index. A field moved or added here must be moved or added there too, or a key would be stored
// from another field's control.
constexpr std::array<Field, 6> Fields{{{"snr", {-20, 30, 10, 0, "дБ"}},
                                       {"bandwidth", {100, 3000, 500, 0, "Гц"}},
                                       {"qsb_depth", {0, 30, 0, 0, "дБ"}},
                                       {"qsb_rate", {0, 60, 6, 0, "в минуту"}},
                                       {"qrm", {0, 5, 0, 0, ""}},
                                       {"qrn", {0, 600, 0, 0, "в минуту"}}}};

// Returns the control with its own type, so that it can be made, named, placed and assigned in one
// expression.
template <typename T>
T *place(T *control, const QString &name, int left, int top, int width, int height)
{
    control->setObjectName(name);
    control->setGeometry(left, top, width, height);
    return control;
}

} // namespace

BandSheet::BandSheet(std::function<void(const sound::BandSettings &)> listen)
    : m_listen(std::move(listen))
{
    setObjectName(QStringLiteral("BandSheet"));
    onBox = place(
        new QCheckBox(QStringLiteral("&Помехи в эфире: шум, замирания, станции, треск"), this),
        QStringLiteral("BandOnBox"), 12, 10, 390, 17);
    const std::array<QString, 6> captions{QStringLiteral("&Сигнал/шум, дБ (от −20 до 30)"),
                                          QStringLiteral("По&лоса приёмника, Гц"),
                                          QStringLiteral("&Замирания (QSB): глубина, дБ"),
                                          QStringLiteral("замирани&й в минуту"),
                                          QStringLiteral("&Другие станции (QRM)"),
                                          QStringLiteral("&Треск (QRN): разрядов в минуту")};
    // Addresses of the public members, which are still null here: the loop below fills them as it
    // makes the controls.
    const std::array<QSpinBox **, 6> edits{&snrEdit,     &bandwidthEdit, &qsbDepthEdit,
                                           &qsbRateEdit, &qrmEdit,       &qrnEdit};
    QWidget *previous = onBox;
    for (std::size_t i = 0; i < Fields.size(); ++i) {
        // Rows are 28 pixels apart, from 40 to 180, so the last edit ends at 201, above the button
        // at 212.
        const int top = 40 + 28 * int(i);
        auto *label = place(new QLabel(captions[i], this), QStringLiteral("BandLabel%1").arg(i + 1),
                            12, top + 3, 250, 15);
        auto *edit =
            place(new QSpinBox(this), QStringLiteral("BandEdit%1").arg(i + 1), 270, top, 80, 21);
        // The range goes first, because a spin box cuts a value to the range it has: with Qt's
        // initial 0 to 99 the bandwidth of 500 would become 99.
        edit->setRange(int(Fields[i].range.low), int(Fields[i].range.high));
        edit->setValue(int(Fields[i].range.fallback));
        // The string_view makes this a comparison of the characters, not of two pointers.
        if (Fields[i].key == std::string_view("bandwidth"))
            edit->setSingleStep(50);
        // The buddy gets the focus when the letter marked with & in the caption is pressed with
        // Alt.
        label->setBuddy(edit);
        *edits[i] = edit;
        setTabOrder(previous, edit);
        previous = edit;
        // Connected after the default is set, so that making the tab emits no changed().
        connect(edit, &QSpinBox::valueChanged, this, [this] {
            if (!m_loading)
                emit changed();
        });
    }
    listenButton = place(new QPushButton(QStringLiteral("П&рослушать"), this),
                         QStringLiteral("ListenButton"), 270, 212, 100, 26);
    setTabOrder(previous, listenButton);
    noteLabel = place(new QLabel(this), QStringLiteral("BandNoteLabel"), 12, 246, 390, 40);
    noteLabel->setWordWrap(true);
    noteLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // The edits follow the box during a load as well; only changed() is held back then.
    connect(onBox, &QCheckBox::toggled, this, [this] {
        showEnabled();
        if (!m_loading)
            emit changed();
    });
    // m_listen may throw, and an exception must not leave a Qt slot, hence the wrapper. The
    // settings are read at the click, so the learner hears the values shown at that moment.
    connect(listenButton, &QPushButton::clicked, this,
            platform::guarded([this] { m_listen(settings()); }));
    // The box starts unchecked without having emitted toggled, so the edits are disabled here by
    // hand.
    showEnabled();
}

void BandSheet::showEnabled()
{
    // A disabled edit keeps its value, so switching the conditions off and on again loses nothing.
    for (QSpinBox *edit : {snrEdit, bandwidthEdit, qsbDepthEdit, qsbRateEdit, qrmEdit, qrnEdit})
        edit->setEnabled(onBox->isChecked());
}

sound::BandSettings BandSheet::settings() const
{
    // The numbers are filled in even when the box is off; a caller has to look at s.on.
    sound::BandSettings s;
    s.on = onBox->isChecked();
    s.snrDb = snrEdit->value();
    s.bandwidthHz = bandwidthEdit->value();
    s.qsbDepthDb = qsbDepthEdit->value();
    s.qsbPerMinute = qsbRateEdit->value();
    s.qrmStations = qrmEdit->value();
    s.qrnPerMinute = qrnEdit->value();
    return s;
}

void BandSheet::setSettings(const sound::BandSettings &s)
{
    // The setters below emit their signals before they return, so the flag has to stand around
    // them all, or each would pass for a change by the learner.
    m_loading = true;
    onBox->setChecked(s.on);
    // Rounded to the nearest whole number, then cut to the edit's range: 12.6 dB shows as 13, 45
    // dB as 30. Settings read back can therefore differ from those set.
    snrEdit->setValue(int(std::lround(s.snrDb)));
    bandwidthEdit->setValue(int(std::lround(s.bandwidthHz)));
    qsbDepthEdit->setValue(int(std::lround(s.qsbDepthDb)));
    qsbRateEdit->setValue(int(std::lround(s.qsbPerMinute)));
    qrmEdit->setValue(s.qrmStations);
    qrnEdit->setValue(int(std::lround(s.qrnPerMinute)));
    m_loading = false;
    showEnabled();
}

void BandSheet::load(const platform::ProfileFile &ini)
{
    QStringList notes;
    m_loading = true;
    // Any text but "1" counts as off, as does a missing key.
    onBox->setChecked(ini.readString(BandSection, QStringLiteral("on"), QStringLiteral("0")) ==
                      QStringLiteral("1"));
    const std::array<QSpinBox *, 6> edits{snrEdit,     bandwidthEdit, qsbDepthEdit,
                                          qsbRateEdit, qrmEdit,       qrnEdit};
    for (std::size_t i = 0; i < Fields.size(); ++i)
        edits[i]->setValue(int(readNumberKey(ini, BandSection, QString::fromLatin1(Fields[i].key),
                                             Fields[i].range, notes)));
    m_loading = false;
    showEnabled();
    // With no notes the joined text is empty, which clears the note of an earlier load.
    noteLabel->setText(notes.join(QLatin1Char(' ')));
}

void BandSheet::save(platform::ProfileFile &ini) const
{
    const std::array<QSpinBox *, 6> edits{snrEdit,     bandwidthEdit, qsbDepthEdit,
                                          qsbRateEdit, qrmEdit,       qrnEdit};
    // Each entry holds the key, the text to store and the text of its default. The default "0"
    // here must agree with the one load() falls back on.
    std::vector<StoredKey> keys{
        {QStringLiteral("on"), flagText(onBox->isChecked()), QStringLiteral("0")}};
    // The default goes through int as the edit's value does, so equal numbers give equal texts.
    for (std::size_t i = 0; i < Fields.size(); ++i)
        keys.push_back({QString::fromLatin1(Fields[i].key), QString::number(edits[i]->value()),
                        QString::number(int(Fields[i].range.fallback))});
    saveKeys(ini, BandSection, keys);
}

} // namespace training
