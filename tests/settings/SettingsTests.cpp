// The settings window: its controls and defaults, the save on close, the load on the main
// window's activation, and a save that fails.

#include "../platform/UnprivilegedFileAccess.h"

#include "platform/AppDir.h"
#include "platform/SettingsLocation.h"
#include "platform/testing/Doubles.h"
#include "platform/widgets/Application.h"
#include "settings/Unit2.h"
#include "ui/Unit1.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <memory>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Drives the main window and the settings window as a user would and compares the settings file
// they read and write byte for byte. TForm1's FormActivate() loads Morse.ini into the fields of
// Form2, and closing Form2 saves them. Each test gets its own program folder and configuration
// folder from init(), while the two windows live for the whole run, so a test that changes an
// unstored control puts it back. StoredFields ties file keys to controls, and its order is shared
// by the helpers that fill, read and build expectations. Read-only cases switch to unprivileged
// file access around the steps under test.
QByteArray readBytes(const QString &path)
{
    // A file that cannot be opened gives a marker text, so that a missing file never compares
    // equal to an empty one.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}

// The checks inside return from this helper only: a failed write marks the test as failed, but the
// calling test goes on.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The seven stored fields in the order of the save, with their keys.
struct StoredField
{
    const char *key;
    const char *control;
};
// The position in this table is the index into the value lists of the tests: 0 is Long in Edit2, 1
// is freg in Edit1 and 6 is zn_group in Edit5. Reordering it changes the expected files and the
// meaning of lines such as saved[1].
constexpr StoredField StoredFields[] = {
    {"Long", "Edit2"},         {"freg", "Edit1"},  {"time_znak", "Edit3"}, {"time_slow", "Edit6"},
    {"tire/tck", "ComboBox1"}, {"group", "Edit4"}, {"zn_group", "Edit5"},
};

// Form2 must be set, and a name that is not a combo box must belong to a line edit, because the
// result of the second search is used without a check.
QString fieldText(const char *control)
{
    if (const auto *box = Form2->findChild<QComboBox *>(control))
        return box->currentText();
    return Form2->findChild<QLineEdit *>(control)->text();
}

// A combo box gets its text through the edit part, so a ratio outside its list, such as "7/2", can
// be set too.
void setFieldText(const char *control, const QString &text)
{
    if (auto *box = Form2->findChild<QComboBox *>(control))
        box->setEditText(text);
    else
        Form2->findChild<QLineEdit *>(control)->setText(text);
}

// The texts come in the table's order, ready to be compared with a list such as Defaults.
QStringList fieldTexts()
{
    QStringList texts;
    for (const StoredField &field : StoredFields)
        texts << fieldText(field.control);
    return texts;
}

// The index runs over the given texts, so a list may hold seven at most; a shorter one would leave
// the remaining fields as they are.
void setFieldTexts(const QStringList &texts)
{
    for (int i = 0; i < texts.size(); ++i)
        setFieldText(StoredFields[i].control, texts[i]);
}

// The exact bytes of a file that holds nothing but these values: the section line, then one
// "key=value" per line, each ended by CR LF. Defaults gives "[Config]", "Long=30", "freg=1000" and
// so on.
QByteArray fileOf(const QStringList &values)
{
    QByteArray bytes = "[Config]\r\n";
    for (int i = 0; i < values.size(); ++i)
        bytes += QByteArray(StoredFields[i].key) + "=" + values[i].toUtf8() + "\r\n";
    return bytes;
}

// The texts a new window starts with, as controls() checks, in the order of StoredFields: the dot
// length first, then the frequency.
const QStringList Defaults = {"30", "1000", "1", "1", "3/1", "10", "5"};

// Runs the action and returns the text of the error box shown meanwhile, after pressing its
// OK; empty when none showed. The box is pressed once it is the active window, as a user would
// press it: the platform delivers activations through the event queue, and a box pressed before
// its own activation (a watch that fired late on a loaded machine) would leave the main window's
// activation rule another window to compare with.
QString readErrorBoxOf(const std::function<void()> &action)
{
    QString shown;
    // The timer can fire only while the action runs an event loop, as a modal box does while it
    // waits for its button. An action that shows no box returns without the watch having pressed
    // anything.
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&shown] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(top);
            if (box != nullptr && box->isVisible() && QApplication::activeWindow() == box) {
                // The text is taken before the click. Should an action show several boxes in turn,
                // each is pressed and the last text is the one returned.
                shown = box->text();
                box->button(QMessageBox::Ok)->click();
            }
        }
    });
    watch.start();
    action();
    watch.stop();
    return shown;
}

// Closes the window the way its close button does; the text of the error box shown meanwhile.
QString closeAndReadErrorBox(QWidget *window)
{
    // An empty result says only that no box was pressed. Whether the window has gone is a separate
    // check, since a failed save leaves it open.
    return readErrorBoxOf([window] { window->close(); });
}

} // namespace

// Qt Test calls initTestCase() and cleanupTestCase() once around the whole run, and init() and
// cleanup() around each test and each data row. The private slots without "_data" are run in the
// order of their declaration.
class TestSettings : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void window();
    void tabs();
    void controls_data();
    void controls();
    void choiceControls();
    void tabOrder();
    void speedPageEntries();
    void speedEntriesSetTheStoredDot_data();
    void speedEntriesSetTheStoredDot();

    void closeSavesTheSevenKeysInOrder_data();
    void closeSavesTheSevenKeysInOrder();
    void closeKeepsOtherContent();
    void closeHidesAndDoesNotQuit();
    void showsAgainWhereLeftWithTheSameTab();

    void activationLoads_data();
    void activationLoads();
    void activationWithoutFileChangesNothing();
    void loadThenCloseRewritesTheSameValues();
    void returningToTheMainWindowReloads();

    void readOnlyProgramFolderSavesInTheUserFolder_data();
    void readOnlyProgramFolderSavesInTheUserFolder();
    void programFolderTurningReadOnlyBetweenRuns();
    void writableFileInAReadOnlyProgramFolderIsSavedInPlace();
    void lookingForTheFileNamesNothingInTheProgramFolder();
    void badUserFile_data();
    void badUserFile();
    void userFolderThatCannotBeMade_data();
    void userFolderThatCannotBeMade();
    void storedValueWithAZeroByteIsShownWhole();
    void valueWithALoneCarriageReturnSurvivesASave();

