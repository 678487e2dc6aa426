// The sign table, the character rules and the constant keypad and group tables.
// Characters are Windows-1251 bytes; row names show them readable.

#include "keying/GroupLists.h"
#include "keying/KeypadCaptions.h"
#include "keying/SymvolTable.h"

#include <QString>
#include <QTest>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>

namespace {

// Fill constructor: a length of 1 and the character to repeat. A zero byte therefore gives a
// string of length 1, not an empty one.
std::string one(char c)
{
    return std::string(1, c);
}

// The range 0xC0 to 0xDF holds А to Я including Ъ, but not Ё, which sits apart at 0xA8. The
// argument must be unsigned, since a plain char may be negative for these bytes.
bool isCyrillicCapital(std::uint8_t b)
{
    return b >= 0xC0 && b <= 0xDF;
}
// Runs from 0xE0 to the last byte value, 0xFF, so no upper bound is needed. The letter ё at 0xB8
// falls outside, and chantFollowsCode adds it by hand.
bool isCyrillicSmall(std::uint8_t b)
{
    return b >= 0xE0;
}

// The Latin letter that plays each entry of the table, by entry position; ' ' for none.
constexpr const char *LatinTwinByEntry = "          "                      // digits
                                         "ABWGDEVZIJKLMNOPRSTUFHC  QYX   " // А .. Я
                                         "    ";                           // - , / ?

// Gives failure messages a printable name for a byte. The pointer refers to a static string that
// the next call overwrites, so use it at once and never hold two results together.
const char *nameOf(char c)
{
    static std::string name;
    const auto b = static_cast<std::uint8_t>(c);
    // A lone byte from 0x80 up is not valid UTF-8 and would not print, so its decimal value is
    // shown instead: 0xC0 becomes "byte 192".
    name = b < 0x80 ? one(c) : "byte " + std::to_string(b);
    return name.c_str();
}

// The Windows-1251 bytes of a chant as Unicode: ASCII, the Cyrillic letters and Ё, ё.
QString chantText(const char *bytes)
{
    QString text;
    for (const char *c = bytes; *c != '\0'; ++c) {
        const auto b = static_cast<std::uint8_t>(*c);
        // The 64 letters from 0xC0 to 0xFF lie in the same order as U+0410 to U+044F, so one
        // offset serves capitals and small letters: 0xE4 gives 0x0410 + 0x24 = U+0434, д. Ё and ё
        // lie outside that run and need their own cases. Any other byte becomes the replacement
        // character, so a stray byte in a chant shows up as a mismatch and is not dropped.
        if (b < 0x80)
            text += QChar(char16_t(b));
        else if (b >= 0xC0)
            text += QChar(char16_t(0x0410 + (b - 0xC0)));
        else if (b == 0xA8)
            text += QChar(char16_t(0x0401));
        else if (b == 0xB8)
            text += QChar(char16_t(0x0451));
        else
            text += QChar(QChar::ReplacementCharacter);
    }
    return text;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot named with the suffix _data supplies the
// rows for the slot of the same name without it, which then runs once per row. A failing QCOMPARE
// or QVERIFY returns from the slot at once, so later lines may rely on the earlier checks.
class SignsTests : public QObject
{
    Q_OBJECT
private slots:
    void tableAsWritten_data();
    void tableAsWritten();
    void tableHoldsDistinctWellFormedSigns();
    void chantFollowsCode();
    void findSymvol_data();
    void findSymvol();
    void findSymvolOverEveryByte();
    void latinSymvol_data();
    void latinSymvol();
    void latinSymvolAgainstTable();
    void charSymvol_data();
    void charSymvol();
    void charSymvolOverEveryByte();
    void itemSymvolOverEveryByte();
    void keypadCaptions();
    void keypadReach_data();
    void keypadReach();
    void groupLists();
};

// The 45 entries as the program's documentation writes them, kept here apart from the table
// under test: entry, sign, its Windows-1251 byte, code, chant.
void SignsTests::tableAsWritten_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<int>("byte");
    QTest::addColumn<QByteArray>("kod");
    QTest::addColumn<QString>("napevka");
    // The sign is UTF-8 text that goes only into the row name; the byte column is what gets
    // compared. The entry number opens the name, so every row name is different.
    const auto Row = [](int entry, const char *sign, int byte, const char *kod,
                        const char *napevka) {
        QTest::addRow("%d %s %s %s", entry, sign, kod, napevka)
            << entry << byte << QByteArray(kod) << QString::fromUtf8(napevka);
    };
    Row(1, "1", 0x31, ".----", "од-НА-ГА-ДА-ЛА");
    Row(2, "2", 0x32, "..---", "два-на-ГОР-КУ-ШЛА");
    Row(3, "3", 0x33, "...--", "три-те-бе-МА-ЛО");
    Row(4, "4", 0x34, "....-", "чет-ве-ри-ти-КА");
    Row(5, "5", 0x35, ".....", "пе-тя-пе-ту-шок");
    Row(6, "6", 0x36, "-....", "ПО-шес-ти-бе-ри");
    Row(7, "7", 0x37, "--...", "ДАЙ-ДАЙ-за-ку-рить");
    Row(8, "8", 0x38, "---..", "МО-ЛО-КО-ки-пит");
    Row(9, "9", 0x39, "----.", "ДЕ-ВЯ-ТО-ГО-жди");
    Row(10, "0", 0x30, "-----", "Э-ТО-БУ-ДЕТ-НОЛЬ");
    Row(11, "А", 0xC0, ".-", "ай-ДА");
    Row(12, "Б", 0xC1, "-...", "БА-ки-те-кут");
    Row(13, "В", 0xC2, ".--", "ви-ДА-ЛА");
    Row(14, "Г", 0xC3, "--.", "ГА-РА-жик");
    Row(15, "Д", 0xC4, "-..", "ДО-ми-ки");
    Row(16, "Е", 0xC5, ".", "есть");
    Row(17, "Ж", 0xC6, "...-", "я-бук-ва-Ж");
    Row(18, "З", 0xC7, "--..", "ЗА-КА-ти-ки");
    Row(19, "И", 0xC8, "..", "и-ди");
    Row(20, "Й", 0xC9, ".---", "и-КРАТ-КО-Е");
    Row(21, "К", 0xCA, "-.-", "КАК-де-ЛА");
    // The space before the last syllable belongs to the expected text. It separates syllables just
    // as a hyphen does, which is why chantFollowsCode accepts both.
    Row(22, "Л", 0xCB, ".-..", "лу-НА-ти ки");
    Row(23, "М", 0xCC, "--", "МА-МА");
    Row(24, "Н", 0xCD, "-.", "НО-мер");
    Row(25, "О", 0xCE, "---", "О-КО-ЛО");
    Row(26, "П", 0xCF, ".--.", "пи-ЛА-ПО-ёт");
    Row(27, "Р", 0xD0, ".-.", "ре-ША-ет");
    Row(28, "С", 0xD1, "...", "са-мо-лет");
    Row(29, "Т", 0xD2, "-", "ТАК");
    Row(30, "У", 0xD3, "..-", "у-нес-ЛО");
    Row(31, "Ф", 0xD4, "..-.", "фи-ли-МОН-чик");
    Row(32, "Х", 0xD5, "....", "хи-ми-чи-те");
    Row(33, "Ц", 0xD6, "-.-.", "ЦА-ги-НА-ги");
    Row(34, "Ч", 0xD7, "---.", "ЧА-ША-ТО-нет");
    Row(35, "Ш", 0xD8, "----", "ША-РО-ВА-РА");
    Row(36, "Щ", 0xD9, "--.-", "ЩУ-КА-жи-ВА");
    Row(37, "Ы", 0xDB, "-.--", "Ы-не-НА-ДО");
    Row(38, "Ь", 0xDC, "-..-", "ТО-мяг-кий-ЗНАК");
    Row(39, "Э", 0xDD, "..-..", "э-ле-РО-ни-ки");
    Row(40, "Ю", 0xDE, "..--", "ю-ли-АН-НА");
    Row(41, "Я", 0xDF, ".-.-", "я-МАЛ-я-МАЛ");
    Row(42, "-", 0x2D, "-...-", "РАЗ-де-ли-ти-КА");
    Row(43, ",", 0x2C, ".-.-.-", "ай-ДА-ай-ДА-ай-ДА");
    Row(44, "/", 0x2F, "-..-.", "НА-тик-ре-НА-тик");
    Row(45, "?", 0x3F, "..--..", "знак-воп-РО-СА-и-ди");
}

void SignsTests::tableAsWritten()
{
    QFETCH(int, entry);
    QFETCH(int, byte);
    QFETCH(QByteArray, kod);
    QFETCH(QString, napevka);
    // Entries are numbered from 1 in the rows, and the table is indexed from 0.
    const TSymvolRec &rec = SymvolTable[std::size_t(entry - 1)];
    QCOMPARE(int(static_cast<std::uint8_t>(rec.Symvol)), byte);
    QCOMPARE(QByteArray(rec.Kod), kod);
    // The table holds Windows-1251 bytes and the expected chant was read from UTF-8, so both sides
    // are brought to Unicode before they are compared.
    QCOMPARE(chantText(rec.Napevka), napevka);
}

void SignsTests::tableHoldsDistinctWellFormedSigns()
{
    // Sets drop duplicates, so if two entries shared a sign or a code, the set would end up
    // smaller than SymvolCount.
    std::set<char> signs;
    std::set<std::string> codes;
    for (const TSymvolRec &rec : SymvolTable) {
        const std::string kod = rec.Kod;
        QVERIFY2(!kod.empty() && kod.size() <= 6, rec.Kod);
        QVERIFY2(kod.find_first_not_of(".-") == std::string::npos, rec.Kod);
        // The length is in bytes, which here means one per letter or hyphen. The chant of entry
        // 45, "знак-воп-РО-СА-и-ди", takes 19 of the 20 allowed.
        QVERIFY(std::strlen(rec.Napevka) <= 20);
        signs.insert(rec.Symvol);
        codes.insert(kod);
    }
    QCOMPARE(signs.size(), SymvolCount);
    QCOMPARE(codes.size(), SymvolCount);
    // The signs the table has no entry for.
    for (char c : {'.', ' ', '\xA8', '\xDA'})
        QVERIFY(!signs.count(c));
    // In order: digits 1..9, 0, then the letters А..Я without Ъ, then - , / ?
    const std::string expected = "1234567890"
                                 "\xC0\xC1\xC2\xC3\xC4\xC5\xC6\xC7\xC8\xC9\xCA\xCB\xCC\xCD\xCE\xCF"
                                 "\xD0\xD1\xD2\xD3\xD4\xD5\xD6\xD7\xD8\xD9\xDB\xDC\xDD\xDE\xDF"
                                 "-,/?";
    // The order matters beyond looks: LatinTwinByEntry and the numbered rows of this test address
    // entries by position, so moving an entry would pair signs with the wrong twins. The expected
    // string has 10 + 31 + 4 = 45 characters.
    std::string order;
    for (const TSymvolRec &rec : SymvolTable)
        order += rec.Symvol;
    QCOMPARE(order, expected);
}

// One syllable per element; a syllable in capitals is a dash, in small letters a dot.
void SignsTests::chantFollowsCode()
{
    // Rebuilds each code from its chant and compares it with the stored one. For "ай-ДА" the
    // syllable "ай" gives a dot and "ДА" a dash, so the result is ".-", the code of А.
    for (const TSymvolRec &rec : SymvolTable) {
        std::string elements;
        std::string syllable;
        // The added hyphen closes the last syllable. The loop emits an element only on reaching a
        // separator, so without it the final dot or dash would be lost.
        const std::string chant = std::string(rec.Napevka) + '-';
        for (char c : chant) {
            if (c != '-' && c != ' ') {
                syllable += c;
                continue;
            }
            // Both flags start true and each letter can only clear them. A syllable in one case
            // leaves exactly one flag set, a mixed one such as "Да" clears both, and an empty one
            // leaves both set, so unequal flags mean a well-formed syllable.
            bool capitals = true;
            bool smalls = true;
            for (char s : syllable) {
                const auto b = static_cast<std::uint8_t>(s);
                capitals = capitals && isCyrillicCapital(b);
                // The extra 0xB8 is ё, needed for the syllable "ёт" in the chant of entry 26.
                smalls = smalls && (isCyrillicSmall(b) || b == 0xB8);
            }
            QVERIFY2(!syllable.empty() && capitals != smalls, nameOf(rec.Symvol));
            elements += capitals ? '-' : '.';
            syllable.clear();
        }
        QCOMPARE(elements, std::string(rec.Kod));
    }
}

void SignsTests::findSymvol_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("entry"); // 1-based, 0 = none
    QTest::addColumn<QByteArray>("kod");
    // These rows pin an exact match on a single byte: small letters and Latin lookalikes are not
    // converted here, and text of any length other than one finds nothing, even when it begins
    // with a sign.
    QTest::newRow("Е is entry 16, a single dot") << QByteArray("\xC5") << 16 << QByteArray(".");
    QTest::newRow(", is entry 43, six elements") << QByteArray(",") << 43 << QByteArray(".-.-.-");
    QTest::newRow("1 is the first entry") << QByteArray("1") << 1 << QByteArray(".----");
    QTest::newRow("? is the last entry") << QByteArray("?") << 45 << QByteArray("..--..");
    QTest::newRow("- is the separator") << QByteArray("-") << 42 << QByteArray("-...-");
    QTest::newRow("small а: none") << QByteArray("\xE0") << 0 << QByteArray();
    QTest::newRow("Latin A: none") << QByteArray("A") << 0 << QByteArray();
    QTest::newRow("space: none") << QByteArray(" ") << 0 << QByteArray();
    QTest::newRow("empty: none") << QByteArray("") << 0 << QByteArray();
    QTest::newRow("two signs: none") << QByteArray("\xC0\xC0") << 0 << QByteArray();
    QTest::newRow("sign then space: none") << QByteArray("\xC5 ") << 0 << QByteArray();
    // The length 2 is given explicitly because the one-argument constructor would stop at the zero
    // byte and yield an empty array, repeating the "empty" row.
    QTest::newRow("zero byte then sign: none") << QByteArray("\0\xC5", 2) << 0 << QByteArray();
}

