/*
 * Joins the sending window to the main form, the settings and the learner's record. open() makes
 * the window on first use and keeps it; the hooks for groups, text, settings and keys read the
 * form at each call, so they give what is set at that moment. A check comes back to finished(),
 * which turns the outcome into a session, hands it to the record and notes on the result window
 * when it was not stored at once. Serial contacts reach the window apart from the hooks.
 */
#include "ui/SendingPractice.h"

#include "keying/GroupLists.h"
#include "keying/SymvolTable.h"
#include "platform/Codec1251.h"
#include "platform/Services.h"
#include "platform/StrToInt.h"
#include "platform/widgets/HandlerGuard.h"
#include "settings/Unit2.h"
#include "sound/Rhythm.h"
#include "training/Draw.h"
#include "training/KeyingSettings.h"
#include "ui/CopySession.h"
#include "ui/OperatingDrills.h"
#include "ui/SendingResultWindow.h"
#include "ui/SendingWindow.h"
#ifdef TIKTON_SERIAL_KEY
#include "ui/SerialKey.h"
#endif
#include "ui/Unit1.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include <algorithm>

namespace {

sending::KeyBinding bindingOf(const training::KeyboardKey &key)
{
    return sending::KeyBinding{key.key, training::keysymOf(key)};
}

sending::KeyerMode keyerModeOf(training::KeyingMode mode)
{
    switch (mode) {
    case training::KeyingMode::IambicA:
        return sending::KeyerMode::IambicA;
    case training::KeyingMode::IambicB:
        return sending::KeyerMode::IambicB;
    case training::KeyingMode::Ultimatic:
        return sending::KeyerMode::Ultimatic;
    case training::KeyingMode::Straight:
        break;
    }
    return sending::KeyerMode::Straight;
}

QString keyerNameOf(sending::KeyerMode mode)
{
    switch (mode) {
    case sending::KeyerMode::IambicA:
        return QStringLiteral("iambic-a");
    case sending::KeyerMode::IambicB:
        return QStringLiteral("iambic-b");
    case sending::KeyerMode::Ultimatic:
        return QStringLiteral("ultimatic");
    case sending::KeyerMode::Straight:
        break;
    }
    return QStringLiteral("straight");
}

std::optional<double> numberIn(const QString &text)
{
    return sound::parseNumber(text.toStdString());
}

} // namespace

SendingPractice::SendingPractice(TForm1 *form, CopySession *copy)
    : QObject(form), m_form(form), m_copy(copy)
{
    setObjectName(QStringLiteral("SendingPractice"));
    QMenu *menu = form->N2;
    menu->addSeparator();
    item = new QAction(QStringLiteral("Передача на ключе…"), menu);
    item->setObjectName(QStringLiteral("SendingItem"));
    item->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    menu->addAction(item);
    connect(item, &QAction::triggered, this, platform::guarded(this, &SendingPractice::open));
}

// Stands here because the unique_ptr has to see the whole SendingWindow to delete it, and the
// header only declares that class.
SendingPractice::~SendingPractice() = default;

std::vector<std::string> SendingPractice::drawGroups() const
{
    TForm1 &form = *m_form;
    // A checked drill draws its whole set of groups itself, so the sign lists and the two number
    // fields below do not count then.
    if (form.FDrills->checked())
        return form.FDrills->drawNow().groups;
    // A hidden BitBtn4 is read as the Latin layout; the decoder's layout and the session's latin
    // flag use the same test, and the three have to agree.
    const bool latin = form.BitBtn4->isHidden();
    int list = latin ? glLatin : glCyrillic;
    // Digits come first and replace the list in either layout, while the mixed list still depends
    // on it.
    if (form.N10->isChecked())
        list = glDigits;
    else if (form.N12->isChecked())
        list = latin ? glMixedLatin : glMixedCyrillic;
    const training::GroupDraw draw(GroupLists.at(std::size_t(list)),
                                   Form2->TabSheet7->GroupOptions(),
                                   GroupExtras(std::size_t(list)));
    std::vector<std::string> groups;
    // Leaves before next() is asked for a sign from an empty draw; the caller gets no groups.
    if (draw.empty())
        return groups;
    // Numbers out of range are pulled to the nearest bound: 500 in Edit4 gives 200 groups, 0 gives
    // 1. The loops make at most 200 * 20 = 4000 draws.
    const int count = std::clamp(platform::strToInt(Form2->Edit4->text()), 1, 200);
    const int size = std::clamp(platform::strToInt(Form2->Edit5->text()), 1, 20);
    platform::Random &random = *platform::services().random;
    for (int g = 0; g < count; ++g) {
        std::string group;
        for (int s = 0; s < size; ++s)
            group += draw.next(random).Text;
        groups.push_back(group);
    }
    return groups;
}

