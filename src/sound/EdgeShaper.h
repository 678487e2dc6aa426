#pragma once

#include "platform/SoundPlayer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sound {

// Shapes a tone's samples in place (8-bit unsigned or 16-bit signed little-endian, mono): silent
// for padFrames at either end, then a raised-cosine rise over rampFrames and, at the other end,
// the fall, each reaching half amplitude padFrames + rampFrames / 2 from its end. Distances are
// taken to the samples' centres, so the shape is symmetric. A tone too short for both ends is
// shaped by ramps and pads cut to fit it.
void shapeEdges(std::uint8_t *samples, std::uint16_t bitsPerSample, std::size_t frames,
                double padFrames, double rampFrames);

// A player in front of another that gives every tone it plays edges of a rise time of edgeMs (none
// at 0, the default: the image is passed on untouched). The keyer plays its tones longer by
// sound::toneExtraMs and shortens the gaps after them by as much (see Rhythm.h); the shaper
// centres a ramp of sound::rampMs at either end of that, so the rhythm keeps its lengths at half
// amplitude. Everything else is passed on as it is.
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
    void setProcessor(std::shared_ptr<platform::StreamProcessor> processor) override
    {
        m_player.setProcessor(std::move(processor));
    }
    // A key's tone rises and falls as every tone does.
    void keyDown(const platform::KeyTone &tone) override;
    void keyUp() override { m_player.keyUp(); }
    void prepare(std::uint32_t rateHz) override { m_player.prepare(rateHz); }

private:
    platform::SoundPlayer &m_player;
    double m_edgeMs = 0;
    std::vector<std::uint8_t> m_image;
};

} // namespace sound
