/*
 * Pins down the engine's byte table: which of the 256 byte values are word characters, how case
 * folding maps bytes under an encoding, which bytes open a two-byte character, and when a
 * punctuation mark followed by a given character ends a sentence.
 */
#include <gtest/gtest.h>

#include "engine/CharTable.h"

using namespace corvex;

TEST(CharTable, WordCharacters) {
    std::string words;
    for (int b = 0; b < 256; ++b)
        if (isWordChar(static_cast<std::uint8_t>(b))) words.push_back(static_cast<char>(b));
    std::string expected = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ`abcdefghijklmnopqrstuvwxyz";
    // From 0xC0 up, every byte is a word byte except the two listed.
    for (int b = 0xC0; b <= 0xFF; ++b)
        if (b != 0xD7 && b != 0xF7) expected.push_back(static_cast<char>(b));
    EXPECT_EQ(words, expected);
    // Apostrophe, hyphen, underscore, whitespace and punctuation all split words.
    for (char c : std::string("'-_ \t\r\n.,")) EXPECT_FALSE(isWordChar(c)) << int(c);
}

TEST(CharTable, FoldLatin1) {
    // 'ÀÉÎ Straße' in Latin-1 folds to 'àéî straße'; ß and × stay.
    EXPECT_EQ(foldedText("\xC0\xC9\xCE Stra\xDF"
                         "e",
                         TTextEncoding::Latin1),
              std::string("\xE0\xE9\xEE stra\xDF"
                          "e"));
    EXPECT_EQ(fold(static_cast<std::uint8_t>(0xD7)), 0xD7);
    EXPECT_EQ(fold(static_cast<std::uint8_t>(0xDE)), 0xFE);
    EXPECT_EQ(fold(static_cast<std::uint8_t>(0x5B)), 0x5B);
    int changed = 0;
    for (int b = 0; b < 256; ++b) changed += fold(static_cast<std::uint8_t>(b)) != b;
    // Counting every byte whose fold differs fixes the size of the mapping. A mapping added or
    // lost anywhere fails here even when the sampled bytes pass.
    EXPECT_EQ(changed, 26 + 23 + 7);
}

TEST(CharTable, LeadBytesAndSentenceEnd) {
    // Both ends of each lead-byte range are checked, along with the byte just outside it.
    EXPECT_TRUE(isLeadByte(static_cast<std::uint8_t>(0x81)));
    EXPECT_TRUE(isLeadByte(static_cast<std::uint8_t>(0x9F)));
    EXPECT_FALSE(isLeadByte(static_cast<std::uint8_t>(0xA0)));
    EXPECT_TRUE(isLeadByte(static_cast<std::uint8_t>(0xE0)));
    EXPECT_TRUE(isLeadByte(static_cast<std::uint8_t>(0xFC)));
    EXPECT_FALSE(isLeadByte(static_cast<std::uint8_t>(0xFD)));
    // A sentence ends only when the mark is followed by whitespace: '.' before 'W' does not end
    // one.
    EXPECT_TRUE(isSentenceEnd('.', ' '));
    EXPECT_FALSE(isSentenceEnd('.', 'W'));
    EXPECT_TRUE(isSentenceEnd('?', '\n'));
    EXPECT_FALSE(isSentenceEnd(',', ' '));
}