void SignsTests::findSymvol()
{
    QFETCH(QByteArray, text);
    QFETCH(int, entry);
    QFETCH(QByteArray, kod);
    // The view is built from pointer and size, so a zero byte inside the text reaches FindSymvol
    // instead of ending the text early.
    const TSymvolRec *rec = FindSymvol(std::string_view(text.constData(), text.size()));
    // Rows with entry 0 must end here, since the checks below would index the table at -1 and read
    // through a null pointer.
    if (entry == 0) {
        QCOMPARE(rec, nullptr);
        return;
    }
    // Compares addresses, not contents: the result must point into SymvolTable itself rather than
    // at a copy.
    QCOMPARE(rec, &SymvolTable[entry - 1]);
    QCOMPARE(QByteArray(rec->Kod), kod);
}

void SignsTests::findSymvolOverEveryByte()
{
    int found = 0;
    // The counter is an int because an eight-bit one would wrap at 255 and never end the loop.
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        const TSymvolRec *rec = FindSymvol(std::string_view(&c, 1));
        // A plain scan over the whole table serves as the reference answer. Signs are distinct, as
        // tableHoldsDistinctWellFormedSigns checks, so at most one entry matches.
        const TSymvolRec *plain = nullptr;
        for (const TSymvolRec &r : SymvolTable)
            if (r.Symvol == c)
                plain = &r;
        QVERIFY2(rec == plain, nameOf(c));
        found += rec != nullptr;
    }
    QCOMPARE(found, 45);
}

