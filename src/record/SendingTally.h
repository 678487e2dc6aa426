#pragma once

// Each sign's sending figures over sessions: how often it was keyed, how often decoded right,
// and the spread of its timing (the measure SendingSignSummary describes).

#include "record/Record.h"

#include <QString>

#include <map>
#include <vector>

namespace record {

// Takes in the places of sending sessions, a session at a time, and sums them up by sign.
class SendingSignTally
{
public:
    // One session's places. wpmKeyed: its keyed speed, the measure of a session with no dot
    // decoded right.
    void add(const std::vector<SendingPlace> &places, double wpmKeyed);
    // Every sign of the targets, most often keyed first; signs keyed as often in the order of
    // their texts.
    std::vector<SendingSignSummary> summaries() const;

private:
    struct Sums
    {
        int keyed = 0;
        int right = 0;
        int timed = 0;
        double deviationDots = 0; // the sum of the timed elements' deviations, in dots
    };
    std::map<QString, Sums> m_bySign; // by sign as heard
};

} // namespace record
