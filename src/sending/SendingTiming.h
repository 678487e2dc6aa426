#pragma once

// The timing of a sending session against the ideal for the set speed: the elements and gaps
// the learner keyed (mean and spread of each kind), the dash-to-dot ratio, and the signs keyed
// least like their ideal, with both timelines for a picture. The ideal is the international
// rhythm at the set dot: a dot, a dash of the settings' dots, a dot between elements, 3 between
// signs and 7 between words. Plain C++.

#include "sending/Decoder.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace sending {

enum class TimingPart
{
    Dot,
    Dash,
    ElementGap, // inside a sign
    SignGap,    // between the signs of a word
    WordGap     // between words, pauses left out (PauseDots)
};
inline constexpr std::size_t TimingPartCount = 5;

struct PartTiming
{
    double idealMs = 0;
    int count = 0;       // how many were keyed
    double meanMs = 0;   // 0 when none
    double spreadMs = 0; // their standard deviation; 0 for fewer than two
};

// A key-down stretch, from the sign's first key down.
struct Stretch
{
    double startMs = 0;
    double lengthMs = 0;

    bool operator==(const Stretch &) const = default;
};

struct SignTiming
{
    std::size_t index = 0; // of the sign among the decoded items
    std::string text;      // DecodedSign::text(): the sign, or an unknown code
    std::string code;
    // The mean difference between keyed and ideal over the sign's elements and the gaps inside
    // it, in the set speed's dots.
    double errorDots = 0;
    std::vector<Stretch> keyed; // the elements as keyed
    std::vector<Stretch> ideal; // the elements of its code at the set speed
};

struct SendingTiming
{
    double dotMs = 0;        // the set speed's dot, the unit of the ideal
    double dashDotRatio = 0; // the mean dash keyed over the mean dot keyed; 0 without both
    std::array<PartTiming, TimingPartCount> parts{};
    std::vector<SignTiming> worst; // the signs most off their ideal, the worst first

    const PartTiming &part(TimingPart which) const { return parts[std::size_t(which)]; }
};

// Signs keyed closer than this to their ideal (in dots) are not among the worst: a paddle's
// elements are exact, and its signs are nothing to show.
inline constexpr double NoticeableErrorDots = 0.05;

// The timing of what was read at a set dot of setDotMs and a dash of dashDots dots; of the
// signs at least NoticeableErrorDots off, the worstCount worst (of equal errors the first).
SendingTiming timingOf(const std::vector<Decoded> &decoded, double setDotMs, double dashDots,
                       std::size_t worstCount = 3);

} // namespace sending
