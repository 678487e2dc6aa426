/*
 * Declares the test slots Qt Test finds through the meta-object and calls by name. A slot ending
 * in _data fills the rows its namesake then runs on, once a row; the class has no fields to share.
 */
#pragma once

#include <QObject>

// The recognition drill's windows, driven through their hooks (ReactionWindowTests.cpp).
class ReactionWindowTests : public QObject
{
    Q_OBJECT
private slots:
    void roundOfSigns_data();
    void roundOfSigns();
    void repeatedAndHeldKeys_data();
    void repeatedAndHeldKeys();
    void aShiftedSignLetGoAfterShift();
    void aFirstKeyHeldBackIsStillEarly();
    void wordsAndCalls_data();
    void wordsAndCalls();
    void theItemIsNeverShownBeforeItIsAnswered();
    void emptyPoolStartsNothing();
    void closingMidRound_data();
    void closingMidRound();
    void stopEndsTheRoundAndShowsIt();
    void resultWindow_data();
    void resultWindow();
    void screenshots();
};
