// The sending window on the virtual clock with the recording player: key and mouse events with
// the X server's times in, the sidetone's changes and the decoded text out; the check's outcome,
// the echo drill, and the result window on a fixture.

#include "SendingTests.h"
#include "WindowTestRun.h"

#include "platform/testing/Doubles.h"
#include "sending/SyntheticKeying.h"
#include "ui/SendingResultWindow.h"
#include "ui/SendingWindow.h"
#ifdef TIKTON_SERIAL_KEY
#include "ui/SerialKey.h"
#endif

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTest>
#include <QTextBrowser>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <random>

using sending::KeyBindings;
using sending::KeyerMode;
using sending::SendingOutcome;
using sending::SendingWindow;

namespace {

using Tones = QList<QPair<bool, double>>;

// The X server's clock stands far from the window's: only their difference is known.
constexpr std::uint64_t StampBase = 7000000;

sending::KeyingSettings SettingsFor(KeyerMode mode)
{
    sending::KeyingSettings settings;
    settings.keyer.mode = mode;
    settings.keyer.dotMs = 60;
    settings.keyer.dashDots = 3;
    settings.keyer.debounceMs = 1;
    settings.decoder.initialWpm = 20;
    settings.tone = platform::KeyTone{44100, 650, 0.5, 5};
    return settings;
}

// A key's event as xcb delivers it: the server's time, and for Ctrl the X keysym of its side.
void SendKey(QWidget *to, bool press, int key, const QString &text, std::uint32_t nativeKey,
             double stampMs, bool autoRepeat = false)
{
    const auto modifiers =
        key == Qt::Key_Control && press ? Qt::ControlModifier : Qt::KeyboardModifiers();
    const std::uint32_t scanCode = nativeKey == KeyBindings::RightControl ? 105 : 37;
    QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, key, modifiers, scanCode,
                    nativeKey, 0, text, autoRepeat);
    event.setTimestamp(StampBase + std::uint64_t(stampMs));
    QApplication::sendEvent(to, &event);
}

void SendCtrl(QWidget *to, bool press, std::uint32_t side, double stampMs, bool autoRepeat = false)
{
    SendKey(to, press, Qt::Key_Control, QString(), side, stampMs, autoRepeat);
}

void SendButton(QWidget *to, bool press, Qt::MouseButton button, double stampMs)
{
    const QPointF at(to->width() / 2.0, to->height() / 2.0);
    QMouseEvent event(press ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease, at,
                      to->mapToGlobal(at), button, press ? button : Qt::NoButton, Qt::NoModifier);
    event.setTimestamp(StampBase + std::uint64_t(stampMs));
    QApplication::sendEvent(to, &event);
}

// A sending window on the test doubles, its hooks answered from the fields.
class Fixture
{
public:
    explicit Fixture(KeyerMode mode = KeyerMode::Straight) : settings(SettingsFor(mode))
    {
        sending::SendingHooks hooks;
        hooks.drawGroups = [this] { return groups; };
        hooks.editorText = [this] { return editor; };
        hooks.keyingSettings = [this] { return settings; };
        hooks.keyBindings = [this] { return keys; };
        hooks.player = &services.sound;
        hooks.nowMs = [this] { return services.clock.nowMs(); };
        hooks.wallClock = [this] { return wallBase.addMSecs(qint64(services.clock.nowMs())); };
        hooks.playGroup = [this](const std::string &group) { played.push_back(group); };
        hooks.finished = [this](const SendingOutcome &outcome) { outcomes.push_back(outcome); };
        window = std::make_unique<SendingWindow>(std::move(hooks));
    }

    QWidget *area() const { return window->keyingArea; }

    // An input event delivered at receiptMs of the clock.
    void at(double receiptMs, std::function<void()> deliver)
    {
        m_due.emplace(receiptMs, std::move(deliver));
    }
    void ctrlAt(double receiptMs, bool press, double stampMs,
                std::uint32_t side = KeyBindings::LeftControl)
    {
        at(receiptMs, [this, press, stampMs, side] { SendCtrl(area(), press, side, stampMs); });
    }
    // Runs the clock to ms a millisecond at a time, as the timer does: each step delivers the
    // events due by then, advances the window and runs what it queued.
    void runTo(double ms)
    {
        while (services.clock.nowMs() < ms) {
            services.clock.advance(1);
            while (!m_due.empty() && m_due.begin()->first <= services.clock.nowMs()) {
                const std::function<void()> deliver = m_due.begin()->second;
                m_due.erase(m_due.begin());
                deliver();
            }
            window->advance();
            QCoreApplication::sendPostedEvents();
        }
    }
    void pressReturn() { SendKey(area(), true, Qt::Key_Return, QStringLiteral("\r"), 0, 0); }

