// The training tab on its own: fields, mode, record and store of its own making, no windows of
// the program.

#include "OwnFields.h"
#include "TrainingTests.h"

#include "keying/GroupLists.h"
#include "platform/Codec1251.h"
#include "platform/Error.h"
#include "training/TransmissionMode.h"
#include "training/widgets/DotSpeedEntries.h"
#include "training/widgets/TrainingSheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <memory>
#include <stdexcept>

Q_DECLARE_METATYPE(sound::RhythmOptions)

namespace {

class FakeMode : public training::TransmissionMode
{
public:
    std::span<const TGroupEntry> groupList() const override { return m_list; }
    std::span<const TGroupEntry> m_list;
};

// Tallies with one copy of the first sign, or an error when failing.
class FakeRates : public training::ErrorRates
{
public:
    explicit FakeRates(std::uint32_t copies) : m_copies(copies) {}
    training::Tallies recentTallies(int) override
    {
        ++m_asked;
        if (m_copies == 0)
            throw std::runtime_error("no answer");
        training::Tallies tallies{};
        tallies[0].copies = m_copies;
        return tallies;
    }
    std::uint32_t m_copies;
    int m_asked = 0;
};

// The signs a minute of the tab's speed line, "≈ N зн/мин, …".
QString signsFigure(const QString &speed)
{
    return speed.section(QLatin1Char(' '), 1, 1);
}

// Types text into an entry as the learner does and finishes with Return.
void enter(QLineEdit *entry, const QString &text)
{
    entry->selectAll();
    QTest::keyClick(entry, Qt::Key_Delete);
    QTest::keyClicks(entry, text);
    QTest::keyClick(entry, Qt::Key_Return);
}

} // namespace

class SheetAloneTests : public QObject
{
    Q_OBJECT

    std::unique_ptr<trainingtests::OwnFields> own;
    QLineEdit *dot = nullptr, *signs = nullptr;
    FakeMode mode;
    int stores = 0;
    std::unique_ptr<training::TrainingSheet> sheet;

private slots:
    void init()
    {
        own = std::make_unique<trainingtests::OwnFields>();
        dot = own->dot;
        signs = own->signs;
        stores = 0;
        mode.m_list = {};
        sheet = std::make_unique<training::TrainingSheet>(own->fields(), [this] { ++stores; });
        sheet->setTransmissionMode(&mode);
    }
    void cleanup()
    {
        sheet.reset();
        own.reset();
    }

    // The speed is that of the signs the mode draws from, narrowed to the tab's own: the same as
    // the text mode gives for those signs ticked alone.
    void speedFollowsTheMode_data()
    {
        QTest::addColumn<int>("list");
        QTest::addColumn<QString>("own");
        QTest::addColumn<QString>("alone"); // the text mode's signs of the same speed; null: none
        QTest::newRow("letters, Т ticked: as Т alone") << int(glCyrillic) << "Т"
                                                       << "Т";
        QTest::newRow("Latin letters, Т ticked: as Т alone") << int(glLatin) << "Т"
                                                             << "Т";
        QTest::newRow("digits, none ticked: as the ten digits") << int(glDigits) << ""
                                                                << "1234567890";
        QTest::newRow("mixed, КМ1 ticked: as КМ1") << int(glMixedCyrillic) << "КМ1"
                                                   << "КМ1";
        QTest::newRow("digits, Т ticked: no sign of the mode, no speed")
            << int(glDigits) << "Т" << QString();
    }
    void speedFollowsTheMode()
    {
        QFETCH(int, list);
        QFETCH(QString, own);
        QFETCH(QString, alone);
        const auto tick = [this](const QString &text) {
            sheet->setOwnSigns(training::SignSet::fromText(platform::toWindows1251(text)));
        };
        const QString unknown = QStringLiteral("≈ — зн/мин, — гр/мин");
        QString expected = unknown;
        if (!alone.isNull()) {
            tick(alone);
            expected = sheet->speedText();
            QVERIFY(expected != unknown);
        }
        tick(own);
        mode.m_list = GroupLists[std::size_t(list)];
        sheet->updateSpeed();
        QCOMPARE(sheet->speedLabel->text(), expected);
        QCOMPARE(sheet->dotPageSpeed->text(), expected);
        QCOMPARE(sheet->noteLabel->text().contains(QStringLiteral("нет ни одного из этих знаков")),
                 alone.isNull());
    }