void SendingPractice::open()
{
    if (!m_window) {
        sending::SendingHooks hooks;
        hooks.drawGroups = [this] { return drawGroups(); };
        hooks.editorText = [this] { return m_form->Memo1->text(); };
        hooks.keyingSettings = [this] {
            const training::KeyingSettings &keying = m_form->FKeying;
            sending::KeyingSettings settings;
            settings.keyer.mode = keyerModeOf(keying.mode);
            settings.keyer.dotMs = keying.dotMsFor(numberIn(Form2->Edit2->text()));
            settings.keyer.dashDots =
                sound::dashDotsOfRatio(Form2->ComboBox1->currentText().toStdString()).value_or(3);
            // The keyboard does not bounce; the decoder still takes the settings' debounce.
            settings.keyer.debounceMs = 0;
            // Taken from the keyer's dot, so that the decoder starts at the speed the keyer sends
            // at.
            settings.decoder.initialWpm = sound::wpmOfDot(settings.keyer.dotMs);
            settings.decoder.dashDots = settings.keyer.dashDots;
            settings.decoder.bounceMs = keying.debounceMs;
            settings.decoder.layout =
                m_form->BitBtn4->isHidden() ? sending::Layout::Latin : sending::Layout::Cyrillic;
            settings.tone.hz = keying.toneHzFor(numberIn(Form2->Edit1->text()));
            settings.tone.amplitude = double(m_form->TrackBar1->value()) / 100.0;
            settings.longestKeyDownMs = 1000.0 * keying.maxKeyDownS;
            return settings;
        };
        hooks.keyBindings = [this] {
            const training::KeyingSettings &keying = m_form->FKeying;
            sending::KeyBindings bindings;
            bindings.straight = {bindingOf(keying.straightKey)};
            bindings.dot = {bindingOf(keying.dotPaddle())};
            bindings.dash = {bindingOf(keying.dashPaddle())};
            return bindings;
        };
        hooks.player = platform::services().sound;
        hooks.nowMs = [] { return platform::services().clock->nowMs(); };
        hooks.playGroup = [this](const std::string &group) {
            // Each byte is a sign of its own, and the view is given the length 1 because a single
            // char has no terminator.
            for (const char sign : group)
                m_form->PlaySymvol_1(std::string_view(&sign, 1));
        };
        hooks.finished = [this](const sending::SendingOutcome &outcome) { finished(outcome); };
        m_window = std::make_unique<sending::SendingWindow>(std::move(hooks));
    }
    if (platform::SoundPlayer *player = platform::services().sound)
        player->prepare(44100);
    m_window->open();
    // Runs at each opening, so that a port changed in the settings since the last one is taken up.
    openSerialKey();
}

void SendingPractice::openSerialKey()
{
    // The port the window held before is closed first: it may be the one to open.
    m_window->setExternalKey(nullptr);
    const training::KeyingSettings &keying = m_form->FKeying;
    // An empty name means no serial key; the one held before is already gone by now.
    if (keying.serialPort.isEmpty())
        return;
#ifdef TIKTON_SERIAL_KEY
    sending::SendingWindow *window = m_window.get();
    auto key = std::make_unique<sending::SerialKey>(
        keying.serialKeyLine == training::SerialLine::Cts,
        [window](sending::Paddle paddle, bool down, double atMs) {
            window->externalContact(paddle, down, atMs);
        },
        [] { return platform::services().clock->nowMs(); });
    QString error;
    // On failure the new key dies with the return below and the window stays without an external
    // one; the note tells the learner.
    if (!key->open(keying.serialPort, &error)) {
        window->noteLabel->setText(
            QStringLiteral("Порт %1 не открылся: %2. Ключ — клавиатура и мышь.")
                .arg(keying.serialPort, error));
        return;
    }
    // keying is captured by value, as a copy of the settings, so the message names the port that
    // was opened even after the settings change. The window as context ends the connection with
    // it.
    connect(key.get(), &sending::SerialKey::lost, window, [window, keying](const QString &why) {
        window->noteLabel->setText(QStringLiteral("Порт %1 пропал (%2): ключ на нём отпущен.")
                                       .arg(keying.serialPort, why));
    });
    m_window->setExternalKey(std::move(key));
#else
    m_window->noteLabel->setText(
        QStringLiteral("Эта сборка без последовательных портов: ключ — клавиатура и мышь."));
#endif
}