    Tones tones() const
    {
        Tones changes;
        for (const auto &change : services.sound.m_keyChanges)
            changes << qMakePair(change.down, change.atMs);
        return changes;
    }
    QString decoded() const { return window->decodedView->toPlainText(); }

    platform::testing::TestServices services;
    sending::KeyingSettings settings;
    KeyBindings keys;
    std::vector<std::string> groups{"\xC0\xCD"}; // АН
    std::string editor;
    QDateTime wallBase{QDate(2026, 12, 24), QTime(10, 0), Qt::UTC};
    std::vector<std::string> played;
    std::vector<SendingOutcome> outcomes;
    std::unique_ptr<SendingWindow> window;

private:
    std::multimap<double, std::function<void()>> m_due;
};

// АН keyed exactly at 20 WPM from 100 ms: (stamp, down).
const QList<QPair<double, bool>> ExactAN{{100, true}, {160, false}, {220, true}, {400, false},
                                         {580, true}, {760, false}, {820, true}, {880, false}};

} // namespace

void SendingWindowTests::straightKeyWordWithJitter()
{
    Fixture f;
    f.window->start();
    sending::SyntheticOptions options;
    options.wpm = 20;
    options.jitterDots = 0.08;
    options.seed = 3;
    options.startMs = 100;
    const sending::Keying keying = sending::syntheticKeying("\xCF\xC0\xD0\xC8\xC6", options);
    // Each change as the server stamps it (whole ms), delivered up to 15 ms late but the first.
    std::mt19937 random(5);
    std::uniform_int_distribution<int> lateness(0, 15);
    Tones expected;
    QList<double> stamps;
    double receipt = 0;
    for (std::size_t i = 0; i < keying.changes.size(); ++i) {
        const double stamp = std::round(keying.changes[i].atMs);
        receipt = std::max(receipt, stamp + (i == 0 ? 0 : lateness(random)));
        f.ctrlAt(receipt, keying.changes[i].down, stamp);
        // The tone follows the key once its contact has stood for the debounce time.
        expected << qMakePair(keying.changes[i].down, std::max(receipt, stamp + 1));
        stamps << stamp;
    }
    f.runTo(receipt + 1500);
    QCOMPARE(f.decoded(), QStringLiteral("ПАРИЖ "));
    QCOMPARE(f.tones(), expected);
    QCOMPARE(f.services.sound.m_keyChanges.front().tone.hz, 650.0);

    // The check keeps the key's changes at their own times, however late they came.
    f.pressReturn();
    QCOMPARE(f.outcomes.size(), std::size_t{1});
    QList<double> keyed;
    for (const sending::KeyChange &change : f.outcomes.front().keyed)
        keyed << change.atMs;
    QCOMPARE(keyed, stamps);
}

void SendingWindowTests::lateEventKeepsItsOwnTime()
{
    Fixture f;
    f.window->start();
    f.ctrlAt(1000, true, 1000);
    // Released at 1060 by the server's clock, delivered 40 ms later.
    f.ctrlAt(1100, false, 1060);
    f.runTo(1800);
    f.pressReturn();
    QCOMPARE(f.tones(), (Tones{{true, 1001}, {false, 1100}}));
    QCOMPARE(f.outcomes.size(), std::size_t{1});
    const SendingOutcome &outcome = f.outcomes.front();
    QCOMPARE(outcome.keyed, (std::vector<sending::KeyChange>{{1000, true}, {1060, false}}));
    QCOMPARE(outcome.decoded.front().sign.elementsMs, std::vector<double>{60});
    QCOMPARE(outcome.shownText, std::string("\xC5 ")); // Е
}

