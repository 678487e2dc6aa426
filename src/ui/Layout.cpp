// The main window's controls: their places, captions, fonts, hints and initial states.

#include "ui/Unit1.h"

#include "keying/KeypadCaptions.h"
#include "platform/Codec1251.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QToolButton>

#include <array>
#include <vector>

namespace {

// "MS Sans Serif" at a pixel height; DejaVu Sans is the sans serif with Cyrillic here.
QFont SansFont(int pixelSize)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    // The controls below stand at fixed pixel places, so the text is sized in pixels too. A point
    // size would grow with the screen's DPI and overrun them.
    font.setPixelSize(pixelSize);
    return font;
}

// A key's rectangle in pixels, measured from the top left corner of Panel1. Neighbours overlap
// slightly: the first key starts at 151 and is 33 wide, so it ends on column 183, where the second
// begins.
struct TKeyPlace
{
    int Left, Top, Width, Height;
};

// Button1 .. Button46.
constexpr std::array<TKeyPlace, 46> KeyPlaces{{
    {151, 190, 33, 33}, {183, 190, 32, 33},  {213, 190, 33, 33}, {245, 190, 33, 33},
    {277, 190, 33, 33}, {309, 190, 33, 33},  {341, 190, 32, 33}, {372, 190, 33, 33},
    {404, 190, 33, 33}, {436, 190, 33, 33},  {468, 190, 33, 33}, {499, 190, 32, 33},
    {151, 222, 33, 32}, {183, 222, 32, 32},  {213, 222, 33, 32}, {245, 222, 33, 32},
    {277, 222, 33, 32}, {309, 222, 33, 32},  {341, 222, 32, 32}, {372, 222, 33, 32},
    {404, 222, 33, 32}, {436, 222, 33, 32},  {468, 222, 33, 32}, {499, 222, 32, 32},
    {166, 253, 33, 33}, {198, 253, 33, 33},  {230, 253, 33, 33}, {262, 253, 32, 33},
    {293, 253, 33, 33}, {325, 253, 33, 33},  {356, 253, 33, 33}, {388, 253, 33, 33},
    {420, 253, 32, 33}, {451, 253, 33, 33},  {483, 253, 33, 33}, {183, 285, 32, 33},
    {213, 285, 33, 33}, {245, 285, 33, 33},  {277, 285, 33, 33}, {309, 285, 33, 33},
    {341, 285, 32, 33}, {372, 285, 33, 33},  {404, 285, 33, 33}, {436, 285, 33, 33},
    {468, 285, 33, 33}, {230, 317, 222, 33},
}};

// Captions of the keys whose caption never changes: the digit row and the wide key.
constexpr std::array<const char *, 12> DigitRowCaptions{"1", "2", "3", "4", "5", "6",
                                                        "7", "8", "9", "0", ".", ","};
constexpr const char *WideKeyCaption = "-";

// Picks the caption by the key's number, which counts from 1 as in the button names. Key 12 reads
// index 11 of the digit row, a comma. A number below 1 must not be passed: the index is cast to an
// unsigned type and would land far outside the array.
QString KeyStartCaption(int n)
{
    if (n <= 12)
        return QString::fromLatin1(DigitRowCaptions[std::size_t(n - 1)]);
    // The letter table counts from FirstLetterKey and holds Windows-1251 bytes, hence the offset
    // and the conversion.
    if (n <= LastLetterKey)
        return platform::fromWindows1251(KeypadCaptions[std::size_t(n - FirstLetterKey)].Start);
    return QString::fromLatin1(WideKeyCaption);
}

} // namespace

// The symbol font of the original transmission buttons is missing here; these glyphs of the
// sans serif stand in: a right-pointing arrow, "II" and a filled square.
const QString TForm1::StartCaption = QStringLiteral("\u2794");
const QString TForm1::PauseCaption = QStringLiteral("II");
const QString TForm1::StopCaption = QStringLiteral("\u25A0");
const QColor TForm1::CaptionLime = QColor(0, 255, 0);

