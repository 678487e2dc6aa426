#pragma once

#include <QColor>

#include <cstdint>

// The running indicator's colour while a transmission runs; lime (TForm1::CaptionLime) at rest.
extern const QColor clRunning;

// How long one wait of a paused transmission lasts at most before it looks again, milliseconds.
// Any event ends the wait at once, so this bounds only the quiet wake-ups.
inline constexpr int PauseWaitMs = 1000;

// 32-bit products and sums of the pause values wrap around, as the settings fields accept any
// integer.
std::int32_t Mul32(std::int32_t a, std::int32_t b);
std::int32_t Add32(std::int32_t a, std::int32_t b);
