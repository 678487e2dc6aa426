// The keyer: one sign as timed tones, with or without hints in the editor.

#include "keying/SymvolTable.h"
#include "platform/Services.h"
#include "platform/StrToInt.h"
#include "settings/Unit2.h"
#include "sound/EdgeShaper.h"
#include "sound/Rhythm.h"
#include "ui/Unit1.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSlider>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <string>

std::int32_t DotTime = 0;

namespace {

// The waveform items of the settings window in their order; they are named after the waveforms,
// which stand in another order in TTSWave.
constexpr std::array<TTSWave, 5> WaveOfItem{tsSine, tsNoise, tsSquare, tsSawtooth, tsTriangle};

// A value for the generator's 16-bit properties: one that doesn't fit takes the nearest end of
// the 16-bit range, and the generator's own limits apply after that.
std::int16_t Fit16(std::int64_t value)
{
    return static_cast<std::int16_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()));
}

// DotTime times a factor in 32-bit arithmetic, wrapping as the 32-bit product does.
std::int32_t TimesDot(std::uint32_t factor)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(DotTime) * factor);
}

void SetWaveform(TToneSynth &synth)
{
    const int item = Form2->RadioGroup1->itemIndex();
    if (item >= 0 && item < int(WaveOfItem.size()))
        synth.SetWaveform(WaveOfItem[std::size_t(item)]);
}

void SetVolume(TToneSynth &synth, const QSlider &trackBar)
{
    const std::int16_t position = Fit16(trackBar.value());
    synth.SetRightVolume(position);
    synth.SetLeftVolume(position);
}

// The dash length for the ratio text, in dot lengths; 0 when the text is none of the four.
std::uint32_t DashFactor(const QString &ratio)
{
    static const std::array<QString, 4> Ratios{QStringLiteral("3/1"), QStringLiteral("4/1"),
                                               QStringLiteral("5/1"), QStringLiteral("6/1")};
    for (std::size_t i = 0; i < Ratios.size(); ++i) {
        if (ratio == Ratios[i])
            return std::uint32_t(i + 3);
    }
    return 0;
}

// Hands the edge of the rhythm in force to the shaping player in front of the sound player and
// returns how much longer than its element a tone is played for it, ms; 0 where there is no
// shaping player.
std::int32_t ToneExtra(const TForm1 &form)
{
    auto *edges = dynamic_cast<sound::EdgeShaper *>(platform::services().sound);
    if (edges == nullptr)
        return 0;
    const double edge = form.FRhythm.plain() ? 0 : sound::gapsFor(DotTime, 1, form.FRhythm).edgeMs;
    edges->setEdgeMs(edge);
    return sound::toneExtraMs(edge);
}

// The elements of a sign in the plain rhythm: each followed by a dot-length gap, then the
// message step and three dots more.
void PlayPlain(TForm1 &form, const char *kod)
{
    platform::Services &services = platform::services();
    for (const char *element = kod; *element; ++element) {
        if (*element == '.')
            form.play_tochki();
        else
            form.play_tire();
        services.clock->sleep(DotTime);
    }
    services.pump->processEvents();
    services.clock->sleep(TimesDot(3));
}

// The same in the rhythm of the options: the gaps of its spacing, each shortened by the edge
// that the tone before it sounds longer.
void PlayInRhythm(TForm1 &form, const char *kod)
{
    platform::Services &services = platform::services();
    sound::Gaps gaps;
    for (const char *element = kod; *element; ++element) {
        if (*element == '.')
            form.play_tochki();
        else
            form.play_tire();
        gaps = sound::gapsFor(DotTime, DashDots(), form.FRhythm);
        services.clock->sleepFor(gaps.elementMs - form.FToneExtra);
    }
    services.pump->processEvents();
    services.clock->sleepFor(gaps.signMs - gaps.elementMs);
}

// The elements of a sign and its closing gap, with the message step before the last part of
// that gap; then the keys pressed while it sounded.
void PlayKod(TForm1 &form, const char *kod)
{
    // One stream through the band conditions from the sign's start to the end of the keys typed
    // meanwhile.
    const sound::ScopedBand band(platform::services().sound, form.FBand, form.BandSignalNow(),
                                 std::uint64_t(platform::services().clock->timeOfDayMs()));
    ++form.FSounding;
    try {
        if (form.FRhythm.plain())
            PlayPlain(form, kod);
        else
            PlayInRhythm(form, kod);
    } catch (...) {
        --form.FSounding;
        form.FTypedAhead.clear();
        throw;
    }
    --form.FSounding;
    form.PlayTypedAhead();
}

