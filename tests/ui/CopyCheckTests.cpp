// The copy check in the main window, on the virtual clock: the option and its key in Morse.ini,
// checked transmissions (groups kept, not written; the editor ready for the copy), the check
// with its result window and record, bad input, and the statistics window, its sending tab
// too.

#include "keying/SymvolTable.h"
#include "platform/AppDir.h"
#include "platform/Codec1251.h"
#include "platform/Error.h"
#include "platform/testing/Doubles.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/FileChooser.h"
#include "record/Record.h"
#include "record/Statistics.h"
#include "settings/Unit2.h"
#include "ui/CopySession.h"
#include "ui/ResultWindow.h"
#include "ui/StatisticsWindow.h"
#include "ui/Unit1.h"

#include "RecordLock.h"

#include <QAction>
#include <QApplication>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeAxis>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScatterSeries>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStackedBarSeries>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QValueAxis>

#include <functional>
#include <memory>

namespace {

QString u(const std::u32string &text)
{
    return QString::fromUcs4(text.data(), qsizetype(text.size()));
}

std::size_t signsOf(const QString &text)
{
    const QList<uint> ucs4 = text.toUcs4();
    return training::countSigns(std::u32string(ucs4.begin(), ucs4.end()));
}

// The Morse code that the written sign text plays (a Latin letter plays its Cyrillic twin).
std::string codeOf(char32_t written)
{
    char byte = platform::toWindows1251Char(QChar(char16_t(written)));
    if (const char twin = LatinSymvol(byte))
        byte = twin;
    const TSymvolRec *rec = FindSymvol(std::string(1, byte));
    return rec ? rec->Kod : "?";
}

} // namespace

class CopyCheckTests : public QObject
{
    Q_OBJECT

    std::unique_ptr<platform::testing::TestServices> services;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<TForm1> form1;
    std::unique_ptr<TForm2> form2;

    CopySession &session() const { return *form1->FCopySession; }
    // The editor's text as the program reads it, what was just appended included.
    QString editorText() const
    {
        return platform::fromWindows1251(form1->Memo1->text())
            .replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    }
    QString recordPath() const { return dir->filePath(QStringLiteral("data/record.sqlite")); }

    void makeWindows()
    {
        form1 = std::make_unique<TForm1>();
        form1->FCopySession->recordPath = recordPath();
        if (!form2) {
            form2 = std::make_unique<TForm2>();
            Form2 = form2.get();
        }
        Form2->Edit1->setText(QStringLiteral("1000"));
        Form2->Edit2->setText(QStringLiteral("30"));
        Form2->Edit3->setText(QStringLiteral("1"));
        Form2->Edit6->setText(QStringLiteral("1"));
        Form2->Edit5->setText(QStringLiteral("3"));
        Form2->Edit4->setText(QStringLiteral("2"));
        Form2->ComboBox1->setCurrentText(QStringLiteral("3/1"));
        Form2->CheckBox1->setChecked(false);
        Form2->CheckBox2->setChecked(false);
    }

    void showActive()
    {
        form1->show();
        form1->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form1.get()));
    }

    // The codes of the signs that sounded, from the tones played (dot 30 ms, dash 90 ms).
    QString soundedCodes() const
    {
        QString codes;
        for (const platform::testing::PlayedTone &tone : services->sound.m_played)
            codes += tone.durationMs < 60 ? QLatin1Char('.') : QLatin1Char('-');
        return codes;
    }

    QString codesOf(const std::vector<std::u32string> &groups) const
    {
        QString codes;
        for (const std::u32string &group : groups)
            for (const char32_t c : group)
                codes += QString::fromStdString(codeOf(c));
        return codes;
    }

    QString sentText() const
    {
        QStringList parts;
        for (const std::u32string &g : session().sentGroups())
            parts << u(g);
        return parts.join(QLatin1Char(' '));
    }
    // count sessions in the record a minute apart from 30 days ago, each of digits with one
    // place, as vary(i, session) makes the i-th.
    void storeMinuteApart(int count, const std::function<void(int, record::Session &)> &vary)
    {
        record::Record rec(recordPath());
        const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-30);
        for (int i = 0; i < count; ++i) {
            record::Session s;
            s.started = start.addSecs(60 * i);
            s.mode = QStringLiteral("digits");
            s.dotMs = 60;
            s.signsPerMinute = 40;
            s.places = {{QStringLiteral("5"), QStringLiteral("5"), true, 0}};
            vary(i, s);
            rec.addSession(s);
        }
    }

    // Sending sessions in the record, one a day ending today, i-th days ago: Е, К and Т keyed,
    // К with a dash held long in every other session, Т decoded as М in the session 1 day ago;
    // keyed at 14 WPM and a word faster each day since.
    // Two recognition rounds: 12 days ago Ж right in 1300 ms, Е in 400, Т answered wrong; an
    // hour ago K (Latin) right in 900 ms, К in 700, Ж in 1100, Щ missed.
    void storeReactionRounds()
    {
        record::Record rec(recordPath());
        const auto item = [](const char *sent, bool correct, double ms) {
            return record::ReactionItem{QString::fromUtf8(sent),
                                        correct ? QString::fromUtf8(sent) : QString(), correct,
                                        !correct, ms};
        };
        record::ReactionRound old;
        old.started = QDateTime::currentDateTimeUtc().addDays(-12);
        old.source = QStringLiteral("signs");
        old.items = {item("Ж", true, 1300),
                     item("Е", true, 400),
                     {QStringLiteral("Т"), QStringLiteral("М"), false, false, 500}};
        old.itemsRight = 2;
        old.meanMs = 850;
        rec.addReactionRound(old);
        record::ReactionRound recent;
        recent.started = QDateTime::currentDateTimeUtc().addSecs(-3600);
        recent.source = QStringLiteral("signs");
        recent.items = {item("K", true, 900), item("К", true, 700), item("Ж", true, 1100),
                        item("Щ", false, 2000)};
        recent.itemsRight = 3;
        recent.meanMs = 900;
        rec.addReactionRound(recent);
    }

    void storeSendingSessions(const std::vector<int> &daysAgo)
    {
        record::Record rec(recordPath());
        for (const int days : daysAgo) {
            record::SendingSession s;
            s.started = QDateTime::currentDateTimeUtc().addDays(-days).addSecs(-3600);
            s.source = QStringLiteral("letters");
            s.keyer = QStringLiteral("iambic-b");
            s.wpmSet = 18;
            s.wpmKeyed = 14 + (40 - days) % 7;
            const bool wrong = days == 1;
            s.places = {{QStringLiteral("Е"), QStringLiteral("Е"), true, 0, {60}, {0}},
                        {QStringLiteral("К"),
                         QStringLiteral("К"),
                         true,
                         0,
                         {days % 2 ? 240.0 : 180.0, 60, 180},
                         {180, 60, 60}},
                        {QStringLiteral("Т"), wrong ? QStringLiteral("М") : QStringLiteral("Т"),
                         !wrong, 1,
                         wrong ? std::vector<double>{180, 180} : std::vector<double>{180},
                         wrong ? std::vector<double>{420, 60} : std::vector<double>{420}}};
            s.target = QStringLiteral("ЕК Т");
            s.decoded = wrong ? QStringLiteral("ЕК М") : QStringLiteral("ЕК Т");
            s.signsSent = 3;
            s.signsRight = wrong ? 2 : 3;
            s.durationMs = 2000;
            rec.addSendingSession(s);
        }
    }

    // The cells of a table's rows, "a|b|c" a row, in the order shown.
    static QStringList rowsOf(const QTableWidget *table)
    {
        QStringList rows;
        for (int r = 0; r < table->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < table->columnCount(); ++c)
                cells << table->item(r, c)->text();
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }

    // A checked transmission copied without a mistake, and its check: the result window shows.
    void checkAFaultlessCopy()
    {
        session().checkOption->trigger();
        form1->SpeedButton1Click();
        form1->Memo1->setPlainText(sentText());
        session().checkCopyClick();
        QVERIFY(session().resultWindow()->isVisible());
        QCOMPARE(session().lastResult()->right, 6);
    }

