#pragma once

#include "platform/SoundPlayer.h"
#include "platform/WaveImage.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace platform {

// The process's sound player and output volume over the sound server (libpulse, asynchronous
// API). One stereo stream per sample rate, opened on first use; the program's volume is a
// software gain on that stream. The rhythm is a cursor on the stream's own sample clock (see
// SoundPlayer): a tone that follows a synchronous one and the waits after it is written at the
// cursor, to the sample; a tone that starts a run is written a fixed lead (5 ms, more where the
// server takes more at once; see PulseStream) after the frame the server reads next. While the run
// goes on the stream is fed silence between tones, so that its clock runs on; when the program
// waits for the user (breakTimeline) the stream rests, corked, so an idle program costs no
// processor time, and the next play starts it again with the tone at its head. After five seconds
// at rest it asks for a long buffer, so that the sink need not wake every few milliseconds for it.
// On PipeWire's server, which starts a resting stream again only slowly, the stream rests five
// seconds after the program began to wait, and a tone that starts a new run goes at the head of
// what it plays next. A synchronous play returns when the stream's timing says that the server has
// read the last sample.
//
// Without a reachable sound server the program runs on: one line on standard error says so,
// a synchronous play sleeps the tone's length and the other plays return at once. A server
// that went away (restarted, updated) is connected again by a later play, tried at most every
// 200 ms, so that no play waits for a server that is not there.
class PulseSound : public SoundPlayer, public OutputVolume
{
public:
    explicit PulseSound(std::chrono::milliseconds connectTimeout = std::chrono::milliseconds(1500));
    ~PulseSound() override;
    PulseSound(const PulseSound &) = delete;
    PulseSound &operator=(const PulseSound &) = delete;

    void play(const std::uint8_t *image, std::size_t size, PlayMode mode) override;
    void stop() override;
    double takeWaitCredit(double ms) override;
    void breakTimeline() override;
    // While a processor is set every frame written passes it, the silence fed between tones
    // too, and the stream does not rest while the program waits.
    void setProcessor(std::shared_ptr<StreamProcessor> processor) override;
    // The key's tone: its rise written over what the stream holds from a lead after what the
    // server reads next; at key up its fall likewise, over the tone already written ahead.
    void keyDown(const KeyTone &tone) override;
    void keyUp() override;
    void prepare(std::uint32_t rateHz) override;
    // How often the server found a stream of the player empty while it played (a hole in the
    // sound), over the player's life.
    std::uint64_t underflows() const;

    std::uint32_t volume() const override;
    void setVolume(std::uint32_t leftRight) override;
    bool hasLeftRight() const override { return true; }

    // True while a sound server is connected.
    bool hasOutput() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace platform
