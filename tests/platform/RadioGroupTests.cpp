// The radio group: items in one column, the item index.

#include "TestMain.h"

#include "platform/widgets/RadioGroup.h"

#include <QRadioButton>
#include <QTest>

// Drives the radio group widget through its public calls and checks the result on the radio
// buttons it creates, so the reported index and the buttons on screen cannot drift apart
// unnoticed. Each test builds its own group, and no state passes between them. The tests find the
// buttons through one helper and treat their order as item order.
class TestRadioGroup : public QObject
{
    Q_OBJECT
private slots:
    void itemsInOneColumnInsideTheGroup();
    void itemIndex_data();
    void itemIndex();
    void clickSelectsOneItem();
    void newItemsReplaceTheOld();
};

namespace {

const QStringList Waves = {"tsSine", "tsNoise", "tsSquare", "tsSawtooth", "tsTriangle"};

QList<QRadioButton *> buttonsOf(const platform::RadioGroup &group)
{
    // Returns the live child buttons, still owned by the group, so fetch the list again after
    // setItems.
    return group.findChildren<QRadioButton *>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace

void TestRadioGroup::itemsInOneColumnInsideTheGroup()
{
    platform::RadioGroup group("  Эффекты  ");
    group.setGeometry(189, 26, 113, 201);
    group.setItems(Waves);
    QCOMPARE(group.items(), Waves);
    QCOMPARE(group.title(), QString("  Эффекты  "));

    const auto buttons = buttonsOf(group);
    QCOMPARE(buttons.size(), Waves.size());
    // Starting at one text height keeps the first button below the title.
    int lastBottom = group.fontMetrics().height();
    for (const QRadioButton *button : buttons) {
        const QRect r = button->geometry();
        QCOMPARE(r.left(), buttons.first()->geometry().left());
        QVERIFY2(r.top() >= lastBottom, qPrintable(button->text()));
        QVERIFY2(group.rect().contains(r), qPrintable(button->text()));
        QVERIFY2(r.height() >= button->sizeHint().height(), qPrintable(button->text()));
        // QRect::bottom() is top + height - 1, so a button at top 20 with height 17 ends at 36 and
        // the next may start at 37.
        lastBottom = r.bottom() + 1;
    }
}

void TestRadioGroup::itemIndex_data()
{
    QTest::addColumn<int>("set");
    QTest::addColumn<int>("expected");
    QTest::newRow("first") << 0 << 0;
    QTest::newRow("last") << 4 << 4;
    QTest::newRow("none") << -1 << -1;
    QTest::newRow("past the end selects none") << 5 << -1;
}

void TestRadioGroup::itemIndex()
{
    QFETCH(int, set);
    QFETCH(int, expected);
    platform::RadioGroup group("g");
    group.setItems(Waves);
    QCOMPARE(group.itemIndex(), -1);
    // Selecting item 2 first means the -1 and 5 rows must clear a real selection, not merely leave
    // the initial -1.
    group.setItemIndex(2);
    group.setItemIndex(set);
    QCOMPARE(group.itemIndex(), expected);
    int checked = 0;
    for (const QRadioButton *button : buttonsOf(group))
        checked += button->isChecked() ? 1 : 0;
    QCOMPARE(checked, expected < 0 ? 0 : 1);
}

void TestRadioGroup::clickSelectsOneItem()
{
    platform::RadioGroup group("g");
    group.setGeometry(0, 0, 113, 201);
    group.setItems(Waves);
    group.setItemIndex(0);
    group.show();
    QRadioButton *square = buttonsOf(group).at(2);
    QTest::mouseClick(square, Qt::LeftButton, {}, QPoint(8, square->height() / 2));
    QCOMPARE(group.itemIndex(), 2);
    QVERIFY(!buttonsOf(group).at(0)->isChecked());
}

void TestRadioGroup::newItemsReplaceTheOld()
{
    platform::RadioGroup group("g");
    group.setItems(Waves);
    // Index 3 does not exist in the two-item list that follows, so a kept selection would show.
    group.setItemIndex(3);
    group.setItems({"a", "b"});
    QCOMPARE(group.items(), QStringList({"a", "b"}));
    QCOMPARE(buttonsOf(group).size(), 2);
    QCOMPARE(group.itemIndex(), -1);
}

TIKTON_TEST_CLASS(TestRadioGroup);

#include "RadioGroupTests.moc"
