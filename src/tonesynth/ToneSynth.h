#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// The tone generator component: the parameters of one tone, its RIFF/WAVE image in memory,
// playing it through the platform's player, and the program's output volume.
//
// Four flags decide when the image is built anew:
//   FWaveChanged   a shaping property (frequency, duration, waveform, resolution, quality) was set
//   FEnvelopeStale the image does not carry the current envelope
//   FPlainStale    the image is not the plain, unshaped tone
//   FIdle          no asynchronous or looping play was started since the last stop
// Play builds when FWaveChanged or FPlainStale, PlayADSR when FWaveChanged or FEnvelopeStale.

enum TTSWave : std::uint8_t
{
    tsSine,
    tsSquare,
    tsTriangle,
    tsSawtooth,
    tsNoise
};
enum TTSResolution : std::uint8_t
{
    ts16Bit,
    ts8Bit
};
enum TTSQuality : std::uint8_t
{
    tsHiQ,
    tsLoQ
};

// The frequencies the generator sounds, hertz; one set beyond them is taken at the nearest end.
inline constexpr std::int16_t TSMinFrequency = 20, TSMaxFrequency = 20000;

class TToneSynth
{
public:
    TToneSynth();
    ~TToneSynth();
    TToneSynth(const TToneSynth &) = delete;
    TToneSynth &operator=(const TToneSynth &) = delete;

    // Published properties. The integer ones are 16 bits wide: a wider integer passes its low
    // 16 bits, read as signed.
    std::int16_t Frequency() const { return FFrequency; } // hertz, 20..20000
    void SetFrequency(std::int16_t value);
    std::int16_t Duration() const { return FDuration; } // milliseconds, 10..32767
    void SetDuration(std::int16_t value);
    TTSWave Waveform() const { return FWaveform; }
    void SetWaveform(TTSWave value);
    std::int16_t Attack() const { return FAttack; } // percent of the tone's length
    void SetAttack(std::int16_t value);
    std::int16_t Decay() const { return FDecay; } // percent of the tone's length
    void SetDecay(std::int16_t value);
    std::int16_t Sustain() const { return FSustain; } // percent of full amplitude
    void SetSustain(std::int16_t value);
    std::int16_t Release() const { return FRelease; } // percent of the tone's length
    void SetRelease(std::int16_t value);
    bool Async() const { return FAsync; }
    void SetAsync(bool value) { FAsync = value; }
    bool Loop() const { return FLoop; }
    void SetLoop(bool value) { FLoop = value; }
    TTSResolution Resolution() const { return FResolution; }
    void SetResolution(TTSResolution value);
    TTSQuality Quality() const { return FQuality; }
    void SetQuality(TTSQuality value);
    std::int16_t LeftVolume() const { return FLeftVolume; } // percent, 0..100
    void SetLeftVolume(std::int16_t value);
    std::int16_t RightVolume() const { return FRightVolume; } // percent, 0..100
    void SetRightVolume(std::int16_t value);

    // Published methods.
    void Play();
    void PlayADSR();
    void Stop();
    void PresetVolume();
    bool Prepare();     // true when the image was built
    bool PrepareADSR(); // true when the image was built

    // Host states. There is no form designer here: Designing() is always false.
    bool Designing() const { return false; }
    bool Loading() const { return FLoading; }
    void SetLoading(bool value) { FLoading = value; }

    // Read access for callers and tests.
    bool WaveChanged() const { return FWaveChanged != 0; }
    bool EnvelopeStale() const { return FEnvelopeStale != 0; }
    bool PlainStale() const { return FPlainStale != 0; }
    bool Idle() const { return FIdle != 0; }
    const std::uint8_t *WaveImage() const { return FWaveImage.get(); }
    std::size_t WaveImageSize() const { return FWaveImageSize; } // 44 + D + 4, 0 without image
    std::uint32_t DataSize() const { return FDataSize; }         // D of the current image

    // Shared by all instances.
    static std::int32_t InstanceCount;
    static std::uint32_t SavedVolume;

    // Lets tests make the next allocations of the image fail.
    static void FailAllocationsForTesting(int count);

private:
    std::int16_t CheckRange(std::int16_t Min, std::int16_t Max, std::int16_t Value) const;
    std::int16_t CheckPercent(std::int16_t Value) const { return CheckRange(0, 100, Value); }
    void ApplyVolume();
    std::uint32_t ReadDeviceVolume();
    void PlayWave();
    bool BuildWave(bool WithEnvelope);
    void ApplyEnvelope(std::uint8_t *Data, std::uint32_t Size);

    // 32-bit booleans: -1 for true, tested against zero.
    std::int32_t FWaveChanged = -1;
    std::int32_t FEnvelopeStale = -1;
    std::int32_t FPlainStale = -1;
    std::int32_t FIdle = -1;
    std::unique_ptr<std::uint8_t[]> FWaveImage;
    std::size_t FWaveImageSize = 0;
    std::uint32_t FDataSize = 0;
    std::int16_t FFrequency = 440;
    std::int16_t FDuration = 100;
    TTSWave FWaveform = tsSine;
    std::int16_t FAttack = 10;
    std::int16_t FDecay = 20;
    std::int16_t FSustain = 50;
    std::int16_t FRelease = 30;
    bool FAsync = true;
    bool FLoop = false;
    TTSResolution FResolution = ts16Bit;
    TTSQuality FQuality = tsHiQ;
    std::int16_t FLeftVolume = 100;
    std::int16_t FRightVolume = 100;
    std::uint32_t FDeviceID = 0;
    bool FLoading = false;
};

// The 44-byte RIFF/WAVE header that the component writes ahead of a tone's samples; the
// reference tests build their images with it too.
void MakeWaveHeader(std::uint8_t *header, std::uint16_t channels, std::uint16_t bitsPerSample,
                    std::uint32_t samplesPerSecond, std::uint32_t dataSize);