void SendingWindowTests::paddlesOnLeftAndRightCtrl_data()
{
    QTest::addColumn<KeyerMode>("mode");
    QTest::addColumn<QString>("decoded");
    QTest::addColumn<Tones>("tones");
    // The dot paddle (left Ctrl) at 100, the dash paddle (right Ctrl) at 130, both let go at 300
    // while the dash sounds.
    const Tones dotDash{{true, 101}, {false, 160}, {true, 220}, {false, 400}};
    QTest::newRow("iambic A: the dash ends the squeeze")
        << KeyerMode::IambicA << QStringLiteral("А ") << dotDash;
    QTest::newRow("iambic B: a dot more after the squeeze")
        << KeyerMode::IambicB << QStringLiteral("Р ")
        << (dotDash + Tones{{true, 460}, {false, 520}});
}

void SendingWindowTests::paddlesOnLeftAndRightCtrl()
{
    QFETCH(KeyerMode, mode);
    QFETCH(QString, decoded);
    QFETCH(Tones, tones);
    Fixture f(mode);
    f.window->start();
    f.ctrlAt(100, true, 100, KeyBindings::LeftControl);
    f.ctrlAt(130, true, 130, KeyBindings::RightControl);
    f.ctrlAt(300, false, 300, KeyBindings::LeftControl);
    f.ctrlAt(300, false, 300, KeyBindings::RightControl);
    f.runTo(1500);
    QCOMPARE(f.tones(), tones);
    QCOMPARE(f.decoded(), decoded);
    // A Ctrl whose side the platform did not say is no paddle.
    SendCtrl(f.area(), true, 0, 1500);
    f.runTo(1700);
    QCOMPARE(f.tones(), tones);
}

void SendingWindowTests::autorepeatIsIgnored()
{
    Fixture f;
    f.window->start();
    f.ctrlAt(100, true, 100);
    // A held key repeats as pairs of a release and a press, both marked.
    for (double at : {600.0, 633.0, 666.0}) {
        f.at(at, [&f, at] {
            SendCtrl(f.area(), false, KeyBindings::LeftControl, at, true);
            SendCtrl(f.area(), true, KeyBindings::LeftControl, at, true);
        });
    }
    f.ctrlAt(900, false, 900);
    f.runTo(700);
    QVERIFY(f.window->keyingArea->keyDown());
    f.runTo(2000);
    QVERIFY(!f.window->keyingArea->keyDown());
    QCOMPARE(f.tones(), (Tones{{true, 101}, {false, 901}}));
}

void SendingWindowTests::stuckKeyFallsSilentAndSaysSo()
{
    Fixture f;
    f.settings.longestKeyDownMs = 2000;
    f.window->start();
    const QString status = f.window->statusLabel->text();
    QCOMPARE(status, QStringLiteral("Прямой ключ · задано 20 слов/мин · передано —"));
    f.ctrlAt(100, true, 100);
    f.runTo(2099);
    QCOMPARE(f.window->statusLabel->text(), status);
    f.runTo(2100);
    QCOMPARE(f.tones(), (Tones{{true, 101}, {false, 2100}}));
    QCOMPARE(f.window->statusLabel->text(),
             QStringLiteral("Ключ нажат слишком долго — тон выключен"));
    QVERIFY(!f.window->keyingArea->keyDown());
    // Let go and pressed again, the key sounds and the status is back.
    f.ctrlAt(3000, false, 3000);
    f.ctrlAt(3500, true, 3500);
    f.ctrlAt(3560, false, 3560);
    f.runTo(3600);
    QCOMPARE(f.tones(), (Tones{{true, 101}, {false, 2100}, {true, 3501}, {false, 3561}}));
    QVERIFY(f.window->statusLabel->text().startsWith(QStringLiteral("Прямой ключ · ")));
}

void SendingWindowTests::keysNeverReachAField_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("bound");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("toneChanges");
    QTest::addColumn<QString>("note");
    QTest::newRow("a keying key is the window's: the field gets nothing")
        << int(Qt::Key_K) << QStringLiteral("k") << QList<int>{Qt::Key_K} << QString() << 2
        << QString();
    QTest::newRow("any other key reaches the field")
        << int(Qt::Key_L) << QStringLiteral("l") << QList<int>{Qt::Key_K} << QStringLiteral("l")
        << 0 << QString();
    QTest::newRow("Return never keys, even when bound: it checks")
        << int(Qt::Key_Return) << QStringLiteral("\r") << QList<int>{Qt::Key_K, Qt::Key_Return}
        << QString() << 0 << QStringLiteral("Ничего не передано: проверять нечего.");
}

