// The operating drills' material from fixed seeds: calls checked against the ITU blocks written
// here apart from the generator's table, words and abbreviations against the list files, QSOs
// and radiograms by their shape; the same seed the same material; damaged list files refused
// with the file named while the kinds that need no file go on.

#include "keying/SymvolTable.h"
#include "platform/Codec1251.h"
#include "training/material/Material.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace training::material;

// The data tables below carry these enums as columns, and QTest passes column values through
// QMetaType, so the types are declared for addColumn and QFETCH. The macro specialises a Qt
// template and has to stand at global scope, with the names fully qualified.
Q_DECLARE_METATYPE(training::material::Kind)
Q_DECLARE_METATYPE(training::material::RadiogramGroups)

namespace {

// The macro must expand to a plain string literal, because QStringLiteral works on the literal
// itself and takes no pointer or variable. Tests of kinds that need no list file pass a folder
// that doesn't exist instead.
const QString DataDir = QStringLiteral(TIKTON_DATA_DIR);

// The three groups whose shares calls() measures. qsos() also uses them, to keep World calls out
// of Russian practice.
enum class Region
{
    Russia,
    Neighbours,
    World
};

struct Country
{
    const char *name;
    Region region;
    // Pasted into a larger pattern by parseCall, which reads its captures by number, so an entry
    // may hold alternatives but no capturing group of its own. Blocks of two countries must not
    // overlap, or a call from the shared part would count as no valid call.
    const char *prefix; // a regular expression of the ITU block's prefixes
};

// The ITU blocks of the countries the drills call, as the ITU's table of call sign series
// gives them (a whole series where the table gives one: all of R and UA–UI for Russia).
const std::vector<Country> Countries{
    {"Russia", Region::Russia, "R[A-Z]?|U[A-I]"},
    {"Belarus", Region::Neighbours, "E[U-W]"},
    {"Ukraine", Region::Neighbours, "U[R-Z]|E[M-O]"},
    {"Kazakhstan", Region::Neighbours, "U[N-Q]"},
    {"Finland", Region::Neighbours, "O[F-J]"},
    {"Estonia", Region::Neighbours, "ES"},
    {"Latvia", Region::Neighbours, "YL"},
    {"Lithuania", Region::Neighbours, "LY"},
    {"Poland", Region::Neighbours, "S[N-R]|3Z|HF"},
    {"Georgia", Region::Neighbours, "4L"},
    {"Armenia", Region::Neighbours, "EK"},
    {"Azerbaijan", Region::Neighbours, "4[JK]"},
    {"Moldova", Region::Neighbours, "ER"},
    {"Uzbekistan", Region::Neighbours, "U[J-M]"},
    {"Kyrgyzstan", Region::Neighbours, "EX"},
    {"Tajikistan", Region::Neighbours, "EY"},
    {"Turkmenistan", Region::Neighbours, "EZ"},
    {"Mongolia", Region::Neighbours, "J[T-V]"},
    {"China", Region::Neighbours, "B[A-UYZ]?"},
    {"Norway", Region::Neighbours, "L[A-N]"},
    {"Sweden", Region::Neighbours, "S[A-M]|[78]S"},
    {"United States", Region::World, "[KNW][A-Z]?|A[A-L]"},
    {"Germany", Region::World, "D[A-R]"},
    {"United Kingdom", Region::World, "[GM][A-Z]?"},
    {"France", Region::World, "F[A-Z]?"},
    {"Italy", Region::World, "I[A-Z]?"},
    {"Japan", Region::World, "J[A-S]|[78][J-N]"},
    {"Canada", Region::World, "C[F-KYZ]|V[A-GOXY]|X[J-O]"},
    {"Australia", Region::World, "V[H-N]|AX"},
    {"Spain", Region::World, "A[M-O]|E[A-H]"},
    {"Belgium", Region::World, "O[N-T]"},
    {"Netherlands", Region::World, "P[A-I]"},
    {"Czechia", Region::World, "O[KL]"},
    {"Hungary", Region::World, "H[AG]"},
    {"Romania", Region::World, "Y[O-R]"},
    {"Bulgaria", Region::World, "LZ"},
    {"Croatia", Region::World, "9A"},
    {"Slovenia", Region::World, "S5"},
    {"Austria", Region::World, "OE"},
    {"Switzerland", Region::World, "H[BE]"},
    {"Denmark", Region::World, "O[U-Z]"},
    {"Slovakia", Region::World, "OM"},
    {"Serbia", Region::World, "Y[TU]"},
    {"Portugal", Region::World, "C[Q-U]"},
    {"Brazil", Region::World, "P[P-Y]|Z[V-Z]"},
    {"Argentina", Region::World, "L[O-W]|A[YZ]"},
    {"New Zealand", Region::World, "Z[KLM]"},
    {"South Africa", Region::World, "Z[R-U]|S8"},
};

// One reading of a call. The country points into Countries, which is never changed after it is
// built, so the pointer stays good for the whole run.
struct Parsed
{
    const Country *country = nullptr;
    int suffix = 0; // letters
    QString tail;   // "/P", "/M", "/QRP" or empty
};

// The countries whose block the call is built from: prefix, one digit, one to three letters,
// perhaps a portable tail. A valid call has exactly one.
std::vector<Parsed> parseCall(const std::string &call)
{
    // Compiled once, on the first call, and kept in the order of Countries: the loop below pairs
    // pattern i with country i.
    static const std::vector<QRegularExpression> patterns = [] {
        std::vector<QRegularExpression> out;
        // The group around the prefix keeps its alternatives together: without it "R[A-Z]?|U[A-I]"
        // would split the whole pattern, and anything starting with R would pass as Russian.
        // Capture 1 is the suffix, capture 2 the tail.
        for (const Country &country : Countries)
            out.emplace_back(QStringLiteral("^(?:%1)[0-9]([A-Z]{1,3})(/P|/M|/QRP)?$")
                                 .arg(QLatin1String(country.prefix)));
        return out;
    }();
    std::vector<Parsed> found;
    // Goes through the whole table instead of stopping at the first match, so two overlapping
    // blocks show up as two results. For S51AB the prefix S5 takes the first digit, 1 is the
    // call's own digit and AB the suffix, which leaves Slovenia alone.
    for (std::size_t i = 0; i < Countries.size(); ++i) {
        // A Cyrillic group in Windows-1251 turns into accented Latin letters here, and those match
        // no [A-Z], so such a group is simply no call.
        const QRegularExpressionMatch match = patterns[i].match(QString::fromLatin1(call));
        // The suffix length is 1 to 3 by the pattern. Without a tail capture 2 gives a null
        // string, which compares equal to an empty one, and calls() counts plain calls under that
        // key.
        if (match.hasMatch())
            found.push_back({&Countries[i], int(match.capturedLength(1)), match.captured(2)});
    }
    return found;
}

// False both for a group that fits no block and for one that fits two. qsos() uses it to pick the
// calls out of the other groups of a turn.
bool isCall(const std::string &group)
{
    return parseCall(group).size() == 1;
}

// Drawn groups are Windows-1251, one byte to a letter, so expected Cyrillic text has to be
// converted before it is compared, and a group's size() is its count of letters.
std::string W(const QString &text)
{
    return platform::toWindows1251(text);
}

// The entries of a list file as the drills send them (capitals, Ё as Е), with the text after a
// tab for abbreviations.
std::vector<std::pair<std::string, std::string>> readEntries(const QString &path)
{
    QFile file(path);
    // A file that can't be opened gives an empty list, which words() then fails on at its check of
    // the number of entries.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    std::vector<std::pair<std::string, std::string>> entries;
    // Split at the newline alone: the carriage return of a CRLF file stays on the line and is
    // taken off by the trimming below.
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        // The comment sign counts only in the first column, since the line itself isn't trimmed
        // before the test.
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = line.split(QLatin1Char('\t'));
        // Capitals come first, so that ё has become Ё by the time the next line looks for the
        // capital; the other way round a small ё would slip through.
        QString group = fields[0].trimmed().toUpper();
        group.replace(QStringLiteral("Ё"), QStringLiteral("Е"));
        // The group is stored in Windows-1251 to match drawn groups, the meaning in UTF-8 to match
        // Drawn::meanings. Text after a second tab is dropped.
        entries.push_back({W(group), fields.size() > 1 ? fields[1].trimmed().toStdString() : ""});
    }
    return entries;
}

