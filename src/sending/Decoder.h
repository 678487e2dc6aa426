#pragma once

// Reads signs from the times of a key: the learner's own keying, at whatever speed and rhythm
// they keep, from 5 to 60 WPM.
//
// Elements: the dot and the dash are the two clusters of the last ten key-down times (the split
// of them in two whose means are at least 1.8 times apart and which explains most of their
// spread); an element is a dot below the midpoint of the two means. While those times hold one
// kind only, their length against the element gaps (the shorter of two kinds of recent gaps, or
// the gaps inside the sign) tells which, and the dash-to-dot ratio from before gives the other.
// Fewer than three of a kind lean on the length before unless clearly at another speed. So the
// speed follows the learner within a few signs, whatever the starting speed. A key-down longer
// than three dashes at 5 WPM (a key held too long) is a dash but none of those times.
//
// Gaps: the learner's own element, sign and word gaps are kept as running averages in dots, each
// where it is seen. A sign ends when a gap passes the midpoint of the element and sign gaps
// (about 2 dots), a word when one passes the midpoint of the sign and word gaps (about 5). A
// gap of more than four word gaps is a pause: it ends the word but teaches nothing. Sign gaps
// kept longer than that midpoint (six dots and more) are known once the last ten gaps between
// signs fall in two clear clusters with two word gaps or more among them: the clusters set both.
//
// A run of more elements than any sign has, whose inner gaps fall in two clear clusters, is the
// learner speeding up past the sign gap's midpoint: the run sets the speed, and its gaps split
// it into signs. A run they cannot split (eight dots, the error signal) is one unknown code,
// handed out when its gap ends or, held on, at 32 elements.
//
// Signs are handed out as they become final: advance() at a time when the key has been up for
// the sign gap's midpoint hands out the sign before the key goes down again, and likewise a word
// space. The key's changes go through a Debouncer of bounceMs: a key-down or key-up shorter than
// that is no change.

#include "sending/Contact.h"

#include <cstddef>
#include <deque>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace sending {

enum class Layout
{
    Cyrillic, // the sign table's signs
    Latin     // the Latin letter of each sign that has one (none for the table's Ч, Ш, Э, Ю and
              // Я: their code is unknown there); digits and punctuation as they are
};

struct DecoderSettings
{
    double initialWpm = 20; // the speed to start from: the settings' one; 5 .. 60
    double dashDots = 3;    // the dash to start from, in dots
    double bounceMs = 3;    // key-downs and key-ups shorter than this are bounce; >= 0
    Layout layout = Layout::Cyrillic;
};

struct DecodedSign
{
    std::string code; // '.' for a dot, '-' for a dash
    char sign = 0;    // the sign of the code in the layout (Windows-1251); 0 when none has it
    std::vector<double> elementsMs; // each element's key-down time, in order
    std::vector<double> gapsMs;     // the key-up times between them, one fewer
    double gapBeforeMs = -1;        // the key-up time before the first element; -1: the first
    double startMs = 0;             // the first element's key down
    double dotMs = 0;               // the dot the sign was read with

    // What the learner sent: the sign, or for an unknown code its dots and dashes.
    std::string text() const { return sign != 0 ? std::string(1, sign) : code; }
};

struct Decoded
{
    bool wordSpace = false; // a word ended here; sign is empty
    DecodedSign sign;
};

class Decoder
{
public:
    explicit Decoder(const DecoderSettings &settings = {});

    // The key went down or up at atMs (the input event's own time). Reports come in time order;
    // one stamped before the one before it counts at that one's time.
    void key(bool down, double atMs);
    // The signs and word spaces that have become final by nowMs, in order.
    std::vector<Decoded> advance(double nowMs);
    // Whether a later advance() may still hand out something without another key change: the
    // key is down or a change of it waits to settle, a sign is not final yet, or the word after
    // the last sign has not ended.
    bool pending() const;

    // The speed read so far, WPM, and its dot, ms.
    double wpm() const;
    double dotMs() const { return m_dotMs; }
    double dashMs() const { return m_dashMs; }

private:
    struct Element
    {
        double startMs = 0;
        double lengthMs = 0;
        double gapBeforeMs = -1; // -1 for the first since the start
    };

    void settleKey(double nowMs);
    void keyed(const KeyChange &change);
    void checkGap(double gapMs);
    void endWord();
    void endSign();
    void endSign(std::vector<Element> elements);
    void learnElements(const std::vector<Element> &elements);
    void readElements(const std::vector<double> &lengthsMs, double dotGuessMs);
    void learnGap(double gapMs);
    void learnLongGap(double dots);
    void splitRun();
    void setThresholds();

    DecoderSettings m_settings;
    Debouncer m_key;
    double m_latestMs = std::numeric_limits<double>::lowest();
    double m_downMs = 0;               // the confirmed key down, while the key is down
    std::optional<double> m_lastUpMs;  // the last confirmed key up
    std::vector<Element> m_sign;       // the elements of the sign not yet final
    bool m_wordEnded = true;           // the word space after the last sign is handed out
    std::deque<double> m_recentMs;     // the last key-down times, oldest first
    std::deque<double> m_recentGapsMs; // the last key-up times but pauses
    std::deque<double> m_longGapsDots; // the last gaps between signs and words, in dots
    double m_dotMs = 60, m_dashMs = 180;
    double m_elementGapDots = 1, m_signGapDots = 3, m_wordGapDots = 7; // running averages
    double m_signEndMs = 0, m_wordEndMs = 0, m_pauseMs = 0;            // the gaps' thresholds
    std::vector<Decoded> m_due;
};

} // namespace sending
