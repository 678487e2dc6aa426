/*
 * Declares three QObject classes whose private slots Qt Test finds through the meta-object and
 * calls in the order of declaration. A slot whose name ends in _data is not a test itself: it
 * fills a table, and the slot of the same name without the ending runs once for each row. The two
 * names have to change together, or the rows no longer reach their test.
 */
#pragma once

#include <QObject>

// The test classes of ui_tests; main() runs them one after the other under one application.
class WidgetTests : public QObject
{
    Q_OBJECT
private slots:
    void memoLineBreaks_data();
    void memoLineBreaks();
    void memoKeepsEveryWindows1251Character();
    void memoAppendIsSetTextOfTheConcatenation_data();
    void memoAppendIsSetTextOfTheConcatenation();
    void memoCacheFollowsEveryChange();
    void memoLongLinesReadBackWhole_data();
    void memoLongLinesReadBackWhole();
    void memoReturnTypedInALongLine_data();
    void memoReturnTypedInALongLine();
    void memoAppendedTextReachesTheDocument();
    void memoCharAtOutsideTheText_data();
    void memoCharAtOutsideTheText();
    void gaugePercent_data();
    void gaugePercent();
    void gaugeRefusesMaximumBelowMinimum();
    void gaugePaintsBlackOnWhite();
};

class ApplicationTests : public QObject
{
    Q_OBJECT
private slots:
    void escapedErrorIsShownAndTheLoopGoesOn_data();
    void escapedErrorIsShownAndTheLoopGoesOn();
    void errorInANestedHandlerEndsOnlyThatHandler();
    void errorInAClickHandlerLeavesTheButtonWorking();
    void errorInAKeyHandlerIsShown();
    void activationRule();
    void standardDialogsSpeakRussian_data();
    void standardDialogsSpeakRussian();
};

class MainWindowTests : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test knows init() and cleanup() by name and calls them before and after each test
    // function, anew for each data row. Renamed, they would run as plain tests.
    void init();
    void cleanup();
    void window();
    void controlPlaces_data();
    void controlPlaces();
    void captionsAndFonts_data();
    void captionsAndFonts();
    void hints_data();
    void hints();
    void hintFollowsTheMouse_data();
    void hintFollowsTheMouse();
    void hintWaitsWhileAHandlerRuns();
    void initialStates();
    void toneGeneratorAsCreated();
    void menu();
    void tabOrder();
    void tabKeyMovesAmongTabStops();
    void transmissionButtonCaptions_data();
    void transmissionButtonCaptions();
    void everyCaptionIsInItsFont();
    void keysReachFormKeyPress_data();
    void keysReachFormKeyPress();
    void eachKeySoundsOnceWhileTheWindowIsInactive_data();
    void eachKeySoundsOnceWhileTheWindowIsInactive();
    void escapeInAMenuGivesTheKeysBack_data();
    void escapeInAMenuGivesTheKeysBack();
    void firstPressActivatesBeforeItActs_data();
    void firstPressActivatesBeforeItActs();
    void closingEndsTheLoopWithSettingsOpen();
    void closingDuringAHandlerEndsAfterIt();
    void screenshots();
};