// In Windows-1251 the bytes from 0xC0 up are А to я. Ё, at 0xA8, lies outside, which does no harm
// as drawn groups carry Е in its place. The cast matters where char is signed: there 0xC0 would be
// negative and the comparison always false.
bool hasCyrillic(const std::string &group)
{
    return std::any_of(group.begin(), group.end(), [](char c) { return (unsigned char)c >= 0xC0; });
}

// Not the opposite of hasCyrillic: a byte from 0x80 to 0xBF makes both of them false.
bool onlyAscii(const std::string &group)
{
    return std::all_of(group.begin(), group.end(), [](char c) { return (unsigned char)c < 0x80; });
}

// Takes a Cyrillic byte as it is: negative where char is signed, it falls outside the range,
// whereas std::isdigit has no defined result for most negative values. It also goes straight into
// the std algorithms below as a predicate.
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Capitals only: A to Z, or 0xC0 to 0xDF for А to Я. 0xDA is Ъ, which is left out, so the Cyrillic
// side has 31 letters; a list with Ъ in it is refused, as a row of badFiles_data expects.
bool isLetterOf(char c, bool latin)
{
    const unsigned char b = (unsigned char)c;
    return latin ? (b >= 'A' && b <= 'Z') : (b >= 0xC0 && b <= 0xDF && b != 0xDA);
}

// The groups between breaks: a QSO's turns, a radiogram's lines.
std::vector<std::vector<std::string>> lines(const Drawn &drawn)
{
    // Starts with one empty line so that back() is valid from the first group on; material without
    // groups therefore gives one empty line, not none.
    std::vector<std::vector<std::string>> out(1);
    for (std::size_t i = 0; i < drawn.groups.size(); ++i) {
        out.back().push_back(drawn.groups[i]);
        // A break holds the index of the last group on its line: with breaks {3}, groups 0 to 3
        // form the first line and group 4 opens the second. A break at the very last group would
        // leave an empty line at the end, which qsos() rejects.
        if (std::find(drawn.breaks.begin(), drawn.breaks.end(), i) != drawn.breaks.end())
            out.emplace_back();
    }
    return out;
}