void SignsTests::latinSymvol_data()
{
    QTest::addColumn<char>("latin");
    QTest::addColumn<char>("sign");
    QTest::newRow("W plays В") << 'W' << '\xC2';
    QTest::newRow("V plays Ж") << 'V' << '\xC6';
    QTest::newRow("C plays Ц") << 'C' << '\xD6';
    QTest::newRow("Y plays Ы") << 'Y' << '\xDB';
    QTest::newRow("small y plays Ы") << 'y' << '\xDB';
    QTest::newRow("Q plays Щ") << 'Q' << '\xD9';
    QTest::newRow("X plays Ь") << 'X' << '\xDC';
    // The next four rows are the characters directly beside the two letter ranges: 0x40 and 0x5B
    // around A to Z, 0x60 and 0x7B around a to z. They catch a range test that is off by one at
    // either end.
    QTest::newRow("@ before A: none") << '@' << '\0';
    QTest::newRow("[ after Z: none") << '[' << '\0';
    QTest::newRow("` before a: none") << '`' << '\0';
    QTest::newRow("{ after z: none") << '{' << '\0';
    QTest::newRow("Cyrillic А: none") << '\xC0' << '\0';
    QTest::newRow("digit: none") << '1' << '\0';
}

void SignsTests::latinSymvol()
{
    QFETCH(char, latin);
    QFETCH(char, sign);
    QCOMPARE(LatinSymvol(latin), sign);
}

