// The rhythm's timeline: where a tone goes, what a wait is credited, and that fractional waits
// add up on the sample clock without drift.
#include "TestMain.h"

#include "platform/Timeline.h"

#include <QTest>

using platform::Timeline;

class TimelineTests : public QObject
{
    Q_OBJECT
private slots:
    void toneIsPlaced_data()
    {
        QTest::addColumn<bool>("inRun");
        QTest::addColumn<double>("waitMs"); // waited after the first tone
        QTest::addColumn<quint64>(
            "earliest"); // frame the second tone can start at, at the earliest
        QTest::addColumn<quint64>("start");
        QTest::addColumn<quint64>("endMilliFrames"); // the cursor after the second tone
        // The first tone: 441 frames at 44100 Hz, from frame 1000.
        QTest::newRow("in a run, ahead of what can be written: at the cursor")
            << true << 30.0 << quint64(2000) << quint64(1000 + 441 + 1323) << quint64(2864000);
        QTest::newRow(
            "in a run, the cursor inside the earliest frame: at the cursor, its fraction kept")
            << true << 30.01 << quint64(2764) << quint64(2764) << quint64(2864441);
        QTest::newRow("in a run, the cursor one frame behind: a new run at the earliest")
            << true << 30.0 << quint64(2765) << quint64(2765) << quint64(2865000);
        QTest::newRow("run broken: at the earliest, however far the cursor is ahead")
            << false << 30.0 << quint64(2000) << quint64(2000) << quint64(2100000);
        QTest::newRow("a fractional wait: the tone starts at the frame the cursor stands in")
            << true << 0.03 << quint64(0) << quint64(1000 + 441 + 1) << quint64(1542323);
    }
    void toneIsPlaced()
    {
        QFETCH(bool, inRun);
        QFETCH(double, waitMs);
        QFETCH(quint64, earliest);
        QFETCH(quint64, start);
        QFETCH(quint64, endMilliFrames);
        Timeline timeline(44100);
        QCOMPARE(timeline.place(1000, 441), quint64(1000));
        timeline.follow();
        if (!inRun)
            timeline.breakRun();
        timeline.creditWait(waitMs, 0, 0);
        if (!inRun)
            timeline.advance(waitMs);
        QCOMPARE(timeline.place(earliest, 100), start);
        QCOMPARE(timeline.milliFrames(), endMilliFrames);
    }

    // A wait credits what need not be blocked for: the time already gone since the tone's
    // end and the lead by which the next tone is written ahead.
    void waitIsCredited_data()
    {
        QTest::addColumn<bool>("inRun");
        QTest::addColumn<double>("nowMs"); // after the tone, which ended at 10 ms
        QTest::addColumn<double>("leadMs");
        QTest::addColumn<double>("credit");
        QTest::newRow("at the tone's end, no lead: block the whole wait")
            << true << 10.0 << 0.0 << 0.0;
        QTest::newRow("at the tone's end, 5 ms lead: 5 ms credited") << true << 10.0 << 5.0 << 5.0;
        QTest::newRow("12 ms after the tone's end, 5 ms lead: 17 ms credited")
            << true << 22.0 << 5.0 << 17.0;
        QTest::newRow("further behind than the wait: all of it credited")
            << true << 80.0 << 5.0 << 30.0;
        QTest::newRow("the clock before the tone's end: never more than the wait blocked")
            << true << 0.0 << 0.0 << 0.0;
        QTest::newRow("not in a run: nothing credited") << false << 22.0 << 5.0 << 0.0;
    }
    void waitIsCredited()
    {
        QFETCH(bool, inRun);
        QFETCH(double, nowMs);
        QFETCH(double, leadMs);
        QFETCH(double, credit);
        Timeline timeline(1000); // frames of a millisecond
        timeline.place(0, 10);
        if (inRun)
            timeline.follow();
        QCOMPARE(timeline.creditWait(30, nowMs, leadMs), credit);
        QCOMPARE(timeline.ms(), inRun ? 40.0 : 10.0);
    }

    // 1000 waits of 1/3 ms at 44100 Hz: 14700 frames exactly, not 1000 roundings.
    void fractionalWaitsAddUpWithoutDrift()
    {
        Timeline timeline(44100);
        timeline.follow();
        for (int k = 0; k < 1000; ++k)
            timeline.creditWait(1.0 / 3.0, 0, 0);
        QCOMPARE(timeline.milliFrames(), quint64(14700000));
        QCOMPARE(timeline.frame(), quint64(14700));
    }

    // A break while a tone sounds (the windows painted during a long tone) does not lose the
    // run: the tone's end still counts once it has sounded. A tone played without waiting for
    // it (never followed) ends the run.
    void runGoesOnOnlyAfterATone()
    {
        Timeline timeline(1000);
        timeline.place(5, 10);
        timeline.breakRun();
        timeline.follow();
        QVERIFY(timeline.running());
        QCOMPARE(timeline.place(0, 10), quint64(15));
        QVERIFY(!timeline.running());
        QCOMPARE(timeline.creditWait(5, 0, 0), 0.0);
        QCOMPARE(timeline.place(0, 10), quint64(0));
    }

    void framesOfATimeRoundDown()
    {
        Timeline timeline(44100);
        QCOMPARE(timeline.framesIn(5), quint64(220));
        QCOMPARE(timeline.framesIn(1000), quint64(44100));
        QCOMPARE(timeline.framesIn(-3), quint64(0));
    }
};

TIKTON_TEST_CLASS(TimelineTests);

#include "TimelineTests.moc"