// A copy of the data folder, one file of which a row then damages.
class DataCopy
{
public:
    // The temporary folder is a member, so it exists before this body runs, and its destructor
    // removes it with the copies. The source files in DataDir are never written to.
    DataCopy()
    {
        for (const char *name : {"words-ru.txt", "words-en.txt", "abbreviations.txt"})
            QFile::copy(QDir(DataDir).filePath(QLatin1String(name)),
                        m_dir.filePath(QLatin1String(name)));
    }
    QString folder() const { return m_dir.path(); }
    QString path(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

// The count means different things by kind, as the tests expect it: 200 calls come back as 200
// groups, 30 QSOs as 30 exchanges of many groups, and a radiogram of 50 as 54 groups, its header
// included.
Request request(Kind kind, bool latin, int count, std::uint64_t seed,
                RadiogramGroups groups = RadiogramGroups::Letters)
{
    Request r;
    r.kind = kind;
    r.latin = latin;
    r.count = count;
    r.seed = seed;
    r.radiogram = groups;
    return r;
}

} // namespace

// QTest runs each private slot as a test and calls a slot named X_data before X to fill X's rows.
// QFETCH finds a column by name and type at run time, so a column renamed or retyped in one has to
// change in the other too. The class has no fields: each test builds its own lists and requests.
class MaterialTests : public QObject
{
    Q_OBJECT
private slots:
    void kindNames_data()
    {
        // The rows below must give their values in the order of these columns. Plain literals
        // streamed into a QString column are read as UTF-8, which the Cyrillic captions rely on.
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::newRow("calls") << Kind::Calls << "calls"
                               << "Позывные";
        QTest::newRow("words") << Kind::Words << "words"
                               << "Слова";
        QTest::newRow("abbreviations") << Kind::Abbreviations << "abbreviations"
                                       << "Сокращения";
        QTest::newRow("qso") << Kind::Qso << "qso"
                             << "QSO";
        QTest::newRow("radiogram") << Kind::Radiogram << "radiogram"
                                   << "Радиограмма";
    }
    void kindNames()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QCOMPARE(QString::fromLatin1(kindName(kind)), name);
        QCOMPARE(QString::fromUtf8(kindCaption(kind)), caption);
        // Name and kind must convert both ways, so a kind needs its own name. The expected value
        // is wrapped in an optional to give both sides of the comparison one type.
        QCOMPARE(kindOfName(name.toStdString()), std::optional<Kind>(kind));
        // Lookup is case-sensitive: "CALLS" is no kind, and an unknown name gives an empty
        // optional, not a default kind.
        QCOMPARE(kindOfName(name.toUpper().toStdString()), std::nullopt);
    }

    // The pattern the call checks below rest on, against calls known to be right and wrong.
    void callPattern_data()
    {
        QTest::addColumn<QString>("call");
        // An empty country marks a call that must match no block at all.
        QTest::addColumn<QString>("country");
        QTest::newRow("Russian UA, three letters") << "UA3ABC"
                                                   << "Russia";
        QTest::newRow("Russian RA from Siberia") << "RA9XYZ"
                                                 << "Russia";
        QTest::newRow("Russian short R call") << "R2AB"
                                              << "Russia";
        QTest::newRow("Russian UI, one letter") << "UI8A"
                                                << "Russia";
        QTest::newRow("Russian portable") << "RN6AA/P"
                                          << "Russia";
        QTest::newRow("Belarus") << "EW1ABC"
                                 << "Belarus";
        QTest::newRow("Ukraine EM") << "EM5AB"
                                    << "Ukraine";
        QTest::newRow("Kazakhstan") << "UN7AB"
                                    << "Kazakhstan";
        QTest::newRow("Poland 3Z") << "3Z6A"
                                   << "Poland";
        // The prefix itself ends in a digit here, so the row shows that the 5 isn't taken for the
        // call's own digit.
        QTest::newRow("Slovenia S5, its digit after the 5") << "S51AB"
                                                            << "Slovenia";
        QTest::newRow("United States, QRP tail") << "K1ABC/QRP"
                                                 << "United States";
        QTest::newRow("four letters of suffix") << "UA3ABCD"
                                                << "";
        QTest::newRow("no digit") << "UAABC"
                                  << "";
        // One digit is allowed after the prefix, so the second 3 stands where the suffix should
        // start, and the call fails.
        QTest::newRow("two digits") << "UA33ABC"
                                    << "";
        QTest::newRow("a block no country here has") << "QA1ABC"
                                                     << "";
        QTest::newRow("a tail that isn't one") << "UA3ABC/X"
                                               << "";
        // The patterns are case-sensitive, so a generator that sent small letters would fail the
        // call checks instead of passing unnoticed.
        QTest::newRow("small letters") << "ua3abc"
                                       << "";
    }
    void callPattern()
    {
        QFETCH(QString, call);
        QFETCH(QString, country);
        const std::vector<Parsed> found = parseCall(call.toStdString());
        // Returns before front() is reached, which has no defined result on an empty vector.
        if (country.isEmpty()) {
            QVERIFY(found.empty());
            return;
        }
        // Asking for exactly one also catches a new Countries entry that overlaps an old one, even
        // when the expected country is among the matches.
        QCOMPARE(found.size(), std::size_t(1));
        QCOMPARE(QString::fromLatin1(found.front().country->name), country);
    }

