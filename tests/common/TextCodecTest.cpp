#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/TextCodec.h"

using namespace corvex;

TEST(TextCodec, AutoTellsShiftJisFromLatin1) {
    const std::string sjis = "\x93\xfa\x96\x7b\x8c\xea";  // 日本語
    const std::string latin = "caf\xe9 na\xefve";
    EXPECT_TRUE(looksLikeShiftJis(sjis));
    EXPECT_FALSE(looksLikeShiftJis(latin));
    EXPECT_FALSE(looksLikeShiftJis("plain ascii"));
    EXPECT_EQ(bytesToUtf8(sjis, TTextEncoding::Auto), "日本語");
    EXPECT_EQ(bytesToUtf8(latin, TTextEncoding::Auto), "café naïve");
    EXPECT_EQ(bytesToUtf8(sjis, TTextEncoding::Latin1), "\u0093\u00fa\u0096{\u008c\u00ea");
    // Half-width katakana are single bytes of code page 932.
    EXPECT_EQ(bytesToUtf8("\xb1", TTextEncoding::ShiftJIS), "ｱ");
}

TEST(TextCodec, TypedTextBecomesBytes) {
    EXPECT_EQ(utf8ToBytes("café", TTextEncoding::Auto), "caf\xe9");
    EXPECT_EQ(utf8ToBytes("日本", TTextEncoding::Auto), "\x93\xfa\x96\x7b");
    EXPECT_EQ(utf8ToBytes("日本", TTextEncoding::Latin1), "??");
    EXPECT_EQ(utf8ToBytes("a€", TTextEncoding::ShiftJIS), "a?");
    for (const char* s : {"コンセプト", "同一のコンセプト名が使われています", "x-y z"})
        EXPECT_EQ(bytesToUtf8(utf8ToBytes(s, TTextEncoding::ShiftJIS), TTextEncoding::ShiftJIS), s);
}

TEST(TextCodec, BrokenShiftJisDoesNotStopTheDecoding) {
    // A lead byte at the very end, and one followed by a byte that cannot trail.
    std::string out = bytesToUtf8("ab\x82", TTextEncoding::ShiftJIS);
    EXPECT_EQ(out.substr(0, 2), "ab");
    out = bytesToUtf8(
        "\x82\x0a"
        "cd",
        TTextEncoding::ShiftJIS);
    EXPECT_NE(out.find("cd"), std::string::npos);
}

TEST(TextCodec, PieceReadings) {
    struct {
        const char* bytes;
        TPieceReading reading;
    } cases[] = {
        {"plain ascii", TPieceReading::Plain},
        {"\x93\xfa\x96\x7b\x8c\xea", TPieceReading::ShiftJIS},  // 日本語
        {"\x83\x41\x83\x8a", TPieceReading::ShiftJIS},          // アリ
        // Accented Latin-1 letters before letters read as level-2 kanji pairs too; alone
        // they are no evidence.
        {"B\xe9r\xe9nice", TPieceReading::Latin1},   // Bérénice (B駻駭ice)
        {"\xe9lan", TPieceReading::Latin1},          // élan
        {"caf\xe9", TPieceReading::Latin1},          // a lead byte at the end
        {"caf\xe9 au lait", TPieceReading::Latin1},  // a space cannot trail
        {"\xab"
         "B\xe9r\xe9nice\xbb",
         TPieceReading::Latin1},
        // A kanji whose trail byte is no letter is evidence.
        {"\xe9\x80", TPieceReading::ShiftJIS},
        {"\xb1\xb2\xb3", TPieceReading::Latin1},  // half-width katakana only: no double byte
    };
    for (const auto& c : cases)
        EXPECT_EQ(readingOf(c.bytes), c.reading) << c.bytes;
}

TEST(TextCodec, AutoIsDecidedOnceForAWholeBody) {
    const std::string kanji = "\x93\xfa\x96\x7b";  // 日本
    const std::string berenice = "B\xe9r\xe9nice";
    struct {
        std::vector<std::string> pieces;
        TTextEncoding setting;
        TTextEncoding decided;
    } cases[] = {
        {{"[F1]", berenice, "[F3]"}, TTextEncoding::Auto, TTextEncoding::Latin1},
        {{"[F1]", kanji, "[F3]"}, TTextEncoding::Auto, TTextEncoding::ShiftJIS},
        {{"[F1]", "[F2]"}, TTextEncoding::Auto, TTextEncoding::Latin1},
        // A caption cut through a character does not outvote the rest.
        {{kanji, kanji, "\x93\xfa\x96"}, TTextEncoding::Auto, TTextEncoding::ShiftJIS},
        {{kanji, berenice}, TTextEncoding::Auto, TTextEncoding::Latin1},
        // An explicit setting wins.
        {{kanji, kanji}, TTextEncoding::Latin1, TTextEncoding::Latin1},
        {{berenice}, TTextEncoding::ShiftJIS, TTextEncoding::ShiftJIS},
    };
    for (const auto& c : cases) {
        TEncodingVote vote;
        for (const auto& p : c.pieces)
            vote.add(p);
        EXPECT_EQ(vote.decide(c.setting), c.decided) << c.pieces.size() << " " << c.pieces[1];
    }
    EXPECT_EQ(bytesToUtf8(berenice, TTextEncoding::Latin1), "Bérénice");
}