// Against the twin column of the table: every twin plays its entry, capital and small, and no
// other byte plays anything; each entry's twin is found back from its sign.
void SignsTests::latinSymvolAgainstTable()
{
    // The string is read by entry position below, so its length must match the table first: 10
    // blanks for the digits, 31 places for the letters and 4 blanks for the last signs.
    QCOMPARE(std::strlen(LatinTwinByEntry), SymvolCount);
    std::set<char> twins;
    for (std::size_t i = 0; i < SymvolCount; ++i) {
        const char latin = LatinTwinByEntry[i];
        if (latin == ' ')
            continue;
        twins.insert(latin);
        QCOMPARE(LatinSymvol(latin), SymvolTable[i].Symvol);
        // In ASCII a small letter lies 0x20 above its capital, so 'W' at 0x57 becomes 'w' at 0x77;
        // both must play В.
        QCOMPARE(LatinSymvol(static_cast<char>(latin + 0x20)), SymvolTable[i].Symvol);
        QCOMPARE(SymvolLatin(SymvolTable[i].Symvol), latin); // and back
    }
    // A full 26 in a set of capitals shows that no letter is missing from the twin string and none
    // stands for two entries.
    QCOMPARE(twins.size(), std::size_t{26});
    // A sign no Latin letter plays has no Latin letter.
    for (std::size_t i = 0; i < SymvolCount; ++i)
        if (LatinTwinByEntry[i] == ' ')
            QCOMPARE(SymvolLatin(SymvolTable[i].Symvol), '\0');
    // Tests only whether a byte plays at all; which sign each letter plays was settled in the loop
    // above. Passing means exactly 52 bytes, the capitals and small letters, give a result other
    // than zero.
    for (int b = 0; b < 256; ++b) {
        const bool letter = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
        QVERIFY2((LatinSymvol(static_cast<char>(b)) != 0) == letter, nameOf(static_cast<char>(b)));
    }
}

