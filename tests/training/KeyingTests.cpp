// The keying settings alone: their keys in Morse.ini (values out of range, not numbers, unknown
// texts), a file that never had the section, which side of the keyboard a modifier key's event
// is from and the keysym of each side, the paddles, and the speed and tone taken from the
// settings window.

#include "KeyingRows.h"
#include "SheetFile.h"
#include "TrainingTests.h"

#include "platform/ProfileFile.h"
#include "training/KeyingSettings.h"

#include <QTest>

#include <optional>

using training::KeyboardKey;
using training::KeyingMode;
using training::KeyingSettings;
using training::KeySide;
using trainingtests::changedKeying;

// QTest keeps a row's values in variants, so a type used in addColumn() and QFETCH must be known
// to the meta-type system. These two are used in this file alone; the settings and the key are
// declared in KeyingRows.h. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(training::KeySide)
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

// It ends with a line break, so a section can be appended to it directly. save() also compares
// files with it byte for byte, so its line ends matter.
const QByteArray ConfigOnly = "[Config]\r\nLong=30\r\nfreg=1000\r\n";

// X11 keysyms.
constexpr std::uint32_t ControlL = 0xffe3, ControlR = 0xffe4, ShiftL = 0xffe1, ShiftR = 0xffe2,
                        AltL = 0xffe9, AltR = 0xffea, SuperL = 0xffeb, SuperR = 0xffec;

} // namespace

