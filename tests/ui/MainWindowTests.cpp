/*
 * Qt Test cases that hold the program's main window to fixed expectations: geometry, captions,
 * fonts, hints, first states, menu, focus order, keyboard routing, activation and closing. The
 * three forms are built anew by init() for each test function and each data row, on a temporary
 * settings directory and substitute services, and cleanup() takes them down again. A function
 * ending in _data fills a table whose rows the function of the same base name fetches one at a
 * time. Tests about sound empty Services->sound.m_played just before the input and then count the
 * tones in it. Tests that depend on the mouse, the focus or the keyboard show the window first.
 */
#include "UiTests.h"
#include "WindowTestRun.h"

#include "platform/AppDir.h"
#include "platform/SystemServices.h"
#include "platform/testing/Doubles.h"
#include "settings/Unit2.h"
#include "ui/TrainingWindow.h"
#include "ui/Unit1.h"
#include "ui/Unit4.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

namespace {

// Made by init() before the forms and released by cleanup() after them, so the services exist for
// as long as a form does.
std::unique_ptr<platform::testing::TestServices> Services;
// QTemporaryDir deletes its directory when destroyed, so this is released last in cleanup(), when
// no form is left.
std::unique_ptr<QTemporaryDir> IniDir;

// Finds a descendant of the main window at any depth by its objectName, so the names in the data
// tables must match the object names exactly. The result is null for an unknown name; the warning
// then tells which row's control was missing.
QWidget *Control(const char *name)
{
    auto *control = Form1->findChild<QWidget *>(QLatin1String(name));
    if (!control)
        qWarning("no control %s", name);
    return control;
}

// Asking for activation is not enough, because the window system grants it later through the event
// loop. The wait makes focus and key tests start from a settled state, and false means that the
// activation never came in time.
bool ShowActive(QWidget *window)
{
    window->show();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

// The caption a control shows: a button's or label's text, a group box's title.
QString Caption(const QWidget *control)
{
    // QGroupBox keeps its caption in the title property and has no text property, so the general
    // lookup below would give an empty string for it.
    if (auto *box = qobject_cast<const QGroupBox *>(control))
        return box->title();
    // The lookup goes by property name, so one line serves labels, push buttons and tool buttons.
    // A widget without such a property gives an invalid variant and so an empty string, which the
    // Memo1 row of captionsAndFonts expects.
    return control->property("text").toString();
}

// Lets the program be idle (its event loop waiting for input) until the status bar shows
// `hint`, for at most two seconds.
bool HintBecomes(const QString &hint)
{
    QElapsedTimer waited;
    waited.start();
    // The text is compared before any waiting, so a hint that already shows returns at once
    // without running the event loop.
    while (Form1->StatusBar1Panel->text() != hint && waited.elapsed() < 2000) {
        // A nested loop is used instead of processEvents() because the hint changes when the
        // program goes idle, and processEvents() returns without blocking for input.
        // hintWaitsWhileAHandlerRuns shows the difference. The timer ends each idle spell after 10
        // ms so that the text can be looked at again.
        QEventLoop idle;
        QTimer::singleShot(10, &idle, &QEventLoop::quit);
        idle.exec();
    }
    // The text is read once more, so a hint that arrives in the last pass counts even if the two
    // seconds are over.
    return Form1->StatusBar1Panel->text() == hint;
}

} // namespace

// Qt Test runs this before every test function and every data row, so a checked mode, an enabled
// editor or a moved focus in one row cannot reach the next. If a check here fails, the test
// function itself is not run.
void MainWindowTests::init()
{
    // A Morse.ini of each test's own: the window remembers its mode and layout there.
    IniDir = std::make_unique<QTemporaryDir>();
    // Has to come before the forms are made, or they would look for their settings in another
    // directory.
    platform::setAppDirForTesting(IniDir->path());
    Services = std::make_unique<platform::testing::TestServices>();
    // In the order of the program's start; the globals name the windows as they do there.
    new TForm1;
    Form2 = new TForm2;
    Form4 = new TForm4;
    // The pointer from new TForm1 is not stored here, so this also checks that the constructor has
    // set the global Form1.
    QVERIFY(Form1 && Form2 && Form4);
}

// Undoes init() in reverse: the forms from last to first, then the services, then the directory
// setting, and the directory itself at the end.
void MainWindowTests::cleanup()
{
    delete Form4;
    delete Form2;
    delete Form1;
    Form4 = nullptr;
    Form2 = nullptr;
    Services.reset();
    platform::setAppDirForTesting(QString());
    IniDir.reset();
}

void MainWindowTests::window()
{
    QVERIFY(ShowActive(Form1));
    QCOMPARE(Form1->windowTitle(), QStringLiteral(" Тиктон (v1.3)"));
    // The menu bar's height depends on style and font, so it is measured and the other positions
    // are computed from it. With a height of 22 the window is 681 x 452, the panel starts at y =
    // 22 and the status bar at 22 + 411 = 433.
    const int menuHeight = Form1->MainMenu1->height();
    QVERIFY(menuHeight > 0);
    // 430 is the panel's 411 plus the status bar's 19, so the three parts fill the window without
    // a gap.
    QCOMPARE(Form1->size(), QSize(681, menuHeight + 430));
    // Equal minimum and maximum sizes are what keep the user from resizing the window; the fixed
    // child positions count on that.
    QCOMPARE(Form1->minimumSize(), Form1->size());
    QCOMPARE(Form1->maximumSize(), Form1->size());
    QCOMPARE(Form1->MainMenu1->geometry().top(), 0);
    QCOMPARE(Form1->Panel1->geometry(), QRect(0, menuHeight, 681, 411));
    QCOMPARE(Form1->StatusBar1->geometry(), QRect(0, menuHeight + 411, 681, 19));
    QCOMPARE(Form1->Panel1->frameShadow(), QFrame::Raised);
    // A layout would move the children, whose fixed coordinates controlPlaces() compares.
    QVERIFY(!Form1->Panel1->layout());

    const Qt::WindowFlags flags = Form1->windowFlags();
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(flags & Qt::WindowSystemMenuHint);
    // The size must have been set in pixels: pixelSize() gives -1 for a font set in points, and a
    // point size would change with the screen's resolution while the control places do not.
    QCOMPARE(Form1->font().pixelSize(), 11);

    // The program's icon: 32 x 32 in at most 16 colours.
    const QImage icon(QStringLiteral(":/tikton.png"));
    // An icon that could not be loaded is a null image of size 0 x 0, so the test stops here
    // before pixels outside the image are read.
    QCOMPARE(icon.size(), QSize(32, 32));
    QSet<QRgb> colours;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x)
            colours.insert(icon.pixel(x, y));
    }
    // The lower bound rejects an icon that is blank or has just two colours, which the limit of 16
    // alone would let through.
    QVERIFY(colours.size() > 2 && colours.size() <= 16);
}

