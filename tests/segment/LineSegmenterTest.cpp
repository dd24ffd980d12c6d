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

std::string segmented(std::string_view text) {
    TMecabTagger tagger(model());
    TLineSegmenter lines(tagger);
    std::string out;
    lines.append(text, out);
    return out;
}

}  // namespace

TEST(LineSegmenter, PutsOneSpaceBetweenTouchingWordsAndKeepsTheRest) {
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
    };
    for (const auto& c : cases)
        EXPECT_EQ(segmented(sjis(c.in)), sjis(c.out)) << c.in;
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