// There is no shared state here and no init(): load() and save() make a file for each row, and the
// rest call KeyingSettings, KeyboardKey and the free functions directly. The sides and keysyms
// come first, as the paddles' checks rely on matches() telling one Ctrl from the other.
class KeyingTests : public QObject
{
    Q_OBJECT
private slots:
    void load_data()
    {
        // keying holds the section's lines without the header, which load() puts in front. note is
        // the notes joined by spaces, in the order they were given.
        QTest::addColumn<QByteArray>("keying");
        QTest::addColumn<KeyingSettings>("expected");
        QTest::addColumn<QString>("note");
        // The null array matters here: load() writes no [Keying] header for it, so this is a file
        // without the section and not one with an empty section.
        QTest::newRow("no section: the defaults") << QByteArray() << KeyingSettings() << QString();
        // The expected values go by position, in the order of KeyingSettings' fields, so a field
        // added in the middle shifts those after it. 32 is Qt::Key_Space.
        QTest::newRow("every key") << QByteArray("mode=iambic_b\r\nkey=32\r\nkey_side=either\r\n"
                                                 "swap_paddles=1\r\nwpm_as_settings=0\r\n"
                                                 "wpm=25.5\r\ntone_as_settings=0\r\ntone=650\r\n"
                                                 "max_key_down=30\r\ndebounce=12\r\n"
                                                 "serial_port=/dev/ttyUSB0\r\n"
                                                 "serial_key_line=dsr\r\n")
                                   << KeyingSettings{KeyingMode::IambicB,
                                                     {Qt::Key_Space, KeySide::Either},
                                                     true,
                                                     false,
                                                     25.5,
                                                     false,
                                                     650,
                                                     30,
                                                     12,
                                                     "/dev/ttyUSB0",
                                                     training::SerialLine::Dsr}
                                   << QString();
        // 16777249 is Qt::Key_Control, which the default straight key already has, so setting the
        // side is enough.
        QTest::newRow("the right Ctrl, ultimatic")
            << QByteArray("mode=ultimatic\r\nkey=16777249\r\nkey_side=right\r\n")
            << changedKeying([](KeyingSettings &s) {
                   s.mode = KeyingMode::Ultimatic;
                   s.straightKey.side = KeySide::Right;
               })
            << QString();
        // 16777251 is Qt::Key_Alt. A comma is read as a decimal mark, so "5,0" is 5. The limits
        // belong to the range: 5 WPM, 2000 Hz, 2 s and 0 ms are taken as they are, and the note
        // stays empty.
        QTest::newRow("the left Alt, a decimal comma, the limits themselves")
            << QByteArray("mode=iambic_a\r\nkey=16777251\r\nkey_side=left\r\nwpm=5,0\r\n"
                          "tone=2000\r\nmax_key_down=2\r\ndebounce=0\r\n")
            << changedKeying([](KeyingSettings &s) {
                   s.mode = KeyingMode::IambicA;
                   s.straightKey = {Qt::Key_Alt, KeySide::Left};
                   s.wpm = 5;
                   s.toneHz = 2000;
                   s.maxKeyDownS = 2;
                   s.debounceMs = 0;
               })
            << QString();
        // 65 is Qt::Key_A. The stored side is dropped in silence, as the key itself is good; were
        // it kept, the letter would compare unequal to the same letter chosen on the tab.
        QTest::newRow("a side of a key without sides means nothing")
            << QByteArray("key=65\r\nkey_side=left\r\n") << changedKeying([](KeyingSettings &s) {
                   s.straightKey = {Qt::Key_A, KeySide::Either};
               })
            << QString();
        // Each number goes to the nearer limit and not back to its default: 75 becomes 60, 50
        // becomes 200, 1 becomes 2 and -3 becomes 0. The speed is still checked and noted though
        // the missing wpm_as_settings leaves it tied to the settings.
        QTest::newRow("out of range: clamped and said")
            << QByteArray("wpm=75\r\ntone=50\r\nmax_key_down=1\r\ndebounce=-3\r\n")
            << changedKeying([](KeyingSettings &s) {
                   s.wpm = 60;
                   s.toneHz = 200;
                   s.maxKeyDownS = 2;
                   s.debounceMs = 0;
               })
            << QStringLiteral("«wpm» = 75 взято как 60 (от 5 до 60 слов/мин). «tone» = 50 взято "
                              "как 200 (от 200 до 2000 Гц). «max_key_down» = 1 взято как 2 (от 2 "
                              "до 60 с). «debounce» = -3 взято как 0 (от 0 до 20 мс).");
        // A speed keeps one decimal, so 25.37 becomes 25.4; a debounce is a whole number and 2.5
        // goes up to 3. The note quotes the file's text as it was written but prints the value
        // taken with a decimal comma.
        QTest::newRow("finer than kept: rounded and said")
            << QByteArray("wpm=25.37\r\nwpm_as_settings=0\r\ndebounce=2,5\r\n")
            << changedKeying([](KeyingSettings &s) {
                   s.wpm = 25.4;
                   s.wpmAsSettings = false;
                   s.debounceMs = 3;
               })
            << QStringLiteral("«wpm» = 25.37 взято как 25,4 (от 5 до 60 слов/мин). «debounce» = "
                              "2,5 взято как 3 (от 0 до 20 мс).");
        // One bad value doesn't spoil the others: each falls back to its own default and adds its
        // own note. A flag has to be 0 or 1, so "yes" and 2 are refused, and tone_as_settings then
        // goes back to 1.
        QTest::newRow("not numbers, unknown texts and flags: the defaults, said")
            << QByteArray("mode=bug\r\nkey=ctrl\r\nkey_side=middle\r\nswap_paddles=yes\r\n"
                          "wpm=fast\r\ntone_as_settings=2\r\n")
            << KeyingSettings()
            << QStringLiteral("«mode» = «bug» не из straight, iambic_a, iambic_b, ultimatic: "
                              "взято straight. «key» = «ctrl» не код клавиши: взят любой Ctrl. "
                              "«key_side» = «middle» не из either, left, right: взято either. "
                              "«swap_paddles» = «yes» не 0 и не 1: взято 0. «wpm» = «fast» не "
                              "число: взято 20. «tone_as_settings» = «2» не 0 и не 1: взято 1.");
        // Only the line falls back to its default. The port's name is kept, and its value is not
        // remarked on.
        QTest::newRow("a line a key can't close: CTS, said")
            << QByteArray("serial_port=ttyS0\r\nserial_key_line=rts\r\n")
            << changedKeying([](KeyingSettings &s) { s.serialPort = "ttyS0"; })
            << QStringLiteral("«serial_key_line» = «rts» не из cts, dsr: взято cts.");
        // 16777216 is Qt::Key_Escape. It can't be chosen on the tab, so a file naming it is
        // answered like one with no key code at all.
        QTest::newRow("Escape, which cancels the choice, is no key")
            << QByteArray("key=16777216\r\n") << KeyingSettings()
            << QStringLiteral("«key» = «16777216» не код клавиши: взят любой Ctrl.");
        QTest::newRow("a code Qt gives no key is none")
            << QByteArray("key=0\r\n") << KeyingSettings()
            << QStringLiteral("«key» = «0» не код клавиши: взят любой Ctrl.");
        // Unlike a debounce, a key code is not rounded: 32.5 must not turn into 32, the space bar.
        QTest::newRow("a key code with a fraction is none")
            << QByteArray("key=32.5\r\n") << KeyingSettings()
            << QStringLiteral("«key» = «32.5» не код клавиши: взят любой Ctrl.");
    }
    void load()
    {
        QFETCH(QByteArray, keying);
        QFETCH(KeyingSettings, expected);
        QFETCH(QString, note);
        const trainingtests::SheetFile file;
        // The test is isNull() and not isEmpty(): an empty but non-null array would still get its
        // header, giving a section without keys.
        const QByteArray section = keying.isNull() ? QByteArray() : "[Keying]\r\n" + keying;
        writeBytes(file.path(), ConfigOnly + section);
        QStringList notes;
        const KeyingSettings loaded =
            KeyingSettings::load(platform::ProfileFile(file.path()), notes);
        // The notes and the commoner fields are compared one by one first, so a failure prints
        // both values. The last check covers the rest, such as the flags and the serial port, but
        // can only say that something differs.
        QCOMPARE(notes.join(QLatin1Char(' ')), note);
        QCOMPARE(int(loaded.mode), int(expected.mode));
        QCOMPARE(loaded.straightKey.key, expected.straightKey.key);
        QCOMPARE(int(loaded.straightKey.side), int(expected.straightKey.side));
        QCOMPARE(loaded.wpm, expected.wpm);
        QVERIFY(loaded == expected);
    }

