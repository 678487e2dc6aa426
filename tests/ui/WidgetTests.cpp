/*
 * Drives Memo and Gauge through their setters, synthetic key events and grabbed images, and
 * compares what they report with values worked out here. Memo is seen from two sides: its own
 * calls deal in Windows-1251 bytes with CR LF breaks and positions from 1, while the Qt document
 * below holds Unicode with LF breaks. Most of the Memo tests change one side and read the other.
 * Appended text reaches the document only when events are processed, so the place of each
 * processEvents() call is part of the test.
 */
#include "UiTests.h"

#include "platform/Codec1251.h"
#include "platform/Error.h"
#include "platform/widgets/Gauge.h"
#include "platform/widgets/Memo.h"

#include <QImage>
#include <QMimeData>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>
#include <memory>
#include <string>

using namespace std::string_literals;

// A CR directly followed by LF is one break; a CR or LF on its own is a break too and grows to CR
// LF. In "a\n\rb" the LF comes first, so the two do not pair up and the result has six characters.
void WidgetTests::memoLineBreaks_data()
{
    QTest::addColumn<QByteArray>("given");
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("one CR LF is one line break of two characters")
        << QByteArray("\r\n") << QByteArray("\r\n");
    QTest::newRow("lone LF becomes CR LF") << QByteArray("a\nb") << QByteArray("a\r\nb");
    QTest::newRow("lone CR becomes CR LF") << QByteArray("a\rb") << QByteArray("a\r\nb");
    QTest::newRow("LF CR is two breaks") << QByteArray("a\n\rb") << QByteArray("a\r\n\r\nb");
    QTest::newRow("trailing break kept") << QByteArray("ab\r\n") << QByteArray("ab\r\n");
    QTest::newRow("empty lines kept") << QByteArray("\r\n\r\n\r\n") << QByteArray("\r\n\r\n\r\n");
    QTest::newRow("empty text") << QByteArray() << QByteArray();
}

void WidgetTests::memoLineBreaks()
{
    QFETCH(QByteArray, given);
    QFETCH(QByteArray, text);
    platform::Memo memo;
    memo.setText(std::string(given.constData(), std::size_t(given.size())));
    QCOMPARE(QByteArray::fromStdString(memo.text()), text);
    QCOMPARE(memo.length(), int(text.size()));
    // Positions count from 1, so position 1 is text[0]. The cast to unsigned char keeps a byte
    // above 0x7F from turning negative and looking like the -1 that charAt() gives outside the
    // text.
    for (int pos = 1; pos <= text.size(); ++pos)
        QCOMPARE(memo.charAt(pos), int(static_cast<unsigned char>(text[pos - 1])));
}

void WidgetTests::memoLongLinesReadBackWhole_data()
{
    QTest::addColumn<QByteArray>("text");
    QByteArray words;
    // The piece is 11 bytes, so the loop stops at 20009. The blank after \xE2 also ends the hex
    // escape; without it the letters of "abc" would be read as further hex digits.
    while (words.size() < 20000)
        words += "\xE0\xE1\xE2 abc 12 ";
    QTest::newRow("one line of 10000 letters, no blank") << QByteArray(10000, 'a');
    QTest::newRow("one line of words") << words;
    QTest::newRow("two long lines and a short one")
        << words + "\r\n" + QByteArray(9000, 'b') + "\r\nshort";
    QTest::newRow("a long line ending in a break") << QByteArray(5000, 'c') + "\r\n";
    QByteArray manyLines;
    // Each round adds 60 + 2 + 2 + 7000 + 2 = 7066 bytes: a short line, an empty one and a long
    // one. Fifteen rounds give 105990.
    while (manyLines.size() < 100000)
        manyLines += QByteArray(60, 'f') + "\r\n" + "\r\n" + words.left(7000) + "\r\n";
    QTest::newRow("a large text of short, empty and long lines, ending in breaks")
        << manyLines + "\r\n";
    QTest::newRow("a large text without a final break") << manyLines + "end";
    // Both sides of the limit: the first line just fills one piece, the second is one character
    // too long for it.
    QTest::newRow("a line just at the piece length")
        << QByteArray(platform::Memo::SoftLineLength, 'd') + "\r\n" +
               QByteArray(platform::Memo::SoftLineLength + 1, 'e');
}

