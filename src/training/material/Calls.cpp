/*
 * Makes up random amateur call signs whose countries follow set proportions. A weighted pick
 * chooses a block of prefixes; the prefix, digit and suffix letters are then drawn evenly, and a
 * portable tail is sometimes added. The weighted picks are built at first use and kept for later
 * calls. Each step consumes values from the same source of draws, so changing the order of the
 * steps changes the calls a given sequence produces.
 */
#include "training/material/Calls.h"

#include "training/material/Pick.h"

#include <array>
#include <vector>

namespace training::material {

namespace {

// One block of prefixes a country gives its amateurs, the prefixes drawn evenly.
struct Block
{
    // Several blocks may name the same country, which lets its prefixes have different weights:
    // Russia has four blocks and the US two.
    std::string_view country;
    Area area;
    // Only the ratio to the other weights of the area counts, so they needn't add up to 100: the
    // neighbours' come to 99 and the world's to 91. Changing one weight shifts the shares of the
    // whole area but not those of the other areas.
    double weight;             // within its area
    // Listing more prefixes doesn't make the block more frequent; it splits the same weight
    // further. Must hold at least one prefix, since drawCall picks from the result without a
    // check.
    std::string_view prefixes; // blank-separated
    // One character is picked evenly, so "78" gives each digit half of the block's calls. Must not
    // be empty.
    std::string_view digits;   // the digits its calls carry
    // An upper limit on the drawn length, not a length of its own.
    int longestSuffix;         // letters
    bool russianPractice;
};

constexpr std::string_view AllDigits = "0123456789";

// clang-format off
constexpr std::array Blocks{
    // Russia: UA the most, then the R two-letter prefixes, UB to UI, and the short R calls.
    Block{"RU", Area::Russia, 35, "UA", AllDigits, 3, true},
    Block{"RU", Area::Russia, 40, "RA RC RD RG RJ RK RL RM RN RO RQ RT RU RV RW RX RY RZ",
          AllDigits, 3, true},
    Block{"RU", Area::Russia, 20, "UB UC UD UE UF UG UH UI", AllDigits, 3, true},
    Block{"RU", Area::Russia, 5, "R", AllDigits, 2, true},

    Block{"UA", Area::Neighbours, 16, "UR US UT UU UV UW UX UY UZ EM EN EO", AllDigits, 3, true},
    Block{"BY", Area::Neighbours, 9, "EU EV EW", "12345678", 3, true},
    Block{"KZ", Area::Neighbours, 7, "UN UP UQ", AllDigits, 3, true},
    Block{"FI", Area::Neighbours, 8, "OH", AllDigits, 3, false},
    Block{"EE", Area::Neighbours, 3, "ES", "123456789", 3, false},
    Block{"LV", Area::Neighbours, 3, "YL", "123", 3, false},
    Block{"LT", Area::Neighbours, 4, "LY", "12345", 3, false},
    Block{"PL", Area::Neighbours, 12, "SP SQ SN 3Z", "123456789", 3, false},
    Block{"GE", Area::Neighbours, 3, "4L", "123456789", 3, true},
    Block{"AM", Area::Neighbours, 3, "EK", "123456789", 3, true},
    Block{"AZ", Area::Neighbours, 3, "4J 4K", "123456789", 3, true},
    Block{"MD", Area::Neighbours, 3, "ER", AllDigits, 3, true},
    Block{"UZ", Area::Neighbours, 3, "UK", "6789", 3, true},
    Block{"KG", Area::Neighbours, 2, "EX", AllDigits, 3, true},
    Block{"TJ", Area::Neighbours, 1, "EY", "78", 3, true},
    Block{"TM", Area::Neighbours, 1, "EZ", "8", 3, true},
    Block{"MN", Area::Neighbours, 1, "JT", "0123", 3, false},
    Block{"CN", Area::Neighbours, 6, "BA BD BG BH BI BY", AllDigits, 3, false},
    Block{"NO", Area::Neighbours, 5, "LA LB", "123456789", 3, false},
    Block{"SE", Area::Neighbours, 6, "SM SA SK", AllDigits, 3, false},

    Block{"US", Area::World, 14, "K W N", AllDigits, 3, false},
    Block{"US", Area::World, 8,
          "AA AB AC AD AE AF AG AI AJ AK AL KA KB KC KD KE KF KG KI KJ KK KN WA WB WD NA NB NC",
          AllDigits, 3, false},
    Block{"DE", Area::World, 10, "DL DJ DK DA DB DC DD DF DG DH DM DO", AllDigits, 3, false},
    Block{"GB", Area::World, 5, "G M", AllDigits, 3, false},
    Block{"FR", Area::World, 4, "F", "1245689", 3, false},
    Block{"IT", Area::World, 5, "I IK IZ IW", AllDigits, 3, false},
    Block{"JP", Area::World, 6, "JA JE JF JG JH JI JJ JK JL JM JN JO JR", AllDigits, 3, false},
    Block{"CA", Area::World, 3, "VE VA", "123456789", 3, false},
    Block{"AU", Area::World, 2, "VK", "12345678", 3, false},
    Block{"ES", Area::World, 4, "EA EB EC", "123456789", 3, false},
    Block{"BE", Area::World, 2, "ON", "345678", 3, false},
    Block{"NL", Area::World, 3, "PA PD PE PH", AllDigits, 3, false},
    Block{"CZ", Area::World, 3, "OK OL", "12", 3, false},
    Block{"HU", Area::World, 2, "HA HG", "12345678", 3, false},
    Block{"RO", Area::World, 2, "YO", "23456789", 3, false},
    Block{"BG", Area::World, 2, "LZ", "12345", 3, false},
    Block{"HR", Area::World, 2, "9A", "1234567", 3, false},
    Block{"SI", Area::World, 1, "S5", AllDigits, 3, false},
    Block{"AT", Area::World, 2, "OE", "123456789", 3, false},
    Block{"CH", Area::World, 1, "HB", "9", 3, false},
    Block{"DK", Area::World, 2, "OZ", AllDigits, 3, false},
    Block{"SK", Area::World, 1, "OM", "12345678", 3, false},
    Block{"RS", Area::World, 1, "YT YU", "1234567", 3, false},
    Block{"PT", Area::World, 1, "CT", "1234567", 3, false},
    Block{"BR", Area::World, 2, "PY PP PU", AllDigits, 3, false},
    Block{"AR", Area::World, 1, "LU", AllDigits, 3, false},
    Block{"NZ", Area::World, 1, "ZL", "1234", 3, false},
    Block{"ZA", Area::World, 1, "ZS", "123456", 3, false},
};
// clang-format on

std::vector<std::string_view> prefixesOf(std::string_view text)
{
    // The parts are views into text, so the characters behind it must outlive the result; the
    // block table's string literals do.
    std::vector<std::string_view> out;
    while (!text.empty()) {
        const std::size_t blank = text.find(' ');
        // A blank at the very start, as left by two blanks in a row, gives no empty prefix. When
        // no blank is left, substr takes the whole remainder.
        if (blank != 0)
            out.push_back(text.substr(0, blank));
        // Needed before the step below: npos + 1 wraps to 0, so nothing would be removed and the
        // loop would never end.
        if (blank == std::string_view::npos)
            break;
        text.remove_prefix(blank + 1);
    }
    return out;
}

double areaShare(Area area)
{
    switch (area) {
    case Area::Russia:
        return RussiaShare;
    case Area::Neighbours:
        return NeighboursShare;
    case Area::World:
        return WorldShare;
    }
    // Reached only by a value outside the enumerators; such a block would get no share.
    return 0;
}

// Each block's share of all calls: its area's share split by the weights within the area.
const WeightedPick &blockPick()
{
    // Built once, on the first call. The shares are pushed in the order of Blocks, so the index
    // drawn from this pick is also the index of the block.
    static const WeightedPick pick = [] {
        // Indexed by the value of Area, so the enumerators must stay within 0 to 2; a fourth area
        // needs a larger array here and a case in areaShare.
        std::array<double, 3> areaTotals{};
        for (const Block &block : Blocks)
            areaTotals[std::size_t(block.area)] += block.weight;
        std::vector<double> shares;
        // Russia's weights are 35, 40, 20 and 5, in all 100, so its second block gets 0.4 of
        // RussiaShare. Finland, with 8 of 99, gets about 0.081 of NeighboursShare.
        for (const Block &block : Blocks)
            shares.push_back(areaShare(block.area) * block.weight /
                             areaTotals[std::size_t(block.area)]);
        return WeightedPick(shares);
    }();
    return pick;
}

// Index 0 stands for one letter, so drawCall adds 1 to the index it draws.
constexpr std::array<double, 3> SuffixLengthShares{OneLetterSuffixShare, TwoLetterSuffixShare,
                                                   ThreeLetterSuffixShare};
// Runs parallel to PortableTails: an index drawn by these shares selects the tail, so both must
// keep the same order.
constexpr std::array<double, 3> PortableShares{PortablePShare, PortableMShare, PortableQrpShare};
constexpr std::array<std::string_view, 3> PortableTails{"/P", "/M", "/QRP"};

} // namespace

Call drawCall(sound::Draws &draws)
{
    static const WeightedPick suffixLength(SuffixLengthShares);
    static const WeightedPick portable(PortableShares);

    // A reference is enough, as Blocks is a constant with static lifetime.
    const Block &block = Blocks[blockPick().next(draws)];
    const std::vector<std::string_view> prefixes = prefixesOf(block.prefixes);
    Call call;
    call.area = block.area;
    call.country = block.country;
    call.russianPractice = block.russianPractice;
    call.text = std::string(prefixes[pickBelow(draws, prefixes.size())]);
    call.text += block.digits[pickBelow(draws, block.digits.size())];
    // A longer draw is cut to the block's limit, not repeated. In the block "R" with its limit of
    // 2, a draw of three letters becomes two, so two-letter suffixes there take over the
    // three-letter share as well.
    const int letters = std::min(int(suffixLength.next(draws)) + 1, block.longestSuffix);
    for (int i = 0; i < letters; ++i)
        call.text += char('A' + pickBelow(draws, 26));
    // Whether there is a tail and which one are separate draws: PortableShare sets how many calls
    // get one, and PortableShares only divides those. Prefix UA, digit 9, letters ABC and the
    // first tail make "UA9ABC/P".
    if (draws.uniform() < PortableShare)
        call.text += PortableTails[portable.next(draws)];
    return call;
}

} // namespace training::material