    // A file without the section stays without it, byte for byte, while every value is its
    // default; once one is not, or the file has one key already, all twelve are written, and read
    // back the same.
    void save_data()
    {
        // written is false when the file must come out unchanged, and true when the whole section
        // must be there afterwards.
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<KeyingSettings>("settings");
        QTest::addColumn<bool>("written");
        QTest::newRow("defaults, no section: the file as it was")
            << ConfigOnly << KeyingSettings() << false;
        // The values are all defaults here too; it is the section already being there that makes
        // save() write it in full.
        QTest::newRow("defaults, a section with one key: all of them")
            << ConfigOnly + "[Keying]\r\nmode=straight\r\n"
            << KeyingSettings() << true;
        QTest::newRow("a paddle mode")
            << ConfigOnly << changedKeying([](KeyingSettings &s) { s.mode = KeyingMode::IambicA; })
            << true;
        QTest::newRow("a key of its own: the right Shift")
            << ConfigOnly << changedKeying([](KeyingSettings &s) {
                   s.straightKey = {Qt::Key_Shift, KeySide::Right};
               })
            << true;
        QTest::newRow("paddles swapped")
            << ConfigOnly << changedKeying([](KeyingSettings &s) { s.swapPaddles = true; }) << true;
        // 17.5 has to survive being written as text and read again; a speed cut to whole words a
        // minute would fail here.
        QTest::newRow("an own speed with a decimal")
            << ConfigOnly << changedKeying([](KeyingSettings &s) {
                   s.wpmAsSettings = false;
                   s.wpm = 17.5;
               })
            << true;
        QTest::newRow("a serial port, the key on DSR")
            << ConfigOnly << changedKeying([](KeyingSettings &s) {
                   s.serialPort = "ttyACM0";
                   s.serialKeyLine = training::SerialLine::Dsr;
               })
            << true;
        // A debounce of 0 is a value in its own right. It must be stored as 0 and come back as 0,
        // not as the default 5.
        QTest::newRow("an own tone, a longest key-down, no debounce")
            << ConfigOnly << changedKeying([](KeyingSettings &s) {
                   s.toneAsSettings = false;
                   s.toneHz = 550;
                   s.maxKeyDownS = 45;
                   s.debounceMs = 0;
               })
            << true;
    }
    void save()
    {
        QFETCH(QByteArray, before);
        QFETCH(KeyingSettings, settings);
        QFETCH(bool, written);
        const trainingtests::SheetFile file;
        const QString path = file.path();
        writeBytes(path, before);
        {
            // The inner block ends the ProfileFile's life after an explicit flush(), so what is
            // read below is the file on disk and not something the object still holds.
            platform::ProfileFile ini(path);
            settings.save(ini);
            ini.flush();
        }
        const QByteArray after = readBytes(path);
        if (!written) {
            QCOMPARE(after, before);
            return;
        }
        // What stood before the section has to stay in front of it unchanged, with the section
        // following at once.
        QVERIFY(after.startsWith(ConfigOnly + "[Keying]\r\n"));
        // The line break in front ties each name to the start of a line, so it can't be found in
        // the middle of a longer one. A new setting needs its name added here, or nothing checks
        // that it is written.
        for (const char *key : {"mode=", "key=", "key_side=", "swap_paddles=", "wpm_as_settings=",
                                "wpm=", "tone_as_settings=", "tone=", "max_key_down=", "debounce=",
                                "serial_port=", "serial_key_line="})
            QVERIFY2(after.contains("\n" + QByteArray(key)), key);
        QStringList notes;
        // The file is opened afresh. Besides equal settings, the notes must be empty: what save()
        // writes has to be accepted by load() without being limited, rounded or refused.
        QVERIFY(KeyingSettings::load(platform::ProfileFile(path), notes) == settings);
        QCOMPARE(notes, QStringList());
    }