void MainWindowTests::controlPlaces_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("place");
    // True for the two labels, whose size follows their text and so the font; for them the row
    // fixes the top left corner and the size in it is not compared.
    QTest::addColumn<bool>("sizedToText");

    // Places are relative to each control's parent. CheckBox1 at (8, 24) sits in GroupBox1 at
    // (528, 16), which puts it at (536, 40) on the panel. BitBtn3 and BitBtn4 share one rectangle
    // on purpose: one lies over the other.
    const struct
    {
        const char *name;
        QRect place;
        bool sizedToText;
    } controls[] = {
        {"Memo1", {160, 8, 361, 169}, false},        {"Gauge1", {16, 96, 129, 24}, false},
        {"SpeedButton1", {8, 152, 49, 22}, false},   {"SpeedButton2", {56, 152, 49, 22}, false},
        {"SpeedButton3", {104, 152, 49, 22}, false}, {"GroupBox1", {528, 16, 144, 105}, false},
        {"CheckBox1", {8, 24, 57, 17}, false},       {"CheckBox2", {8, 47, 48, 18}, false},
        {"CheckBox3", {8, 72, 72, 16}, false},       {"Label1", {40, 344, 55, 13}, true},
        {"TrackBar1", {12, 360, 113, 36}, false},    {"Label3", {128, 368, 7, 16}, true},
        {"BitBtn3", {640, 368, 31, 33}, false},      {"BitBtn4", {640, 368, 31, 33}, false},
    };
    for (const auto &control : controls)
        QTest::newRow(control.name)
            << QString::fromLatin1(control.name) << control.place << control.sizedToText;

    // The keypad, row by row: left of each key, top, and the widths (height is 33 but in row 2).
    const int lefts[46] = {151, 183, 213, 245, 277, 309, 341, 372, 404, 436, 468, 499,
                           151, 183, 213, 245, 277, 309, 341, 372, 404, 436, 468, 499,
                           166, 198, 230, 262, 293, 325, 356, 388, 420, 451, 483, 183,
                           213, 245, 277, 309, 341, 372, 404, 436, 468, 230};
    // Both arrays are indexed by key number minus one, so an entry added or dropped in the middle
    // shifts the keys after it. The last entries, 230 and 222, belong to the wide Button46.
    const int widths[46] = {33, 32, 33, 33, 33, 33, 32, 33, 33, 33, 33, 32, 33, 32, 33, 33,
                            33, 33, 32, 33, 33, 33, 33, 32, 33, 33, 33, 32, 33, 33, 33, 33,
                            32, 33, 33, 32, 33, 33, 33, 33, 32, 33, 33, 33, 33, 222};
    for (int n = 1; n <= 46; ++n) {
        // The rows hold keys 1 to 12, 13 to 24, 25 to 35, 36 to 45, and 46 alone. For n = 13 this
        // gives top 222 and height 32, and with lefts[12] = 151 and widths[12] = 33 the place is
        // (151, 222, 33, 32).
        const int top = n <= 12 ? 190 : n <= 24 ? 222 : n <= 35 ? 253 : n <= 45 ? 285 : 317;
        const int height = n >= 13 && n <= 24 ? 32 : 33;
        const QByteArray name = "Button" + QByteArray::number(n);
        QTest::newRow(name.constData()) << QString::fromLatin1(name)
                                        << QRect(lefts[n - 1], top, widths[n - 1], height) << false;
    }
}

void MainWindowTests::controlPlaces()
{
    QFETCH(QString, name);
    QFETCH(QRect, place);
    QFETCH(bool, sizedToText);
    QWidget *control = Control(name.toLatin1().constData());
    QVERIFY(control);
    // geometry() is relative to the parent, so the numbers mean something only under the right
    // parent. The check boxes belong to the group box, everything else in the table lies directly
    // on the panel.
    const bool inGroup = name.startsWith(QLatin1String("CheckBox"));
    QCOMPARE(control->parentWidget(), inGroup ? static_cast<QWidget *>(Form1->GroupBox1)
                                              : static_cast<QWidget *>(Form1->Panel1));
    if (sizedToText) {
        QCOMPARE(control->pos(), place.topLeft());
        // The exact width depends on how the font is rendered, so it is enough that the text is
        // not cut off.
        QVERIFY(control->width() >= control->sizeHint().width());
    } else {
        QCOMPARE(control->geometry(), place);
    }
}

void MainWindowTests::captionsAndFonts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("pixelSize");

    QTest::newRow("GroupBox1") << "GroupBox1" << QStringLiteral("  Подсказки  ") << 11;
    QTest::newRow("CheckBox1") << "CheckBox1" << QStringLiteral("Знаки") << 11;
    QTest::newRow("CheckBox2") << "CheckBox2" << QStringLiteral("Код") << 11;
    QTest::newRow("CheckBox3") << "CheckBox3" << QStringLiteral("Напевки") << 11;
    QTest::newRow("Label1") << "Label1" << QStringLiteral("Громкость") << 11;
    QTest::newRow("Label3") << "Label3" << QStringLiteral("+") << 13;
    QTest::newRow("BitBtn3") << "BitBtn3" << QStringLiteral("En") << 11;
    QTest::newRow("BitBtn4") << "BitBtn4" << QStringLiteral("Ru") << 11;
    // The editor has no caption, so this row is there for the font size; the empty caption is what
    // Caption() gives for it.
    QTest::newRow("Memo1 text font") << "Memo1" << QString() << 16;

    // The character at position n - 1 is the caption of key n: position 16 is Е on Button17 and
    // position 27 is А on Button28, two keys that the sound tests use.
    const QString keys = QStringLiteral("1234567890.,ЙЦУКЕНГШЩЗХ?ФЫВАПРОЛДЖЭЯЧСМИТЬБЮ/-");
    // A character lost or added in the string would shift every caption after it, so the length is
    // checked before the string is indexed.
    QCOMPARE(keys.size(), 46);
    for (int n = 1; n <= 46; ++n) {
        const QString name = QStringLiteral("Button%1").arg(n);
        QTest::newRow(name.toLatin1().constData()) << name << QString(keys.at(n - 1)) << 11;
    }
}

void MainWindowTests::captionsAndFonts()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(int, pixelSize);
    QWidget *control = Control(name.toLatin1().constData());
    QVERIFY(control);
    QCOMPARE(Caption(control), caption);
    QCOMPARE(control->font().pixelSize(), pixelSize);
    // QFontInfo tells which font is really used after matching. The family in QFont itself would
    // just repeat the request, even where the font is not installed and another stands in for it.
    QCOMPARE(QFontInfo(control->font()).family(), QStringLiteral("DejaVu Sans"));
}

