// The "Ключ" tab on its own: fields of its own making, its section in a Morse.ini of the test's,
// the rows of the modes, the speed and tone as in the settings, the choice of a key from key
// events with the native codes X11 gives them, and its controls' reach by keyboard.
//
// QTest's key functions make events without native codes, so the events of a left or a right
// Ctrl are made with QKeyEvent's constructor that takes them (the X keycode as the scan code,
// the keysym as the virtual key, as Qt's xcb platform fills them in) and sent to a widget.

#include "KeyingRows.h"
#include "SheetFile.h"
#include "TrainingTests.h"

#include "platform/ProfileFile.h"
#include "training/widgets/KeyingSheet.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include <memory>
#include <set>
#include <vector>

using training::KeyboardKey;
using training::KeyingMode;
using training::KeyingSettings;
using training::KeyingSheet;
using training::KeySide;
using trainingtests::changedKeying;

namespace {

// A key's press and release as Qt's xcb platform delivers them: X keycode and keysym.
void SendKey(QWidget *to, int key, quint32 scanCode, quint32 keysym, bool autoRepeat = false)
{
    // The press carries the flag of the modifier that went down and the release carries none. Keys
    // outside these three, Meta among them, are sent with no modifier in both events.
    const Qt::KeyboardModifiers modifier = key == Qt::Key_Control ? Qt::ControlModifier
                                           : key == Qt::Key_Shift ? Qt::ShiftModifier
                                           : key == Qt::Key_Alt   ? Qt::AltModifier
                                                                  : Qt::NoModifier;
    // The native modifiers are 0 and the text is empty, so a receiver has the key code, the scan
    // code and the keysym to go by. sendEvent() delivers at once and takes no ownership, which is
    // why the events can live on the stack and a test can check the result right after SendKey()
    // returns.
    QKeyEvent press(QEvent::KeyPress, key, modifier, scanCode, keysym, 0, QString(), autoRepeat);
    QApplication::sendEvent(to, &press);
    // The release repeats the press's codes and its autoRepeat flag, so a repeated key is a repeat
    // in both halves.
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, scanCode, keysym, 0, QString(),
                      autoRepeat);
    QApplication::sendEvent(to, &release);
}

} // namespace

// QTest runs init() and cleanup() around every test function and every data row, so each row
// starts from a fresh sheet over fields reading 30 and 1000 and from a file of its own. Nothing
// one row changes reaches the next. The tests drive the sheet through its own controls and then
// compare settings(), the labels and the count of changed().
class KeyingSheetTests : public QObject
{
    Q_OBJECT

    std::unique_ptr<QWidget> window; // the settings window's stand-in
    // The two fields the sheet follows: the dot's length in ms and the tone in Hz. Both are
    // children of window, which deletes them, so these pointers are good between init() and
    // cleanup().
    QLineEdit *dot = nullptr;
    QLineEdit *tone = nullptr;
    std::unique_ptr<KeyingSheet> sheet;
    std::unique_ptr<trainingtests::SheetFile> file;

private slots:
    void init()
    {
        // A QVERIFY that fails in init() makes QTest skip the test function, so no test goes on
        // without a valid file.
        file = std::make_unique<trainingtests::SheetFile>();
        QVERIFY(file->isValid());
        window = std::make_unique<QWidget>();
        // A dot of 30 ms is 1200 / 30 = 40 words a minute, so a sheet tied to the settings begins
        // at 40 WPM and 1000 Hz, both different from its own defaults of 20 and 700.
        dot = new QLineEdit(QStringLiteral("30"), window.get());
        tone = new QLineEdit(QStringLiteral("1000"), window.get());
        sheet = std::make_unique<KeyingSheet>(training::KeyingFields{dot, tone});
    }
    void cleanup()
    {
        // The sheet was given pointers to fields that window owns, so it goes first and never
        // outlives them.
        sheet.reset();
        window.reset();
        file.reset();
    }

