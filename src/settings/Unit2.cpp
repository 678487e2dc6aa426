/*
 * Builds the settings window in code at fixed pixel places and stores its values in Morse.ini. The
 * texts of the plain pages' fields are themselves the settings; the later tabs hold their own and
 * are given pointers to some of those fields, so the plain pages must be built first. Closing the
 * window writes the plain fields and the tabs, while a change on one of the later tabs writes just
 * those tabs at once. Loading is done by the main window when it is activated, under the same
 * keys.
 */
#include "settings/Unit2.h"

#include "platform/ProfileFile.h"
#include "platform/SettingsLocation.h"
#include "platform/widgets/HandlerGuard.h"
#include "training/widgets/BandSheet.h"
#include "training/widgets/DrillsSheet.h"
#include "training/widgets/KeyingSheet.h"
#include "ui/Unit1.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QScreen>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <QWindow>

#include <algorithm>

// TForm1::FormActivate() uses this without a check, so it must be set before the main window is
// activated with a settings file present.
TForm2 *Form2 = nullptr;

// The base takes pointers to the form's fields, so those must exist before this runs.
TTrainingSheet::TTrainingSheet(TForm2 *Form)
    : training::TrainingSheet(
          {Form->Edit2, Form->Edit6, Form->Edit5, Form->ComboBox1, Form->TabSheet2, Form},
          [Form] { Form->SaveTraining(); })
{
    // FNoRecord is a member and is constructed after the base, so it can only be handed over here,
    // not in the base's arguments.
    setRecordRates(&FNoRecord);
}

TRhythmSheet::TRhythmSheet(TForm2 *Form)
    : training::RhythmSheet(
          {Form->Edit2, Form->Edit6, Form->Edit5, Form->ComboBox1, Form->TabSheet2, Form})
{}

namespace {

const QString ConfigSection = QStringLiteral("Config");

// Returns the control under its own type, so a call can wrap the `new` and still be assigned to a
// typed field. The place is relative to the control's parent.
template <typename T>
T *Place(T *Control, const char *Name, int Left, int Top, int Width, int Height)
{
    Control->setObjectName(QString::fromLatin1(Name));
    Control->setGeometry(Left, Top, Width, Height);
    return Control;
}

// Labels size themselves to their caption, and so do check boxes here: a caption cut short is
// of no use, and the sans serif of this platform runs wider than the places were drawn for.
template <typename T> T *FitCaption(T *Control)
{
    // Only ever widens: a caption shorter than its place keeps the width given.
    const int Needed = Control->sizeHint().width();
    if (Needed > Control->width())
        Control->resize(Needed, Control->height());
    return Control;
}

// A widened label that would run under the edit beside it moves left instead, keeping its right
// edge clear of the edit.
void KeepClearOf(QLabel *Label, const QWidget *Edit)
{
    // Both must sit on the same sheet, as their geometries are relative to it. A label grown to 80
    // pixels at x 40 would reach under an edit at x 109 and moves to 109 - 3 - 80 = 26; it stops
    // at the sheet's left edge.
    if (Label->geometry().intersects(Edit->geometry()))
        Label->move(std::max(0, Edit->x() - 3 - Label->width()), Label->y());
}

// The six tabs of the settings proper must fit side by side in the window's width beside the
// scroll arrows that lead on to the training tab: a narrower padding and narrower arrows than
// the style's.
class TTabStyle : public QProxyStyle
{
public:
    int pixelMetric(PixelMetric Metric, const QStyleOption *Option,
                    const QWidget *Widget) const override
    {
        if (Metric == PM_TabBarTabHSpace)
            return 2;
        if (Metric == PM_TabBarScrollButtonWidth)
            return 14;
        return QProxyStyle::pixelMetric(Metric, Option, Widget);
    }
};

// The drop-down list's rows, 13 pixels high.
class TItemHeight : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &Option, const QModelIndex &Index) const override
    {
        return QSize(QStyledItemDelegate::sizeHint(Option, Index).width(), 13);
    }
};

