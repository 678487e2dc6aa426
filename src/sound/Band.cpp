#include "sound/Band.h"

#include "sound/Draws.h"

#include "keying/SymvolTable.h"

#include <complex>
// after <complex>: the library's complex type is then std::complex
#include <liquid/liquid.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <numbers>
#include <string>

namespace sound {

namespace {

constexpr double Pi = std::numbers::pi;
// The receiver's band-pass: a Butterworth of this order, so that an octave outside the band
// lies far more than 30 dB down.
constexpr unsigned FilterOrder = 6;
// The lowest and highest tone a station may sit on, and the band's lowest edge.
constexpr double LowestHz = 100, HighestHz = 20000, LowestEdgeHz = 20;
// A station's keying edges rise in this long, ms.
constexpr double StationEdgeMs = 5;

double clampTo(double value, double low, double high, BandAdjustment::Field field,
               std::vector<BandAdjustment> *adjustments)
{
    // A NaN is no value: it is taken as the low end.
    const double taken = std::isnan(value) ? low : std::clamp(value, low, high);
    if (taken != value && adjustments != nullptr)
        adjustments->push_back({field, value, taken});
    return taken;
}

// A station's words: calls and groups in Latin letters, as the air sends them.
constexpr std::array<const char *, 16> Prefixes{"UA", "RA", "RK", "R", "UR", "EW", "UN", "4L",
                                                "DL", "OK", "SP", "G", "F",  "JA", "K",  "W"};
constexpr std::array<const char *, 4> Plain{"TNX FER CALL UR RST 599 599 QTH MOSCOW",
                                            "NAME IS ALEX ALEX HW CPY", "RIG IS 100 W ANT DIPOLE",
                                            "WX IS CLOUDY TEMP 5 C 73 ES GL"};

} // namespace

BandSettings withinRanges(const BandSettings &settings, const BandSignal &signal,
                          std::vector<BandAdjustment> *adjustments)
{
    using Field = BandAdjustment::Field;
    BandSettings s = settings;
    s.snrDb = clampTo(s.snrDb, MinSnrDb, MaxSnrDb, Field::Snr, adjustments);
    const double widest = std::min(MaxBandwidthHz, 0.9 * signal.rateHz - 2 * LowestEdgeHz);
    s.bandwidthHz = clampTo(s.bandwidthHz, MinBandwidthHz, widest, Field::Bandwidth, adjustments);
    s.qsbDepthDb = clampTo(s.qsbDepthDb, 0, MaxQsbDepthDb, Field::QsbDepth, adjustments);
    s.qsbPerMinute = clampTo(s.qsbPerMinute, 0, MaxQsbPerMinute, Field::QsbRate, adjustments);
    s.qrmStations = int(clampTo(s.qrmStations, 0, MaxQrmStations, Field::QrmStations, adjustments));
    s.qrnPerMinute = clampTo(s.qrnPerMinute, 0, MaxQrnPerMinute, Field::QrnRate, adjustments);
    return s;
}

std::pair<double, double> receiverBand(const BandSettings &settings, const BandSignal &signal)
{
    const double top = 0.45 * signal.rateHz;
    double low = std::max(LowestEdgeHz, signal.toneHz - settings.bandwidthHz / 2);
    double high = std::min(top, signal.toneHz + settings.bandwidthHz / 2);
    if (high <= low + 10)
        high = std::min(top, low + settings.bandwidthHz);
    if (high <= low + 10)
        low = std::max(LowestEdgeHz, high - settings.bandwidthHz);
    return {low, high};
}

namespace {

// A cascade of second-order sections (the receiver's band-pass, as the filter library designs
// it), run here so that its state is a few numbers to keep and put back.
class Sections
{
public:
    static constexpr std::size_t Count = FilterOrder; // a band-pass of order n has n sections
    using State = std::array<std::array<double, 2>, Count>;

    Sections(double lowHz, double highHz, double rateHz)
    {
        std::array<float, 3 * 2 * Count> b{}, a{};
        liquid_iirdes(LIQUID_IIRDES_BUTTER, LIQUID_IIRDES_BANDPASS, LIQUID_IIRDES_SOS, FilterOrder,
                      float(lowHz / rateHz), float(std::sqrt(lowHz * highHz) / rateHz), 1, 60,
                      b.data(), a.data());
        for (std::size_t i = 0; i < Count; ++i)
            m_coefficients[i] = {b[3 * i], b[3 * i + 1], b[3 * i + 2], a[3 * i + 1], a[3 * i + 2]};
    }

