// The training window's "Ключ" tab.

#include "training/widgets/KeyingSheet.h"

#include "platform/ProfileFile.h"
#include "platform/widgets/HandlerGuard.h"
#include "sound/Rhythm.h"
#include "training/widgets/DecimalSpinBox.h"
#include "training/widgets/SpeedText.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSpinBox>
#ifdef TIKTON_SERIAL_KEY
#include <QSerialPortInfo>
#endif

#include <cmath>

namespace training {

namespace {

// Turns a KeyingSettings into the controls of a tab and back, and lets the learner pick the
// straight key by pressing it. setSettings() fills the controls with m_loading raised, then
// showMode(), showKey() and showFollowed() bring captions, enabled states and the note into line;
// settings() reads the values back. An edited control leads to valueChanged(), followedChanged()
// or serialChanged(), which do nothing while m_loading is set and otherwise end in changed().
// startCapture() puts the sheet in front of the program's events as an event filter until
// keyPressed() takes a key or stopCapture() ends the wait.
QString sideName(const QString &base, KeySide side)
{
    switch (side) {
    case KeySide::Left:
        return QStringLiteral("левый ") + base;
    case KeySide::Right:
        return QStringLiteral("правый ") + base;
    case KeySide::Either:
        break;
    }
    return base + QStringLiteral(" (любой)");
}

// The port box's first item: no serial port.
const QString NoPort = QStringLiteral("нет");

// Hands back the pointer with its own type, so a control is created, named and stored in one
// expression. The object name is what findChild() and style sheets go by.
template <typename T> T *named(T *control, const char *name)
{
    control->setObjectName(QLatin1String(name));
    return control;
}

} // namespace

// Modifiers and the space bar are named by hand, the rest by QKeySequence in the platform's
// notation. The side is told for the four modifiers alone; for other keys key.side has no effect
// on the name.
QString keyName(const KeyboardKey &key)
{
    switch (key.key) {
    case Qt::Key_Control:
        return sideName(QStringLiteral("Ctrl"), key.side);
    case Qt::Key_Shift:
        return sideName(QStringLiteral("Shift"), key.side);
    case Qt::Key_Alt:
        return sideName(QStringLiteral("Alt"), key.side);
    case Qt::Key_Meta:
        return sideName(QStringLiteral("Meta"), key.side);
    case Qt::Key_Space:
        return QStringLiteral("Пробел");
    default:
        break;
    }
    const QString text = QKeySequence(key.key).toString(QKeySequence::NativeText);
    // A key without a text is shown by its number, so the label is not left blank: code 0 gives an
    // empty sequence and hence "клавиша с кодом 0".
    return text.isEmpty() ? QStringLiteral("клавиша с кодом %1").arg(key.key) : text;
}

// The order matters: the controls are made and laid out, the defaults are put in, and most signals
// are connected after that, so that filling the tab does not look like the learner's work. The
// controls are children of the sheet, which deletes them.
KeyingSheet::KeyingSheet(const KeyingFields &fields) : m_fields(fields)
{
    setObjectName(QStringLiteral("KeyingSheet"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(12, 10, 12, 10);
    grid->setVerticalSpacing(6);

    auto *modeCaption = named(new QLabel(QStringLiteral("&Режим:"), this), "KeyingModeLabel");
    modeBox = named(new QComboBox(this), "KeyingModeBox");
    modeBox->addItems({QStringLiteral("Простой ключ"), QStringLiteral("Ямбический A"),
                       QStringLiteral("Ямбический B"), QStringLiteral("Ultimatic")});
    modeCaption->setBuddy(modeBox);

    keyCaption = named(new QLabel(QStringLiteral("&Клавиша ключа:"), this), "KeyCaption");
    keyNameLabel = named(new QLabel(this), "KeyNameLabel");
    assignButton =
        named(new QPushButton(QStringLiteral("&Назначить клавишу…"), this), "AssignKeyButton");
    defaultButton =
        named(new QPushButton(QStringLiteral("&По умолчанию"), this), "DefaultKeyButton");
    defaultButton->setToolTip(QStringLiteral("Ключ — любая клавиша Ctrl"));
    // A label can't take the focus, so the caption's Alt shortcut leads to the button that changes
    // the key rather than to the key's name.
    keyCaption->setBuddy(assignButton);

    paddlesLabel = named(new QLabel(this), "PaddlesLabel");
    swapBox =
        named(new QCheckBox(QStringLiteral("поменять точки и тире &местами"), this), "SwapBox");

    auto *wpmCaption =
        named(new QLabel(QStringLiteral("&Скорость, слов/мин:"), this), "KeyingWpmLabel");
    wpmEdit = named(new DecimalSpinBox(this), "KeyingWpmEdit");
    wpmEdit->setDecimals(1);
    // The spin box itself holds to this range: setValue() with a number outside it gives the
    // nearest bound.
    wpmEdit->setRange(KeyingSettings::MinWpm, KeyingSettings::MaxWpm);
    wpmEdit->setSingleStep(1);
    wpmCaption->setBuddy(wpmEdit);
    wpmAsSettingsBox =
        named(new QCheckBox(QStringLiteral("как в н&астройках"), this), "WpmAsSettingsBox");

    auto *toneCaption =
        named(new QLabel(QStringLiteral("&Частота тона, Гц:"), this), "KeyingToneLabel");
    toneEdit = named(new QSpinBox(this), "KeyingToneEdit");
    toneEdit->setRange(KeyingSettings::MinToneHz, KeyingSettings::MaxToneHz);
    toneEdit->setSingleStep(10);
    toneCaption->setBuddy(toneEdit);
    toneAsSettingsBox =
        named(new QCheckBox(QStringLiteral("как в настро&йках"), this), "ToneAsSettingsBox");

    auto *keyDownCaption =
        named(new QLabel(QStringLiteral("&Тон не дольше, с:"), this), "KeyDownLabel");
    keyDownEdit = named(new QSpinBox(this), "KeyDownEdit");
    keyDownEdit->setToolTip(QStringLiteral("Нажатый дольше ключ смолкает, и программа говорит "
                                           "об этом"));
    keyDownEdit->setRange(KeyingSettings::MinKeyDownS, KeyingSettings::MaxKeyDownS);
    keyDownCaption->setBuddy(keyDownEdit);

    auto *debounceCaption =
        named(new QLabel(QStringLiteral("Подавление &дребезга, мс:"), this), "DebounceLabel");
    debounceEdit = named(new QSpinBox(this), "DebounceEdit");
    debounceEdit->setRange(0, KeyingSettings::MaxDebounceMs);
    debounceCaption->setBuddy(debounceEdit);

    // A no-break space before each dash keeps it on the line of what it names.
    QString help = QStringLiteral("По умолчанию ключ — любая клавиша Ctrl; манипулятор: левый "
                                  "Ctrl\u00a0— точки, правый Ctrl\u00a0— тире.");
    // Stays nullptr along with serialPortBox when no port is offered; the layout below uses it
    // only after testing serialPortBox.
    QLabel *serialCaption = nullptr;
    if (offersSerialPort()) {
        serialCaption =
            named(new QLabel(QStringLiteral("Последовательный п&орт:"), this), "SerialPortLabel");
        serialPortBox = named(new QComboBox(this), "SerialPortBox");
        // Editable, so that the name of an adapter not plugged in at the moment can be typed and
        // shown.
        serialPortBox->setEditable(true);
        // A name typed is the setting itself, never added to the list.
        serialPortBox->setInsertPolicy(QComboBox::NoInsert);
        // Keeps the box wide enough for a port's name even while "нет" is its only item.
        serialPortBox->setMinimumContentsLength(12);
        serialCaption->setBuddy(serialPortBox);
        serialLinesBox = named(
            new QCheckBox(QStringLiteral("&линии наоборот: DSR — ключ и точки, CTS — тире"), this),
            "SerialLinesBox");
        help += QStringLiteral(" Порт: CTS\u00a0— ключ и точки, DSR\u00a0— тире.");
        // The box is still empty here, so this first listing ends with "нет" shown; its signals
        // are not connected yet.
        listSerialPorts();
    }
    helpLabel = named(new QLabel(help, this), "KeyingHelpLabel");
    helpLabel->setWordWrap(true);
    noteLabel = named(new QLabel(this), "KeyingNoteLabel");
    noteLabel->setWordWrap(true);

    auto *keyButtons = new QHBoxLayout;
    keyButtons->setSpacing(6);
    keyButtons->addWidget(assignButton);
    keyButtons->addWidget(defaultButton);
    keyButtons->addStretch(1);

    // Column 0 the captions, 1 the values, 2 what goes with them; the key's name and its buttons
    // on two rows, so that a long name has the row to itself.
    grid->addWidget(modeCaption, 0, 0);
    grid->addWidget(modeBox, 0, 1, 1, 2, Qt::AlignLeft);
    grid->addWidget(keyCaption, 1, 0);
    grid->addWidget(keyNameLabel, 1, 1, 1, 2);
    grid->addLayout(keyButtons, 2, 0, 1, 3);
    // The paddles' rows, shown in place of the straight key's, are as high as those, so that the
    // rows below stay put when the mode changes.
    grid->addWidget(paddlesLabel, 3, 0, 1, 3);
    grid->addWidget(swapBox, 4, 0, 1, 3);
    swapBox->setMinimumHeight(assignButton->sizeHint().height());
    grid->addItem(new QSpacerItem(0, 6), 5, 0);
    grid->addWidget(wpmCaption, 6, 0);
    grid->addWidget(wpmEdit, 6, 1);
    grid->addWidget(wpmAsSettingsBox, 6, 2);
    grid->addWidget(toneCaption, 7, 0);
    grid->addWidget(toneEdit, 7, 1);
    grid->addWidget(toneAsSettingsBox, 7, 2);
    grid->addWidget(keyDownCaption, 8, 0);
    grid->addWidget(keyDownEdit, 8, 1);
    grid->addWidget(debounceCaption, 9, 0);
    grid->addWidget(debounceEdit, 9, 1);
    if (serialPortBox != nullptr) {
        grid->addWidget(serialCaption, 10, 0);
        grid->addWidget(serialPortBox, 10, 1, 1, 2, Qt::AlignLeft);
        grid->addWidget(serialLinesBox, 11, 0, 1, 3);
    }
    grid->addItem(new QSpacerItem(0, 6), 12, 0);
    grid->addWidget(helpLabel, 13, 0, 1, 3);
    grid->addWidget(noteLabel, 14, 0, 1, 3);
    // Spare width goes to the last column and spare height to row 15, which holds nothing, so the
    // controls stay together at the top left.
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(15, 1);
    for (QWidget *edit :
         std::initializer_list<QWidget *>{wpmEdit, toneEdit, keyDownEdit, debounceEdit})
        edit->setMinimumWidth(64);

    // Each call puts its second control right after its first, so the pairs have to run as one
    // chain in the order of the rows. Hidden controls are passed over by Tab, which lets the
    // straight key's buttons and the paddles' box share the chain.
    setTabOrder(modeBox, assignButton);
    setTabOrder(assignButton, defaultButton);
    setTabOrder(defaultButton, swapBox);
    setTabOrder(swapBox, wpmEdit);
    setTabOrder(wpmEdit, wpmAsSettingsBox);
    setTabOrder(wpmAsSettingsBox, toneEdit);
    setTabOrder(toneEdit, toneAsSettingsBox);
    setTabOrder(toneAsSettingsBox, keyDownEdit);
    setTabOrder(keyDownEdit, debounceEdit);
    if (serialPortBox != nullptr) {
        setTabOrder(debounceEdit, serialPortBox);
        setTabOrder(serialPortBox, serialLinesBox);
        // Connected before the defaults go in, unlike the rest, yet setSettings() causes no
        // changed() through it: serialChanged() returns while m_loading is set.
        connect(serialPortBox, &QComboBox::currentTextChanged, this,
                platform::guarded(this, &KeyingSheet::serialChanged));
        connect(serialLinesBox, &QCheckBox::toggled, this,
                platform::guarded(this, &KeyingSheet::serialChanged));
    }

    // Gives the labels, the visible rows and the enabled states their first values too, since the
    // Qt controls start with none of these matched to a mode.
    setSettings(KeyingSettings());

    connect(modeBox, &QComboBox::currentIndexChanged, this,
            platform::guarded(this, &KeyingSheet::valueChanged));
    connect(swapBox, &QCheckBox::toggled, this,
            platform::guarded(this, &KeyingSheet::valueChanged));
    connect(wpmEdit, &QDoubleSpinBox::valueChanged, this,
            platform::guarded(this, &KeyingSheet::valueChanged));
    connect(toneEdit, &QSpinBox::valueChanged, this,
            platform::guarded(this, &KeyingSheet::valueChanged));
    connect(keyDownEdit, &QSpinBox::valueChanged, this,
            platform::guarded(this, &KeyingSheet::valueChanged));
    connect(debounceEdit, &QSpinBox::valueChanged, this,
            platform::guarded(this, &KeyingSheet::valueChanged));
    // The own value goes in by reference together with what the control shows at the moment of the
    // click, before showFollowed() has put another number there.
    connect(wpmAsSettingsBox, &QCheckBox::toggled, this,
            platform::guarded([this] { followedChanged(m_ownWpm, wpmEdit->value()); }));
    connect(toneAsSettingsBox, &QCheckBox::toggled, this,
            platform::guarded([this] { followedChanged(m_ownToneHz, toneEdit->value()); }));
    connect(assignButton, &QPushButton::clicked, this,
            platform::guarded(this, &KeyingSheet::startCapture));
    // A default KeyboardKey is the default key. showKey() disables the button whenever that key is
    // already set, so a click here is a real change.
    connect(defaultButton, &QPushButton::clicked, this, platform::guarded([this] {
                m_straightKey = KeyboardKey();
                showKey();
                emit changed();
            }));
    // What "как в настройках" shows follows the settings window's fields.
    for (QLineEdit *field : {m_fields.dotMs, m_fields.toneHz}) {
        // Either field may be missing. A change in one refreshes what is shown but emits no
        // changed(), as the learner's own values in this tab stay the same.
        if (field != nullptr)
            connect(field, &QLineEdit::textChanged, this,
                    platform::guarded(this, &KeyingSheet::showFollowed));
    }
}

// The controls hold the values, with three exceptions kept in members: the straight key, the
// serial port's settings and an own value whose control is showing the settings' number.
KeyingSettings KeyingSheet::settings() const
{
    KeyingSettings s;
    // The index is cast to the mode here and back in setSettings(), so an item put in the middle
    // of the list without the same change in KeyingMode would shift the modes after it.
    s.mode = KeyingMode(modeBox->currentIndex());
    s.straightKey = m_straightKey;
    s.swapPaddles = swapBox->isChecked();
    s.wpmAsSettings = wpmAsSettingsBox->isChecked();
    // While the speed is tied to the settings, the control shows their number; reading it here
    // would overwrite the learner's own speed at the next save.
    s.wpm = s.wpmAsSettings ? m_ownWpm : wpmEdit->value();
    s.toneAsSettings = toneAsSettingsBox->isChecked();
    // The own tone is a double only so that followedChanged() can serve both values; it is rounded
    // back to whole hertz.
    s.toneHz = int(std::lround(s.toneAsSettings ? m_ownToneHz : toneEdit->value()));
    s.maxKeyDownS = keyDownEdit->value();
    s.debounceMs = debounceEdit->value();
    // Taken from the members rather than the boxes, which may not exist; a port named in the
    // profile thus comes through a load and a save unchanged.
    s.serialPort = m_serialPort;
    s.serialKeyLine = m_serialKeyLine;
    return s;
}

// Puts a whole set of values in without emitting changed(). m_loading silences the handlers, which
// would otherwise report a mixture of old and new values after each setter; the three show methods
// then do once what the handlers left out.
void KeyingSheet::setSettings(const KeyingSettings &s)
{
    m_loading = true;
    modeBox->setCurrentIndex(int(s.mode));
    m_straightKey = s.straightKey;
    swapBox->setChecked(s.swapPaddles);
    // The own values are set apart from the controls, because showFollowed() below may replace
    // what the controls show.
    m_ownWpm = s.wpm;
    m_ownToneHz = s.toneHz;
    wpmAsSettingsBox->setChecked(s.wpmAsSettings);
    wpmEdit->setValue(s.wpm);
    toneAsSettingsBox->setChecked(s.toneAsSettings);
    toneEdit->setValue(s.toneHz);
    keyDownEdit->setValue(s.maxKeyDownS);
    debounceEdit->setValue(s.debounceMs);
    m_serialPort = s.serialPort;
    m_serialKeyLine = s.serialKeyLine;
    if (serialPortBox != nullptr) {
        // An empty name means no port and is shown as "нет"; serialChanged() turns it back.
        serialPortBox->setEditText(s.serialPort.isEmpty() ? NoPort : s.serialPort);
        serialLinesBox->setChecked(s.serialKeyLine == SerialLine::Dsr);
    }
    m_loading = false;
    showMode();
    showKey();
    showFollowed();
}

// The note has to be stored before setSettings(), whose showFollowed() writes it into noteLabel.
// It stays in m_loadNote until the next load, so later refreshes show it again.
void KeyingSheet::load(const platform::ProfileFile &ini)
{
    QStringList notes;
    const KeyingSettings loaded = KeyingSettings::load(ini, notes);
    m_loadNote = notes.join(QLatin1Char(' '));
    setSettings(loaded);
}

// Through settings() the learner's own speed and tone are what is stored, even while the tab shows
// the settings' ones.
void KeyingSheet::save(platform::ProfileFile &ini) const
{
    settings().save(ini);
}

// The common end of the learner's edits. The rows are brought up to date before changed() goes
// out, so its receivers find the tab already matching the new values.
void KeyingSheet::valueChanged()
{
    if (m_loading)
        return;
    showMode();
    emit changed();
}

// Runs at both turns of a "как в настройках" box. With an own speed of 15 and 20 in the settings,
// ticking stores the shown 15 and then shows 20; unticking stores the shown 20, and editing goes
// on from there.
void KeyingSheet::followedChanged(double &own, double shown)
{
    if (m_loading)
        return;
    // Untied from the settings, the own value goes on from the one shown; tied again, the one
    // the learner set is kept for later.
    own = shown;
    showFollowed();
    emit changed();
}

// Shows the rows of the straight key or those of the paddles, never both, and locks the speed and
// the tone while they follow the settings. It changes no value, so it may be called at any time,
// also during a load.
void KeyingSheet::showMode()
{
    const bool paddles = settings().usesPaddles();
    for (QWidget *straight :
         std::initializer_list<QWidget *>{keyCaption, keyNameLabel, assignButton, defaultButton})
        straight->setVisible(!paddles);
    for (QWidget *paddle : std::initializer_list<QWidget *>{paddlesLabel, swapBox})
        paddle->setVisible(paddles);
    const KeyingSettings s = settings();
    // Written even when the label is hidden, so the text is right as soon as a paddle mode shows
    // it; with the paddles swapped, the two names trade places.
    paddlesLabel->setText(QStringLiteral("Манипулятор: точки — %1, тире — %2")
                              .arg(keyName(s.dotPaddle()), keyName(s.dashPaddle())));
    // Which line is which has a meaning only once a port is named, so the box appears with the
    // name and goes with it.
    if (serialLinesBox != nullptr)
        serialLinesBox->setVisible(!m_serialPort.isEmpty());
    wpmEdit->setEnabled(!wpmAsSettingsBox->isChecked());
    toneEdit->setEnabled(!toneAsSettingsBox->isChecked());
}

// While a key is awaited, the label carries the prompt, or the reason why the last press was not
// taken; otherwise it carries the key in force.
void KeyingSheet::showKey()
{
    if (m_capturing) {
        keyNameLabel->setText(m_captureNote.isEmpty()
                                  ? QStringLiteral("нажмите клавишу… (Esc — отмена)")
                                  : m_captureNote);
    } else {
        keyNameLabel->setText(keyName(m_straightKey));
    }
    // Disabled while choosing as well as when there is nothing to reset.
    defaultButton->setEnabled(!m_capturing && m_straightKey != KeyboardKey());
}

// Puts the settings' speed and tone into the controls tied to them and rebuilds the note from
// scratch: first what the load adjusted, then the speed, then the tone. A control not tied, or
// tied to a field that is not there, keeps its number.
void KeyingSheet::showFollowed()
{
    // The setValue() calls below would otherwise come back through valueChanged() as the learner's
    // changes. The rollback restores the earlier state of the flag on leaving.
    const QScopedValueRollback quiet(m_loading, true);
    const KeyingSettings s = settings();
    QStringList notes;
    if (!m_loadNote.isEmpty())
        notes << m_loadNote;
    if (s.wpmAsSettings && m_fields.dotMs != nullptr) {
        std::optional<double> dotMs;
        // An empty optional compares as less than any number, so this one test turns away a text
        // that is no number as well as zero and negative lengths.
        if (const std::optional<std::int32_t> field = fieldNumber(m_fields.dotMs); field > 0)
            dotMs = *field;
        // dotMsFor() gives the dot the key will use, with or without a number from the field; the
        // speed shown is worked back from that dot and so agrees with what is heard.
        const double wpm = sound::wpmOfDot(s.dotMsFor(dotMs));
        wpmEdit->setValue(wpm);
        // Two cases are worth a note: no usable dot, and a dot the key does not take as it is. The
        // second is judged by the dot lengths, not by the speeds, which the control rounds to one
        // decimal.
        if (!dotMs)
            notes << QStringLiteral("Точка «%1» не число: ключ на своей скорости, %2 слов/мин.")
                         .arg(m_fields.dotMs->text(), wpmText(wpm));
        else if (s.dotMsFor(dotMs) != *dotMs)
            notes << QStringLiteral("Точка %1 мс — %2 слов/мин: ключ берёт %3 (от %4 до %5).")
                         .arg(*dotMs)
                         .arg(wpmText(sound::wpmOfDot(*dotMs)), wpmText(wpm),
                              wpmText(KeyingSettings::MinWpm), wpmText(KeyingSettings::MaxWpm));
    }
    if (s.toneAsSettings && m_fields.toneHz != nullptr) {
        const std::optional<std::int32_t> toneHz = fieldNumber(m_fields.toneHz);
        // The number of the field if the key can take it, another one if not; the notes below tell
        // the two apart by comparing it with the field.
        const int shown = s.toneHzFor(toneHz);
        toneEdit->setValue(shown);
        if (!toneHz)
            notes << QStringLiteral("Частота «%1» не число: тон ключа %2 Гц.")
                         .arg(m_fields.toneHz->text())
                         .arg(shown);
        else if (*toneHz != shown)
            notes << QStringLiteral("Частота %1 Гц: тон ключа %2 Гц (от %3 до %4).")
                         .arg(*toneHz)
                         .arg(shown)
                         .arg(KeyingSettings::MinToneHz)
                         .arg(KeyingSettings::MaxToneHz);
    }
    // Called here because a box just ticked or unticked has to lock or free its control.
    showMode();
    // With no notes this is an empty text, which clears what stood there before.
    noteLabel->setText(notes.join(QLatin1Char(' ')));
}

// Decided when the program is built, yet asked at run time, so the code for the boxes is compiled
// either way and only the use of QSerialPortInfo depends on the macro.
bool KeyingSheet::offersSerialPort()
{
#ifdef TIKTON_SERIAL_KEY
    return true;
#else
    return false;
#endif
}

// Serves both boxes and reads both each time. Spaces around a name are dropped, so " COM3 " is
// stored as "COM3", and "нет" is stored as an empty name. valueChanged() then shows or hides the
// lines box by the new name and emits changed().
void KeyingSheet::serialChanged()
{
    if (m_loading)
        return;
    const QString port = serialPortBox->currentText().trimmed();
    m_serialPort = port == NoPort ? QString() : port;
    m_serialKeyLine = serialLinesBox->isChecked() ? SerialLine::Dsr : SerialLine::Cts;
    valueChanged();
}

// The ports there are now, the name shown kept; at every show, as adapters come and go.
void KeyingSheet::listSerialPorts()
{
#ifdef TIKTON_SERIAL_KEY
    // Clearing and refilling the box changes its text. Without the flag, serialChanged() would
    // take that for the learner's choice and replace the stored port.
    const QScopedValueRollback quiet(m_loading, true);
    const QString shown = serialPortBox->currentText();
    serialPortBox->clear();
    serialPortBox->addItem(NoPort);
    for (const QSerialPortInfo &port : QSerialPortInfo::availablePorts())
        serialPortBox->addItem(port.portName());
    // Put back as text rather than by index, since the name may no longer be in the list: with the
    // adapter of "COM3" pulled out, the box still says "COM3".
    serialPortBox->setEditText(shown.isEmpty() ? NoPort : shown);
#endif
}

// A second call while waiting changes nothing. The old note is cleared first, so the label starts
// with the prompt and not with the last refusal.
void KeyingSheet::startCapture()
{
    if (m_capturing)
        return;
    m_capturing = true;
    m_captureNote.clear();
    // Every event of the program passes here first while the key is chosen.
    qApp->installEventFilter(this);
    showKey();
}

// The one way out of choosing, whether a key was taken or not; a call when nothing is being chosen
// does nothing, so hideEvent() needs no test. m_straightKey is left alone, which is why cancelling
// keeps the earlier key. Qt allows a filter to be removed from within its own eventFilter().
void KeyingSheet::stopCapture()
{
    if (!m_capturing)
        return;
    m_capturing = false;
    qApp->removeEventFilter(this);
    showKey();
}

// Returning true keeps the event from the object it was meant for. Keys and mouse presses are held
// back this way; painting, timers and the rest have to pass, or the program would stand still
// while waiting.
bool KeyingSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_capturing)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Taken: no shortcut of any window fires (Escape would close the training window).
        event->accept();
        return true;
    // Comes after the accepted ShortcutOverride of the same press, so this is where the key is
    // read.
    case QEvent::KeyPress:
        keyPressed(static_cast<const QKeyEvent *>(event));
        return true;
    case QEvent::KeyRelease:
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // The click itself is used up: pressing another button while choosing cancels the choice
        // but does not work that button.
        stopCapture();
        return true;
    case QEvent::WindowDeactivate:
        // Qt sends this event to the widgets inside a window too, so only the one to this sheet's
        // own window counts. It is passed on, as the window needs it as well.
        if (watched == window())
            stopCapture();
        return false;
    default:
        return false;
    }
}

