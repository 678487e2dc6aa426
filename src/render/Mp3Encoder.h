#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

typedef struct lame_global_struct lame_global_flags;

namespace render {

// How LAME is set up for a file.
struct Mp3Settings
{
    // A constant bit rate (kbit/s); none: LAME's variable bit rate at its default level.
    std::optional<int> bitrateKbps;
    // LAME's own quality, 0 (best, slowest) to 9 (fastest): how hard it searches for the
    // quantisation of each frame, not the bit rate.
    int algorithmQuality = 7;
};

// A mono 16-bit MP3 stream through LAME, turned into bytes for someone else to write: the ID3v2
// tag and an empty info frame first, the frames as the samples come, and at the end the info
// frame (the encoder's delay and padding, which decoders cut off) to be written over the empty
// one at infoFrameOffset(), unless the frames of a low constant bit rate are too small to hold
// it: then LAME wrote no empty one and infoFrame() is empty. Nothing here touches a file.
class Mp3Encoder
{
public:
    // Throws std::runtime_error when LAME cannot be made or refuses the rate or a setting.
    Mp3Encoder(std::uint32_t rateHz, const Mp3Settings &settings);
    ~Mp3Encoder();
    Mp3Encoder(const Mp3Encoder &) = delete;
    Mp3Encoder &operator=(const Mp3Encoder &) = delete;

    // An ID3v2 comment in Latin-1; before start().
    void setComment(const std::string &text);
    // The ID3v2 tag (empty without a comment); once, before the first samples.
    std::vector<unsigned char> start();
    // The frames these samples complete (often none). Throws std::runtime_error.
    const std::vector<unsigned char> &encode(const std::int16_t *samples, std::size_t count);
    // What LAME still holds. Throws std::runtime_error.
    const std::vector<unsigned char> &finish();
    // The final info frame, after finish().
    std::vector<unsigned char> infoFrame() const;
    // Where the info frame goes: just after the ID3v2 tag (bytes).
    std::size_t infoFrameOffset() const { return m_tagBytes; }

private:
    lame_global_flags *m_lame = nullptr; // owned
    std::vector<unsigned char> m_out;
    std::size_t m_tagBytes = 0;
    bool m_commented = false; // a file without a comment gets no tag
};

} // namespace render
