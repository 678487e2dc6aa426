// The training tab on its own: fields, mode, record and store of its own making, no windows of
// the program.

#include "OwnFields.h"
#include "TrainingTests.h"

#include "keying/GroupLists.h"
#include "platform/Codec1251.h"
#include "platform/Error.h"
#include "training/TransmissionMode.h"
#include "training/widgets/TrainingSheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <memory>
#include <stdexcept>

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
