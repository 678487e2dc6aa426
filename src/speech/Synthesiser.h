#pragma once

// The process's one libespeak-ng, behind Speaker: voices by their synthesiser names, so that a
// voice that is not installed can be asked for by name.

#include "speech/Speech.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace speech {

struct Voice
{
    std::string name; // as libespeak-ng knows it: "ru", "en"
    Language language;
};

Voice voiceFor(Language language);

class Synthesiser
{
public:
    // The one for the process, started at the first call; throws SpeechError when the library
    // cannot start (no data).
    static Synthesiser &instance();

    ~Synthesiser();
    Synthesiser(const Synthesiser &) = delete;
    Synthesiser &operator=(const Synthesiser &) = delete;

    std::uint32_t rateHz() const { return m_rateHz; }
    bool has(const std::string &voiceName) const;
    // As Speaker::say, in the voice named; throws SpeechError naming it when it is missing.
    std::vector<float> say(const std::string &text, const Voice &voice, std::uint32_t rateHz,
                           double rmsLevel);

    // The texts said are kept up to this many samples in all (16 MB, three minutes of speech):
    // past it, what is kept is let go before the next text goes in, so that a lesson of a
    // thousand calls does not hold them all (a quarter of a gigabyte).
    static constexpr std::size_t defaultKeptSamples = 4u << 20;
    void setKeptSamples(std::size_t samples) { m_keptLimit = samples; }
    std::size_t keptSamples() const { return m_kept; }

private:
    explicit Synthesiser(std::uint32_t rateHz) : m_rateHz(rateHz) {}

    std::uint32_t m_rateHz = 0; // the synthesiser's own rate
    // What each voice said for each text, at the synthesiser's rate. The library carries its
    // pitch flutter and waveform phase from one text to the next and offers no way to reset
    // them, so a text said again would come out a little different: it is said once.
    std::map<std::pair<std::string, std::string>, std::vector<float>> m_said;
    std::size_t m_kept = 0; // samples in m_said
    std::size_t m_keptLimit = defaultKeptSamples;
};

} // namespace speech