    double step(double x)
    {
        m_resting = false;
        for (std::size_t i = 0; i < Count; ++i) {
            const auto &[b0, b1, b2, a1, a2] = m_coefficients[i];
            auto &[z1, z2] = m_state[i];
            const double y = b0 * x + z1;
            z1 = b1 * x - a1 * y + z2;
            z2 = b2 * x - a2 * y;
            x = y;
        }
        return x;
    }

    // Nothing left ringing: the state has died away to below anything a sample can tell, and
    // is put to zero, so that silence costs no filtering (nor the slow arithmetic of numbers
    // that small).
    bool quiet()
    {
        if (m_resting)
            return true;
        for (const auto &[z1, z2] : m_state)
            if (std::abs(z1) > 1e-20 || std::abs(z2) > 1e-20)
                return false;
        m_state = {};
        m_resting = true;
        return true;
    }

    const State &state() const { return m_state; }
    void setState(const State &state)
    {
        m_state = state;
        m_resting = false;
    }

    // |H|^2 at hz.
    double power(double hz, double rateHz) const
    {
        const std::complex<double> z = std::polar(1.0, -2 * Pi * hz / rateHz);
        std::complex<double> h = 1;
        for (const auto &[b0, b1, b2, a1, a2] : m_coefficients)
            h *= (b0 + b1 * z + b2 * z * z) / (1.0 + a1 * z + a2 * z * z);
        return std::norm(h);
    }

private:
    std::array<std::array<double, 5>, Count> m_coefficients{};
    State m_state{};
    bool m_resting = false; // the state was put to zero and nothing stepped since
};

} // namespace

// The stream is two sums through two copies of the receiver's band-pass: our signal (faded),
// and the conditions (noise, stations, static). The conditions and the fading are functions of
// the frame alone, made once in the order of the frames and kept for a few seconds; our signal
// may be processed again from an earlier frame (a tone written over the silence written ahead
// of it), so its filter's state is kept every SnapshotFrames frames and put back from there.
struct BandMixer::Impl
{
    // One other station: its tone, level and speed, and where its keying stands.
    struct Station
    {
        double frequencyHz = 0;
        double amplitude = 0;
        double dotFrames = 0;
        // The tone as a turning pointer: sin and cos once, not per sample.
        std::complex<double> pointer = 1, turn = 1;
        std::uint64_t unturned = 0; // frames the pointer is behind
        std::size_t keyed = 0;      // the step of the keying edge, 0 (silent) .. edge.size() - 1
        bool keyDown = false;
        double framesLeft = 0;    // in the present element, gap or silence
        std::string text;         // the message being sent, Windows-1251 signs and blanks
        std::size_t position = 0; // the sign being sent
        std::string code;         // its dots and dashes
        std::size_t element = 0;  // the next element of it
    };
    struct Snapshot
    {
        std::uint64_t frame = 0;
        Sections::State state{};
        double gain = 1;
    };
    static constexpr std::uint64_t SnapshotFrames = 256;

    Impl(const BandSettings &settings, const BandSignal &signal, std::uint64_t seed)
        : settings(settings), signal(signal), draws(seed), fadingDraws(seed ^ 0x9E3779B97F4A7C15u),
          band(receiverBand(settings, signal)),
          signalFilter(band.first, band.second, signal.rateHz), conditionsFilter(signalFilter)
    {
        // At least four seconds, a power of two so that a frame's place is a mask away.
        keptFrames = std::bit_ceil(std::uint64_t(4) * signal.rateHz);
        input.assign(keptFrames, 0.0f);
        conditions.assign(keptFrames, 0.0f);
        fading.assign(keptFrames, 1.0f);
        snapshots.resize(keptFrames / SnapshotFrames + 1);
    }

    BandSettings settings;
    BandSignal signal;
    Draws draws;       // the conditions
    Draws fadingDraws; // the wandering of the fades' rate
    std::pair<double, double> band;
    Sections signalFilter, conditionsFilter;
    double tonePower = 0, noisePower = 0;
    double noiseSigma = 0;
    double outputGain = 0;
    // A station's keying edge, step by step from silent to full (a raised cosine).
    std::vector<double> edge;
    // The automatic gain's level, and how much of the way to its aim it goes in a frame.
    static constexpr double AgcKnee = 0.5;
    double agcGain = 1, agcAttack = 1, agcRelease = 1;
    std::vector<Station> stations;
    // Fading: the phase of the fades and the slowly wandering share of their rate.
    double qsbPhase = 0, qsbWander = 0, qsbGain = 1;
    // Static: frames to the next crash, and the crash sounding now.
    double framesToCrash = 0;
    double crashAmplitude = 0, crashDecay = 0;

