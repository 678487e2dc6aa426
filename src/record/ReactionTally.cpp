/*
 * Turns rounds already in memory into reaction figures per sign and per week, without touching the
 * database. Each tally walks the rounds and their items and groups them by asHeard(item.sent), so
 * that spellings heard as one sign share an entry; times are averaged over right answers only.
 * Ordered maps hold the groups, which gives the results their text order. The functions share no
 * state, and recentReactionMeans relies on the caller passing the rounds oldest first.
 */
#include "record/ReactionTally.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <utility>

namespace record {

namespace {

double meanOf(const std::vector<double> &values)
{
    return values.empty()
               ? 0.0
               : std::accumulate(values.begin(), values.end(), 0.0) / double(values.size());
}

} // namespace

QDate weekMonday(const QDateTime &time)
{
    const QDate day = time.toUTC().date();
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so a Monday moves by 0 days and a Sunday
    // by -6.
    return day.addDays(1 - day.dayOfWeek());
}

double medianOf(std::vector<double> values)
{
    if (values.empty())
        return 0;
    const std::size_t middle = values.size() / 2;
    // Only a partition, not a full sort: nothing before middle is greater than values[middle], so
    // the lower middle value is the maximum of that front part. For {40, 10, 30, 20} upper is 30,
    // lower is 20 and the median 25.
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(middle), values.end());
    const double upper = values[middle];
    if (values.size() % 2 == 1)
        return upper;
    const double lower = *std::max_element(values.begin(), values.begin() + std::ptrdiff_t(middle));
    return (lower + upper) / 2;
}

std::vector<ReactionSignSummary> reactionSignSummaries(const std::vector<ReactionRound> &rounds)
{
    struct Tally
    {
        int times = 0;
        std::vector<double> rightMs;
    };
    std::map<QString, Tally> bySign;
    for (const ReactionRound &round : rounds)
        for (const ReactionItem &item : round.items) {
            Tally &tally = bySign[asHeard(item.sent)];
            // Wrong answers count here too; rightMs gets the right ones only.
            ++tally.times;
            if (item.correct)
                tally.rightMs.push_back(item.reactionMs);
        }
    std::vector<ReactionSignSummary> result;
    result.reserve(bySign.size());
    // The braces evaluate left to right, so the size and the mean are read before the move gives
    // the vector away; medianOf must stay last.
    for (auto &[sign, tally] : bySign)
        result.push_back({sign, tally.times, int(tally.rightMs.size()), meanOf(tally.rightMs),
                          medianOf(std::move(tally.rightMs))});
    // The map gave them in the order of the texts, which stays among signs sounded alike.
    std::stable_sort(result.begin(), result.end(),
                     [](const ReactionSignSummary &a, const ReactionSignSummary &b) {
                         return a.times > b.times;
                     });
    return result;
}

std::vector<ReactionWeek> reactionWeeks(const std::vector<ReactionRound> &rounds)
{
    // Sums and counts by sign and week; the empty sign, all signs together, sorts first.
    std::map<std::pair<QString, QDate>, std::pair<double, int>> weeks;
    for (const ReactionRound &round : rounds) {
        // The round's start decides the week for all its items, even those answered after midnight
        // on Sunday.
        const QDate monday = weekMonday(round.started);
        for (const ReactionItem &item : round.items) {
            if (!item.correct)
                continue;
            for (const QString &sign : {QString(), asHeard(item.sent)}) {
                auto &[sum, count] = weeks[{sign, monday}];
                sum += item.reactionMs;
                ++count;
            }
        }
    }
    std::vector<ReactionWeek> result;
    result.reserve(weeks.size());
    // An entry exists only once an answer was added, so the count divided by is at least 1.
    for (const auto &[key, total] : weeks)
        result.push_back({key.first, key.second, total.second, total.first / total.second});
    return result;
}

std::vector<ReactionMean> recentReactionMeans(const std::vector<ReactionRound> &rounds,
                                              int lastRight)
{
    std::map<QString, std::pair<double, int>> bySign;
    // With a limit of 0 the entries would stay at count 0 and the mean would be 0/0.
    if (lastRight <= 0)
        return {};
    // Newest first: the last round's last item is the newest answer.
    for (auto round = rounds.rbegin(); round != rounds.rend(); ++round)
        for (auto item = round->items.rbegin(); item != round->items.rend(); ++item) {
            if (!item->correct)
                continue;
            auto &[sum, count] = bySign[asHeard(item->sent)];
            // This sign is full, but others may still need older answers, so the walk goes on.
            // With lastRight 2 and right answers of 500, 400 and 300 ms, oldest first, the mean is
            // 350.
            if (count == lastRight)
                continue;
            sum += item->reactionMs;
            ++count;
        }
    std::vector<ReactionMean> result;
    result.reserve(bySign.size());
    for (const auto &[sign, total] : bySign)
        result.push_back({sign, total.second, total.first / total.second});
    return result;
}

} // namespace record
