/*
 * Checks the helpers that trim the end of member text, convert line ends between the stored form
 * and the editor, and complete a typed group name from a list of groups.
 */
#include <gtest/gtest.h>

#include "semlist/ConceptRecord.h"

using namespace corvex;

TEST(ConceptRecord, TrimMembersEnd) {
    struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"a\r\nb\r\n", "a\r\nb"},
        {"a\r\n\r\n\n\r", "a"},
        {"a\r\nb", "a\r\nb"},
        {"\r\n", ""},
        {"", ""},
        {"a \r\n", "a "},
        {"\x82\xa0\r\n", "\x82\xa0"},
    };
    // Only trailing CR and LF are stripped, in any mix, so a trailing space and non-ASCII bytes
    // stay: "a\r\n\r\n\n\r" gives "a".
    for (const auto& c : cases)
        EXPECT_EQ(trimMembersEnd(c.in), c.out) << c.in;
}

TEST(ConceptRecord, MembersBetweenTableAndEditor) {
    // Stored CRLF, lone CR and lone LF all become "\n" for the editor, and each "\n" becomes CRLF
    // on the way back.
    EXPECT_EQ(membersForEditor("a\r\nb\rc\nd"), "a\nb\nc\nd");
    EXPECT_EQ(membersFromEditor("a\nb\n"), "a\r\nb\r\n");
    EXPECT_EQ(membersFromEditor(membersForEditor("x\r\n\x82\xa0\r\ny")), "x\r\n\x82\xa0\r\ny");
}

TEST(ConceptRecord, GroupNameCompletion) {
    std::vector<std::string> groups = {"Adjective", "adverb", "noun", "\xc9t\xe9"};
    // Matching is a case-insensitive prefix test; a prefix longer than every group, one matching
    // none, or an empty prefix gives no completion.
    EXPECT_EQ(completeGroupName(groups, "ad"), "Adjective") << "first in sorted order";
    EXPECT_EQ(completeGroupName(groups, "adv"), "adverb");
    EXPECT_EQ(completeGroupName(groups, "NOUN"), "noun");
    EXPECT_EQ(completeGroupName(groups, "\xe9t"), "\xc9t\xe9") << "Latin-1 letters fold too";
    EXPECT_FALSE(completeGroupName(groups, "nouns"));
    EXPECT_FALSE(completeGroupName(groups, "x"));
    EXPECT_FALSE(completeGroupName(groups, ""));
}