void SendingWindowTests::keysNeverReachAField()
{
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(QList<int>, bound);
    QFETCH(QString, typed);
    QFETCH(int, toneChanges);
    QFETCH(QString, note);
    Fixture f;
    f.keys.straight.clear();
    for (int k : bound)
        f.keys.straight.push_back({k, 0});
    f.window->start();
    // A field that would type what reaches it.
    QPlainTextEdit *field = f.window->decodedView;
    field->setReadOnly(false);
    f.at(100, [&] { SendKey(field, true, key, text, 0, 100); });
    f.at(200, [&] { SendKey(field, false, key, text, 0, 200); });
    f.runTo(300);
    QCOMPARE(field->toPlainText(), typed);
    QCOMPARE(f.tones().size(), toneChanges);
    QCOMPARE(f.window->noteLabel->text(), note);
}

void SendingWindowTests::losingTheKeyboardLetsGo_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("another window is activated") << QStringLiteral("activate");
    QTest::newRow("the window is hidden") << QStringLiteral("hide");
    QTest::newRow("a popup takes the focus") << QStringLiteral("popup");
}

void SendingWindowTests::losingTheKeyboardLetsGo()
{
    QFETCH(QString, how);
    Fixture f;
    f.window->open();
    QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
    QVERIFY(f.window->keying());
    QWidget other;
    f.ctrlAt(100, true, 100);
    f.runTo(300);
    if (how == QStringLiteral("activate")) {
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
    } else if (how == QStringLiteral("hide")) {
        f.window->hide();
    } else {
        QFocusEvent out(QEvent::FocusOut, Qt::PopupFocusReason);
        QApplication::sendEvent(f.area(), &out);
    }
    QCOMPARE(f.tones(), (Tones{{true, 101}, {false, 300}}));
    // The keyer lets go as the release stands, a millisecond on.
    f.runTo(302);
    QVERIFY(!f.window->keyingArea->keyDown());
    // The release that never came to the window changes nothing when it does; the next press
    // keys as ever.
    f.ctrlAt(400, false, 400);
    f.ctrlAt(600, true, 600);
    f.ctrlAt(700, false, 700);
    f.runTo(900);
    QCOMPARE(f.tones(), (Tones{{true, 101}, {false, 300}, {true, 601}, {false, 701}}));
}

void SendingWindowTests::timerSleepsAtRest_data()
{
    QTest::addColumn<KeyerMode>("mode");
    QTest::addColumn<uint>("side");
    QTest::addColumn<QString>("decoded");
    // The key pressed at 100 and let go at 130.
    QTest::newRow("straight key: a dot")
        << KeyerMode::Straight << uint(KeyBindings::LeftControl) << QStringLiteral("Е ");
    QTest::newRow("iambic A: a dash tapped, sent whole")
        << KeyerMode::IambicA << uint(KeyBindings::RightControl) << QStringLiteral("Т ");
}

void SendingWindowTests::timerSleepsAtRest()
{
    QFETCH(KeyerMode, mode);
    QFETCH(uint, side);
    QFETCH(QString, decoded);
    Fixture f(mode);
    f.window->open();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    QVERIFY(f.window->keying());
    QVERIFY(!f.window->ticking());
    f.ctrlAt(100, true, 100, side);
    f.ctrlAt(130, false, 130, side);
    f.runTo(100);
    QVERIFY(f.window->ticking());
    // It runs while the element sounds and the decoder waits for the sign's and the word's
    // ends, and sleeps once the word space is out.
    while (f.services.clock.nowMs() < 3000) {
        f.runTo(f.services.clock.nowMs() + 1);
        QCOMPARE(f.window->ticking(), f.decoded() != decoded);
    }
    QCOMPARE(f.decoded(), decoded);
    // The next press wakes it; the check ends the session and stops it.
    f.ctrlAt(3100, true, 3100, side);
    f.runTo(3100);
    QVERIFY(f.window->ticking());
    f.ctrlAt(3130, false, 3130, side);
    f.runTo(3140);
    f.pressReturn();
    QCOMPARE(f.outcomes.size(), std::size_t{1});
    QVERIFY(!f.window->ticking());
}