    void calls_data()
    {
        QTest::addColumn<bool>("race");
        QTest::addColumn<quint64>("seed");
        QTest::newRow("a transmission of calls, seed 1") << false << quint64(1);
        QTest::newRow("a transmission of calls, seed 2027") << false << quint64(2027);
        QTest::newRow("the callsign race, seed 1") << true << quint64(1);
        // The largest value the seed's type holds, so all 64 bits are set.
        QTest::newRow("the callsign race, a seed of all ones") << true << ~quint64(0);
    }
    // Every call valid by its block; the shares of Russia 50 %, the neighbours 30 %, the world
    // 20 %, suffixes of 1, 2, 3 letters 10, 31.5 (short R calls take two), 58.5 %, portable 3 %,
    // each within about six standard deviations of 10 000 draws.
    void calls()
    {
        QFETCH(bool, race);
        QFETCH(quint64, seed);
        // The bounds below hang on this number. For a share of 50 % the standard deviation is
        // sqrt(0.5 * 0.5 / 10000) = 0.005, and six of them give 0.47 to 0.53. With fewer draws the
        // same bounds would be too tight.
        constexpr int Calls = 10000;
        std::vector<std::string> calls;
        // Two ways to the same calls: the race takes them one at a time, a transmission gets them
        // in one draw. The second runs on a folder that doesn't exist, which shows that calls need
        // no list file.
        if (race) {
            CallDraw draw(seed);
            for (int i = 0; i < Calls; ++i)
                calls.push_back(draw.next());
        } else {
            const Lists lists(QStringLiteral("/nonexistent"));
            calls = draw(lists, request(Kind::Calls, false, Calls, seed)).groups;
        }
        QCOMPARE(calls.size(), std::size_t(Calls));

        std::map<Region, int> regions;
        std::map<int, int> suffixes;
        std::map<QString, int> tails;
        // A country expected once in 2 000 calls comes up about five times in 10 000, and is
        // missed altogether with a chance of e^-5, about 0.7 %. The seeds are fixed, so the
        // outcome doesn't vary between runs, but a new seed may need a second look.
        std::set<std::string> countries;
        for (const std::string &call : calls) {
            const std::vector<Parsed> found = parseCall(call);
            // No match means a malformed call or an unknown prefix, two mean overlapping blocks.
            // The offending call goes into the message, and QFAIL leaves the test there.
            if (found.size() != 1)
                QFAIL(qPrintable(QStringLiteral("%1 is no call of one block")
                                     .arg(QString::fromStdString(call))));
            // A missing key starts from zero in these maps, so a region or tail that never came up
            // reads as a share of 0 below and fails its lower bound.
            ++regions[found.front().country->region];
            ++suffixes[found.front().suffix];
            ++tails[found.front().tail];
            countries.insert(found.front().country->name);
        }
        const auto share = [](int count) { return double(count) / Calls; };
        QVERIFY2(share(regions[Region::Russia]) > 0.47 && share(regions[Region::Russia]) < 0.53,
                 qPrintable(QString::number(regions[Region::Russia])));
        QVERIFY(share(regions[Region::Neighbours]) > 0.27 &&
                share(regions[Region::Neighbours]) < 0.33);
        QVERIFY(share(regions[Region::World]) > 0.17 && share(regions[Region::World]) < 0.23);
        QVERIFY(share(suffixes[1]) > 0.08 && share(suffixes[1]) < 0.12);
        QVERIFY(share(suffixes[2]) > 0.29 && share(suffixes[2]) < 0.34);
        QVERIFY(share(suffixes[3]) > 0.56 && share(suffixes[3]) < 0.61);
        // Everything with a tail, worked out from the calls without one: 9 700 plain calls of 10
        // 000 give 0.03.
        const double portable = 1 - share(tails[QString()]);
        QVERIFY2(portable > 0.02 && portable < 0.04, qPrintable(QString::number(portable)));
        QVERIFY(tails[QStringLiteral("/P")] > tails[QStringLiteral("/QRP")]);
        QVERIFY(tails[QStringLiteral("/QRP")] > 0);
        // All the named countries come up in 10 000 calls; the rarest is one call in 2 000.
        for (const char *name :
             {"Belarus", "Ukraine", "Kazakhstan", "Finland", "Poland", "Georgia", "Mongolia",
              "China", "Sweden", "United States", "Germany", "Japan", "Slovenia"})
            QVERIFY2(countries.count(name), name);
    }

    // The race draws the same calls as a transmission of calls from the same seed.
    void raceDrawsTheCallsOfATransmission()
    {
        const Lists lists(QStringLiteral("/nonexistent"));
        const Drawn drawn = draw(lists, request(Kind::Calls, false, 200, 99));
        // Made once, outside the loop: each next() moves the generator on, so the comparison
        // covers the order of the calls as well as their content.
        CallDraw race(99);
        for (const std::string &call : drawn.groups)
            QCOMPARE(race.next(), call);
    }