void MainWindowTests::hints_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("hint");

    // An empty hint is an expectation too: that control must not have a status tip. Of the keypad
    // a few keys stand for the rest, with Button46 apart because its hint differs.
    const struct
    {
        const char *name;
        const char *hint;
    } hints[] = {
        {"StatusBar1", "строка подсказок"},
        {"Memo1", "редактор"},
        {"Gauge1", ""},
        {"SpeedButton1", "кнопка старта передачи"},
        {"SpeedButton2", "кнопка паузы передачи"},
        {"SpeedButton3", "кнопка полной остановки передачи"},
        {"GroupBox1", ""},
        {"CheckBox1", "вывод в редактор знаков"},
        {"CheckBox2", "вывод в редактор кода знаков"},
        {"CheckBox3", "вывод в редактор напевок для знаков"},
        {"Label1", ""},
        {"TrackBar1", "регулятор громкости"},
        {"Label3", ""},
        {"BitBtn3", "английские или русские символы"},
        {"BitBtn4", "английские или русские символы"},
        {"Panel1", ""},
        {"Button1", "кнопка символа"},
        {"Button24", "кнопка символа"},
        {"Button45", "кнопка символа"},
        {"Button46", "знак раздела"},
    };
    // The names are plain ASCII, but the hints are Cyrillic and have to be decoded as UTF-8;
    // fromLatin1() would turn each of their bytes into a character of its own.
    for (const auto &row : hints)
        QTest::newRow(row.name) << QString::fromLatin1(row.name) << QString::fromUtf8(row.hint);
}

// Compares the stored status tip without showing the window. Whether the tip reaches the status
// bar is the business of hintFollowsTheMouse.
void MainWindowTests::hints()
{
    QFETCH(QString, name);
    QFETCH(QString, hint);
    QWidget *control = Control(name.toLatin1().constData());
    QVERIFY(control);
    QCOMPARE(control->statusTip(), hint);
}

void MainWindowTests::hintFollowsTheMouse_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");

    QTest::newRow("keypad key") << "Button13" << QStringLiteral("кнопка символа");
    QTest::newRow("wide key") << "Button46" << QStringLiteral("знак раздела");
    QTest::newRow("check box") << "CheckBox3"
                               << QStringLiteral("вывод в редактор напевок для знаков");
    QTest::newRow("track bar") << "TrackBar1" << QStringLiteral("регулятор громкости");
    QTest::newRow("start button") << "SpeedButton1" << QStringLiteral("кнопка старта передачи");
    // The editor starts disabled, and a disabled control must still show its hint.
    QTest::newRow("disabled editor") << "Memo1" << QStringLiteral("редактор");
    QTest::newRow("label shows nothing") << "Label1" << QString();
    QTest::newRow("group box frame shows nothing") << "GroupBox1" << QString();
    QTest::newRow("hidden gauge's place shows nothing") << "Gauge1" << QString();
    QTest::newRow("panel background shows nothing") << "Panel1" << QString();
    QTest::newRow("status bar names itself") << "StatusBar1" << QStringLiteral("строка подсказок");
}

void MainWindowTests::hintFollowsTheMouse()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    QVERIFY(ShowActive(Form1));
    QWidget *control = Control(name.toLatin1().constData());
    QVERIFY(control);

    // Start over a control with another hint, so that every row sees a change.
    QTest::mouseMove(Form1->Button(5));
    // Waiting for the first hint proves that mouse tracking works; without it, the rows that
    // expect an empty text could pass on a status bar that had never shown anything.
    QVERIFY(HintBecomes(QStringLiteral("кнопка символа")));
    // Over the panel's own background, the group box's frame (below the check boxes) and the
    // hidden gauge, no control with a hint is under the mouse.
    QWidget *over = control;
    // The centre serves for every control that can receive the mouse itself; the three cases below
    // need a point of their own.
    QPoint spot = control->rect().center();
    if (name == QLatin1String("Panel1")) {
        // This point is free of children: x = 80 is left of the keypad, which starts at 151, and y
        // = 250 is between the transmission buttons, which end at 174, and Label1 at 344.
        spot = QPoint(80, 250);
    } else if (name == QLatin1String("GroupBox1")) {
        // CheckBox3 ends at 72 + 16 = 88 and the group box is 105 high, so y = 97 is inside the
        // box and below its last check box.
        spot = QPoint(100, 97);
    } else if (name == QLatin1String("Gauge1")) {
        // A hidden widget gets no mouse events, so the move goes to the panel below it. The
        // gauge's geometry is in panel coordinates, and its centre, (80, 107), can be used there
        // unchanged.
        over = Form1->Panel1;
        spot = control->geometry().center();
    }
    QTest::mouseMove(over, spot);
    QVERIFY(HintBecomes(shown));
    QCOMPARE(Form1->StatusBar1Panel->text(), shown);
    // The mask leaves out the vertical alignment, which this test does not fix.
    QCOMPARE(Form1->StatusBar1Panel->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
}

void MainWindowTests::hintWaitsWhileAHandlerRuns()
{
    QVERIFY(ShowActive(Form1));
    QTest::mouseMove(Form1->Button(5));
    QVERIFY(HintBecomes(QStringLiteral("кнопка символа")));

    // A handler that processes messages and waits for them, as a transmission does; the mouse
    // moves onto the track bar meanwhile.
    QString during;
    bool returned = false;
    // The zero timer starts the handler from within the event loop of HintBecomes() below, so the
    // handler runs nested in that loop, and the local variables it captures by reference are still
    // alive.
    QTimer::singleShot(0, Form1, [&] {
        QTest::mouseMove(Form1->TrackBar1);
        platform::QtEventPump pump;
        // The short timer keeps events coming, so each wait in the loop has something to wake up
        // for.
        QTimer ticks;
        ticks.start(2);
        for (int i = 0; i < 20; ++i) {
            pump.processEvents();
            pump.waitForEvents(5);
        }
        // Read while the handler is still running. By now the mouse has been over the track bar
        // for twenty rounds of event processing, and the old hint must still be there.
        during = Form1->StatusBar1Panel->text();
        returned = true;
    });
    QVERIFY(HintBecomes(QStringLiteral("регулятор громкости")));
    // Shows that the handler ran to its end, so that the text compared next was really taken
    // during the run.
    QVERIFY(returned);
    QCOMPARE(during, QStringLiteral("кнопка символа"));
}