void SendingWindowTests::mouseKeying_data()
{
    QTest::addColumn<KeyerMode>("mode");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<double>("releaseMs");
    QTest::addColumn<QString>("decoded");
    QTest::addColumn<Tones>("tones");
    // Pressed at 100; a straight key's tone follows the button, a paddle's element is whole.
    QTest::newRow("straight key: the left button held for a dash")
        << KeyerMode::Straight << Qt::LeftButton << 280.0 << QStringLiteral("Т ")
        << Tones{{true, 101}, {false, 281}};
    QTest::newRow("straight key: the right button keys too")
        << KeyerMode::Straight << Qt::RightButton << 160.0 << QStringLiteral("Е ")
        << Tones{{true, 101}, {false, 161}};
    QTest::newRow("iambic B: the left button is the dot paddle")
        << KeyerMode::IambicB << Qt::LeftButton << 130.0 << QStringLiteral("Е ")
        << Tones{{true, 101}, {false, 160}};
    QTest::newRow("iambic B: the right button is the dash paddle")
        << KeyerMode::IambicB << Qt::RightButton << 130.0 << QStringLiteral("Т ")
        << Tones{{true, 101}, {false, 280}};
}

void SendingWindowTests::mouseKeying()
{
    QFETCH(KeyerMode, mode);
    QFETCH(Qt::MouseButton, button);
    QFETCH(double, releaseMs);
    QFETCH(QString, decoded);
    QFETCH(Tones, tones);
    Fixture f(mode);
    f.window->start();
    f.at(100, [&] { SendButton(f.area(), true, button, 100); });
    f.at(releaseMs, [&] { SendButton(f.area(), false, button, releaseMs); });
    f.runTo(120);
    QVERIFY(f.window->keyingArea->keyDown());
    f.runTo(1500);
    QCOMPARE(f.tones(), tones);
    QCOMPARE(f.decoded(), decoded);
}

void SendingWindowTests::checkHandsOnTheOutcome()
{
    Fixture f;
    f.window->start();
    for (const auto &[stamp, down] : ExactAN)
        f.ctrlAt(stamp, down, stamp);
    f.runTo(1200);
    QCOMPARE(f.decoded(), QStringLiteral("АН"));
    f.pressReturn();

    QCOMPARE(f.outcomes.size(), std::size_t{1});
    const SendingOutcome &outcome = f.outcomes.front();
    QCOMPARE(outcome.target, (std::vector<std::string>{"\xC0\xCD"}));
    QCOMPARE(outcome.shownText, std::string("\xC0\xCD "));
    QCOMPARE(f.decoded(), QStringLiteral("АН "));
    QCOMPARE(outcome.decoded.size(), std::size_t{3});
    const sending::DecodedSign &a = outcome.decoded[0].sign, &n = outcome.decoded[1].sign;
    QCOMPARE(a.code, std::string(".-"));
    QCOMPARE(a.elementsMs, (std::vector<double>{60, 180}));
    QCOMPARE(a.gapsMs, std::vector<double>{60});
    QCOMPARE(n.gapBeforeMs, 180.0);
    QCOMPARE(n.elementsMs, (std::vector<double>{180, 60}));
    QVERIFY(outcome.decoded[2].wordSpace);
    QCOMPARE(outcome.alignment.sent, 2);
    QCOMPARE(outcome.alignment.right, 2);
    QCOMPARE(outcome.mode, KeyerMode::Straight);
    QCOMPARE(outcome.setWpm, 20.0);
    QCOMPARE(outcome.dashDots, 3.0);
    QCOMPARE(outcome.sentWpm, 20.0);
    QCOMPARE(outcome.started, f.wallBase.addMSecs(100));
    QCOMPARE(outcome.durationMs, 780.0);
    QCOMPARE(outcome.keyed.size(), std::size_t(ExactAN.size()));
    QVERIFY(!outcome.echo);

    sending::SendingResultWindow *result = f.window->resultWindow();
    QVERIFY(result);
    QVERIFY(result->isVisible());
    QCOMPARE(result->windowTitle(), QStringLiteral("Результат передачи"));
    QCOMPARE(result->scoreLabel->text(), QStringLiteral("Верно 2 знака из 2: 100 %"));

    // The session is over: keys sound no more until a new start, which clears what was read.
    QVERIFY(!f.window->keying());
    const qsizetype tones = f.tones().size();
    SendCtrl(f.area(), true, KeyBindings::LeftControl, 1100);
    f.runTo(1200);
    QCOMPARE(f.tones().size(), tones);
    f.pressReturn();
    QCOMPARE(f.outcomes.size(), std::size_t{1});
    SendCtrl(f.area(), false, KeyBindings::LeftControl, 1200);
    f.window->startButton->click();
    QVERIFY(f.window->keying());
    QCOMPARE(f.decoded(), QString());
}