    void words_data()
    {
        QTest::addColumn<bool>("latin");
        QTest::newRow("Russian") << false;
        QTest::newRow("English") << true;
    }
    // Words from the list only, 2 to 8 letters of the practice's alphabet, never the same twice
    // in a row, and the top of the list drawn far more than its bottom.
    void words()
    {
        QFETCH(bool, latin);
        const auto entries =
            readEntries(QDir(DataDir).filePath(latin ? "words-en.txt" : "words-ru.txt"));
        // Also guards the arithmetic below: with at least 600 entries, entries.size() - 50 can't
        // wrap round, and the top 50 and the bottom 50 don't overlap.
        QVERIFY(entries.size() >= 600 && entries.size() <= 1000);
        // The position in the file, 0 for the first word. emplace keeps the first entry, so a word
        // listed twice counts at its higher place.
        std::map<std::string, std::size_t> rank;
        for (std::size_t i = 0; i < entries.size(); ++i)
            rank.emplace(entries[i].first, i);

        const Lists lists(DataDir);
        const Drawn drawn = draw(lists, request(Kind::Words, latin, 20000, 5));
        QCOMPARE(drawn.groups.size(), std::size_t(20000));
        QVERIFY(drawn.meanings.empty());
        int top = 0, bottom = 0;
        for (std::size_t i = 0; i < drawn.groups.size(); ++i) {
            const std::string &word = drawn.groups[i];
            const auto at = rank.find(word);
            QVERIFY2(at != rank.end(), word.c_str());
            // Bytes are letters here, as the words are in Windows-1251; in UTF-8 a Russian word of
            // five letters would have size 10.
            QVERIFY(word.size() >= 2 && word.size() <= 8);
            QVERIFY(std::all_of(word.begin(), word.end(),
                                [&](char c) { return isLetterOf(c, latin); }));
            if (i > 0)
                QVERIFY(word != drawn.groups[i - 1]);
            top += at->second < 50 ? 1 : 0;
            bottom += at->second >= entries.size() - 50 ? 1 : 0;
        }
        // The margin is wide on purpose of the check: an even draw would give both ends about the
        // same count, and that has to fail. The line after it makes sure the end of the list is
        // still reached.
        QVERIFY2(top > 10 * bottom,
                 qPrintable(QStringLiteral("%1 against %2").arg(top).arg(bottom)));
        QVERIFY(bottom > 0);
    }

    void abbreviations_data()
    {
        QTest::addColumn<bool>("latin");
        QTest::newRow("English practice: Latin codes") << true;
        QTest::newRow("Russian practice: Cyrillic codes, Q-codes and numbers") << false;
    }
    void abbreviations()
    {
        QFETCH(bool, latin);
        // Keyed by the code as sent. If the file lists a code twice, its first meaning is the one
        // the draw is expected to return.
        std::map<std::string, std::string> meanings;
        for (const auto &[code, meaning] : readEntries(QDir(DataDir).filePath("abbreviations.txt")))
            meanings.emplace(code, meaning);

        const Lists lists(DataDir);
        const Drawn drawn = draw(lists, request(Kind::Abbreviations, latin, 3000, 11));
        QCOMPARE(drawn.groups.size(), std::size_t(3000));
        // Meanings run parallel to groups: meanings[i] belongs to groups[i], and the loop below
        // indexes both with one i.
        QCOMPARE(drawn.meanings.size(), drawn.groups.size());
        std::set<std::string> seen;
        int cyrillic = 0, qCodes = 0;
        for (std::size_t i = 0; i < drawn.groups.size(); ++i) {
            const std::string &code = drawn.groups[i];
            const auto at = meanings.find(code);
            QVERIFY2(at != meanings.end(), code.c_str());
            QCOMPARE(drawn.meanings[i], at->second);
            // Exactly three characters starting with Q: QTH counts, a longer group that merely
            // begins with Q doesn't.
            const bool qCode = code.size() == 3 && code[0] == 'Q';
            const bool number = std::all_of(code.begin(), code.end(), isDigit);
            // What each practice may send. A Q-code or a number such as 73 passes in both, TNX in
            // English practice only, a Cyrillic code in Russian practice only.
            if (latin)
                QVERIFY(onlyAscii(code));
            else
                QVERIFY2(hasCyrillic(code) || qCode || number, code.c_str());
            cyrillic += hasCyrillic(code) ? 1 : 0;
            qCodes += qCode ? 1 : 0;
            seen.insert(code);
        }
        QVERIFY(qCodes > 0);
        QCOMPARE(cyrillic > 0, !latin);
        // Drawn evenly, 3000 draws reach every code the practice draws.
        std::size_t eligible = 0;
        // Applies the loop's own rule to the whole file, so the two conditions have to be changed
        // together. Both sides count distinct codes. With, say, 100 codes to draw, one given code
        // is missed in 3 000 even draws with a chance of 0.99^3000, about 8e-14.
        for (const auto &[code, meaning] : meanings) {
            const bool qCode = code.size() == 3 && code[0] == 'Q';
            const bool number = std::all_of(code.begin(), code.end(), isDigit);
            eligible += (latin ? onlyAscii(code) : hasCyrillic(code) || qCode || number) ? 1 : 0;
        }
        QCOMPARE(seen.size(), eligible);
    }

