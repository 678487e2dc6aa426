/*
 * Exercises guarded event handlers that throw, the rule for when the main window's activation
 * counts, and the texts of the file dialogs, using real widgets and a running event loop. A modal
 * box or dialog holds up its caller until it closes, so the helpers act from timers that fire
 * inside that nested loop, reading what is shown and then closing it. The tests afterwards compare
 * flags, counters and the noted boxes. A closing timer therefore has to be set before the code
 * that opens the window runs.
 */
#include "UiTests.h"

#include "platform/Error.h"
#include "platform/widgets/Activation.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/FileChooser.h"
#include "platform/widgets/HandlerGuard.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <stdexcept>

namespace {

// A copy of what a box showed, kept because the box itself is closed right after it is noted and
// cannot be asked later.
struct ShownBox
{
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    bool modal = false;
};

// Watches for message boxes and closes each with its OK button, noting what it showed.
class BoxCloser : public QObject
{
public:
    BoxCloser()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // Only the active modal widget is looked at. A box that is already hidden is skipped,
            // so a tick after the click does not note it a second time.
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            // Noted before the click, which ends the box.
            m_boxes.push_back({box->windowTitle(), box->text(), box->icon(), box->standardButtons(),
                               box->isModal()});
            // A box without an OK button is rejected instead, so the test goes on and can fail on
            // the noted buttons rather than wait in the box.
            if (QAbstractButton *ok = box->button(QMessageBox::Ok))
                ok->click();
            else
                box->reject();
        });
        m_timer.start(5);
    }

    // In the order shown: front() is the first error, back() the latest.
    std::vector<ShownBox> m_boxes;

private:
    QTimer m_timer;
};

// Runs `body` as a guarded handler of the event loop, then lets the loop run until `done`.
void runInLoop(const std::function<void()> &body, const std::function<bool()> &done)
{
    QEventLoop loop;
    // Only queued here; the body starts once loop.exec() below runs, so it is a real handler
    // called by the loop.
    QTimer::singleShot(0, qApp, platform::guarded(body));
    QTimer poll;
    // `done` is called on every tick and may itself queue work, as the first test does.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(5);
    // After five seconds the loop ends whether or not `done` held, so callers must check their own
    // flags afterwards.
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

// `kind` picks the throw in the test. `text` is what the box must show, and for kinds 0 and 1 also
// what is thrown.
void ApplicationTests::escapedErrorIsShownAndTheLoopGoesOn_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");

    QTest::newRow("platform error with the conversion message")
        << 0 << QStringLiteral("'abc' is not a valid integer value");
    QTest::newRow("platform error in Russian, UTF-8") << 1 << QStringLiteral("Ошибка чтения");
    QTest::newRow("standard exception with Windows-1251 text") << 2 << QStringLiteral("Файл");
    QTest::newRow("something that is no exception class") << 3 << QStringLiteral("Unknown error");
    QTest::newRow("a zero byte in the text shows, and so does the rest")
        << 4
        << QStringLiteral("'3\uFFFD"
                          "0' is not a valid integer value");
}

void ApplicationTests::escapedErrorIsShownAndTheLoopGoesOn()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    QVERIFY(qobject_cast<platform::Application *>(qApp));

    BoxCloser closer;
    bool after = false;
    bool later = false;
    runInLoop(
        [&] {
            // Kind 3 has no case of its own and reaches the default, which throws a plain int.
            switch (kind) {
            case 0:
            case 1:
                throw platform::Error(text.toStdString());
            case 2:
                // These bytes are "Файл" in Windows-1251 and are not valid UTF-8, so the box shows
                // the expected text only if they are decoded as Windows-1251.
                throw std::runtime_error("\xD4\xE0\xE9\xEB");
            case 4:
                // The length is given because a plain C string would end at the zero byte: 3
                // characters before the split and 31 after make 34. The literal is split because
                // "\00" would be read as one octal escape and swallow the digit.
                throw platform::Error(std::string("'3\0"
                                                  "0' is not a valid integer value",
                                                  34));
            default:
                throw 42;
            }
            after = true;
        },
        [&] {
            // Once a box has been noted, a further zero timer is queued. `later` turns true only
            // if the loop still delivers events after the error, and a later tick then ends the
            // loop.
            if (!closer.m_boxes.empty() && !later)
                QTimer::singleShot(0, qApp, [&] { later = true; });
            return later;
        });

    QVERIFY(!after);
    QVERIFY2(later, "the loop did not go on after the error");
    QCOMPARE(closer.m_boxes.size(), std::size_t(1));
    const ShownBox &box = closer.m_boxes.front();
    QCOMPARE(box.title, QStringLiteral("Тиктон"));
    QCOMPARE(box.text, text);
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY(box.modal);
}

