/*
 * Declares the window tests as private slots, which Qt Test finds through the meta-object and runs
 * in this order. A slot ending in _data fills the rows that its namesake is then run with, once
 * per row.
 */
#pragma once

#include <QObject>

// The callsign race's windows, driven through their hooks (RaceWindowTests.cpp).
class RaceWindowTests : public QObject
{
    Q_OBJECT
private slots:
    void roundOfRightAndWrongCalls_data();
    void roundOfRightAndWrongCalls();
    void answersAsTheCallIsRead_data();
    void answersAsTheCallIsRead();
    void emptyEnterAnswersNothing();
    void enterWhileTheCallSoundsIsTakenAfter();
    void theCallIsNeverShownBeforeItIsAnswered();
    void replays_data();
    void replays();
    void closingMidRound_data();
    void closingMidRound();
    void stopEndsTheRoundAndShowsIt();
    void resultWindow_data();
    void resultWindow();
    void screenshots();
};