// Builds the window in one pass: menu, status bar, panel, then the controls on the panel. Each
// object gets a Qt parent, which deletes it, so the member pointers own nothing. The order matters
// in places: the window's height needs the filled menu bar, and the tab order needs every control
// to exist. No signals are connected here, so the starting values are set without running a
// handler from this function.
void TForm1::CreateControls()
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral(" Тиктон (v1.3)"));
    // CustomizeWindowHint drops the default title bar buttons, leaving those listed. There is no
    // maximize button, in keeping with the fixed size set below.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    // Controls that get no font of their own inherit this one from the window.
    setFont(SansFont(11));

    // Menu.
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    setMenuBar(MainMenu1);
    // Adding an action to a widget does not hand over ownership, so the owner is also passed as
    // the parent. The same helper serves the menu bar itself, where N3 and N4 become entries that
    // act on a click and open no menu.
    auto action = [](QWidget *owner, const char *name, const QString &caption) {
        auto *item = new QAction(caption, owner);
        item->setObjectName(QLatin1String(name));
        owner->addAction(item);
        return item;
    };
    N1 = MainMenu1->addMenu(QStringLiteral("&Текст"));
    N1->setObjectName(QStringLiteral("N1"));
    N5 = action(N1, "N5", QStringLiteral("Открыть"));
    N6 = action(N1, "N6", QStringLiteral("Сохранить как..."));
    N7 = action(N1, "N7", QStringLiteral("Новый"));
    N8 = N1->addSeparator();
    N8->setObjectName(QStringLiteral("N8"));
    N9 = action(N1, "N9", QStringLiteral("Выход"));
    N1->addSeparator();
    N14 = action(N1, "N14", QStringLiteral("Сохранить звук…"));
    N15 = action(N1, "N15", QStringLiteral("Сохранить урок…"));
    N2 = MainMenu1->addMenu(QStringLiteral("&Передача"));
    N2->setObjectName(QStringLiteral("N2"));
    N10 = action(N2, "N10", QStringLiteral("только цифры"));
    N11 = action(N2, "N11", QStringLiteral("только буквы"));
    N12 = action(N2, "N12", QStringLiteral("смешанный"));
    N13 = action(N2, "N13", QStringLiteral("текст в окне"));
    // No QActionGroup ties these four together here. Ticking N10 alone is what makes the window
    // start with exactly one mode chosen.
    for (QAction *mode : {N10, N11, N12, N13})
        mode->setCheckable(true);
    N10->setChecked(true);
    N3 = action(MainMenu1, "N3", QStringLiteral("&Настройки"));
    N4 = action(MainMenu1, "N4", QStringLiteral("&Автор"));

    // Status bar: one panel, the hint text centred.
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->setFixedHeight(19);
    StatusBar1->setStatusTip(QStringLiteral("строка подсказок"));
    StatusBar1Panel = new QLabel(StatusBar1);
    StatusBar1Panel->setObjectName(QStringLiteral("StatusBar1Panel"));
    StatusBar1Panel->setAlignment(Qt::AlignCenter);
    // The stretch of 1 gives the label the whole width of the bar, without which its text would be
    // centred only within its own width.
    StatusBar1->addWidget(StatusBar1Panel, 1);
    setStatusBar(StatusBar1);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Raised);
    Panel1->setFixedSize(681, 411);
    setCentralWidget(Panel1);

    // Asked only after the bar has its entries, since the hint is computed from them.
    const int menuHeight = MainMenu1->sizeHint().height();
    // The 430 is the panel's 411 plus the status bar's 19, so a menu bar 22 high gives a window
    // 452 high. Changing either height means changing this sum.
    setFixedSize(681, menuHeight + 430);

    // The position is relative to the control's parent: Panel1 for most, GroupBox1 for the hint
    // boxes.
    auto place = [](QWidget *control, const char *name, int left, int top, int width, int height) {
        control->setObjectName(QLatin1String(name));
        control->setGeometry(left, top, width, height);
    };

    // The keypad comes first: the window gives the focus to the first tab stop, Button46.
    for (int n = 1; n <= 46; ++n) {
        auto *key = new QPushButton(KeyStartCaption(n), Panel1);
        const TKeyPlace &at = KeyPlaces[std::size_t(n - 1)];
        key->setObjectName(QStringLiteral("Button%1").arg(n));
        key->setGeometry(at.Left, at.Top, at.Width, at.Height);
        key->setAutoDefault(false);
        // Only Button46 can be reached with Tab; the other 45 keys take the focus by a click
        // alone.
        key->setFocusPolicy(n == 46 ? Qt::StrongFocus : Qt::ClickFocus);
        key->setStatusTip(n == 46 ? QStringLiteral("знак раздела")
                                  : QStringLiteral("кнопка символа"));
        FButtons[std::size_t(n - 1)] = key;
    }

    Memo1 = new platform::Memo(Panel1);
    place(Memo1, "Memo1", 160, 8, 361, 169);
    Memo1->setFont(SansFont(16));
    Memo1->setStatusTip(QStringLiteral("редактор"));
    // Tab moves on to the next control instead of typing a tab into the text.
    Memo1->setTabChangesFocus(true);
    Memo1->setText("\r\n");
    // The editor starts disabled and takes no typing until something enables it, as N7Click does
    // for a new text.
    Memo1->setEnabled(false);

    Gauge1 = new platform::Gauge(Panel1);
    place(Gauge1, "Gauge1", 16, 96, 129, 24);
    Gauge1->setProgress(0);
    // An explicitly hidden child stays hidden when its window is shown, so the gauge appears only
    // once it is shown by name.
    Gauge1->hide();

    // The three buttons differ in left edge, caption and font size. Their lefts are 48 apart and
    // they are 49 wide, so neighbours share a pixel column.
    auto speedButton = [this, &place](QToolButton *&button, const char *name, int left,
                                      const QString &caption, int fontPixels, const QString &hint) {
        button = new QToolButton(Panel1);
        place(button, name, left, 152, 49, 22);
        button->setText(caption);
        button->setFont(SansFont(fontPixels));
        // A click on these buttons leaves the focus where it was, for instance in the editor. It
        // also keeps them out of the tab order.
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoRaise(false);
        button->setStatusTip(hint);
        SetFontColor(button, CaptionLime);
    };
    speedButton(SpeedButton1, "SpeedButton1", 8, StartCaption, 16,
                QStringLiteral("кнопка старта передачи"));
    speedButton(SpeedButton2, "SpeedButton2", 56, PauseCaption, 11,
                QStringLiteral("кнопка паузы передачи"));
    speedButton(SpeedButton3, "SpeedButton3", 104, StopCaption, 13,
                QStringLiteral("кнопка полной остановки передачи"));
    // Pause stays down until pressed again, while start and stop spring back.
    SpeedButton2->setCheckable(true);

    GroupBox1 = new QGroupBox(QStringLiteral("  Подсказки  "), Panel1);
    place(GroupBox1, "GroupBox1", 528, 16, 144, 105);
    // Left is always 8, counted inside the group box, which puts the boxes at 536 on the panel.
    auto checkBox = [this, &place](QCheckBox *&box, const char *name, const QString &caption,
                                   int top, int width, int height, const QString &hint,
                                   bool ticked) {
        box = new QCheckBox(caption, GroupBox1);
        place(box, name, 8, top, width, height);
        box->setStatusTip(hint);
        box->setChecked(ticked);
    };
    checkBox(CheckBox1, "CheckBox1", QStringLiteral("Знаки"), 24, 57, 17,
             QStringLiteral("вывод в редактор знаков"), true);
    checkBox(CheckBox2, "CheckBox2", QStringLiteral("Код"), 47, 48, 18,
             QStringLiteral("вывод в редактор кода знаков"), false);
    checkBox(CheckBox3, "CheckBox3", QStringLiteral("Напевки"), 72, 72, 16,
             QStringLiteral("вывод в редактор напевок для знаков"), true);

    Label1 = new QLabel(QStringLiteral("Громкость"), Panel1);
    place(Label1, "Label1", 40, 344, 55, 13);
    Label1->adjustSize();

    TrackBar1 = new QSlider(Qt::Horizontal, Panel1);
    place(TrackBar1, "TrackBar1", 12, 360, 113, 36);
    TrackBar1->setRange(0, 100);
    // A single step, as with an arrow key, moves the volume by 10, and a page step by 2, so the
    // page step is the finer one.
    TrackBar1->setSingleStep(10);
    TrackBar1->setPageStep(2);
    TrackBar1->setTickPosition(QSlider::TicksBothSides);
    TrackBar1->setTickInterval(10);
    TrackBar1->setCursor(Qt::SizeHorCursor);
    TrackBar1->setStatusTip(QStringLiteral("регулятор громкости"));
    TrackBar1->setValue(50);

    Label3 = new QLabel(QStringLiteral("+"), Panel1);
    place(Label3, "Label3", 128, 368, 7, 16);
    Label3->setFont(SansFont(13));
    // Labels size themselves to their text; this sans serif runs wider than the original's.
    Label3->adjustSize();

    // "Ru" lies above "En" at the same place.
    auto toggle = [this, &place](QPushButton *&button, const char *name, const QString &caption) {
        button = new QPushButton(caption, Panel1);
        place(button, name, 640, 368, 31, 33);
        button->setCursor(Qt::PointingHandCursor);
        button->setStatusTip(QStringLiteral("английские или русские символы"));
    };
    toggle(BitBtn3, "BitBtn3", QStringLiteral("En"));
    BitBtn3->setFocusPolicy(Qt::ClickFocus);
    toggle(BitBtn4, "BitBtn4", QStringLiteral("Ru"));
    // Only the upper button is a tab stop; "En" beneath it takes the focus by a click alone.
    BitBtn4->setFocusPolicy(Qt::StrongFocus);
    // Both buttons fill the same rectangle, so the stacking order decides which one is seen and
    // clicked. At the start that is "Ru".
    BitBtn4->raise();

    // Tab order: Button46, Button1, Button2, Memo1, Button3 .. Button45, the
    // hint boxes, TrackBar1, BitBtn4, BitBtn3.
    std::vector<QWidget *> order{Button(46), Button(1), Button(2), Memo1};
    for (int n = 3; n <= 45; ++n)
        order.push_back(Button(n));
    // The casts give the list one element type; with mixed pointer types the loop would not
    // compile.
    for (QWidget *control : {static_cast<QWidget *>(CheckBox1), static_cast<QWidget *>(CheckBox2),
                             static_cast<QWidget *>(CheckBox3), static_cast<QWidget *>(TrackBar1),
                             static_cast<QWidget *>(BitBtn4), static_cast<QWidget *>(BitBtn3)})
        order.push_back(control);
    // Each call puts one control directly after another, so the pairs must be chained from front
    // to back: first Button1 after Button46, then Button2 after Button1. The 53 controls take 52
    // calls. Keys with click focus hold a place in the chain, but Tab passes over them.
    for (std::size_t i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}
