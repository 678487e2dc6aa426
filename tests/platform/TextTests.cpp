// Integer conversion and the Windows-1251 codec.

#include "TestMain.h"

#include "platform/Codec1251.h"
#include "platform/Error.h"
#include "platform/StrToInt.h"

#include <QTest>

#include <cstdint>
#include <string>

// Checks strToInt and both directions of the codec against fixed tables, and the codec also over
// the whole byte range. Qt Test runs a slot ending in _data first, then calls the slot of the same
// name once per row, where QFETCH reads that row's columns by name and type. The slots share no
// state, so a row can be added or run alone.
class TestText : public QObject
{
    Q_OBJECT
private slots:
    void strToIntAccepts_data();
    void strToIntAccepts();
    void strToIntRejects_data();
    void strToIntRejects();
    void decodesKnownBytes_data();
    void decodesKnownBytes();
    void roundTripOfAllBytes();
    void encodesForeignCharactersAsTheByteWithoutCharacter_data();
    void encodesForeignCharactersAsTheByteWithoutCharacter();
};

void TestText::strToIntAccepts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::int32_t>("value");
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("plain digits") << "1000" << 1000;
    QTest::newRow("leading zeros") << "007" << 7;
    QTest::newRow("plus sign") << "+30" << 30;
    QTest::newRow("minus sign") << "-30" << -30;
    QTest::newRow("minus zero") << "-0" << 0;
    QTest::newRow("largest") << "2147483647" << INT32_MAX;
    QTest::newRow("smallest") << "-2147483648" << INT32_MIN;
    // Thirteen digits for a ten-digit value: the limit is on the value, so a converter that
    // rejects by length fails here.
    QTest::newRow("largest with leading zeros") << "0002147483647" << INT32_MAX;
}

void TestText::strToIntAccepts()
{
    QFETCH(QString, text);
    QFETCH(std::int32_t, value);
    QCOMPARE(platform::strToInt(text), value);
}

void TestText::strToIntRejects_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("blank") << " ";
    QTest::newRow("leading blank") << " 30";
    QTest::newRow("trailing blank") << "30 ";
    QTest::newRow("inner blank") << "3 0";
    QTest::newRow("letters") << "abc";
    QTest::newRow("trailing letter") << "12a";
    QTest::newRow("dash ratio text") << "3/1";
    QTest::newRow("sign alone") << "+";
    QTest::newRow("minus alone") << "-";
    QTest::newRow("two signs") << "--1";
    QTest::newRow("decimal point") << "1.5";
    QTest::newRow("hexadecimal with 0x") << "0x10";
    QTest::newRow("hexadecimal with dollar") << "$10";
    // This row and the next are the first values outside 32 bits on either side. Both still fit 64
    // bits; the twenty digits after them don't, so an overflow in a wider intermediate shows too.
    QTest::newRow("one above the largest") << "2147483648";
    QTest::newRow("one below the smallest") << "-2147483649";
    QTest::newRow("twenty digits") << "99999999999999999999";
    QTest::newRow("Cyrillic text") << "тест";
    // Unicode counts this and the fullwidth form below as decimal digits, so a check with
    // QChar::isDigit() would let both through.
    QTest::newRow("Arabic-Indic digit") << QString(QChar(0x0663));
    QTest::newRow("fullwidth digit") << QString(QChar(0xFF11));
    QTest::newRow("line break after digits") << "30\n";
}

void TestText::strToIntRejects()
{
    QFETCH(QString, text);
    // The message quotes the text unchanged: an empty text gives '', and a trailing line break
    // stays inside the quotes.
    const std::string expected = "'" + text.toStdString() + "' is not a valid integer value";
    try {
        platform::strToInt(text);
        // Reached when nothing was thrown; QFAIL records the failure and leaves the slot.
        QFAIL("no error");
    } catch (const platform::Error &error) {
        QCOMPARE(std::string(error.what()), expected);
    }
}

