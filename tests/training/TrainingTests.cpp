// The copy check's alignment and score, and the training options in Morse.ini.

#include "TrainingTests.h"

#include "training/CopyCheck.h"
#include "training/TrainingSettings.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Goes through UCS-4 so that a character outside the 16-bit range, which QString holds as two
// units, becomes one sign. The emoji in the checkCopy rows depends on this: it must count as one
// wrong sign, not two.
std::u32string u32(const QString &text)
{
    const QList<uint> ucs4 = text.toUcs4();
    return std::u32string(ucs4.begin(), ucs4.end());
}

std::vector<std::u32string> groups(const QStringList &texts)
{
    std::vector<std::u32string> result;
    for (const QString &text : texts)
        result.push_back(u32(text));
    return result;
}

// The marks of a result, one letter a sign (R right, W wrong, M missed, X extra), groups
// separated by "|".
QString marks(const training::CopyResult &result)
{
    QStringList parts;
    for (const training::AlignedGroup &group : result.groups) {
        QString part;
        // The mark's numeric value indexes the string, so the letters must stay in the order of
        // the enumerators: right 0, wrong 1, missed 2, extra 3.
        for (const training::AlignedSign &sign : group.signs)
            part += QLatin1Char("RWMX"[int(sign.mark)]);
        parts << part;
    }
    return parts.join(QLatin1Char('|'));
}

// An alignment's cost as the check ranks it: fewer edits first, then more signs right; the
// second is kept negated so that std::min takes the best.
using Cost = std::pair<int, int>; // edits, -right

// Adds both parts separately, since std::pair has no addition of its own. Costs of parts of an
// alignment can be summed this way because edits and signs right are both plain counts.
Cost plus(Cost a, Cost b)
{
    return {a.first + b.first, a.second + b.second};
}

// Edit distance between two groups: d[i][j] is the best cost of aligning the first i signs of a
// with the first j of b. For "12345" against "1245" the result is {1, -4}: one sign missed, four
// right.
Cost signsCost(const std::u32string &a, const std::u32string &b)
{
    std::vector<std::vector<Cost>> d(a.size() + 1, std::vector<Cost>(b.size() + 1));
    // Against nothing, i signs cost i edits and none is right. The same holds for the top row,
    // where j copied signs are all extra.
    for (std::size_t i = 0; i <= a.size(); ++i)
        d[i][0] = {int(i), 0};
    for (std::size_t j = 0; j <= b.size(); ++j)
        d[0][j] = {int(j), 0};
    for (std::size_t i = 1; i <= a.size(); ++i)
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const bool same = training::sameSign(a[i - 1], b[j - 1]);
            // The three choices are to pair the two signs, to miss the sent one, or to take the
            // copied one as extra. Pairs compare by their first member and then the second, so {3,
            // -2} beats {3, -1}: equal edits, one more sign right.
            d[i][j] = std::min({plus(d[i - 1][j - 1], {same ? 0 : 1, same ? -1 : 0}),
                                plus(d[i - 1][j], {1, 0}), plus(d[i][j - 1], {1, 0})});
        }
    return d[a.size()][b.size()];
}

// The best cost of any alignment of the groups, by the plain full table.
Cost leastCost(const std::vector<std::u32string> &sent, const std::vector<std::u32string> &copied)
{
    // The same recurrence one level up, with whole groups in place of signs: d[i][j] covers the
    // first i sent and the first j copied groups.
    const std::size_t n = sent.size(), m = copied.size();
    std::vector<std::vector<Cost>> d(n + 1, std::vector<Cost>(m + 1));
    // A group without a partner costs one edit for each of its signs, so leaving out "123" costs
    // 3.
    for (std::size_t i = 1; i <= n; ++i)
        d[i][0] = plus(d[i - 1][0], {int(sent[i - 1].size()), 0});
    for (std::size_t j = 1; j <= m; ++j)
        d[0][j] = plus(d[0][j - 1], {int(copied[j - 1].size()), 0});
    // Pairing two groups costs what their signs cost. This fills a complete sign table for each
    // pair of groups, which is slow, but no candidate is left out, so the result can serve as the
    // reference.
    for (std::size_t i = 1; i <= n; ++i)
        for (std::size_t j = 1; j <= m; ++j)
            d[i][j] = std::min({plus(d[i - 1][j - 1], signsCost(sent[i - 1], copied[j - 1])),
                                plus(d[i - 1][j], {int(sent[i - 1].size()), 0}),
                                plus(d[i][j - 1], {int(copied[j - 1].size()), 0})});
    return d[n][m];
}