private:
    QString iniPath() const { return m_dir->path() + "/Morse.ini"; }
    // The user's file, where the program's folder cannot be written.
    QString userIniPath() const { return platform::userConfigDir() + "/Morse.ini"; }
    // Hidden and system entries are listed as well, so that a leftover file with a leading dot
    // would be noticed.
    QStringList programFolderEntries() const
    {
        return QDir(m_dir->path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    // Changes only the folder's own mode; the files inside keep theirs, which the test with a
    // writable file in a read-only folder relies on.
    void setProgramFolderMode(mode_t mode) const
    {
        QVERIFY(::chmod(QFile::encodeName(m_dir->path()).constData(), mode) == 0);
    }

    // Made before the windows and released after them, so the test doubles are there for as long
    // as a window may use them.
    std::unique_ptr<platform::testing::TestServices> m_services;
    std::unique_ptr<TForm1> m_form1;
    // Owns the window that the global Form2 points to.
    std::unique_ptr<TForm2> m_form2;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QTemporaryDir> m_config; // the user's configuration home
};

// The windows are built once and reused, so state carries over from test to test unless init() or
// the test itself resets it.
void TestSettings::initTestCase()
{
    m_services = std::make_unique<platform::testing::TestServices>();
    m_form1 = std::make_unique<TForm1>();
    m_form2 = std::make_unique<TForm2>();
    // The helpers above read and fill the fields through this pointer, so it has to be set before
    // init() runs for the first time.
    Form2 = m_form2.get();
}

// Sets up a program folder without a settings file and an empty configuration home, then puts the
// stored fields back to their defaults. Waveform and check boxes are not reset here.
void TestSettings::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Others may enter it: the read-only checks run as another user.
    QVERIFY(::chmod(QFile::encodeName(m_dir->path()).constData(), 0755) == 0);
    platform::setAppDirForTesting(m_dir->path());
    // The user's configuration home, which the unprivileged checks may write to.
    m_config = std::make_unique<QTemporaryDir>();
    QVERIFY(m_config->isValid());
    // The folder belongs to the user who runs the tests, and the unprivileged checks must be able
    // to make folders and files in it, hence write access for others.
    QVERIFY(::chmod(QFile::encodeName(m_config->path()).constData(), 0777) == 0);
    // Set anew for each test, because userFolderThatCannotBeMade() points it somewhere else.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config->path()));
    setFieldTexts(Defaults);
}

void TestSettings::cleanup()
{
    // Hidden and not closed: a close would save, and after a failed test might bring up an error
    // box that nobody presses.
    Form2->hide();
    platform::setAppDirForTesting(QString());
    // Writable again, so that the temporary folders can go.
    ::chmod(QFile::encodeName(m_dir->path()).constData(), 0755);
    ::chmod(QFile::encodeName(m_config->path()).constData(), 0755);
}

// The pointer is cleared before its window is deleted, so it never points to a window that is
// gone. The windows go before the services.
void TestSettings::cleanupTestCase()
{
    Form2 = nullptr;
    m_form2.reset();
    m_form1.reset();
    m_services.reset();
}

void TestSettings::window()
{
    QCOMPARE(Form2->objectName(), QString("Form2"));
    QCOMPARE(Form2->windowTitle(), QString("  настройки"));
    QVERIFY(Form2->isWindow());
    QVERIFY(!Form2->isVisible());
    QCOMPARE(Form2->size(), QSize(328, 282));
    QCOMPARE(Form2->minimumSize(), QSize(328, 282));
    // Minimum, maximum and actual size are equal, so the window cannot be resized; the missing
    // maximize button below fits that.
    QCOMPARE(Form2->maximumSize(), QSize(328, 282));
    const Qt::WindowFlags flags = Form2->windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(Form2->font().pixelSize(), 11);
    // With this attribute off, closing the window does not count as closing the last window of the
    // program.
    QVERIFY(!Form2->testAttribute(Qt::WA_QuitOnClose));
    QCOMPARE(Form2->PageControl1->geometry(), QRect(0, 0, 328, 282));
    // The program's icon, whenever the application gets it.
    QPixmap picture(32, 32);
    picture.fill(Qt::red);
    // The icon is set long after the window was made, so the comparison shows that the window
    // follows the application's icon instead of keeping an earlier one. Equal cache keys mean the
    // same icon data.
    QApplication::setWindowIcon(QIcon(picture));
    QCOMPARE(Form2->windowIcon().cacheKey(), QApplication::windowIcon().cacheKey());
    // The icon belongs to the whole application and would otherwise stay for the later tests.
    QApplication::setWindowIcon(QIcon());
}

void TestSettings::tabs()
{
    const QStringList captions = {"Частота", "Скорость", "Отношение", "Пауза", "Группы", "Разное"};
    QTabWidget *pages = Form2->PageControl1;
    QCOMPARE(pages->objectName(), QString("PageControl1"));
    QCOMPARE(pages->count(), captions.size());
    for (int i = 0; i < captions.size(); ++i) {
        QCOMPARE(pages->tabText(i), captions[i]);
        // The pages are numbered from 1 in their names but from 0 in the tab widget, so page 0 is
        // TabSheet1.
        QCOMPARE(pages->widget(i)->objectName(), QString("TabSheet%1").arg(i + 1));
    }
    QCOMPARE(pages->currentIndex(), 0);

    // The six tabs stand whole in the window's width, with no scroll arrows, whichever is chosen.
    TForm2 shown;
    // Tab places and arrows are settled only in a shown window, so a separate one is shown here
    // and the shared Form2 stays hidden.
    shown.show();
    QVERIFY(QTest::qWaitForWindowExposed(&shown));
    const QTabBar *bar = shown.PageControl1->tabBar();
    for (int chosen = 0; chosen < bar->count(); ++chosen) {
        shown.PageControl1->setCurrentIndex(chosen);
        QCoreApplication::processEvents();
        // The tab bar's scroll arrows are tool buttons among its children. They may exist, but
        // must not be visible.
        for (const QToolButton *arrow : bar->findChildren<QToolButton *>())
            QVERIFY(!arrow->isVisible());
        for (int i = 0; i < bar->count(); ++i) {
            const QRect tab = bar->tabRect(i);
            // right() is the last pixel inside the rectangle, so a tab that ends flush with the
            // window still passes the strict comparison.
            QVERIFY2(tab.left() >= 0 && tab.right() < shown.width(),
                     qPrintable(
                         QStringLiteral("tab %1: %2..%3").arg(i).arg(tab.left()).arg(tab.right())));
        }
    }
}

