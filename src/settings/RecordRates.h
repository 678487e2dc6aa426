#pragma once

#include "record/Record.h"
#include "training/ErrorRates.h"

#include <QString>

#include <functional>
#include <vector>

// The learner's record as the weighted draw's source of error rates.
class TRecordRates : public training::ErrorRates
{
public:
    // Path is the record's file; Open gives the record, or nullptr when it can't be had.
    TRecordRates(QString Path, std::function<record::Record *()> Open)
        : FPath(std::move(Path)), FOpen(std::move(Open))
    {}
    // No record file yet: no copies of any sign (and no file is made for it). Throws when the
    // record can't be had; record::Error from a record that fails to answer.
    training::Tallies recentTallies(int Copies) override;

private:
    QString FPath;
    std::function<record::Record *()> FOpen;
};

// The record's rows, one per sign as written, gathered on the signs they sound: a Latin
// letter's copies count for its Cyrillic twin. Rows of no sign of the table are left out.
training::Tallies TalliesOf(const std::vector<record::SignErrorRate> &Rates);
