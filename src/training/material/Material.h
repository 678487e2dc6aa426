#pragma once

// What the air sends, drawn for the operating drills: callsigns, words, abbreviations and
// Q-codes, whole QSOs and radiograms. Each draw is made from a seed, so the same seed gives the
// same material wherever it is drawn. Texts are Windows-1251, as the program sends them.

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace training::material {

enum class Kind
{
    Calls,         // "Позывные"
    Words,         // "Слова"
    Abbreviations, // "Сокращения"
    Qso,           // "QSO"
    Radiogram      // "Радиограмма"
};

// The kind's name in Morse.ini, the record and on the command line: "calls", "words",
// "abbreviations", "qso", "radiogram".
const char *kindName(Kind kind);
std::optional<Kind> kindOfName(std::string_view name);
// The menu's caption, UTF-8.
const char *kindCaption(Kind kind);

// A radiogram's groups: five letters, five digits or five of both.
enum class RadiogramGroups
{
    Letters,
    Digits,
    Mixed
};

// A list file that can't be used: missing, empty, not UTF-8, or with a line that is no word of
// the signs the program sends. what() says which file and why, in Russian, for a message box.
class ListError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// One drawn transmission: its groups in order, each sent as one group (a word, a call, a code,
// a radiogram's group), Windows-1251. A QSO's turns end where breaks says.
struct Drawn
{
    std::vector<std::string> groups;
    // Indices into groups after which a new line starts (the QSO's turns, a radiogram's
    // header); for the editor and the key, not for the sound.
    std::vector<std::size_t> breaks;
    // For abbreviations: each group's meaning, UTF-8, in the order of groups; empty otherwise.
    std::vector<std::string> meanings;
};

// The lists the words and abbreviations are drawn from, read from a folder (the data
// folder: "words-ru.txt", "words-en.txt", "abbreviations.txt"). Read when first needed;
// a list that can't be used throws ListError from the draw that needs it, every time.
class Lists
{
public:
    explicit Lists(QString folder);
    ~Lists();
    Lists(const Lists &) = delete;
    Lists &operator=(const Lists &) = delete;

    const QString &folder() const { return m_folder; }

private:
    friend class Generator;
    struct Loaded;
    QString m_folder;
    mutable std::unique_ptr<Loaded> m_loaded;
};

// What one transmission asks for.
struct Request
{
    Kind kind = Kind::Calls;
    bool latin = false; // words, abbreviations and QSOs in English practice; calls are
                        // Latin whatever this says
    int count = 10;     // calls, words or abbreviations; a radiogram's groups; QSOs
    RadiogramGroups radiogram = RadiogramGroups::Letters;
    std::uint64_t seed = 0; // any value
};

// Throws ListError when a list the kind needs can't be used.
Drawn draw(const Lists &lists, const Request &request);

// The one call a callsign race sends next, in Latin capitals (ASCII), from its own stream.
class CallDraw
{
public:
    explicit CallDraw(std::uint64_t seed);
    ~CallDraw();
    std::string next();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace training::material