// Each place is left, top, width and height within the control's page, not within the window:
// Edit1 stands at 109, 116 on TabSheet1 and is 49 wide and 21 high.
void TestSettings::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<QString>("text");

    const auto row = [](const char *name, const char *sheet, QRect place, const QString &text) {
        QTest::newRow(name) << QString(name) << QString(sheet) << place << text;
    };
    row("Label1", "TabSheet1", {40, 120, 60, 13}, "частота (Гц)");
    row("Edit1", "TabSheet1", {109, 116, 49, 21}, "1000");
    row("RadioGroup1", "TabSheet1", {189, 26, 113, 201}, "  Эффекты  ");
    row("Label2", "TabSheet2", {80, 88, 177, 13}, "длительность точки (миллисекунд)");
    row("Edit2", "TabSheet2", {145, 116, 41, 21}, "30");
    row("Label3", "TabSheet3", {96, 88, 151, 13}, "отношение тире к точке как...");
    row("ComboBox1", "TabSheet3", {139, 116, 54, 21}, "3/1");
    row("Label4", "TabSheet4", {32, 80, 140, 13}, "пауза между точкой и тире ");
    row("Edit3", "TabSheet4", {195, 76, 49, 21}, "1");
    row("Label5", "TabSheet4", {32, 120, 112, 13}, "пауза между знаками");
    row("Edit6", "TabSheet4", {195, 117, 49, 21}, "1");
    row("Label6", "TabSheet5", {89, 96, 61, 13}, "Всего групп");
    row("Edit4", "TabSheet5", {188, 92, 65, 21}, "10");
    row("Label7", "TabSheet5", {88, 136, 82, 13}, "знаков в группе");
    row("Edit5", "TabSheet5", {187, 133, 65, 21}, "5");
    row("CheckBox1", "TabSheet6", {99, 62, 145, 17}, "вступление к передачи");
    row("CheckBox2", "TabSheet6", {101, 118, 129, 17}, "окончание передачи");
}

void TestSettings::controls()
{
    QFETCH(QString, name);
    QFETCH(QString, sheet);
    QFETCH(QRect, place);
    QFETCH(QString, text);

    // A fresh window: the defaults as made, untouched by the other tests.
    const TForm2 fresh;
    const auto *control = fresh.findChild<QWidget *>(name);
    QVERIFY(control != nullptr);
    QCOMPARE(control->parentWidget()->objectName(), sheet);
    // Labels and check boxes may grow so that their caption is shown whole: to the right, or to
    // the left where growing right would run them under the edit beside them.
    const QRect r = control->geometry();
    // Top and height must match for all kinds of control; only the horizontal extent of labels and
    // check boxes is given some freedom below.
    QCOMPARE(r.top(), place.top());
    QCOMPARE(r.height(), place.height());
    if (qobject_cast<const QLabel *>(control) || qobject_cast<const QCheckBox *>(control)) {
        QVERIFY(r.width() >= place.width());
        // A width of at least the size hint means that the caption is not cut off in the font in
        // use.
        QVERIFY(r.width() >= control->sizeHint().width());
        QVERIFY(r.left() <= place.left());
        QVERIFY(r.left() >= 0);
        QVERIFY(r.right() < control->parentWidget()->width());
        // Growth must stop before an entry on the same page. Label4 starts at 32 and Edit3 at 195,
        // so when its left edge stays put the label may become 163 wide at most.
        for (const QWidget *sibling : control->parentWidget()->findChildren<QWidget *>()) {
            if (qobject_cast<const QLineEdit *>(sibling) ||
                qobject_cast<const QComboBox *>(sibling))
                QVERIFY2(!r.intersects(sibling->geometry()), qPrintable(sibling->objectName()));
        }
    } else {
        QCOMPARE(r.topLeft(), place.topLeft());
        QCOMPARE(r.width(), place.width());
    }
    // Each kind of control keeps its visible text elsewhere, so the first cast that fits decides
    // where it is read. The radio group is read as a group box, and the blanks around its title
    // are part of the expected text.
    QString shown;
    if (const auto *label = qobject_cast<const QLabel *>(control))
        shown = label->text();
    else if (const auto *edit = qobject_cast<const QLineEdit *>(control))
        shown = edit->text();
    else if (const auto *box = qobject_cast<const QComboBox *>(control))
        shown = box->currentText();
    else if (const auto *check = qobject_cast<const QCheckBox *>(control))
        shown = check->text();
    else if (const auto *group = qobject_cast<const QGroupBox *>(control))
        shown = group->title();
    QCOMPARE(shown, text);
}