// The check of the copied groups, two blanks after each, against the plain full table: the
// same least number of edits, and as many signs right.
void checkAgainstTheFullTable(const std::vector<std::u32string> &sent,
                              const std::vector<std::u32string> &copied)
{
    // The blanks keep neighbouring groups apart in the running text, so the check has to find the
    // same groups again that the table receives ready split.
    std::u32string copy;
    for (const std::u32string &c : copied)
        copy += c + U"  ";
    const training::CopyResult result = training::checkCopy(sent, copy);
    const Cost least = leastCost(sent, copied);
    // Totals are compared rather than the alignments themselves, since different alignments can
    // tie on both edits and signs right. A failing QCOMPARE returns from this helper alone, so
    // callers that loop must look at QTest::currentTestFailed().
    QCOMPARE(result.wrong + result.missed + result.extra, least.first);
    QCOMPARE(result.right, -least.second);
}

} // namespace

// Qt Test runs each private slot as a test. Where a slot has a partner ending in _data, that one
// fills the table first and the test then runs once per row, reading the row with QFETCH.
class TrainingTests : public QObject
{
    Q_OBJECT

private slots:
    // The letters in expectedMarks are those of marks(). The column right counts the R marks, and
    // sentSigns counts the signs sent, so extra signs leave it unchanged.
    void checkCopy_data()
    {
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QString>("copy");
        QTest::addColumn<QString>("expectedMarks");
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("sentSigns");

        const QStringList two{"123", "456"};
        QTest::newRow("exact copy") << two << "123 456"
                                    << "RRR|RRR" << 6 << 6;
        QTest::newRow("one wrong sign") << two << "123 486"
                                        << "RRR|RWR" << 5 << 6;
        // Comparing by position would make 3, 4 and 5 all wrong or missed. The alignment leaves a
        // gap at the 3 and finds 4 and 5 right again.
        QTest::newRow("one missed sign costs one, not the rest of its group")
            << QStringList{"12345"} << "1245"
            << "RRMRR" << 4 << 5;
        // Either 5 of "4556" could be the extra one at the same cost. The expected RXRR settles
        // it: the first is extra and the second is right.
        QTest::newRow("one extra sign") << two << "123 4556"
                                        << "RRR|RXRR" << 6 << 6;
        // Pairing 789 with the sent 456 would cost three wrong signs and then three missed, 6
        // edits. Leaving out 456 costs 3.
        QTest::newRow("a whole group missed") << QStringList{"123", "456", "789"} << "123 789"
                                              << "RRR|MMM|RRR" << 6 << 9;
        QTest::newRow("a whole extra group") << QStringList{"123"} << "123 999"
                                             << "RRR|XXX" << 3 << 3;
        QTest::newRow("a missed sign leaves the next group in place")
            << QStringList{"12345", "67890"} << "1345 67890"
            << "RMRRR|RRRRR" << 9 << 10;
        // Letters of the two alphabets count as the same sign when they share a Morse code: V and
        // Ж, Q and Щ, X and Ь.
        QTest::newRow("Cyrillic copy of Latin groups, small letters")
            << QStringList{"VQX"} << QString::fromUtf8("жщь") << "RRR" << 3 << 3;
        QTest::newRow("Latin copy of Cyrillic groups, either case")
            << QStringList{QString::fromUtf8("ЖЩЬ"), QString::fromUtf8("АБЦ")} << "vQx aBc"
            << "RRR|RRR" << 6 << 6;
        QTest::newRow("Ё and ё copied for Е, and Е for a sent Ё")
            << QStringList{QString::fromUtf8("ЕЕЕ"), QString::fromUtf8("Ё")}
            << QString::fromUtf8("ёЁе е") << "RRR|R" << 4 << 4;
        // The two letters look alike but sound different: the Cyrillic С has the code of the Latin
        // S. Matching by shape would wrongly accept this copy.
        QTest::newRow("Cyrillic С is no twin of Latin C (which plays Ц)")
            << QStringList{"C"} << QString::fromUtf8("С") << "W" << 0 << 1;
        QTest::newRow("extra blanks, tabs and line breaks") << two << "  123\r\n\n\t456  \n"
                                                            << "RRR|RRR" << 6 << 6;
        QTest::newRow("an empty copy: everything missed") << two << ""
                                                          << "MMM|MMM" << 0 << 6;
        QTest::newRow("a copy of blanks only: everything missed") << two << " \n \n"
                                                                  << "MMM|MMM" << 0 << 6;
        // The 1 is right, and the other three characters are each paired with a sent digit and
        // wrong. They are neither dropped nor counted as extra, so the group keeps its length of
        // four.
        QTest::newRow("characters outside the sign table count as wrong")
            << QStringList{"1234"} << QString::fromUtf8("1#ё😀") << "RWWW" << 1 << 4;
        QTest::newRow("a stopped transmission: the group cut short as far as it sounded")
            << QStringList{"12345", "67"} << "12345 67"
            << "RRRRR|RR" << 7 << 7;
        QTest::newRow("a stopped transmission copied beyond what sounded")
            << QStringList{"12345", "67"} << "12345 678"
            << "RRRRR|RRX" << 7 << 7;
        // With no sent group to pair with, the copied group still appears in the result, all
        // extra, and the number of signs sent is 0.
        QTest::newRow("nothing sent, something copied") << QStringList{} << "12"
                                                        << "XX" << 0 << 0;
        // Taking the first Б as extra, В right, А missed, Б right and the last В missed costs 3
        // edits with 2 right. Pairing В with Б and А with В as wrong, then Б right and В missed,
        // also costs 3 but has 1 right, so the first must win.
        QTest::newRow("of equally cheap alignments, the one with the most signs right")
            << QStringList{QString::fromUtf8("ВАБВ")} << QString::fromUtf8("БВБ") << "XRMRM" << 2
            << 4;
    }