    void speedOfTheTextModeIsTheTicked()
    {
        // Т: 7 dots a sign, 41 a group of five: 1230 ms at 30 ms.
        sheet->setOwnSigns(
            training::SignSet::fromText(platform::toWindows1251(QStringLiteral("Т"))));
        QCOMPARE(sheet->speedLabel->text(), QStringLiteral("≈ 244 зн/мин, 49 гр/мин"));
        // A field that gives no number: no speed.
        dot->setText(QStringLiteral("тридцать"));
        QCOMPARE(sheet->speedLabel->text(), QStringLiteral("≈ — зн/мин, — гр/мин"));
    }

    // The speed in the rhythm tab's spacing and Farnsworth spacing, of Т at 30 ms (the core's
    // table works each out by hand): international 1020 ms a group of five, Farnsworth 20 WPM
    // adds one PARIS word's stretch, 1500 ms.
    void speedFollowsTheRhythm_data()
    {
        QTest::addColumn<sound::RhythmOptions>("options");
        QTest::addColumn<QString>("speed");
        QTest::newRow("the program's rhythm: 1230 ms")
            << sound::RhythmOptions{} << QStringLiteral("≈ 244 зн/мин, 49 гр/мин");
        QTest::newRow("international: 1020 ms") << sound::RhythmOptions{sound::Spacing::Itu, 0, 0}
                                                << QStringLiteral("≈ 294 зн/мин, 59 гр/мин");
        QTest::newRow("international, Farnsworth 20 WPM: 2520 ms")
            << sound::RhythmOptions{sound::Spacing::Itu, 20, 0}
            << QStringLiteral("≈ 119 зн/мин, 24 гр/мин");
        QTest::newRow("an edge: the same as without")
            << sound::RhythmOptions{sound::Spacing::Program, 0, 12}
            << QStringLiteral("≈ 244 зн/мин, 49 гр/мин");
    }
    void speedFollowsTheRhythm()
    {
        QFETCH(sound::RhythmOptions, options);
        QFETCH(QString, speed);
        sheet->setOwnSigns(
            training::SignSet::fromText(platform::toWindows1251(QStringLiteral("Т"))));
        sheet->setRhythmOptions(options);
        QCOMPARE(sheet->speedLabel->text(), speed);
        QCOMPARE(sheet->dotPageSpeed->text(), speed);
        // The signs per minute beside the dot are the signs' own speed: no stretching.
        const std::optional<training::Speed> own = training::groupSpeed(
            platform::toWindows1251(QStringLiteral("Т")), {30, 3, 1, 5}, {options.spacing, 0, 0});
        QCOMPARE(sheet->dotSpeed->spmEdit->text(), QString::number(own->signsPerMinute));
    }