    // Rings of the last keptFrames frames: our signal as given, the conditions as they leave
    // the receiver, the fading's gain.
    std::uint64_t keptFrames = 0;
    std::vector<float> input, conditions, fading;
    std::uint64_t made = 0; // frames of conditions and fading made
    std::uint64_t next = 0; // the frame the signal's filter stands at
    std::vector<Snapshot> snapshots;

    double framesOf(double ms) const { return ms * signal.rateHz / 1000.0; }

    void newMessage(Station &station)
    {
        const auto call = [this] {
            std::string c = Prefixes[std::size_t(draws.uniform() * Prefixes.size())];
            c += char('0' + int(draws.uniform() * 10));
            const int letters = 1 + int(draws.uniform() * 3);
            for (int i = 0; i < letters; ++i)
                c += char('A' + int(draws.uniform() * 26));
            return c;
        };
        const int kind = int(draws.uniform() * 3);
        if (kind == 0) {
            const std::string c = call();
            station.text = "CQ CQ CQ DE " + c + " " + c + " K";
        } else if (kind == 1) {
            station.text.clear();
            for (int group = 0; group < 5; ++group) {
                for (int i = 0; i < 5; ++i)
                    station.text += char('A' + int(draws.uniform() * 26));
                station.text += ' ';
            }
        } else {
            station.text = call() + " DE " + call() + " " +
                           Plain[std::size_t(draws.uniform() * Plain.size())] + " K";
        }
        station.position = 0;
        station.code.clear();
        station.element = 0;
    }

    // The station's next element, gap or silence.
    void nextSegment(Station &station)
    {
        if (station.keyDown) {
            // After an element: the gap inside the sign, or after it the sign or word gap.
            station.keyDown = false;
            if (station.element < station.code.size()) {
                station.framesLeft += station.dotFrames;
                return;
            }
            ++station.position;
            const bool word =
                station.position < station.text.size() && station.text[station.position] == ' ';
            station.framesLeft += (word ? 7 : 3) * station.dotFrames;
            station.code.clear();
            station.element = 0;
            return;
        }
        while (station.element >= station.code.size()) {
            while (station.position < station.text.size() && station.text[station.position] == ' ')
                ++station.position;
            if (station.position >= station.text.size()) {
                // The message is over: silence for a while, then another one.
                newMessage(station);
                station.framesLeft += framesOf(draws.uniform(2000, 15000));
                return;
            }
            const char symvol = CharSymvol(station.text[station.position]);
            const TSymvolRec *rec = symvol != 0 ? FindSymvol(std::string(1, symvol)) : nullptr;
            if (rec == nullptr) {
                ++station.position;
                continue;
            }
            station.code = rec->Kod;
            station.element = 0;
        }
        station.keyDown = true;
        station.framesLeft += (station.code[station.element] == '.' ? 1 : 3) * station.dotFrames;
        ++station.element;
    }

    double stationSample(Station &station)
    {
        while (station.framesLeft <= 0)
            nextSegment(station);
        station.framesLeft -= 1;
        if (station.keyDown)
            station.keyed = std::min(station.keyed + 1, edge.size() - 1);
        else if (station.keyed > 0)
            --station.keyed;
        if (station.keyed == 0) {
            // Unheard, the pointer is not turned frame by frame: it is turned the whole way
            // when the station is keyed again.
            ++station.unturned;
            return 0;
        }
        if (station.unturned > 0) {
            station.pointer *= std::polar(1.0, 2 * Pi * station.frequencyHz *
                                                   double(station.unturned) / signal.rateHz);
            station.unturned = 0;
        }
        station.pointer *= station.turn;
        // Rounding would let the pointer's length drift: put it back now and then.
        if (made % 1024 == 0)
            station.pointer /= std::abs(station.pointer);
        return station.amplitude * edge[station.keyed] * station.pointer.imag();
    }