void SignsTests::charSymvol_data()
{
    QTest::addColumn<char>("typed");
    QTest::addColumn<char>("sign");
    QTest::newRow("q plays Щ") << 'q' << '\xD9';
    QTest::newRow("Q plays Щ") << 'Q' << '\xD9';
    QTest::newRow("x plays Ь") << 'x' << '\xDC';
    QTest::newRow("ю plays Ю") << '\xFE' << '\xDE';
    QTest::newRow("ч plays Ч") << '\xF7' << '\xD7';
    QTest::newRow("я, the last byte, plays Я") << '\xFF' << '\xDF';
    QTest::newRow("Я plays itself") << '\xDF' << '\xDF';
    QTest::newRow("? plays itself") << '?' << '?';
    QTest::newRow("0 plays itself") << '0' << '0';
    // The hyphen is in the table as entry 42, yet typing it must give nothing. ItemSymvol differs
    // from CharSymvol on exactly this character.
    QTest::newRow("- plays nothing") << '-' << '\0';
    QTest::newRow(". plays nothing") << '.' << '\0';
    QTest::newRow("Ё plays Е") << '\xA8' << '\xC5';
    QTest::newRow("ё plays Е") << '\xB8' << '\xC5';
    // Ъ has no entry in the table. The small ъ in the next row becomes 0xFA - 0x20 = 0xDA, the
    // same missing sign, and so gives nothing either.
    QTest::newRow("Ъ plays nothing") << '\xDA' << '\0';
    QTest::newRow("ъ plays nothing") << '\xFA' << '\0';
    QTest::newRow("space plays nothing") << ' ' << '\0';
    QTest::newRow("carriage return plays nothing") << '\r' << '\0';
    QTest::newRow("zero byte plays nothing") << '\0' << '\0';
}