    void wpmEntrySetsTheDot_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("dotMs");
        QTest::addColumn<QString>("note"); // when the dot's speed is more than 1 % off
        QTest::newRow("25 WPM: 48 ms") << "25"
                                       << "48"
                                       << "";
        QTest::newRow("13 WPM: 92.3, 92 ms") << "13"
                                             << "92"
                                             << "";
        QTest::newRow("17 WPM: 70.6, 71 ms, 0.6 % off") << "17"
                                                        << "71"
                                                        << "";
        QTest::newRow("12,5 WPM: 96 ms") << "12,5"
                                         << "96"
                                         << "";
        QTest::newRow("12.5 WPM: 96 ms") << "12.5"
                                         << "96"
                                         << "";
        QTest::newRow("120 WPM, the fastest: 10 ms") << "120"
                                                     << "10"
                                                     << "";
        QTest::newRow("1 WPM, the slowest: 1200 ms") << "1"
                                                     << "1200"
                                                     << "";
        QTest::newRow("47 WPM: 25.5, 26 ms, 46.2 sent") << "47"
                                                        << "26"
                                                        << "Точка 26 мс: это 46,2 слов/мин.";
        QTest::newRow("115 WPM: 10.4, 10 ms, 120 sent") << "115"
                                                        << "10"
                                                        << "Точка 10 мс: это 120 слов/мин.";
    }
    void wpmEntrySetsTheDot()
    {
        QFETCH(QString, typed);
        QFETCH(QString, dotMs);
        QFETCH(QString, note);
        training::DotSpeedEntries *entries = sheet->dotSpeed;
        enter(entries->wpmEdit, typed);
        QCOMPARE(dot->text(), dotMs);
        // The entry keeps the speed as typed; the other follows the dot, as the tab counts it,
        // and the note tells a speed the dot gives that is not the one typed.
        QCOMPARE(entries->wpmEdit->text(), typed);
        QCOMPARE(entries->spmEdit->text(), signsFigure(sheet->speedLabel->text()));
        QCOMPARE(entries->noteLabel->text(), note);
    }

    // Typing the signs a minute that a dot gives sets that dot again, wherever the figure tells
    // one dot from the next.
    void signsPerMinuteEntryRoundTrip()
    {
        training::DotSpeedEntries *entries = sheet->dotSpeed;
        int checked = 0;
        for (int dotMs = 10; dotMs <= 60; ++dotMs) {
            dot->setText(QString::number(dotMs));
            const QString figure = entries->spmEdit->text();
            QCOMPARE(figure, signsFigure(sheet->speedLabel->text()));
            if (dotMs >= figure.toInt())
                break;
            dot->setText(QStringLiteral("300"));
            enter(entries->spmEdit, figure);
            QCOMPARE(dot->text(), QString::number(dotMs));
            QCOMPARE(entries->spmEdit->text(), figure);
            ++checked;
        }
        QVERIFY2(checked >= 40, qPrintable(QString::number(checked)));
    }

    void badEntriesLeaveTheDot_data()
    {
        QTest::addColumn<bool>("wpm"); // else signs per minute
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("note");
        const QString kept = QStringLiteral(": длительность точки не изменена.");
        QTest::newRow("0 WPM") << true << "0"
                               << "0 слов/мин вне 1–120" + kept;
        QTest::newRow("-5 WPM") << true << "-5"
                                << "«-5» не число" + kept;
        QTest::newRow("1000 WPM") << true << "1000"
                                  << "1000 слов/мин вне 1–120" + kept;
        QTest::newRow("0.5 WPM") << true << "0.5"
                                 << "0.5 слов/мин вне 1–120" + kept;
        QTest::newRow("abc WPM") << true << "abc"
                                 << "«abc» не число" + kept;
        QTest::newRow("WPM emptied") << true << ""
                                     << "«» не число" + kept;
        // Т: 41 dots a group of five; at 1200 ms 6.1 signs a minute, at 10 ms 731.7.
        QTest::newRow("0 signs a minute") << false << "0"
                                          << "0 зн/мин вне 6–732" + kept;
        QTest::newRow("-5 signs a minute") << false << "-5"
                                           << "«-5» не число" + kept;
        QTest::newRow("1000 signs a minute") << false << "1000"
                                             << "1000 зн/мин вне 6–732" + kept;
        QTest::newRow("5 signs a minute: a dot of 1463 ms") << false << "5"
                                                            << "5 зн/мин вне 6–732" + kept;
        QTest::newRow("abc signs a minute") << false << "abc"
                                            << "«abc» не число" + kept;
        QTest::newRow("a long text, quoted cut short") << false << "abcdefghijklmnopqrstuvwxyz"
                                                       << "«abcdefghijk…» не число" + kept;
    }
    void badEntriesLeaveTheDot()
    {
        QFETCH(bool, wpm);
        QFETCH(QString, typed);
        QFETCH(QString, note);
        sheet->setOwnSigns(
            training::SignSet::fromText(platform::toWindows1251(QStringLiteral("Т"))));
        training::DotSpeedEntries *entries = sheet->dotSpeed;
        QLineEdit *entry = wpm ? entries->wpmEdit : entries->spmEdit;
        enter(entry, typed);
        QCOMPARE(dot->text(), QStringLiteral("30"));
        QCOMPARE(entries->noteLabel->text(), note);
        // The entry shows the dot's speed again; the note stays until the dot changes.
        QCOMPARE(entries->wpmEdit->text(), QStringLiteral("40"));
        QCOMPARE(entries->spmEdit->text(), QStringLiteral("244"));
        dot->setText(QStringLiteral("48"));
        QCOMPARE(entries->noteLabel->text(), QString());
        QCOMPARE(entries->wpmEdit->text(), QStringLiteral("25"));
    }

    void entriesWithoutASpeed()
    {
        training::DotSpeedEntries *entries = sheet->dotSpeed;
        // Groups of no sign give no signs a minute, and none can be entered.
        signs->setText(QStringLiteral("0"));
        QCOMPARE(entries->spmEdit->text(), QStringLiteral("—"));
        QCOMPARE(entries->wpmEdit->text(), QStringLiteral("40"));
        enter(entries->spmEdit, QStringLiteral("100"));
        QCOMPARE(dot->text(), QStringLiteral("30"));
        QCOMPARE(
            entries->noteLabel->text(),
            QStringLiteral("Знаки и группы не дают скорости: длительность точки не изменена."));
        QCOMPARE(entries->spmEdit->text(), QStringLiteral("—"));
        // A dot that is no number gives no speed, and an entry gives it one.
        dot->setText(QStringLiteral("fast"));
        QCOMPARE(entries->wpmEdit->text(), QStringLiteral("—"));
        enter(entries->wpmEdit, QStringLiteral("20"));
        QCOMPARE(dot->text(), QStringLiteral("60"));
    }

    // A speed shown is rounded: finishing an entry the learner left as it was keeps the dot,
    // where 1 WPM taken back would make 1150 ms 1200.
    void anUntouchedEntryLeavesTheDot()
    {
        training::DotSpeedEntries *entries = sheet->dotSpeed;
        dot->setText(QStringLiteral("1150"));
        QCOMPARE(entries->wpmEdit->text(), QStringLiteral("1"));
        QTest::keyClick(entries->wpmEdit, Qt::Key_Return);
        QTest::keyClick(entries->spmEdit, Qt::Key_Return);
        QCOMPARE(dot->text(), QStringLiteral("1150"));
    }

    // The record answers unless another source stands in its place; nullptr gives it back.
    void weightedDrawAsksTheSourceInForce()
    {
        FakeRates record(7), other(9), failing(0);
        sheet->weightedBox->setChecked(true);
        sheet->setRecordRates(&record);
        QCOMPARE(int((*sheet->groupOptions().tallies)[0].copies), 7);
        sheet->setErrorRates(&other);
        QCOMPARE(int((*sheet->groupOptions().tallies)[0].copies), 9);
        sheet->setErrorRates(nullptr);
        QCOMPARE(int((*sheet->groupOptions().tallies)[0].copies), 7);
        QCOMPARE(record.m_asked, 2);
        QVERIFY(!sheet->noteLabel->text().contains(QStringLiteral("недоступна")));

        sheet->setRecordRates(&failing);
        QVERIFY(!sheet->groupOptions().tallies);
        QVERIFY(sheet->noteLabel->text().contains(QStringLiteral("Запись приёма недоступна")));
        sheet->setRecordRates(nullptr);
        QVERIFY(!sheet->groupOptions().tallies);
        QVERIFY(sheet->noteLabel->text().contains(QStringLiteral("Запись приёма недоступна")));
        // An unweighted draw asks nobody.
        sheet->weightedBox->setChecked(false);
        sheet->setRecordRates(&record);
        QVERIFY(!sheet->groupOptions().tallies);
        QCOMPARE(record.m_asked, 2);
    }

    // A lesson's step is stored through the store it was given, once; a lesson that stays is not.
    void lessonStepIsStoredOnce_data()
    {
        QTest::addColumn<int>("sent");
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("lessonAfter");
        QTest::addColumn<int>("stored");
        QTest::newRow("50 signs, 45 right: lesson 3, stored") << 50 << 45 << 3 << 1;
        QTest::newRow("50 signs, 44 right: lesson 2 stays") << 50 << 44 << 2 << 0;
        QTest::newRow("49 signs, all right: lesson 2 stays") << 49 << 49 << 2 << 0;
    }
    void lessonStepIsStoredOnce()
    {
        QFETCH(int, sent);
        QFETCH(int, right);
        QFETCH(int, lessonAfter);
        QFETCH(int, stored);
        sheet->setLesson(2);
        sheet->groupOptions();
        QVERIFY(!sheet->advanceLesson(sent, right).isEmpty());
        QCOMPARE(sheet->lesson(), std::optional<int>(lessonAfter));
        QCOMPARE(stores, stored);
    }

    // A store that fails leaves its error to the caller's boundary.
    void failingStoreReachesTheCaller()
    {
        sheet = std::make_unique<training::TrainingSheet>(
            own->fields(), [] { throw platform::Error("Morse.ini не записывается"); });
        sheet->setLesson(2);
        sheet->groupOptions();
        QVERIFY_THROWS_EXCEPTION(platform::Error, sheet->advanceLesson(50, 50));
    }
};

TRAINING_TEST_CLASS(SheetAloneTests);
#include "SheetAloneTests.moc"