void MainWindowTests::initialStates()
{
    // The text is converted to QByteArray so that a failure prints its bytes, line ends included.
    // The expected start is a single line break.
    QCOMPARE(QByteArray::fromStdString(Form1->Memo1->text()), QByteArray("\r\n"));
    QVERIFY(!Form1->Memo1->isEnabled());
    QVERIFY(Form1->Memo1->tabChangesFocus());
    QCOMPARE(Form1->Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(Form1->Memo1->lineWrapMode(), QPlainTextEdit::WidgetWidth);

    // isVisible() would be false for every child here, since this test never shows the window.
    // isHidden() tells whether the gauge itself was hidden.
    QVERIFY(Form1->Gauge1->isHidden());
    QCOMPARE(Form1->Gauge1->progress(), 0);
    QCOMPARE(Form1->Gauge1->minValue(), 0);
    QCOMPARE(Form1->Gauge1->maxValue(), 100);

    for (QToolButton *button : {Form1->SpeedButton1, Form1->SpeedButton2, Form1->SpeedButton3}) {
        QVERIFY(!button->isChecked());
        QVERIFY(!button->isDown());
        // Without a focus policy these buttons leave the keyboard where it was when they are
        // clicked, so typing goes on at the same control.
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
    }
    QVERIFY(!Form1->SpeedButton1->isCheckable());
    // Of the three, pause alone stays down after a click, since it stands for a state rather than
    // a single action.
    QVERIFY(Form1->SpeedButton2->isCheckable());
    QVERIFY(!Form1->SpeedButton3->isCheckable());

    QVERIFY(Form1->CheckBox1->isChecked());
    QVERIFY(!Form1->CheckBox2->isChecked());
    QVERIFY(Form1->CheckBox3->isChecked());

    QSlider *volume = Form1->TrackBar1;
    QCOMPARE(volume->orientation(), Qt::Horizontal);
    QCOMPARE(volume->value(), 50);
    QCOMPARE(volume->minimum(), 0);
    QCOMPARE(volume->maximum(), 100);
    QCOMPARE(volume->singleStep(), 10);
    QCOMPARE(volume->pageStep(), 2);
    QCOMPARE(volume->tickPosition(), QSlider::TicksBothSides);
    QCOMPARE(volume->tickInterval(), 10);
    QCOMPARE(volume->cursor().shape(), Qt::SizeHorCursor);

    // "Ru" lies above "En": both visible and enabled, "Ru" is what shows.
    for (QPushButton *toggle : {Form1->BitBtn3, Form1->BitBtn4}) {
        QVERIFY(!toggle->isHidden());
        QVERIFY(toggle->isEnabled());
        QCOMPARE(toggle->cursor().shape(), Qt::PointingHandCursor);
    }
    // (655, 384) is the centre of the rectangle that both toggles share, and childAt() returns the
    // topmost child there.
    QCOMPARE(Form1->Panel1->childAt(655, 384), Form1->BitBtn4);
    // The toggle underneath is kept out of the Tab order, so Tab does not stop at a button that
    // cannot be seen.
    QVERIFY(!(Form1->BitBtn3->focusPolicy() & Qt::TabFocus));
    QVERIFY(Form1->BitBtn4->focusPolicy() & Qt::TabFocus);

    // Keypad: only the wide key is a tab stop; every key takes the focus when clicked.
    for (int n = 1; n <= 46; ++n) {
        QPushButton *key = Form1->Button(n);
        QCOMPARE(key->objectName(), QStringLiteral("Button%1").arg(n));
        // The flag test is converted to bool to compare with n == 46: true is expected for the
        // wide key and false for the other 45.
        QCOMPARE(bool(key->focusPolicy() & Qt::TabFocus), n == 46);
        QVERIFY(key->focusPolicy() & Qt::ClickFocus);
        // An auto-default button in a dialog reacts to Enter, which the keypad keys must not do.
        QVERIFY(!key->autoDefault());
    }

    // Hints go to the status bar only.
    for (QWidget *widget : Form1->findChildren<QWidget *>())
        QVERIFY2(widget->toolTip().isEmpty(), qPrintable(widget->objectName()));
}

void MainWindowTests::toneGeneratorAsCreated()
{
    const TToneSynth &synth = *Form1->ToneSynth1;
    // QCOMPARE needs both sides to be of the same type, hence the casts of the expected numbers to
    // int16_t.
    QCOMPARE(synth.Frequency(), std::int16_t(1000));
    QCOMPARE(synth.Duration(), std::int16_t(1000));
    QCOMPARE(synth.Attack(), std::int16_t(0));
    QCOMPARE(synth.Decay(), std::int16_t(0));
    QCOMPARE(synth.Sustain(), std::int16_t(0));
    QCOMPARE(synth.Release(), std::int16_t(0));
    QVERIFY(!synth.Async());
    QVERIFY(!synth.Loop());
    QCOMPARE(synth.Resolution(), ts8Bit);
    QCOMPARE(synth.Quality(), tsLoQ);
    QCOMPARE(synth.Waveform(), tsSine);
    QCOMPARE(synth.LeftVolume(), std::int16_t(100));
    QCOMPARE(synth.RightVolume(), std::int16_t(100));
    QVERIFY(!synth.Loading());
}

void MainWindowTests::menu()
{
    QMenuBar *bar = Form1->MainMenu1;
    QCOMPARE(Form1->menuBar(), bar);
    const QList<QAction *> top = bar->actions();
    QCOMPARE(top.size(), 4);
    // The first two entries of the bar are submenus, so they are recognised by their menuAction();
    // the other two are plain actions without a menu below them.
    QCOMPARE(top[0], Form1->N1->menuAction());
    QCOMPARE(top[1], Form1->N2->menuAction());
    QCOMPARE(top[2], Form1->N3);
    QCOMPARE(top[3], Form1->N4);
    QCOMPARE(Form1->N1->title(), QStringLiteral("&Текст"));
    QCOMPARE(Form1->N2->title(), QStringLiteral("&Передача"));
    QCOMPARE(Form1->N3->text(), QStringLiteral("&Настройки"));
    QCOMPARE(Form1->N4->text(), QStringLiteral("&Автор"));
    QVERIFY(!Form1->N3->menu());
    QVERIFY(!Form1->N4->menu());

    // The menu's own items come first; the sound save follows them behind a separator.
    const QList<QAction *> text = Form1->N1->actions().mid(0, 5);
    QCOMPARE(text, (QList<QAction *>{Form1->N5, Form1->N6, Form1->N7, Form1->N8, Form1->N9}));
    // Five items of the first group, the separator at index 5 and the two save items at 6 and 7
    // make eight.
    QCOMPARE(Form1->N1->actions().size(), 8);
    QVERIFY(Form1->N1->actions()[5]->isSeparator());
    QCOMPARE(Form1->N1->actions()[6], Form1->N14);
    QCOMPARE(Form1->N14->text(), QStringLiteral("Сохранить звук…"));
    QCOMPARE(Form1->N1->actions()[7], Form1->N15);
    QCOMPARE(Form1->N15->text(), QStringLiteral("Сохранить урок…"));
    QCOMPARE(Form1->N5->text(), QStringLiteral("Открыть"));
    QCOMPARE(Form1->N6->text(), QStringLiteral("Сохранить как..."));
    QCOMPARE(Form1->N7->text(), QStringLiteral("Новый"));
    QVERIFY(Form1->N8->isSeparator());
    QCOMPARE(Form1->N9->text(), QStringLiteral("Выход"));

    // The four modes come first, then the drills' five; the copy check's items follow after a
    // separator.
    const QList<QAction *> modes = Form1->N2->actions().mid(0, 4);
    QCOMPARE(modes, (QList<QAction *>{Form1->N10, Form1->N11, Form1->N12, Form1->N13}));
    QStringList drills;
    for (const QAction *drill : Form1->N2->actions().mid(4, 5)) {
        QVERIFY(drill->isCheckable() && !drill->isChecked());
        drills << drill->objectName();
    }
    QCOMPARE(drills, (QStringList{"Drill_calls", "Drill_words", "Drill_abbreviations", "Drill_qso",
                                  "Drill_radiogram"}));
    // value() gives null for an index past the end where operator[] would assert, so a menu that
    // is too short fails the check instead of stopping the program. Index 9 follows the four modes
    // and five drills.
    QVERIFY(Form1->N2->actions().value(9) && Form1->N2->actions().value(9)->isSeparator());
    const QStringList captions{QStringLiteral("только цифры"), QStringLiteral("только буквы"),
                               QStringLiteral("смешанный"), QStringLiteral("текст в окне")};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(modes[i]->objectName(), QStringLiteral("N%1").arg(10 + i));
        QCOMPARE(modes[i]->text(), captions[i]);
        QVERIFY(modes[i]->isCheckable());
        QCOMPARE(modes[i]->isChecked(), i == 0);
        // No QActionGroup makes the modes exclusive; the handler does it, which is why the end of
        // this test triggers one.
        QVERIFY(!modes[i]->actionGroup());
    }
    // After the copy check's items: the training window and the lesson, then the transmission
    // buttons, then sending practice, the callsign race and recognition, each with its keys.
    const QList<QAction *> items = Form1->N2->actions();
    // The table below has ten entries and starts at index 14, after the separator at 13, so the
    // last is at 23 and the total must be 24. A new item in this menu changes the number and
    // perhaps the offset.
    QCOMPARE(items.size(), 24);
    // An entry with a null name stands for a separator. An empty QKeySequence means that the item
    // must have no shortcut.
    const struct
    {
        const char *name;
        const char *caption;
        QKeySequence keys;
    } beyond[] = {
        {"TrainingItem", "Тренировка…", QKeySequence(Qt::CTRL | Qt::Key_T)},
        {"StartLessonItem", "Начать урок", QKeySequence(Qt::CTRL | Qt::Key_L)},
        {nullptr, nullptr, {}},
        {"StartItem", "Начать передачу", QKeySequence(Qt::Key_F5)},
        {"PauseItem", "Пауза", QKeySequence(Qt::Key_F6)},
        {"StopItem", "Остановить", QKeySequence(Qt::Key_F7)},
        {nullptr, nullptr, {}},
        {"SendingItem", "Передача на ключе…", QKeySequence(Qt::CTRL | Qt::Key_K)},
        {"RaceItem", "Позывные на скорость", QKeySequence()},
        {"RecognitionItem", "Узнавание", QKeySequence()},
    };
    QVERIFY(items[13]->isSeparator());
    for (std::size_t i = 0; i < std::size(beyond); ++i) {
        // Entry i of the table is menu item 14 + i: StartItem, at i = 3, is expected at index 17.
        QAction *item = items[int(14 + i)];
        if (beyond[i].name == nullptr) {
            QVERIFY(item->isSeparator());
            continue;
        }
        QCOMPARE(item->objectName(), QLatin1String(beyond[i].name));
        QCOMPARE(item->text(), QString::fromUtf8(beyond[i].caption));
        QCOMPARE(item->shortcut(), beyond[i].keys);
    }
    for (QAction *item :
         {Form1->N3, Form1->N4, Form1->N5, Form1->N6, Form1->N7, Form1->N8, Form1->N9}) {
        QVERIFY(!item->objectName().isEmpty());
        QVERIFY(!item->isCheckable());
    }

    // A mode item runs its handler, which keeps the choice exclusive.
    Form1->N12->trigger();
    QVERIFY(Form1->N12->isChecked());
    QVERIFY(!Form1->N10->isChecked());
    // Triggering a checkable action flips its mark, so a second trigger would clear the current
    // mode. The handler must set the mark again, and the last check sees that one mode stays
    // chosen.
    Form1->N12->trigger();
    QVERIFY(Form1->N12->isChecked());
}

