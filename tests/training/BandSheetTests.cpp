// The "Эфир" tab alone: its keys in Morse.ini, values out of range or not numbers, the settings
// it hands on, the listening button and its controls' reach by keyboard.

#include "TrainingTests.h"

#include "platform/ProfileFile.h"
#include "platform/testing/Doubles.h"
#include "training/widgets/BandSheet.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using training::BandSheet;

namespace {

// The tests write a small Morse.ini into a temporary directory, load it into a BandSheet or work
// its controls as a user would, then compare settings(), the note, the changed signal and the
// file. WriteIni adds the [Band] section unless band is null, so a default QByteArray() means no
// section, while an empty but non-null one would still write the heading. The file is closed on
// return, ready to be read by path, and lasts as long as the caller's QTemporaryDir. Each test
// builds its own sheet, so no state passes between them.
QString WriteIni(const QTemporaryDir &dir, const QByteArray &band)
{
    const QString path = dir.filePath(QStringLiteral("Morse.ini"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("[Config]\r\nLong=30\r\n" + (band.isNull() ? QByteArray() : "[Band]\r\n" + band));
    return path;
}

} // namespace

// Lets the settings be a column of the load table.
Q_DECLARE_METATYPE(sound::BandSettings)

class BandSheetTests : public QObject
{
    Q_OBJECT
private slots:
    void load_data()
    {
        QTest::addColumn<QByteArray>("band");
        QTest::addColumn<sound::BandSettings>("expected");
        QTest::addColumn<QString>("note");
        const sound::BandSettings defaults;
        // The values stand in the order of the keys in the "every key" row: on, snr, bandwidth,
        // qsb_depth, qsb_rate, qrm, qrn.
        sound::BandSettings all{true, -7, 2000, 20, 12, 3, 60};
        QTest::newRow("no section: off, the defaults") << QByteArray() << defaults << QString();
        QTest::newRow("every key")
            << QByteArray("on=1\r\nsnr=-7\r\nbandwidth=2000\r\nqsb_depth=20\r\n"
                          "qsb_rate=12\r\nqrm=3\r\nqrn=60\r\n")
            << all << QString();
        // Keys left out of the section keep their defaults, so only the three out-of-range ones
        // differ.
        sound::BandSettings clamped = defaults;
        clamped.snrDb = 30;
        clamped.bandwidthHz = 100;
        clamped.qrmStations = 5;
        // One sentence for each changed value, in a fixed order, joined by spaces; the test
        // compares the whole text.
        QTest::newRow("out of range: clamped and said")
            << QByteArray("snr=45\r\nbandwidth=10\r\nqrm=9\r\n") << clamped
            << QStringLiteral("«snr» = 45 взято как 30 (от -20 до 30 дБ). «bandwidth» = 10 взято "
                              "как 100 (от 100 до 3000 Гц). «qrm» = 9 взято как 5 (от 0 до 5).");
        QTest::newRow("not numbers: the defaults, said")
            << QByteArray("snr=abc\r\nqsb_rate=-\r\n") << defaults
            << QStringLiteral("«snr» = «abc» не число: взято 10. «qsb_rate» = «-» не число: "
                              "взято 6.");
        sound::BandSettings rounded = defaults;
        rounded.snrDb = -4;
        rounded.qsbPerMinute = 0;
        // A decimal comma is read, and -3,6 becomes -4 with a note although it is within range.
        // The rate of 0 is a valid value and gets no note; "yes" leaves the conditions off, also
        // without one.
        QTest::newRow("decimals rounded, a rate of 0 kept")
            << QByteArray("snr=-3,6\r\nqsb_rate=0\r\non=yes\r\n") << rounded
            << QStringLiteral("«snr» = -3,6 взято как -4 (от -20 до 30 дБ).");
    }
    void load()
    {
        QFETCH(QByteArray, band);
        QFETCH(sound::BandSettings, expected);
        QFETCH(QString, note);
        QTemporaryDir dir;
        BandSheet sheet([](const sound::BandSettings &) {});
        // Connected before load(), so that a signal sent while the controls are being filled would
        // be counted.
        QSignalSpy changed(&sheet, &BandSheet::changed);
        sheet.load(platform::ProfileFile(WriteIni(dir, band)));
        QVERIFY(sheet.settings() == expected);
        QCOMPARE(sheet.noteLabel->text(), note);
        // Loading is not a change by the user, so nothing may be announced.
        QCOMPARE(changed.count(), 0);
        // The values can be edited only while the conditions are on.
        QCOMPARE(sheet.snrEdit->isEnabled(), expected.on);
    }

    // A file without the section stays without it until a value differs from its default;
    // then all seven keys are written, and read back the same.
    void save()
    {
        QTemporaryDir dir;
        const QString path = WriteIni(dir, QByteArray());
        BandSheet sheet([](const sound::BandSettings &) {});
        {
            // The block ends this ProfileFile's life before the path is opened again, so the
            // checks read what reached the disk.
            platform::ProfileFile ini(path);
            sheet.save(ini);
            ini.flush();
        }
        // A line break cannot be part of a value in the file, so getting it back as the fallback
        // shows that the key is absent, not merely empty.
        QVERIFY(!platform::ProfileFile(path).readString("Band", "on", "\n").contains("1") &&
                platform::ProfileFile(path).readString("Band", "snr", "\n") == "\n");
        QSignalSpy changed(&sheet, &BandSheet::changed);
        // Switching on also opens the value fields; this click and the new value below send one
        // signal each, which makes the two counted.
        sheet.onBox->click();
        sheet.snrEdit->setValue(-13);
        QCOMPARE(changed.count(), 2);
        {
            platform::ProfileFile ini(path);
            sheet.save(ini);
            ini.flush();
        }
        const platform::ProfileFile ini(path);
        QCOMPARE(ini.readString("Band", "on", ""), QStringLiteral("1"));
        QCOMPARE(ini.readString("Band", "snr", ""), QStringLiteral("-13"));
        // Never touched here and still at its default, yet written, since one differing value
        // brings in the whole section.
        QCOMPARE(ini.readString("Band", "qrn", ""), QStringLiteral("0"));
        BandSheet again([](const sound::BandSettings &) {});
        again.load(ini);
        QVERIFY(again.settings() == sheet.settings());
    }

    // "Прослушать" plays the settings as they stand; a failure of it is shown, not thrown on.
    void listen()
    {
        platform::testing::TestServices services;
        // Empty until the callback runs, which tells "not called" from "called with the defaults".
        // It is declared before the sheet because the callback holds a reference to it.
        std::optional<sound::BandSettings> heard;
        BandSheet sheet([&](const sound::BandSettings &s) { heard = s; });
        sheet.onBox->click();
        sheet.qrmEdit->setValue(2);
        sheet.listenButton->click();
        // Checked straight after the click, so the callback has to run within it; the test for a
        // value comes first, as an empty optional must not be read.
        QVERIFY(heard && *heard == sheet.settings());
    }

    // Every control has a mnemonic or a buddy's, and the tab order runs down the tab.
    void keyboardReach()
    {
        BandSheet sheet([](const sound::BandSettings &) {});
        sheet.show();
        // Keyboard focus needs a window that is really on the screen.
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        sheet.onBox->click(); // the values are open to change while the conditions are on
        // The walk starts from the check box, which is why it is not in the list below.
        sheet.onBox->setFocus();
        const std::vector<QWidget *> order{
            sheet.snrEdit, sheet.bandwidthEdit, sheet.qsbDepthEdit, sheet.qsbRateEdit,
            sheet.qrmEdit, sheet.qrnEdit,       sheet.listenButton};
        for (QWidget *next : order) {
            // Each Tab goes to whichever widget has the focus now, so one control out of order
            // fails at its own step, with its name.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget *focused = QApplication::focusWidget();
            // The focus may rest on a part inside a control, such as an inner edit field, and that
            // counts as the control.
            QVERIFY2(focused == next || next->isAncestorOf(focused),
                     qPrintable(next->objectName()));
        }
        for (QLabel *label : sheet.findChildren<QLabel *>()) {
            // The note only shows messages and leads to no control.
            if (label == sheet.noteLabel)
                continue;
            // A label's mnemonic moves the focus to its buddy, so the ampersand is of no use
            // without one.
            QVERIFY2(label->text().contains(QLatin1Char('&')) && label->buddy() != nullptr,
                     qPrintable(label->text()));
        }
        QVERIFY(sheet.onBox->text().contains(QLatin1Char('&')));
        QVERIFY(sheet.listenButton->text().contains(QLatin1Char('&')));
    }
};

TRAINING_TEST_CLASS(BandSheetTests);

#include "BandSheetTests.moc"