void WidgetTests::memoLongLinesReadBackWhole()
{
    QFETCH(QByteArray, text);
    platform::Memo memo;
    memo.setText(text.toStdString());
    QCOMPARE(QByteArray::fromStdString(memo.text()), text);
    QCOMPARE(memo.length(), int(text.size()));
    QCOMPARE(memo.charAt(int(text.size())), int(static_cast<unsigned char>(text.back())));
    // Copied to the clipboard, the lines are whole as well.
    memo.selectAll();
    // The caller owns the returned object, so the unique_ptr deletes it.
    std::unique_ptr<QMimeData> copied(memo.createMimeDataFromSelectionForTesting());
    // The clipboard text is Unicode with LF breaks, hence the decoding and the replacement.
    // replace() changes text in place, so this comparison has to stay after those that need the CR
    // LF form.
    QCOMPARE(copied->text(), platform::fromWindows1251(text.replace("\r\n", "\n").toStdString()));
}

// The column "at" is the number of characters before the cursor, counted in the unbroken line.
// SoftLineLength has to stay below the 10000 characters of that line, or the rows built on it have
// no later piece to land in.
void WidgetTests::memoReturnTypedInALongLine_data()
{
    QTest::addColumn<int>("at");
    QTest::addColumn<int>("key");
    QTest::newRow("Return in the first piece") << 100 << int(Qt::Key_Return);
    QTest::newRow("Return in a later piece") << 6000 << int(Qt::Key_Return);
    QTest::newRow("Return at the start of a later piece")
        << platform::Memo::SoftLineLength << int(Qt::Key_Return);
    QTest::newRow("Backspace at the start of a later piece")
        << platform::Memo::SoftLineLength << int(Qt::Key_Backspace);
    QTest::newRow("Delete at the end of a piece")
        << platform::Memo::SoftLineLength << int(Qt::Key_Delete);
}

// Puts the cursor at a place in a line that the document holds in pieces, presses the key, then
// types an x. The x shows where the cursor stood after the edit, and text() has to give the line
// as if the pieces did not exist.
void WidgetTests::memoReturnTypedInALongLine()
{
    QFETCH(int, at);
    QFETCH(int, key);
    platform::Memo memo;
    // Every character shows its place: a digit of its position.
    std::string line;
    for (int i = 0; i < 10000; ++i)
        line.push_back(char('0' + i % 10));
    memo.setText(line);
    memo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&memo));
    // The document's positions count the pieces' breaks: find the piece that holds the place,
    // at its start for Backspace, at the end of the one before for the others.
    int remaining = at;
    QTextBlock block = memo.document()->firstBlock();
    // block.length() counts the block's separator, so length() - 1 is its characters. With pieces
    // of 10, place 25 becomes 15, then 5 in the third block. Place 10 stays at the end of the
    // first block, but for Backspace moves on to 0 in the second.
    while (remaining > block.length() - 1 ||
           (key == Qt::Key_Backspace && remaining == block.length() - 1)) {
        remaining -= block.length() - 1;
        block = block.next();
    }
    QTextCursor cursor = memo.textCursor();
    cursor.setPosition(block.position() + remaining);
    memo.setTextCursor(cursor);
    QTest::keyClick(&memo, Qt::Key(key));
    QTest::keyClick(&memo, Qt::Key_X);
    std::string expected = line;
    // Backspace and Delete at a piece border must remove a real character, not just the border:
    // the one before the place for Backspace, the one after it for Delete. The x then takes its
    // position.
    if (key == Qt::Key_Return)
        expected.insert(std::size_t(at), "\r\nx");
    else if (key == Qt::Key_Backspace)
        expected.replace(std::size_t(at) - 1, 1, "x");
    else
        expected.replace(std::size_t(at), 1, "x");
    const std::string text = memo.text();
    QVERIFY2(
        text == expected,
        qPrintable(QStringLiteral("length %1, first difference at %2")
                       .arg(int(text.size()))
                       .arg(int(std::mismatch(text.begin(), text.end(), expected.begin()).first -
                                text.begin()))));
}