void SignsTests::charSymvol()
{
    QFETCH(char, typed);
    QFETCH(char, sign);
    QCOMPARE(CharSymvol(typed), sign);
}

// Plainly: a Latin letter plays its twin, a small Cyrillic letter its capital, Ё and ё play Е,
// anything else itself if that is a sign of the table, the separator "-" excepted.
void SignsTests::charSymvolOverEveryByte()
{
    std::set<char> reached;
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        char expected = 0;
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z')) {
            // The letter mapping is taken from LatinSymvol, which latinSymvolAgainstTable checks
            // separately; this test only requires CharSymvol to agree with it.
            expected = LatinSymvol(c);
        } else if (b == 0xA8 || b == 0xB8) {
            expected = '\xC5';
        } else {
            // Small letters from 0xE0 drop by 0x20 to their capital, so 0xFE becomes 0xDE, Ю.
            // Other bytes stay as they are and play only if the table has them.
            const char capital = b >= 0xE0 ? static_cast<char>(b - 0x20) : c;
            if (capital != '-' && FindSymvol(std::string_view(&capital, 1)))
                expected = capital;
        }
        QVERIFY2(CharSymvol(c) == expected, nameOf(c));
        if (expected)
            reached.insert(expected);
    }
    // All 45 signs except the hyphen can be typed, hence 44.
    QCOMPARE(reached.size(), std::size_t{44});
    QVERIFY(!reached.count('-'));
}

// An item's character: every sign of the table plays itself, "-" too; what the keyboard plays
// it plays alike; nothing else plays.
void SignsTests::itemSymvolOverEveryByte()
{
    for (const TSymvolRec &rec : SymvolTable)
        QVERIFY2(ItemSymvol(rec.Symvol) == rec.Symvol, nameOf(rec.Symvol));
    std::set<char> reached;
    // Divides the bytes into three groups: those CharSymvol plays must give the same sign here,
    // the hyphen was covered by the loop above, and the rest must give zero.
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        if (CharSymvol(c) != 0)
            QVERIFY2(ItemSymvol(c) == CharSymvol(c), nameOf(c));
        else if (c != '-')
            QVERIFY2(ItemSymvol(c) == 0, nameOf(c));
        if (ItemSymvol(c) != 0)
            reached.insert(ItemSymvol(c));
    }
    // The 44 signs CharSymvol can reach plus the hyphen make up the full table of 45.
    QCOMPARE(reached.size(), SymvolTable.size());
}

