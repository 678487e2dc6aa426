// A stretch of keying on a virtual clock: the sidetone follows the key at once, a key held too
// long falls silent and says so, letting go of everything stops the tone, and the decoded signs
// come out as the key rests.

#include "platform/testing/Doubles.h"
#include "sending/KeyingSession.h"

#include <QTest>

using sending::KeyingSession;
using sending::Paddle;

namespace {

sending::KeyingSettings Straight()
{
    sending::KeyingSettings settings;
    settings.keyer.mode = sending::KeyerMode::Straight;
    settings.keyer.dotMs = 60;
    settings.keyer.debounceMs = 0;
    settings.decoder.initialWpm = 20;
    settings.tone = platform::KeyTone{44100, 700, 0.5, 8.5};
    settings.longestKeyDownMs = 10000;
    return settings;
}

// The key tone's changes as (down, at) pairs.
std::vector<std::pair<bool, double>>
ToneChanges(const platform::testing::RecordingSoundPlayer &sound)
{
    std::vector<std::pair<bool, double>> changes;
    for (const auto &change : sound.m_keyChanges)
        changes.emplace_back(change.down, change.atMs);
    return changes;
}

} // namespace

class KeyingSessionTests : public QObject
{
    Q_OBJECT
private slots:
    // A straight key's tone starts and stops with the contact, on the call that reports it;
    // the signs are read while the key rests.
    void straightKeySoundsAndDecodes()
    {
        platform::testing::TestServices services;
        KeyingSession session(&services.sound, Straight());
        std::string text;
        // "А" (.-) then "Н" (-.): elements of 60 and 180 ms, gaps of a dot, a sign gap between.
        const std::vector<std::pair<double, double>> keyings{
            {0, 60}, {120, 300}, {480, 660}, {720, 780}};
        for (const auto &[down, up] : keyings) {
            services.clock.advance(down - services.clock.nowMs());
            session.contact(Paddle::Dot, true, down);
            for (const auto &d : session.advance(down))
                text += d.wordSpace ? std::string(" ") : d.sign.text();
            QVERIFY(!services.sound.m_keyChanges.empty() &&
                    services.sound.m_keyChanges.back().down);
            QCOMPARE(services.sound.m_keyChanges.back().atMs, down);
            services.clock.advance(up - down);
            session.contact(Paddle::Dot, false, up);
            for (const auto &d : session.advance(up))
                text += d.wordSpace ? std::string(" ") : d.sign.text();
            QVERIFY(!services.sound.m_keyChanges.back().down);
        }
        services.clock.advance(1000);
        for (const auto &d : session.advance(services.clock.nowMs()))
            text += d.wordSpace ? std::string(" ") : d.sign.text();
        QCOMPARE(QByteArray::fromStdString(text), QByteArray("\xC0\xCD "));
        QCOMPARE(services.sound.m_keyChanges.size(), std::size_t{8});
        QCOMPARE(services.sound.m_keyChanges.front().tone.hz, 700.0);
        QCOMPARE(session.keyed().size(), std::size_t{8});
        QVERIFY(session.wpm() > 15 && session.wpm() < 25);
    }

    // Held past the longest key-down the tone stops, once, and the session says so until the
    // next key down, which sounds again.
    void keyHeldTooLongFallsSilent()
    {
        platform::testing::TestServices services;
        KeyingSession session(&services.sound, Straight());
        session.contact(Paddle::Dot, true, 0);
        session.advance(0);
        QCOMPARE(session.nextDueMs().value_or(-1), 10000.0);
        services.clock.advance(9999);
        session.advance(9999);
        QVERIFY(!session.stuck());
        services.clock.advance(1);
        session.advance(10000);
        QVERIFY(session.stuck());
        services.clock.advance(5000);
        session.contact(Paddle::Dot, false, 15000);
        session.advance(15000);
        QVERIFY(session.stuck());
        services.clock.advance(1000);
        session.contact(Paddle::Dot, true, 16000);
        session.advance(16000);
        QVERIFY(!session.stuck());
        const std::vector<std::pair<bool, double>> expected{
            {true, 0}, {false, 10000}, {true, 16000}};
        QCOMPARE(ToneChanges(services.sound), expected);
    }

    // A window that loses the keyboard lets go of both paddles: the tone stops at once and the
    // keyer sends nothing more; so does the end of the session.
    void lettingGoStopsTheTone()
    {
        platform::testing::TestServices services;
        sending::KeyingSettings settings = Straight();
        settings.keyer.mode = sending::KeyerMode::IambicB;
        {
            KeyingSession session(&services.sound, settings);
            session.contact(Paddle::Dot, true, 0);
            session.contact(Paddle::Dash, true, 10);
            session.advance(10);
            QCOMPARE(ToneChanges(services.sound).size(), std::size_t{1});
            services.clock.advance(30);
            session.releaseAll(30);
            QCOMPARE(ToneChanges(services.sound).back(), std::make_pair(false, 30.0));
            // The element that had begun ends on the keyer's time; the tone stays off.
            services.clock.advance(2000);
            session.advance(2000);
            QVERIFY(!services.sound.m_keyChanges.back().down);
            session.contact(Paddle::Dash, true, 2000);
            session.advance(2000);
            QVERIFY(services.sound.m_keyChanges.back().down);
        }
        QVERIFY(!services.sound.m_keyChanges.back().down);
    }

    // A press that has not stood for the debounce time yet is let go as well: it never
    // becomes a key down, and no tone sounds.
    void lettingGoWithinTheDebounceTime()
    {
        platform::testing::TestServices services;
        sending::KeyingSettings settings = Straight();
        settings.keyer.debounceMs = 5;
        KeyingSession session(&services.sound, settings);
        session.contact(Paddle::Dot, true, 0);
        session.advance(2);
        services.clock.advance(2);
        session.releaseAll(2);
        services.clock.advance(1000);
        session.advance(1000);
        QVERIFY(services.sound.m_keyChanges.empty());
        QVERIFY(session.keyed().empty());
        QVERIFY(!session.nextDueMs());
    }
};

QObject *newKeyingSessionTests()
{
    return new KeyingSessionTests;
}

#include "KeyingSessionTests.moc"
