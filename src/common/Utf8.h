#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace corvex {

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates). File-system
// names and what the user types on the command line are UTF-8 here; bytes that are not come
// from elsewhere (a name in code page 932 or Latin-1) and are never guessed at.
bool isUtf8(std::string_view s);

// --- Characters of UTF-8 text ---

// A byte that can only continue a sequence (10xxxxxx).
constexpr bool isUtf8Continuation(std::uint8_t b) {
    return (b & 0xC0) == 0x80;
}

// One character read from UTF-8 bytes: its code point and its byte length. A byte that does not
// begin a well-formed sequence reads as U+FFFD of length 1, so a walk always moves on.
struct TUtf8Char {
    char32_t cp = 0;
    int length = 1;
};
inline constexpr char32_t kReplacementChar = 0xFFFD;

// The byte length of the well-formed sequence at p (1 to 4), 0 when p begins none, or -1 when
// the `available` bytes are a correct beginning of one that they do not complete.
int utf8SequenceAt(const std::uint8_t* p, std::size_t available);

// The character at p, looking at no more than `available` bytes (at least 1).
TUtf8Char decodeUtf8(const std::uint8_t* p, std::size_t available);
inline TUtf8Char decodeUtf8(std::string_view text, std::size_t pos) {
    return decodeUtf8(reinterpret_cast<const std::uint8_t*>(text.data()) + pos, text.size() - pos);
}

void appendUtf8(std::string& out, char32_t cp);

// The start of the character that holds byte `pos` (pos itself unless it is a continuation byte
// of a sequence that begins at most three bytes before).
std::size_t utf8CharStart(std::string_view text, std::size_t pos);

// The longest prefix of at most `size` bytes that does not cut a character in two.
std::string_view utf8Prefix(std::string_view text, std::size_t size);

// --- Corpus text read as UTF-8 ---

// What a byte that is not part of a well-formed sequence becomes when UTF-8 corpus text is read:
// SUB, an ASCII control character and so a delimiter of every word rule. Shown as U+FFFD.
inline constexpr std::uint8_t kInvalidByteStandIn = 0x1A;

// Replaces, in place, every byte of p[0, n) that is not part of a well-formed sequence by
// kInvalidByteStandIn, one byte for one byte. When `more` is true the text goes on after n, so a
// sequence begun in the last three bytes and not yet complete is left as it is: the return value
// is then where checking stopped (the start of that sequence), else n. `replaced` grows by the
// number of bytes replaced. 64 bytes a step over ASCII and two-byte characters.
std::size_t replaceInvalidUtf8(std::uint8_t* p, std::size_t n, bool more, std::size_t& replaced);

}  // namespace corvex
