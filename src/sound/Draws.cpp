#include "sound/Draws.h"

#include <array>
#include <cmath>

namespace sound {

namespace {

// The ziggurat of 128 layers of equal area V under exp(-x^2 / 2), the lowest one with the tail
// beyond R (Marsaglia and Tsang's constants, in Doornik's arrangement): layer i spans x up to
// edge[i], and of its width the share below edge[i + 1] lies wholly under the curve.
constexpr int Layers = 128;
constexpr double TailStart = 3.442619855899;
constexpr double LayerArea = 9.91256303526217e-3;

struct Ziggurat
{
    std::array<double, Layers + 1> edge{};
    std::array<double, Layers> inside{};

    Ziggurat()
    {
        double f = std::exp(-0.5 * TailStart * TailStart);
        edge[0] = LayerArea / f; // the lowest layer with its tail, as a box of the same area
        edge[1] = TailStart;
        edge[Layers] = 0;
        for (int i = 2; i < Layers; ++i) {
            edge[i] = std::sqrt(-2 * std::log(LayerArea / edge[i - 1] + f));
            f = std::exp(-0.5 * edge[i] * edge[i]);
        }
        for (int i = 0; i < Layers; ++i)
            inside[i] = edge[i + 1] / edge[i];
    }
};

const Ziggurat &ziggurat()
{
    static const Ziggurat table;
    return table;
}

} // namespace

double Draws::normal()
{
    const Ziggurat &z = ziggurat();
    for (;;) {
        // One number gives both: the top 53 bits the place across the layer, the lowest 7 the
        // layer.
        const std::uint64_t bits = m_engine();
        const double u = 2 * (double(bits >> 11) * 0x1.0p-53) - 1;
        const int i = int(bits & (Layers - 1));
        if (std::abs(u) < z.inside[i])
            return u * z.edge[i];
        if (i == 0)
            return tail(u < 0);
        // In the wedge between the layer's box and the curve: under the curve or drawn again.
        const double x = u * z.edge[i];
        const double f0 = std::exp(-0.5 * (z.edge[i] * z.edge[i] - x * x));
        const double f1 = std::exp(-0.5 * (z.edge[i + 1] * z.edge[i + 1] - x * x));
        if (f1 + uniform() * (f0 - f1) < 1.0)
            return x;
    }
}

// Beyond TailStart, by Marsaglia's method for the normal tail.
double Draws::tail(bool negative)
{
    double x = 0, y = 0;
    do {
        x = std::log(1 - uniform()) / TailStart;
        y = std::log(1 - uniform());
    } while (-2 * y < x * x);
    return negative ? x - TailStart : TailStart - x;
}

} // namespace sound
