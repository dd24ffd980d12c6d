#include "analysis/WordRule.h"

#include <array>
#include <bitset>
#include <memory>
#include <stdexcept>
#include <string>

#include "common/Utf8.h"
#include "engine/CharTable.h"
#include "common/CorpusText.h"
#include "common/UnicodeTables.h"

namespace corvex {

namespace {

bool isLatin1Letter(std::uint8_t b) {
    return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') ||
           (b >= 0xC0 && b != 0xD7 && b != 0xF7);
}

bool isShiftJisTrailByte(std::uint8_t b) {
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

// The double-byte characters of code page 932 that are letters or digits: those whose Unicode
// character is (the same test as UTF-8 text), so kana, kanji and full-width letters are and
// punctuation such as 、。「」・ is not. Made once, on first use.
const std::bitset<65536>& shiftJisWordChars() {
    static const std::unique_ptr<std::bitset<65536>> table = [] {
        auto t = std::make_unique<std::bitset<65536>>();
        for (int lead = 0x81; lead <= 0xFC; ++lead) {
            if (!isLeadByte(static_cast<std::uint8_t>(lead))) continue;
            for (int trail = 0x40; trail <= 0xFC; ++trail) {
                if (!isShiftJisTrailByte(static_cast<std::uint8_t>(trail))) continue;
                const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                const std::string utf8 = bytesToUtf8({pair, 2}, TTextEncoding::ShiftJIS);
                const TUtf8Char c = decodeUtf8(utf8, 0);
                if (c.length == static_cast<int>(utf8.size()) && unicode::isWord(c.cp))
                    t->set(static_cast<std::size_t>(lead << 8 | trail));
            }
        }
        return t;
    }();
    return *table;
}

}  // namespace

TWordRule wordRuleFromName(std::string_view name) {
    std::string lower(name);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 0x20);
    if (lower == "designed") return TWordRule::Designed;
    if (lower == "linguistic") return TWordRule::Linguistic;
    throw std::invalid_argument("the word rule is designed or linguistic, not " +
                                std::string(name));
}

const char* wordRuleName(TWordRule rule) {
    return rule == TWordRule::Linguistic ? "linguistic" : "designed";
}

TWordCutter::TWordCutter(TWordRule rule, TTextEncoding encoding)
    : m_rule(rule), m_encoding(encoding == TTextEncoding::Auto ? TTextEncoding::Latin1 : encoding) {
    if (m_rule == TWordRule::Linguistic && m_encoding == TTextEncoding::ShiftJIS)
        shiftJisWordChars();  // made here rather than inside a pass on several threads
}

TWordCutter::TChar TWordCutter::charAt(const std::uint8_t* p, std::size_t i, std::size_t n) const {
    const std::uint8_t b = p[i];
    TChar c;
    if (m_encoding == TTextEncoding::Utf8) {
        if (b < 0x80) {
            c.word = (b >= '0' && b <= '9') || ((b | 0x20) >= 'a' && (b | 0x20) <= 'z');
            c.joiner = m_rule == TWordRule::Linguistic && (b == '\'' || b == '-');
            return c;
        }
        const TUtf8Char u = decodeUtf8(p + i, n - i);
        c.length = static_cast<std::uint8_t>(u.length);
        // A byte of no sequence reads as U+FFFD of length 1: a delimiter.
        c.word = u.length > 1 && unicode::isWord(u.cp);
        c.joiner = m_rule == TWordRule::Linguistic && u.length > 1 && unicode::isWordJoiner(u.cp);
        return c;
    }
    if (m_rule == TWordRule::Designed) {
        if (m_encoding == TTextEncoding::ShiftJIS) {
            // As the word list reads Shift-JIS: by whole characters, letters and digits words.
            std::uint16_t code = b;
            if (isShiftJisLead(b) && i + 1 < n && isShiftJisTrail(p[i + 1])) {
                code = static_cast<std::uint16_t>(b << 8 | p[i + 1]);
                c.length = 2;
            }
            c.word = isJapaneseWordChar(code);
            return c;
        }
        c.word = isWordChar(b);
        return c;
    }
    if (m_encoding == TTextEncoding::ShiftJIS) {
        if (isLeadByte(b) && i + 1 < n && isShiftJisTrailByte(p[i + 1])) {
            const auto code = static_cast<std::size_t>(b << 8 | p[i + 1]);
            c.length = 2;
            c.word = shiftJisWordChars().test(code);
            c.joiner = code == 0x8166 || code == 0x815D;  // ’ and ‐
            return c;
        }
        // ASCII letters and digits, half-width katakana and its prolonged sound mark.
        c.word = (b >= '0' && b <= '9') || ((b | 0x20) >= 'a' && (b | 0x20) <= 'z') ||
                 (b >= 0xA6 && b <= 0xDF);
        c.joiner = b == '\'' || b == '-';
        return c;
    }
    c.word = isLatin1Letter(b);
    c.joiner = b == '\'' || b == '-';
    return c;
}

std::string_view TWordCutter::cut(std::string_view word) const {
    if (word.size() <= kMaxWordBytes) return word;
    if (m_encoding == TTextEncoding::Utf8) return utf8Prefix(word, kMaxWordBytes);
    if (m_encoding == TTextEncoding::ShiftJIS)
        return cutAtCharBoundary(word, kMaxWordBytes, TTextEncoding::ShiftJIS);
    return word.substr(0, kMaxWordBytes);
}

}  // namespace corvex