    // The fading's gain, worked out anew every FadeStep frames (a fade takes seconds).
    static constexpr std::uint64_t FadeStep = 16;
    double fadingGain()
    {
        if (settings.qsbDepthDb <= 0 || settings.qsbPerMinute <= 0)
            return 1;
        if (made % FadeStep == 0) {
            // The rate wanders within half of itself either way over some twenty seconds.
            qsbWander += (fadingDraws.normal() * 0.08 - qsbWander * 1.6e-3) / 10;
            qsbWander = std::clamp(qsbWander, -0.5, 0.5);
            qsbPhase +=
                2 * Pi * settings.qsbPerMinute / 60.0 * (1 + qsbWander) * FadeStep / signal.rateHz;
            if (qsbPhase > 2 * Pi)
                qsbPhase -= 2 * Pi;
            const double depth = 0.5 * (1 - std::cos(qsbPhase));
            qsbGain = std::pow(10.0, -settings.qsbDepthDb * depth / 20);
        }
        return qsbGain;
    }

    double staticSample()
    {
        if (settings.qrnPerMinute <= 0)
            return 0;
        framesToCrash -= 1;
        if (framesToCrash <= 0) {
            // Poisson arrivals; each crash 6 to 20 dB over the noise, dying away in 5 to 50 ms.
            framesToCrash +=
                -std::log(1 - draws.uniform()) * 60.0 / settings.qrnPerMinute * signal.rateHz;
            crashAmplitude = noiseSigma * std::pow(10.0, draws.uniform(6, 20) / 20);
            crashDecay = std::exp(-1 / framesOf(draws.uniform(5, 50)));
        }
        if (crashAmplitude < noiseSigma * 1e-3)
            return 0;
        crashAmplitude *= crashDecay;
        return crashAmplitude * draws.normal();
    }

    // Makes the conditions and the fading of every frame up to `frame`.
    void makeUpTo(std::uint64_t frame)
    {
        for (; made <= frame; ++made) {
            double x = noiseSigma * draws.normal();
            for (Station &station : stations)
                x += stationSample(station);
            x += staticSample();
            const std::size_t at = std::size_t(made & (keptFrames - 1));
            conditions[at] = float(conditionsFilter.step(x));
            fading[at] = float(fadingGain());
        }
    }

    // Our signal's filter at `frame`: forward through silence, or back to the latest state kept
    // at or before it and forward again through what was given since. Further back than what is
    // kept the filter starts afresh there.
    void moveTo(std::uint64_t frame)
    {
        if (frame < next) {
            const std::uint64_t oldest = next > keptFrames ? next - keptFrames : 0;
            const std::uint64_t from = frame / SnapshotFrames * SnapshotFrames;
            const Snapshot &kept = snapshots[std::size_t(from / SnapshotFrames % snapshots.size())];
            if (from < oldest || kept.frame != from) {
                signalFilter.setState({});
                agcGain = 1;
                next = frame;
                return;
            }
            signalFilter.setState(kept.state);
            agcGain = kept.gain;
            next = from;
        }
        while (next < frame)
            stepSignal(next < made ? input[std::size_t(next & (keptFrames - 1))] : 0.0f, false);
    }

    // One frame of our signal through its filter at `next`; the frame's output.
    double stepSignal(float x, bool given)
    {
        makeUpTo(next);
        if (next % SnapshotFrames == 0)
            snapshots[std::size_t(next / SnapshotFrames % snapshots.size())] = {
                next, signalFilter.state(), agcGain};
        const std::size_t at = std::size_t(next & (keptFrames - 1));
        if (given)
            input[at] = x;
        const double heard =
            x == 0 && signalFilter.quiet() ? 0.0 : signalFilter.step(double(x) * fading[at]);
        const double y = (heard + conditions[at]) * outputGain;
        ++next;
        return levelled(y);
    }