    void qsos_data()
    {
        QTest::addColumn<bool>("latin");
        QTest::addColumn<quint64>("seed");
        QTest::newRow("English practice, seed 3") << true << quint64(3);
        QTest::newRow("English practice, seed 4") << true << quint64(4);
        QTest::newRow("Russian practice, seed 3") << false << quint64(3);
        QTest::newRow("Russian practice, seed 4") << false << quint64(4);
    }
    // Each QSO opens with CQ, is between two valid calls that both appear, and closes with 73
    // or SK; Russian practice has its words in Cyrillic, English practice is all Latin.
    void qsos()
    {
        QFETCH(bool, latin);
        QFETCH(quint64, seed);
        // Here the request's count is a number of whole exchanges, so the number of groups isn't
        // known beforehand and the QSOs are counted from their turns.
        constexpr int Qsos = 30;
        const Lists lists(QStringLiteral("/nonexistent"));
        const Drawn drawn = draw(lists, request(Kind::Qso, latin, Qsos, seed));

        // Three levels: QSO, turn, group.
        std::vector<std::vector<std::vector<std::string>>> qsos;
        for (const std::vector<std::string> &turn : lines(drawn)) {
            QVERIFY(!turn.empty());
            // The general call is what separates one QSO from the next, in both practices with the
            // Latin CQ. A later turn that opened with CQ would be counted as a new QSO.
            if (turn.front() == "CQ")
                qsos.emplace_back();
            // Has to come before back(), which needs at least one QSO.
            QVERIFY2(!qsos.empty(), "the first turn is a general call");
            qsos.back().push_back(turn);
        }
        QCOMPARE(qsos.size(), std::size_t(Qsos));
        std::set<std::size_t> lengths;
        for (const auto &qso : qsos) {
            // A set, because the calls are repeated through the exchange. The whole group is
            // compared, tail included, so a station that signed with /P in one turn and without it
            // in another would count as two.
            std::set<std::string> calls;
            for (const auto &turn : qso) {
                for (const std::string &group : turn) {
                    if (isCall(group))
                        calls.insert(group);
                }
            }
            QCOMPARE(calls.size(), std::size_t(2));
            // The caller's call in the CQ, the answerer's in the answer.
            std::set<std::string> opening(qso[0].begin(), qso[0].end());
            opening.insert(qso[1].begin(), qso[1].end());
            for (const std::string &call : calls)
                QVERIFY2(opening.count(call), call.c_str());
            // Both back() calls have something to return, since empty turns were refused while the
            // QSOs were gathered.
            const std::string &last = qso.back().back();
            QVERIFY2(last == "SK" || last == "73", last.c_str());
            // QSOs with different numbers of turns can't come from one template of fixed length,
            // so two distinct lengths among the 30 are enough.
            lengths.insert(qso.size());
        }
        QVERIFY2(lengths.size() > 1, "more than one template");

        // Counts groups with at least one Cyrillic letter. The calls are Latin in Russian practice
        // too, so the bound asks for more than a fifth of the groups, not for all of them.
        int russian = 0;
        for (const std::string &group : drawn.groups)
            russian += hasCyrillic(group) ? 1 : 0;
        if (latin)
            QCOMPARE(russian, 0);
        else
            QVERIFY(russian > int(drawn.groups.size()) / 5);
        // Russian practice is between stations that keep it: no call from the far world.
        if (!latin) {
            for (const std::string &group : drawn.groups) {
                const std::vector<Parsed> found = parseCall(group);
                // Groups that aren't calls give no match and are passed over.
                if (found.size() == 1)
                    QVERIFY2(found.front().country->region != Region::World, group.c_str());
            }
        }
    }

    void radiograms_data()
    {
        QTest::addColumn<bool>("latin");
        QTest::addColumn<RadiogramGroups>("kind");
        QTest::addColumn<int>("count");
        QTest::newRow("Cyrillic letters, 50 groups") << false << RadiogramGroups::Letters << 50;
        QTest::newRow("Latin letters, 50 groups") << true << RadiogramGroups::Letters << 50;
        QTest::newRow("digits, 25 groups") << false << RadiogramGroups::Digits << 25;
        QTest::newRow("mixed Cyrillic, 100 groups") << false << RadiogramGroups::Mixed << 100;
        QTest::newRow("mixed Latin, 7 groups") << true << RadiogramGroups::Mixed << 7;
        QTest::newRow("one group") << true << RadiogramGroups::Digits << 1;
    }
    void radiograms()
    {
        QFETCH(bool, latin);
        QFETCH(RadiogramGroups, kind);
        QFETCH(int, count);
        const Lists lists(QStringLiteral("/nonexistent"));
        const Drawn drawn = draw(lists, request(Kind::Radiogram, latin, count, 8, kind));
        // Four header groups come before the body: the mark for the number, the number, the mark
        // for the count, the count. A radiogram of 50 has 54 groups in all.
        QCOMPARE(drawn.groups.size(), std::size_t(4 + count));
        QCOMPARE(drawn.groups[0], latin ? std::string("NR") : W(QStringLiteral("НР")));
        const int number = std::stoi(drawn.groups[1]);
        QVERIFY(number >= 1 && number <= 999);
        QCOMPARE(drawn.groups[2], latin ? std::string("GR") : W(QStringLiteral("ГР")));
        // The header states the body's groups without its own four, and without leading zeros: 7
        // is sent as "7".
        QCOMPARE(drawn.groups[3], std::to_string(count));

        for (int i = 0; i < count; ++i) {
            const std::string &group = drawn.groups[4 + i];
            QCOMPARE(group.size(), std::size_t(5));
            const auto digits = std::count_if(group.begin(), group.end(), isDigit);
            const auto letters = std::count_if(group.begin(), group.end(),
                                               [&](char c) { return isLetterOf(c, latin); });
            // Digits and letters together make up all five characters, so a sign, a blank or a
            // letter of the other alphabet fails here.
            QCOMPARE(digits + letters, 5);
            if (kind == RadiogramGroups::Letters)
                QCOMPARE(letters, 5);
            else if (kind == RadiogramGroups::Digits)
                QCOMPARE(digits, 5);
            else
                QVERIFY(digits > 0 && letters > 0);
        }
        // A line for the header, then a line of every ten groups.
        std::vector<std::size_t> breaks{3};
        // Each entry is the index of a line's last group, moved on by the four header groups: for
        // 25 groups the breaks are 3, 13 and 23. The comparison is strict, so the end of the text
        // gets no break: 50 groups stop at 43, and 7 groups have the header's break alone.
        for (int end = 10; end < count; end += 10)
            breaks.push_back(std::size_t(3 + end));
        QCOMPARE(drawn.breaks, breaks);
    }

