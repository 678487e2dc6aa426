/*
 * Sends a request for practice material to the code that draws its kind, and translates kinds to
 * and from their stored names. draw() starts a random stream from the request's seed and passes it
 * on, after fetching a checked list where the kind needs one. CallDraw keeps such a stream alive
 * between calls instead, giving one callsign at a time.
 */
#include "training/material/Material.h"

#include "training/material/Abbreviations.h"
#include "training/material/Calls.h"
#include "training/material/ListFiles.h"
#include "training/material/Qso.h"
#include "training/material/Radiogram.h"
#include "training/material/Words.h"

#include <QDir>

#include <array>

namespace training::material {

namespace {

struct KindNames
{
    Kind kind;
    const char *name;
    const char *caption;
};

constexpr std::array<KindNames, 5> Kinds{{
    {Kind::Calls, "calls", "Позывные"},
    {Kind::Words, "words", "Слова"},
    {Kind::Abbreviations, "abbreviations", "Сокращения"},
    {Kind::Qso, "qso", "QSO"},
    {Kind::Radiogram, "radiogram", "Радиограмма"},
}};

// A value outside the table gets the first row, so the reference returned is valid in any case.
const KindNames &namesOf(Kind kind)
{
    for (const KindNames &names : Kinds) {
        if (names.kind == kind)
            return names;
    }
    return Kinds.front();
}

} // namespace

const char *kindName(Kind kind)
{
    return namesOf(kind).name;
}

// The match is exact: "calls" is found, "Calls" is not.
std::optional<Kind> kindOfName(std::string_view name)
{
    for (const KindNames &names : Kinds) {
        if (name == names.name)
            return names.kind;
    }
    return std::nullopt;
}

const char *kindCaption(Kind kind)
{
    return namesOf(kind).caption;
}

Lists::Lists(QString folder) : m_folder(std::move(folder))
{}

// Defined here because the unique_ptr can delete Loaded only where that type is complete, which it
// is through ListFiles.h.
Lists::~Lists() = default;

Drawn draw(const Lists &lists, const Request &request)
{
    // A new stream for each request: nothing carries over from an earlier draw.
    sound::Draws draws(request.seed);
    Drawn drawn;
    switch (request.kind) {
    case Kind::Calls:
        for (int i = 0; i < request.count; ++i)
            drawn.groups.push_back(drawCall(draws).text);
        break;
    case Kind::Words:
        drawn.groups = drawWords(
            Generator::list(lists, request.latin ? ListFile::EnglishWords : ListFile::RussianWords),
            request.count, draws);
        break;
    case Kind::Abbreviations: {
        const std::vector<Entry> &list = Generator::list(lists, ListFile::Abbreviations);
        drawn = drawAbbreviations(
            list,
            QDir(lists.folder())
                .filePath(QString::fromLatin1(listFileName(ListFile::Abbreviations))),
            request.latin, request.count, draws);
        break;
    }
    case Kind::Qso:
        drawn = drawQsos(request.latin, request.count, draws);
        break;
    case Kind::Radiogram:
        drawn = drawRadiogram(request.latin, request.count, request.radiogram, draws);
        break;
    }
    return drawn;
}

struct CallDraw::State
{
    sound::Draws draws;
};

CallDraw::CallDraw(std::uint64_t seed) : m_state(std::make_unique<State>(State{sound::Draws(seed)}))
{}

CallDraw::~CallDraw() = default;

// Each call moves the stream on. A CallDraw gives the same calls in the same order as draw() does
// for Kind::Calls with the same seed.
std::string CallDraw::next()
{
    return drawCall(m_state->draws).text;
}

} // namespace training::material
