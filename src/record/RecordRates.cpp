#include "record/RecordRates.h"

#include "keying/SymvolTable.h"
#include "platform/Codec1251.h"
#include "training/SignSet.h"

#include <QFileInfo>

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace record {

training::Tallies talliesOf(const std::vector<SignErrorRate> &rates)
{
    training::Tallies tallies{};
    for (const SignErrorRate &rate : rates) {
        if (rate.sign.size() != 1 || rate.copies <= 0)
            continue;
        char sign = platform::toWindows1251Char(rate.sign.front());
        if (const char twin = LatinSymvol(sign))
            sign = twin;
        const std::optional<std::size_t> index = training::tableIndex(sign);
        if (!index || (sign == '?' && rate.sign.front() != QLatin1Char('?')))
            continue;
        training::Tally &tally = tallies[*index];
        tally.copies += std::uint32_t(rate.copies);
        tally.errors += std::uint32_t(std::clamp(rate.errors, 0, rate.copies));
    }
    return tallies;
}

training::Tallies RecordRates::recentTallies(int copies)
{
    if (!QFileInfo::exists(m_path()))
        return training::Tallies{};
    Record *record = m_open ? m_open() : nullptr;
    if (record == nullptr)
        throw std::runtime_error("no record");
    // A large record that does not keep the tallies yet (its upgrade waits for another program,
    // the start-up check upgrading it, say) would be counted over all its places: the draw goes
    // unweighted this once rather than keep the window waiting.
    if ((record->version() != Record::SchemaVersion || record->newer()) &&
        record->lastSessionId() > ReadAtOnceSessions)
        throw std::runtime_error("the record keeps no tallies yet");
    return talliesOf(record->signErrorRates(copies));
}

} // namespace record