void MainWindowTests::tabOrder()
{
    // This is the order of the whole focus chain, including keys that Tab does not stop at. The
    // editor comes between Button2 and Button3.
    QStringList expected{QStringLiteral("Button46"), QStringLiteral("Button1"),
                         QStringLiteral("Button2"), QStringLiteral("Memo1")};
    for (int n = 3; n <= 45; ++n)
        expected << QStringLiteral("Button%1").arg(n);
    expected << QStringLiteral("CheckBox1") << QStringLiteral("CheckBox2")
             << QStringLiteral("CheckBox3") << QStringLiteral("TrackBar1")
             << QStringLiteral("BitBtn4") << QStringLiteral("BitBtn3");

    QStringList chain;
    QWidget *widget = Form1->Button(46);
    // The loop starts and ends at the wide key, so the condition has to be tested after the first
    // step; a while loop would not run at all.
    do {
        // The focus chain links all widgets of the window, also containers and others that are not
        // part of the expected order. Those are skipped.
        if (expected.contains(widget->objectName()))
            chain << widget->objectName();
        // The size limit in the loop condition ends the walk if a damaged chain repeats names
        // without coming back to the wide key; the comparison then fails instead of the test
        // hanging.
        widget = widget->nextInFocusChain();
    } while (widget != Form1->Button(46) && chain.size() <= expected.size());
    QCOMPARE(chain, expected);

    // The first tab stop of the window, which takes the focus when it first shows.
    QWidget *first = Form1->nextInFocusChain();
    // Disabled widgets and those without Tab focus are passed over. If there is no tab stop, the
    // walk comes back to the window itself and the comparison below fails.
    while (first != Form1 && !((first->focusPolicy() & Qt::TabFocus) && first->isEnabled()))
        first = first->nextInFocusChain();
    QCOMPARE(first, Form1->Button(46));
}