void SendingWindowTests::checkWithNothingKeyedRefuses()
{
    Fixture f;
    f.window->start();
    f.runTo(500);
    f.window->checkButton->click();
    QVERIFY(f.outcomes.empty());
    QVERIFY(f.window->keying());
    QCOMPARE(f.window->noteLabel->text(), QStringLiteral("Ничего не передано: проверять нечего."));
    QVERIFY(!f.window->resultWindow());
}

void SendingWindowTests::editorTextAsTarget()
{
    Fixture f;
    f.editor = "\xE0\xED. \xF2!"; // ан. т!
    f.window->editorSource->setChecked(true);
    f.window->start();
    QCOMPARE(f.window->target(), (std::vector<std::string>{"\xC0\xCD", "\xD2"}));
    QCOMPARE(f.window->targetView->toPlainText(), QStringLiteral("АН Т"));
    QVERIFY(f.window->keying());

    f.editor = " .";
    f.window->start();
    QVERIFY(!f.window->keying());
    QCOMPARE(f.window->noteLabel->text(), QStringLiteral("В редакторе нет знаков для передачи."));

    // The groups are the default source.
    f.window->groupsSource->setChecked(true);
    f.window->start();
    QCOMPARE(f.window->targetView->toPlainText(), QStringLiteral("АН"));
}

void SendingWindowTests::echoPlaysTheNextGroupOnlyAfterARightOne()
{
    Fixture f;
    f.groups = {"\xD2", "\xC5"}; // Т Е
    f.window->echoBox->setChecked(true);
    f.window->start();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(f.played, (std::vector<std::string>{"\xD2"}));
    // By ear: the group is not shown, only how many signs it has.
    QCOMPARE(f.window->targetView->toPlainText(), QStringLiteral("•"));
    QCOMPARE(f.window->targetTitle->text(),
             QStringLiteral("Повторяйте за программой группу за группой:"));

    // Е for Т: the same group again.
    f.ctrlAt(100, true, 100);
    f.ctrlAt(160, false, 160);
    f.runTo(1200);
    QCOMPARE(f.decoded(), QStringLiteral("Е "));
    QCOMPARE(f.played, (std::vector<std::string>{"\xD2", "\xD2"}));
    QCOMPARE(f.window->noteLabel->text(), QStringLiteral("Не так. Слушайте ещё раз."));

    // Т: the next group.
    f.ctrlAt(1300, true, 1300);
    f.ctrlAt(1480, false, 1480);
    f.runTo(2600);
    QCOMPARE(f.played, (std::vector<std::string>{"\xD2", "\xD2", "\xC5"}));
    QCOMPARE(f.window->targetView->toPlainText(), QStringLiteral("Т •"));
    QVERIFY(f.outcomes.empty());

    // Е, the last: the check follows by itself.
    f.ctrlAt(2700, true, 2700);
    f.ctrlAt(2760, false, 2760);
    f.runTo(4000);
    QCOMPARE(f.played.size(), std::size_t{3});
    QCOMPARE(f.outcomes.size(), std::size_t{1});
    const SendingOutcome &outcome = f.outcomes.front();
    QVERIFY(outcome.echo);
    QCOMPARE(outcome.target, (std::vector<std::string>{"\xD2", "\xC5"}));
    QCOMPARE(outcome.echoTries, (std::vector<int>{2, 1}));
    QCOMPARE(outcome.echoRightFirstTime, 1);
    // Each group's first try is what counts: Е for Т, then Е.
    QCOMPARE(outcome.alignment.sent, 2);
    QCOMPARE(outcome.alignment.right, 1);
    QCOMPARE(outcome.alignment.wrong, 1);
    QCOMPARE(outcome.shownText, std::string("\xC5 \xD2 \xC5 "));
    QVERIFY(!f.window->keying());
    QCOMPARE(f.window->resultWindow()->echoLabel->text(),
             QStringLiteral("Эхо: с первого раза повторено групп: 1 из 2"));
}