void SendingPractice::finished(const sending::SendingOutcome &outcome)
{
    TForm1 &form = *m_form;
    record::SendingSession session;
    session.started = outcome.started;
    const std::optional<training::material::Kind> drill = form.FDrills->checked();
    // The first that holds wins: with the editor as source the session is "text" even if a drill
    // or N10 is checked.
    session.source = m_window->editorSource->isChecked() ? QStringLiteral("text")
                     : drill ? QString::fromLatin1(training::material::kindName(*drill))
                     : form.N10->isChecked() ? QStringLiteral("digits")
                     : form.N12->isChecked() ? QStringLiteral("mixed")
                                             : QStringLiteral("letters");
    // Calls are written in Latin letters whatever the layout.
    session.latin = form.BitBtn4->isHidden() || drill == training::material::Kind::Calls;
    session.keyer = keyerNameOf(outcome.mode);
    session.wpmSet = outcome.setWpm;
    session.wpmKeyed = outcome.sentWpm;
    QStringList target;
    for (const std::string &group : outcome.target)
        target << platform::fromWindows1251(group);
    session.target = target.join(QLatin1Char(' '));
    session.decoded = platform::fromWindows1251(outcome.shownText).trimmed();
    session.signsSent = outcome.alignment.sent;
    session.signsRight = outcome.alignment.right;
    session.durationMs = std::int64_t(outcome.durationMs);
    session.echo = outcome.echo;
    // The aligned places in the copy's order; each decoded sign in it is the next of the
    // copy's signs (in the echo drill, of the first tries), with its timing.
    const std::vector<sending::DecodedSign> &read = outcome.copied;
    // Runs on across the groups and moves only at a place with a decoded sign. Target AB read as
    // B: A's place stays without timing and next stays 0, then B takes read[0].
    std::size_t next = 0;
    for (const training::AlignedGroup &group : outcome.alignment.groups) {
        for (const training::AlignedSign &sign : group.signs) {
            record::SendingPlace place;
            if (sign.sent != 0)
                place.target = QString::fromUcs4(&sign.sent, 1);
            place.correct = sign.mark == training::Mark::Right;
            // A group with no place in the target has a negative sentIndex and is numbered by its
            // place in the copy.
            place.group = group.sentIndex >= 0 ? group.sentIndex : group.copiedIndex;
            if (sign.copied != 0 && next < read.size()) {
                const sending::DecodedSign &decoded = read[next++];
                place.decoded = platform::fromWindows1251(decoded.text());
                place.elementsMs = decoded.elementsMs;
                // The gap before the sign comes first, raised to 0 if negative, then the sign's
                // own gaps, so a sign with two of those gets three entries.
                place.gapsMs.push_back(std::max(0.0, decoded.gapBeforeMs));
                place.gapsMs.insert(place.gapsMs.end(), decoded.gapsMs.begin(),
                                    decoded.gapsMs.end());
            }
            session.places.push_back(std::move(place));
        }
    }
    QString note;
    if (record::Record *rec = m_copy->openRecord()) {
        try {
            // 0 means that the record is busy and the session waits to be stored; a record::Error
            // becomes the note's text and does not leave this method.
            if (rec->addSendingSession(session) == 0)
                note = QStringLiteral("Запись занятий сейчас занята: занятие сохранится, когда "
                                      "она освободится.");
        } catch (const record::Error &error) {
            note = QString::fromStdString(error.what());
        }
    } else {
        note = QStringLiteral("Записи занятий нет: занятие не сохранено.");
    }
    // showOutcome() clears the note, so the outcome has to be in the result window before this
    // call.
    if (sending::SendingResultWindow *result = m_window->resultWindow())
        result->setRecordNote(note);
    // Moved out last, after the record has read the session; it is kept whether it was stored, put
    // off or refused with a record::Error.
    m_last = std::move(session);
}
