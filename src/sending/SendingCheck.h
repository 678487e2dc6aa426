#pragma once

// The check of a sending session: what the decoder read from the learner's keying, aligned with
// the target like a copy (training::checkCopy), its speed, and the echo drill's rounds. Plain C++
// on Qt Core; the sending window collects, this works it out, the result window draws it.

#include "sending/Decoder.h"
#include "sending/PaddleKeyer.h"
#include "training/CopyCheck.h"

#include <QDateTime>
#include <QString>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace sending {

// Everything a checked session hands on to the record and the result window.
struct SendingOutcome
{
    std::vector<std::string> target; // the groups to key (Windows-1251); in the echo drill the
                                     // groups tried
    std::vector<Decoded> decoded;    // the signs and word spaces read, in order
    std::string shownText;        // as "Принято:" shows them (Windows-1251, see shownText())
    std::vector<KeyChange> keyed; // the key's changes, ms on the window's clock
    training::CopyResult alignment;  // of target against what was read (echo: the first tries)
    std::vector<DecodedSign> copied; // the signs of the alignment's copy, one for each of its
                                     // signs in order (echo: the first tries')
    KeyerMode mode = KeyerMode::Straight;
    double setWpm = 0;     // the settings' speed: the keyer's dot
    double dashDots = 3;   // the settings' dash, in dots
    double sentWpm = 0;    // the speed keyed (sentWpm())
    QDateTime started;     // the first key down, UTC
    double durationMs = 0; // first key down to last key up
    bool echo = false;
    std::vector<int> echoTries; // the echo drill: the tries each group took (its last was right,
                                // unless it is the group the drill stopped at)
    int echoRightFirstTime = 0; // the echo drill: the groups keyed back right at the first try
};

// A keyer mode as the windows name it: "Прямой ключ", "Ямбический A" …
QString keyerModeText(KeyerMode mode);

// The character that stands for a decoded sign in a copy: the sign, or '*' for a code no sign
// has (it then counts wrong wherever it stands).
char32_t copyCharOf(const DecodedSign &sign);
// What was read as a copy: the signs in groups between blanks, one for each word space.
std::u32string copyOf(const std::vector<Decoded> &decoded);
// The signs read, word spaces left out: one for each sign of copyOf(), in order.
std::vector<DecodedSign> signsOf(const std::vector<Decoded> &decoded);
// What was read as the window shows it (Windows-1251): the signs, an unknown code as its dots
// and dashes in brackets ("[......]"), a blank for each word space.
std::string shownText(const std::vector<Decoded> &decoded);
// Groups of Windows-1251 signs, as the copy check takes them.
std::vector<std::u32string> groupsOf(const std::vector<std::string> &groups);
// The groups of a text to key (Windows-1251): its runs between blanks and line breaks, each with
// the signs it has (in capitals; Latin letters as written), other characters left out.
std::vector<std::string> targetOfText(const std::string &text);

// A gap longer than this many of the set speed's dots (four word gaps) is a pause: the learner
// stopped, not a word gap keyed. It counts in neither the speed nor the word gaps.
inline constexpr double PauseDots = 28;

// The speed keyed, WPM: the signs and the gaps between them as the set speed's dots (a dash as
// dashDots, the gap between signs 3 and between words 7), over the time they took, pauses left
// out. 0 when nothing was read.
double sentWpm(const std::vector<Decoded> &decoded, double setDotMs, double dashDots);

// The echo drill: one group sounds, the learner keys it back, and the next group sounds once
// the group keyed is the same (training::sameSign for each sign). A try ends at a word space;
// the first try of each group is what the check scores.
class EchoDrill
{
public:
    explicit EchoDrill(std::vector<std::string> groups);

    enum class Verdict
    {
        None,  // the try goes on
        Right, // the group was keyed back: the next one (if any) sounds
        Wrong  // the try ended with another group: the same one again
    };
    Verdict take(const Decoded &item);

    // The group to sound and key back now; none when every group was keyed back.
    std::optional<std::string> current() const;
    std::size_t index() const { return m_index; }
    std::size_t size() const { return m_groups.size(); }
    bool done() const { return m_index >= m_groups.size(); }

    // The groups tried so far and the first try of each (as copy characters), in order.
    std::vector<std::string> triedGroups() const;
    std::u32string firstTries() const;
    // The signs of those first tries: one for each sign of firstTries(), in order.
    const std::vector<DecodedSign> &firstTrySigns() const { return m_firstSigns; }
    // The tries of each group tried so far.
    const std::vector<int> &tries() const { return m_tries; }
    // The groups keyed back right at their first try.
    int rightFirstTime() const;

private:
    std::vector<std::string> m_groups;
    std::size_t m_index = 0;
    std::u32string m_try;                  // the try of the current group so far
    std::vector<DecodedSign> m_trySigns;   // its signs
    std::vector<std::u32string> m_firsts;  // the first try of each group tried
    std::vector<DecodedSign> m_firstSigns; // their signs, one after the other
    std::vector<int> m_tries;
};

} // namespace sending
