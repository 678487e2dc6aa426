#include "sending/PaddleKeyer.h"

#include <algorithm>
#include <limits>

namespace sending {

namespace {

constexpr double Never = std::numeric_limits<double>::infinity();

Paddle opposite(Paddle paddle)
{
    return paddle == Paddle::Dot ? Paddle::Dash : Paddle::Dot;
}

} // namespace

PaddleKeyer::PaddleKeyer(const KeyerSettings &settings)
{
    setSettings(settings);
}

void PaddleKeyer::setSettings(const KeyerSettings &settings)
{
    m_settings = settings;
    for (Debouncer &contact : m_contacts)
        contact.setHoldMs(settings.debounceMs);
}

double PaddleKeyer::latest(double atMs)
{
    m_latestMs = std::max(m_latestMs, atMs);
    return m_latestMs;
}

void PaddleKeyer::setPaddle(Paddle paddle, bool down, double atMs)
{
    atMs = latest(atMs);
    settleContacts(atMs);
    runTo(atMs);
    m_contacts[index(paddle)].report(atMs, down);
    // With no debounce time the change is confirmed at once.
    settleContacts(atMs);
    runTo(atMs);
}

std::vector<KeyChange> PaddleKeyer::advance(double nowMs)
{
    nowMs = latest(nowMs);
    settleContacts(nowMs);
    runTo(nowMs);
    std::vector<KeyChange> due;
    due.swap(m_due);
    return due;
}

std::optional<double> PaddleKeyer::nextDueMs() const
{
    // A step of its own after a contact change that waits can only come once that is settled.
    double waitingSince = Never, settles = Never;
    for (const Debouncer &contact : m_contacts) {
        if (const std::optional<double> since = contact.waitingSinceMs()) {
            waitingSince = std::min(waitingSince, *since);
            settles = std::min(settles, *contact.settlesAtMs());
        }
    }
    const double ownStep = m_phase == Phase::Idle ? Never : m_endMs;
    const double due = ownStep <= waitingSince ? std::min(ownStep, settles) : settles;
    if (due == Never)
        return std::nullopt;
    return due;
}

void PaddleKeyer::settleContacts(double nowMs)
{
    for (Paddle paddle : {Paddle::Dot, Paddle::Dash}) {
        const std::optional<KeyChange> change = m_contacts[index(paddle)].settle(nowMs);
        if (!change)
            continue;
        const ContactChange confirmed{change->atMs, paddle, change->down};
        // Both contacts may confirm at once; they are acted on in the order they changed.
        const auto later =
            std::find_if(m_confirmed.begin(), m_confirmed.end(),
                         [&](const ContactChange &other) { return other.atMs > confirmed.atMs; });
        m_confirmed.insert(later, confirmed);
    }
}

void PaddleKeyer::runTo(double nowMs)
{
    // Nothing past a contact change that waits for confirmation is certain yet. At the same
    // moment the keyer's own step comes before a contact change.
    double limit = nowMs;
    for (const Debouncer &contact : m_contacts) {
        if (const std::optional<double> since = contact.waitingSinceMs())
            limit = std::min(limit, *since);
    }
    for (;;) {
        const double ownStep = m_phase == Phase::Idle ? Never : m_endMs;
        const double contactStep = m_confirmed.empty() ? Never : m_confirmed.front().atMs;
        if (ownStep <= contactStep && ownStep <= limit) {
            if (m_phase == Phase::Element)
                elementEnds();
            else
                gapEnds();
        } else if (contactStep <= limit) {
            const ContactChange change = m_confirmed.front();
            m_confirmed.pop_front();
            apply(change);
        } else {
            return;
        }
    }
}

void PaddleKeyer::apply(const ContactChange &change)
{
    const std::size_t i = index(change.paddle);
    if (m_down[i] == change.down)
        return;
    m_down[i] = change.down;
    if (m_settings.mode == KeyerMode::Straight) {
        keyTo(m_down[0] || m_down[1], change.atMs);
        return;
    }
    if (!change.down)
        return;
    m_lastPressed = change.paddle;
    if (m_phase == Phase::Idle)
        startElement(change.paddle, change.atMs);
    else if (change.paddle != m_element)
        m_memory[i] = true;
}

void PaddleKeyer::elementEnds()
{
    keyTo(false, m_endMs);
    m_phase = Phase::Gap;
    m_endMs += m_settings.dotMs;
}

void PaddleKeyer::gapEnds()
{
    const std::optional<Paddle> next = nextElement(m_element);
    if (next)
        startElement(*next, m_endMs);
    else
        m_phase = Phase::Idle;
}

void PaddleKeyer::startElement(Paddle kind, double atMs)
{
    keyTo(true, atMs);
    m_element = kind;
    m_phase = Phase::Element;
    m_endMs = atMs + lengthOf(kind);
    const Paddle other = opposite(kind);
    m_memory[index(kind)] = false;
    m_memory[index(other)] = m_settings.mode == KeyerMode::IambicB && isDown(other);
}

std::optional<Paddle> PaddleKeyer::nextElement(Paddle previous) const
{
    const Paddle other = opposite(previous);
    if (m_memory[index(other)])
        return other;
    if (m_settings.mode == KeyerMode::Ultimatic) {
        if (isDown(previous) && isDown(other))
            return m_lastPressed;
        if (isDown(previous))
            return previous;
        if (isDown(other))
            return other;
        return std::nullopt;
    }
    if (isDown(other))
        return other;
    if (isDown(previous))
        return previous;
    return std::nullopt;
}

double PaddleKeyer::lengthOf(Paddle kind) const
{
    return kind == Paddle::Dot ? m_settings.dotMs : m_settings.dotMs * m_settings.dashDots;
}

void PaddleKeyer::keyTo(bool down, double atMs)
{
    if (m_keyDown == down)
        return;
    m_keyDown = down;
    m_due.push_back(KeyChange{atMs, down});
}

} // namespace sending
