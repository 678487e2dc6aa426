/*
 * Composes whole contacts between two stations from fixed templates. For each QSO appendQso()
 * draws two different calls, then a template, then a value for each placeholder, with names and
 * cities chosen to suit the calls. It splits the template into turns and groups, puts the values
 * in and appends the result to Drawn in Windows-1251. Everything comes from one random stream, so
 * the order in which things are drawn is part of what a seed means.
 */
#include "training/material/Qso.h"

#include "platform/Codec1251.h"
#include "training/material/Calls.h"
#include "training/material/Pick.h"

#include <QString>
#include <QStringList>

#include <array>
#include <map>
#include <span>
#include <string_view>
#include <vector>

namespace training::material {

namespace {

// A template: turns separated by "|", groups by blanks; a group in braces is filled in:
// A and B the calls (A calls CQ), NA and NB the names, QA and QB the QTHs, R1 the report A gives,
// R2 the one B gives, HELLO a greeting, RIG, PWR (watts), ANT, WX.
constexpr std::array<std::string_view, 3> EnglishTemplates{
    "CQ CQ CQ DE {A} {A} {A} K"
    "|{A} DE {B} {B} K"
    "|{B} DE {A} {HELLO} ES TNX FER CALL UR RST {R1} {R1} NAME {NA} {NA} QTH {QA} {QA} HW? "
    "{B} DE {A} KN"
    "|{A} DE {B} R TNX {NA} UR RST {R2} {R2} NAME {NB} {NB} QTH {QB} {QB} RIG {RIG} PWR {PWR}W "
    "ANT {ANT} WX {WX} HW? {A} DE {B} KN"
    "|{B} DE {A} R FB {NB} TNX FER QSO 73 ES GL {B} DE {A} SK"
    "|{A} DE {B} TNX {NA} 73 GL SK",

    "CQ CQ DE {A} {A} K"
    "|{A} DE {B} K"
    "|{B} DE {A} TNX UR {R1} {R1} NAME {NA} QTH {QA} BK"
    "|BK TNX {NA} UR {R2} {R2} NAME {NB} QTH {QB} BK"
    "|BK TNX FER QSO 73 {B} DE {A} SK"
    "|TU 73 {A} DE {B} SK",

    "CQ DX CQ DX DE {A} {A} K"
    "|{B} {B}"
    "|{B} 5NN 5NN TU"
    "|R TU 5NN 5NN 73",
};

// A turn starts at "|", not at a new literal: a literal that ends in a blank runs on into the next
// one, and without that blank two groups would stick together. The last form uses only the two
// calls.
constexpr std::array<std::string_view, 3> RussianTemplates{
    "CQ CQ CQ DE {A} {A} {A} K"
    "|{A} DE {B} {B} ПРМ"
    "|{B} DE {A} {HELLO} СПС ЗА ВЫЗОВ RST {R1} {R1} ИМЯ {NA} {NA} QTH {QA} {QA} КАК ПРИНЯЛИ? "
    "{B} DE {A} ПРМ"
    "|{A} DE {B} ВСЕ ПРИНЯЛ СПС {NA} RST {R2} {R2} ИМЯ {NB} {NB} QTH {QB} {QB} ТРАНСИВЕР {RIG} "
    "МОЩНОСТЬ {PWR} ВТ АНТЕННА {ANT} ПОГОДА {WX} {A} DE {B} ПРМ"
    "|{B} DE {A} ВСЕ ПРИНЯЛ СПС {NB} ЗА QSO 73 ДСВ {B} DE {A} SK"
    "|{A} DE {B} СПС {NA} 73 ДСВ SK",

    "CQ CQ DE {A} {A} K"
    "|{A} DE {B} ПРМ"
    "|{B} DE {A} ЗДР RST {R1} ИМЯ {NA} QTH {QA} ПРМ"
    "|{A} DE {B} ЗДР {NA} RST {R2} ИМЯ {NB} QTH {QB} ПРМ"
    "|{B} DE {A} СПС {NB} 73 ДСВ SK"
    "|{A} DE {B} СПС 73 SK",

    "CQ DX CQ DX DE {A} {A} K"
    "|{B} {B}"
    "|{B} 5NN 5NN TU"
    "|R TU 5NN 5NN 73",
};

// Two spellings of one name, Russian first, the other way round from Pair below. The Latin one may
// be a short form, as "ALEX" for "АЛЕКСЕЙ".
struct Name
{
    std::string_view russian;
    std::string_view latin;
};

constexpr std::array<Name, 20> RussianNames{{
    {"ОЛЕГ", "OLEG"},      {"ИГОРЬ", "IGOR"},      {"СЕРГЕЙ", "SERGEY"}, {"АНДРЕЙ", "ANDREY"},
    {"ВИКТОР", "VIKTOR"},  {"НИКОЛАЙ", "NIKOLAY"}, {"ЮРИЙ", "YURI"},     {"ПАВЕЛ", "PAVEL"},
    {"ДМИТРИЙ", "DMITRY"}, {"МИХАИЛ", "MIKHAIL"},  {"АЛЕКСЕЙ", "ALEX"},  {"ВАЛЕРИЙ", "VALERY"},
    {"ЕВГЕНИЙ", "EVGENY"}, {"ГЕННАДИЙ", "GENA"},   {"ВАДИМ", "VADIM"},   {"БОРИС", "BORIS"},
    {"ЕЛЕНА", "ELENA"},    {"ТАТЬЯНА", "TANYA"},   {"ИВАН", "IVAN"},     {"РОМАН", "ROMAN"},
}};

// Latin only, which is enough: partner() lets no station without Russian practice into a Russian
// QSO.
constexpr std::array<std::string_view, 24> OtherNames{
    "JOHN", "BOB",  "MIKE", "JIM",   "TOM",   "DAVE", "BILL",   "STEVE",
    "PAUL", "MARK", "HANS", "PETER", "KLAUS", "JAN",  "PIERRE", "MARCO",
    "LUIS", "KEN",  "ANNA", "MARIA", "ERIK",  "LARS", "JUAN",   "TONY"};

// A city of the country: its name in English and, for the former USSR, in Russian.
struct City
{
    // Compared with Call::country, so the code must be spelt the same in both places.
    std::string_view country;
    std::string_view latin;
    // Must be filled for a country whose calls have russianPractice set, since a Russian QSO sends
    // this spelling.
    std::string_view russian;
    // Each character is one digit: "567" fits a call with 5, 6 or 7.
    std::string_view districts = {}; // the call's district digits it stands for; empty: all
};

// clang-format off
constexpr std::array Cities{
    // Russia's cities by the district digit of the call: 1 the north-west, 2 Kaliningrad,
    // 3 the centre, 4 the Volga, 5 to 7 the south, 8 and 9 the Urals and western Siberia,
    // 0 eastern Siberia and the Far East.
    City{"RU", "MURMANSK", "МУРМАНСК", "1"}, City{"RU", "PSKOV", "ПСКОВ", "1"},
    City{"RU", "VOLOGDA", "ВОЛОГДА", "1"}, City{"RU", "ARKHANGELSK", "АРХАНГЕЛЬСК", "1"},
    City{"RU", "KALININGRAD", "КАЛИНИНГРАД", "2"},
    City{"RU", "MOSCOW", "МОСКВА", "3"}, City{"RU", "TULA", "ТУЛА", "3"},
    City{"RU", "TVER", "ТВЕРЬ", "3"}, City{"RU", "KURSK", "КУРСК", "3"},
    City{"RU", "VORONEZH", "ВОРОНЕЖ", "3"}, City{"RU", "KALUGA", "КАЛУГА", "3"},
    City{"RU", "YAROSLAVL", "ЯРОСЛАВЛЬ", "3"},
    City{"RU", "KAZAN", "КАЗАНЬ", "4"}, City{"RU", "SAMARA", "САМАРА", "4"},
    City{"RU", "PENZA", "ПЕНЗА", "4"}, City{"RU", "SARATOV", "САРАТОВ", "4"},
    City{"RU", "ULYANOVSK", "УЛЬЯНОВСК", "4"},
    City{"RU", "ROSTOV", "РОСТОВ", "567"}, City{"RU", "SOCHI", "СОЧИ", "567"},
    City{"RU", "KRASNODAR", "КРАСНОДАР", "567"}, City{"RU", "VOLGOGRAD", "ВОЛГОГРАД", "567"},
    City{"RU", "STAVROPOL", "СТАВРОПОЛЬ", "567"},
    City{"RU", "PERM", "ПЕРМЬ", "89"}, City{"RU", "OMSK", "ОМСК", "89"},
    City{"RU", "TOMSK", "ТОМСК", "89"}, City{"RU", "NOVOSIBIRSK", "НОВОСИБИРСК", "89"},
    City{"RU", "TYUMEN", "ТЮМЕНЬ", "89"}, City{"RU", "CHELYABINSK", "ЧЕЛЯБИНСК", "89"},
    City{"RU", "IRKUTSK", "ИРКУТСК", "0"}, City{"RU", "CHITA", "ЧИТА", "0"},
    City{"RU", "KRASNOYARSK", "КРАСНОЯРСК", "0"}, City{"RU", "KHABAROVSK", "ХАБАРОВСК", "0"},
    City{"RU", "VLADIVOSTOK", "ВЛАДИВОСТОК", "0"},
    City{"UA", "KYIV", "КИЕВ"}, City{"UA", "LVIV", "ЛЬВОВ"}, City{"UA", "ODESA", "ОДЕССА"},
    City{"UA", "KHARKIV", "ХАРЬКОВ"}, City{"UA", "POLTAVA", "ПОЛТАВА"},
    City{"BY", "MINSK", "МИНСК"}, City{"BY", "GOMEL", "ГОМЕЛЬ"}, City{"BY", "BREST", "БРЕСТ"},
    City{"BY", "GRODNO", "ГРОДНО"}, City{"BY", "VITEBSK", "ВИТЕБСК"},
    City{"KZ", "ALMATY", "АЛМАТЫ"}, City{"KZ", "ASTANA", "АСТАНА"},
    City{"KZ", "KARAGANDA", "КАРАГАНДА"}, City{"KZ", "PAVLODAR", "ПАВЛОДАР"},
    City{"GE", "TBILISI", "ТБИЛИСИ"}, City{"AM", "YEREVAN", "ЕРЕВАН"},
    City{"AZ", "BAKU", "БАКУ"}, City{"MD", "CHISINAU", "КИШИНЕВ"},
    City{"UZ", "TASHKENT", "ТАШКЕНТ"}, City{"UZ", "SAMARKAND", "САМАРКАНД"},
    City{"KG", "BISHKEK", "БИШКЕК"}, City{"TJ", "DUSHANBE", "ДУШАНБЕ"},
    City{"TM", "ASHGABAT", "АШХАБАД"},
    City{"FI", "HELSINKI", ""}, City{"FI", "TAMPERE", ""}, City{"FI", "OULU", ""},
    City{"EE", "TALLINN", ""}, City{"EE", "TARTU", ""}, City{"LV", "RIGA", ""},
    City{"LT", "VILNIUS", ""}, City{"LT", "KAUNAS", ""}, City{"PL", "WARSAW", ""},
    City{"PL", "KRAKOW", ""}, City{"PL", "GDANSK", ""}, City{"MN", "ULAANBAATAR", ""},
    City{"CN", "BEIJING", ""}, City{"CN", "SHANGHAI", ""}, City{"NO", "OSLO", ""},
    City{"NO", "BERGEN", ""}, City{"SE", "STOCKHOLM", ""}, City{"SE", "UPPSALA", ""},
    City{"US", "BOSTON", ""}, City{"US", "DENVER", ""}, City{"US", "DALLAS", ""},
    City{"US", "SEATTLE", ""}, City{"US", "CHICAGO", ""}, City{"DE", "BERLIN", ""},
    City{"DE", "MUNICH", ""}, City{"DE", "HAMBURG", ""}, City{"GB", "LONDON", ""},
    City{"GB", "LEEDS", ""}, City{"FR", "PARIS", ""}, City{"FR", "LYON", ""},
    City{"IT", "ROME", ""}, City{"IT", "MILAN", ""}, City{"JP", "TOKYO", ""},
    City{"JP", "OSAKA", ""}, City{"CA", "TORONTO", ""}, City{"CA", "OTTAWA", ""},
    City{"AU", "SYDNEY", ""}, City{"AU", "PERTH", ""}, City{"ES", "MADRID", ""},
    City{"ES", "VALENCIA", ""}, City{"BE", "BRUSSELS", ""}, City{"NL", "AMSTERDAM", ""},
    City{"CZ", "PRAGUE", ""}, City{"CZ", "BRNO", ""}, City{"HU", "BUDAPEST", ""},
    City{"RO", "BUCHAREST", ""}, City{"BG", "SOFIA", ""}, City{"HR", "ZAGREB", ""},
    City{"SI", "LJUBLJANA", ""}, City{"AT", "VIENNA", ""}, City{"CH", "ZURICH", ""},
    City{"DK", "COPENHAGEN", ""}, City{"SK", "BRATISLAVA", ""}, City{"RS", "BELGRADE", ""},
    City{"PT", "LISBON", ""}, City{"BR", "CURITIBA", ""}, City{"AR", "CORDOBA", ""},
    City{"NZ", "AUCKLAND", ""}, City{"ZA", "DURBAN", ""},
};
// clang-format on

struct Weather
{
    std::string_view latin;
    std::string_view russian;
    // Both ends can be drawn, and lowestC must not be above highestC.
    int lowestC;
    int highestC;
};

constexpr std::array<Weather, 6> Weathers{{
    {"SUNNY", "ЯСНО", 5, 30},
    {"CLOUDY", "ОБЛАЧНО", -5, 20},
    {"RAIN", "ДОЖДЬ", 2, 18},
    {"SNOW", "СНЕГ", -20, 0},
    {"FOG", "ТУМАН", -2, 10},
    {"WINDY", "ВЕТЕР", -10, 20},
}};

struct Pair
{
    std::string_view latin;
    std::string_view russian;
};

// A value may have a blank in it: "OLD TRX" is sent as two groups.
constexpr std::array<Pair, 4> Rigs{
    {{"HOMEBREW", "САМОДЕЛЬНЫЙ"}, {"SDR", "SDR"}, {"TRX", "ЗАВОДСКОЙ"}, {"OLD TRX", "СТАРЫЙ"}}};
constexpr std::array<Pair, 6> Antennas{{{"DIPOLE", "ДИПОЛЬ"},
                                        {"DELTA LOOP", "ДЕЛЬТА"},
                                        {"VERTICAL", "ВЕРТИКАЛ"},
                                        {"QUAD", "КВАДРАТ"},
                                        {"LONG WIRE", "ЛУЧ"},
                                        {"INV V", "INV V"}}};
constexpr std::array<std::string_view, 5> Powers{"5", "10", "50", "100", "400"}; // watts
// 599 stands here twice, so it is drawn two times in six, the others once in six each.
constexpr std::array<std::string_view, 6> Reports{"599", "599", "589", "579", "569", "559"};
constexpr std::array<std::string_view, 3> EnglishHellos{"GM", "GA", "GE"};
constexpr std::array<std::string_view, 4> RussianHellos{"ЗДР", "ДОБРЫЙ ДЕНЬ", "ДОБРЫЙ ВЕЧЕР",
                                                        "ДОБРОЕ УТРО"};

// Each item is equally likely. The items must not be empty, as pickBelow() needs n > 0.
template <typename T> const T &pick(std::span<const T> items, sound::Draws &draws)
{
    return items[pickBelow(draws, items.size())];
}

// A std::array doesn't turn into a span while template arguments are being deduced, so the tables
// need this overload.
template <typename T, std::size_t N>
const T &pick(const std::array<T, N> &items, sound::Draws &draws)
{
    return pick(std::span<const T>(items), draws);
}

// Picks evenly among the cities that fit the call's country and district. The last digit is the
// one that counts, because a prefix may have a digit of its own: "9A1AB" gives '1', "R2AB" gives
// '2' and so Kaliningrad for Russia.
std::string_view cityOf(const Call &call, bool latin, sound::Draws &draws)
{
    const std::size_t digit = call.text.find_last_of("0123456789");
    // Without a digit the district is a zero character, which no row lists, so only rows with
    // empty districts can fit.
    const char district = digit == std::string::npos ? 0 : call.text[digit];
    // At least one city must fit, or pick() has nothing to choose from. A new country in the
    // callsigns therefore needs a row in Cities, and Russia's rows must go on covering all ten
    // digits.
    std::vector<const City *> cities;
    for (const City &city : Cities) {
        if (city.country == call.country &&
            (city.districts.empty() || city.districts.find(district) != std::string_view::npos))
            cities.push_back(&city);
    }
    const City &city = *pick(std::span<const City *const>(cities), draws);
    return latin ? city.latin : city.russian;
}

// The call decides which table is used and the QSO's language only the spelling: a Russian station
// in an English QSO is "OLEG", not "JOHN".
std::string_view nameOf(const Call &call, bool latin, sound::Draws &draws)
{
    if (call.russianPractice) {
        const Name &name = pick(RussianNames, draws);
        return latin ? name.latin : name.russian;
    }
    return pick(OtherNames, draws);
}

std::string weather(bool latin, sound::Draws &draws)
{
    const Weather &w = pick(Weathers, draws);
    // The + 1 takes in the upper end. Fog runs from -2 to 10, which is 13 values: a pick of 0
    // gives -2 and a pick of 12 gives 10.
    const int celsius = w.lowestC + int(pickBelow(draws, std::size_t(w.highestC - w.lowestC + 1)));
    // The sign goes out as a word, so the digits come from the value without it: -2 in fog becomes
    // "FOG MINUS 2C" or "ТУМАН МИНУС 2".
    const std::string degrees = std::to_string(celsius < 0 ? -celsius : celsius);
    if (latin)
        return std::string(w.latin) + (celsius < 0 ? " MINUS " : " ") + degrees + "C";
    return std::string(w.russian) + (celsius < 0 ? " МИНУС " : " ПЛЮС ") + degrees;
}

// Draws calls until one fits, so the number of draws used varies, though not for the same seed. A
// Russian QSO takes only stations with Russian practice, an English one takes any.
Call partner(bool latin, sound::Draws &draws, const std::string &other)
{
    for (;;) {
        Call call = drawCall(draws);
        // A QSO is with the station's own call, not its portable one.
        if (const std::size_t slash = call.text.find('/'); slash != std::string::npos)
            call.text.resize(slash);
        // Compared after the tail is cut: "R2AB/P" has become "R2AB" and can't be paired with
        // "R2AB" as another station.
        if ((latin || call.russianPractice) && call.text != other)
            return call;
    }
}

void appendQso(bool latin, sound::Draws &draws, Drawn &drawn)
{
    // The first station has no one to differ from; the empty text equals no call.
    const Call a = partner(latin, draws, {});
    const Call b = partner(latin, draws, a.text);
    const std::string_view form =
        latin ? pick(EnglishTemplates, draws) : pick(RussianTemplates, draws);
    // The rows of a braced list are evaluated from top to bottom, so their order fixes which draw
    // goes to which value, and moving a row changes the material of existing seeds. All the values
    // are drawn even when the template doesn't use them. The braces belong to the keys: "{A}"
    // isn't found inside "{NA}", so the order of replacement doesn't matter.
    const std::map<std::string_view, std::string> fill{
        {"{A}", a.text},
        {"{B}", b.text},
        {"{NA}", std::string(nameOf(a, latin, draws))},
        {"{NB}", std::string(nameOf(b, latin, draws))},
        {"{QA}", std::string(cityOf(a, latin, draws))},
        {"{QB}", std::string(cityOf(b, latin, draws))},
        {"{R1}", std::string(pick(Reports, draws))},
        {"{R2}", std::string(pick(Reports, draws))},
        {"{HELLO}", std::string(latin ? pick(EnglishHellos, draws) : pick(RussianHellos, draws))},
        {"{RIG}", std::string(latin ? pick(Rigs, draws).latin : pick(Rigs, draws).russian)},
        {"{PWR}", std::string(pick(Powers, draws))},
        {"{ANT}", std::string(latin ? pick(Antennas, draws).latin : pick(Antennas, draws).russian)},
        {"{WX}", weather(latin, draws)},
    };

    const QString text = QString::fromUtf8(form.data(), qsizetype(form.size()));
    for (const QString &turn : text.split(QLatin1Char('|'))) {
        // Marks the last group of the turn before. After an opening turn of eight groups the index
        // is 7. The test looks at all of drawn, so a second QSO is also parted from the first,
        // while the very first turn gets no break.
        if (!drawn.groups.empty())
            drawn.breaks.push_back(drawn.groups.size() - 1);
        // A copy, because the placeholders are replaced in place. What stands next to a
        // placeholder stays joined to it: "{PWR}W" becomes the single group "100W".
        for (QString word : turn.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            for (const auto &[key, value] : fill)
                word.replace(QLatin1String(key), QString::fromStdString(value));
            // Split again after filling, since a value may bring blanks of its own: "ДОБРЫЙ ДЕНЬ"
            // becomes two groups.
            for (const QString &group : word.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                drawn.groups.push_back(platform::toWindows1251(group));
        }
    }
}

} // namespace

// The QSOs share one stream and one Drawn, so each goes on where the last one stopped. A count of
// zero or less gives no groups, and meanings stays empty.
Drawn drawQsos(bool latin, int count, sound::Draws &draws)
{
    Drawn drawn;
    for (int i = 0; i < count; ++i)
        appendQso(latin, draws, drawn);
    return drawn;
}

} // namespace training::material