    // The section's values in the controls, the rows of the mode loaded, what the note says;
    // a load is no change of the learner's.
    void load_data()
    {
        // keying is the text put after the [Config] section. paddles tells which set of rows the
        // mode must show, and note is the whole text of the note, empty when the file gave nothing
        // to complain of.
        QTest::addColumn<QByteArray>("keying");
        QTest::addColumn<KeyingSettings>("expected");
        QTest::addColumn<bool>("paddles");
        QTest::addColumn<QString>("keyName");
        QTest::addColumn<QString>("paddlesText");
        QTest::addColumn<QString>("note");
        QTest::newRow("no section: straight key, either Ctrl")
            << QByteArray() << KeyingSettings() << false << "Ctrl (любой)"
            << "Манипулятор: точки — левый Ctrl, тире — правый Ctrl" << QString();
        // 16777249 is Qt::Key_Control, the default key, so the expected settings differ from the
        // defaults in the side alone. The paddles' text stays the same: the straight key has no
        // say in it.
        QTest::newRow("the right Ctrl")
            << QByteArray("[Keying]\r\nkey=16777249\r\nkey_side=right\r\n")
            << changedKeying([](KeyingSettings &s) { s.straightKey.side = KeySide::Right; })
            << false << "правый Ctrl"
            << "Манипулятор: точки — левый Ctrl, тире — правый Ctrl" << QString();
        QTest::newRow("iambic B, paddles swapped: the paddle rows")
            << QByteArray("[Keying]\r\nmode=iambic_b\r\nswap_paddles=1\r\n")
            << changedKeying([](KeyingSettings &s) {
                   s.mode = KeyingMode::IambicB;
                   s.swapPaddles = true;
               })
            << true << "Ctrl (любой)"
            << "Манипулятор: точки — правый Ctrl, тире — левый Ctrl" << QString();
        // 99 is brought down to the upper limit of 60 and noted; 640 Hz is within range and passes
        // without a word. The debounce "x" is no number, so the default of 5 stays, which is why
        // the expected settings don't set it.
        QTest::newRow("own speed and tone, out of range: clamped and said")
            << QByteArray("[Keying]\r\nmode=ultimatic\r\nwpm_as_settings=0\r\nwpm=99\r\n"
                          "tone_as_settings=0\r\ntone=640\r\ndebounce=x\r\n")
            << changedKeying([](KeyingSettings &s) {
                   s.mode = KeyingMode::Ultimatic;
                   s.wpmAsSettings = false;
                   s.wpm = 60;
                   s.toneAsSettings = false;
                   s.toneHz = 640;
               })
            << true << "Ctrl (любой)"
            << "Манипулятор: точки — левый Ctrl, тире — правый Ctrl"
            << QStringLiteral("«wpm» = 99 взято как 60 (от 5 до 60 слов/мин). «debounce» = «x» "
                              "не число: взято 5.");
    }
    void load()
    {
        QFETCH(QByteArray, keying);
        QFETCH(KeyingSettings, expected);
        QFETCH(bool, paddles);
        QFETCH(QString, keyName);
        QFETCH(QString, paddlesText);
        QFETCH(QString, note);
        // The spy is connected before the load, so a changed() emitted while the controls are
        // being filled would be counted.
        QSignalSpy changed(sheet.get(), &KeyingSheet::changed);
        file->load(*sheet, "[Config]\r\nLong=30\r\n" + keying);
        QVERIFY(sheet->settings() == expected);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(sheet->noteLabel->text(), note);
        QCOMPARE(sheet->keyNameLabel->text(), keyName);
        QCOMPARE(sheet->paddlesLabel->text(), paddlesText);
        // The sheet is not shown in this test, so isVisible() would be false for all its controls.
        // isHidden() tells whether a control was itself hidden, which is what the choice of rows
        // comes down to.
        const std::vector<QWidget *> straightRows{sheet->keyCaption, sheet->keyNameLabel,
                                                  sheet->assignButton, sheet->defaultButton};
        for (QWidget *straight : straightRows)
            QCOMPARE(straight->isHidden(), paddles);
        for (QWidget *paddle : std::vector<QWidget *>{sheet->paddlesLabel, sheet->swapBox})
            QCOMPARE(paddle->isHidden(), !paddles);
        // The texts are picked by the mode's number, so the list has to keep the order of
        // KeyingMode's values. A mode added in the middle or moved needs the same done here.
        QCOMPARE(sheet->modeBox->currentText(),
                 QStringList({"Простой ключ", "Ямбический A", "Ямбический B",
                              "Ultimatic"})[int(expected.mode)]);
        // A value tied to the settings is shown but can't be edited; its edit opens when the tie
        // is undone.
        QCOMPARE(sheet->wpmEdit->isEnabled(), !expected.wpmAsSettings);
        QCOMPARE(sheet->toneEdit->isEnabled(), !expected.toneAsSettings);
    }