void TestSettings::choiceControls()
{
    const TForm2 fresh;
    QCOMPARE(fresh.RadioGroup1->items(),
             QStringList({"tsSine", "tsNoise", "tsSquare", "tsSawtooth", "tsTriangle"}));
    QCOMPARE(fresh.RadioGroup1->itemIndex(), 0);

    QComboBox *ratio = fresh.ComboBox1;
    QVERIFY(ratio->isEditable());
    QCOMPARE(ratio->count(), 4);
    // The list runs from "3/1" to "6/1".
    for (int i = 0; i < ratio->count(); ++i)
        QCOMPARE(ratio->itemText(i), QString("%1/1").arg(i + 3));
    QCOMPARE(ratio->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(ratio->view()->sizeHintForRow(0), 13);

    QVERIFY(fresh.CheckBox1->isChecked());
    QVERIFY(fresh.CheckBox2->isChecked());

    // A typed text that is none of the items is the setting, and the list stays as it is.
    TForm2 typed;
    typed.show();
    QVERIFY(QTest::qWaitForWindowExposed(&typed));
    // The ratio stands on the third page, which has to be in front before keys are sent to its
    // edit.
    typed.PageControl1->setCurrentIndex(2);
    typed.ComboBox1->lineEdit()->selectAll();
    QTest::keyClicks(typed.ComboBox1->lineEdit(), "7/2");
    // By default Return in an editable combo box adds the typed text to the list. The count of 4
    // afterwards shows that this one does not.
    QTest::keyClick(typed.ComboBox1->lineEdit(), Qt::Key_Return);
    QCOMPARE(typed.ComboBox1->currentText(), QString("7/2"));
    QCOMPARE(typed.ComboBox1->count(), 4);
    typed.hide();
}

void TestSettings::tabOrder()
{
    const TForm2 fresh;
    // The focus chain is a ring, so the walk ends when it is back at the page control. The limit
    // of 200 ends it too if the ring never leads back there.
    QList<QWidget *> chain;
    QWidget *w = fresh.PageControl1;
    do {
        chain << w;
        w = w->nextInFocusChain();
    } while (w != fresh.PageControl1 && chain.size() < 200);
    // A widget outside the chain gives -1, which would pass as "before" any other. That is why
    // each comparison below also asks for a position of at least 0.
    const auto at = [&chain](QWidget *widget) { return chain.indexOf(widget); };
    const auto firstButton = fresh.RadioGroup1->findChildren<QRadioButton *>().first();
    QVERIFY(at(fresh.Edit1) >= 0 && at(fresh.Edit1) < at(firstButton));
    QVERIFY(at(fresh.Edit3) >= 0 && at(fresh.Edit3) < at(fresh.Edit6));
    QVERIFY(at(fresh.Edit4) >= 0 && at(fresh.Edit4) < at(fresh.Edit5));
    QVERIFY(at(fresh.CheckBox1) >= 0 && at(fresh.CheckBox1) < at(fresh.CheckBox2));
}

// Beside the dot length, its speed in words and in signs a minute: inside the page, clear of the
// page's own controls, captions whole, each the buddy of its entry, in the tab order after it.
void TestSettings::speedPageEntries()
{
    TForm2 shown;
    shown.show();
    QVERIFY(QTest::qWaitForWindowExposed(&shown));
    // Page 1 is TabSheet2. It must be in front for its controls to get their final places and to
    // take keys.
    shown.PageControl1->setCurrentIndex(1);
    QCoreApplication::processEvents();
    QCOMPARE(shown.size(), QSize(328, 282));
    TTrainingSheet &sheet = *shown.TabSheet7;
    QCOMPARE(sheet.Edit7->parentWidget(), shown.TabSheet2);
    QCOMPARE(sheet.Edit8->parentWidget(), shown.TabSheet2);
    QCOMPARE(sheet.Label8->buddy(), static_cast<QWidget *>(sheet.Edit7));
    QCOMPARE(sheet.Label9->buddy(), static_cast<QWidget *>(sheet.Edit8));
    // By the usual reckoning of 1200 ms divided by the words per minute, the default dot of 30 ms
    // is 40 WPM.
    QCOMPARE(sheet.Edit7->text(), QString("40"));
    // The signs per minute are not written out here: the entry has to agree with the second word
    // of SpeedLabel2.
    QCOMPARE(sheet.Edit8->text(), sheet.SpeedLabel2->text().section(' ', 1, 1));
    // The longest note there is.
    sheet.Edit8->setFocus();
    sheet.Edit8->selectAll();
    // A number this large is not accepted and leaves a note in Label10, so the geometry below is
    // measured with the note in place.
    QTest::keyClicks(sheet.Edit8, "100000000000000000000000000000");
    QTest::keyClick(sheet.Edit8, Qt::Key_Return);
    QVERIFY(!sheet.Label10->text().isEmpty());
    const QRect page = shown.TabSheet2->rect();
    // Direct children only: the inner parts of a control would overlap it and fail the comparison
    // of pairs.
    const QList<QWidget *> controls =
        shown.TabSheet2->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    // The count is fixed so that a control added to or missing from this page is noticed here.
    QCOMPARE(controls.size(), 8);
    for (const QWidget *control : controls) {
        QVERIFY2(page.contains(control->geometry()), qPrintable(control->objectName()));
        if (const auto *label = qobject_cast<const QLabel *>(control)) {
            // A label that wraps may be narrower than its size hint; the next check then asks that
            // it is high enough for the text at its actual width.
            QVERIFY2(control->width() >= control->sizeHint().width() || label->wordWrap(),
                     qPrintable(control->objectName()));
            QVERIFY2(control->height() >= label->heightForWidth(control->width()),
                     qPrintable(control->objectName()));
        }
        for (const QWidget *other : controls)
            QVERIFY2(control == other || !control->geometry().intersects(other->geometry()),
                     qPrintable(control->objectName() + " " + other->objectName()));
    }
    QCOMPARE(shown.Edit2->nextInFocusChain(), static_cast<QWidget *>(sheet.Edit7));
    QCOMPARE(sheet.Edit7->nextInFocusChain(), static_cast<QWidget *>(sheet.Edit8));
    shown.hide();
}

// What an entry sets is the dot length that the window stores; a refused entry stores nothing
// new.
void TestSettings::speedEntriesSetTheStoredDot_data()
{
    QTest::addColumn<bool>("wpm"); // else signs per minute
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("dotMs");
    QTest::newRow("25 WPM: 48 ms") << true << "25"
                                   << "48";
    QTest::newRow("13 WPM: 92 ms") << true << "13"
                                   << "92";
    // The dot length is rounded to the nearest millisecond: 1200 / 17 = 70.6 gives 71, while 1200
    // / 13 = 92.3 gives 92.
    QTest::newRow("17 WPM: 71 ms") << true << "17"
                                   << "71";
    // In the refused rows the expected dot length is the 30 that init() has set, so it also shows
    // that the old value stays.
    QTest::newRow("1000 WPM: refused") << true << "1000"
                                       << "30";
    QTest::newRow("abc WPM: refused") << true << "abc"
                                      << "30";
    QTest::newRow("0 signs a minute: refused") << false << "0"
                                               << "30";
    QTest::newRow("-20 signs a minute: refused") << false << "-20"
                                                 << "30";
}

void TestSettings::speedEntriesSetTheStoredDot()
{
    QFETCH(bool, wpm);
    QFETCH(QString, typed);
    QFETCH(QString, dotMs);
    Form2->show();
    QLineEdit *entry = wpm ? Form2->TabSheet7->Edit7 : Form2->TabSheet7->Edit8;
    entry->selectAll();
    QTest::keyClick(entry, Qt::Key_Delete);
    QTest::keyClicks(entry, typed);
    QTest::keyClick(entry, Qt::Key_Return);
    QCOMPARE(Form2->Edit2->text(), dotMs);
    // The note is empty exactly when the entry was accepted. This reads 30 as "refused", so a row
    // with an accepted speed of 40 WPM, which gives 30 ms, would not fit here.
    QCOMPARE(Form2->TabSheet7->Label10->text().isEmpty(), dotMs != "30");
    QCOMPARE(closeAndReadErrorBox(Form2), QString());
    QStringList stored = Defaults;
    // Index 0 is Long, the dot length; the other six values must be stored as they were.
    stored[0] = dotMs;
    QCOMPARE(readBytes(iniPath()), fileOf(stored));
}

void TestSettings::closeSavesTheSevenKeysInOrder_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::newRow("defaults") << Defaults;
    QTest::newRow("changed values") << QStringList{"45", "800", "2", "3", "5/1", "20", "6"};
    // The save does not convert or trim: " 30 " goes into the file with its blanks and an empty
    // field as "Long=" style line without a value.
    QTest::newRow("texts that are no integers are stored unchanged")
        << QStringList{"fast", " 30 ", "", "1.5", "7/2", "-0", "x"};
}

