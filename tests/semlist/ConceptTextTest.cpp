#include <gtest/gtest.h>

#include <vector>

#include "semlist/ConceptText.h"

using namespace corvex;

namespace {

const TConcept kElan{"\xe9lan", "", "\xe9lan\r\n\xe9lans"};    // élan (Latin-1)
const TConcept kNeko{"\x94\x4c", "", "\x94\x4c\r\n\x8e\x4f"};  // 猫 / 猫 三 (Shift-JIS)

}  // namespace

TEST(ConceptText, TheWholeTableDecidesHowItIsShown) {
    struct {
        std::vector<TConcept> table;
        TTextEncoding setting;
        TTextEncoding shown;
        const char* name;  // the first concept's name on the screen
    } cases[] = {
        {{kElan}, TTextEncoding::Auto, TTextEncoding::Latin1, "élan"},
        {{kElan, {"cat", "", "cat"}}, TTextEncoding::Auto, TTextEncoding::Latin1, "élan"},
        {{kNeko}, TTextEncoding::Auto, TTextEncoding::ShiftJIS, "猫"},
        // An explicit setting wins.
        {{kElan}, TTextEncoding::ShiftJIS, TTextEncoding::ShiftJIS, "駘an"},
        {{kNeko}, TTextEncoding::Latin1, TTextEncoding::Latin1, "\u0094L"},
    };
    for (const auto& c : cases) {
        TConceptText text(c.setting);
        text.decide(c.table);
        EXPECT_EQ(text.shown(), c.shown) << c.name;
        EXPECT_EQ(text.show(c.table[0].conceptName), c.name);
    }
    TConceptText text;
    text.decide({kElan});
    EXPECT_EQ(text.showMembers(kElan.members), "élan\nélans");
}

TEST(ConceptText, TypedTextAndUntouchedLines) {
    // 0xEE 0x6C is a character of code page 932 that maps back to other bytes: a line holding it
    // must not be rewritten because another line was typed.
    const std::string ile = "\xeele";  // île in Latin-1
    TConceptText sjis;
    sjis.decide({kNeko, {"x", "", ile}});
    ASSERT_EQ(sjis.shown(), TTextEncoding::ShiftJIS);
    ASSERT_NE(utf8ToBytes(sjis.show(ile), TTextEncoding::ShiftJIS), ile);

    const std::string original = ile + "\r\ncat";
    const std::string shown = sjis.showMembers(original);
    EXPECT_EQ(sjis.typedMembers(shown + "\ndog", original), original + "\r\ndog");
    EXPECT_EQ(sjis.typedMembers("cat\n" + sjis.show(ile), original), "cat\r\n" + ile);
    EXPECT_EQ(sjis.typedMembers(shown, original), original);
    // Typed text the body's encoding lacks keeps its characters (Latin-1), not "?".
    EXPECT_EQ(sjis.typedMembers("柴\ncafé", ""), "\x8e\xc4\r\ncaf\xe9");
    EXPECT_EQ(sjis.typed("été", ""), "\xe9t\xe9");
    EXPECT_EQ(sjis.typed(sjis.show(ile), ile), ile);

    TConceptText latin1;
    latin1.decide({kElan});
    EXPECT_EQ(latin1.typed("été", ""), "\xe9t\xe9");
    EXPECT_EQ(latin1.typed("±", ""), "\xb1");
    EXPECT_EQ(latin1.typedMembers("élan\nélans\nélancé", kElan.members),
              kElan.members + "\r\n\xe9lanc\xe9");

    // An explicit Shift_JIS setting stores what it can.
    TConceptText explicitSjis(TTextEncoding::ShiftJIS);
    explicitSjis.decide({});
    EXPECT_EQ(explicitSjis.typed("été", ""), "?t?");
}