QLabel *NewLabel(QWidget *Sheet, const char *Name, const QString &Caption, int Left, int Top,
                 int Width, int Height)
{
    // Placed first, fitted second: setGeometry() after the fitting would set the narrow width
    // again.
    return FitCaption(Place(new QLabel(Caption, Sheet), Name, Left, Top, Width, Height));
}

QLineEdit *NewEdit(QWidget *Sheet, const char *Name, const QString &Text, int Left, int Top,
                   int Width, int Height)
{
    return Place(new QLineEdit(Text, Sheet), Name, Left, Top, Width, Height);
}

QCheckBox *NewCheckBox(QWidget *Sheet, const char *Name, const QString &Caption, int Left, int Top,
                       int Width, int Height)
{
    auto *Box = Place(new QCheckBox(Caption, Sheet), Name, Left, Top, Width, Height);
    Box->setChecked(true);
    return FitCaption(Box);
}

QWidget *NewSheet(QTabWidget *Pages, const char *Name, const QString &Caption)
{
    // Made without a parent: addTab() puts it under the tab widget, which then owns it.
    auto *Sheet = new QWidget;
    Sheet->setObjectName(QString::fromLatin1(Name));
    Pages->addTab(Sheet, Caption);
    return Sheet;
}

} // namespace

QString SettingsFileName()
{
    // The paths for reading and for writing are asked for separately and need not be the same, so
    // code that saves must take SettingsSaveFileName().
    return platform::settingsFileToRead(QStringLiteral("Morse.ini"));
}

QString SettingsSaveFileName()
{
    return platform::settingsFileToWrite(QStringLiteral("Morse.ini"));
}