void SendingWindowTests::resultWindowShowsTheFixture()
{
    SendingOutcome outcome;
    outcome.target = {"\xC0\xCD", "\xD2\xC5"}; // АН ТЕ
    outcome.decoded = TimingFixture();
    outcome.alignment =
        training::checkCopy(sending::groupsOf(outcome.target), sending::copyOf(outcome.decoded));
    outcome.mode = KeyerMode::IambicA;
    outcome.setWpm = 20;
    outcome.dashDots = 3;
    outcome.sentWpm = sending::sentWpm(outcome.decoded, 60, 3);
    outcome.durationMs = 65200;
    sending::SendingResultWindow result(nullptr);
    result.showOutcome(outcome);
    result.setRecordNote(QStringLiteral("Запись не сохранена."));
    QVERIFY(!result.recordNote->isHidden());
    result.showOutcome(outcome);

    QCOMPARE(result.scoreLabel->text(), QStringLiteral("Верно 4 знака из 4: 100 %"));
    QCOMPARE(result.speedLabel->text(),
             QStringLiteral("Скорость: задано 20 слов/мин, передано 18,4 слов/мин. "
                            "Ямбический A, 1 мин 05 с."));
    QVERIFY(result.echoLabel->isHidden());
    QVERIFY(result.recordNote->isHidden());
    QCOMPARE(result.groupsView->toPlainText().count(QStringLiteral("✓")), 4);
    QCOMPARE(result.ratioLabel->text(), QStringLiteral("Тире длиннее точки в 2,4 раза (норма 3)."));
    const QString table = result.timingTable->text();
    // Each kind: the ideal, the mean and the spread, in ms and in dots.
    for (const char *figure :
         {"<td>Точка</td><td>60 мс (1,00)</td><td>73 мс (1,22)</td><td>15 мс (0,25)</td>",
          "<td>Тире</td><td>180 мс (3,00)</td><td>177 мс (2,94)</td><td>25 мс (0,42)</td>",
          "<td>Пауза внутри знака</td><td>60 мс (1,00)</td><td>55 мс (0,92)</td><td>7 мс (0,12)",
          "<td>Пауза между знаками</td><td>180 мс (3,00)</td><td>210 мс (3,50)</td><td>42 мс "
          "(0,71)",
          "<td>Пауза между словами</td><td>420 мс (7,00)</td><td>480 мс (8,00)</td><td>—</td>"})
        QVERIFY2(table.contains(QString::fromUtf8(figure)), figure);
    QCOMPARE(result.picture->labels(),
             (QStringList{QStringLiteral("Т (-): в среднем на 0,50 точки от нормы"),
                          QStringLiteral("Е (.): в среднем на 0,50 точки от нормы"),
                          QStringLiteral("Н (-.): в среднем на 0,22 точки от нормы")}));
    QVERIFY(result.picture->minimumSizeHint().height() >= 3 * 60);
}

void SendingWindowTests::screenshots()
{
    const QDir dir(QStringLiteral(TIKTON_SCREENSHOT_DIR));
    QVERIFY(dir.mkpath(QStringLiteral(".")));
    auto save = [&dir](QWidget *window, const QString &name) { SaveScreenshot(window, dir, name); };

    Fixture f;
    f.groups = {"\xC0\xCD\xD2\xC5\xC9",
                "12345",
                "\xDF\xDE\xDD\xDC\xDB",
                "\xCF\xD0\xC8\xC2\xC5",
                "67890",
                "\xD1\xCB\xCE\xC2\xCE",
                "\xC0\xC1\xC2\xC3\xC4",
                "\xC5\xC6\xC7\xC8\xC9"};
    f.window->open();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    // Partway through the first group: АН keyed, a key held down.
    for (const auto &[stamp, down] : ExactAN)
        f.ctrlAt(stamp, down, stamp);
    f.ctrlAt(1300, true, 1300);
    f.runTo(1400);
    QVERIFY(f.window->keyingArea->keyDown());
    save(f.window.get(), QStringLiteral("sending-window.png"));

    SendingOutcome outcome;
    outcome.target = {"\xC0\xCD", "\xD2\xC5"};
    outcome.decoded = TimingFixture();
    outcome.alignment = training::checkCopy(sending::groupsOf({"\xC0\xCD", "\xD2\xC9"}),
                                            sending::copyOf(outcome.decoded));
    outcome.setWpm = 20;
    outcome.sentWpm = sending::sentWpm(outcome.decoded, 60, 3);
    outcome.durationMs = 65200;
    sending::SendingResultWindow result(nullptr);
    result.showOutcome(outcome);
    result.show();
    QVERIFY(QTest::qWaitForWindowExposed(&result));
    save(&result, QStringLiteral("sending-result.png"));
}

