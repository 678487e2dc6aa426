#pragma once

// Platform services for the transmission benchmarks: a player that sounds nothing and keeps
// nothing, so a long run measures the program's own work and not the sound's length.

#include "platform/Services.h"
#include "platform/SoundPlayer.h"

class TSilentPlayer : public platform::SoundPlayer
{
public:
    void play(const std::uint8_t *, std::size_t, platform::PlayMode) override { ++FPlays; }
    void stop() override {}
    long FPlays = 0;
};
