/*
 * Speaks text through espeak-ng and returns float samples at the rate and level asked for. A
 * Speaker picks the voice for a language and passes the call to the one shared Synthesiser, which
 * keeps the raw samples of each phrase so that a repeat needs no new synthesis. The library
 * delivers its output through a callback, which has to be registered before the first phrase.
 */
#include "speech/Speech.h"

#include "speech/Samples.h"
#include "speech/Synthesiser.h"

#include <espeak-ng/speak_lib.h>

#include <cstring>
#include <memory>
#include <utility>

namespace speech {

namespace {

// Samples in 20 ms buffers.
constexpr int bufferMs = 20;

// The user data is the vector whose address say gave to espeak_Synth; each call appends its block
// to it, scaled so that -32768 becomes -1.
int collect(short *samples, int count, espeak_EVENT *events)
{
    auto *out = static_cast<std::vector<float> *>(events->user_data);
    if (samples != nullptr && count > 0) {
        for (int i = 0; i < count; ++i)
            out->push_back(float(samples[i]) / 32768.0f);
    }
    return 0; // go on
}

std::string missingVoice(const Voice &voice)
{
    const char *which = voice.language == Language::Russian ? "Русский голос" : "Английский голос";
    return std::string(which) + " синтеза речи «" + voice.name +
           "» не установлен (пакет espeak-ng-data)";
}

} // namespace

Voice voiceFor(Language language)
{
    return language == Language::Russian ? Voice{"ru", language} : Voice{"en", language};
}

Synthesiser &Synthesiser::instance()
{
    // Built on first use. If the initialiser throws, the static stays unset and the next call
    // tries again.
    static const std::unique_ptr<Synthesiser> one = [] {
        // Without DONT_EXIT the library ends the process when its data is missing.
        const int rateHz = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, bufferMs, nullptr,
                                             espeakINITIALIZE_DONT_EXIT);
        if (rateHz <= 0)
            throw SpeechError("Синтез речи не запускается: нет данных espeak-ng (пакет "
                              "espeak-ng-data)");
        espeak_SetSynthCallback(collect);
        return std::unique_ptr<Synthesiser>(new Synthesiser(std::uint32_t(rateHz)));
    }();
    return *one;
}

Synthesiser::~Synthesiser()
{
    espeak_Terminate();
}

bool Synthesiser::has(const std::string &voiceName) const
{
    for (const espeak_VOICE *const *voice = espeak_ListVoices(nullptr); *voice != nullptr;
         ++voice) {
        // Pairs of a priority byte and a language name, up to a zero priority.
        for (const char *language = (*voice)->languages; *language != 0;
             language += std::strlen(language + 1) + 2) {
            // The name starts after the priority byte; the step of strlen + 2 passes that byte and
            // the terminator, 4 bytes for "en".
            if (voiceName == language + 1)
                return true;
        }
    }
    return false;
}

std::vector<float> Synthesiser::say(const std::string &text, const Voice &voice,
                                    std::uint32_t rateHz, double rmsLevel)
{
    // Neither rate nor level is in the key: what is kept is the library's own output, and both are
    // applied afresh on each call.
    const auto key = std::make_pair(voice.name, text);
    auto said = m_said.find(key);
    if (said == m_said.end()) {
        if (!has(voice.name) || espeak_SetVoiceByName(voice.name.c_str()) != EE_OK)
            throw SpeechError(missingVoice(voice));
        std::vector<float> samples;
        // The length includes the terminating zero. Output is synchronous, so the local vector is
        // filled by the time this returns.
        const espeak_ERROR error = espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0,
                                                espeakCHARS_UTF8, nullptr, &samples);
        if (error != EE_OK)
            throw SpeechError("Синтез речи не удался: «" + text + "»");
        // The whole store is dropped rather than single phrases; one longer than the limit by
        // itself is still kept afterwards.
        if (m_kept + samples.size() > m_keptLimit) {
            m_said.clear();
            m_kept = 0;
        }
        m_kept += samples.size();
        said = m_said.emplace(key, std::move(samples)).first;
    }
    // Trimming comes before levelling, so that silence at the ends does not pull the RMS down and
    // raise the gain.
    std::vector<float> samples = trimSilence(resample(said->second, m_rateHz, rateHz));
    matchLevel(samples, rmsLevel);
    return samples;
}

struct Speaker::State
{
    // Shared, not owned: the end of a Speaker leaves the synthesiser and its kept phrases in
    // place.
    Synthesiser &synthesiser;
};

Speaker::Speaker() : m_state(new State{Synthesiser::instance()})
{}

Speaker::~Speaker() = default;

bool Speaker::has(Language language) const
{
    return m_state->synthesiser.has(voiceFor(language).name);
}

std::vector<float> Speaker::say(const std::string &text, Language language, std::uint32_t rateHz,
                                double rmsLevel)
{
    return m_state->synthesiser.say(text, voiceFor(language), rateHz, rmsLevel);
}

} // namespace speech