    // A file without the section stays as it was while nothing is changed; every change of the
    // learner's is one changed(), stored in the section and read back the same.
    void saveRoundTrip()
    {
        const QByteArray before = "[Config]\r\nLong=30\r\nfreg=1000\r\n";
        file->load(*sheet, before);
        file->save(*sheet);
        QCOMPARE(readBytes(file->path()), before);

        // Made after the first load and save, so the count below takes in the eight edits and
        // nothing before them.
        QSignalSpy changed(sheet.get(), &KeyingSheet::changed);
        sheet->modeBox->setCurrentIndex(int(KeyingMode::IambicA));
        sheet->swapBox->click();
        // Untied before the speed is set: a tied sheet shows the settings' speed, here 40, and
        // keeps its own apart. The tone is done in the same order.
        sheet->wpmAsSettingsBox->click();
        sheet->wpmEdit->setValue(18.5);
        sheet->toneAsSettingsBox->click();
        sheet->toneEdit->setValue(600);
        sheet->keyDownEdit->setValue(25);
        sheet->debounceEdit->setValue(8);
        // A spin box or a combo box signals when its value really changes, so each value set above
        // has to differ from the one shown before it, or the count falls short of eight.
        QCOMPARE(changed.count(), 8);
        // The values go by position in KeyingSettings: mode, straight key, swapped paddles, speed
        // tied, speed, tone tied, tone, longest key-down, debounce, serial port, its key line. The
        // empty braces stand for the defaults; for the line that is the enumerator numbered 0, so
        // it has to stay the default one.
        const KeyingSettings expected{
            KeyingMode::IambicA, {}, true, false, 18.5, false, 600, 25, 8, {}, {}};
        QVERIFY(sheet->settings() == expected);
        file->save(*sheet);
        const platform::ProfileFile ini(file->path());
        // The raw strings are read here to pin the stored form itself: a mode by its word, a speed
        // with a decimal point, a key by Qt's number. The round trip below would pass with any
        // form that load and save agree on.
        QCOMPARE(ini.readString("Keying", "mode", ""), QString("iambic_a"));
        QCOMPARE(ini.readString("Keying", "wpm", ""), QString("18.5"));
        QCOMPARE(ini.readString("Keying", "key", ""), QString::number(Qt::Key_Control));
        // This sheet is given no fields to follow. Speed and tone were both saved untied, so it
        // needs none, and its note must stay empty.
        KeyingSheet again;
        again.load(ini);
        QVERIFY(again.settings() == expected);
        QCOMPARE(again.noteLabel->text(), QString());
    }

