/*
 * Checks the UTF-8 helpers: utf8SequenceAt's result (a sequence length, 0 for an invalid start, -1
 * for a beginning the text does not complete), decodeUtf8's code points, cuts that keep characters
 * whole, and replaceInvalidUtf8. replaceInvalidUtf8 is tested against replacedByReference, a slow
 * walk built only on utf8SequenceAt, over random text. Both modes of its "more" flag are run, and
 * the stop position, the bytes before it and the replacement count must all agree.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "common/Utf8.h"

using namespace corvex;

namespace {

// Gives the unsigned byte view that utf8SequenceAt and replaceInvalidUtf8 take; the pointer is
// valid only while the string is not resized.
const std::uint8_t* bytes(const std::string& s) {
    return reinterpret_cast<const std::uint8_t*>(s.data());
}

// The byte-at-a-time reading of replaceInvalidUtf8, from the sequence rule alone.
std::string replacedByReference(std::string s, bool more, std::size_t& stop,
                                std::size_t& replaced) {
    std::size_t i = 0;
    // A stop at the full size means every byte was handled.
    stop = s.size();
    while (i < s.size()) {
        // An invalid start replaces one byte and the scan resumes at the next one. For "\xC3a",
        // 0xC3 is replaced and 'a' is then read as a character of its own.
        const int n = utf8SequenceAt(bytes(s) + i, s.size() - i);
        if (n > 0) {
            i += static_cast<std::size_t>(n);
        } else if (n < 0 && more) {
            // With more input to come, an incomplete tail such as "\xE2\x80" is left untouched for
            // the next call. Without it, the same -1 falls to the else branch and each of its
            // bytes is replaced in turn.
            stop = i;
            break;
        } else {
            s[i++] = static_cast<char>(kInvalidByteStandIn);
            // The count is added to, not reset, so callers start it at zero.
            ++replaced;
        }
    }
    return s;
}

}  // namespace

TEST(Utf8, SequencesAndTheirCharacters) {
    struct {
        std::string text;
        int length;  // utf8SequenceAt over the whole text
        char32_t cp;
    } cases[] = {
        {"a", 1, 'a'},
        {"\xC3\xA9", 2, 0xE9},
        {"\xE2\x80\x9C", 3, 0x201C},
        {"\xE7\x8F\x88", 3, 0x73C8},
        {"\xF0\x9F\x98\x80", 4, 0x1F600},
        {"\xC0\x80", 0, kReplacementChar},          // overlong NUL
        {"\xC1\xBF", 0, kReplacementChar},          // overlong
        {"\xE0\x80\x80", 0, kReplacementChar},      // overlong
        {"\xED\xA0\x80", 0, kReplacementChar},      // a surrogate
        {"\xF4\x90\x80\x80", 0, kReplacementChar},  // above U+10FFFF
        {"\x80", 0, kReplacementChar},              // a continuation byte alone
        {"\xC3"
         "a",
         0, kReplacementChar},               // a lead byte without its continuation
        {"\xE2\x80", -1, kReplacementChar},  // a beginning the text does not complete
        {"\xFF", 0, kReplacementChar},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8SequenceAt(bytes(c.text), c.text.size()), c.length) << c.text;
        const TUtf8Char ch = decodeUtf8(c.text, 0);
        EXPECT_EQ(ch.cp, c.cp) << c.text;
        // decodeUtf8 always moves at least one byte, so an invalid or incomplete start reads as
        // kReplacementChar of length 1.
        EXPECT_EQ(ch.length, c.length > 0 ? c.length : 1) << c.text;
    }
}

TEST(Utf8, CutsKeepCharactersWhole) {
    const std::string text =
        "a\xC3\xA9\xE7\x8F\x88"
        "b";  // a é 珈 b
    // Layout: a at 0, é at 1–2, 珈 at 3–5, b at 6. A limit of 5 ends inside 珈, so the cut falls
    // back to 3 bytes.
    EXPECT_EQ(utf8Prefix(text, 2), "a");
    EXPECT_EQ(utf8Prefix(text, 3), "a\xC3\xA9");
    EXPECT_EQ(utf8Prefix(text, 5), "a\xC3\xA9");
    EXPECT_EQ(utf8Prefix(text, 6), "a\xC3\xA9\xE7\x8F\x88");
    EXPECT_EQ(utf8Prefix(text, 100), text);
    // utf8CharStart goes back to the first byte of the character holding the position: 5 lies in
    // 珈, which starts at 3.
    EXPECT_EQ(utf8CharStart(text, 2), 1u);
    EXPECT_EQ(utf8CharStart(text, 5), 3u);
    EXPECT_EQ(utf8CharStart(text, 6), 6u);
    // Bytes that begin nothing are characters of their own.
    EXPECT_EQ(utf8Prefix("ab\x80\x80", 3), "ab\x80");
}

// The sixteen-byte steps against the character-by-character reading, over text that puts
// characters, broken sequences and lead bytes on every side of the block edges.
TEST(Utf8, InvalidBytesAreReplacedAsTheSequenceRuleSays) {
    const std::vector<std::string> pieces = {"a",
                                             "text ",
                                             "\xC3\xA9",
                                             "\xCE\xBA",
                                             "\xD0\xB0",
                                             "\xE2\x80\x9C",
                                             "\xE7\x8F\x88",
                                             "\xF0\x9F\x98\x80",
                                             "\xC3",
                                             "\xA9",
                                             "\xE9",
                                             "\xC0\x80",
                                             "\xED\xA0\x80",
                                             "\xE2\x80",
                                             "\xFF",
                                             "\xDF"};
    // A fixed seed makes any failing text reproducible.
    std::mt19937 rng(20);
    for (int round = 0; round < 4000; ++round) {
        std::string text;
        // Up to 39 pieces per round, so each text is under 160 bytes and crosses several
        // sixteen-byte blocks.
        const int count = static_cast<int>(rng() % 40);
        for (int k = 0; k < count; ++k) {
            // Mostly ASCII and two-byte characters, as European text is.
            const std::size_t pick = rng() % 4 == 0 ? rng() % pieces.size() : rng() % 4;
            text += pieces[pick];
        }
        for (const bool more : {false, true}) {
            // All counters start at zero because both functions add to them.
            std::size_t wantStop = 0, wantReplaced = 0, gotReplaced = 0;
            const std::string want = replacedByReference(text, more, wantStop, wantReplaced);
            std::string got = text;
            const std::size_t stop = replaceInvalidUtf8(reinterpret_cast<std::uint8_t*>(got.data()),
                                                        got.size(), more, gotReplaced);
            ASSERT_EQ(stop, wantStop) << text;
            // Only the part before the stop is compared, because the reference leaves the tail as
            // it was.
            ASSERT_EQ(got.substr(0, stop), want.substr(0, stop)) << text;
            ASSERT_EQ(gotReplaced, wantReplaced) << text;
        }
    }
}