void SignsTests::keypadCaptions()
{
    std::set<int> emptyLatin;
    for (int key = FirstLetterKey; key <= LastLetterKey; ++key) {
        // Key numbers start at FirstLetterKey while the array starts at 0, hence the subtraction.
        const TKeyCaption &cap = KeypadCaptions[key - FirstLetterKey];
        const std::string start = cap.Start, cyrillic = cap.Cyrillic, latin = cap.Latin;
        QCOMPARE(start.size(), std::size_t{1});
        QCOMPARE(cyrillic.size(), std::size_t{1});
        // Keys 24 and 45 carry signs, not letters, and swap them between layouts: key 24 shows "?"
        // at the start and "/" in the Cyrillic and Latin layouts, and key 45 does the reverse.
        // They leave the loop early because the letter checks below would fail on them.
        if (key == 24 || key == 45) {
            QCOMPARE(start, std::string(key == 24 ? "?" : "/"));
            QCOMPARE(cyrillic, std::string(key == 24 ? "/" : "?"));
            QCOMPARE(latin, cyrillic);
            QCOMPARE(cap.LatinPlays, cyrillic[0]);
            continue;
        }
        QCOMPARE(start, cyrillic);
        QVERIFY(isCyrillicCapital(static_cast<std::uint8_t>(cyrillic[0])));
        // A blank Latin caption must go with a LatinPlays of zero, so the key is silent in that
        // layout. The key numbers are collected to check that these are the five expected keys and
        // no others.
        if (latin.empty()) {
            emptyLatin.insert(key);
            QCOMPARE(cap.LatinPlays, '\0');
            continue;
        }
        QCOMPARE(latin.size(), std::size_t{1});
        QVERIFY(latin[0] >= 'A' && latin[0] <= 'Z');
        // The caption shows the Latin letter, while LatinPlays holds the table sign it stands for:
        // a key captioned "W" must hold 0xC2, В.
        QCOMPARE(cap.LatinPlays, LatinSymvol(latin[0]));
    }
    QCOMPARE(emptyLatin, (std::set<int>{23, 34, 35, 43, 44}));
}

// Row 1 (1..0 and ","), the wide "-" key and the letter keys reach these signs; the "." key
// plays Т Ч К and has no sign of its own.
void SignsTests::keypadReach_data()
{
    QTest::addColumn<int>("layout"); // 0 start, 1 Cyrillic, 2 Latin
    QTest::addColumn<int>("signs");
    QTest::addColumn<QByteArray>("missing");
    // The counts add up from three sources: 12 signs outside the letter keys, 2 from keys 24 and
    // 45, and the letters. With 31 Cyrillic letters that makes 45; with 26 Latin ones it makes 40,
    // leaving out the five signs without a Latin twin.
    QTest::newRow("start layout: all 45") << 0 << 45 << QByteArray();
    QTest::newRow("Cyrillic layout: all 45") << 1 << 45 << QByteArray();
    QTest::newRow("Latin layout: all but Ч Ш Э Ю Я")
        << 2 << 40 << QByteArray("\xD7\xD8\xDD\xDE\xDF");
}

void SignsTests::keypadReach()
{
    QFETCH(int, layout);
    QFETCH(int, signs);
    QFETCH(QByteArray, missing);
    // Seeds the set with the 12 signs that do not come from KeypadCaptions; the loop adds what the
    // letter keys play in the chosen layout.
    std::set<char> reached{'1', '2', '3', '4', '5', '6', '7', '8', '9', '0', ',', '-'};
    for (const TKeyCaption &cap : KeypadCaptions) {
        // In the first two layouts the caption is itself the sign played. In the Latin one it is a
        // Latin letter, which is not in the table, so LatinPlays is read instead.
        const char played = layout == 0   ? cap.Start[0]
                            : layout == 1 ? cap.Cyrillic[0]
                                          : cap.LatinPlays;
        // Zero marks a key that plays nothing in this layout. Inserting it would spoil the count
        // and fail the lookup below.
        if (played)
            reached.insert(played);
    }
    for (char c : reached)
        QVERIFY2(FindSymvol(std::string_view(&c, 1)), nameOf(c));
    QCOMPARE(int(reached.size()), signs);
    for (char c : missing)
        QVERIFY2(!reached.count(c), nameOf(c));
}

