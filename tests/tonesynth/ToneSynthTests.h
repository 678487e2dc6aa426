/*
 * Declares one Qt Test object whose private slots are the test cases, called by the test runner
 * through the meta-object system. A slot ending in _data fills a table, and the slot of the same
 * name without the suffix then runs once per row; a slot with no such partner runs once. The
 * pairing goes by name alone, so both must be renamed together.
 */
#pragma once

#include "tonesynth/ToneSynth.h"

#include <QObject>

// Gives the enums a meta type, which table columns and QFETCH use to store a cell and check its
// type. The macro has to stand at global scope.
Q_DECLARE_METATYPE(TTSWave)
Q_DECLARE_METATYPE(TTSResolution)
Q_DECLARE_METATYPE(TTSQuality)

class TestToneSynth : public QObject
{
    Q_OBJECT

private slots:
    void header_data();
    void header();
    void periodLengths_data();
    void periodLengths();
    void samples_data();
    void samples();
    void sixteenBitEncoding();
    void oddSixteenBitSize();
    void fastPathMatchesReference_data();
    void fastPathMatchesReference();
    void sineAtEveryFrequency_data();
    void sineAtEveryFrequency();
    void triangleStaysInRange_data();
    void triangleStaysInRange();
    void noiseDrawsFromSharedGenerator_data();
    void noiseDrawsFromSharedGenerator();
    void noiseCoversRange_data();
    void noiseCoversRange();
    void rebuildIdenticalExceptNoise();
    void buildFlags_data();
    void buildFlags();
    void clamps_data();
    void clamps();
    void volumeWords_data();
    void volumeWords();
    void playModes_data();
    void playModes();
    void stopWithNothingPlaying();
    void volumeWhileLoading();
    void instancesSaveAndRestoreVolume();
    void savedVolumeEncoding_data();
    void savedVolumeEncoding();
    void worksWithoutSoundOrVolume();
    void allocationFailure();
    void failedPrepareLeavesCleanFlags();
    void envelope_data();
    void envelope();
    void envelopeShape_data();
    void envelopeShape();
    void envelopeSixteenBit();

    // tikton-render
    void renderWritesTheComponentsImage_data();
    void renderWritesTheComponentsImage();
    void renderNoise();
    void renderRejectsMalformedArguments_data();
    void renderRejectsMalformedArguments();
    void renderReportsUnwritablePath_data();
    void renderReportsUnwritablePath();
    void renderedFileOpensInSox();
};