void TestSettings::closeSavesTheSevenKeysInOrder()
{
    QFETCH(QStringList, values);
    Form2->show();
    // Filled after the window is shown, so the values are those in the fields at the moment of the
    // close.
    setFieldTexts(values);
    QCOMPARE(closeAndReadErrorBox(Form2), QString());
    QVERIFY(!Form2->isVisible());
    QCOMPARE(readBytes(iniPath()), fileOf(values));
    // Read back and written once more: the folder holds the file and nothing else, no probe
    // of whether it can be written, no temporary.
    m_form1->FormActivate();
    // The second save is checked for leftovers only and not for its bytes, since loading drops the
    // blanks around " 30 " and the file may differ from the first.
    Form2->show();
    QCOMPARE(closeAndReadErrorBox(Form2), QString());
    QCOMPARE(programFolderEntries(), QStringList{"Morse.ini"});
}

void TestSettings::closeKeepsOtherContent()
{
    // The section name is in capitals and the key has a blank before "=", so the save has to
    // recognise both in another spelling than its own.
    const QByteArray before = "; Tikton\r\n[Window]\r\nLeft=5\r\n\r\n[CONFIG]\r\nfreg = 440\r\n"
                              "Extra=keep\r\n";
    writeBytes(iniPath(), before);
    Form2->show();
    QCOMPARE(closeAndReadErrorBox(Form2), QString());
    // A key that is there keeps its place and spelling, and only what follows "=" is replaced:
    // "freg = 440" becomes "freg =1000". The six missing keys go to the end of the section in the
    // order of the save, behind the unknown key Extra, and the comment and the other section stay
    // as they are.
    QCOMPARE(readBytes(iniPath()),
             QByteArray("; Tikton\r\n[Window]\r\nLeft=5\r\n\r\n[CONFIG]\r\nfreg =1000\r\n"
                        "Extra=keep\r\nLong=30\r\ntime_znak=1\r\ntime_slow=1\r\ntire/tck=3/1\r\n"
                        "group=10\r\nzn_group=5\r\n"));
}

void TestSettings::closeHidesAndDoesNotQuit()
{
    // This test shows no other window, so the signal would come if the settings window counted as
    // the last one.
    QSignalSpy lastClosed(qApp, &QGuiApplication::lastWindowClosed);
    Form2->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form2));
    // Closed from the window system's side, as by the title bar's close button.
    Form2->windowHandle()->close();
    QCoreApplication::processEvents();
    QVERIFY(!Form2->isVisible());
    QCOMPARE(lastClosed.count(), 0);
    // A close from the window system saves just as close() does.
    QCOMPARE(readBytes(iniPath()), fileOf(Defaults));
}

void TestSettings::showsAgainWhereLeftWithTheSameTab()
{
    // A window of its own, because the centred place can be seen only on a window that has never
    // been shown.
    TForm2 window;
    window.show();
    const QRect desktop = window.screen()->availableGeometry();
    QCOMPARE(window.frameGeometry().center(), desktop.center());
    window.PageControl1->setCurrentIndex(3);
    window.move(desktop.topLeft() + QPoint(40, 50));
    // Read back rather than computed, because pos() is what the second showing is compared with.
    const QPoint left = window.pos();
    QCOMPARE(closeAndReadErrorBox(&window), QString());
    QVERIFY(!window.isVisible());

    // N3Click() shows whatever Form2 points to. The pointer is put back right after the call and
    // before the checks: a failing check leaves the function and destroys this local window, and
    // Form2 must not point to it then.
    Form2 = &window;
    m_form1->N3Click();
    Form2 = m_form2.get();
    QVERIFY(window.isVisible());
    QCOMPARE(window.pos(), left);
    QCOMPARE(window.PageControl1->currentIndex(), 3);
    window.hide();
}

// When the file exists, a missing key sets its field to "4", whereas a key with nothing after "="
// sets it to an empty text. A file that does not exist is another case and changes nothing, as
// activationWithoutFileChangesNothing() checks.
void TestSettings::activationLoads_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("loaded");

    QTest::newRow("all seven keys")
        << QByteArray("[Config]\r\nLong=45\r\nfreg=800\r\ntime_znak=2\r\n"
                      "time_slow=3\r\ntire/tck=5/1\r\ngroup=20\r\n"
                      "zn_group=6\r\n")
        << QStringList{"45", "800", "2", "3", "5/1", "20", "6"};
    // The gap must not shift the others: only the second value, for freg, becomes "4".
    QTest::newRow("only freg missing")
        << QByteArray("[Config]\r\nLong=45\r\ntime_znak=2\r\ntime_slow=3\r\ntire/tck=5/1\r\n"
                      "group=20\r\nzn_group=6\r\n")
        << QStringList{"45", "4", "2", "3", "5/1", "20", "6"};
    QTest::newRow("no Config section: every field 4")
        << QByteArray("[Other]\r\nLong=45\r\n") << QStringList{"4", "4", "4", "4", "4", "4", "4"};
    QTest::newRow("empty file: every field 4")
        << QByteArray() << QStringList{"4", "4", "4", "4", "4", "4", "4"};
    QTest::newRow("empty values stay empty")
        << QByteArray("[Config]\r\nLong=\r\nfreg=\r\ntime_znak=\r\ntime_slow=\r\ntire/tck=\r\n"
                      "group=\r\nzn_group=\r\n")
        << QStringList{"", "", "", "", "", "", ""};
    // Reading is more lenient than the save: section and key names match in any case, blanks
    // around key and value are dropped, and so is a pair of quotes, so "900" in quotes loads as
    // 900.
    QTest::newRow("blanks and quotes around values removed, keys without case")
        << QByteArray("[config]\r\nLONG= 30 \r\nFreg=\"900\"\r\ntime_znak=1\r\ntime_slow=1\r\n"
                      "TIRE/TCK = 4/1\r\ngroup=10\r\nzn_group=5\r\n")
        << QStringList{"30", "900", "1", "1", "4/1", "10", "5"};
    QTest::newRow("texts that are no integers load unchanged")
        << QByteArray("[Config]\r\nLong=fast\r\nfreg=1e3\r\ntime_znak=1\r\ntime_slow=1\r\n"
                      "tire/tck=9/9\r\ngroup=10\r\nzn_group=5\r\n")
        << QStringList{"fast", "1e3", "1", "1", "9/9", "10", "5"};
}