// A serial port's lines key as the keyboard does: CTS is the key in straight mode (DSR the dash
// paddle), read each millisecond; a port that can no longer be read lets go and says so.
void SendingWindowTests::serialPortLinesKey()
{
#ifndef TIKTON_SERIAL_KEY
    QSKIP("built without serial ports");
#else
    Fixture f;
    f.window->open();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    sending::SerialKey key(
        true,
        [&f](sending::Paddle paddle, bool down, double atMs) {
            f.window->externalContact(paddle, down, atMs);
        },
        [&f] { return f.services.clock.nowMs(); });
    // The lines over time: CTS down for a dot (60 ms) at 100, then the port gone at 400.
    key.openWith([&f]() -> std::optional<sending::SerialKey::Lines> {
        const double now = f.services.clock.nowMs();
        if (now >= 400)
            return std::nullopt;
        return sending::SerialKey::Lines{now >= 100 && now < 160, false};
    });
    bool lost = false;
    QObject::connect(&key, &sending::SerialKey::lost, [&lost](const QString &) { lost = true; });
    while (f.services.clock.nowMs() < 2000) {
        f.services.clock.advance(1);
        key.poll();
        f.window->advance();
    }
    QVERIFY(lost && !key.isOpen());
    QCOMPARE(f.decoded().trimmed(), QStringLiteral("\u0415")); // Е
    // The tone follows each line once it has stood for the keyer's debounce of 1 ms.
    const Tones expected{{true, 101}, {false, 161}};
    QCOMPARE(f.tones(), expected);
#endif
}

// Closing the window closes the serial port it keys from: the lines are read no more, the
// contacts held are let go, and no tone stays on, not even for a paddle touched meanwhile; that
// touch is in none of the next check's keying either.
void SendingWindowTests::closingTheWindowClosesItsSerialKey()
{
#ifndef TIKTON_SERIAL_KEY
    QSKIP("built without serial ports");
#else
    Fixture f(KeyerMode::IambicA);
    f.window->open();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    // The dot paddle on CTS, held from 100 on: dots at 100 and 220, the window closed at 230.
    QList<QPair<bool, double>> contacts;
    int reads = 0;
    auto key = std::make_unique<sending::SerialKey>(
        true,
        [&f, &contacts](sending::Paddle paddle, bool down, double atMs) {
            if (paddle == sending::Paddle::Dot)
                contacts << qMakePair(down, atMs);
            f.window->externalContact(paddle, down, atMs);
        },
        [&f] { return f.services.clock.nowMs(); });
    key->openWith([&f, &reads]() -> std::optional<sending::SerialKey::Lines> {
        ++reads;
        return sending::SerialKey::Lines{f.services.clock.nowMs() >= 100, false};
    });
    const QPointer<sending::SerialKey> port = key.get();
    f.window->setExternalKey(std::move(key));
    while (f.services.clock.nowMs() < 230) {
        f.services.clock.advance(1);
        port->poll();
        f.window->advance();
    }
    f.window->close();
    QVERIFY(!f.window->isVisible());
    QVERIFY(port.isNull());
    QVERIFY(!f.window->externalKey());
    QCOMPARE(contacts, (QList<QPair<bool, double>>{{true, 100}, {false, 230}}));
    const Tones tones{{true, 101}, {false, 160}, {true, 220}, {false, 230}};
    QCOMPARE(f.tones(), tones);
    const int readsAtClose = reads;

    // A paddle touched while the window is closed: a tap of 20 ms at 1000.
    f.at(1000, [&f] { f.window->externalContact(sending::Paddle::Dot, true, 1000); });
    f.at(1020, [&f] { f.window->externalContact(sending::Paddle::Dot, false, 1020); });
    f.runTo(1010);
    QCOMPARE(f.tones(), tones);
    f.runTo(6000);
    QTest::qWait(20);
    QCOMPARE(f.tones(), tones);
    QCOMPARE(reads, readsAtClose);
    QVERIFY(!f.window->ticking());

    // Opened again, the session goes on; its check has the two dots keyed before the close.
    f.window->open();
    f.window->check();
    QCOMPARE(f.outcomes.size(), std::size_t{1});
    QCOMPARE(f.outcomes.front().keyed, (std::vector<sending::KeyChange>{
                                           {100, true}, {160, false}, {220, true}, {280, false}}));
    QCOMPARE(f.outcomes.front().shownText, std::string("\xC8 ")); // И
#endif
}
