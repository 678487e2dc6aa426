/*
 * Runs a round of the recognition drill as a state machine on times the caller passes in. The
 * constructor draws the first item; sounded() sets its end, keyDown() gathers the answer, and
 * tick() notices that none came. Whichever completes the item ends in decide() or miss(), which
 * store an answer and draw the next item, clearing the state of the last one. The number of stored
 * answers is also the place in the round, so finished() turns true with the last of them.
 * summarise() then works from the answers alone.
 */
#include "training/Reaction.h"

#include "platform/Codec1251.h"
#include "training/CopyCheck.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <utility>

namespace training {

namespace {

bool sameSignByte(char sent, char pressed)
{
    return sameSign(platform::fromWindows1251Char(sent).unicode(),
                    platform::fromWindows1251Char(pressed).unicode());
}

// A word or call typed counts as it when every sign does and none is missing or extra.
bool sameText(std::string_view sent, std::string_view typed)
{
    // The sizes are compared first because std::equal reads as many characters of typed as sent
    // has.
    return sent.size() == typed.size() &&
           std::equal(sent.begin(), sent.end(), typed.begin(), sameSignByte);
}

// A key that types a sign: one character, no blank or control character.
bool isSignKey(std::string_view text)
{
    // Cyrillic letters in Windows-1251 lie above 0x7F and would be negative in a signed char, so
    // without the cast they would fail the comparison.
    return text.size() == 1 && static_cast<unsigned char>(text.front()) > ' ';
}

double meanOf(const std::vector<double> &values)
{
    return values.empty()
               ? 0
               : std::accumulate(values.begin(), values.end(), 0.0) / double(values.size());
}

} // namespace

// Takes a copy because it sorts. Of 300, 500, 900 it gives 500; with 1100 added, (500 + 900) / 2 =
// 700.
double medianOf(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t half = values.size() / 2;
    return values.size() % 2 == 1 ? values[half] : (values[half - 1] + values[half]) / 2;
}

ReactionSummary summarise(const std::vector<ReactionAnswer> &answers)
{
    ReactionSummary summary;
    std::vector<double> all;
    std::map<std::string, std::pair<ReactionItemSummary, std::vector<double>>> byItem;
    for (const ReactionAnswer &answer : answers) {
        auto &[item, times] = byItem[answer.sent];
        item.item = answer.sent;
        ++item.count;
        ++summary.count;
        // Wrong and missed answers raise only the counts. Their times stay out, so the limit
        // stored for a miss does not shift a mean.
        if (!answer.right)
            continue;
        ++item.right;
        ++summary.right;
        times.push_back(answer.reactionMs);
        all.push_back(answer.reactionMs);
    }
    summary.meanMs = meanOf(all);
    summary.medianMs = medianOf(all);
    for (auto &[text, entry] : byItem) {
        auto &[item, times] = entry;
        item.meanMs = meanOf(times);
        item.medianMs = medianOf(times);
        // Without a right answer the mean is 0, which would pass as under a second.
        item.underSecond = item.right > 0 && item.meanMs < 1000;
        summary.items.push_back(item);
    }
    std::stable_sort(summary.items.begin(), summary.items.end(),
                     [](const ReactionItemSummary &a, const ReactionItemSummary &b) {
                         // Items with no right answer have mean 0 and would sink to the end by
                         // mean alone, so they are compared first. Equal items keep the map's text
                         // order.
                         if ((a.right == 0) != (b.right == 0))
                             return a.right == 0;
                         return a.meanMs > b.meanMs;
                     });
    return summary;
}

Reaction::Reaction(const ReactionSettings &settings, std::vector<ReactionCandidate> pool,
                   std::uint64_t seed)
    : m_settings(settings), m_draws(seed)
{
    for (ReactionCandidate &candidate : pool) {
        if (candidate.weight > 0 && !candidate.item.empty())
            m_pool.push_back(std::move(candidate));
    }
    // Set before finished() is asked, which compares against it. A negative count becomes 0 and
    // the round is over at once.
    m_items = m_pool.empty() ? 0 : std::max(0, settings.items);
    if (!finished())
        draw();
}

// Weighted, and never the item just sounded while another one is left to draw.
void Reaction::draw()
{
    const std::string last = std::exchange(m_item, {});
    const bool another =
        std::any_of(m_pool.begin(), m_pool.end(),
                    [&](const ReactionCandidate &candidate) { return candidate.item != last; });
    const auto drawable = [&](const ReactionCandidate &candidate) {
        return !another || last.empty() || candidate.item != last;
    };
    double total = 0;
    for (const ReactionCandidate &candidate : m_pool)
        total += drawable(candidate) ? candidate.weight : 0;
    // Walks down the weights until the point is used up: with weights 1, 2, 1 and a point of 2.5,
    // the first leaves 1.5 and the second -0.5, so the second is drawn. The item is set before the
    // test, so if rounding leaves a rest at the end, the last drawable item stands.
    double at = m_draws.uniform() * total;
    for (const ReactionCandidate &candidate : m_pool) {
        if (!drawable(candidate))
            continue;
        m_item = candidate.item;
        at -= candidate.weight;
        if (at < 0)
            break;
    }
    // m_held is left alone on purpose of the held-key rule: a key still down from the last item
    // must go on being known as held.
    m_endMs.reset();
    m_firstKeyMs.reset();
    m_typed.clear();
    m_complete = false;
    m_pauseUntilMs.reset();
}

bool Reaction::sounded(double endMs)
{
    if (finished())
        return false;
    m_endMs = endMs;
    return m_complete && decide();
}

bool Reaction::keyDown(std::string_view text, double atMs, bool autoRepeat)
{
    // The key is noted as held before any return below, so a press that is ignored still blocks
    // its own repeats until keyUp().
    const bool held = std::find(m_held.begin(), m_held.end(), text) != m_held.end();
    if (!held)
        m_held.emplace_back(text);
    if (finished() || m_complete || autoRepeat || held)
        return false;
    // Stamped in the pause after a miss, however late it is delivered.
    if (m_pauseUntilMs && atMs < *m_pauseUntilMs) {
        ++m_lateKeys;
        return false;
    }
    // Catches a late key that arrives before tick() has seen the limit pass. With an end at 1000
    // and a limit of 2000, a key at 3000 still answers and one at 3001 is a miss. The key is used
    // up by the miss and does not answer the item drawn next.
    if (m_endMs && !m_firstKeyMs && atMs > *m_endMs + m_settings.limitMs) {
        miss();
        return true;
    }

    if (oneSign()) {
        if (!isSignKey(text))
            return false;
        m_typed = std::string(text);
        m_firstKeyMs = atMs;
        m_complete = true;
    } else if (isEnterKey(text)) {
        // Nothing typed, or all of it taken back: no answer yet.
        if (!m_firstKeyMs || m_typed.empty())
            return false;
        m_complete = true;
    } else if (isBackspaceKey(text)) {
        // m_firstKeyMs stays even when the text becomes empty, so the reaction counts from the
        // first sign typed, not from its correction.
        if (!m_typed.empty())
            m_typed.pop_back();
        return false;
    } else if (isSignKey(text)) {
        if (!m_firstKeyMs)
            m_firstKeyMs = atMs;
        m_typed += text;
        return false;
    } else {
        return false;
    }
    // Before the item's end is known the answer only stays complete, and sounded() decides it.
    return m_endMs && decide();
}

void Reaction::keyUp(std::string_view text)
{
    const auto held = std::find(m_held.begin(), m_held.end(), text);
    if (held != m_held.end())
        m_held.erase(held);
}

std::optional<double> Reaction::missAtMs() const
{
    if (!m_endMs || m_firstKeyMs || finished())
        return std::nullopt;
    return *m_endMs + m_settings.limitMs;
}

bool Reaction::tick(double nowMs)
{
    // Fetched before miss(), which draws the next item and so clears the end time this is worked
    // out from.
    const std::optional<double> due = missAtMs();
    if (!due || nowMs <= *due)
        return false;
    miss();
    // Must follow miss(), since draw() resets the pause. It counts from the limit, not from nowMs:
    // due at 3000 and noticed at 3040, the pause of 600 still ends at 3600.
    if (!finished())
        m_pauseUntilMs = *due + m_settings.pauseAfterMissMs;
    return true;
}

// Needs both the first key's time and the item's end; the callers make sure of them through
// m_complete and m_endMs. A first key at 950 for an end at 1000 is early, and its -50 becomes a
// reaction of 0.
bool Reaction::decide()
{
    ReactionAnswer answer;
    answer.sent = m_item;
    answer.pressed = m_typed;
    answer.right = sameText(m_item, m_typed);
    answer.early = *m_firstKeyMs < *m_endMs;
    answer.reactionMs = std::max(0.0, *m_firstKeyMs - *m_endMs);
    m_answers.push_back(std::move(answer));
    // Asked after the answer is stored, so the last one clears the item instead of drawing
    // another.
    if (finished())
        m_item.clear();
    else
        draw();
    return true;
}

void Reaction::miss()
{
    ReactionAnswer answer;
    answer.sent = m_item;
    answer.missed = true;
    answer.reactionMs = m_settings.limitMs;
    m_answers.push_back(std::move(answer));
    if (finished())
        m_item.clear();
    else
        draw();
}

} // namespace training