void TestSettings::activationLoads()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, loaded);
    writeBytes(iniPath(), file);
    // The waveform is moved off its default and the two check boxes are set differently, so that a
    // load that touched them would be seen afterwards.
    Form2->RadioGroup1->setItemIndex(3);
    Form2->CheckBox1->setChecked(false);
    Form2->CheckBox2->setChecked(true);

    m_form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form1.get()));
    // The focus starts on another control, so that finding it on Button(46) afterwards can only
    // come from the load.
    m_form1->CheckBox1->setFocus();
    QCOMPARE(m_form1->focusWidget(), m_form1->CheckBox1);
    m_form1->FormActivate();
    QCOMPARE(m_form1->focusWidget(), m_form1->Button(46));
    m_form1->hide();

    QCOMPARE(fieldTexts(), loaded);
    // What is not stored keeps its state.
    QCOMPARE(Form2->RadioGroup1->itemIndex(), 3);
    QVERIFY(!Form2->CheckBox1->isChecked());
    QVERIFY(Form2->CheckBox2->isChecked());
    // init() resets only the seven stored fields, so these two are put back by hand for the tests
    // that follow.
    Form2->RadioGroup1->setItemIndex(0);
    Form2->CheckBox1->setChecked(true);
}

void TestSettings::activationWithoutFileChangesNothing()
{
    const QStringList typed = {"45", "800", "2", "3", "5/1", "20", "6"};
    setFieldTexts(typed);
    m_form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form1.get()));
    // The counterpart of activationLoads(): without a file the focus must stay here, as it moves
    // to Button(46) only along with a load.
    m_form1->CheckBox1->setFocus();
    m_form1->FormActivate();
    QCOMPARE(m_form1->focusWidget(), m_form1->CheckBox1);
    m_form1->hide();
    QCOMPARE(fieldTexts(), typed);
    // Looking for the file must not create it.
    QVERIFY(!QFile::exists(iniPath()));
}

// For plain values a load and a save cancel out, so opening and closing the window without typing
// leaves the same bytes.
void TestSettings::loadThenCloseRewritesTheSameValues()
{
    const QStringList stored = {"45", "800", "2", "3", "5/1", "20", "6"};
    writeBytes(iniPath(), fileOf(stored));
    m_form1->FormActivate();
    Form2->show();
    QCOMPARE(closeAndReadErrorBox(Form2), QString());
    QCOMPARE(readBytes(iniPath()), fileOf(stored));
}

void TestSettings::returningToTheMainWindowReloads()
{
    const QStringList stored = {"45", "800", "2", "3", "5/1", "20", "6"};
    writeBytes(iniPath(), fileOf(stored));
    m_form1->show();
    // Here the window system delivers the activation, where other tests call FormActivate()
    // themselves. So each step waits until the window is really active.
    m_form1->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form1.get()));

    m_form1->N3Click();
    QVERIFY(QTest::qWaitForWindowActive(Form2));
    // Typed but not saved: the return to the main window is expected to replace it with the stored
    // 800.
    Form2->Edit1->setText("440");
    Form2->RadioGroup1->setItemIndex(2);

    // Into the main window with the settings window left open: the stored values come back,
    // the waveform keeps its choice.
    m_form1->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form1.get()));
    // Retried for a while, because the reload hangs on an activation event that may arrive after
    // the window already counts as active.
    QTRY_COMPARE(Form2->Edit1->text(), QString("800"));
    QCOMPARE(fieldTexts(), stored);
    QCOMPARE(Form2->RadioGroup1->itemIndex(), 2);
    QVERIFY(Form2->isVisible());
    QTRY_COMPARE(m_form1->focusWidget(), m_form1->Button(46));

    // A close stores the fields and hands the focus back to the "-" key.
    Form2->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Form2));
    Form2->Edit1->setText("440");
    m_form1->CheckBox1->setFocus();
    // This time the edit is saved by the close before the main window becomes active, so the
    // reload that follows brings back 440 and not 800.
    QCOMPARE(closeAndReadErrorBox(Form2), QString());
    m_form1->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form1.get()));
    QTRY_COMPARE(m_form1->focusWidget(), m_form1->Button(46));
    QCOMPARE(Form2->Edit1->text(), QString("440"));
    // Only the frequency differs from the file written at the start.
    QCOMPARE(readBytes(iniPath()), fileOf({"45", "440", "2", "3", "5/1", "20", "6"}));

    m_form1->hide();
    Form2->RadioGroup1->setItemIndex(0);
}

void TestSettings::readOnlyProgramFolderSavesInTheUserFolder_data()
{
    QTest::addColumn<bool>("oldFile");
    QTest::newRow("no file beside the program: the first save makes the user's file") << false;
    QTest::newRow("a file beside the program: read, and copied whole into the user's file") << true;
}

void TestSettings::readOnlyProgramFolderSavesInTheUserFolder()
{
    QFETCH(bool, oldFile);
    const QStringList stored = {"45", "800", "2", "3", "5/1", "20", "6"};
    const QByteArray other = "; Tikton\r\n[Window]\r\nLeft=5\r\n";
    // The foreign section comes first, so the check on the user's file also shows that the copy
    // carries over more than the seven keys.
    const QByteArray old = other + fileOf(stored);
    if (oldFile)
        writeBytes(iniPath(), old);
    // Taken before the folder turns read-only and compared at the end, to show that the attempt to
    // save left nothing behind.
    const QStringList before = programFolderEntries();
    setProgramFolderMode(0555);
    {
        // Root is not held back by mode bits, so 0555 alone would prove nothing when the tests run
        // as root. The block limits the reduced rights to the load and the save; the files are
        // read afterwards with the usual rights.
        const UnprivilegedFileAccess unprivileged;
        QVERIFY(unprivileged.inForce());
        m_form1->FormActivate();
        // Without an old file nothing is loaded, and the fields keep the defaults that init() has
        // set.
        QCOMPARE(fieldTexts(), oldFile ? stored : Defaults);
        Form2->show();
        Form2->Edit1->setText("440");
        QCOMPARE(closeAndReadErrorBox(Form2), QString());
        QVERIFY(!Form2->isVisible());
    }
    QStringList saved = oldFile ? stored : Defaults;
    // Index 1 is freg, the field Edit1 that was changed above.
    saved[1] = "440";
    QCOMPARE(readBytes(userIniPath()), oldFile ? other + fileOf(saved) : fileOf(saved));
    // The program's folder is as it was: no file, no temporary, no probe left behind.
    QCOMPARE(programFolderEntries(), before);
    if (oldFile)
        QCOMPARE(readBytes(iniPath()), old);
}

