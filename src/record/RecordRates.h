#pragma once

#include "record/Record.h"
#include "training/ErrorRates.h"

#include <QString>

#include <functional>
#include <vector>

namespace record {

// The learner's record as the weighted draw's source of error rates.
class RecordRates : public training::ErrorRates
{
public:
    // path gives the record's file as it stands when asked; open gives the record, or nullptr
    // when it can't be had.
    RecordRates(std::function<QString()> path, std::function<Record *()> open)
        : m_path(std::move(path)), m_open(std::move(open))
    {}
    // No record file yet: no copies of any sign (and no file is made for it). Throws when the
    // record can't be had; record::Error from a record that fails to answer.
    training::Tallies recentTallies(int copies) override;

private:
    std::function<QString()> m_path;
    std::function<Record *()> m_open;
};

// The record's rows, one per sign as written, gathered on the signs they sound: a Latin
// letter's copies count for its Cyrillic twin. Rows of no sign of the table are left out.
training::Tallies talliesOf(const std::vector<SignErrorRate> &rates);

} // namespace record
