#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "common/TextCodec.h"
#include "segment/LineSegmenter.h"
#include "segment/MecabModel.h"
#include "segment/SegmentSupport.h"

using namespace corvex;

namespace {

std::string sjis(const std::string& utf8) {
    return utf8ToBytes(utf8, TTextEncoding::ShiftJIS);
}

const TMecabModel& model() {
    static const TMecabModel m;
    return m;
}

std::string segmented(std::string_view text, TTextEncoding encoding = TTextEncoding::ShiftJIS) {
    TMecabTagger tagger(model());
    TLineSegmenter lines(tagger, encoding);
    std::string out;
    lines.append(text, out);
    return out;
}

}  // namespace

// Each case in Shift-JIS and in UTF-8: the same words, the same bytes kept.
TEST(LineSegmenter, SplitsJapaneseRunsOnlyAndKeepsEveryOtherRunByteForByte) {
    struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"このファイルの", "この ファイル の"},
        {"  このファイル", "  この ファイル"},  // indentation stays
        {"この ファイル", "この ファイル"},     // a space already there is not doubled
        {"この\tファイル", "この\tファイル"},   // nor replaced
        {"ファイル。  ", "ファイル 。  "},      // trailing white space stays
        {"ファイル\r\nを開く\rこの\n", "ファイル\r\nを 開く\rこの\n"},  // each break as it was
        {"\r\n\r\n", "\r\n\r\n"},
        {"", ""},
        // Runs that are not Japanese stay whole; one space parts them from a Japanese run.
        {"addr2lineを使う", "addr2line を 使う"},
        {"m4マクロ", "m4 マクロ"},
        {"\\fBファイル\\fPを開く", "\\fB ファイル \\fP を 開く"},
        {"addr2line m4 \\fB foo_bar.c", "addr2line m4 \\fB foo_bar.c"},
        {"GNU の", "GNU の"},
        {"(ソースを表示)", "( ソース を 表示 )"},  // ソ and 表 end in 0x5C in Shift-JIS
        {"ポート|α線", "ポート |α 線"},            // ポ ends in 0x7C; Greek is no Japanese
        {"ﾌｧｲﾙを開く", "ﾌｧｲﾙ を 開く"},            // half-width katakana
        {"ＧＮＵの第３章", "ＧＮＵ の 第 ３ 章"},  // full-width letters and digits
        {"日本　語", "日本　語"},                  // the ideographic space parts runs
    };
    for (const auto& c : cases) {
        EXPECT_EQ(segmented(sjis(c.in)), sjis(c.out)) << "Shift-JIS: " << c.in;
        EXPECT_EQ(segmented(c.in, TTextEncoding::Utf8), c.out) << "UTF-8: " << c.in;
    }
}

TEST(LineSegmenter, BytesWithoutAnExactUnicodeFormAreKeptAsTheyAre) {
    const std::string odd = std::string("\x82\xA0") +  // あ
                            "\x80" +                   // no character
                            "\xED\x40" +  // NEC-selected IBM kanji: converts back as FA 5C
                            "\x87\x40" +  // circled one
                            "\x85\x40" +  // undefined code
                            "\xFF" + "\xB6\xC0\xB6\xC5" +  // half-width katakana
                            std::string(1, '\0') + "\x82" +
                            "\r\n" +  // a lead byte without its trail before CR LF
                            "\x82";   // and one at the very end
    const std::string out = segmented(odd);
    EXPECT_TRUE(test::onlySpacesAdded(odd, out));
    EXPECT_NE(out.find("\xED\x40"), std::string::npos);
    EXPECT_NE(out.find("\x82\r\n\x82"), std::string::npos);

    // UTF-8: stray and cut sequences, a byte-order mark, a character MeCab has no word for.
    const std::string utf8 = std::string("\xEF\xBB\xBF") + "ファイル" + "\xFF" + "を" + "\xE3\x81" +
                             "開く" + "\xF0\x9F\x98\x80" + "\x1A" + "\xE3";
    EXPECT_TRUE(test::onlySpacesAdded(utf8, segmented(utf8, TTextEncoding::Utf8)));
}

TEST(LineSegmenter, VeryLongLinesArePiecedWithoutLosingOrSplittingWords) {
    const int n = 1500;  // 36,000 bytes of UTF-8: a cut at 32 KiB alone would split a ファイル
    std::string sentences;
    for (int i = 0; i < n; ++i)
        sentences += sjis("ファイルを開く。");
    std::string out = segmented(sentences);
    EXPECT_TRUE(test::onlySpacesAdded(sentences, out));
    const auto w = test::words(out);
    EXPECT_EQ(std::count(w.begin(), w.end(), sjis("ファイル")), n);

    std::string unbroken;
    for (int i = 0; i < 20000; ++i)
        unbroken += sjis("あ");
    EXPECT_TRUE(test::onlySpacesAdded(unbroken, segmented(unbroken)));
}