    void checkCopy()
    {
        QFETCH(QStringList, sent);
        QFETCH(QString, copy);
        QFETCH(QString, expectedMarks);
        QFETCH(int, right);
        QFETCH(int, sentSigns);
        const training::CopyResult result = training::checkCopy(groups(sent), u32(copy));
        QCOMPARE(marks(result), expectedMarks);
        QCOMPARE(result.right, right);
        QCOMPARE(result.sent, sentSigns);
        // Extra signs stay out of this sum because nothing was sent for them.
        QCOMPARE(result.sent, result.right + result.wrong + result.missed);
        // Every sent sign and every copied sign appears once, in order.
        std::u32string sentBack, copiedBack;
        // A zero in sent or copied means that the side has no sign here, as with an extra or a
        // missed one. Joining the nonzero ones over all groups must give back both texts.
        for (const training::AlignedGroup &group : result.groups)
            for (const training::AlignedSign &sign : group.signs) {
                if (sign.sent)
                    sentBack += sign.sent;
                if (sign.copied)
                    copiedBack += sign.copied;
            }
        std::u32string sentAll;
        for (const std::u32string &g : groups(sent))
            sentAll += g;
        std::u32string copiedAll;
        // The copy is split the same way first, which removes the blanks. The signs are compared
        // as typed, so the alignment must not change their case or alphabet.
        for (const std::u32string &g : training::splitGroups(u32(copy)))
            copiedAll += g;
        QVERIFY(sentBack == sentAll);
        QVERIFY(copiedBack == copiedAll);
    }

    // Each value is a single char16_t, which is enough because the characters used here all fit in
    // 16 bits. The rows cover both directions, since the first argument is the sent sign and the
    // second the copied one.
    void sameSign_data()
    {
        QTest::addColumn<char16_t>("sent");
        QTest::addColumn<char16_t>("copied");
        QTest::addColumn<bool>("same");
        QTest::newRow("ё for Е") << u'Е' << u'ё' << true;
        QTest::newRow("Ё for Е") << u'Е' << u'Ё' << true;
        QTest::newRow("е for Ё") << u'Ё' << u'е' << true;
        QTest::newRow("Е for ё") << u'ё' << u'Е' << true;
        // Two rules apply together: Latin E is the same sign as Cyrillic Е, and ё counts as Е.
        QTest::newRow("ё for Latin E, the twin of Е") << u'E' << u'ё' << true;
        QTest::newRow("Latin e for Ё") << u'Ё' << u'e' << true;
        QTest::newRow("ё for Ж") << u'Ж' << u'ё' << false;
        QTest::newRow("Ё for Э") << u'Э' << u'Ё' << false;
        QTest::newRow("small к for Latin K") << u'K' << u'к' << true;
        QTest::newRow("Latin k for К") << u'К' << u'k' << true;
        QTest::newRow("Cyrillic С for Latin C") << u'C' << u'С' << false;
        // A character that has no Morse sign in the table still equals itself, so unknown
        // characters do not all differ from each other by default.
        QTest::newRow("the same character outside the table") << u'#' << u'#' << true;
    }