    void sideOfKey_data()
    {
        // nativeVirtualKey is the keysym that an event carries on X11. Qt's key code is the same
        // for both sides of a modifier, so the side has to come from the keysym.
        QTest::addColumn<int>("key");
        QTest::addColumn<uint>("nativeVirtualKey");
        QTest::addColumn<KeySide>("side");
        QTest::newRow("left Ctrl") << int(Qt::Key_Control) << uint(ControlL) << KeySide::Left;
        QTest::newRow("right Ctrl") << int(Qt::Key_Control) << uint(ControlR) << KeySide::Right;
        QTest::newRow("left Shift") << int(Qt::Key_Shift) << uint(ShiftL) << KeySide::Left;
        QTest::newRow("right Shift") << int(Qt::Key_Shift) << uint(ShiftR) << KeySide::Right;
        QTest::newRow("left Alt") << int(Qt::Key_Alt) << uint(AltL) << KeySide::Left;
        QTest::newRow("right Alt") << int(Qt::Key_Alt) << uint(AltR) << KeySide::Right;
        QTest::newRow("left Super, which Qt calls Meta")
            << int(Qt::Key_Meta) << uint(SuperL) << KeySide::Left;
        QTest::newRow("right Super") << int(Qt::Key_Meta) << uint(SuperR) << KeySide::Right;
        // Events made without native codes, as by QTest's key functions, have 0 here. The side is
        // then unknown and comes out as Either; it is not guessed.
        QTest::newRow("Ctrl without native codes: either")
            << int(Qt::Key_Control) << 0u << KeySide::Either;
        // The keysym is a right-hand one, but of Ctrl, while the key says Shift. A side counts
        // when key and keysym speak of the same modifier.
        QTest::newRow("a keysym of another modifier: either")
            << int(Qt::Key_Shift) << uint(ControlR) << KeySide::Either;
        QTest::newRow("AltGr (ISO_Level3_Shift) has no sides")
            << int(Qt::Key_AltGr) << 0xfe03u << KeySide::Either;
        QTest::newRow("a letter has no sides") << int(Qt::Key_A) << 0x61u << KeySide::Either;
    }
    void sideOfKey()
    {
        QFETCH(int, key);
        QFETCH(uint, nativeVirtualKey);
        QFETCH(KeySide, side);
        QCOMPARE(int(training::sideOfKey(key, nativeVirtualKey)), int(side));
    }

