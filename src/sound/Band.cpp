#include "sound/Band.h"

#include "keying/SymvolTable.h"

#include <complex>
// after <complex>: the library's complex type is then std::complex
#include <liquid/liquid.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <random>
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

// The receiver's band around the tone: the bandwidth centred on it, its lower edge at least
// LowestEdgeHz, its upper edge at most 0.45 of the sample rate.
std::pair<double, double> bandOf(const BandSettings &settings, const BandSignal &signal)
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

struct BandMixer::Impl
{
    // One other station: its tone, level and speed, and where its keying stands.
    struct Station
    {
        double frequencyHz = 0;
        double amplitude = 0;
        double dotFrames = 0;
        double phase = 0;
        double keyed = 0; // 0 .. 1, slewing towards the key's state
        bool keyDown = false;
        double framesLeft = 0;    // in the present element, gap or silence
        std::string text;         // the message being sent, Windows-1251 signs and blanks
        std::size_t position = 0; // the sign being sent
        std::string code;         // its dots and dashes
        std::size_t element = 0;  // the next element of it
    };

    BandSettings settings;
    BandSignal signal;
    std::mt19937_64 random;
    iirfilt_rrrf filter = nullptr;
    double low = 0, high = 0;
    double tonePower = 0, noisePower = 0;
    double noiseSigma = 0;
    double outputGain = 0;
    double slewPerFrame = 0;
    std::vector<Station> stations;
    // Fading: the phase of the fades and the slowly wandering share of their rate.
    double qsbPhase = 0, qsbWander = 0;
    // Static: frames to the next crash, and the crash sounding now.
    double framesToCrash = 0;
    double crashAmplitude = 0, crashDecay = 0;
    // A second normal draw kept from the last pair.
    double spareNormal = 0;
    bool hasSpare = false;

    double uniform() { return std::uniform_real_distribution<double>(0.0, 1.0)(random); }
    double uniform(double low, double high) { return low + (high - low) * uniform(); }

    // Marsaglia's polar method, written out: the standard library's normal distribution is not
    // the same on every library, and the stream must be.
    double normal()
    {
        if (hasSpare) {
            hasSpare = false;
            return spareNormal;
        }
        double u = 0, v = 0, s = 0;
        do {
            u = 2 * uniform() - 1;
            v = 2 * uniform() - 1;
            s = u * u + v * v;
        } while (s >= 1 || s == 0);
        const double m = std::sqrt(-2 * std::log(s) / s);
        spareNormal = v * m;
        hasSpare = true;
        return u * m;
    }

    double framesOf(double ms) const { return ms * signal.rateHz / 1000.0; }