    void seeds_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<bool>("latin");
        QTest::addColumn<RadiogramGroups>("groups");
        QTest::newRow("calls") << Kind::Calls << false << RadiogramGroups::Letters;
        QTest::newRow("Russian words") << Kind::Words << false << RadiogramGroups::Letters;
        QTest::newRow("English words") << Kind::Words << true << RadiogramGroups::Letters;
        QTest::newRow("Cyrillic abbreviations")
            << Kind::Abbreviations << false << RadiogramGroups::Letters;
        QTest::newRow("Latin abbreviations")
            << Kind::Abbreviations << true << RadiogramGroups::Letters;
        QTest::newRow("Russian QSO") << Kind::Qso << false << RadiogramGroups::Letters;
        QTest::newRow("English QSO") << Kind::Qso << true << RadiogramGroups::Letters;
        QTest::newRow("radiogram of letters")
            << Kind::Radiogram << false << RadiogramGroups::Letters;
        QTest::newRow("radiogram of digits") << Kind::Radiogram << true << RadiogramGroups::Digits;
        QTest::newRow("radiogram mixed") << Kind::Radiogram << false << RadiogramGroups::Mixed;
    }
    // The same seed gives the same material, from lists read anew; another seed other material.
    // Every group is sent as it stands: capitals, no blank, every byte a sign.
    void seeds()
    {
        QFETCH(Kind, kind);
        QFETCH(bool, latin);
        QFETCH(RadiogramGroups, groups);
        // Two separate objects, so that the equality below also covers reading the files, not just
        // a second draw from a list already in memory.
        const Lists first(DataDir), second(DataDir);
        const Drawn a = draw(first, request(kind, latin, 20, 12345, groups));
        const Drawn b = draw(second, request(kind, latin, 20, 12345, groups));
        // The neighbouring seed, one higher, must already give different groups.
        const Drawn c = draw(first, request(kind, latin, 20, 12346, groups));
        QVERIFY(!a.groups.empty());
        QCOMPARE(a.groups, b.groups);
        QCOMPARE(a.breaks, b.breaks);
        QCOMPARE(a.meanings, b.meanings);
        QVERIFY(a.groups != c.groups);

        // b is left out because it has just been found equal to a.
        for (const Drawn *drawn : {&a, &c}) {
            for (const std::string &group : drawn->groups) {
                QVERIFY(!group.empty());
                for (const char byte : group) {
                    QVERIFY2(CharSymvol(byte) != 0, group.c_str());
                    // Hides the Drawn named b above. The byte is made unsigned so that the
                    // Cyrillic range compares properly: 0xE0 and up are the small letters а to я,
                    // and 0xA8 is Ё, which should have become Е.
                    const unsigned char b = (unsigned char)byte;
                    QVERIFY2(!(b >= 'a' && b <= 'z') && b < 0xE0 && b != 0xA8, group.c_str());
                }
            }
        }
    }

    void badFiles_data()
    {
        QTest::addColumn<QString>("file");
        // Because empty stands for removal, a row can't ask for a file of no bytes; the row with
        // nothing but a comment covers a list without entries.
        QTest::addColumn<QByteArray>("content"); // empty: the file taken away
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<bool>("latin");
        QTest::addColumn<QString>("says");
        QTest::newRow("Russian words missing")
            << "words-ru.txt" << QByteArray() << Kind::Words << false << "файла нет";
        QTest::newRow("English words empty but a comment")
            << "words-en.txt" << QByteArray("# nothing yet\n\n") << Kind::Words << true
            << "ни одного слова";
        // 0xF0 opens a four-byte sequence in UTF-8 and 0xEE can't continue it, so the third line
        // can't be decoded.
        QTest::newRow("Russian words not UTF-8, on line 3")
            << "words-ru.txt" << QByteArray("дом\nлес\n\xF0\xEE\xE4\n") << Kind::Words << false
            << "строка 3";
        QTest::newRow("a letter cut short at the end of line 2")
            << "words-en.txt" << QByteArray("house\nday\xD0\nnight\n") << Kind::Words << true
            << "строка 2: не в кодировке UTF-8";
        QTest::newRow("a Russian word with Ъ") << "words-ru.txt" << QByteArray("дом\nобъект\n")
                                               << Kind::Words << false << "строка 2: знак «Ъ»";
        QTest::newRow("a Greek letter in an English word")
            << "words-en.txt" << QByteArray("house\nλambda\n") << Kind::Words << true << "строка 2";
        // Nine letters are 18 bytes in UTF-8, so the 9 in the message shows that letters are
        // counted, not bytes.
        QTest::newRow("a Russian word of nine letters")
            << "words-ru.txt" << QByteArray("дом\nпрекрасно\n") << Kind::Words << false
            << "строка 2: в слове «прекрасно» букв: 9";
        QTest::newRow("a Russian word of one letter")
            << "words-ru.txt" << QByteArray("и\nдом\n") << Kind::Words << false << "строка 1";
        QTest::newRow("a Latin word among the Russian ones")
            << "words-ru.txt" << QByteArray("дом\nhouse\n") << Kind::Words << false << "строка 2";
        QTest::newRow("two words on a line") << "words-en.txt" << QByteArray("good day\n")
                                             << Kind::Words << true << "строка 1: пробел";
        // The second line is 100 000 characters long. The expected quote stops after eight words,
        // 39 characters, followed by an ellipsis.
        QTest::newRow("a paragraph pasted as one line: only its start quoted")
            << "words-en.txt" << QByteArray("house\n") + QByteArray("word ").repeated(20000)
            << Kind::Words << true
            << QString::fromUtf8("строка 2: пробел внутри «word word word word word word word "
                                 "word…»");
        // Checks only how the quote begins; that it is cut short follows from the limit on the
        // message's length in badFiles().
        QTest::newRow("a long abbreviation, quoted short")
            << "abbreviations.txt" << QByteArray("Q").repeated(5000) + "\tзначение\n"
            << Kind::Abbreviations << true << "строка 1: сокращение «QQQQ";
        QTest::newRow("an abbreviation without a tab")
            << "abbreviations.txt" << QByteArray("QTH\tместо\nQRZ кто зовёт\n")
            << Kind::Abbreviations << true << "строка 2: нет табуляции";
        QTest::newRow("an abbreviation without its meaning")
            << "abbreviations.txt" << QByteArray("QTH\t\n") << Kind::Abbreviations << false
            << "строка 1";
        QTest::newRow("an abbreviation with a sign not sent")
            << "abbreviations.txt" << QByteArray("QTH\tместо\nR-T\tнет такого\n")
            << Kind::Abbreviations << true << "строка 2: знак «-»";
        // The file is well formed, but TNX is neither Cyrillic nor a Q-code nor a number, so
        // Russian practice has nothing to draw from it. The refusal comes from the request and the
        // list together.
        QTest::newRow("no abbreviation of Russian practice")
            << "abbreviations.txt" << QByteArray("TNX\tспасибо\n") << Kind::Abbreviations << false
            << "кириллицей";
    }
    // A damaged list is refused, every time, with the file named; the kinds that need no file
    // and the other lists go on.
    void badFiles()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(Kind, kind);
        QFETCH(bool, latin);
        QFETCH(QString, says);
        const DataCopy data;
        QFile damaged(data.path(file));
        if (content.isEmpty()) {
            QVERIFY(damaged.remove());
        } else {
            QVERIFY(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
            damaged.write(content);
            // Closed before the lists are read, so that the written bytes have left the buffer and
            // are in the file.
            damaged.close();
        }

        // Stands outside the try block: making the lists must not throw, even over a damaged
        // folder. The error belongs to the draw that needs the file.
        const Lists lists(data.folder());
        // The second round meets a list that has already failed once. It must be refused again
        // with the same message, not drawn from as if it were empty.
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                draw(lists, request(kind, latin, 5, 1));
                // Reached only when the draw went through. Another type of exception isn't caught
                // here and fails the test as well.
                QFAIL("no ListError");
            } catch (const ListError &error) {
                const QString what = QString::fromUtf8(error.what());
                QVERIFY2(what.contains(file), qPrintable(what));
                QVERIFY2(what.contains(says), qPrintable(what));
                // A message box's line, whatever the file holds.
                QVERIFY2(what.size() < 300, qPrintable(what.left(300)));
            }
        }
        QCOMPARE(draw(lists, request(Kind::Calls, false, 5, 1)).groups.size(), std::size_t(5));
        // Five groups and the four of the header.
        QCOMPARE(draw(lists, request(Kind::Radiogram, latin, 5, 1)).groups.size(), std::size_t(9));
        QVERIFY(!draw(lists, request(Kind::Qso, latin, 1, 1)).groups.empty());
        // Each list but the damaged one is drawn from the same Lists object, which shows that a
        // failure in one file doesn't spoil the others.
        if (file != QLatin1String("abbreviations.txt"))
            QCOMPARE(draw(lists, request(Kind::Abbreviations, latin, 5, 1)).groups.size(),
                     std::size_t(5));
        if (file != QLatin1String("words-en.txt"))
            QCOMPARE(draw(lists, request(Kind::Words, true, 5, 1)).groups.size(), std::size_t(5));
        if (file != QLatin1String("words-ru.txt"))
            QCOMPARE(draw(lists, request(Kind::Words, false, 5, 1)).groups.size(), std::size_t(5));
    }

    // Lists are read once: a file mended after its first draw still fails, one damaged after
    // it still draws.
    void listsAreReadOnce()
    {
        const DataCopy data;
        const Lists lists(data.folder());
        // This draw does the reading. Without it the removal below would leave nothing in memory,
        // and the next draw would be a case of a missing file.
        QCOMPARE(draw(lists, request(Kind::Words, true, 3, 1)).groups.size(), std::size_t(3));
        QVERIFY(QFile::remove(data.path(QStringLiteral("words-en.txt"))));
        QCOMPARE(draw(lists, request(Kind::Words, true, 3, 1)).groups.size(), std::size_t(3));
    }

    // Small letters and Ё in a list are sent as capitals and Е; comments and blank lines skipped.
    void listLinesAsSent()
    {
        const DataCopy data;
        QFile words(data.path(QStringLiteral("words-ru.txt")));
        QVERIFY(words.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // One entry with blanks on both sides and a CRLF ending, after a comment and an empty
        // line; all of it has to be stripped to leave a single word.
        words.write("# a comment\n\n  ёлка  \r\n");
        words.close();
        const Lists lists(data.folder());
        const Drawn drawn = draw(lists, request(Kind::Words, false, 3, 1));
        // With a single word in the list the rule against the same word twice in a row can't hold,
        // so the draw has to repeat it, neither looping for ever nor stopping short of three.
        QCOMPARE(drawn.groups, std::vector<std::string>(3, W(QStringLiteral("ЕЛКА"))));
    }
};

// Runs the tests under QCoreApplication, so no display is needed. The moc include has to follow
// the class: Q_OBJECT is used in a source file here, and the generated code needs the full
// definition before it.
QTEST_GUILESS_MAIN(MaterialTests)
#include "MaterialTests.moc"