    void sameSign()
    {
        QFETCH(char16_t, sent);
        QFETCH(char16_t, copied);
        QFETCH(bool, same);
        QCOMPARE(training::sameSign(sent, copied), same);
    }

    // Checks that the alignment keeps the typed sign, here the small и, while the list of
    // confusions is built from it separately.
    void wrongCopyShowsWhatWasTyped()
    {
        const training::CopyResult result =
            training::checkCopy(groups({QString::fromUtf8("ЖЖЖ"), QString::fromUtf8("ЖИ")}),
                                u32(QString::fromUtf8("жиж и")));
        QCOMPARE(marks(result), QStringLiteral("RWR|MR"));
        QCOMPARE(result.groups[0].signs[1].copied, U'и');
        QCOMPARE(result.groups[0].signs[1].sent, U'Ж');
        // Confusions: what was sent and copied (upper case), most frequent first.
        const std::vector<training::Confusion> confusions = result.confusions();
        // One Ж was copied as И and another was missed, so there are two confusions with a count
        // of 1 each. Their order is not checked here, only that the counts add up to 2.
        QCOMPARE(int(confusions.size()), 2);
        QCOMPARE(confusions[0].count + confusions[1].count, 2);
        // In both groups the 2 is copied as 7, and the 5 of the last group is missed. The count of
        // 2 must therefore come before the count of 1.
        const training::CopyResult twice =
            training::checkCopy(groups({"123", "123", "45"}), u32(QStringLiteral("173 173 4")));
        const std::vector<training::Confusion> ranked = twice.confusions();
        QCOMPARE(int(ranked.size()), 2);
        QCOMPARE(ranked[0].sent, U'2');
        QCOMPARE(ranked[0].copied, U'7');
        QCOMPARE(ranked[0].count, 2);
        QCOMPARE(ranked[1].sent, U'5');
        // A missed sign is a confusion too, with 0 in place of a copied sign.
        QCOMPARE(ranked[1].copied, char32_t(0));
        QCOMPARE(ranked[1].count, 1);
    }

    void confusionsAreCountedPerSignAsHeard_data()
    {
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QString>("copy");
        QTest::addColumn<QString>("expected");
        // The sent letters are Cyrillic К, Latin K and Cyrillic К. All three sound alike, so they
        // are merged into one entry under the Cyrillic letter. Without the merge there would be
        // two entries, with counts 2 and 1.
        QTest::newRow("К and Latin K missed: one sign missed")
            << QStringList{QString::fromUtf8("КK"), QString::fromUtf8("К")} << ""
            << "К-3";
        QTest::newRow("Л copied as Latin K and as Cyrillic К: one confusion")
            << QStringList{QString::fromUtf8("ЛЛ")} << "K" + QString::fromUtf8("К") << "ЛК2";
        // Only the first two signs are confusions. The third Л is right and must not be counted.
        QTest::newRow("small copies in either layout")
            << QStringList{QString::fromUtf8("ЛЛЛ")} << "k" + QString::fromUtf8("кЛ") << "ЛК2";
        QTest::newRow("Latin L and Cyrillic Л, each copied as Ж")
            << QStringList{QString::fromUtf8("LЛ")} << QString::fromUtf8("Жж") << "ЛЖ2";
        QTest::newRow("ё copied for Ж is Е")
            << QStringList{QString::fromUtf8("ЖЖ")} << QString::fromUtf8("ёЕ") << "ЖЕ2";
        // The copied X stands for Ь and S for С. Both confusions have a count of 1, and the
        // expected order puts С before Ь, which is also the order of their character codes.
        QTest::newRow("Latin C is Ц, not Cyrillic С")
            << QStringList{"CC"} << "XS" << QString::fromUtf8("ЦС1 ЦЬ1");
        // The 2 is copied as 7, the / of the second group is missed, and the single ? is copied as
        // /. An entry such as 271 reads as 2 sent, 7 copied, once. All three counts tie, and the
        // expected order follows the code of the sent sign: / then 2 then ?.
        QTest::newRow("digits and punctuation stay themselves")
            << QStringList{"123", "1/?", "?"} << "173 1? /"
            << "/-1 271 ?/1";
    }