void WidgetTests::memoKeepsEveryWindows1251Character()
{
    // Every byte with a character, 0x98 aside; the non-breaking space 0xA0 included, which
    // Qt's plain-text export turns into a blank.
    std::string all = "\t";
    // The counter is an int because a single byte could never exceed 0xFF, and the loop would not
    // end.
    for (int byte = 0x20; byte <= 0xFF; ++byte) {
        if (byte != 0x98)
            all.push_back(char(byte));
    }
    platform::Memo memo;
    memo.setText(all);
    QCOMPARE(QByteArray::fromStdString(memo.text()), QByteArray::fromStdString(all));
    // Looks into the document, so that a wrong decoding undone by an equally wrong encoding is
    // noticed. The tab is index 0 and byte b sits at 1 + b - 0x20, less one past the skipped 0x98;
    // for 0xC0 that is 160.
    QCOMPARE(memo.toPlainText().at(1 + 0xC0 - 0x20 - 1), QChar(0x0410)); // А
}

void WidgetTests::memoAppendIsSetTextOfTheConcatenation_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("appended");

    QTest::newRow("to the start text") << QByteArray("\r\n") << QByteArray("12 ");
    QTest::newRow("to empty") << QByteArray() << QByteArray("\xC0\xC1 ");
    QTest::newRow("a line break") << QByteArray("ab") << QByteArray("\r\n");
    QTest::newRow("a lone LF") << QByteArray("ab") << QByteArray("\ncd");
    QTest::newRow("nothing") << QByteArray("ab") << QByteArray();
}

// A second Memo given the joined text serves as the measure, so the line break rules are not
// spelled out again here. "ab" and "\ncd" have to give the same as "ab\ncd" set at once.
void WidgetTests::memoAppendIsSetTextOfTheConcatenation()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, appended);
    platform::Memo memo;
    memo.setText(before.toStdString());
    memo.appendText(appended.toStdString());
    platform::Memo expected;
    expected.setText(before.toStdString() + appended.toStdString());
    QCOMPARE(QByteArray::fromStdString(memo.text()), QByteArray::fromStdString(expected.text()));
    QCOMPARE(memo.length(), expected.length());
}

// Each change is followed by a read, so a text or length kept from the step before would fail the
// next comparison.
void WidgetTests::memoCacheFollowsEveryChange()
{
    platform::Memo memo;
    memo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&memo));
    memo.setText("ab");
    QCOMPARE(memo.length(), 2);

    // Typing, through the keyboard.
    memo.moveCursor(QTextCursor::End);
    // The letter travels as the event's text, with no key code for it, and has to come back as the
    // single byte 0xDF.
    QTest::sendKeyEvent(QTest::Press, &memo, Qt::Key_unknown, QStringLiteral("Я"), Qt::NoModifier);
    QCOMPARE(QByteArray::fromStdString(memo.text()), QByteArray("ab\xDF"));
    QTest::keyClick(&memo, Qt::Key_Return);
    // Two letters, the typed one and CR LF make 5, with the CR at position 4.
    QCOMPARE(memo.length(), 5);
    QCOMPARE(memo.charAt(4), int('\r'));

    // Qt's own setters, behind the class's back.
    memo.setPlainText(QStringLiteral("x\ny"));
    QCOMPARE(QByteArray::fromStdString(memo.text()), QByteArray("x\r\ny"));
    memo.clear();
    QCOMPARE(memo.length(), 0);

    memo.setText("abc");
    QCOMPARE(memo.charAt(3), int('c'));
    memo.clearText();
    QCOMPARE(memo.charAt(1), -1);
    QCOMPARE(memo.length(), 0);
}

