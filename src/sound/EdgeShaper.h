#pragma once

#include "platform/SoundPlayer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sound {

// Shapes a tone's samples in place (8-bit unsigned or 16-bit signed little-endian, mono): a
// raised-cosine rise over the first edgeFrames frames and a fall over the last, reaching half
// amplitude edgeFrames / 2 from either end. A tone shorter than two edges is shaped by edges of
// half its length.
void shapeEdges(std::uint8_t *samples, std::uint16_t bitsPerSample, std::size_t frames,
                double edgeFrames);

// A player in front of another that gives every tone it plays shaped edges of edgeMs (none at 0,
// the default: the image is passed on untouched). The keyer plays its tones that much longer and
// shortens the gaps after them (see Rhythm.h), so the rhythm keeps its lengths at half amplitude.
// Everything else is passed on as it is.
class EdgeShaper : public platform::SoundPlayer
{
public:
    explicit EdgeShaper(platform::SoundPlayer &player) : m_player(player) {}

    void setEdgeMs(double ms) { m_edgeMs = ms > 0 ? ms : 0; }
    double edgeMs() const { return m_edgeMs; }

    void play(const std::uint8_t *image, std::size_t size, platform::PlayMode mode) override;
    void stop() override { m_player.stop(); }
    double takeWaitCredit(double ms) override { return m_player.takeWaitCredit(ms); }
    void breakTimeline() override { m_player.breakTimeline(); }

private:
    platform::SoundPlayer &m_player;
    double m_edgeMs = 0;
    std::vector<std::uint8_t> m_image;
};

} // namespace sound