// The order of construction matters: window font, plain pages, the tabs that use their fields,
// then the connections and the tab order that need those tabs. CustomizeWindowHint drops the
// default title bar buttons, so only those listed appear; maximizing is not among them, as the
// size is fixed.
TForm2::TForm2(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("  настройки"));
    setFixedSize(328, 282);
    QFont Font(QStringLiteral("DejaVu Sans"));
    Font.setStyleHint(QFont::SansSerif);
    // A size in pixels, like the places below. The font is set before any label exists, because
    // FitCaption() measures captions in the font they inherit from the window.
    Font.setPixelSize(11);
    setFont(Font);
    // Closing only hides the window; it never ends the program.
    setAttribute(Qt::WA_QuitOnClose, false);

    PageControl1 = Place(new QTabWidget(this), "PageControl1", 0, 0, 328, 282);
    auto *TabStyle = new TTabStyle;
    // setStyle() does not take ownership, so the tab bar is made the style's parent and deletes
    // it.
    TabStyle->setParent(PageControl1->tabBar());
    PageControl1->tabBar()->setStyle(TabStyle);

    TabSheet1 = NewSheet(PageControl1, "TabSheet1", QStringLiteral("Частота"));
    Label1 = NewLabel(TabSheet1, "Label1", QStringLiteral("частота (Гц)"), 40, 120, 60, 13);
    Edit1 = NewEdit(TabSheet1, "Edit1", QStringLiteral("1000"), 109, 116, 49, 21);
    KeepClearOf(Label1, Edit1);
    RadioGroup1 = Place(new platform::RadioGroup(QStringLiteral("  Эффекты  "), TabSheet1),
                        "RadioGroup1", 189, 26, 113, 201);
    RadioGroup1->setItems({QStringLiteral("tsSine"), QStringLiteral("tsNoise"),
                           QStringLiteral("tsSquare"), QStringLiteral("tsSawtooth"),
                           QStringLiteral("tsTriangle")});
    RadioGroup1->setItemIndex(0);

    TabSheet2 = NewSheet(PageControl1, "TabSheet2", QStringLiteral("Скорость"));
    Label2 = NewLabel(TabSheet2, "Label2", QStringLiteral("длительность точки (миллисекунд)"), 80,
                      88, 177, 13);
    Edit2 = NewEdit(TabSheet2, "Edit2", QStringLiteral("30"), 145, 116, 41, 21);

    TabSheet3 = NewSheet(PageControl1, "TabSheet3", QStringLiteral("Отношение"));
    Label3 = NewLabel(TabSheet3, "Label3", QStringLiteral("отношение тире к точке как..."), 96, 88,
                      151, 13);
    ComboBox1 = Place(new QComboBox(TabSheet3), "ComboBox1", 139, 116, 54, 21);
    ComboBox1->setEditable(true);
    // Typed texts are the setting itself, never added to the list.
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->setCursor(Qt::PointingHandCursor);
    ComboBox1->setItemDelegate(new TItemHeight(ComboBox1));
    ComboBox1->addItems({QStringLiteral("3/1"), QStringLiteral("4/1"), QStringLiteral("5/1"),
                         QStringLiteral("6/1")});
    // The list only offers common ratios: the current text is what gets saved, whether picked or
    // typed.
    ComboBox1->setCurrentIndex(0);

    TabSheet4 = NewSheet(PageControl1, "TabSheet4", QStringLiteral("Пауза"));
    Label4 = NewLabel(TabSheet4, "Label4", QStringLiteral("пауза между точкой и тире "), 32, 80,
                      140, 13);
    Edit3 = NewEdit(TabSheet4, "Edit3", QStringLiteral("1"), 195, 76, 49, 21);
    KeepClearOf(Label4, Edit3);
    Label5 = NewLabel(TabSheet4, "Label5", QStringLiteral("пауза между знаками"), 32, 120, 112, 13);
    Edit6 = NewEdit(TabSheet4, "Edit6", QStringLiteral("1"), 195, 117, 49, 21);
    KeepClearOf(Label5, Edit6);

    TabSheet5 = NewSheet(PageControl1, "TabSheet5", QStringLiteral("Группы"));
    Label6 = NewLabel(TabSheet5, "Label6", QStringLiteral("Всего групп"), 89, 96, 61, 13);
    Edit4 = NewEdit(TabSheet5, "Edit4", QStringLiteral("10"), 188, 92, 65, 21);
    KeepClearOf(Label6, Edit4);
    Label7 = NewLabel(TabSheet5, "Label7", QStringLiteral("знаков в группе"), 88, 136, 82, 13);
    Edit5 = NewEdit(TabSheet5, "Edit5", QStringLiteral("5"), 187, 133, 65, 21);
    KeepClearOf(Label7, Edit5);

    TabSheet6 = NewSheet(PageControl1, "TabSheet6", QStringLiteral("Разное"));
    CheckBox1 = NewCheckBox(TabSheet6, "CheckBox1", QStringLiteral("вступление к передачи"), 99, 62,
                            145, 17);
    CheckBox2 = NewCheckBox(TabSheet6, "CheckBox2", QStringLiteral("окончание передачи"), 101, 118,
                            129, 17);

    // Escape closes the window as its close button does, storing the values.
    auto *Escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(Escape, &QShortcut::activated, this, &QWidget::close);

    // These two read the dot length, the gap between signs, the group size and the dash ratio from
    // the pages above, and are also given the speed page itself.
    TabSheet7 = new TTrainingSheet(this);
    TabSheet8 = new TRhythmSheet(this);
    // The callback looks Form1 up when it is called, not now, so the main window may be created
    // later; until then listening does nothing.
    TabSheet9 = new training::BandSheet([](const sound::BandSettings &Settings) {
        if (Form1 != nullptr)
            Form1->ListenToBand(Settings);
    });
    TabSheet10 = new training::KeyingSheet({Edit2, Edit1});
    TabSheet11 = new training::DrillsSheet;
    // Needs all five tabs, since it hands them to the training window. It also comes before the
    // saving connections: Qt calls slots in the order they were connected, so on a change to the
    // band, keying or drills tab the main window takes the new settings first and the file is
    // written after.
    ConnectTraining();
    connect(TabSheet7, &TTrainingSheet::changed, this,
            platform::guarded(this, &TForm2::SaveTraining));
    connect(TabSheet8, &TRhythmSheet::changed, this,
            platform::guarded(this, &TForm2::SaveTraining));
    connect(TabSheet9, &training::BandSheet::changed, this,
            platform::guarded(this, &TForm2::SaveTraining));
    connect(TabSheet10, &training::KeyingSheet::changed, this,
            platform::guarded(this, &TForm2::SaveTraining));
    connect(TabSheet11, &training::DrillsSheet::changed, this,
            platform::guarded(this, &TForm2::SaveTraining));

    setTabOrder(Edit1, RadioGroup1);
    // Edit7 and Edit8 belong to the training tab's object but stand beside the dot length on the
    // speed page, so they follow Edit2 here; this has to wait until TabSheet7 exists.
    setTabOrder(Edit2, TabSheet7->Edit7);
    setTabOrder(TabSheet7->Edit7, TabSheet7->Edit8);
    setTabOrder(Edit3, Edit6);
    setTabOrder(Edit4, Edit5);
    setTabOrder(CheckBox1, CheckBox2);
    PageControl1->setCurrentIndex(0);
}