    void newMessage(Station &station)
    {
        const auto call = [this] {
            std::string c = Prefixes[std::size_t(uniform() * Prefixes.size()) % Prefixes.size()];
            c += char('0' + int(uniform() * 10) % 10);
            const int letters = 1 + int(uniform() * 3) % 3;
            for (int i = 0; i < letters; ++i)
                c += char('A' + int(uniform() * 26) % 26);
            return c;
        };
        const int kind = int(uniform() * 3) % 3;
        if (kind == 0) {
            const std::string c = call();
            station.text = "CQ CQ CQ DE " + c + " " + c + " K";
        } else if (kind == 1) {
            station.text.clear();
            for (int group = 0; group < 5; ++group) {
                for (int i = 0; i < 5; ++i)
                    station.text += char('A' + int(uniform() * 26) % 26);
                station.text += ' ';
            }
        } else {
            station.text = call() + " DE " + call() + " " +
                           Plain[std::size_t(uniform() * Plain.size()) % Plain.size()] + " K";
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
                station.framesLeft += framesOf(uniform(2000, 15000));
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
        station.keyed = station.keyDown ? std::min(1.0, station.keyed + slewPerFrame)
                                        : std::max(0.0, station.keyed - slewPerFrame);
        station.phase += 2 * Pi * station.frequencyHz / signal.rateHz;
        if (station.phase > 2 * Pi)
            station.phase -= 2 * Pi;
        if (station.keyed <= 0)
            return 0;
        const double gain = 0.5 * (1 - std::cos(Pi * station.keyed));
        return station.amplitude * gain * std::sin(station.phase);
    }

    double fadingGain()
    {
        if (settings.qsbDepthDb <= 0 || settings.qsbPerMinute <= 0)
            return 1;
        // The rate wanders within half of itself either way over some twenty seconds.
        qsbWander += (normal() * 0.02 - qsbWander * 1e-4) / 10;
        qsbWander = std::clamp(qsbWander, -0.5, 0.5);
        qsbPhase += 2 * Pi * settings.qsbPerMinute / 60.0 * (1 + qsbWander) / signal.rateHz;
        if (qsbPhase > 2 * Pi)
            qsbPhase -= 2 * Pi;
        const double depth = 0.5 * (1 - std::cos(qsbPhase));
        return std::pow(10.0, -settings.qsbDepthDb * depth / 20);
    }

    double staticSample()
    {
        if (settings.qrnPerMinute <= 0)
            return 0;
        framesToCrash -= 1;
        if (framesToCrash <= 0) {
            // Poisson arrivals; each crash 10 to 30 dB over the noise, dying away in 5 to 50 ms.
            framesToCrash +=
                -std::log(1 - uniform()) * 60.0 / settings.qrnPerMinute * signal.rateHz;
            crashAmplitude = noiseSigma * std::pow(10.0, uniform(10, 30) / 20);
            crashDecay = std::exp(-1 / framesOf(uniform(5, 50)));
        }
        if (crashAmplitude < noiseSigma * 1e-3)
            return 0;
        crashAmplitude *= crashDecay;
        return crashAmplitude * normal();
    }
};

BandMixer::BandMixer(const BandSettings &settings, const BandSignal &signal, std::uint64_t seed)
    : m_impl(std::make_unique<Impl>())
{
    Impl &m = *m_impl;
    m.signal = signal;
    m.settings = withinRanges(settings, signal);
    m.random.seed(seed);
    std::tie(m.low, m.high) = bandOf(m.settings, signal);
    const double rate = signal.rateHz;
    m.filter = iirfilt_rrrf_create_prototype(LIQUID_IIRDES_BUTTER, LIQUID_IIRDES_BANDPASS,
                                             LIQUID_IIRDES_SOS, FilterOrder, float(m.low / rate),
                                             float(std::sqrt(m.low * m.high) / rate), 1, 60);
    const auto response = [&m, rate](double hz) {
        std::complex<float> h;
        iirfilt_rrrf_freqresponse(m.filter, float(hz / rate), &h);
        return double(std::norm(h));
    };
    // White noise of variance s^2 leaves the filter with s^2 (2 / rate) |H(f)|^2 per hertz.
    double inBand = 0;
    const double step = 0.5;
    for (double f = m.low + step / 2; f < m.high; f += step)
        inBand += response(f) * step;
    inBand *= 2 / rate;
    m.tonePower = signal.amplitude * signal.amplitude / 2 * response(signal.toneHz);
    m.noisePower = m.tonePower / std::pow(10.0, m.settings.snrDb / 10);
    m.noiseSigma = inBand > 0 ? std::sqrt(m.noisePower / inBand) : 0;
    const double clean = signal.amplitude * signal.amplitude / 2;
    const double heard = m.tonePower + m.noisePower;
    m.outputGain = heard > 0 ? std::sqrt(0.5 * clean / heard) : 0;
    m.slewPerFrame = 1 / std::max(1.0, m.framesOf(StationEdgeMs / 0.59));
    for (int i = 0; i < m.settings.qrmStations; ++i) {
        Impl::Station station;
        const double offset = m.uniform(100, 800) * (m.uniform() < 0.5 ? -1 : 1);
        double frequency = signal.toneHz + offset;
        // A station that would leave the audible band sits on the other side of our tone.
        if (frequency < LowestHz || frequency > std::min(HighestHz, 0.45 * rate))
            frequency = signal.toneHz - offset;
        station.frequencyHz = std::clamp(frequency, LowestHz, std::min(HighestHz, 0.45 * rate));
        station.amplitude = signal.amplitude * std::pow(10.0, m.uniform(-10, 10) / 20);
        station.dotFrames = m.framesOf(std::max(1.0, signal.dotMs) / m.uniform(0.7, 1.3));
        station.phase = m.uniform(0, 2 * Pi);
        m.newMessage(station);
        station.framesLeft = m.framesOf(m.uniform(0, 8000));
        m.stations.push_back(std::move(station));
    }
    if (m.settings.qrnPerMinute > 0)
        m.framesToCrash = -std::log(1 - m.uniform()) * 60.0 / m.settings.qrnPerMinute * rate;
}

BandMixer::~BandMixer()
{
    if (m_impl->filter != nullptr)
        iirfilt_rrrf_destroy(m_impl->filter);
}

void BandMixer::process(float *samples, std::size_t count)
{
    Impl &m = *m_impl;
    for (std::size_t k = 0; k < count; ++k) {
        double x = double(samples[k]) * m.fadingGain();
        for (Impl::Station &station : m.stations)
            x += m.stationSample(station);
        x += m.noiseSigma * m.normal();
        x += m.staticSample();
        float y = 0;
        iirfilt_rrrf_execute(m.filter, float(x), &y);
        const double out = double(y) * m.outputGain;
        samples[k] = std::isfinite(out) ? float(std::clamp(out, -1.0, 1.0)) : 0.0f;
    }
}

const BandSettings &BandMixer::settings() const
{
    return m_impl->settings;
}

double BandMixer::tonePower() const
{
    return m_impl->tonePower;
}

double BandMixer::noisePower() const
{
    return m_impl->noisePower;
}

double BandMixer::bandLowHz() const
{
    return m_impl->low;
}

double BandMixer::bandHighHz() const
{
    return m_impl->high;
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
