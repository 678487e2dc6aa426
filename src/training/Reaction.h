#pragma once

// "Узнавание": the instant-recognition drill. One item at a time (a sign, or a short word or
// call) sounds once; the learner presses its key. The reaction is the time from the end of the
// item's last element to the answer's first key. A sign is decided by the first key; a word or
// call collects the signs typed (blanks are passed over, Backspace takes the last sign back) and
// Enter ends it (with nothing typed, nothing), the reaction still measured to its first sign. No
// first key within the limit is a miss, and so is a first key later than it; the next item comes at
// once after an answer, and a short pause after a miss with no key: a key in that pause is the
// learner's late answer to the missed item, not an early one to the next, and answers nothing. A
// round is ReactionSettings::items items.
//
// A key before the item's end (the learner knew it from its first elements) is taken as the
// answer, right or wrong, at reaction 0 and marked early: the learner pressed it and expects it
// to count, and the drill is about knowing a sign at once. An autorepeated key, or a press of a
// key still held, is no answer: a key held over from the last item must not answer the next.
//
// Plain C++ on the caller's clock: it says when an item has sounded, when keys went down and
// up, and asks after misses with tick(). Items and keys are Windows-1251 text.

#include "sound/Draws.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace training {

struct ReactionSettings
{
    int items = 50;                // items in a round
    double limitMs = 2000;         // a first key later than this after the item's end is a miss
    double pauseAfterMissMs = 600; // from the limit of an item missed with no key to the next
};

// An item the round may draw, and how often against the others.
struct ReactionCandidate
{
    std::string item;
    double weight = 1; // 0 or less: never drawn
};

// One item of a round as it was answered.
struct ReactionAnswer
{
    std::string sent;
    std::string pressed; // the key (a sign) or the keys typed (a word or call); empty for a miss
    bool right = false;
    bool missed = false;
    bool early = false;    // the first key came before the item's end
    double reactionMs = 0; // to the first key, 0 when early; the limit for a miss
};

// Per item sent, over a round's answers.
struct ReactionItemSummary
{
    std::string item;
    int count = 0;
    int right = 0;
    double meanMs = 0; // of the right answers' reactions; 0 with none
    double medianMs = 0;
    bool underSecond = false; // right at least once, and their mean under 1000 ms
};

struct ReactionSummary
{
    int count = 0;
    int right = 0;
    double meanMs = 0; // of the right answers' reactions; 0 with none
    double medianMs = 0;
    // Slowest first: the items never answered right, then by mean, the longest first.
    std::vector<ReactionItemSummary> items;
};

ReactionSummary summarise(const std::vector<ReactionAnswer> &answers);
// The median of the values (the mean of the middle two for an even count); 0 with none.
double medianOf(std::vector<double> values);

// Whether a key's text is Enter, and Backspace, as the window hands them.
inline bool isEnterKey(std::string_view text)
{
    return text == "\r" || text == "\n";
}
inline bool isBackspaceKey(std::string_view text)
{
    return text == "\b";
}

class Reaction
{
public:
    // The pool's items of no weight are left out; with none left the round has no items.
    Reaction(const ReactionSettings &settings, std::vector<ReactionCandidate> pool,
             std::uint64_t seed);

    bool finished() const { return int(m_answers.size()) >= m_items; }
    // The item to sound now; empty once finished.
    const std::string &item() const { return m_item; }
    // The place of the item now in the round, 0 first.
    int index() const { return int(m_answers.size()); }
    // Items in the round: the settings' count, 0 with an empty pool.
    int items() const { return m_items; }

    // The item now has sounded, its last element ending at endMs. An answer already given to it
    // (keys while it sounded) is decided now. Returns whether the item was decided.
    bool sounded(double endMs);
    // A key went down at atMs with the text it types. Returns whether it decided the item now
    // (an answer taken before the item has sounded is decided by sounded()).
    bool keyDown(std::string_view text, double atMs, bool autoRepeat);
    void keyUp(std::string_view text);
    // No first key by endMs + limit: the item is missed. Returns whether it was.
    bool tick(double nowMs);

    // The item has sounded and waits for its answer.
    bool waiting() const { return m_endMs.has_value() && !finished(); }
    // The keys typed so far for a word or call.
    const std::string &typed() const { return m_typed; }
    // When the item now is missed without a key; none before it has sounded or once typing.
    std::optional<double> missAtMs() const;
    // When the item now may begin to sound: the end of the pause after a miss; none when it may
    // sound at once.
    std::optional<double> soundAtMs() const { return m_endMs ? std::nullopt : m_pauseUntilMs; }
    // Keys that came in the pause after a miss, over the round.
    int lateKeys() const { return m_lateKeys; }

    const std::vector<ReactionAnswer> &answers() const { return m_answers; }
    const ReactionSettings &settings() const { return m_settings; }

private:
    bool oneSign() const { return m_item.size() == 1; }
    bool decide();
    void miss();
    void draw();

    ReactionSettings m_settings;
    std::vector<ReactionCandidate> m_pool;
    sound::Draws m_draws;
    int m_items = 0;
    std::vector<ReactionAnswer> m_answers;
    std::string m_item;
    std::optional<double> m_endMs;        // when the item now ended; none before sounded()
    std::optional<double> m_firstKeyMs;   // the answer's first key
    std::string m_typed;                  // the keys of the answer so far
    bool m_complete = false;              // the answer is given, waiting for sounded()
    std::vector<std::string> m_held;      // keys down now
    std::optional<double> m_pauseUntilMs; // the pause after a miss, before the item now
    int m_lateKeys = 0;
};

} // namespace training