void MainWindowTests::tabKeyMovesAmongTabStops()
{
    QVERIFY(ShowActive(Form1));
    // The focus arrives with the activation and may be a little later than it, so the comparison
    // is repeated until it holds or times out.
    QTRY_COMPARE(QApplication::focusWidget(), Form1->Button(46));

    auto walk = [](int steps) {
        QStringList names;
        for (int i = 0; i < steps; ++i) {
            // Each Tab goes to the widget that has the focus at that moment, as typed keys would,
            // and not to the one where the walk began.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            names << QApplication::focusWidget()->objectName();
        }
        return names;
    };
    // Six steps make a full round. Keys 1 to 45 and BitBtn3 are no tab stops and the editor is
    // disabled, so the walk returns to the wide key.
    QCOMPARE(walk(6), (QStringList{"CheckBox1", "CheckBox2", "CheckBox3", "TrackBar1", "BitBtn4",
                                   "Button46"}));

    // The editor, once enabled, is a tab stop that passes Tab on instead of taking it.
    Form1->Memo1->setEnabled(true);
    // The editor comes soon after the wide key in the chain, so once enabled it is the first stop.
    QCOMPARE(walk(2), (QStringList{"Memo1", "CheckBox1"}));
    // The unchanged text shows that the Tab pressed inside the editor moved the focus and did not
    // insert a tab character.
    QCOMPARE(QByteArray::fromStdString(Form1->Memo1->text()), QByteArray("\r\n"));
}

void MainWindowTests::transmissionButtonCaptions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("pixelSize");

    QTest::newRow("start: a right-pointing arrow")
        << "SpeedButton1" << QStringLiteral("\u2794") << 16;
    QTest::newRow("pause: II") << "SpeedButton2" << QStringLiteral("II") << 11;
    QTest::newRow("stop: a filled square") << "SpeedButton3" << QStringLiteral("\u25A0") << 13;
}

void MainWindowTests::transmissionButtonCaptions()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(int, pixelSize);
    // A cast from null gives null, so the check below covers both a missing control and one of
    // another class.
    auto *button = qobject_cast<QToolButton *>(Control(name.toLatin1().constData()));
    QVERIFY(button);
    QCOMPARE(button->text(), caption);
    QCOMPARE(button->font().pixelSize(), pixelSize);
    QCOMPARE(button->palette().color(QPalette::ButtonText), QColor(0, 255, 0));
    const QFontMetrics metrics(button->font());
    // Without the glyph in this font, the caption would come from a substitute font or show as an
    // empty box. toUcs4() is used so that a character outside the basic plane counts as one.
    for (const char32_t ch : caption.toUcs4())
        QVERIFY(metrics.inFontUcs4(ch));

    // The caption is drawn in lime.
    QVERIFY(ShowActive(Form1));
    // grab() paints the button into a pixmap, so the test sees what is drawn and not just which
    // colour the palette holds; a style sheet or a style may override the palette.
    const QImage image = button->grab().toImage();
    int lime = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Smoothed letter edges mix with the background, so near-lime pixels count as well:
            // (60, 210, 60) is counted, (100, 220, 100) is not.
            lime += c.green() > 200 && c.red() < 80 && c.blue() < 80 ? 1 : 0;
        }
    }
    QVERIFY2(lime >= 4, "no lime caption drawn");
}

void MainWindowTests::everyCaptionIsInItsFont()
{
    QStringList missing;
    auto check = [&missing](const QString &text, const QFont &font, const QString &where) {
        const QFontMetrics metrics(font);
        for (const char32_t ch : text.toUcs4()) {
            // Control characters and spaces draw nothing. The ampersand marks the shortcut letter
            // in captions, so it is not required of the font; one that is meant to be shown goes
            // unchecked too.
            if (ch < 0x20 || ch == '&' || QChar::isSpace(ch))
                continue;
            // Missing characters are collected with their place and code, so one run reports them
            // all instead of stopping at the first.
            if (!metrics.inFontUcs4(ch))
                missing << QStringLiteral("%1: U+%2").arg(where).arg(quint32(ch), 4, 16);
        }
    };
    int texts = 0;
    for (QWidget *window : {static_cast<QWidget *>(Form1), static_cast<QWidget *>(Form2),
                            static_cast<QWidget *>(Form4)}) {
        QList<QWidget *> widgets = window->findChildren<QWidget *>();
        // findChildren() does not return the window it is called on, so the window is added for
        // its own title and actions.
        widgets.prepend(window);
        for (QWidget *widget : widgets) {
            const QString where = window->objectName() + QLatin1Char('.') + widget->objectName();
            QStringList shown{Caption(widget), widget->statusTip()};
            // A window title is taken from each widget that is a window of its own, which includes
            // child windows found below the form.
            if (widget->isWindow())
                shown << widget->windowTitle();
            if (auto *tabs = qobject_cast<QTabWidget *>(widget)) {
                for (int i = 0; i < tabs->count(); ++i)
                    shown << tabs->tabText(i);
            }
            if (auto *combo = qobject_cast<QComboBox *>(widget)) {
                for (int i = 0; i < combo->count(); ++i)
                    shown << combo->itemText(i);
            }
            if (auto *edit = qobject_cast<QPlainTextEdit *>(widget))
                shown << edit->toPlainText();
            // Menus are widgets too and turn up among the children, so their items are reached
            // here through actions().
            for (QAction *action : widget->actions())
                shown << action->text();
            for (const QString &text : shown) {
                if (!text.isEmpty()) {
                    ++texts;
                    check(text, widget->font(), where);
                }
            }
        }
    }
    // Guards against an empty success: if the search found hardly any text, no character could be
    // missing.
    QVERIFY(texts > 80);
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1String(", "))));
}

// The plays column tells whether a typed letter should sound with the focus on that control. An
// empty name means that no widget has the focus and the window gets the key itself.
void MainWindowTests::keysReachFormKeyPress_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<bool>("plays");

    QTest::newRow("wide key") << "Button46" << true;
    QTest::newRow("letter key") << "Button28" << true;
    QTest::newRow("the window itself") << "" << true;
    QTest::newRow("editor takes the text") << "Memo1" << false;
    QTest::newRow("check box") << "CheckBox1" << false;
    QTest::newRow("track bar") << "TrackBar1" << false;
    QTest::newRow("layout toggle") << "BitBtn4" << false;
}