void SignsTests::groupLists()
{
    // The mixed lists are digits followed by letters, so their sizes are sums: 10 + 31 = 41 and 10
    // + 26 = 36. The fixed loop bounds further down depend on these sizes.
    QCOMPARE(GroupLists[glDigits].size(), std::size_t{10});
    QCOMPARE(GroupLists[glCyrillic].size(), std::size_t{31});
    QCOMPARE(GroupLists[glLatin].size(), std::size_t{26});
    QCOMPARE(GroupLists[glMixedCyrillic].size(), std::size_t{41});
    QCOMPARE(GroupLists[glMixedLatin].size(), std::size_t{36});

    for (std::size_t i = 0; i < GroupDigits.size(); ++i) {
        // The digits run from 0 to 9 by value here, unlike SymvolTable, where 0 comes after 9.
        QCOMPARE(GroupDigits[i].Symvol, char('0' + i));
        QCOMPARE(GroupDigits[i].Text, char('0' + i));
    }
    // The Cyrillic letters in the order of the keypad's letter keys; the Latin letters in the
    // same order without the five that have no Latin twin, each written as its Latin capital.
    std::string keyOrder;
    // Takes the order from the keypad itself, so rearranging its keys without rearranging the
    // group lists makes this test fail. The capital check skips the two keys that carry "?" and
    // "/".
    for (const TKeyCaption &cap : KeypadCaptions)
        if (isCyrillicCapital(static_cast<std::uint8_t>(cap.Cyrillic[0])))
            keyOrder += cap.Cyrillic[0];
    QCOMPARE(keyOrder.size(), std::size_t{31});
    std::string cyrillic, latinPlayed, twinned;
    for (const TGroupEntry &e : GroupCyrillic) {
        QCOMPARE(e.Text, e.Symvol);
        cyrillic += e.Symvol;
    }
    // Removes Ш, Э, Я, Ч and Ю, the letters no Latin letter plays, and keeps the rest in key
    // order: 31 - 5 = 26, the size of the Latin list.
    for (char c : keyOrder)
        if (std::string("\xD8\xDD\xDF\xD7\xDE").find(c) == std::string::npos)
            twinned += c;
    for (const TGroupEntry &e : GroupLatin) {
        QVERIFY(e.Text >= 'A' && e.Text <= 'Z');
        // Text is the letter shown and Symvol the sign played, so an entry written 'V' must carry
        // Ж.
        QCOMPARE(LatinSymvol(e.Text), e.Symvol);
        latinPlayed += e.Symvol;
    }
    QCOMPARE(cyrillic, keyOrder);
    QCOMPARE(latinPlayed, twinned);

    // The first ten places of both mixed lists are the digits in GroupDigits order; the letters
    // then start at index 10, which is the offset used in the loops below.
    for (std::size_t i = 0; i < 10; ++i) {
        QCOMPARE(GroupMixedCyrillic[i].Symvol, GroupDigits[i].Symvol);
        QCOMPARE(GroupMixedLatin[i].Symvol, GroupDigits[i].Symvol);
    }
    for (std::size_t i = 0; i < 31; ++i)
        QCOMPARE(GroupMixedCyrillic[10 + i].Symvol, GroupCyrillic[i].Symvol);
    for (std::size_t i = 0; i < 26; ++i) {
        QCOMPARE(GroupMixedLatin[10 + i].Symvol, GroupLatin[i].Symvol);
        // Text is compared as well as Symvol because the two differ in the Latin list, so a
        // matching sign alone would not show that the right letter is displayed.
        QCOMPARE(GroupMixedLatin[10 + i].Text, GroupLatin[i].Text);
    }
}

QTEST_APPLESS_MAIN(SignsTests)
#include "SignsTests.moc"
