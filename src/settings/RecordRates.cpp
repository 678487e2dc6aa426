/*
 * Gives the weighted draw its tallies from the learner's record: recentTallies finds and opens the
 * record, and TalliesOf folds its rows onto the sign table.
 */
#include "settings/RecordRates.h"

#include "keying/SymvolTable.h"
#include "platform/Codec1251.h"
#include "training/SignSet.h"

#include <QFileInfo>

#include <algorithm>
#include <optional>
#include <stdexcept>

training::Tallies TalliesOf(const std::vector<record::SignErrorRate> &Rates)
{
    training::Tallies Tallies{};
    for (const record::SignErrorRate &Rate : Rates) {
        if (Rate.sign.size() != 1 || Rate.copies <= 0)
            continue;
        char Sign = platform::toWindows1251Char(Rate.sign.front());
        if (const char Twin = LatinSymvol(Sign))
            Sign = Twin;
        const std::optional<std::size_t> Index = training::tableIndex(Sign);
        // The codec gives '?' for a character it can't encode, so a '?' counts only where the row
        // itself holds one.
        if (!Index || (Sign == '?' && Rate.sign.front() != QLatin1Char('?')))
            continue;
        training::Tally &Tally = Tallies[*Index];
        Tally.copies += std::uint32_t(Rate.copies);
        // Errors stay within 0 to copies: a row of 5 copies and 7 errors adds 5 and 5.
        Tally.errors += std::uint32_t(std::clamp(Rate.errors, 0, Rate.copies));
    }
    return Tallies;
}

training::Tallies TRecordRates::recentTallies(int Copies)
{
    if (!QFileInfo::exists(FPath))
        return training::Tallies{};
    record::Record *Record = FOpen ? FOpen() : nullptr;
    if (Record == nullptr)
        throw std::runtime_error("no record");
    return TalliesOf(Record->signErrorRates(Copies));
}