void MainWindowTests::keysReachFormKeyPress()
{
    QFETCH(QString, focus);
    QFETCH(bool, plays);
    QVERIFY(ShowActive(Form1));
    // A disabled widget cannot take the focus, and the editor starts disabled.
    Form1->Memo1->setEnabled(true);
    QWidget *target = Form1;
    if (focus.isEmpty()) {
        if (QWidget *focused = QApplication::focusWidget())
            focused->clearFocus();
        QVERIFY(!QApplication::focusWidget());
    } else {
        target = Control(focus.toLatin1().constData());
        QVERIFY(target);
        target->setFocus();
        QCOMPARE(QApplication::focusWidget(), target);
    }
    Services->sound.m_played.clear();
    // A key without text reaches nobody; "а" (Cyrillic) is the sign .- : two tones.
    QTest::sendKeyEvent(QTest::Press, target, Qt::Key_Shift, QString(), Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, target, Qt::Key_Shift, QString(), Qt::NoModifier);
    // The key code is unknown and the letter comes in the text alone, so the sign must be chosen
    // by the text. A keyboard with a Cyrillic layout can deliver keys in this way.
    QTest::sendKeyEvent(QTest::Press, target, Qt::Key_unknown, QStringLiteral("а"), Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, target, Qt::Key_unknown, QStringLiteral("а"),
                        Qt::NoModifier);
    // One "а" must give exactly two tones. Four would mean that the key was handled twice on its
    // way, for instance by the focused key and again by the window.
    QCOMPARE(Services->sound.m_played.size(), plays ? std::size_t(2) : std::size_t(0));
    if (focus == QLatin1String("Memo1"))
        QVERIFY(Form1->Memo1->toPlainText().contains(QStringLiteral("а")));
}

void MainWindowTests::eachKeySoundsOnceWhileTheWindowIsInactive_data()
{
    QTest::addColumn<QString>("focus");
    QTest::newRow("wide key") << "Button46";
    QTest::newRow("letter key") << "Button28";
    QTest::newRow("the window itself") << "";
}

void MainWindowTests::eachKeySoundsOnceWhileTheWindowIsInactive()
{
    // Without a window manager the keyboard may reach the window while no window of the
    // program is the active one, after the settings or About window closed.
    QFETCH(QString, focus);
    QVERIFY(ShowActive(Form1));
    if (focus.isEmpty()) {
        if (QWidget *focused = QApplication::focusWidget())
            focused->clearFocus();
    } else {
        Control(focus.toLatin1().constData())->setFocus();
    }
    // Takes the activation from the whole program, while the widget focused before remains the
    // window's own focus widget.
    QApplication::setActiveWindow(nullptr);
    QTRY_VERIFY(!Form1->isActiveWindow());
    // With no active window QApplication::focusWidget() is null, so the target is taken by name
    // and the event is sent to it directly.
    QWidget *target =
        focus.isEmpty() ? static_cast<QWidget *>(Form1) : Control(focus.toLatin1().constData());
    Services->sound.m_played.clear();
    QTest::sendKeyEvent(QTest::Press, target, Qt::Key_E, QStringLiteral("e"), Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, target, Qt::Key_E, QStringLiteral("e"), Qt::NoModifier);
    // "e" plays Е, one dot: one tone, once.
    QCOMPARE(Services->sound.m_played.size(), std::size_t(1));
}

void MainWindowTests::escapeInAMenuGivesTheKeysBack_data()
{
    QTest::addColumn<int>("menu");
    QTest::newRow("Текст") << 1;
    QTest::newRow("Передача") << 2;
}

void MainWindowTests::escapeInAMenuGivesTheKeysBack()
{
    QFETCH(int, menu);
    QVERIFY(ShowActive(Form1));
    Form1->Button(46)->setFocus();
    QMenu *opened = menu == 1 ? Form1->N1 : Form1->N2;
    QMenuBar *bar = Form1->MainMenu1;
    // The menu is opened by a real click on its title, found through the action's rectangle in the
    // bar, so the bar takes the keyboard as it does for a user.
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier,
                      bar->actionGeometry(opened->menuAction()).center());
    QTRY_VERIFY(opened->isVisible());
    QTest::keyClick(opened, Qt::Key_Escape);
    QTRY_VERIFY(!opened->isVisible());
    // Gives the event loop time to finish what closing the menu has queued before the focus is
    // looked at.
    QTest::qWait(20);
    // The window's keyboard is back on the key that had it; the bar holds it no more.
    QCOMPARE(Form1->focusWidget(), Form1->Button(46));
    QVERIFY(!bar->hasFocus());

    // A letter typed now, as the window system delivers it, plays at once.
    Services->sound.m_played.clear();
    // The key is given to the QWindow, so Qt itself chooses the receiving widget. Sending it to
    // Button46 directly would pass even if the menu still held the keyboard.
    QTest::keyClick(Form1->windowHandle(), Qt::Key_E, Qt::NoModifier);
    QCOMPARE(Services->sound.m_played.size(), std::size_t(1));
}

namespace {

// While it lives, no window of the program hears of its activation.
class NoActivation : public QObject
{
public:
    // A filter on the application object sees events before their receivers do, so one object
    // covers all windows of the program.
    NoActivation() { qApp->installEventFilter(this); }
    ~NoActivation() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Returning true stops the event here; all other types go on as usual.
        return event->type() == QEvent::WindowActivate;
    }
};

} // namespace

void MainWindowTests::firstPressActivatesBeforeItActs_data()
{
    QTest::addColumn<bool>("byMouse");
    QTest::newRow("a click on a keypad key") << true;
    QTest::newRow("a typed key") << false;
}

