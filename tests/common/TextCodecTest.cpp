#include <gtest/gtest.h>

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
    out = bytesToUtf8("\x82\x0a" "cd", TTextEncoding::ShiftJIS);
    EXPECT_NE(out.find("cd"), std::string::npos);
}