    // "как в настройках" shows the settings' speed and tone and follows them without a change of
    // its own; untied, the own value goes on from the one shown.
    void followsTheSettings_data()
    {
        QTest::addColumn<QString>("dotText");
        QTest::addColumn<QString>("toneText");
        QTest::addColumn<double>("wpm");
        QTest::addColumn<int>("toneHz");
        QTest::addColumn<QString>("note");
        // These are the texts init() has already put in the fields. Setting the same text again
        // emits no textChanged(), so this row checks what the sheet took over when it was made.
        QTest::newRow("30 ms, 1000 Hz") << "30"
                                        << "1000" << 40.0 << 1000 << QString();
        // 1200 / 35 = 34.2857..., shown as 34.3.
        QTest::newRow("35 ms: one decimal") << "35"
                                            << "800" << 34.3 << 800 << QString();
        // 1200 / 10 = 120 WPM is shown as 60 and 2500 Hz as 2000, the upper limits, and the note
        // names both the value asked for and the one taken.
        QTest::newRow("10 ms and 2500 Hz: beyond the key's range, said")
            << "10"
            << "2500" << 60.0 << 2000
            << QStringLiteral("Точка 10 мс — 120 слов/мин: ключ берёт 60 (от 5 до 60). Частота "
                              "2500 Гц: тон ключа 2000 Гц (от 200 до 2000).");
        // Text that is no number and an empty field are treated alike: the sheet falls back on its
        // own 20 WPM and 700 Hz and says so for each.
        QTest::newRow("no numbers: the own values, said")
            << "abc"
            << "" << 20.0 << 700
            << QStringLiteral("Точка «abc» не число: ключ на своей скорости, 20 слов/мин. Частота "
                              "«» не число: тон ключа 700 Гц.");
    }
    void followsTheSettings()
    {
        QFETCH(QString, dotText);
        QFETCH(QString, toneText);
        QFETCH(double, wpm);
        QFETCH(int, toneHz);
        QFETCH(QString, note);
        QSignalSpy changed(sheet.get(), &KeyingSheet::changed);
        dot->setText(dotText);
        tone->setText(toneText);
        QCOMPARE(sheet->wpmEdit->value(), wpm);
        QCOMPARE(sheet->toneEdit->value(), toneHz);
        QCOMPARE(sheet->noteLabel->text(), note);
        QCOMPARE(changed.count(), 0);
        // What the fields give is for show. The stored speed and tone are still the defaults, so a
        // file saved now would not pick up the settings window's values.
        QVERIFY(sheet->settings() == KeyingSettings());

        sheet->wpmAsSettingsBox->click();
        sheet->toneAsSettingsBox->click();
        QCOMPARE(changed.count(), 2);
        QVERIFY(sheet->wpmEdit->isEnabled() && sheet->toneEdit->isEnabled());
        // Untying takes the shown value over as the own one. In the 35 ms row that is 34.3, not
        // the default 20, and in the 10 ms row it is the limited 60.
        QCOMPARE(sheet->settings().wpm, wpm);
        QCOMPARE(sheet->settings().toneHz, toneHz);
        // With both ties undone the fields no longer matter, so whatever the note said of them has
        // to go.
        QCOMPARE(sheet->noteLabel->text(), QString());
        // Untied, the settings' fields are not looked at.
        dot->setText("60");
        QCOMPARE(sheet->wpmEdit->value(), wpm);
        sheet->wpmEdit->setValue(12);
        // Tied again: the settings' speed shown, the own one kept.
        sheet->wpmAsSettingsBox->click();
        // The dot field still reads 60 from above, and 1200 / 60 = 20. The own speed is 12 by now,
        // so the 20 shown can come from the field alone.
        QCOMPARE(sheet->wpmEdit->value(), 20.0);
        QCOMPARE(sheet->settings().wpm, 12.0);
        QVERIFY(sheet->settings().wpmAsSettings);
    }