void TestText::decodesKnownBytes_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("unicode");
    QTest::newRow("NUL") << 0x00 << 0x0000;
    QTest::newRow("A") << 0x41 << 0x0041;
    QTest::newRow("DEL") << 0x7F << 0x007F;
    QTest::newRow("0x80 Cyrillic DJE") << 0x80 << 0x0402;
    QTest::newRow("0x88 euro sign") << 0x88 << 0x20AC;
    QTest::newRow("0x98 has no character") << 0x98 << 0xFFFD;
    QTest::newRow("0xA0 no-break space") << 0xA0 << 0x00A0;
    QTest::newRow("0xA8 capital IO") << 0xA8 << 0x0401;
    QTest::newRow("0xB8 small io") << 0xB8 << 0x0451;
    QTest::newRow("0xB9 numero sign") << 0xB9 << 0x2116;
    QTest::newRow("0xC0 capital A") << 0xC0 << 0x0410;
    QTest::newRow("0xDF capital YA") << 0xDF << 0x042F;
    QTest::newRow("0xE0 small a") << 0xE0 << 0x0430;
    QTest::newRow("0xFF small ya") << 0xFF << 0x044F;
}

void TestText::decodesKnownBytes()
{
    QFETCH(int, byte);
    QFETCH(int, unicode);
    // The explicit length makes byte 0 a string of one NUL rather than an empty one.
    const std::string bytes(1, static_cast<char>(byte));
    const QString text = platform::fromWindows1251(bytes);
    // A wrong size ends the slot here, before text[0] could index an empty string.
    QCOMPARE(text.size(), 1);
    QCOMPARE(int(text[0].unicode()), unicode);
}

void TestText::roundTripOfAllBytes()
{
    std::string all;
    // The counter is an int because an unsigned char would wrap from 255 to 0 and never end the
    // loop.
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    const QString text = platform::fromWindows1251(all);
    QCOMPARE(text.size(), 256);

    // Every byte comes back, the one without a character too; each decodes to its own character.
    QCOMPARE(platform::toWindows1251(text), all);
    for (int b = 0; b < 256; ++b) {
        // Starting after b compares each pair once, 256 * 255 / 2 = 32640 in all.
        for (int c = b + 1; c < 256; ++c) {
            if (text[b] == text[c])
                QFAIL(qPrintable(QString("bytes %1 and %2 decode alike").arg(b).arg(c)));
        }
    }
}

void TestText::encodesForeignCharactersAsTheByteWithoutCharacter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("Latin e with acute") << QString(QChar(0x00E9)) << QByteArray("\x98");
    QTest::newRow("CJK ideograph") << QString(QChar(0x4E2D)) << QByteArray("\x98");
    QTest::newRow("replacement character") << QString(QChar(0xFFFD)) << QByteArray("\x98");
    // U+1F600 is the surrogate pair D83D DE00; encoding unit by unit would give two 0x98 bytes.
    QTest::newRow("emoji: one character although two UTF-16 units")
        << QString::fromUtf8("\xF0\x9F\x98\x80") << QByteArray("\x98");
    QTest::newRow("two emoji, then a question mark")
        << QString::fromUtf8("\xF0\x9F\x98\x80\xF0\x9F\x8E\xB5?") << QByteArray("\x98\x98?");
    // The unpaired surrogate must not swallow the letter after it. The expected literal is split
    // because "\x98A" would be read as one longer hex escape.
    QTest::newRow("lone high surrogate before a letter")
        << (QString(QChar(0xD83D)) + QLatin1Char('A'))
        << QByteArray("\x98"
                      "A");
    QTest::newRow("lone low surrogate") << QString(QChar(0xDE00)) << QByteArray("\x98");
    // Ё gives A8, é has no place in the code page and gives 98, я gives FF.
    QTest::newRow("mixed with Cyrillic")
        << QString::fromUtf8("Ё\xC3\xA9я") << QByteArray("\xA8\x98\xFF");
}

void TestText::encodesForeignCharactersAsTheByteWithoutCharacter()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(QByteArray::fromStdString(platform::toWindows1251(text)), bytes);
}

// The static object adds a factory to the registry during static initialisation; the test object
// itself is created when that factory is called.
TIKTON_TEST_CLASS(TestText);

#include "TextTests.moc"