private slots:
    void init()
    {
        DotTime = 0;
        GroupPause = 0;
        KeyDelay = 0;
        services = std::make_unique<platform::testing::TestServices>();
        dir = std::make_unique<QTemporaryDir>();
        platform::setAppDirForTesting(dir->path());
        makeWindows();
        services->pump.at(200000, [this] { form1->btStopClick(); });
    }

    void cleanup()
    {
        form1.reset();
        form2.reset();
        Form2 = nullptr;
        services.reset();
        platform::setAppDirForTesting(QString());
        dir.reset();
    }

    void optionIsRememberedInMorseIni()
    {
        QVERIFY(!session().checkOption->isChecked()); // no file: off
        QCOMPARE(session().checkOption->text(), QStringLiteral("с проверкой приёма"));
        const QList<QAction *> items = form1->N2->actions();
        // After the modes (the window's four and the drills' five) and a separator.
        QCOMPARE(items.indexOf(session().checkOption), 10);
        QCOMPARE(items.indexOf(session().checkCopy), 11);
        QCOMPARE(items.indexOf(session().statisticsItem), 12);
        QCOMPARE(session().checkCopy->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Return));

        session().checkOption->trigger();
        QVERIFY(session().checkOption->isChecked());
        QVERIFY(form1->N10->isChecked()); // independent of the mode items
        QFile ini(dir->filePath(QStringLiteral("Morse.ini")));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        // A new file gets the settings window's seven keys first, so that the next activation
        // loads what the fields hold and not "4" for each missing key.
        QCOMPARE(ini.readAll(), QByteArray("[Config]\r\nLong=30\r\nfreg=1000\r\ntime_znak=1\r\n"
                                           "time_slow=1\r\ntire/tck=3/1\r\ngroup=2\r\n"
                                           "zn_group=3\r\n[Training]\r\ncheck=1\r\n"));
        ini.close();
        form1->FormActivate();
        QCOMPARE(Form2->Edit2->text(), QStringLiteral("30"));
        QCOMPARE(Form2->Edit4->text(), QStringLiteral("2"));

        makeWindows(); // the next run
        QVERIFY(session().checkOption->isChecked());
        session().checkOption->trigger();
        makeWindows();
        QVERIFY(!session().checkOption->isChecked());
    }

    void uncheckedTransmissionWritesItsGroups()
    {
        form1->SpeedButton1Click();
        QCOMPARE(form1->Memo1->length(), 10);
        QVERIFY(!form1->Memo1->isEnabled());
        QVERIFY(!session().checkCopy->isEnabled());
        QVERIFY(session().sentGroups().empty());
    }

    void checkedTransmissionKeepsWhatSounded_data()
    {
        QTest::addColumn<QAction *>("mode");
        QTest::addColumn<int>("groups");
        QTest::newRow("digits") << static_cast<QAction *>(nullptr) << 2;
        QTest::newRow("letters at start: the Cyrillic and the Latin pass")
            << static_cast<QAction *>(nullptr) << 4;
        QTest::newRow("mixed at start: both passes") << static_cast<QAction *>(nullptr) << 4;
    }

    void checkedTransmissionKeepsWhatSounded()
    {
        QFETCH(int, groups);
        const QString row = QString::fromLatin1(QTest::currentDataTag());
        if (row.startsWith(QLatin1String("letters")))
            form1->N11Click();
        else if (row.startsWith(QLatin1String("mixed")))
            form1->N12Click();
        showActive();
        session().checkOption->trigger();
        form1->Memo1->setPlainText(QStringLiteral("old text"));
        // The learner types while the groups sound: at the 3rd message step, and again later.
        services->pump.at(3, [this] { QTest::keyClicks(form1->Memo1, QStringLiteral("12")); });
        services->pump.at(12, [this] { QTest::keyClicks(form1->Memo1, QStringLiteral(" 3")); });
        form1->SpeedButton1Click();

        QCOMPARE(int(session().sentGroups().size()), groups);
        for (const std::u32string &g : session().sentGroups())
            QCOMPARE(int(g.size()), 3);
        // What was kept is what sounded, and the typed keys played nothing.
        QCOMPARE(soundedCodes(), codesOf(session().sentGroups()));
        // Nothing of the groups was written; the copy typed is all there, across passes.
        QCOMPARE(editorText(), QStringLiteral("12 3"));
        QVERIFY(form1->Memo1->isEnabled());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(form1->Memo1));
        QVERIFY(session().checkCopy->isEnabled());
    }

    void checkItemOnlyAfterACheckedTransmission()
    {
        QVERIFY(!session().checkCopy->isEnabled());
        session().checkOption->trigger();
        bool enabledWhileRunning = true;
        services->pump.at(2, [&] { enabledWhileRunning = session().checkCopy->isEnabled(); });
        form1->SpeedButton1Click();
        QVERIFY(!enabledWhileRunning);
        QVERIFY(session().checkCopy->isEnabled());
        // Unchecked, a transmission leaves nothing to check, and a check asked for does nothing.
        session().checkOption->trigger();
        form1->SpeedButton1Click();
        QVERIFY(!session().checkCopy->isEnabled());
        session().checkCopyClick();
        QVERIFY(!session().resultWindow());
    }

    // The text mode, checked: the text is held aside and hidden while it sounds, its words are
    // the groups, and the editor shows the copy with the text below it afterwards.
    void textIsCopiedAndChecked()
    {
        session().checkOption->trigger();
        form1->N13Click();
        const std::string text = "\xA8\xEB\xEA\xE0, \xB8\xE6.\r\nHi 73"; // Ёлка, ёж.␤Hi 73
        form1->Memo1->setText(text);
        std::string shownWhileSounding = "unread";
        services->pump.at(3, [&] { shownWhileSounding = form1->Memo1->text(); });
        form1->SpeedButton1Click();
        QCOMPARE(shownWhileSounding, std::string());
        QVERIFY(form1->Memo1->isEnabled());
        // The words as heard: the comma sounds, the full stop and the line break do not, so
        // "ёж." and "Hi" run together.
        QStringList groups;
        for (const std::u32string &group : session().sentGroups())
            groups << QString::fromStdU32String(group);
        QCOMPARE(groups, (QStringList{"Ёлка,", "ёжHi", "73"}));
        QVERIFY(session().checkCopy->isEnabled());

        // Е for Ё is right, the Latin twins too; one sign missed.
        form1->Memo1->setPlainText("ЕЛКА, ЕЖХИ 7");
        session().checkCopyClick();
        const training::CopyResult &result = *session().lastResult();
        QCOMPARE(result.sent, 11);
        QCOMPARE(result.right, 10);
        QCOMPARE(result.missed, 1);
        QCOMPARE(form1->Memo1->text(), "\xC5\xCB\xCA\xC0, \xC5\xC6\xD5\xC8 7\r\n\r\n"
                                       "\xCF\xE5\xF0\xE5\xE4\xE0\xED\xEE:\r\n" +
                                           text);
        QCOMPARE(record::Record(recordPath()).sessions().back().mode, QStringLiteral("text"));
    }

    void textCheckRefusesWhatIsNoSession_data()
    {
        QTest::addColumn<int>("signs");
        QTest::addColumn<bool>("refused");
        QTest::newRow("10 000 signs are a session") << 10000 << false;
        QTest::newRow("10 001 signs are refused") << 10001 << true;
    }
    void textCheckRefusesWhatIsNoSession()
    {
        QFETCH(int, signs);
        QFETCH(bool, refused);
        session().checkOption->trigger();
        form1->N13Click();
        // Blanks and full stops play nothing and do not count.
        std::string text;
        for (int i = 0; i < signs; ++i)
            text += i % 5 == 4 ? "\xC5. " : "\xC5";
        form1->Memo1->setText(text);
        QString error;
        services->pump.at(2, [&] { form1->btStopClick(); });
        try {
            form1->SpeedButton1Click();
        } catch (const platform::Error &e) {
            error = QString::fromUtf8(e.what());
        }
        QCOMPARE(!error.isEmpty(), refused);
        if (refused) {
            QVERIFY2(error.contains("10001") && error.contains("передача не начата"),
                     qPrintable(error));
            QCOMPARE(form1->Memo1->text(), text);
            QVERIFY(services->sound.m_played.empty());
        }
    }

    // A start inside a checked text pass begins a check of its own; the outer pass still sends
    // its whole text, from its own copy of it.
    void startInsideATextCopy()
    {
        session().checkOption->trigger();
        form1->N13Click();
        form1->Memo1->setText("\xC5\xC5\xC5\xC5 \xC5\xC5\xC5\xC5"); // ЕЕЕЕ ЕЕЕЕ
        services->pump.at(3, [&] { form1->SpeedButton1Click(); });
        form1->SpeedButton1Click();
        // Eight Е, and the inner start's empty-text signal Х И: the editor held no copy yet.
        QCOMPARE(services->sound.m_played.size(), std::size_t(8 + 4 + 2));
    }

    // An empty text sounds its signal and leaves nothing to check.
    void emptyTextLeavesNothingToCheck()
    {
        session().checkOption->trigger();
        form1->N13Click();
        form1->Memo1->setText("");
        form1->SpeedButton1Click();
        QVERIFY(!services->sound.m_played.empty());
        QVERIFY(!session().checkCopy->isEnabled());
    }

    // A stop while the 5th sign sounds: that sign sounded to its end and counts; nothing after.
    void stopKeepsTheGroupCutShort()
    {
        session().checkOption->trigger();
        // Message steps: CheckStop and the keyer's step for each sign, one more after a group:
        // the 11th is the keyer's step after the 5th sign.
        services->pump.at(11, [&] { form1->btStopClick(); });
        form1->SpeedButton1Click();
        int signs = 0;
        for (const std::u32string &g : session().sentGroups())
            signs += int(g.size());
        QCOMPARE(signs, 5);
        QCOMPARE(int(session().sentGroups().back().size()), 2);
        QCOMPARE(int(session().sentGroups().size()), 2);
        QCOMPARE(soundedCodes(), codesOf(session().sentGroups()));
        QVERIFY(session().checkCopy->isEnabled());

        form1->Memo1->setPlainText(sentText());
        session().checkCopyClick();
        QCOMPARE(session().lastResult()->sent, signs);
        QCOMPARE(session().lastResult()->right, signs);
    }

    void checkShowsTheResultAndStoresTheSession()
    {
        showActive();
        session().checkOption->trigger();
        form1->SpeedButton1Click();
        const std::vector<std::u32string> sent = session().sentGroups();
        // The copy with the second sign of the second group wrong: typed, then Ctrl+Return.
        std::u32string second = sent[1];
        second[1] = second[1] == U'0' ? U'1' : U'0';
        form1->Memo1->clear();
        QTest::keyClicks(form1->Memo1, u(sent[0]) + QStringLiteral("  ") + u(second));
        QTest::keyClick(form1->Memo1, Qt::Key_Return, Qt::ControlModifier);

        ResultWindow *result = session().resultWindow();
        QVERIFY(result);
        QVERIFY(result->isVisible());
        QCOMPARE(result->windowTitle(), QStringLiteral("Результат приёма"));
        QCOMPARE(result->scoreLabel->text(), QStringLiteral("Верно 5 знаков из 6: 83 %"));
        QVERIFY2(result->speedLabel->text().contains(QStringLiteral("зн/мин")),
                 qPrintable(result->speedLabel->text()));
        const QString groupsText = result->groupsView->toPlainText();
        QCOMPARE(groupsText.count(ResultWindow::markOf(training::Mark::Right)), 5);
        QCOMPARE(groupsText.count(ResultWindow::markOf(training::Mark::Wrong)), 1);
        QVERIFY(result->mistakesView->toPlainText().contains(
            QStringLiteral("%1 принят как %2 — 1 раз")
                .arg(QChar(char16_t(sent[1][1])), QChar(char16_t(second[1])))));
        QVERIFY(result->recordNote->isHidden());

        // The editor: the copy, and below it what was sent.
        QCOMPARE(editorText(), u(sent[0]) + QStringLiteral("  ") + u(second) +
                                   QStringLiteral("\n\nПередано:\n") + u(sent[0]) +
                                   QStringLiteral("  ") + u(sent[1]));
        QVERIFY(!session().checkCopy->isEnabled()); // one check per transmission

        record::Record rec(recordPath());
        const std::vector<record::Session> stored = rec.sessions();
        QCOMPARE(int(stored.size()), 1);
        QCOMPARE(stored[0].mode, QStringLiteral("digits"));
        QCOMPARE(stored[0].signsSent, 6);
        QCOMPARE(stored[0].signsRight, 5);
        QCOMPARE(stored[0].dotMs, 30);
        QVERIFY(stored[0].signsPerMinute > 0);
        QVERIFY(qAbs(stored[0].started.secsTo(QDateTime::currentDateTimeUtc())) < 60);
    }

    // A session keeps the band conditions in force when its transmission started, whatever
    // they are by the time its copy is checked; sent without them, it has none.
    void sessionKeepsTheConditionsItWasSentThrough_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<bool>("changedBeforeTheCheck");
        QTest::newRow("conditions off: none") << false << false;
        QTest::newRow("conditions on: each as set") << true << false;
        QTest::newRow("changed while the copy waits for its check: those it was sent through")
            << true << true;
        QTest::newRow("turned on only after the transmission: none") << false << true;
    }

    void sessionKeepsTheConditionsItWasSentThrough()
    {
        QFETCH(bool, on);
        QFETCH(bool, changedBeforeTheCheck);
        form1->FBand = {on, -6.5, 800, 15, 4, 2, 90};
        session().checkOption->trigger();
        form1->SpeedButton1Click();
        if (changedBeforeTheCheck)
            form1->FBand = {!on, 20, 2000, 0, 0, 0, 0};
        form1->Memo1->setPlainText(sentText());
        session().checkCopyClick();
        const std::vector<record::Session> stored = record::Record(recordPath()).sessions();
        QCOMPARE(int(stored.size()), 1);
        QCOMPARE(stored[0].band, on ? std::optional(record::BandConditions{-6.5, 800, 15, 4, 2, 90})
                                    : std::nullopt);
        QCOMPARE(stored[0].signsRight, 6);
    }

    // A keypad key pressed while the copy is taken, or before it is checked, sounds its sign
    // and leaves the copy in the editor as it is.
    void keypadLeavesTheCopyAlone()
    {
        session().checkOption->trigger();
        std::size_t tonesBefore = 0, tonesAfter = 0;
        QString duringText;
        services->pump.at(4, [&] { form1->Memo1->setPlainText(QStringLiteral("12")); });
        // Clicked in a sign's message step, Й sounds after that sign's closing gap; the next
        // message step is its own.
        services->pump.at(6, [&] {
            tonesBefore = services->sound.m_played.size();
            form1->Button(13)->click(); // Й: .---
        });
        services->pump.at(7, [&] {
            tonesAfter = services->sound.m_played.size();
            duringText = editorText();
        });
        form1->SpeedButton1Click();
        QCOMPARE(tonesAfter - tonesBefore, std::size_t(4));
        QCOMPARE(duringText, QStringLiteral("12"));
        form1->Button(28)->click(); // А, after the end, before the check
        QCOMPARE(editorText(), QStringLiteral("12"));
        QVERIFY(form1->Memo1->isEnabled());
        session().checkCopyClick();
        // Once checked, the keypad writes its hints again.
        form1->Button(28)->click();
        QVERIFY(editorText().contains(QChar(0x0410)));
        QVERIFY(!form1->Memo1->isEnabled());
    }

    void progressChartPoints_data()
    {
        QTest::addColumn<int>("sessions");
        QTest::addColumn<int>("points");
        QTest::newRow("one session: one point, shown") << 1 << 1;
        QTest::newRow("as many as the chart holds: one point each") << 500 << 500;
        QTest::newRow("more: means of runs of sessions") << 1201 << 401;
    }

    void progressChartPoints()
    {
        QFETCH(int, sessions);
        QFETCH(int, points);
        storeMinuteApart(sessions, [](int i, record::Session &s) {
            s.signsPerMinute = i % 2 ? 40 : 60;
            s.signsSent = 1;
            s.signsRight = 1;
        });
        session().statisticsClick();
        StatisticsWindow *window = session().statisticsWindow();
        auto *speed = qobject_cast<QLineSeries *>(window->progressView->chart()->series().value(1));
        QVERIFY(speed);
        QCOMPARE(speed->count(), points);
        QCOMPARE(speed->pointsVisible(), sessions <= 200);
        if (sessions > 500) {
            // Runs of three sessions: 60, 40, 60 and 40, 60, 40 alternate, the last one alone.
            QCOMPARE(speed->at(0).y(), (60.0 + 40 + 60) / 3);
            QCOMPARE(speed->at(1).y(), (40.0 + 60 + 40) / 3);
            QCOMPARE(speed->at(points - 1).y(), 60.0);
        }
        // Every point lies inside the time axis.
        const auto *time = qobject_cast<QDateTimeAxis *>(
            window->progressView->chart()->axes(Qt::Horizontal).value(0));
        QVERIFY(time);
        for (int i = 0; i < speed->count(); ++i) {
            QVERIFY(speed->at(i).x() >= double(time->min().toMSecsSinceEpoch()));
            QVERIFY(speed->at(i).x() < double(time->max().toMSecsSinceEpoch()) + 1);
        }
    }

    void snrChartPoints_data()
    {
        QTest::addColumn<int>("banded"); // sessions sent through band conditions
        QTest::addColumn<int>("plain");  // and sessions sent without
        QTest::addColumn<int>("points");
        QTest::newRow("no session under conditions: no points") << 0 << 3 << 0;
        QTest::newRow("three among others: a point each") << 3 << 4 << 3;
        QTest::newRow("more than the chart holds: means of runs") << 1201 << 0 << 401;
    }

    // The chart of score against SNR shows the sessions sent through band conditions, those
    // sent without left off, each point inside its axes.
    void snrChartPoints()
    {
        QFETCH(int, banded);
        QFETCH(int, plain);
        QFETCH(int, points);
        storeMinuteApart(banded + plain, [banded](int i, record::Session &s) {
            s.signsSent = 4;
            s.signsRight = i % 5;
            if (i < banded)
                s.band = record::BandConditions{double(i % 31 - 10), 500, 0, 6, 0, 0};
        });
        session().statisticsClick();
        StatisticsWindow *window = session().statisticsWindow();
        auto *view = window->findChild<QChartView *>(QStringLiteral("SnrView"));
        QVERIFY(view);
        QCOMPARE(view, window->snrView);
        QVERIFY(view->isVisible());
        QCOMPARE(view->chart()->title(),
                 QStringLiteral("Оценка при помехах: по отношению сигнал/шум"));
        QCOMPARE(view->chart()->series().size(), 1);
        auto *scatter = qobject_cast<QScatterSeries *>(view->chart()->series().value(0));
        QVERIFY(scatter);
        QCOMPARE(scatter->count(), points);
        QCOMPARE(scatter->points(),
                 record::statistics(record::Record(recordPath()).sessions(), {}).snrPoints);
        const auto *snr = qobject_cast<QValueAxis *>(view->chart()->axes(Qt::Horizontal).value(0));
        const auto *score = qobject_cast<QValueAxis *>(view->chart()->axes(Qt::Vertical).value(0));
        QVERIFY(snr);
        QVERIFY(score);
        QCOMPARE(snr->titleText(), QStringLiteral("сигнал/шум, дБ"));
        QCOMPARE(score->max(), 100.0);
        for (const QPointF &p : scatter->points()) {
            QVERIFY(p.x() > snr->min() && p.x() < snr->max());
            QVERIFY(p.y() >= score->min() && p.y() <= score->max());
        }
    }

    // The statistics' second tab shows the sending sessions beside the copy sessions of the
    // first: the signs keyed with the share decoded right and the spread of their timing, worked
    // out by hand (storeSendingSessions), and a chart of the share right and the keyed speed;
    // the period chosen is the period of both.
    void statisticsWindowShowsTheSendingRecord()
    {
        storeMinuteApart(2, [](int, record::Session &s) {
            s.signsSent = 1;
            s.signsRight = 1;
        });
        storeSendingSessions({12, 5, 3, 1, 0});
        session().statisticsClick();
        StatisticsWindow *window = session().statisticsWindow();
        QCOMPARE(window->tabs->count(), 3);
        QCOMPARE(window->tabs->tabText(0), QStringLiteral("Приём"));
        QCOMPARE(window->tabs->tabText(1), QStringLiteral("Передача"));
        QCOMPARE(window->tabs->currentIndex(), 0);
        QCOMPARE(rowsOf(window->signTable), QStringList{QStringLiteral("5|2|100,0|")});

        window->tabs->setCurrentIndex(1);
        QCOMPARE(window->sendingPages->currentWidget(), window->sendingFigures);
        QVERIFY(window->sendingSignTable->isVisible());
        QVERIFY(window->sendingProgressView->isVisible());
        QVERIFY(!window->sendingEmptyLabel->isVisible());
        QCOMPARE(window->sendingSummaryLabel->text(),
                 QStringLiteral("Занятий передачей: 5, знаков: 15, распознано верно: 93,3 %, "
                                "средняя скорость: 16,2 слов/мин"));
        QCOMPARE(window->sendingSignTable->horizontalHeaderItem(3)->text(),
                 QStringLiteral("Разброс, %"));
        QCOMPARE(rowsOf(window->sendingSignTable),
                 (QStringList{"Т|5|80,0|16,7", "Е|5|100,0|0,0", "К|5|100,0|20,0"}));

        record::Record rec(recordPath());
        const record::SendingStatistics expected =
            record::statistics({}, {}, rec.sendingSessions(), rec.sendingSignSummaries()).sending;
        QChart *chart = window->sendingProgressView->chart();
        QCOMPARE(chart->series().size(), 2);
        auto *score = qobject_cast<QLineSeries *>(chart->series().value(0));
        auto *speed = qobject_cast<QLineSeries *>(chart->series().value(1));
        QVERIFY(score);
        QVERIFY(speed);
        QCOMPARE(score->points(), expected.scorePoints);
        QCOMPARE(speed->points(), expected.speedPoints);
        QCOMPARE(speed->count(), 5);
        QCOMPARE(speed->at(4).y(), 19.0); // the session today, keyed at 19 WPM
        const auto *speedAxis = qobject_cast<QValueAxis *>(chart->axes(Qt::Vertical).value(1));
        QVERIFY(speedAxis);
        QCOMPARE(speedAxis->titleText(), QStringLiteral("слов/мин"));
        QCOMPARE(speedAxis->max(), 20.0);

        window->periodBox->setCurrentIndex(1); // the last 7 days: the session 12 days ago goes
        QCOMPARE(rowsOf(window->sendingSignTable),
                 (QStringList{"Т|4|75,0|22,2", "Е|4|100,0|0,0", "К|4|100,0|25,0"}));
        // The series are drawn anew.
        speed = qobject_cast<QLineSeries *>(chart->series().value(1));
        QVERIFY(speed);
        QCOMPARE(speed->count(), 4);
        QCOMPARE(window->tabs->currentIndex(), 1);
    }

    // The statistics' third tab shows the recognition rounds: each sign's times, share right
    // and reaction (K and К one sign), the slowest first and those of a second or more marked;
    // and the mean reaction by week of all signs, of the sign selected beside it, and the line
    // of the target at a second. The period chosen is its period too.
    void statisticsWindowShowsTheRecognitionRounds()
    {
        storeReactionRounds();
        session().statisticsClick();
        StatisticsWindow *window = session().statisticsWindow();
        QCOMPARE(window->tabs->tabText(2), QStringLiteral("Узнавание"));
        window->tabs->setCurrentIndex(2);
        QCOMPARE(window->reactionPages->currentWidget(), window->reactionFigures);
        QVERIFY(window->reactionSignTable->isVisible());
        QVERIFY(window->reactionWeeksView->isVisible());
        QCOMPARE(window->reactionSummaryLabel->text(),
                 QStringLiteral("Раундов узнавания: 2, знаков: 7, верно: 71,4 %, средняя "
                                "реакция: 880 мс"));
        QCOMPARE(rowsOf(window->reactionSignTable),
                 (QStringList{"Т|1|0,0|—|—", "Щ|1|0,0|—|—", "Ж|2|100,0|1200|1200",
                              "К|2|100,0|800|800", "Е|1|100,0|400|400"}));
        QStringList marked;
        for (int row = 0; row < window->reactionSignTable->rowCount(); ++row)
            if (!window->reactionSignTable->item(row, 3)->toolTip().isEmpty())
                marked << window->reactionSignTable->item(row, 0)->text();
        QCOMPARE(marked, QStringList{QStringLiteral("Ж")});

        record::Record rec(recordPath());
        const record::ReactionStatistics expected =
            record::statistics({}, {}, {}, {}, rec.reactionRounds(), rec.reactionSignSummaries(),
                               rec.reactionWeeks())
                .reaction;
        QChart *chart = window->reactionWeeksView->chart();
        const auto lines = [chart] {
            QStringList names;
            for (QAbstractSeries *series : chart->series())
                names << series->name();
            return names;
        };
        QCOMPARE(lines(), (QStringList{"все знаки", "цель: 1000 мс"}));
        auto *all = qobject_cast<QLineSeries *>(chart->series().value(0));
        QVERIFY(all);
        QCOMPARE(all->points(), expected.weekPoints);
        QVERIFY(all->count() >= 1);
        auto *target = qobject_cast<QLineSeries *>(chart->series().value(1));
        QVERIFY(target);
        QCOMPARE(target->count(), 2);
        QCOMPARE(target->at(0).y(), 1000.0);
        QCOMPARE(target->at(1).y(), 1000.0);
        const auto *ms = qobject_cast<QValueAxis *>(chart->axes(Qt::Vertical).value(0));
        QVERIFY(ms);
        QCOMPARE(ms->max(), expected.axisMaxMs);
        QVERIFY(ms->max() > 1300);

        // A sign selected: its own line beside that of all signs.
        window->reactionSignTable->selectRow(3);
        QCOMPARE(lines(), (QStringList{"все знаки", "знак «К»", "цель: 1000 мс"}));
        auto *own = qobject_cast<QLineSeries *>(chart->series().value(1));
        QVERIFY(own);
        QCOMPARE(own->points(), expected.signWeekPoints.at(QStringLiteral("К")));
        QCOMPARE(own->count(), 1);
        QCOMPARE(own->at(0).y(), 800.0);
        window->reactionSignTable->clearSelection();
        QCOMPARE(lines(), (QStringList{"все знаки", "цель: 1000 мс"}));

        window->periodBox->setCurrentIndex(1); // the last 7 days: the round 12 days ago goes
        QCOMPARE(rowsOf(window->reactionSignTable),
                 (QStringList{"Щ|1|0,0|—|—", "Ж|1|100,0|1100|1100", "К|2|100,0|800|800"}));
        QCOMPARE(window->tabs->currentIndex(), 2);
    }

    // No recognition round in the period: a line says so in place of the table and the chart.
    void reactionTabSaysWhenThereAreNone()
    {
        session().statisticsClick();
        StatisticsWindow *window = session().statisticsWindow();
        window->tabs->setCurrentIndex(2);
        QCOMPARE(window->reactionPages->currentWidget(), window->reactionEmptyLabel);
        QCOMPARE(window->reactionEmptyLabel->text(),
                 QStringLiteral("Раундов узнавания за этот период нет."));
        QVERIFY(!window->reactionSignTable->isVisible());
        storeReactionRounds();
        window->refresh();
        QCOMPARE(window->reactionPages->currentWidget(), window->reactionFigures);
        QCOMPARE(window->reactionSignTable->rowCount(), 5);
    }

    void sendingTabSaysWhenThereAreNone_data()
    {
        QTest::addColumn<bool>("copies");              // copy sessions in the record
        QTest::addColumn<std::vector<int>>("sending"); // sending sessions, days ago
        QTest::addColumn<int>("period");               // the period box's index
        QTest::newRow("an empty record") << false << std::vector<int>{} << 0;
        QTest::newRow("copy sessions only") << true << std::vector<int>{} << 0;
        QTest::newRow("sending sessions before the last 7 days only")
            << true << std::vector<int>{12, 20} << 1;
    }

    // No sending session in the period: the tab says so in a line, with no empty table or
    // chart; the copy sessions are shown as ever.
    void sendingTabSaysWhenThereAreNone()
    {
        QFETCH(bool, copies);
        QFETCH(std::vector<int>, sending);
        QFETCH(int, period);
        if (copies)
            storeMinuteApart(1, [](int, record::Session &) {});
        storeSendingSessions(sending);
        session().statisticsClick();
        StatisticsWindow *window = session().statisticsWindow();
        window->periodBox->setCurrentIndex(period);
        window->tabs->setCurrentIndex(1);
        QCOMPARE(window->sendingPages->currentWidget(), window->sendingEmptyLabel);
        QVERIFY(window->sendingEmptyLabel->isVisible());
        QCOMPARE(window->sendingEmptyLabel->text(),
                 QStringLiteral("Занятий передачей за этот период нет."));
        QVERIFY(!window->sendingSignTable->isVisible());
        QVERIFY(!window->sendingProgressView->isVisible());
        QCOMPARE(window->signTable->rowCount(), copies && period == 0 ? 1 : 0);
        // Once there is one, its figures take the line's place.
        storeSendingSessions({0});
        window->refresh();
        QCOMPARE(window->sendingPages->currentWidget(), window->sendingFigures);
        QVERIFY(window->sendingSignTable->isVisible());
        QCOMPARE(window->sendingSignTable->rowCount(), 3);
    }

    void emptyCopyIsAllMissed()
    {
        session().checkOption->trigger();
        form1->SpeedButton1Click();
        session().checkCopyClick();
        QCOMPARE(session().lastResult()->missed, 6);
        QCOMPARE(session().resultWindow()->scoreLabel->text(),
                 QStringLiteral("Верно 0 знаков из 6: 0 %"));
        QCOMPARE(record::Record(recordPath()).sessions().front().signsRight, 0);
    }

    void hugeCopyIsRefusedWithAMessage()
    {
        session().checkOption->trigger();
        form1->SpeedButton1Click();
        form1->Memo1->setPlainText(QString(10 * 1024 * 1024, QLatin1Char('5')));
        session().checkCopyClick();
        auto *box = form1->findChild<QMessageBox *>(QStringLiteral("CopyTooLong"));
        QVERIFY(box);
        QVERIFY(box->isVisible());
        QVERIFY(box->text().contains(QStringLiteral("передано 6")));
        QVERIFY(!session().resultWindow());
        QVERIFY(session().checkCopy->isEnabled()); // the learner can mend the copy and check
        box->close();
        form1->Memo1->setPlainText(sentText());
        session().checkCopyClick();
        QCOMPARE(session().lastResult()->right, 6);
    }

    // Past the ratio of copy to transmission, a copy or a transmission longer than the check
    // takes is refused before checking, with a note that names the limit.
    void longCopyIsRefusedAtTheLimit_data()
    {
        QTest::addColumn<int>("groups"); // of 5 signs sent
        QTest::addColumn<int>("copySigns");
        QTest::addColumn<QString>("note"); // empty: checked
        QTest::newRow("2000 groups, a copy at the limit is checked") << 2000 << 11000 << QString();
        QTest::newRow("2000 groups, a copy one sign longer is refused")
            << 2000 << 11001 << QStringLiteral("CopyTooLong");
        QTest::newRow("2000 groups, a transmission at the limit is checked")
            << 2000 << 10000 << QString();
        QTest::newRow("2001 groups, a transmission one group longer is refused")
            << 2001 << 10005 << QStringLiteral("TransmissionTooLong");
    }
    void longCopyIsRefusedAtTheLimit()
    {
        QFETCH(int, groups);
        QFETCH(int, copySigns);
        QFETCH(QString, note);
        Form2->Edit5->setText(QStringLiteral("5"));
        Form2->Edit4->setText(QString::number(groups));
        session().checkOption->trigger();
        form1->SpeedButton1Click();
        QCOMPARE(session().sentGroups().size(), std::size_t(groups));
        QString copy = sentText().left(copySigns + copySigns / 5);
        while (signsOf(copy) < std::size_t(copySigns))
            copy += QStringLiteral(" 12345").left(1 + copySigns - int(signsOf(copy)));
        QCOMPARE(signsOf(copy), std::size_t(copySigns));
        form1->Memo1->setPlainText(copy);
        session().checkCopyClick();
        auto *box = note.isEmpty() ? nullptr : form1->findChild<QMessageBox *>(note);
        if (note.isEmpty()) {
            // A check this long runs off the window's thread: the window goes on meanwhile,
            // the copy kept in the editor, which takes no keys until the result comes.
            QVERIFY(!session().lastResult());
            QVERIFY(form1->Memo1->isReadOnly());
            QCOMPARE(form1->Memo1->toPlainText(), copy);
            QTRY_VERIFY_WITH_TIMEOUT(session().lastResult(), 20000);
            QVERIFY(!form1->Memo1->isReadOnly());
            QCOMPARE(session().lastResult()->sent, groups * 5);
            QVERIFY(session().resultWindow()->isVisible());
            QCOMPARE(int(record::Record(recordPath()).sessions().size()), 1);
            return;
        }
        QVERIFY(box);
        QVERIFY(box->isVisible());
        QVERIFY2(box->text().startsWith(
                     note == QStringLiteral("CopyTooLong")
                         ? QStringLiteral("Проверяются копии не длиннее 11000 знаков")
                         : QStringLiteral("Проверяются передачи не длиннее 10000 знаков")),
                 qPrintable(box->text()));
        QVERIFY(!session().lastResult());
        QVERIFY(!session().resultWindow());
    }

    // A transmission started while the copy of the one before is still being checked: that
    // session's result comes first, and is stored, before the new one begins.
    void transmissionStartedDuringALongCheckKeepsTheSessionBefore()
    {
        Form2->Edit5->setText(QStringLiteral("5"));
        Form2->Edit4->setText(QStringLiteral("1000"));
        session().checkOption->trigger();
        form1->SpeedButton1Click();
        const std::vector<std::u32string> firstGroups = session().sentGroups();
        form1->Memo1->setPlainText(sentText());
        session().checkCopyClick();
        QVERIFY(!session().lastResult());
        Form2->Edit4->setText(QStringLiteral("2"));
        form1->SpeedButton1Click();
        QVERIFY(session().lastResult());
        QCOMPARE(session().lastResult()->right, 5000);
        QVERIFY(session().sentGroups() != firstGroups);
        QVERIFY(!form1->Memo1->isReadOnly());
        const std::vector<record::Session> stored = record::Record(recordPath()).sessions();
        QCOMPARE(int(stored.size()), 1);
        QCOMPARE(stored.front().signsRight, 5000);
        // Nothing of it arrives later over the new session.
        QTest::qWait(50);
        QCOMPARE(session().sentGroups().size(), std::size_t(2));
    }

    void damagedRecordIsMovedAsideAndToldOnce()
    {
        QDir().mkpath(QFileInfo(recordPath()).path());
        {
            QFile garbage(recordPath());
            QVERIFY(garbage.open(QIODevice::WriteOnly));
            garbage.write(QByteArray(5000, 'x'));
        }
        session().checkOption->trigger();
        for (int round = 0; round < 2; ++round) {
            form1->SpeedButton1Click();
            form1->Memo1->setPlainText(sentText());
            session().checkCopyClick();
            QVERIFY(session().resultWindow()->isVisible());
        }
        QCOMPARE(form1->findChildren<QMessageBox *>(QStringLiteral("RecordMessage")).size(), 1);
        QVERIFY(form1->findChild<QMessageBox *>(QStringLiteral("RecordMessage"))
                    ->text()
                    .contains(QStringLiteral("Начата новая запись")));
        const QStringList aside = QDir(QFileInfo(recordPath()).path())
                                      .entryList({QStringLiteral("record.sqlite.damaged-*")});
        QCOMPARE(aside.size(), 1);
        QCOMPARE(QFileInfo(QFileInfo(recordPath()).path() + "/" + aside[0]).size(), 5000);
        QCOMPARE(int(record::Record(recordPath()).sessions().size()), 2);
    }

    void newerRecordIsKeptAndToldReadOnly()
    {
        {
            record::Session stored;
            stored.started = QDateTime::currentDateTimeUtc();
            stored.mode = QStringLiteral("digits");
            record::Record(recordPath()).addSession(stored);
        }
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "newer");
            db.setDatabaseName(recordPath());
            QVERIFY(db.open());
            QSqlQuery query(db);
            QVERIFY(query.exec(QStringLiteral("ALTER TABLE sessions RENAME COLUMN mode TO kind")));
            QVERIFY(query.exec(
                QStringLiteral("PRAGMA user_version = %1").arg(record::Record::SchemaVersion + 1)));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("newer"));
        session().checkOption->trigger();
        form1->SpeedButton1Click();
        form1->Memo1->setPlainText(sentText());
        session().checkCopyClick();
        QVERIFY(session().resultWindow()->isVisible());
        auto *box = form1->findChild<QMessageBox *>(QStringLiteral("RecordMessage"));
        QVERIFY(box);
        QVERIFY2(box->text().contains(QStringLiteral("более новой версией программы")),
                 qPrintable(box->text()));
        QVERIFY(session().resultWindow()->recordNote->text().contains(
            QStringLiteral("более новой версией программы")));
        QCOMPARE(QDir(QFileInfo(recordPath()).path())
                     .entryList({QStringLiteral("record.sqlite*")}, QDir::Files),
                 QStringList{"record.sqlite"});
    }

    void sessionCheckedWhileTheRecordIsLockedIsKeptForLater_data()
    {
        QTest::addColumn<QString>("lock");
        QTest::addColumn<bool>("readable");
        QTest::newRow("exclusive lock: nothing can be read") << "exclusive" << false;
        QTest::newRow("write lock: the record is read, not written") << "immediate" << true;
    }

    // Another program holds the record locked: the record is not moved aside, the result
    // window says the session is kept for later, the statistics show the record or say it is
    // in use, and once the lock goes the session is written.
    void sessionCheckedWhileTheRecordIsLockedIsKeptForLater()
    {
        QFETCH(QString, lock);
        QFETCH(bool, readable);
        {
            record::Session stored;
            stored.started = QDateTime::currentDateTimeUtc().addSecs(-3600);
            stored.mode = QStringLiteral("digits");
            stored.signsSent = 4;
            stored.signsRight = 3;
            stored.places = {{QStringLiteral("5"), QStringLiteral("5"), true, 0}};
            record::Record(recordPath()).addSession(stored);
        }
        RecordLock holder(recordPath(), lock);
        QVERIFY(holder.held());
        checkAFaultlessCopy();
        const QString note = session().resultWindow()->recordNote->text();
        QVERIFY2(note.contains(QStringLiteral("занята другой программой: занятие сохранено и "
                                              "будет записано позже")),
                 qPrintable(note));
        auto *box = form1->findChild<QMessageBox *>(QStringLiteral("RecordMessage"));
        QCOMPARE(box != nullptr, !readable);
        if (box != nullptr)
            QVERIFY2(box->text().contains(QStringLiteral("занята другой программой")),
                     qPrintable(box->text()));
        QCOMPARE(QDir(QFileInfo(recordPath()).path()).entryList({QStringLiteral("*damaged*")}),
                 QStringList());

        session().statisticsClick();
        StatisticsWindow *statistics = session().statisticsWindow();
        QCOMPARE(statistics->signTable->rowCount(), readable ? 1 : 0);
        QCOMPARE(
            statistics->summaryLabel->text().contains(QStringLiteral("занята другой программой")),
            !readable);
        QCOMPARE(statistics->sendingPages->currentWidget(), statistics->sendingEmptyLabel);
        QCOMPARE(statistics->sendingEmptyLabel->text().contains(
                     QStringLiteral("занята другой программой")),
                 !readable);

        holder.release();
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(recordPath() + QStringLiteral(".pending")),
                                 4 * CopySession::RecordRetryMs);
        QVERIFY(session().resultWindow()->recordNote->text().contains(
            QStringLiteral("отложенные занятия записаны")));
        QVERIFY(!statistics->summaryLabel->text().contains(QStringLiteral("занята")));
        QCOMPARE(int(record::Record(recordPath()).sessions().size()), 2);
    }

    // Locked as a session is checked, the record turns out, once the lock goes, to be a newer
    // program's: the result window says that the session was not written and where it waits,
    // never that it was written.
    void sessionKeptForARecordThatTurnsOutNewerIsToldNotWritten()
    {
        {
            record::Session stored;
            stored.started = QDateTime::currentDateTimeUtc().addSecs(-3600);
            stored.mode = QStringLiteral("digits");
            record::Record(recordPath()).addSession(stored);
        }
        RecordLock holder(recordPath(), QStringLiteral("exclusive"));
        QVERIFY(holder.held());
        checkAFaultlessCopy();
        const QString kept = session().resultWindow()->recordNote->text();
        QVERIFY2(kept.contains(QStringLiteral("будет записано позже")), qPrintable(kept));

        // Let go, and a newer program's record by the window's next try.
        holder.release();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "newer");
            db.setDatabaseName(recordPath());
            QVERIFY(db.open());
            QVERIFY(QSqlQuery(db).exec(
                QStringLiteral("PRAGMA user_version = %1").arg(record::Record::SchemaVersion + 1)));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("newer"));
        QTRY_VERIFY_WITH_TIMEOUT(session().resultWindow()->recordNote->text() != kept,
                                 4 * CopySession::RecordRetryMs);
        const QString note = session().resultWindow()->recordNote->text();
        QVERIFY2(note.contains(QStringLiteral("более новой версией программы")) &&
                     note.contains(QStringLiteral("отложенные занятия не записаны")) &&
                     note.contains(QDir::toNativeSeparators(recordPath() + ".pending")),
                 qPrintable(note));
        QVERIFY(QFileInfo::exists(recordPath() + QStringLiteral(".pending")));
        QCOMPARE(int(record::Record(recordPath()).sessions().size()), 1);
    }

    void recordThatCannotBeHadStillShowsTheResult()
    {
        // The record's folder is a file: nothing can be created there.
        {
            QFile blocker(QFileInfo(recordPath()).path());
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        checkAFaultlessCopy();
        QVERIFY(!session().resultWindow()->recordNote->isHidden());
        QVERIFY(form1->findChild<QMessageBox *>(QStringLiteral("RecordMessage")));
        session().statisticsClick();
        QVERIFY(session().statisticsWindow()->isVisible());
        QCOMPARE(session().statisticsWindow()->signTable->rowCount(), 0);
    }

    // A record too large to read on the window's thread: the window shows "…" and draws the
    // figures when they come, the same as read at once; a period chosen meanwhile wins.
    void largeRecordIsReadOffTheWindowsThread_data()
    {
        QTest::addColumn<bool>("periodChangedWhileReading");
        QTest::newRow("all sessions") << false;
        QTest::newRow("the last 7 days chosen while all are read") << true;
    }

    void largeRecordIsReadOffTheWindowsThread()
    {
        QFETCH(bool, periodChangedWhileReading);
        const int sessions = int(record::ReadAtOnceSessions) + 1;
        {
            record::Session first;
            first.started = QDateTime::currentDateTimeUtc().addDays(-31);
            first.mode = QStringLiteral("digits");
            record::Record(recordPath()).addSession(first);
        }
        storeSendingSessions({12, 5, 3, 1, 0});
        storeReactionRounds();
        {
            // The rest written at once, as the record writes them, in one transaction.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "bulk");
            db.setDatabaseName(recordPath());
            QVERIFY(db.open());
            QVERIFY(db.transaction());
            QSqlQuery session(db), place(db);
            QVERIFY(session.prepare(QStringLiteral(
                "INSERT INTO sessions(id, started, mode, latin, dot_ms, signs_per_minute,"
                " signs_sent, signs_right, band_on, snr_db, bandwidth_hz, qsb_depth_db, qsb_rate,"
                " qrm, qrn_rate) VALUES(?, ?, 'digits', 0, 60, ?, 2, ?, ?, ?, 500, 0, 6, 0, 0)")));
            QVERIFY(place.prepare(QStringLiteral("INSERT INTO signs(session_id, position, sent, "
                                                 "copied, correct) VALUES(?, ?, ?, ?, ?)")));
            const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-30);
            for (int id = 2; id <= sessions; ++id) {
                const bool wrong = id % 3 == 0;
                session.bindValue(0, id);
                session.bindValue(1, record::isoUtc(start.addSecs(id * 1200)));
                session.bindValue(2, 30 + id % 20);
                session.bindValue(3, wrong ? 1 : 2);
                // Every fourth through band conditions.
                session.bindValue(4, id % 4 == 0 ? 1 : 0);
                session.bindValue(5, id % 21 - 10);
                QVERIFY(session.exec());
                for (int k = 0; k < 2; ++k) {
                    place.bindValue(0, id);
                    place.bindValue(1, k);
                    place.bindValue(2, k == 0 ? "5" : "7");
                    place.bindValue(3, k == 1 && wrong ? "8" : (k == 0 ? "5" : "7"));
                    place.bindValue(4, k == 1 && wrong ? 0 : 1);
                    QVERIFY(place.exec());
                }
            }
            QVERIFY(db.commit());
        }
        QSqlDatabase::removeDatabase(QStringLiteral("bulk"));

        session().statisticsClick();
        StatisticsWindow *window = session().statisticsWindow();
        QSignalSpy shown(window, &StatisticsWindow::figuresShown);
        QVERIFY(window->isVisible());
        QVERIFY(window->reading());
        QCOMPARE(window->summaryLabel->text(), QStringLiteral("…"));
        QCOMPARE(window->reactionSummaryLabel->text(), QStringLiteral("…"));
        QDateTime since;
        if (periodChangedWhileReading) {
            window->periodBox->setCurrentIndex(1);
            since = QDateTime::currentDateTimeUtc().addDays(-7);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!window->reading(), 60000);
        // The answer to the first question, if it came after the second was asked, is dropped.
        QCOMPARE(shown.size(), 1);

        record::Record rec(recordPath());
        const record::Statistics expected = record::statistics(
            rec.sessions(since), rec.signSummaries(since), rec.sendingSessions(since),
            rec.sendingSignSummaries(since), rec.reactionRounds(since),
            rec.reactionSignSummaries(since), rec.reactionWeeks(since));
        QCOMPARE(window->summaryLabel->text(), expected.summary);
        QCOMPARE(window->reactionSummaryLabel->text(), expected.reaction.summary);
        QCOMPARE(window->reactionSignTable->rowCount(), periodChangedWhileReading ? 3 : 5);
        QCOMPARE(window->reactionSignTable->item(2, 3)->text(),
                 expected.reaction.signs[2].meanText);
        auto *reaction =
            qobject_cast<QLineSeries *>(window->reactionWeeksView->chart()->series().value(0));
        QVERIFY(reaction);
        QCOMPARE(reaction->points(), expected.reaction.weekPoints);
        QCOMPARE(window->sendingSummaryLabel->text(), expected.sending.summary);
        QCOMPARE(window->sendingSignTable->rowCount(), 3);
        QCOMPARE(window->sendingSignTable->item(0, 3)->text(),
                 expected.sending.signs[0].spreadText);
        auto *keyed =
            qobject_cast<QLineSeries *>(window->sendingProgressView->chart()->series().value(1));
        QVERIFY(keyed);
        QCOMPARE(keyed->points(), expected.sending.speedPoints);
        QCOMPARE(window->signTable->rowCount(), int(expected.signs.size()));
        QCOMPARE(window->signTable->item(0, 0)->text(), expected.signs[0].sign);
        QCOMPARE(window->signTable->item(0, 1)->text(), QString::number(expected.signs[0].sent));
        QCOMPARE(window->signTable->item(0, 3)->text(), expected.signs[0].mistake);
        auto *score = qobject_cast<QLineSeries *>(window->progressView->chart()->series().value(0));
        QVERIFY(score);
        QCOMPARE(score->points(), expected.scorePoints);
        auto *snr = qobject_cast<QScatterSeries *>(window->snrView->chart()->series().value(0));
        QVERIFY(snr);
        QVERIFY(!expected.snrPoints.isEmpty());
        QCOMPARE(snr->points(), expected.snrPoints);
    }

    // More sending sessions than are read on the window's thread: the sending tab shows "…" and
    // then the figures, the same as read at once.
    void manySendingSessionsAreReadOffTheWindowsThread()
    {
        std::vector<int> daysAgo;
        for (int days = int(record::ReadAtOnceSendingSessions); days >= 0; --days)
            daysAgo.push_back(days);
        storeSendingSessions(daysAgo);
        session().statisticsClick();
        StatisticsWindow *window = session().statisticsWindow();
        QVERIFY(window->reading());
        QCOMPARE(window->sendingEmptyLabel->text(), QStringLiteral("…"));
        QTRY_VERIFY_WITH_TIMEOUT(!window->reading(), 60000);
        record::Record rec(recordPath());
        const record::SendingStatistics expected =
            record::statistics({}, {}, rec.sendingSessions(), rec.sendingSignSummaries()).sending;
        QCOMPARE(window->sendingSummaryLabel->text(), expected.summary);
        QCOMPARE(window->sendingPages->currentWidget(), window->sendingFigures);
        QStringList rows;
        for (const record::SendingSignRow &row : expected.signs)
            rows << QStringLiteral("%1|%2|%3|%4")
                        .arg(row.sign)
                        .arg(row.keyed)
                        .arg(row.percentText, row.spreadText);
        QCOMPARE(rowsOf(window->sendingSignTable), rows);
        QCOMPARE(rows.size(), 3);
    }

    void statisticsWindowShowsTheRecordAndExportsIt()
    {
        {
            record::Record rec(recordPath());
            const QDateTime now = QDateTime::currentDateTimeUtc();
            for (int day = 40; day >= 0; day -= 5) {
                record::Session s;
                s.started = now.addDays(-day).addSecs(-3600);
                s.mode = QStringLiteral("digits");
                s.dotMs = 60;
                s.signsPerMinute = 40 + day;
                s.places = {{QStringLiteral("5"), QStringLiteral("5"), true, 0},
                            {QStringLiteral("7"),
                             day > 20 ? QStringLiteral("8") : QStringLiteral("7"), day <= 20, 0}};
                s.signsSent = 2;
                s.signsRight = day <= 20 ? 2 : 1;
                rec.addSession(s);
            }
        }
        session().statisticsClick();
        StatisticsWindow *window = session().statisticsWindow();
        QVERIFY(window->isVisible());
        QCOMPARE(window->windowTitle(), QStringLiteral("Статистика"));
        QCOMPARE(window->signTable->rowCount(), 2);
        QStringList rows;
        for (int r = 0; r < 2; ++r)
            rows << QStringLiteral("%1 %2 %3 %4")
                        .arg(window->signTable->item(r, 0)->text(),
                             window->signTable->item(r, 1)->text(),
                             window->signTable->item(r, 2)->text(),
                             window->signTable->item(r, 3)->text());
        QCOMPARE(window->signTable->item(0, 0)->text(), QStringLiteral("7")); // the weakest first
        rows.sort();
        QCOMPARE(rows,
                 (QStringList{QStringLiteral("5 9 100,0 "), QStringLiteral("7 9 55,6 «8» (4)")}));
        QCOMPARE(window->progressView->chart()->series().size(), 2);
        // The bars: weak signs (below 80 %) in the first set, the others in the second.
        auto *bars =
            qobject_cast<QStackedBarSeries *>(window->accuracyView->chart()->series().value(0));
        QVERIFY(bars);
        QCOMPARE(bars->barSets().size(), 2);
        QCOMPARE(bars->barSets()[0]->count(), 2);
        QCOMPARE(bars->barSets()[0]->at(0), 100.0 * 5 / 9); // the weakest first
        QCOMPARE(bars->barSets()[0]->at(1), 0.0);
        QCOMPARE(bars->barSets()[1]->at(1), 100.0);

        window->periodBox->setCurrentIndex(1); // the last 7 days: sessions of day 5 and day 0
        QCOMPARE(window->signTable->item(0, 1)->text(), QStringLiteral("2"));
        window->periodBox->setCurrentIndex(2); // 30 days: days 25 to 0
        QCOMPARE(window->signTable->item(0, 1)->text(), QStringLiteral("6"));

        platform::ScriptedFileChooser chooser;
        platform::ScopedFileChooser scoped(chooser);
        const QString csv = dir->filePath(QStringLiteral("занятия.csv"));
        chooser.answer(csv);
        window->exportButton->click();
        QCOMPARE(chooser.m_requests.size(), std::size_t(1));
        QCOMPARE(chooser.m_requests[0].kind, platform::FileDialogKind::Save);
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        QVERIFY(lines[0].startsWith("id,started,mode,latin,dot_ms,signs_per_minute"));
        QCOMPARE(lines.size(), 9 + 2); // header, 9 sessions, the empty rest after the last break
        chooser.cancel();
        window->exportButton->click(); // cancelled: nothing written, no message
        QVERIFY(!window->findChild<QMessageBox *>(QStringLiteral("ExportMessage")));
    }
};

int main(int argc, char **argv)
{
    platform::Application app(argc, argv);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    QApplication::setFont(font);
    CopyCheckTests tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "CopyCheckTests.moc"