void MainWindowTests::firstPressActivatesBeforeItActs()
{
    // A desktop that shows the window without activating it, as Xvfb without a window manager
    // does: the first press is the activation, and the stored settings are in force for it.
    QFETCH(bool, byMouse);
    // A second directory besides the one of init(). The forms already exist when its file is
    // written, so they can learn these values just by reading the settings again.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile ini(dir.filePath(QStringLiteral("Morse.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[Config]\r\nLong=60\r\nfreg=700\r\ntime_znak=1\r\ntime_slow=1\r\n"
              "tire/tck=3/1\r\ngroup=2\r\nzn_group=3\r\n");
    // Closing writes the buffered text to disk, so that the program finds the complete file when
    // it reads it.
    ini.close();
    platform::setAppDirForTesting(dir.path());
    {
        // The activation that the offscreen platform gives every new window does not arrive.
        NoActivation none;
        // The window is shown inside the filter's lifetime, and the wait after it lets a late
        // activation arrive while it is still being stopped.
        Form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
        QTest::qWait(30);
        QApplication::setActiveWindow(nullptr);
        QTest::qWait(30);
    }
    // Kept in a variable and checked further down: a failing QVERIFY returns at once, which here
    // would leave the program pointed at a directory that is deleted with this function.
    const bool neverActive = !Form1->isActiveWindow();
    const QString dotLength = Form2->Edit2->text();

    Services->sound.m_played.clear();
    if (byMouse)
        QTest::mouseClick(Form1->Button(17), Qt::LeftButton); // "Е"
    else
        QTest::keyClick(Form1->windowHandle(), Qt::Key_E, Qt::NoModifier);
    // The directory of init() is put back before any check can leave the function.
    platform::setAppDirForTesting(IniDir->path());

    QVERIFY(neverActive);
    QCOMPARE(dotLength, QStringLiteral("30"));
    // The edit showed 30 before the press and shows 60 after it, so the press made the window
    // active and the activation read the file.
    QCOMPARE(Form2->Edit2->text(), QStringLiteral("60"));
    QCOMPARE(Services->sound.m_played.size(), std::size_t(1));
    // The length of the tone shows the order: with the settings read after the key had acted, the
    // first dot would not have lasted the 60 ms from the file.
    QCOMPARE(Services->sound.m_played.front().durationMs, 60.0);
}

namespace {

// The path beside the executable, not the temporary directory of init(). A test can compare the
// file's presence before and after to see that the real settings place was left as it was.
QString MorseIniPath()
{
    return QCoreApplication::applicationDirPath() + "/Morse.ini";
}

// Runs the application's main loop, with a way out should the loop not end by itself.
int RunMainLoop(bool &timedOut)
{
    timedOut = false;
    QTimer guard;
    guard.setSingleShot(true);
    // exit(1) makes exec() return a code other than the 0 of a normal end, and the flag tells this
    // way out from another nonzero code. The guard is local, so it cannot fire once this function
    // has returned.
    QObject::connect(&guard, &QTimer::timeout, qApp, [&timedOut] {
        timedOut = true;
        QCoreApplication::exit(1);
    });
    guard.start(10000);
    return QApplication::exec();
}

} // namespace

void MainWindowTests::closingEndsTheLoopWithSettingsOpen()
{
    const bool hadFile = QFile::exists(MorseIniPath());
    QVERIFY(ShowActive(Form1));
    // With this window still visible Qt does not quit by itself when the main window closes, since
    // it is not the last one. The main window has to end the loop.
    Form2->show();
    // The delay puts the close inside the running main loop; a quit requested before exec() would
    // have no effect on it.
    QTimer::singleShot(50, Form1, [] { Form1->close(); });
    bool timedOut = false;
    QCOMPARE(RunMainLoop(timedOut), 0);
    QVERIFY(!timedOut);
    // Confirms that the loop ended while the settings window was open and not because that window
    // had closed as well.
    QVERIFY(Form2->isVisible());
    QCOMPARE(QFile::exists(MorseIniPath()), hadFile);
}

void MainWindowTests::closingDuringAHandlerEndsAfterIt()
{
    QVERIFY(ShowActive(Form1));
    int ticks = 0;
    bool visibleAfterClose = false;
    bool handlerReturned = false;
    // A handler that runs for a while and lets messages be processed, as a transmission does;
    // the main window is closed in the middle of it.
    QTimer::singleShot(0, Form1, [&] {
        // Fires during one of the processEvents() calls below, so the close arrives in the middle
        // of the handler.
        QTimer::singleShot(30, Form1, [] { Form1->close(); });
        QElapsedTimer running;
        running.start();
        while (running.elapsed() < 200) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QTest::qSleep(5);
            ++ticks;
            // The close comes at about 30 ms, so after 100 ms it has long been requested. The
            // window must still be visible then, because closing waits until the handler has
            // returned.
            if (running.elapsed() > 100)
                visibleAfterClose = Form1->isVisible();
        }
        handlerReturned = true;
    });
    bool timedOut = false;
    QCOMPARE(RunMainLoop(timedOut), 0);
    QVERIFY(!timedOut);
    QVERIFY(handlerReturned);
    QVERIFY(visibleAfterClose);
    // A handler cut short by the close would have made just a few passes; more than ten show that
    // it went on processing events.
    QVERIFY(ticks > 10);
}

void MainWindowTests::screenshots()
{
    const QDir dir(QStringLiteral(TIKTON_SCREENSHOT_DIR));
    // mkpath(".") creates the directory itself with any missing parents, and it succeeds if the
    // directory is already there.
    QVERIFY(dir.mkpath(QStringLiteral(".")));
    auto save = [&dir](QWidget *window, const QString &name) { SaveScreenshot(window, dir, name); };

    QVERIFY(ShowActive(Form1));
    save(Form1, QStringLiteral("main-window.png"));

    // As a transmission shows it: the gauge on its way, the start button red, the editor
    // enabled with text.
    Form1->Gauge1->setMaxValue(49);
    // 20 of 49 fills about two fifths of the gauge, so the picture shows both the done and the
    // open part.
    Form1->Gauge1->setProgress(20);
    Form1->Gauge1->show();
    TForm1::SetFontColor(Form1->SpeedButton1, Qt::red);
    Form1->Memo1->setEnabled(true);
    Form1->Memo1->setText("12345  67890  \xC0\xC1\xC2\xC3\xC4  ");
    save(Form1, QStringLiteral("main-window-transmission.png"));

    QVERIFY(Form2->PageControl1);
    Form2->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form2));
    // The loop below addresses the pages by number, so a seventh page would be left out silently
    // without this check.
    QCOMPARE(Form2->PageControl1->count(), 6);
    for (int i = 0; i < 6; ++i) {
        Form2->PageControl1->setCurrentIndex(i);
        // File names count from 1 and page indexes from 0, so page 0 becomes settings-tab1.png.
        save(Form2, QStringLiteral("settings-tab%1.png").arg(i + 1));
    }
    Form2->hide();

    Form2->TrainingWindow1->open();
    // Waits until the window is exposed, so that it is not captured before it has been laid out
    // and painted.
    QVERIFY(QTest::qWaitForWindowExposed(Form2->TrainingWindow1));
    save(Form2->TrainingWindow1, QStringLiteral("training-window.png"));
    Form2->TrainingWindow1->pages->setCurrentIndex(1);
    save(Form2->TrainingWindow1, QStringLiteral("training-window-rhythm.png"));
    Form2->TrainingWindow1->pages->setCurrentIndex(4);
    save(Form2->TrainingWindow1, QStringLiteral("training-window-drills.png"));
    Form2->TrainingWindow1->pages->setCurrentIndex(0);
    Form2->TrainingWindow1->hide();
}
