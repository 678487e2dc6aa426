#include "render/Mp3Encoder.h"

#include <lame/lame.h>

namespace render {

namespace {

// lame.h: the worst case of encoded bytes for a buffer of samples, and what a flush may give.
std::size_t outputBytesFor(std::size_t samples)
{
    return samples + samples / 4 + 7200;
}

} // namespace

Mp3Encoder::Mp3Encoder(std::uint32_t rateHz, const Mp3Settings &settings) : m_lame(lame_init())
{
    if (!m_lame)
        throw std::runtime_error("the encoder cannot be made");
    const auto refused = [this](const std::string &what) {
        lame_close(m_lame);
        m_lame = nullptr;
        return std::runtime_error(what);
    };
    lame_set_in_samplerate(m_lame, int(rateHz));
    lame_set_out_samplerate(m_lame, int(rateHz));
    lame_set_num_channels(m_lame, 1);
    lame_set_mode(m_lame, MONO);
    // The tags are written here, not mixed into LAME's first frames.
    lame_set_write_id3tag_automatic(m_lame, 0);
    lame_set_bWriteVbrTag(m_lame, 1);
    lame_set_quality(m_lame, settings.algorithmQuality);
    if (settings.bitrateKbps) {
        lame_set_VBR(m_lame, vbr_off);
        lame_set_brate(m_lame, *settings.bitrateKbps);
    } else {
        lame_set_VBR(m_lame, vbr_default);
    }
    id3tag_init(m_lame);
    id3tag_add_v2(m_lame);
    id3tag_v2_only(m_lame);
    if (lame_init_params(m_lame) < 0)
        throw refused("the encoder refuses " + std::to_string(rateHz) + " samples per second" +
                      (settings.bitrateKbps
                           ? " at " + std::to_string(*settings.bitrateKbps) + " kbit/s"
                           : std::string()));
    // LAME takes the nearest rate of its own; a file must have the one asked for.
    if (settings.bitrateKbps && lame_get_brate(m_lame) != *settings.bitrateKbps)
        throw refused(std::to_string(*settings.bitrateKbps) + " kbit/s is not a bit rate at " +
                      std::to_string(rateHz) + " samples per second");
}

Mp3Encoder::~Mp3Encoder()
{
    if (m_lame)
        lame_close(m_lame);
}

void Mp3Encoder::setComment(const std::string &text)
{
    id3tag_set_comment(m_lame, text.c_str());
    // The tag names the program that made the file, not its encoder.
    id3tag_set_fieldvalue(m_lame, "TSSE=Tikton");
    m_commented = true;
}

std::vector<unsigned char> Mp3Encoder::start()
{
    std::vector<unsigned char> tag(m_commented ? lame_get_id3v2_tag(m_lame, nullptr, 0) : 0);
    if (!tag.empty())
        tag.resize(lame_get_id3v2_tag(m_lame, tag.data(), tag.size()));
    m_tagBytes = tag.size();
    return tag;
}

const std::vector<unsigned char> &Mp3Encoder::encode(const std::int16_t *samples, std::size_t count)
{
    m_out.resize(outputBytesFor(count));
    // Mono: LAME reads the left channel only.
    const int made =
        lame_encode_buffer(m_lame, samples, samples, int(count), m_out.data(), int(m_out.size()));
    if (made < 0)
        throw std::runtime_error("the encoder fails (" + std::to_string(made) + ")");
    m_out.resize(std::size_t(made));
    return m_out;
}

const std::vector<unsigned char> &Mp3Encoder::finish()
{
    m_out.resize(outputBytesFor(0));
    const int made = lame_encode_flush(m_lame, m_out.data(), int(m_out.size()));
    if (made < 0)
        throw std::runtime_error("the encoder fails (" + std::to_string(made) + ")");
    m_out.resize(std::size_t(made));
    return m_out;
}

std::vector<unsigned char> Mp3Encoder::infoFrame() const
{
    std::vector<unsigned char> frame(lame_get_lametag_frame(m_lame, nullptr, 0));
    if (!frame.empty())
        frame.resize(lame_get_lametag_frame(m_lame, frame.data(), frame.size()));
    return frame;
}

} // namespace render
