/*
 * Reads pattern bytes through readChar(), joining lead and trail bytes into one code in
 * double-byte mode, and turns them into tokens for TREParser. next() picks the normal or the class
 * reader by m_classMode, which "[" sets and "]" clears. Look-ahead works by saving m_index,
 * reading, and restoring the index when the character is not wanted. readEscape() turns a
 * backslash sequence into one code for both token readers.
 */
#include "engine/REScanner.h"

#include <algorithm>

#include "engine/EngineErrors.h"

namespace corvex {

namespace {

// Returns the value of one hex digit in either case, or -1 for anything else; the "\x" loop treats
// -1 as the end of its digits.
int hexValue(std::uint32_t c) {
    if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
    if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
    return -1;
}

bool isOctal(std::uint32_t c) {
    return c >= '0' && c <= '7';
}

}  // namespace

TREScanner::TREScanner(std::string_view pattern, TCharMode mode) : m_text(pattern), m_mode(mode) {}

std::uint16_t TREScanner::position() const {
    // Any pattern longer than 65535 bytes reports 0xFFFF.
    return static_cast<std::uint16_t>(std::min<std::size_t>(m_index, 0xFFFF));
}

void TREScanner::fail(const char* message) const {
    throw ERegExpParser(message, position());
}

std::uint32_t TREScanner::readChar() {
    // m_index is one past the byte to read, so size + 1 means everything has been read. Returning
    // here leaves the index unchanged.
    if (m_index > m_text.size()) return kEndOfText;
    const auto b = static_cast<std::uint8_t>(m_text[m_index - 1]);
    ++m_index;
    if (m_mode == TCharMode::cmDoubleByte && isLeadByte(b)) {
        // A lead byte that is the last byte of the pattern is an error here, whereas readTextChar
        // lets such a byte stand alone.
        if (m_index > m_text.size()) fail(remsg::kBadDoubleByte);
        const auto trail = static_cast<std::uint8_t>(m_text[m_index - 1]);
        ++m_index;
        // For example, lead 0x82 and trail 0xA0 give 0x82A0.
        return static_cast<std::uint32_t>(b) << 8 | trail;
    }
    return b;
}

TCode TREScanner::readEscape() {
    const std::uint32_t c = readChar();
    switch (c) {
        case kEndOfText:
            fail(remsg::kCharAfterBackslash);
        case 'b':
            return 8;
        case 'n':
            return 10;
        case 'r':
            return 13;
        case 't':
            return 9;
        case 'x': {
            std::uint32_t value = 0;
            int digits = 0;
            // At most four digits are read: "\x41g" gives 0x41 and leaves 'g' unread, and
            // "\x12345" gives 0x1234 and leaves "5".
            while (digits < 4) {
                const std::size_t before = m_index;
                const int v = hexValue(readChar());
                if (v < 0) {
                    m_index = before;  // the first non-hex character is not consumed
                    break;
                }
                value = value * 16 + static_cast<std::uint32_t>(v);
                ++digits;
            }
            // A "\x" followed by no hex digit is an error.
            if (digits == 0) fail(remsg::kBadHex);
            return static_cast<TCode>(value);
        }
        default:
            break;
    }
    // Up to six octal digits are read in all, counting the first: "\101" gives 65 and "\0" gives
    // 0. "\177777" (0xFFFF) is accepted, while "\200000" fails at its sixth digit.
    if (isOctal(c)) {
        std::uint32_t value = c - '0';
        for (int digits = 1; digits < 6; ++digits) {
            const std::size_t before = m_index;
            const std::uint32_t d = readChar();
            if (!isOctal(d)) {
                m_index = before;
                break;
            }
            value = value * 8 + (d - '0');
            if (value > 0xFFFF) fail(remsg::kBadOctal);
        }
        return static_cast<TCode>(value);
    }
    // Any other character stands for itself, so "\." is a literal dot and "\q" is just 'q'.
    return static_cast<TCode>(c);
}

TREToken TREScanner::next() {
    return m_classMode ? nextInClass() : nextNormal();
}

TREToken TREScanner::nextNormal() {
    const std::uint32_t c = readChar();
    TREToken t;
    t.code = static_cast<TCode>(c);
    switch (c) {
        case kEndOfText:
            t.kind = TRETokenKind::tkEnd;
            t.code = 0;
            return t;
        case '$':
            t.kind = TRETokenKind::tkLineTail;
            return t;
        case '(':
            t.kind = TRETokenKind::tkOpen;
            return t;
        case ')':
            t.kind = TRETokenKind::tkClose;
            return t;
        case '*':
            t.kind = TRETokenKind::tkStar;
            return t;
        case '+':
            t.kind = TRETokenKind::tkPlus;
            return t;
        case '.':
            t.kind = TRETokenKind::tkDot;
            return t;
        case '?':
            t.kind = TRETokenKind::tkQuestion;
            return t;
        // Outside a class, "]" still becomes a close token, which factor() then rejects.
        case ']':
            t.kind = TRETokenKind::tkClassClose;
            return t;
        case '^':
            t.kind = TRETokenKind::tkLineHead;
            return t;
        case '|':
            t.kind = TRETokenKind::tkBar;
            return t;
        case '[': {
            // Peeks one character. "[^" opens a negated class; otherwise the index is put back so
            // that character becomes the first member. A "[" at the end of the pattern is an
            // error.
            const std::size_t before = m_index;
            const std::uint32_t c2 = readChar();
            if (c2 == kEndOfText) fail(remsg::kNeedRightBracket);
            if (c2 == '^') {
                t.kind = TRETokenKind::tkNegatedClassOpen;
            } else {
                m_index = before;
                t.kind = TRETokenKind::tkClassOpen;
            }
            m_classMode = true;
            return t;
        }
        case '\\':
            t.kind = TRETokenKind::tkCharacter;
            // An escaped metacharacter such as "\*" becomes a plain character token.
            t.code = readEscape();
            return t;
        default:
            t.kind = TRETokenKind::tkCharacter;
            return t;
    }
}

TCode TREScanner::readClassMember(std::uint32_t c) {
    return c == '\\' ? readEscape() : static_cast<TCode>(c);
}

TREToken TREScanner::nextInClass() {
    const std::uint32_t c = readChar();
    TREToken t;
    if (c == kEndOfText) fail(remsg::kNeedRightBracket);
    // The first "]" always closes the class, so "[]" reaches the parser as an empty class.
    if (c == ']') {
        m_classMode = false;
        t.kind = TRETokenKind::tkClassClose;
        t.code = ']';
        return t;
    }
    const TCode a = readClassMember(c);
    t.kind = TRETokenKind::tkCharacter;
    t.code = a;
    // Peeks for "-" after the member. A member followed by the end of the pattern fails, as "[a"
    // does.
    const std::size_t beforeDash = m_index;
    const std::uint32_t n = readChar();
    if (n == kEndOfText) fail(remsg::kNeedRightBracket);
    // The dash test looks at the raw character, so an escaped "\-" after a member is an ordinary
    // member rather than the start of a range.
    if (n != '-') {
        m_index = beforeDash;
        return t;
    }
    const std::uint32_t n2 = readChar();
    if (n2 == kEndOfText) fail(remsg::kNeedRightBracket);
    if (n2 == ']') {
        // "a-]": the hyphen is an ordinary member, read as the next token.
        m_index = beforeDash;
        return t;
    }
    const TCode b = readClassMember(n2);
    // Range ends may be escapes: "[\x41-\x5A]" gives 0x41..0x5A. A reversed range such as "[z-a]"
    // is an error.
    if (b < a) fail(remsg::kBadRange);
    t.kind = TRETokenKind::tkRange;
    t.upper = b;
    return t;
}

}  // namespace corvex