    // Each confusion as the sign sent, the copy ('-' for missed) and the count, most frequent
    // first.
    void confusionsAreCountedPerSignAsHeard()
    {
        QFETCH(QStringList, sent);
        QFETCH(QString, copy);
        QFETCH(QString, expected);
        // Everything is joined into one string so that a single comparison covers the entries,
        // their counts and their order.
        QStringList found;
        for (const training::Confusion &c :
             training::checkCopy(groups(sent), u32(copy)).confusions())
            found << QString::fromUcs4(&c.sent, 1) +
                         (c.copied == 0 ? QStringLiteral("-") : QString::fromUcs4(&c.copied, 1)) +
                         QString::number(c.count);
        QCOMPARE(found.join(QLatin1Char(' ')), expected);
    }

    // The banded alignment finds the least cost that the plain full table finds.
    void alignmentCostIsLeast()
    {
        // The fixed seed gives the same rounds on each run, so a failure can be repeated.
        QRandomGenerator random(20261224);
        const char32_t alphabet[] = U"0123456789";
        for (int round = 0; round < 400; ++round) {
            // One to eleven groups, with one to five signs in each. The upper bound of bounded()
            // is exclusive.
            std::vector<std::u32string> sent(std::size_t(random.bounded(1, 12)));
            for (std::u32string &g : sent)
                for (int k = random.bounded(1, 6); k > 0; --k)
                    g += alphabet[random.bounded(10)];
            // A copy made of the sent groups with mistakes: signs changed, dropped, added,
            // groups dropped or added.
            std::vector<std::u32string> copied;
            for (const std::u32string &g : sent) {
                if (random.bounded(8) == 0)
                    continue;
                std::u32string c;
                for (const char32_t s : g) {
                    // Of ten equally likely values, 0 drops the sign, 1 replaces it, 2 adds
                    // another after it, and the rest copy it unchanged. A replacement may happen
                    // to draw the same digit, which does no harm because the expected cost is
                    // computed from the finished copy.
                    const int what = random.bounded(10);
                    if (what == 0)
                        continue;
                    c += what == 1 ? alphabet[random.bounded(10)] : s;
                    if (what == 2)
                        c += alphabet[random.bounded(10)];
                }
                // A group that lost all its signs leaves nothing in the text of the copy, so it is
                // left out of the table's input as well.
                if (!c.empty())
                    copied.push_back(c);
                if (random.bounded(10) == 0)
                    copied.push_back(U"99");
            }
            checkAgainstTheFullTable(sent, copied);
            // The failed comparison ended only the helper, so without this the loop would carry on
            // and report further rounds.
            if (QTest::currentTestFailed())
                return;
        }
    }

    // Any sent groups and any copy give a result, whatever their lengths: every sent sign is
    // right, wrong or missed, every copied sign right, wrong or extra, each in its order.
    void alignmentIsTotal()
    {
        QRandomGenerator random(20261225);
        const char32_t alphabet[] = U"0123456789АБВГ";
        for (int round = 0; round < 60; ++round) {
            // The first three rounds send exactly 0, 1 and 2 signs, so the empty and the smallest
            // inputs are always covered. Later rounds send up to 2000.
            const int sentSigns = round < 3 ? round : random.bounded(0, 2001);
            std::vector<std::u32string> sent;
            for (int left = sentSigns; left > 0;) {
                // The last group is cut to what is left, so the group sizes add up to exactly
                // sentSigns.
                const int size = std::min(left, random.bounded(1, 9));
                std::u32string g;
                for (int k = 0; k < size; ++k)
                    g += alphabet[random.bounded(14)];
                sent.push_back(g);
                left -= size;
            }
            // Edits from a few to most of the copy: signs changed, dropped or added, groups
            // dropped, run together or split, long runs of the copy left out or made up.
            const int rate = random.bounded(1, 60);
            std::u32string copy;
            for (const std::u32string &g : sent) {
                if (random.bounded(100) < rate)
                    continue;
                for (const char32_t s : g) {
                    const int what = random.bounded(100);
                    if (what < rate / 3)
                        continue;
                    copy += what < rate / 2 ? alphabet[random.bounded(14)] : s;
                    // A blank inside a group splits it in two, in about 3 of 100 signs.
                    if (what >= 97)
                        copy += U' ';
                }
                // Leaving out the blanks runs this group together with the next one.
                if (random.bounded(100) >= rate / 4)
                    copy += U"  ";
                // Now and then up to 199 made-up signs are inserted, with a blank in every sixth
                // place, to push the copy far away from the sent text.
                if (random.bounded(200) == 0)
                    for (int k = random.bounded(1, 200); k > 0; --k)
                        copy += k % 6 == 0 ? U' ' : alphabet[random.bounded(14)];
            }
            // The cost is not compared with the full table here. With damage this heavy the test
            // asks only that the result accounts for all signs.
            const training::CopyResult result = training::checkCopy(sent, copy);
            std::u32string sentSeen, copiedSeen, sentAll, copiedAll;
            for (const training::AlignedGroup &group : result.groups)
                for (const training::AlignedSign &sign : group.signs) {
                    // Each comparison works in both directions: an extra sign has no sent sign and
                    // no other mark may lack one, and likewise a missed sign and the copied one.
                    QCOMPARE(sign.sent == 0, sign.mark == training::Mark::Extra);
                    QCOMPARE(sign.copied == 0, sign.mark == training::Mark::Missed);
                    if (sign.sent != 0)
                        sentSeen += sign.sent;
                    if (sign.copied != 0)
                        copiedSeen += sign.copied;
                }
            for (const std::u32string &g : sent)
                sentAll += g;
            for (const std::u32string &g : training::splitGroups(copy))
                copiedAll += g;
            QVERIFY(sentSeen == sentAll);
            QVERIFY(copiedSeen == copiedAll);
            // The three sums tie the counters to the two texts: right and wrong signs appear in
            // both, missed ones only in what was sent, extra ones only in the copy.
            QCOMPARE(result.sent, int(sentAll.size()));
            QCOMPARE(result.right + result.wrong + result.missed, result.sent);
            QCOMPARE(result.right + result.wrong + result.extra, int(copiedAll.size()));
        }
    }

