#include <QtTest>

#include <string>
#include <vector>

#include "common/TextCodec.h"
#include "concordance/ui/ByteText.h"

using namespace corvex;

// Byte text split into the characters the grid draws column by column, and decoded for the
// context view with its byte ↔ position maps.
class ByteTextTest : public QObject {
    Q_OBJECT

  private slots:
    void charactersAndTheirColumns() {
        std::vector<TByteChar> chars;
        splitByteText("caf\xE9", TTextEncoding::Latin1, chars);
        QCOMPARE(chars.size(), std::size_t(4));
        QCOMPARE(chars[3].start, 3u);
        QCOMPARE(chars[3].ch, char32_t(0xE9));

        // A pair fills two columns; half-width katakana one; a lead byte cut at the end is shown
        // as the replacement character; ASCII after a pair keeps its column.
        const std::string sjis = utf8ToBytes("猫ｱA", TTextEncoding::ShiftJIS) + "\x94";
        splitByteText(sjis, TTextEncoding::ShiftJIS, chars);
        QCOMPARE(chars.size(), std::size_t(4));
        QCOMPARE(chars[0].length, 2u);
        QCOMPARE(chars[0].ch, char32_t(0x732B));
        QCOMPARE(chars[1].start, 2u);
        QCOMPARE(chars[1].ch, char32_t(0xFF71));
        QCOMPARE(chars[2].start, 3u);
        QCOMPARE(chars[2].ch, char32_t('A'));
        QCOMPARE(chars[3].ch, char32_t(0xFFFD));

        // A lead byte followed by a byte that cannot trail stands alone.
        splitByteText("\x94 x", TTextEncoding::ShiftJIS, chars);
        QCOMPARE(chars.size(), std::size_t(3));
        QCOMPARE(chars[1].ch, char32_t(' '));
    }

    void lineBreaksAndPositionMaps() {
        TDecodedText t;
        t.decode("a\r\nb\rc\nd", TTextEncoding::Latin1);
        QCOMPARE(t.text(), QString("a\nb\nc\nd"));
        QCOMPARE(t.position(1), 1);  // CR and LF of a pair stand at the one break
        QCOMPARE(t.position(2), 1);
        QCOMPARE(t.position(3), 2);
        QCOMPARE(t.endPosition(3), 2);  // a span ending on the LF takes the break
        QCOMPARE(t.byteOffset(2), std::size_t(3));
        QCOMPARE(t.position(100), int(t.text().size()));

        const std::string sjis = utf8ToBytes("吾輩は猫", TTextEncoding::ShiftJIS);
        t.decode(sjis, TTextEncoding::ShiftJIS);
        QCOMPARE(t.text(), QString::fromUtf8("吾輩は猫"));
        QCOMPARE(t.position(6), 3);
        QCOMPARE(t.position(7), 3);     // the trail byte belongs to its character
        QCOMPARE(t.endPosition(7), 4);  // a span ending inside a character takes all of it
        QCOMPARE(t.byteOffset(3), std::size_t(6));
    }
};

QTEST_MAIN(ByteTextTest)
#include "ByteTextTest.moc"