void KeyingSheet::keyPressed(const QKeyEvent *event)
{
    // A key held down since before the choice began, such as the Enter that worked the button,
    // goes on repeating; only a fresh press counts.
    if (event->isAutoRepeat())
        return;
    const int key = event->key();
    if (key == Qt::Key_Escape) {
        stopCapture();
        return;
    }
    // The choice stays open: the note replaces the prompt and the next press is tried.
    if (key == 0 || key == Qt::Key_unknown) {
        m_captureNote = QStringLiteral("эту клавишу программа не различает: нажмите другую");
        showKey();
        return;
    }
    // Qt gives both Ctrl keys the same Qt::Key_Control, so the native code goes along to tell the
    // side.
    const KeyboardKey chosen{key, sideOfKey(key, event->nativeVirtualKey())};
    // Compared before the key is replaced, so pressing the key already set emits nothing. The new
    // key has to be in place before stopCapture(), whose showKey() writes its name.
    const bool change = chosen != m_straightKey;
    m_straightKey = chosen;
    stopCapture();
    if (change)
        emit changed();
}

void KeyingSheet::showEvent(QShowEvent *event)
{
    if (serialPortBox != nullptr)
        listSerialPorts();
    QWidget::showEvent(event);
}

void KeyingSheet::hideEvent(QHideEvent *event)
{
    // Left waiting, a hidden tab would go on swallowing the program's keys with no prompt in
    // sight.
    stopCapture();
    QWidget::hideEvent(event);
}

} // namespace training
