/*
 * Declares the Qt Test slots for the sending check and its window, which share the items of
 * TimingFixture(). A slot ending in _data fills the rows its namesake runs on, so the two names
 * must match.
 */
#pragma once

#include "sending/Decoder.h"

#include <QObject>

#include <vector>

// The test classes of sending_window_tests; main() runs them one after the other.
class SendingCheckTests : public QObject
{
    Q_OBJECT
private slots:
    void eventTimes_data();
    void eventTimes();
    void targetOfText_data();
    void targetOfText();
    void targetOfALongTextStopsAtTheCheckedLength();
    void readAsTextAndAsCopy();
    void sentWpm_data();
    void sentWpm();
    void sentWpmOfTheFixtureLeavesPausesOut();
    void timingOfTheFixture();
    void exactSignsAreNoneOfTheWorst();
    void echoDrill();
};

class SendingWindowTests : public QObject
{
    Q_OBJECT
private slots:
    void straightKeyWordWithJitter();
    // The tone stops at delivery, 1100, but the checked dot ends at its stamp, 1060: 60 ms.
    void lateEventKeepsItsOwnTime();
    void paddlesOnLeftAndRightCtrl_data();
    void paddlesOnLeftAndRightCtrl();
    void autorepeatIsIgnored();
    // Pressed at 100 with a 2000 ms limit, the tone is cut at 2100.
    void stuckKeyFallsSilentAndSaysSo();
    void keysNeverReachAField_data();
    void keysNeverReachAField();
    void losingTheKeyboardLetsGo_data();
    void losingTheKeyboardLetsGo();
    void timerSleepsAtRest_data();
    void timerSleepsAtRest();
    void mouseKeying_data();
    void mouseKeying();
    void checkHandsOnTheOutcome();
    void checkWithNothingKeyedRefuses();
    void editorTextAsTarget();
    void echoPlaysTheNextGroupOnlyAfterARightOne();
    void resultWindowShowsTheFixture();
    // Declared in every build; without TIKTON_SERIAL_KEY the body only skips.
    void serialPortLinesKey();
    void closingTheWindowClosesItsSerialKey();
    void screenshots();
};

// Decoded signs of known timings at a set dot of 60 ms (SendingCheckTests.cpp).
std::vector<sending::Decoded> TimingFixture();