void WidgetTests::memoAppendedTextReachesTheDocument()
{
    platform::Memo memo;
    memo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&memo));
    memo.setText("ab");
    memo.appendText("1\r\n2");
    // Read through the class, the text is there at once; the document gets it from the loop.
    QCOMPARE(QByteArray::fromStdString(memo.text()), QByteArray("ab1\r\n2"));
    QCOMPARE(memo.charAt(5), int('\n'));
    QCOMPARE(memo.length(), 6);
    // Runs the delivery that the append left waiting. Until here only the class's own calls are
    // read, as toPlainText() speaks for the document.
    QCoreApplication::processEvents();
    QCOMPARE(memo.toPlainText(), QStringLiteral("ab1\n2"));
    QCOMPARE(QByteArray::fromStdString(memo.text()), QByteArray("ab1\r\n2"));

    // A key typed while text waits comes after it.
    memo.appendText("3");
    // No processEvents() comes between the append and the key, so the key press itself has to
    // bring the waiting 3 in first.
    memo.moveCursor(QTextCursor::End);
    QTest::sendKeyEvent(QTest::Press, &memo, Qt::Key_unknown, QStringLiteral("x"), Qt::NoModifier);
    QCOMPARE(memo.toPlainText(), QStringLiteral("ab1\n23x"));
    QCOMPARE(QByteArray::fromStdString(memo.text()), QByteArray("ab1\r\n23x"));

    // Clearing or setting the text drops what waited.
    memo.appendText("4");
    memo.clearText();
    // Events are processed after the clearing to show that no late delivery brings the 4 back; the
    // same goes for the 5 below.
    QCoreApplication::processEvents();
    QCOMPARE(memo.toPlainText(), QString());
    memo.appendText("5");
    memo.setText("z");
    QCoreApplication::processEvents();
    QCOMPARE(QByteArray::fromStdString(memo.text()), QByteArray("z"));
    QCOMPARE(memo.toPlainText(), QStringLiteral("z"));

    // A handler of textChanged that reads the text as it reaches the document reads it once,
    // and so does everyone after it.
    QStringList seen;
    QObject::connect(&memo, &QPlainTextEdit::textChanged, &memo,
                     [&] { seen << QString::fromStdString(memo.text()); });
    memo.appendText("6");
    memo.appendText("7  ");
    QCoreApplication::processEvents();
    // One entry means that both appends arrived as a single change, and that text() was already
    // complete inside the handler, trailing blanks included.
    QCOMPARE(seen, QStringList{QStringLiteral("z67  ")});
    QCOMPARE(QByteArray::fromStdString(memo.text()), QByteArray("z67  "));
    QCOMPARE(memo.length(), 5);
    // A handler that changes the text in its turn is seen too.
    QObject::disconnect(&memo, &QPlainTextEdit::textChanged, nullptr, nullptr);
    QObject::connect(&memo, &QPlainTextEdit::textChanged, &memo, [&] {
        // The insertion emits textChanged again. By then the text ends in 9, so this condition
        // stops the recursion.
        if (memo.toPlainText().endsWith(QLatin1Char('8')))
            memo.insertPlainText(QStringLiteral("9"));
    });
    // insertPlainText() writes at the text cursor, hence the move to the end beforehand.
    memo.moveCursor(QTextCursor::End);
    memo.appendText("8");
    QCoreApplication::processEvents();
    QCOMPARE(QByteArray::fromStdString(memo.text()), QByteArray("z67  89"));
}

// The text "a\r\n" has three characters, so 4 is the first position past it.
void WidgetTests::memoCharAtOutsideTheText_data()
{
    QTest::addColumn<int>("pos");
    QTest::newRow("position 0") << 0;
    QTest::newRow("negative") << -1;
    QTest::newRow("one past the end") << 4;
}