// show() comes through here, which makes it the place to centre the window before it first
// appears. FPlaced lets that happen once, so a window the user has moved comes back where it was
// left.
void TForm2::setVisible(bool visible)
{
    if (visible && !FPlaced) {
        FPlaced = true;
        // The whole window, frame included, in the middle of the desktop; move() places the frame.
        create();
        // The frame is known only to the native window, which create() has just made. With margins
        // of 1, 30, 1 and 1 the outer size is 330 x 313, and on a free area of 1920 x 1040 at the
        // origin the window goes to 795, 363. Without a handle the margins count as 0.
        const QMargins Frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
        if (const QScreen *Desktop = screen()) {
            const QRect Area = Desktop->availableGeometry();
            const QSize Outer = size().grownBy(Frame);
            move(Area.x() + (Area.width() - Outer.width()) / 2,
                 Area.y() + (Area.height() - Outer.height()) / 2);
        }
    }
    QWidget::setVisible(visible);
}

// Writes the texts as they stand, without checking them. The section and keys must stay the ones
// TForm1::FormActivate() reads, or a value comes back as that function's default. The effect group
// and the two check boxes are not written.
void TForm2::FormClose()
{
    platform::ProfileFile Ini(SettingsSaveFileName());
    Ini.writeString(ConfigSection, QStringLiteral("Long"), Edit2->text());
    Ini.writeString(ConfigSection, QStringLiteral("freg"), Edit1->text());
    Ini.writeString(ConfigSection, QStringLiteral("time_znak"), Edit3->text());
    Ini.writeString(ConfigSection, QStringLiteral("time_slow"), Edit6->text());
    Ini.writeString(ConfigSection, QStringLiteral("tire/tck"), ComboBox1->currentText());
    Ini.writeString(ConfigSection, QStringLiteral("group"), Edit4->text());
    Ini.writeString(ConfigSection, QStringLiteral("zn_group"), Edit5->text());
    TabSheet7->Save(Ini);
    TabSheet8->Save(Ini);
    TabSheet9->save(Ini);
    TabSheet10->save(Ini);
    TabSheet11->save(Ini);
    Ini.flush();
}

// Makes a full file where there is none yet. FormActivate() puts "4" in for each plain value it
// can't find, so a file holding only the later tabs' values would turn a frequency of 1000 into 4
// at the next activation.
void EnsureSettingsFile()
{
    if (Form2 != nullptr && !QFileInfo(SettingsSaveFileName()).isFile())
        Form2->FormClose();
}

// Stores only the later tabs; edits on the plain pages wait for the window to close. The one
// exception is the first save, when EnsureSettingsFile() writes those too.
void TForm2::SaveTraining()
{
    EnsureSettingsFile();
    platform::ProfileFile Ini(SettingsSaveFileName());
    TabSheet7->Save(Ini);
    TabSheet8->Save(Ini);
    TabSheet9->save(Ini);
    TabSheet10->save(Ini);
    TabSheet11->save(Ini);
    Ini.flush();
}

// The Escape shortcut calls close() and so comes through here as well. An accepted close only
// hides the window: the object and its field texts live on, and the other windows go on reading
// them.
void TForm2::closeEvent(QCloseEvent *event)
{
    // A failing save shows its error and the window stays open.
    event->setAccepted(platform::runGuarded([this] { FormClose(); }));
}
