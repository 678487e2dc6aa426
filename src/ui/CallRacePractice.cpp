/*
 * Keys callsigns for a race through the main window's keyer and stores the finished rounds. The
 * menu item leads to open, which on first use builds the race window and hands it hooks; the
 * window then calls back for the next call, its sending and the storing of a round. A sending
 * overrides the form's dot for its duration, and the record is borrowed from the copy session.
 */
#include "ui/CallRacePractice.h"

#include "keying/SymvolTable.h"
#include "platform/Services.h"
#include "platform/StrToInt.h"
#include "platform/widgets/HandlerGuard.h"
#include "settings/Unit2.h"
#include "sound/Band.h"
#include "ui/CopySession.h"
#include "ui/RaceWindow.h"
#include "ui/Unit1.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>

#include <algorithm>
#include <cmath>
#include <string_view>

namespace {

// The keyer's dot for one sending; the one before comes back however the sending ends.
class SendingDot
{
public:
    // The old override is read before the new one is written, so sendings nested in each other
    // unwind in order.
    SendingDot(TForm1 &form, int dotMs) : m_form(form), m_kept(form.FDotOverride)
    {
        m_form.FDotOverride = dotMs;
    }
    ~SendingDot() { m_form.FDotOverride = m_kept; }
    SendingDot(const SendingDot &) = delete;
    SendingDot &operator=(const SendingDot &) = delete;

private:
    TForm1 &m_form;
    std::int32_t m_kept;
};

} // namespace

CallRacePractice::CallRacePractice(TForm1 *form, CopySession *copy)
    : QObject(form), m_form(form), m_copy(copy)
{
    setObjectName(QStringLiteral("CallRacePractice"));
    QMenu *menu = form->N2;
    item = new QAction(QStringLiteral("Позывные на скорость"), menu);
    item->setObjectName(QStringLiteral("RaceItem"));
    menu->addAction(item);
    connect(item, &QAction::triggered, this, platform::guarded(this, &CallRacePractice::open));
}

CallRacePractice::~CallRacePractice() = default;

void CallRacePractice::open()
{
    // The window and the draw are built once: opening again goes on with the same run of calls and
    // sets only the starting speed.
    if (!m_window) {
        m_calls = std::make_unique<training::material::CallDraw>(
            std::uint64_t(platform::services().clock->timeOfDayMs()));
        race::RaceHooks hooks;
        hooks.send = [this](const std::string &call, double wpm) { return send(call, wpm); };
        hooks.nextCall = [this] { return m_calls->next(); };
        hooks.clock = platform::services().clock;
        hooks.roundEnded = [this](const record::RaceRound &round) { return roundEnded(round); };
        hooks.band = [this] { return CopySession::conditionsOf(m_form->FBand); };
        m_window = std::make_unique<race::RaceWindow>(std::move(hooks), m_form);
    }
    // The settings' speed as the first call's, where it can be read.
    if (Form2 != nullptr) {
        const std::int32_t dot = platform::strToInt(Form2->Edit2->text());
        if (dot > 0)
            m_window->setStartWpm(1200.0 / dot);
    }
    m_window->open();
}

double CallRacePractice::send(const std::string &call, double wpm)
{
    // A dot lasts 1200 / wpm ms: 35 wpm gives 34.29, keyed as 34, and 200 wpm gives 6, raised to
    // the floor of 10.
    const int dot = std::clamp(int(std::lround(1200.0 / wpm)), 10, 32767);
    const SendingDot sendingDot(*m_form, dot);
    platform::Services &services = platform::services();
    // The whole call as one stream through the conditions.
    const sound::ScopedBand band(services.sound, m_form->FBand, m_form->BandSignalNow(),
                                 std::uint64_t(services.clock->timeOfDayMs()));
    for (const char c : call) {
        // Asked before each sign, so a cut lets the sign in progress finish.
        if (m_window && m_window->sendingCut())
            break;
        const char symvol = CharSymvol(c);
        if (symvol != 0)
            m_form->PlaySymvol_1(std::string_view(&symvol, 1));
    }
    return services.clock->nowMs() - m_form->ClosingGapMs();
}

std::vector<record::RaceRound> CallRacePractice::roundEnded(const record::RaceRound &round)
{
    // A record that can't be opened throws, so the caller gets no top list that lacks the round.
    record::Record *rec = m_copy->openRecord();
    if (rec == nullptr)
        throw record::Error("Журнал занятий недоступен: раунд не сохранён.");
    record::RaceRound stored = round;
    rec->addRaceRound(stored);
    return rec->raceTop(10);
}
