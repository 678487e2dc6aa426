#pragma once

#include <QColor>

// The running indicator's colour while a transmission runs; lime (TForm1::CaptionLime) at rest.
extern const QColor clRunning;

// How long one wait of a paused transmission lasts at most before it looks again, milliseconds.
// Any event ends the wait at once, so this bounds only the quiet wake-ups.
inline constexpr int PauseWaitMs = 1000;

// Counts a transmission under way in a counter (TForm1::FTransmitting) for as long as the object
// lives, however the pass that holds it ends.
class TTransmissionUnderWay
{
public:
    explicit TTransmissionUnderWay(int &count) : FCount(count) { ++FCount; }
    ~TTransmissionUnderWay() { --FCount; }
    TTransmissionUnderWay(const TTransmissionUnderWay &) = delete;
    TTransmissionUnderWay &operator=(const TTransmissionUnderWay &) = delete;

private:
    int &FCount;
};