    // keysymOf() is sideOfKey() the other way round: the side read back from the keysym it gives
    // is the key's own.
    void keysymOf_data()
    {
        // sideBack is the side sideOfKey() must find in the keysym given. It equals the chosen
        // side in every row but the last.
        QTest::addColumn<KeyboardKey>("chosen");
        QTest::addColumn<uint>("keysym");
        QTest::addColumn<KeySide>("sideBack");
        QTest::newRow("left Ctrl")
            << KeyboardKey{Qt::Key_Control, KeySide::Left} << uint(ControlL) << KeySide::Left;
        QTest::newRow("right Ctrl")
            << KeyboardKey{Qt::Key_Control, KeySide::Right} << uint(ControlR) << KeySide::Right;
        QTest::newRow("left Shift")
            << KeyboardKey{Qt::Key_Shift, KeySide::Left} << uint(ShiftL) << KeySide::Left;
        QTest::newRow("right Alt")
            << KeyboardKey{Qt::Key_Alt, KeySide::Right} << uint(AltR) << KeySide::Right;
        QTest::newRow("left Meta is the left Super key")
            << KeyboardKey{Qt::Key_Meta, KeySide::Left} << uint(SuperL) << KeySide::Left;
        QTest::newRow("right Meta is the right Super key")
            << KeyboardKey{Qt::Key_Meta, KeySide::Right} << uint(SuperR) << KeySide::Right;
        // No single keysym stands for both sides, so the answer is 0. Read back, 0 gives Either,
        // which is what was chosen.
        QTest::newRow("either Ctrl: no keysym, either back")
            << KeyboardKey{Qt::Key_Control, KeySide::Either} << 0u << KeySide::Either;
        // The left side chosen here makes no sense for a letter. The keysym is 0 and the side read
        // back is Either, so this is the one row where the way back doesn't return what went in.
        QTest::newRow("a letter has no sides: no keysym")
            << KeyboardKey{Qt::Key_A, KeySide::Left} << 0u << KeySide::Either;
    }
    void keysymOf()
    {
        QFETCH(KeyboardKey, chosen);
        QFETCH(uint, keysym);
        QFETCH(KeySide, sideBack);
        QCOMPARE(uint(training::keysymOf(chosen)), keysym);
        QCOMPARE(int(training::sideOfKey(chosen.key, training::keysymOf(chosen))), int(sideBack));
        // A key matches its own keysym exactly when its side came back. Either Ctrl with keysym 0
        // matches, since Either asks for no side; the letter with a left side doesn't, since the 0
        // yields Either and not Left.
        QVERIFY(chosen.matches(chosen.key, training::keysymOf(chosen)) ==
                (sideBack == chosen.side));
    }

    void matches_data()
    {
        QTest::addColumn<KeyboardKey>("chosen");
        QTest::addColumn<int>("key");
        QTest::addColumn<uint>("nativeVirtualKey");
        QTest::addColumn<bool>("matches");
        // A default KeyboardKey is either Ctrl. The three choices stand for the three cases: a
        // modifier with no side asked for, one with a side, and a key that has none.
        const KeyboardKey either;
        const KeyboardKey left{Qt::Key_Control, KeySide::Left};
        const KeyboardKey space{Qt::Key_Space, KeySide::Either};
        QTest::newRow("either Ctrl: the left")
            << either << int(Qt::Key_Control) << uint(ControlL) << true;
        QTest::newRow("either Ctrl: the right")
            << either << int(Qt::Key_Control) << uint(ControlR) << true;
        // Asking for no side, the key is content with the Qt code alone, so events without native
        // codes still work with the default key.
        QTest::newRow("either Ctrl: one without native codes")
            << either << int(Qt::Key_Control) << 0u << true;
        QTest::newRow("either Ctrl: not Shift")
            << either << int(Qt::Key_Shift) << uint(ShiftL) << false;
        QTest::newRow("left Ctrl: the left")
            << left << int(Qt::Key_Control) << uint(ControlL) << true;
        QTest::newRow("left Ctrl: not the right")
            << left << int(Qt::Key_Control) << uint(ControlR) << false;
        // The counterpart of the row for either Ctrl: with a side asked for, an event that doesn't
        // tell its side is refused, or the other Ctrl could pass for this one.
        QTest::newRow("left Ctrl: not one of unknown side")
            << left << int(Qt::Key_Control) << 0u << false;
        QTest::newRow("Space") << space << int(Qt::Key_Space) << 0x20u << true;
        QTest::newRow("Space: not Ctrl")
            << space << int(Qt::Key_Control) << uint(ControlL) << false;
    }
    void matches()
    {
        QFETCH(KeyboardKey, chosen);
        QFETCH(int, key);
        QFETCH(uint, nativeVirtualKey);
        QFETCH(bool, matches);
        QCOMPARE(chosen.matches(key, nativeVirtualKey), matches);
    }