    // A check at the limits runs in a child whose address space may grow by 64 MB at most;
    // the child ends with 0 only when the check finished and its counts add up.
    void longCopyIsCheckedInBoundedMemory_data()
    {
        QTest::addColumn<int>("sentGroups");
        QTest::addColumn<int>("sentSize");
        QTest::addColumn<int>("copiedGroups");
        QTest::addColumn<int>("copySize");
        // The rows take the sizes from the limits themselves, so they follow when the limits
        // change. The first two rows stress the alignment of signs within one long word, the
        // others the alignment of many small groups.
        const int sent = int(training::MaxCheckedSigns), copy = int(training::MaxCheckedCopySigns);
        QTest::newRow("one word sent, the copy one group") << 1 << sent << 1 << copy;
        QTest::newRow("one word sent, the copy one group of half") << 1 << sent << 1 << copy / 2;
        QTest::newRow("one-sign words sent, the copy half as many") << sent << 1 << copy / 2 << 1;
        QTest::newRow("half as many one-sign words, the copy one-sign groups")
            << sent / 2 << 1 << copy << 1;
        QTest::newRow("groups of 5 sent, the copy one-sign groups") << sent / 5 << 5 << copy << 1;
    }
    void longCopyIsCheckedInBoundedMemory()
    {
        QFETCH(int, sentGroups);
        QFETCH(int, sentSize);
        QFETCH(int, copiedGroups);
        QFETCH(int, copySize);
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("AddressSanitizer reserves address space of its own");
#endif
        // Both texts are built before the fork, so their memory is already part of the size
        // measured in the child and does not use up the allowance.
        QRandomGenerator random(20261226);
        const char32_t alphabet[] = U"0123456789АБВГДЕЖЗИЙК";
        auto sent = std::vector<std::u32string>(std::size_t(sentGroups));
        for (std::u32string &g : sent)
            for (int k = 0; k < sentSize; ++k)
                g += alphabet[random.bounded(20)];
        std::u32string copy;
        for (int g = 0; g < copiedGroups; ++g) {
            for (int k = 0; k < copySize; ++k)
                copy += alphabet[random.bounded(20)];
            copy += U' ';
        }
        // The limit is set in a child process because it would otherwise stay in force for the
        // tests that follow.
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            long pages = 0;
            // The first number in statm is the total size of the address space in pages, the same
            // quantity that RLIMIT_AS limits. If it cannot be read, pages stays 0 and the child
            // gives up below.
            if (FILE *statm = std::fopen("/proc/self/statm", "r")) {
                if (std::fscanf(statm, "%ld", &pages) != 1)
                    pages = 0;
                std::fclose(statm);
            }
            // The allowance is added to the present size, since a fixed limit could already be
            // exceeded by the loaded libraries. 64u << 20 is 67108864 bytes.
            const rlim_t bound = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (64u << 20);
            const rlimit limit{bound, bound};
            // Exit status 2 means the limit could not be set up, which keeps that case apart from
            // a failed check. _exit is used so that the child does not run the exit handlers or
            // flush the output buffers inherited from the parent.
            if (pages == 0 || setrlimit(RLIMIT_AS, &limit) != 0)
                _exit(2);
            // Once the limit is reached, an allocation through new fails with std::bad_alloc,
            // which becomes status 1.
            try {
                const training::CopyResult result = training::checkCopy(sent, copy);
                // Status 3 reports that the check finished but its counts do not add up to the
                // signs sent and copied.
                const bool adds =
                    result.sent == sentGroups * sentSize &&
                    result.right + result.wrong + result.extra == copiedGroups * copySize;
                _exit(adds ? 0 : 3);
            } catch (const std::bad_alloc &) {
                _exit(1);
            }
        }
        int status = 0;
        // Waiting also collects the child, so it does not remain as a zombie. A child ended by a
        // signal has no exit status, which is why WIFEXITED is tested before the status is read.
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY2(WIFEXITED(status), "the check was killed");
        QCOMPARE(WEXITSTATUS(status), 0); // 1: out of memory
    }

    // The banded check against the plain full tables, over copies with every kind of mistake
    // kept within the bands: same least cost, and so the same counts.
    void bandedCheckMatchesTheFullTable_data()
    {
        QTest::addColumn<int>("seed");
        QTest::addColumn<int>("maxGroupSize");
        QTest::addColumn<int>("mistakesPerCent");
        QTest::addColumn<bool>("loseAndAddGroups");
        // Each row has its own seed, so changing or adding one leaves the random texts of the
        // others as they are.
        QTest::newRow("groups of up to 5, few mistakes") << 1 << 5 << 5 << true;
        QTest::newRow("groups of up to 5, many mistakes") << 2 << 5 << 40 << true;
        QTest::newRow("words of up to 40, few mistakes, no groups lost") << 3 << 40 << 5 << false;
        QTest::newRow("words of up to 40, many mistakes, groups lost and added")
            << 4 << 40 << 30 << true;
        QTest::newRow("words of up to 80, mistakes, groups lost and added")
            << 5 << 80 << 15 << true;
    }
    void bandedCheckMatchesTheFullTable()
    {
        QFETCH(int, seed);
        QFETCH(int, maxGroupSize);
        QFETCH(int, mistakesPerCent);
        QFETCH(bool, loseAndAddGroups);
        QRandomGenerator random{quint32(seed)};
        const char32_t alphabet[] = U"0123456789АБВГ";
        for (int round = 0; round < 60; ++round) {
            std::vector<std::u32string> sent(std::size_t(random.bounded(1, 40)));
            for (std::u32string &g : sent)
                for (int k = random.bounded(1, maxGroupSize + 1); k > 0; --k)
                    g += alphabet[random.bounded(14)];
            // At most a few groups lost or added in all, at most a few signs dropped or added
            // in a row: the bands hold the best alignment.
            int groupsLeft = loseAndAddGroups ? 8 : 0;
            std::vector<std::u32string> copied;
            for (const std::u32string &g : sent) {
                if (groupsLeft > 0 && random.bounded(12) == 0) {
                    --groupsLeft;
                    continue;
                }
                std::u32string c;
                for (std::size_t k = 0; k < g.size(); ++k) {
                    const bool mistake = int(random.bounded(100)) < mistakesPerCent;
                    // 0 drops the sign, 1 replaces it, 2 adds one after it, 3 swaps it with the
                    // next, and -1 copies it unchanged.
                    const int what = mistake ? random.bounded(4) : -1;
                    if (what == 0)
                        continue; // dropped
                    // The last sign of a group has no neighbour to swap with, so it falls through
                    // and is copied as it is. After a swap, k moves past the partner, which has
                    // already been written. Copying "12" as "21" costs 2 edits with 1 sign right:
                    // one missed and one extra around the sign that matches.
                    if (what == 3 && k + 1 < g.size()) {
                        c += g[k + 1]; // swapped with the next
                        c += g[k];
                        ++k;
                        continue;
                    }
                    c += what == 1 ? alphabet[random.bounded(14)] : g[k];
                    if (what == 2)
                        c += alphabet[random.bounded(14)]; // extra
                }
                if (!c.empty())
                    copied.push_back(c);
                if (groupsLeft > 0 && random.bounded(12) == 0) {
                    --groupsLeft;
                    copied.push_back(U"123");
                }
            }
            checkAgainstTheFullTable(sent, copied);
            if (QTest::currentTestFailed())
                return;
        }
    }

    // Two long sent words that the copied one matches with as few edits, five signs shifted in
    // the first (20 right), ten signs changed in the second (15 right): the first is paired.
    void longWordsOfEqualEditsArePairedByTheSignsRight()
    {
        // The 25 signs are all different, and neither П nor Р is among them, so no sign matches by
        // chance in the wrong place.
        const std::u32string copied = U"0123456789АБВГДЕЖЗИЙКЛМНО";
        // Against the copy this word has 5 extra signs, 20 right and 5 missed: 10 edits.
        const std::u32string shifted = copied.substr(5) + U"ППППП";
        std::u32string changed = copied;
        // Two signs in each five are replaced, at 0 and 1, 5 and 6, and so on up to 20 and 21.
        // That makes 10 wrong and 15 right, again 10 edits.
        for (std::size_t k = 0; k < changed.size(); k += 5)
            changed[k] = changed[k + 1] = U'Р';
        const std::vector<std::u32string> sent = {shifted, changed};
        const training::CopyResult result = training::checkCopy(sent, copied);
        const Cost least = leastCost(sent, {copied});
        // The word left without a partner adds its 25 signs as missed, so either pairing costs 10
        // + 25 = 35 edits. The 20 signs right against 15 then decide.
        QCOMPARE(least, Cost(35, -20));
        QCOMPARE(result.wrong + result.missed + result.extra, least.first);
        QCOMPARE(result.right, -least.second);
        QCOMPARE(result.groups.front().sentIndex, 0);
    }

    // Works with the limit and the count alone, which are the two figures needed to turn down a
    // copy before any alignment starts. For 10 signs sent, the limit has to lie below the ten
    // million and more signs of the large copy.
    void hugeCopyIsRefusedBeforeAligning()
    {
        QVERIFY(training::maxCopySigns(10) < 10 * 1024 * 1024);
        const std::u32string big(10 * 1024 * 1024, U'5');
        QCOMPARE(training::countSigns(big), big.size());
        // Blanks, tabs and line breaks are not signs, so this text counts as 2.
        QCOMPARE(training::countSigns(U" 1 \n 2\t"), std::size_t(2));
    }

    void settingsFile_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("check");
        // A default QByteArray is null, which settingsFile() takes to mean that no file is written
        // at all. An empty but non-null array would create an empty file.
        QTest::newRow("no file: off") << QByteArray() << false;
        QTest::newRow("no Training section: off") << QByteArray("[Config]\r\nLong=30\r\n") << false;
        QTest::newRow("check=1: on") << QByteArray("[Training]\r\ncheck=1\r\n") << true;
        QTest::newRow("check=0: off") << QByteArray("[Training]\r\ncheck=0\r\n") << false;
        // Three things are tolerated at once: the case of the section and key, the blanks around
        // the equals sign and after the value, and the quotes around the value.
        QTest::newRow("key and section without regard to case, value in quotes and blanks")
            << QByteArray("[training]\r\nCHECK = \"1\" \r\n") << true;
        QTest::newRow("empty value: off") << QByteArray("[Training]\r\ncheck=\r\n") << false;
    }

    void settingsFile()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, check);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Morse.ini"));
        if (!file.isNull()) {
            // The file object ends with this block, which closes it and writes out its buffer
            // before load() reads the path.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(file);
        }
        QCOMPARE(training::TrainingSettings::load(path).check, check);
    }

    void settingsSaveLeavesConfigAlone()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Morse.ini"));
        {
            // The inner scope closes the file, so its contents are on disk before save() opens the
            // same path.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[Config]\r\nLong=30\r\nfreg=1000\r\n");
        }
        training::TrainingSettings settings;
        settings.check = true;
        settings.save(path);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The comparison is byte for byte: the existing section must keep its keys, their order
        // and the CRLF line ends, and the new section follows it.
        QCOMPARE(f.readAll(),
                 QByteArray("[Config]\r\nLong=30\r\nfreg=1000\r\n[Training]\r\ncheck=1\r\n"));
        // Closed before the next save, and because a QFile that is still open cannot be opened
        // again further down.
        f.close();
        // The second save must change the value in the existing section. Appending another
        // [Training] section would fail the comparison below, and so would removing the key to
        // express off.
        settings.check = false;
        settings.save(path);
        QCOMPARE(training::TrainingSettings::load(path).check, false);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(),
                 QByteArray("[Config]\r\nLong=30\r\nfreg=1000\r\n[Training]\r\ncheck=0\r\n"));
    }
};

// The class with Q_OBJECT is defined in a source file, so the moc output has to be included here
// at the end, after the full definition.
TRAINING_TEST_CLASS(TrainingTests);
#include "TrainingTests.moc"