TEST(TextCodec, TypedIntoABody) {
    // A body's own encoding when it holds every character; else the rule of typed text.
    EXPECT_EQ(typedToBytes("±5", TTextEncoding::Auto, TTextEncoding::ShiftJIS),
              "\x81\x7d"
              "5");
    EXPECT_EQ(typedToBytes("±5", TTextEncoding::Auto, TTextEncoding::Latin1),
              "\xb1"
              "5");
    EXPECT_EQ(typedToBytes("été", TTextEncoding::Auto, TTextEncoding::ShiftJIS), "\xe9t\xe9");
    EXPECT_EQ(typedToBytes("日本", TTextEncoding::Auto, TTextEncoding::Latin1), "\x93\xfa\x96\x7b");
    EXPECT_EQ(typedToBytes("été", TTextEncoding::ShiftJIS, TTextEncoding::Latin1), "?t?");
    EXPECT_EQ(typedEncoding("été", TTextEncoding::Auto), TTextEncoding::Latin1);
    EXPECT_EQ(typedEncoding("アリ", TTextEncoding::Auto), TTextEncoding::ShiftJIS);
    EXPECT_EQ(typedEncoding("アリ", TTextEncoding::Latin1), TTextEncoding::Latin1);
    EXPECT_TRUE(representable("±", TTextEncoding::ShiftJIS));
    EXPECT_FALSE(representable("é", TTextEncoding::ShiftJIS));
    EXPECT_EQ(utf8ToBytes("a漢é", TTextEncoding::Latin1, TUnmappable::HtmlReference),
              "a&#28450;\xe9");
}

TEST(TextCodec, PathsAreFileSystemNames) {
    // UTF-8 names as they are on the screen, and in the encoding of a file written with them.
    EXPECT_EQ(pathToUtf8("/c/Café/日本.txt", TTextEncoding::Latin1), "/c/Café/日本.txt");
    EXPECT_EQ(pathToUtf8("/c/Caf\xe9", TTextEncoding::Latin1), "/c/Café");
    EXPECT_EQ(pathToBytes("/c/Café", TTextEncoding::Latin1), "/c/Caf\xe9");
    EXPECT_EQ(pathToBytes("/c/日本", TTextEncoding::ShiftJIS), "/c/\x93\xfa\x96\x7b");
    EXPECT_EQ(pathToBytes("/c/日本", TTextEncoding::Latin1), "/c/??");
    EXPECT_EQ(pathToBytes("/c/Caf\xe9", TTextEncoding::ShiftJIS), "/c/Caf\xe9");
    EXPECT_FALSE(isUtf8("Caf\xe9"));
    EXPECT_FALSE(isUtf8("\xc0\xaf"));  // overlong
    EXPECT_TRUE(isUtf8("Café"));
}

TEST(TextCodec, CutsKeepShiftJisCharactersWhole) {
    // ab 日 本 c: characters start at 0, 1, 2, 4 and 6.
    const std::string text =
        "ab\x93\xfa\x96\x7b"
        "c";
    const std::size_t starts[] = {0, 1, 2, 2, 4, 4, 6, 7};
    for (std::size_t pos = 0; pos <= text.size(); ++pos) {
        EXPECT_EQ(charStartAtOrBefore(text, pos, TTextEncoding::ShiftJIS), starts[pos]) << pos;
        EXPECT_EQ(charStartAtOrBefore(text, pos, TTextEncoding::Latin1), pos);
    }
    // Three characters 0x8A 0x9F: a run of lead-byte values back to the start is counted from
    // the start, or from a boundary known nearer.
    const std::string run = "\x8a\x9f\x8a\x9f\x8a\x9f";
    EXPECT_EQ(charStartAtOrBefore(run, 3, TTextEncoding::ShiftJIS), 2u);
    EXPECT_EQ(charStartAtOrBefore(run, 3, TTextEncoding::ShiftJIS, 1), 3u);
    EXPECT_EQ(cutAtCharBoundary(text, 3, TTextEncoding::ShiftJIS), "ab");
    EXPECT_EQ(cutAtCharBoundary(text, 4, TTextEncoding::ShiftJIS), "ab\x93\xfa");
    EXPECT_EQ(cutAtCharBoundary("caf\xe9s", 4, TTextEncoding::Latin1), "caf\xe9");
    EXPECT_EQ(cutAtCharBoundary(text, 99, TTextEncoding::ShiftJIS), text);
}