    void paddles_data()
    {
        QTest::addColumn<bool>("swap");
        QTest::addColumn<uint>("dotKeysym");
        QTest::addColumn<uint>("dashKeysym");
        QTest::newRow("dots left, dashes right") << false << uint(ControlL) << uint(ControlR);
        QTest::newRow("swapped: dots right, dashes left")
            << true << uint(ControlR) << uint(ControlL);
    }
    void paddles()
    {
        QFETCH(bool, swap);
        QFETCH(uint, dotKeysym);
        QFETCH(uint, dashKeysym);
        KeyingSettings s;
        s.swapPaddles = swap;
        // Each paddle is tried with its own keysym and with the other's. The refusals matter as
        // much as the matches: a paddle left at either Ctrl would match both, and dots could not
        // be told from dashes.
        QVERIFY(s.dotPaddle().matches(Qt::Key_Control, dotKeysym));
        QVERIFY(!s.dotPaddle().matches(Qt::Key_Control, dashKeysym));
        QVERIFY(s.dashPaddle().matches(Qt::Key_Control, dashKeysym));
        QVERIFY(!s.dashPaddle().matches(Qt::Key_Control, dotKeysym));
        // The serial port's lines swap apart from the keyboard's paddles.
        QCOMPARE(int(s.serialKeyLine), int(training::SerialLine::Cts));
        // The dash line is the one the key line leaves free, CTS and DSR changing places. The
        // result is the same in both rows, whatever swapPaddles says.
        QCOMPARE(int(s.serialDashLine()), int(training::SerialLine::Dsr));
        s.serialKeyLine = training::SerialLine::Dsr;
        QCOMPARE(int(s.serialDashLine()), int(training::SerialLine::Cts));
    }

    void dotAndTone_data()
    {
        // The optional columns are the settings window's dot and tone; an empty one stands for a
        // field that holds no number. The last two columns are what the key must use.
        QTest::addColumn<KeyingSettings>("settings");
        QTest::addColumn<std::optional<double>>("settingsDotMs");
        QTest::addColumn<std::optional<double>>("settingsToneHz");
        QTest::addColumn<double>("dotMs");
        QTest::addColumn<int>("toneHz");
        const KeyingSettings followed;
        const KeyingSettings own = changedKeying([](KeyingSettings &s) {
            s.wpmAsSettings = false;
            s.wpm = 25;
            s.toneAsSettings = false;
            s.toneHz = 600;
        });
        // 45 ms is 26.67 WPM, within the range, and comes back as exactly 45. A way through a
        // speed rounded to one decimal would give 1200 / 26.7 = 44.94 instead.
        QTest::newRow("as in the settings: their dot and tone")
            << followed << std::optional<double>(45) << std::optional<double>(1000) << 45.0 << 1000;
        // 1200 / 10 = 120 WPM is limited to 60, and the dot is worked out anew from that: 1200 /
        // 60 = 20 ms.
        QTest::newRow("as in the settings, faster than 60 WPM: 60 WPM, tone up to 2000 Hz")
            << followed << std::optional<double>(10) << std::optional<double>(5000) << 20.0 << 2000;
        // 1200 / 300 = 4 WPM is raised to 5, which makes a dot of 1200 / 5 = 240 ms. The tone of 4
        // Hz is raised to 200.
        QTest::newRow("as in the settings, slower than 5 WPM: 5 WPM, tone from 200 Hz")
            << followed << std::optional<double>(300) << std::optional<double>(4) << 240.0 << 200;
        // The own values step in even though both are tied to the settings: 20 WPM is a dot of 60
        // ms, and the tone is 700 Hz.
        QTest::newRow("as in the settings, which give no number: the own values")
            << followed << std::optional<double>() << std::optional<double>() << 60.0 << 700;
        // A dot of 0 has no speed, as 1200 / 0 can't be worked out, so it is treated like a
        // missing number and not limited to 60 WPM, which would give 20 ms. The tone is judged
        // apart and still follows the settings.
        QTest::newRow("as in the settings, a dot of 0: the own speed")
            << followed << std::optional<double>(0) << std::optional<double>(800) << 60.0 << 800;
        // 1200 / 25 = 48 ms. The 30 ms and 1000 Hz offered are good values, so a result that took
        // them up would show.
        QTest::newRow("own values: the settings' are not looked at")
            << own << std::optional<double>(30) << std::optional<double>(1000) << 48.0 << 600;
    }
    void dotAndTone()
    {
        QFETCH(KeyingSettings, settings);
        QFETCH(std::optional<double>, settingsDotMs);
        QFETCH(std::optional<double>, settingsToneHz);
        QFETCH(double, dotMs);
        QFETCH(int, toneHz);
        // QCOMPARE compares doubles with a small relative tolerance, so the divisions behind these
        // lengths need not be exact to the last bit.
        QCOMPARE(settings.dotMsFor(settingsDotMs), dotMs);
        QCOMPARE(settings.toneHzFor(settingsToneHz), toneHz);
    }
};

TRAINING_TEST_CLASS(KeyingTests);

#include "KeyingTests.moc"
