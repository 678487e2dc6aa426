#pragma once

// Spoken answers for the audio lessons: a text said by the speech synthesiser (libespeak-ng,
// Debian's espeak-ng) in Russian or English, as mono samples at the rate asked for, at a level
// matched to the tones it goes between.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace speech {

enum class Language
{
    Russian,
    English
};

// The synthesiser or the voice a language needs is not there; what() says so in Russian, for a
// message or the command line ("Русский голос синтеза речи не установлен (пакет espeak-ng-data)").
class SpeechError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// One synthesiser for the process (the library keeps global state): made once, used from one
// thread.
class Speaker
{
public:
    // Throws SpeechError when the library cannot start.
    Speaker();
    ~Speaker();
    Speaker(const Speaker &) = delete;
    Speaker &operator=(const Speaker &) = delete;

    // Whether the language's voice is installed.
    bool has(Language language) const;

    // text (UTF-8: a sign, a word, a call spelled as it is read) said in the language, as
    // samples in -1..1 at rateHz (8000..96000), resampled from the synthesiser's own rate,
    // with silence trimmed at both ends; its RMS level is rmsLevel (the tones' own RMS, e.g.
    // 0.707 × their peak), or less where that would lift its peak above 0.98: the gain is
    // limited rather than the peaks clipped. Throws SpeechError when the voice is missing.
    std::vector<float> say(const std::string &text, Language language, std::uint32_t rateHz,
                           double rmsLevel);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace speech
