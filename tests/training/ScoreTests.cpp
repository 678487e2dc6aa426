// The one score of a copy: percent of the sent signs copied right, and how the lesson step and
// its note agree with it.

#include "TrainingTests.h"

#include "training/CopyCheck.h"
#include "training/Lessons.h"
#include "training/Score.h"

#include <QTest>

#include <cstdint>

class ScoreTests : public QObject
{
    Q_OBJECT
private slots:
    void scorePercent_data()
    {
        QTest::addColumn<int>("sent");
        QTest::addColumn<int>("right");
        QTest::addColumn<double>("percent");
        QTest::newRow("nothing sent scores 0") << 0 << 0 << 0.0;
        QTest::newRow("one sign sent, copied right: 100") << 1 << 1 << 100.0;
        QTest::newRow("one sign sent, missed: 0") << 1 << 0 << 0.0;
        QTest::newRow("5 of 9 right") << 9 << 5 << 500.0 / 9;
        QTest::newRow("179 of 200 right: 89.5") << 200 << 179 << 89.5;
        QTest::newRow("a long session all right") << 100000 << 100000 << 100.0;
    }
    void scorePercent()
    {
        QFETCH(int, sent);
        QFETCH(int, right);
        QFETCH(double, percent);
        QCOMPARE(training::scorePercent(sent, right), percent);
        // The copy check's result scores by the same function.
        training::CopyResult result;
        result.sent = sent;
        result.right = right;
        QCOMPARE(result.scorePercent(), percent);
    }

    // The lesson note shows the score cut to a whole percent; cutting the score is the whole
    // quotient of the counts for every session of up to 3000 signs.
    void wholePercentIsTheQuotientOfTheCounts()
    {
        for (std::int64_t sent = 1; sent <= 3000; ++sent) {
            for (std::int64_t right = 0; right <= sent; ++right) {
                const auto whole = std::int64_t(training::scorePercent(sent, right));
                if (whole != right * 100 / sent)
                    QFAIL(qPrintable(QStringLiteral("%1 of %2: %3 %, the quotient %4")
                                         .arg(right)
                                         .arg(sent)
                                         .arg(whole)
                                         .arg(right * 100 / sent)));
            }
        }
    }

    // The lesson rule compares whole numbers; a session passes exactly when its score reaches
    // AdvancePercent, for every session of up to 5000 signs.
    void lessonRuleAgreesWithTheScore()
    {
        for (std::int64_t sent = training::AdvanceMinSigns; sent <= 5000; ++sent) {
            for (std::int64_t right = 0; right <= sent; ++right) {
                const bool byScore =
                    training::scorePercent(sent, right) >= double(training::AdvancePercent);
                if (training::sessionPasses(sent, right) != byScore)
                    QFAIL(qPrintable(QStringLiteral("%1 of %2: the rule says %3, the score %4")
                                         .arg(right)
                                         .arg(sent)
                                         .arg(training::sessionPasses(sent, right))
                                         .arg(byScore)));
            }
        }
    }
};

TRAINING_TEST_CLASS(ScoreTests);
#include "ScoreTests.moc"