void ApplicationTests::errorInANestedHandlerEndsOnlyThatHandler()
{
    BoxCloser closer;
    bool nestedRan = false;
    bool nestedAfterThrow = false;
    bool outerFinished = false;
    runInLoop(
        [&] {
            // Queued from inside the outer handler, so it runs from processEvents() below while
            // the outer handler is still on the stack.
            QTimer::singleShot(0, qApp, platform::guarded([&] {
                                   nestedRan = true;
                                   throw platform::Error("nested");
                                   nestedAfterThrow = true;
                               }));
            // The outer handler lets pending messages run, as a transmission does.
            QElapsedTimer waited;
            waited.start();
            // The limit of 3 seconds lies below the 5 of runInLoop, so the outer handler can
            // finish even if no box appears.
            while (closer.m_boxes.empty() && waited.elapsed() < 3000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            // Reached only if the nested error did not travel through processEvents() into this
            // handler.
            outerFinished = true;
        },
        [&] { return outerFinished; });

    QVERIFY(nestedRan);
    QVERIFY(!nestedAfterThrow);
    QVERIFY(outerFinished);
    QCOMPARE(closer.m_boxes.size(), std::size_t(1));
    QCOMPARE(closer.m_boxes.front().text, QStringLiteral("nested"));
}

namespace {

class ThrowingKeys : public QWidget
{
public:
    int m_keys = 0;

protected:
    void keyPressEvent(QKeyEvent *) override
    {
        // Runs the body at once, inside the event handler, whereas platform::guarded wraps a body
        // to be called later. The count goes up before the throw, so a failed key is counted too.
        platform::runGuarded([this] {
            ++m_keys;
            throw platform::Error("key");
        });
    }
};

} // namespace

// No runInLoop here: keyClick delivers the key before it returns, and both boxes must have been
// noted by the time of the comparisons. The second key shows that the widget still takes input
// after the first error.
void ApplicationTests::errorInAKeyHandlerIsShown()
{
    BoxCloser closer;
    ThrowingKeys widget;
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    QTest::keyClick(&widget, Qt::Key_A);
    QTest::keyClick(&widget, Qt::Key_B);
    QCOMPARE(widget.m_keys, 2);
    QCOMPARE(closer.m_boxes.size(), std::size_t(2));
    QCOMPARE(closer.m_boxes.back().text, QStringLiteral("key"));
}

void ApplicationTests::errorInAClickHandlerLeavesTheButtonWorking()
{
    BoxCloser closer;
    QPushButton button(QStringLiteral("1"));
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, platform::guarded([&clicks] {
        ++clicks;
        throw platform::Error("'x' is not a valid integer value");
    }));
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    QTest::mouseClick(&button, Qt::LeftButton);
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(clicks, 2);
    QCOMPARE(closer.m_boxes.size(), std::size_t(2));
    // The throw comes from within the handling of the mouse release; the button must not stay
    // pressed because of it.
    QVERIFY(!button.isDown());
}

namespace {

// Activation is granted by the window system some time after the request, so this waits for it and
// returns false if it does not come.
bool activate(QWidget *window)
{
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

// Shows a modal dialog of the given kind from the main window and closes it from inside its
// own loop.
void runModal(QWidget *owner, bool messageBox)
{
    // Set before the window opens, since information() and exec() below return only when it has
    // closed.
    QTimer::singleShot(50, qApp, [] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *box = qobject_cast<QMessageBox *>(modal))
            box->button(QMessageBox::Ok)->click();
        else if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->accept();
    });
    if (messageBox) {
        QMessageBox::information(owner, QStringLiteral("box"), QStringLiteral("text"));
    } else {
        QDialog dialog(owner);
        dialog.exec();
    }
}

} // namespace