void AddLine(std::string &text, const std::string &line)
{
    text += line;
    text += "\r\n";
}

} // namespace

sound::BandSignal TForm1::BandSignalNow() const
{
    sound::BandSignal signal;
    if (!FBand.on)
        return signal;
    signal.rateHz = ToneSynth1->Quality() == tsHiQ ? 96000 : 44100;
    // The tone the generator sounds for the field: its value in the generator's 16 bits, then
    // within the generator's range.
    signal.toneHz =
        std::clamp(Fit16(platform::strToInt(Form2->Edit1->text())), TSMinFrequency, TSMaxFrequency);
    // The players put our tone through the conditions at full scale and apply the volume to
    // what comes out: the volume changes the noise with the tone.
    signal.amplitude = 1;
    signal.dotMs = DotNow();
    return signal;
}

std::int32_t TForm1::DotNow() const
{
    return FDotOverride > 0 ? FDotOverride : platform::strToInt(Form2->Edit2->text());
}

// In the plain rhythm a dot and the three of the message step; otherwise the rhythm's sign gap.
double TForm1::ClosingGapMs() const
{
    return FRhythm.plain() ? 4.0 * double(DotTime)
                           : sound::gapsFor(DotTime, DashDots(), FRhythm).signMs;
}

double DashDots()
{
    return sound::dashDotsOfRatio(Form2->ComboBox1->currentText().toStdString()).value_or(3);
}

void TForm1::play_tochki()
{
    TToneSynth &synth = *ToneSynth1;
    SetWaveform(synth);
    synth.SetFrequency(Fit16(platform::strToInt(Form2->Edit1->text())));
    DotTime = DotNow();
    FToneExtra = ToneExtra(*this);
    synth.SetDuration(Fit16(std::int64_t(DotTime) + FToneExtra));
    SetVolume(synth, *TrackBar1);
    synth.Play();
}

void TForm1::play_tire()
{
    TToneSynth &synth = *ToneSynth1;
    SetWaveform(synth);
    synth.SetFrequency(Fit16(platform::strToInt(Form2->Edit1->text())));
    DotTime = DotNow();
    FToneExtra = ToneExtra(*this);
    SetVolume(synth, *TrackBar1);
    if (const std::uint32_t factor = DashFactor(Form2->ComboBox1->currentText()))
        synth.SetDuration(Fit16(std::int64_t(TimesDot(factor)) + FToneExtra));
    synth.Play();
}

void TForm1::PlaySymvol(std::string_view Symvol)
{
    const TSymvolRec *rec = FindSymvol(Symvol);
    if (!rec)
        return;
    // Pressed while a sign sounds: its turn comes after that sign's closing gap.
    if (FSounding > 0) {
        FTypedAhead.emplace_back(Symvol);
        return;
    }
    PlaySymvolNow(*rec);
}

void TForm1::PlayTypedAhead()
{
    while (!FTypedAhead.empty()) {
        const std::string symvol = std::move(FTypedAhead.front());
        FTypedAhead.pop_front();
        if (const TSymvolRec *rec = FindSymvol(symvol))
            PlaySymvolNow(*rec);
    }
}

void TForm1::PlaySymvolNow(const TSymvolRec &Rec)
{
    const TSymvolRec *rec = &Rec;
    // The learner's copy in the editor is not replaced by hints until it has been checked.
    if (FCopyCheck->keepsCopy())
        return PlayKod(*this, rec->Kod);
    // The hints replace the editor's text in one step that Ctrl+Z takes back.
    std::string Hints;
    AddLine(Hints, " ");
    if (CheckBox1->isChecked()) {
        AddLine(Hints, std::string(37, ' ') + rec->Symvol);
        AddLine(Hints, " ");
    }
    if (CheckBox2->isChecked()) {
        AddLine(Hints, std::string(34, ' ') + "( " + rec->Kod + " )");
        AddLine(Hints, " ");
    }
    if (CheckBox3->isChecked())
        AddLine(Hints, std::string(22, ' ') + rec->Napevka);
    Memo1->replaceUndoably(Hints);
    PlayKod(*this, rec->Kod);
}

void TForm1::PlaySymvol_1(std::string_view Symvol)
{
    if (const TSymvolRec *rec = FindSymvol(Symvol))
        PlayKod(*this, rec->Kod);
}