// The runs are imitated with the same two windows: filling the fields with other values and
// calling FormActivate() stands for a new start, so what appears afterwards must come from a file.
void TestSettings::programFolderTurningReadOnlyBetweenRuns()
{
    const QStringList first = {"45", "800", "2", "3", "5/1", "20", "6"};
    // First run: the folder can be written, the file goes beside the program.
    setFieldTexts(first);
    Form2->show();
    QCOMPARE(closeAndReadErrorBox(Form2), QString());
    QCOMPARE(readBytes(iniPath()), fileOf(first));
    // While the program's folder can be written, no second file may appear in the user's folder,
    // or it would be the one read later.
    QVERIFY(!QFileInfo::exists(userIniPath()));

    setProgramFolderMode(0555);
    // Stays in force to the end of the test, over both later runs; cleanup() changes the modes
    // back after it has gone.
    const UnprivilegedFileAccess unprivileged;
    QVERIFY(unprivileged.inForce());
    // Second run: the old file is read, the save goes to the user's folder.
    setFieldTexts(Defaults);
    m_form1->FormActivate();
    QCOMPARE(fieldTexts(), first);
    Form2->show();
    Form2->Edit5->setText("7");
    QCOMPARE(closeAndReadErrorBox(Form2), QString());
    QStringList second = first;
    second[6] = "7";
    QCOMPARE(readBytes(userIniPath()), fileOf(second));
    // The older file keeps its old values. From here on two files exist, and the next load has to
    // prefer the user's.
    QCOMPARE(readBytes(iniPath()), fileOf(first));

    // Third run: the user's file is the one read from now on.
    setFieldTexts(Defaults);
    m_form1->FormActivate();
    QCOMPARE(fieldTexts(), second);
}

void TestSettings::writableFileInAReadOnlyProgramFolderIsSavedInPlace()
{
    // A portable copy on a stick whose folder is read-only but whose Morse.ini is the user's to
    // write: the settings stay with the copy.
    const QStringList stored = {"45", "800", "2", "3", "5/1", "20", "6"};
    writeBytes(iniPath(), fileOf(stored));
    // Writable for others, since the check runs as another user than the one who made the file.
    QVERIFY(::chmod(QFile::encodeName(iniPath()).constData(), 0666) == 0);
    setProgramFolderMode(0555);
    const QStringList before = programFolderEntries();
    const UnprivilegedFileAccess unprivileged;
    QVERIFY(unprivileged.inForce());
    m_form1->FormActivate();
    QCOMPARE(fieldTexts(), stored);
    Form2->show();
    Form2->Edit1->setText("440");
    QCOMPARE(closeAndReadErrorBox(Form2), QString());
    QStringList saved = stored;
    saved[1] = "440";
    // No new name can be made in a folder of mode 0555, so a save by way of a temporary file
    // beside it is not possible: the bytes must go into the existing file.
    QCOMPARE(readBytes(iniPath()), fileOf(saved));
    QVERIFY(!QFileInfo::exists(userIniPath()));
    QCOMPARE(programFolderEntries(), before);
}

void TestSettings::lookingForTheFileNamesNothingInTheProgramFolder()
{
    // Whatever is named in the folder, even for a moment, stays behind when the program is killed
    // at that moment: the check whether the folder can be written names nothing there.
    const int watcher = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    QVERIFY(watcher >= 0);
    // Watches for names made in the folder or moved into it. The watch has to stand before the two
    // lookups, as earlier events are not reported.
    QVERIFY(::inotify_add_watch(watcher, QFile::encodeName(m_dir->path()).constData(),
                                IN_CREATE | IN_MOVED_TO) >= 0);
    // The folder is writable and holds no file yet, and both lookups still name the file beside
    // the program.
    QCOMPARE(platform::settingsFileToRead("Morse.ini"), iniPath());
    QCOMPARE(platform::settingsFileToWrite("Morse.ini"), iniPath());
    QStringList named;
    // The buffer is aligned for inotify_event, because the records are read in place through a
    // cast pointer.
    alignas(inotify_event) char events[4096];
    const ssize_t length = ::read(watcher, events, sizeof events);
    // With nothing to read the call returns -1, so the loop is not entered and the list stays
    // empty.
    for (ssize_t at = 0; at < length;) {
        const auto *event = reinterpret_cast<const inotify_event *>(events + at);
        named << QString::fromLocal8Bit(event->name);
        // Records differ in length: the fixed part is followed by len bytes for the name, padding
        // included, and the next record starts behind them.
        at += ssize_t(sizeof(inotify_event) + event->len);
    }
    ::close(watcher);
    QCOMPARE(named, QStringList());
    QCOMPARE(programFolderEntries(), QStringList());
}

void TestSettings::badUserFile_data()
{
    QTest::addColumn<bool>("folder");
    QTest::newRow("a folder in the place of the user's file") << true;
    QTest::newRow("garbage in the user's file") << false;
}