    // The receiver's automatic gain: where the audio would rise over half of full scale
    // (static crashes, strong stations) the gain falls within a millisecond and comes back over
    // some 80 ms, as a receiver's AGC does; a gain that only moves slowly spreads no power
    // beside the band, as a limiter bending each peak would. What still stands over full scale
    // in the first instants is clipped.
    double levelled(double y)
    {
        const double wanted = std::abs(y) * agcGain > AgcKnee ? AgcKnee / std::abs(y) : 1.0;
        agcGain += (wanted - agcGain) * (wanted < agcGain ? agcAttack : agcRelease);
        return std::clamp(y * agcGain, -1.0, 1.0);
    }
};

BandMixer::BandMixer(const BandSettings &settings, const BandSignal &signal, std::uint64_t seed)
    : m_impl(std::make_unique<Impl>(withinRanges(settings, signal), signal, seed))
{
    Impl &m = *m_impl;
    const double rate = signal.rateHz;
    // White noise of variance s^2 leaves the filter with s^2 (2 / rate) |H(f)|^2 per hertz.
    double inBand = 0;
    const double step = 0.5;
    for (double f = m.band.first + step / 2; f < m.band.second; f += step)
        inBand += m.signalFilter.power(f, rate) * step;
    inBand *= 2 / rate;
    m.tonePower =
        signal.amplitude * signal.amplitude / 2 * m.signalFilter.power(signal.toneHz, rate);
    m.noisePower = m.tonePower / std::pow(10.0, m.settings.snrDb / 10);
    m.noiseSigma = inBand > 0 ? std::sqrt(m.noisePower / inBand) : 0;
    const double clean = signal.amplitude * signal.amplitude / 2;
    const double heard = m.tonePower + m.noisePower;
    m.outputGain = heard > 0 ? std::sqrt(clean / 32 / heard) : 0;
    // The rise from 10 % to 90 % takes StationEdgeMs: the whole raised cosine 1 / 0.59 of it.
    const std::size_t edgeFrames =
        std::size_t(std::max(1.0, std::round(m.framesOf(StationEdgeMs / 0.59))));
    for (std::size_t k = 0; k <= edgeFrames; ++k)
        m.edge.push_back(0.5 * (1 - std::cos(Pi * double(k) / double(edgeFrames))));
    m.agcAttack = 1 - std::exp(-1 / m.framesOf(0.5));
    m.agcRelease = 1 - std::exp(-1 / m.framesOf(80));
    for (int i = 0; i < m.settings.qrmStations; ++i) {
        Impl::Station station;
        const double offset = m.draws.uniform(100, 800) * (m.draws.uniform() < 0.5 ? -1 : 1);
        double frequency = signal.toneHz + offset;
        // A station that would leave the audible band sits on the other side of our tone.
        if (frequency < LowestHz || frequency > std::min(HighestHz, 0.45 * rate))
            frequency = signal.toneHz - offset;
        station.frequencyHz = std::clamp(frequency, LowestHz, std::min(HighestHz, 0.45 * rate));
        station.amplitude = signal.amplitude * std::pow(10.0, m.draws.uniform(-10, 10) / 20);
        station.dotFrames = m.framesOf(std::max(1.0, signal.dotMs) / m.draws.uniform(0.7, 1.3));
        station.pointer = std::polar(1.0, m.draws.uniform(0, 2 * Pi));
        station.turn = std::polar(1.0, 2 * Pi * station.frequencyHz / rate);
        m.newMessage(station);
        station.framesLeft = m.framesOf(m.draws.uniform(0, 8000));
        m.stations.push_back(std::move(station));
    }
    if (m.settings.qrnPerMinute > 0)
        m.framesToCrash = -std::log(1 - m.draws.uniform()) * 60.0 / m.settings.qrnPerMinute * rate;
}

BandMixer::~BandMixer() = default;

void BandMixer::process(float *samples, std::size_t count, std::uint64_t firstFrame)
{
    Impl &m = *m_impl;
    m.moveTo(firstFrame);
    for (std::size_t k = 0; k < count; ++k) {
        const double out = m.stepSignal(samples[k], true);
        samples[k] = std::isfinite(out) ? float(out) : 0.0f;
    }
}

const BandSettings &BandMixer::settings() const
{
    return m_impl->settings;
}

double BandMixer::bandLowHz() const
{
    return m_impl->band.first;
}

double BandMixer::bandHighHz() const
{
    return m_impl->band.second;
}

std::vector<double> BandMixer::stationFrequencies() const
{
    std::vector<double> frequencies;
    for (const Impl::Station &station : m_impl->stations)
        frequencies.push_back(station.frequencyHz);
    return frequencies;
}

ScopedBand::ScopedBand(platform::SoundPlayer *player, const BandSettings &settings,
                       const BandSignal &signal, std::uint64_t seed)
{
    if (player == nullptr || !settings.on || s_installed)
        return;
    player->setProcessor(std::make_shared<BandMixer>(settings, signal, seed));
    m_player = player;
    s_installed = true;
}

ScopedBand::~ScopedBand()
{
    if (m_player == nullptr)
        return;
    m_player->setProcessor(nullptr);
    s_installed = false;
}

} // namespace sound
