#include "sending/KeyingSession.h"

#include <algorithm>

namespace sending {

KeyingSession::KeyingSession(platform::SoundPlayer *player, const KeyingSettings &settings)
    : m_player(player), m_settings(settings), m_keyer(settings.keyer), m_decoder(settings.decoder)
{}

KeyingSession::~KeyingSession()
{
    sound(false);
}

void KeyingSession::contact(Paddle paddle, bool down, double atMs)
{
    m_keyer.setPaddle(paddle, down, atMs);
}

void KeyingSession::releaseAll(double atMs)
{
    // The contacts as last reported: a press still within its debounce time is let go too, or
    // it would settle later as a key down.
    for (const Paddle paddle : {Paddle::Dot, Paddle::Dash})
        if (m_keyer.contactDown(paddle))
            contact(paddle, false, atMs);
    sound(false);
}

std::vector<Decoded> KeyingSession::advance(double nowMs)
{
    for (const KeyChange &change : m_keyer.advance(nowMs)) {
        m_keyed.push_back(change);
        m_decoder.key(change.down, change.atMs);
        if (change.down)
            m_stuck = false;
        // A key held past the longest key-down stays silent until it comes up.
        if (!change.down || change.atMs > nowMs - m_settings.longestKeyDownMs)
            sound(change.down);
    }
    if (m_sounding && !m_keyed.empty() && m_keyed.back().down &&
        nowMs - m_keyed.back().atMs >= m_settings.longestKeyDownMs) {
        sound(false);
        m_stuck = true;
    }
    return m_decoder.advance(nowMs);
}

std::optional<double> KeyingSession::nextDueMs() const
{
    std::optional<double> due = m_keyer.nextDueMs();
    if (m_sounding && !m_keyed.empty() && m_keyed.back().down) {
        const double stuckAt = m_keyed.back().atMs + m_settings.longestKeyDownMs;
        due = due ? std::min(*due, stuckAt) : stuckAt;
    }
    return due;
}

bool KeyingSession::atRest() const
{
    return !m_keyer.contactDown(Paddle::Dot) && !m_keyer.contactDown(Paddle::Dash) &&
           !nextDueMs() && !m_decoder.pending();
}

void KeyingSession::sound(bool down)
{
    if (down == m_sounding)
        return;
    m_sounding = down;
    if (m_player == nullptr)
        return;
    if (down)
        m_player->keyDown(m_settings.tone);
    else
        m_player->keyUp();
}

} // namespace sending