    // The key pressed after "Назначить клавишу…", wherever the focus is, becomes the straight key
    // with its side; the widget with the focus sees nothing of it.
    void captureTakesTheNextKey_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<uint>("scanCode");
        QTest::addColumn<uint>("keysym");
        QTest::addColumn<KeyboardKey>("chosen");
        QTest::addColumn<QString>("name");
        // Both Ctrls share one Qt key code, so it is the keysym, 0xffe3 here and 0xffe4 in the
        // next row, that settles the side.
        QTest::newRow("left Ctrl") << int(Qt::Key_Control) << 37u << 0xffe3u
                                   << KeyboardKey{Qt::Key_Control, KeySide::Left} << "левый Ctrl";
        QTest::newRow("right Ctrl")
            << int(Qt::Key_Control) << 105u << 0xffe4u
            << KeyboardKey{Qt::Key_Control, KeySide::Right} << "правый Ctrl";
        QTest::newRow("right Shift")
            << int(Qt::Key_Shift) << 62u << 0xffe2u << KeyboardKey{Qt::Key_Shift, KeySide::Right}
            << "правый Shift";
        QTest::newRow("left Alt") << int(Qt::Key_Alt) << 64u << 0xffe9u
                                  << KeyboardKey{Qt::Key_Alt, KeySide::Left} << "левый Alt";
        QTest::newRow("left Super, which Qt calls Meta")
            << int(Qt::Key_Meta) << 133u << 0xffebu << KeyboardKey{Qt::Key_Meta, KeySide::Left}
            << "левый Meta";
        QTest::newRow("Space") << int(Qt::Key_Space) << 65u << 0x20u
                               << KeyboardKey{Qt::Key_Space, KeySide::Either} << "Пробел";
        QTest::newRow("F5") << int(Qt::Key_F5) << 71u << 0xffc2u
                            << KeyboardKey{Qt::Key_F5, KeySide::Either} << "F5";
        // The test sends its events to the mode box, where a Down would move the selection to the
        // next mode. The index staying 0 shows that the box did not get it.
        QTest::newRow("the down arrow, which the mode box would take")
            << int(Qt::Key_Down) << 116u << 0xff54u << KeyboardKey{Qt::Key_Down, KeySide::Either}
            << "Down";
        // For a letter outside Latin, Qt's key code is the upper-case letter's Unicode value:
        // 0x416 is Ж.
        QTest::newRow("Ж of a Russian layout")
            << 0x416 << 39u << 0x6f6u << KeyboardKey{0x416, KeySide::Either} << "Ж";
    }
    void captureTakesTheNextKey()
    {
        QFETCH(int, key);
        QFETCH(uint, scanCode);
        QFETCH(uint, keysym);
        QFETCH(KeyboardKey, chosen);
        QFETCH(QString, name);
        QSignalSpy changed(sheet.get(), &KeyingSheet::changed);
        sheet->assignButton->click();
        QVERIFY(sheet->capturing());
        QCOMPARE(sheet->keyNameLabel->text(), QString("нажмите клавишу… (Esc — отмена)"));
        // The event goes straight to the mode box and not to the button just clicked, so the sheet
        // has to catch it before the receiving widget handles it.
        SendKey(sheet->modeBox, key, scanCode, keysym);
        QVERIFY(!sheet->capturing());
        QCOMPARE(sheet->modeBox->currentIndex(), 0);
        QVERIFY(sheet->settings().straightKey == chosen);
        QCOMPARE(sheet->keyNameLabel->text(), name);
        // One key chosen is one change, though both a press and a release were sent.
        QCOMPARE(changed.count(), 1);
        QVERIFY(sheet->defaultButton->isEnabled());
        // Keys after the choice are the program's again.
        SendKey(sheet->modeBox, Qt::Key_Down, 116, 0xff54);
        // The same Down that was taken in the choice now moves the box from the first mode to the
        // second, which also proves that the check of index 0 above could have failed.
        QCOMPARE(sheet->modeBox->currentIndex(), 1);
        // "По умолчанию": either Ctrl again.
        sheet->modeBox->setCurrentIndex(0);
        // The mode went back to the straight key first, since the paddle modes hide this button.
        // None of the rows chooses the default key, so the button is enabled and the click takes
        // effect.
        sheet->defaultButton->click();
        QVERIFY(sheet->settings().straightKey == KeyboardKey());
        QCOMPARE(sheet->keyNameLabel->text(), QString("Ctrl (любой)"));
        QVERIFY(!sheet->defaultButton->isEnabled());
    }

    // What ends a choice without a key, and what does not end it.
    void captureWithoutAKey_data()
    {
        // how names the branch taken in the test. A word it doesn't know falls through to the last
        // branch, the repeat, so a new row needs a branch of its own.
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("stillCapturing");
        QTest::addColumn<QString>("shown");
        QTest::newRow("Escape cancels") << "escape" << false << "левый Ctrl";
        QTest::newRow("a mouse click cancels, and does nothing else")
            << "click" << false << "левый Ctrl";
        QTest::newRow("hiding the tab cancels") << "hide" << false << "левый Ctrl";
        // The refusal takes the place of the prompt in the key's label, and the choice stays open
        // for another key.
        QTest::newRow("a key Qt does not know is refused, the choice goes on")
            << "unknown" << true << "эту клавишу программа не различает: нажмите другую";
        QTest::newRow("a key's repeat is not a key pressed")
            << "repeat" << true << "нажмите клавишу… (Esc — отмена)";
    }
    void captureWithoutAKey()
    {
        QFETCH(QString, how);
        QFETCH(bool, stillCapturing);
        QFETCH(QString, shown);
        // The test starts from the left Ctrl and not from the default, so that a cancelled choice
        // that restores the old key can be told from one that resets it to either Ctrl.
        KeyingSettings left;
        left.straightKey = {Qt::Key_Control, KeySide::Left};
        sheet->setSettings(left);
        // Hiding the tab and clicking with the mouse mean something for a widget on screen, so the
        // sheet is shown and its exposure awaited.
        sheet->show();
        QVERIFY(QTest::qWaitForWindowExposed(sheet.get()));
        QSignalSpy changed(sheet.get(), &KeyingSheet::changed);
        // Despite its name, this spy watches the default button. With the left Ctrl set the button
        // is enabled, so a count of 0 means that the cancelling click was swallowed, not that the
        // button was dead.
        QSignalSpy swapped(sheet->defaultButton, &QPushButton::clicked);
        sheet->assignButton->click();
        // Escape is known by its Qt code alone, so QTest's own key function will do. The unknown
        // key and the repeat go through SendKey(), which can set the native codes and the repeat
        // flag.
        if (how == "escape")
            QTest::keyClick(sheet->assignButton, Qt::Key_Escape);
        else if (how == "click")
            QTest::mouseClick(sheet->defaultButton, Qt::LeftButton);
        else if (how == "hide")
            sheet->hide();
        else if (how == "unknown")
            SendKey(sheet->assignButton, Qt::Key_unknown, 248, 0);
        else
            SendKey(sheet->assignButton, Qt::Key_Space, 65, 0x20, true);
        QCOMPARE(sheet->capturing(), stillCapturing);
        QCOMPARE(sheet->keyNameLabel->text(), shown);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(swapped.count(), 0);
        QVERIFY(sheet->settings().straightKey == left.straightKey);
    }

    // While a key is chosen no shortcut fires: Escape, which closes the training window, only
    // ends the choice. Without a choice the same key press does fire it.
    void captureHoldsShortcuts()
    {
        auto *escapes = new QShortcut(QKeySequence(Qt::Key_Escape), sheet.get());
        QSignalSpy fired(escapes, &QShortcut::activated);
        sheet->show();
        // A shortcut of the sheet fires while its window is active, so the test waits for that.
        // Without it the first count of 0 would prove nothing.
        sheet->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(sheet.get()));
        sheet->assignButton->click();
        // QTest::keyClick() offers the key to the shortcuts before the widget gets it; the plain
        // sendEvent() of SendKey() would pass them by.
        QTest::keyClick(sheet->modeBox, Qt::Key_Escape);
        QVERIFY(!sheet->capturing());
        QCOMPARE(fired.count(), 0);
        QTest::keyClick(sheet->modeBox, Qt::Key_Escape);
        // The second Escape fires the shortcut, so the 0 above was the choice's doing and not a
        // shortcut that never worked.
        QCOMPARE(fired.count(), 1);
    }

    // Where the build offers it, a serial port named on the tab keys too, its lines either way
    // round, "нет" being none, and the name stays over a new listing of the ports. Where the
    // build doesn't, the tab has no such controls, says nothing of a port and keeps the file's.
    void serialPort()
    {
        KeyingSettings stored;
        stored.serialPort = QStringLiteral("ttyS1");
        stored.serialKeyLine = training::SerialLine::Dsr;
        // The build decides which half runs. Without serial support both boxes are null, so
        // nothing past this branch may be reached.
        if (!KeyingSheet::offersSerialPort()) {
            QVERIFY(sheet->serialPortBox == nullptr && sheet->serialLinesBox == nullptr);
            QVERIFY(!sheet->helpLabel->text().contains(QStringLiteral("Порт")));
            // Settings must come out of the sheet as they went in even where it has no controls
            // for them; otherwise saving in such a build would lose the port named in the file.
            sheet->setSettings(stored);
            QVERIFY(sheet->settings() == stored);
            return;
        }
        QVERIFY(sheet->helpLabel->text().contains(QStringLiteral("Порт: CTS")));
        QCOMPARE(sheet->serialPortBox->itemText(0), QString("нет"));
        QCOMPARE(sheet->serialPortBox->currentText(), QString("нет"));
        QVERIFY(sheet->serialLinesBox->isHidden());
        QSignalSpy changed(sheet.get(), &KeyingSheet::changed);
        // The box is editable, so a port can be named whether or not it is listed at the moment.
        // Naming one also brings up the box for its lines.
        sheet->serialPortBox->setEditText(QStringLiteral("ttyUSB7"));
        QCOMPARE(sheet->settings().serialPort, QString("ttyUSB7"));
        QVERIFY(!sheet->serialLinesBox->isHidden());
        // The box starts unticked with the key on CTS; ticked, it puts the key on DSR.
        sheet->serialLinesBox->click();
        QCOMPARE(int(sheet->settings().serialKeyLine), int(training::SerialLine::Dsr));
        QCOMPARE(changed.count(), 2);
        file->save(*sheet);
        KeyingSheet again;
        again.load(platform::ProfileFile(file->path()));
        QCOMPARE(again.serialPortBox->currentText(), QString("ttyUSB7"));
        QVERIFY(again.serialLinesBox->isChecked());
        QVERIFY(again.settings() == sheet->settings());

        // The first entry is the word "нет" on screen but an empty string in the settings, so the
        // word itself never gets stored as a port's name.
        sheet->serialPortBox->setCurrentIndex(0);
        QCOMPARE(sheet->settings().serialPort, QString());
        QVERIFY(sheet->serialLinesBox->isHidden());
        sheet->setSettings(stored);
        QCOMPARE(sheet->serialPortBox->currentText(), QString("ttyS1"));
        // The name and the first entry are checked again once the sheet is on screen, as ttyS1
        // need not be among the ports of the machine running the test.
        sheet->show();
        QVERIFY(QTest::qWaitForWindowExposed(sheet.get()));
        QCOMPARE(sheet->serialPortBox->currentText(), QString("ttyS1"));
        QCOMPARE(sheet->serialPortBox->itemText(0), QString("нет"));
        QVERIFY(sheet->settings() == stored);
    }

    void keyNames_data()
    {
        // The "(любой)" suffix is for keys that have two sides. A letter or Return also carries
        // KeySide::Either, yet its name stands bare.
        QTest::addColumn<KeyboardKey>("key");
        QTest::addColumn<QString>("name");
        QTest::newRow("either Ctrl") << KeyboardKey() << "Ctrl (любой)";
        QTest::newRow("right Alt") << KeyboardKey{Qt::Key_Alt, KeySide::Right} << "правый Alt";
        QTest::newRow("either Shift")
            << KeyboardKey{Qt::Key_Shift, KeySide::Either} << "Shift (любой)";
        QTest::newRow("a letter") << KeyboardKey{Qt::Key_A, KeySide::Either} << "A";
        QTest::newRow("Return") << KeyboardKey{Qt::Key_Return, KeySide::Either} << "Return";
    }
    void keyNames()
    {
        QFETCH(KeyboardKey, key);
        QFETCH(QString, name);
        QCOMPARE(training::keyName(key), name);
    }

    // Every control has a mnemonic or a buddy's, and the tab order runs down the tab, in either
    // kind of mode.
    void keyboardReach_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("straight key") << int(KeyingMode::Straight);
        QTest::newRow("paddles") << int(KeyingMode::IambicA);
    }
    void keyboardReach()
    {
        QFETCH(int, mode);
        KeyingSettings own;
        own.mode = KeyingMode(mode);
        own.straightKey = {Qt::Key_Space, KeySide::Either}; // "По умолчанию" enabled
        // A disabled control is skipped by Tab, so speed and tone are untied here to put their
        // edits into the walk.
        own.wpmAsSettings = false;
        own.toneAsSettings = false;
        sheet->setSettings(own);
        sheet->show();
        QVERIFY(QTest::qWaitForWindowExposed(sheet.get()));
        sheet->modeBox->setFocus();
        // The walk leaves out the rows the mode hides, since Tab doesn't stop at hidden controls.
        // It starts from the mode box, which has the focus already, and ends at the debounce.
        std::vector<QWidget *> order;
        if (own.usesPaddles())
            order = {sheet->swapBox};
        else
            order = {sheet->assignButton, sheet->defaultButton};
        order.insert(order.end(),
                     {sheet->wpmEdit, sheet->wpmAsSettingsBox, sheet->toneEdit,
                      sheet->toneAsSettingsBox, sheet->keyDownEdit, sheet->debounceEdit});
        for (QWidget *next : order) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget *focused = QApplication::focusWidget();
            // Focus on a child, such as the line edit inside a spin box, counts as focus on the
            // control. The control's object name is printed on failure, to tell where the order
            // broke.
            QVERIFY2(focused == next || next->isAncestorOf(focused),
                     qPrintable(next->objectName()));
        }
        // These four labels only display text and lead to no control, so they are let off the
        // rule. A new label of that kind has to be added here.
        const std::set<QLabel *> shown{sheet->keyNameLabel, sheet->paddlesLabel, sheet->helpLabel,
                                       sheet->noteLabel};
        // findChildren() also returns hidden labels, so the captions of the rows the present mode
        // hides are checked too. The ampersand alone is not enough: a label's mnemonic needs a
        // buddy to pass the focus to.
        for (QLabel *label : sheet->findChildren<QLabel *>()) {
            if (shown.count(label) == 0)
                QVERIFY2(label->text().contains(QLatin1Char('&')) && label->buddy() != nullptr,
                         qPrintable(label->text()));
        }
        for (QAbstractButton *button : sheet->findChildren<QAbstractButton *>())
            QVERIFY2(button->text().contains(QLatin1Char('&')), qPrintable(button->text()));
    }
};

TRAINING_TEST_CLASS(KeyingSheetTests);

#include "KeyingSheetTests.moc"