// In both rows a good file lies beside the program and a bad entry in the user's place. The user's
// place wins even so: the values of the good file must not show up in the fields.
void TestSettings::badUserFile()
{
    QFETCH(bool, folder);
    const QStringList stored = {"45", "800", "2", "3", "5/1", "20", "6"};
    writeBytes(iniPath(), fileOf(stored));
    QVERIFY(QDir().mkpath(QFileInfo(userIniPath()).path()));
    // The folder was made by the user who runs the tests, so it is opened for the unprivileged
    // one; otherwise the save would fail for another reason than the one under test.
    QVERIFY(::chmod(QFile::encodeName(QFileInfo(userIniPath()).path()).constData(), 0777) == 0);
    static const char raw[] = "\x01\xff\xfe garbage\r\n=no key\r\n[\r\n\0Long=99";
    // The length is given because of the zero byte in the middle, at which a plain C string would
    // end. The 1 taken off is the terminating zero.
    const QByteArray garbage(raw, sizeof raw - 1); // a zero byte inside
    if (folder)
        QVERIFY(QDir().mkpath(userIniPath()));
    else
        writeBytes(userIniPath(), garbage);
    // The user's own file: theirs to write.
    QVERIFY(::chmod(QFile::encodeName(userIniPath()).constData(), 0777) == 0);
    setProgramFolderMode(0555);
    const UnprivilegedFileAccess unprivileged;
    QVERIFY(unprivileged.inForce());

    // These differ as a list from the stored values and from seven times "4", so the check below
    // can tell no load, a load of the good file and a load of the garbage apart.
    const QStringList typed = {"50", "600", "1", "2", "4/1", "3", "2"};
    setFieldTexts(typed);
    m_form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form1.get()));
    m_form1->CheckBox1->setFocus();
    m_form1->FormActivate();
    Form2->show();
    if (folder) {
        // No settings file: nothing is loaded, the focus stays, and the save fails visibly.
        QCOMPARE(fieldTexts(), typed);
        QCOMPARE(m_form1->focusWidget(), m_form1->CheckBox1);
        QCOMPARE(closeAndReadErrorBox(Form2), "Unable to write to " + userIniPath() + ".");
        // After a failed save the window stays open with its fields, so nothing typed is lost.
        QVERIFY(Form2->isVisible());
        QVERIFY(QFileInfo(userIniPath()).isDir());
    } else {
        // A file without the section: every field 4; the save adds the section to it.
        QCOMPARE(fieldTexts(), QStringList({"4", "4", "4", "4", "4", "4", "4"}));
        QCOMPARE(m_form1->focusWidget(), m_form1->Button(46));
        setFieldTexts(typed);
        QCOMPARE(closeAndReadErrorBox(Form2), QString());
        // The save keeps the unreadable bytes at the front, zero byte included, and adds its
        // section behind them.
        QVERIFY(readBytes(userIniPath()).startsWith(garbage));
        // Other values are put in first, so that finding the typed ones after the load proves that
        // they came from the file.
        setFieldTexts(Defaults);
        m_form1->FormActivate();
        QCOMPARE(fieldTexts(), typed);
    }
    m_form1->hide();
    Form2->hide();
    // Whatever happened to the user's file, the one beside the program is unchanged.
    QCOMPARE(readBytes(iniPath()), fileOf(stored));
}

void TestSettings::userFolderThatCannotBeMade_data()
{
    QTest::addColumn<bool>("underAFile");
    QTest::newRow("configuration folder under a file") << true;
    QTest::newRow("configuration folder in a read-only folder") << false;
}

// Loads from the file beside the program, fails to save twice, and saves once the obstacle is
// gone. The window and its fields have to carry the change through the failures.
void TestSettings::userFolderThatCannotBeMade()
{
    QFETCH(bool, underAFile);
    const QStringList stored = {"45", "800", "2", "3", "5/1", "20", "6"};
    writeBytes(iniPath(), fileOf(stored));
    const QString blocker = m_config->path() + "/blocker";
    if (underAFile) {
        writeBytes(blocker, "a file");
        // A path that leads through a regular file cannot be made by anyone, whatever the rights.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(blocker + "/config"));
    } else {
        QVERIFY(::chmod(QFile::encodeName(m_config->path()).constData(), 0555) == 0);
    }
    setProgramFolderMode(0555);
    // Built after the variable has been changed, so that the path in the message is the one the
    // save will try.
    const QString expected = "Unable to write to " + userIniPath() + ".";
    {
        const UnprivilegedFileAccess unprivileged;
        QVERIFY(unprivileged.inForce());
        m_form1->FormActivate();
        QCOMPARE(fieldTexts(), stored);
        Form2->show();
        Form2->Edit1->setText("440");
        QCOMPARE(closeAndReadErrorBox(Form2), expected);
        QVERIFY(Form2->isVisible());
        // Every further attempt repeats the message; nothing is lost meanwhile.
        QCOMPARE(closeAndReadErrorBox(Form2), expected);
        QVERIFY(Form2->isVisible());
        QCOMPARE(Form2->Edit1->text(), QString("440"));
        QCOMPARE(readBytes(iniPath()), fileOf(stored));
        // The failed attempts must not leave a file in the user's place either, as the next load
        // would take it for the settings.
        QVERIFY(!QFileInfo::exists(userIniPath()));

        // Once the folder can be made, the close stores the fields and hides the window.
        if (underAFile) {
            // Works with reduced rights, because the configuration home is open to all in this
            // row.
            QVERIFY(QFile::remove(blocker));
        }
    }
    // Only the owner may change the mode, so this stands outside both unprivileged blocks; that is
    // why the test has two of them.
    if (!underAFile)
        QVERIFY(::chmod(QFile::encodeName(m_config->path()).constData(), 0777) == 0);
    {
        const UnprivilegedFileAccess unprivileged;
        QCOMPARE(closeAndReadErrorBox(Form2), QString());
    }
    QVERIFY(!Form2->isVisible());
    QStringList saved = stored;
    saved[1] = "440";
    // The one successful save carries the change typed before the failures.
    QCOMPARE(readBytes(userIniPath()), fileOf(saved));
}

void TestSettings::storedValueWithAZeroByteIsShownWhole()
{
    // The 18 bytes are the section line with its CR LF (10), "Long=3" (6), the zero byte and the
    // last "0", so the file ends right after the value. The literal is split because "\00" would
    // be read as a single escape.
    writeBytes(iniPath(), QByteArray("[Config]\r\nLong=3\0"
                                     "0\r\n",
                                     18));
    m_form1->FormActivate();
    // Three characters must arrive, with the zero in the middle; a text cut off at the zero byte
    // would be just "3".
    QCOMPARE(Form2->Edit2->text(), QString::fromUtf8("3\0"
                                                     "0",
                                                     3));
    // The keypad's first key plays "1", whose first dot converts the dot length.
    const QString shown = readErrorBoxOf([this] { m_form1->Button(1)->click(); });
    // The message shows the replacement character where the zero was, so the part behind it stays
    // visible.
    QCOMPARE(shown, QStringLiteral("'3\uFFFD"
                                   "0' is not a valid integer value"));
}

// Lines end at CR LF, and a CR on its own belongs to the value. It has to come through a load, a
// save and a second load, and not split the line in two.
void TestSettings::valueWithALoneCarriageReturnSurvivesASave()
{
    writeBytes(iniPath(), fileOf({"30", "1000\rX", "1", "1", "3/1", "10", "5"}));
    m_form1->FormActivate();
    QCOMPARE(Form2->Edit1->text(), QStringLiteral("1000\rX"));
    Form2->show();
    QCOMPARE(closeAndReadErrorBox(Form2), QString());
    // This load reads what the close has just written, so it fails if the save changed the CR or
    // broke the line there.
    m_form1->FormActivate();
    QCOMPARE(Form2->Edit1->text(), QStringLiteral("1000\rX"));
}

// The exit code is what qExec() returns, the number of failed tests, so 0 means that all passed.
int main(int argc, char **argv)
{
    platform::Application app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tikton"));
    TestSettings tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "SettingsTests.moc"