// `fired` counts the calls made for the main window. It rises at start-up and when another
// non-modal window of the program was the last one active, and stays the same after a modal window
// or a return from another program.
void ApplicationTests::activationRule()
{
    QWidget main;
    main.setWindowTitle(QStringLiteral("main"));
    QWidget settings;
    settings.setWindowTitle(QStringLiteral("settings"));
    int fired = 0;
    // Created before main is shown, so that the very first activation is seen.
    platform::Activation activation(&main, [&] { ++fired; });
    // Gives a delayed call time to arrive; without the wait, an unchanged count would prove
    // little.
    auto settle = [] { QTest::qWait(30); };

    main.show();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    settle();
    QCOMPARE(fired, 1); // start-up: no window of the program was active before

    settings.show();
    QVERIFY(activate(&settings));
    settle();
    QCOMPARE(fired, 1); // another window's activation is not the main window's

    QVERIFY(activate(&main));
    settle();
    QCOMPARE(fired, 2); // back from the open settings window

    QVERIFY(activate(&settings));
    settings.hide();
    QVERIFY(activate(&main));
    settle();
    QCOMPARE(fired, 3); // the settings window closed and handed the activation back

    runModal(&main, false);
    QVERIFY(activate(&main));
    settle();
    QCOMPARE(fired, 3); // a modal dialog closed

    runModal(&main, true);
    QVERIFY(activate(&main));
    settle();
    QCOMPARE(fired, 3); // a message box closed

    // The program loses the activation to another program and gets it back.
    QApplication::setActiveWindow(nullptr);
    // The loss must have taken effect first, or activate() would find main still active and return
    // without a new activation.
    QTRY_VERIFY(!main.isActiveWindow());
    QVERIFY(activate(&main));
    settle();
    QCOMPARE(fired, 3);

    // Settings window, then another program, then straight back into the main window.
    settings.show();
    QVERIFY(activate(&settings));
    QApplication::setActiveWindow(nullptr);
    QTRY_VERIFY(!settings.isActiveWindow());
    QVERIFY(activate(&main));
    settle();
    // Unlike the case before, the program's last active window was settings and not main, so this
    // return counts: 3 becomes 4.
    QCOMPARE(fired, 4);
}

void ApplicationTests::standardDialogsSpeakRussian_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("filter");
    QTest::newRow("open") << int(platform::FileDialogKind::Open) << QStringLiteral("Открыть")
                          << QStringLiteral("файлы с кодом  Морзе(*.tkn)");
    QTest::newRow("save as") << int(platform::FileDialogKind::Save)
                             << QStringLiteral("Сохранить как")
                             << QStringLiteral("файлы с кодом Морзе (*.tkn)");
}

void ApplicationTests::standardDialogsSpeakRussian()
{
    QFETCH(int, kind);
    QFETCH(QString, title);
    QFETCH(QString, filter);
    QString shownTitle;
    QStringList labels;
    QStringList buttons;
    QStringList filters;
    // Runs inside execute() below and copies the texts out while the dialog exists. If no
    // QFileDialog is active the variables stay empty and the comparisons fail.
    QTimer::singleShot(50, qApp, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        shownTitle = dialog->windowTitle();
        for (const QLabel *label : dialog->findChildren<QLabel *>())
            labels << label->text();
        for (const QPushButton *button : dialog->findChildren<QPushButton *>())
            buttons << button->text();
        // The object name that Qt's own file dialog gives its filter list.
        if (const auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo")))
            for (int i = 0; i < types->count(); ++i)
                filters << types->itemText(i);
        dialog->reject();
    });
    QTimer::singleShot(5000, qApp, [] {
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
    // The filter string alternates shown text and pattern, parted by "|". The Open string holds
    // two such pairs, of which the test compares the first text.
    platform::FileDialog dialog(
        platform::FileDialogKind(kind),
        kind == int(platform::FileDialogKind::Open)
            ? QStringLiteral("файлы с кодом  Морзе(*.tkn)|*.tkn|все файлы...|*.*")
            : QStringLiteral("файлы с кодом Морзе (*.tkn)|*.tkn"));
    // The timer rejects the dialog, so execute() must report that no file was chosen.
    QVERIFY(!dialog.execute(nullptr));

    QCOMPARE(shownTitle, title);
    QVERIFY2(labels.contains(QStringLiteral("Перейти к:")), qPrintable(labels.join(" | ")));
    // text() returns the label with its "&" mnemonic mark, so the expected text carries it too.
    QVERIFY2(labels.contains(QStringLiteral("&Имя файла:")), qPrintable(labels.join(" | ")));
    QVERIFY2(buttons.contains(QStringLiteral("Отмена")), qPrintable(buttons.join(" | ")));
    // The filters keep the program's own texts (QFileDialog shows runs of blanks as one).
    QCOMPARE(filters.value(0), filter.simplified());
}