void WidgetTests::memoCharAtOutsideTheText()
{
    QFETCH(int, pos);
    platform::Memo memo;
    memo.setText("a\r\n");
    QCOMPARE(memo.charAt(pos), -1);
}

// The minimum is never set and counts as 0 here. Percentages are cut off, so 2 of 3 gives 66, and
// held within 0 to 100. A maximum of 0 leaves no range to divide by: progress 0 gives 0, anything
// above gives 100. In the last row progress times 100 does not fit in 32 bits.
void WidgetTests::gaugePercent_data()
{
    QTest::addColumn<int>("maxValue");
    QTest::addColumn<int>("progress");
    QTest::addColumn<int>("percent");

    QTest::newRow("at the start") << 100 << 0 << 0;
    QTest::newRow("half") << 100 << 50 << 50;
    QTest::newRow("truncated, not rounded") << 3 << 2 << 66;
    QTest::newRow("at the maximum") << 49 << 49 << 100;
    QTest::newRow("above the maximum shows full") << 5 << 6 << 100;
    QTest::newRow("far above the maximum") << 5 << 2000000000 << 100;
    QTest::newRow("maximum equal to the minimum, progress 0") << 0 << 0 << 0;
    QTest::newRow("maximum equal to the minimum, progress above") << 0 << 1 << 100;
    QTest::newRow("below the minimum shows empty") << 10 << -5 << 0;
    QTest::newRow("large range without overflow") << 2000000000 << 1999999999 << 99;
}

void WidgetTests::gaugePercent()
{
    QFETCH(int, maxValue);
    QFETCH(int, progress);
    QFETCH(int, percent);
    platform::Gauge gauge;
    gauge.setMaxValue(maxValue);
    gauge.setProgress(progress);
    QCOMPARE(gauge.maxValue(), maxValue);
    // Progress is kept as given, even outside the range; only the percentage is limited. With a
    // maximum of 5, progress 6 reads back as 6 but shows 100.
    QCOMPARE(gauge.progress(), progress);
    QCOMPARE(gauge.percentDone(), percent);
}

void WidgetTests::gaugeRefusesMaximumBelowMinimum()
{
    platform::Gauge gauge;
    gauge.setMaxValue(7);
    try {
        gauge.setMaxValue(-1);
        // Reached only when setMaxValue() did not throw; QFAIL records the failure and leaves the
        // function.
        QFAIL("a maximum below the minimum was accepted");
    } catch (const platform::Error &error) {
        QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("Property value out of range"));
    }
    // A refused value leaves the earlier maximum in place. Zero, equal to the minimum, is the
    // lowest that is accepted.
    QCOMPARE(gauge.maxValue(), 7);
    gauge.setMaxValue(0);
    QCOMPARE(gauge.maxValue(), 0);
}

void WidgetTests::gaugePaintsBlackOnWhite()
{
    platform::Gauge gauge;
    gauge.resize(129, 24);
    gauge.setMaxValue(100);
    gauge.setProgress(50);
    const QImage image = gauge.grab().toImage();
    // Away from the centred text: filled black on the left, white on the right.
    QCOMPARE(QColor(image.pixel(10, 12)), QColor(Qt::black));
    QCOMPARE(QColor(image.pixel(118, 12)), QColor(Qt::white));

    // The text shows: some pixels of the right half, just right of the centre, are dark.
    gauge.setProgress(0);
    const QImage empty = gauge.grab().toImage();
    int dark = 0;
    for (int x = 50; x < 80; ++x) {
        for (int y = 4; y < 20; ++y)
            dark += qGray(empty.pixel(x, y)) < 128 ? 1 : 0;
    }
    QVERIFY2(dark > 10, "no percentage text drawn");
    // The same pixel was black at 50 percent, which shows that the fill follows the progress back
    // down.
    QCOMPARE(QColor(empty.pixel(10, 12)), QColor(Qt::white));
}
