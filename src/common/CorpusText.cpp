/*
 * Handles corpus text at the byte level in three ways: Shift-JIS and UTF-8 are handled by their
 * characters, and every other encoding is handled one byte per character with Latin-1 folding.
 * Shift-JIS relies on tables built once, on first use, from ICU's windows-932 converter. They hold
 * a code point for every double-byte code plus a case-fold map and its reverse, which the folding,
 * orbit and code-point functions all share. The find and split functions search raw bytes and
 * then, for Shift-JIS, discard hits that do not start a character, using isCharStart.
 */
#include "common/CorpusText.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <bitset>
#include <cstring>
#include <map>
#include <memory>

#include "common/UnicodeTables.h"
#include "common/Utf8.h"

namespace corvex {

namespace {

bool byteRule(TTextEncoding e) {
    // True for every encoding handled one byte at a time, where a byte-by-byte Latin-1 fold is
    // enough to compare.
    return e != TTextEncoding::ShiftJIS && e != TTextEncoding::Utf8;
}

// --- Shift-JIS characters and their folds, from ICU's code page 932, made once ---

constexpr unsigned kTrailCount = 0xFD - 0x40;  // trail bytes 0x40-0xFC

int leadIndex(std::uint8_t lead) {
    // Packs the two lead ranges into one index: 0x81-0x9F give 0-30, and 0xE0 onward continue from
    // 31, so 0xE0 gives 31 and 0xFC gives 59, 60 leads in all. Only meaningful for lead bytes.
    return lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + 31;
}

struct TConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};

struct TShiftJisTables {
    std::vector<char32_t> codePoint;              // by leadIndex * kTrailCount + trail - 0x40
    std::map<std::uint16_t, std::uint16_t> fold;  // double-byte letters only
    std::array<bool, 256> foldLead{};             // leads of the characters in `fold`
    std::map<std::uint16_t, std::vector<std::uint16_t>> orbitOf;  // fold -> its sources

    char32_t doubleByte(std::uint16_t code) const {
        const auto lead = static_cast<std::uint8_t>(code >> 8);
        const auto trail = static_cast<std::uint8_t>(code & 0xFF);
        if (!isShiftJisLead(lead) || trail < 0x40 || trail > 0xFC) return kReplacementChar;
        // The index is leadIndex × 189 + trail − 0x40, so 0x8140 gives 0 and 0xE040 gives 31 × 189
        // = 5859. A non-lead, an out-of-range trail or any code the converter left unmapped gives
        // the replacement character.
        return codePoint[static_cast<std::size_t>(leadIndex(lead)) * kTrailCount + trail - 0x40];
    }
};

const TShiftJisTables& shiftJisTables() {
    // Built once, under the static's thread-safe initialisation. If the converter fails to open,
    // every double-byte code maps to the replacement character and nothing folds.
    static const TShiftJisTables tables = [] {
        TShiftJisTables t;
        // One slot for each of the 60 leads times 189 trails, all starting as the replacement
        // character.
        t.codePoint.assign(60 * kTrailCount, kReplacementChar);
        UErrorCode err = U_ZERO_ERROR;
        std::unique_ptr<UConverter, TConverterCloser> cnv(ucnv_open("windows-932", &err));
        if (U_FAILURE(err)) return t;
        // Characters that are not code page 932 fail instead of becoming a substitute.
        ucnv_setToUCallBack(cnv.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
        ucnv_setFromUCallBack(cnv.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                              &err);
        std::map<char32_t, std::uint16_t> codeOf;
        for (int lead = 0x81; lead <= 0xFC; ++lead) {
            if (!isShiftJisLead(static_cast<std::uint8_t>(lead))) continue;
            for (int trail = 0x40; trail <= 0xFC; ++trail) {
                const char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                UChar out[4];
                err = U_ZERO_ERROR;
                // Reset before each pair so that no state from a failed conversion carries over.
                ucnv_resetToUnicode(cnv.get());
                const int32_t n = ucnv_toUChars(cnv.get(), out, 4, bytes, 2, &err);
                // Only codes that become exactly one UTF-16 unit outside the surrogate range are
                // kept; a code that needs a surrogate pair stays unmapped.
                if (U_FAILURE(err) || n != 1 || (out[0] >= 0xD800 && out[0] <= 0xDFFF)) continue;
                const char32_t cp = out[0];
                t.codePoint[static_cast<std::size_t>(leadIndex(static_cast<std::uint8_t>(lead))) *
                                kTrailCount +
                            static_cast<unsigned>(trail - 0x40)] = cp;
            }
        }
        // A letter folds to the character its simple case folding is written as in code page
        // 932, when that is a double-byte character too.
        for (std::size_t i = 0; i < t.codePoint.size(); ++i) {
            const char32_t cp = t.codePoint[i];
            if (cp == kReplacementChar) continue;
            const char32_t f = unicode::fold(cp);
            if (f == cp) continue;
            const UChar in[1] = {static_cast<UChar>(f)};
            char bytes[4];
            err = U_ZERO_ERROR;
            ucnv_resetFromUnicode(cnv.get());
            const int32_t n = ucnv_fromUChars(cnv.get(), bytes, 4, in, 1, &err);
            // The fold is kept only when it fits one UTF-16 unit and converts back to exactly two
            // bytes; a fold that lands on a single byte, such as ASCII, is skipped.
            if (U_FAILURE(err) || n != 2 || f > 0xFFFF) continue;
            // Turns the table index back into the code, undoing leadIndex: i = 200 gives leadAt 1,
            // lead 0x82 and trail 0x40 + 11 = 0x4B, so the code is 0x824B.
            const std::size_t leadAt = i / kTrailCount;
            const int lead = leadAt < 31 ? static_cast<int>(leadAt) + 0x81
                                         : static_cast<int>(leadAt) - 31 + 0xE0;
            const auto code = static_cast<std::uint16_t>(lead << 8 | (0x40 + i % kTrailCount));
            const auto to = static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[0]) << 8 |
                                                       static_cast<std::uint8_t>(bytes[1]));
            t.fold[code] = to;
            t.foldLead[static_cast<std::size_t>(lead)] = true;
        }
        // Reverses the fold map, so each folded code lists every code that folds to it, in
        // ascending order.
        for (const auto& [from, to] : t.fold)
            t.orbitOf[to].push_back(from);
        return t;
    }();
    return tables;
}

// Folds in place. Single bytes A-Z become a-z, and double-byte codes found in the fold map become
// their folds; all other bytes stay as they are. A lead as the last byte ends the scan, and a lead
// not followed by a trail is stepped over as one byte.
void foldShiftJis(std::string& text) {
    const TShiftJisTables& tables = shiftJisTables();
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<std::uint8_t>(text[i]);
        if (!isShiftJisLead(b)) {
            if (b >= 'A' && b <= 'Z') text[i] = static_cast<char>(b + 0x20);
            continue;
        }
        if (i + 1 >= text.size()) break;
        if (!isShiftJisTrail(static_cast<std::uint8_t>(text[i + 1]))) continue;  // a lead alone
        // Only a few leads hold letters with a case; most characters go by.
        if (tables.foldLead[b]) {
            const auto code =
                static_cast<std::uint16_t>(b << 8 | static_cast<std::uint8_t>(text[i + 1]));
            const auto it = tables.fold.find(code);
            if (it != tables.fold.end()) {
                text[i] = static_cast<char>(it->second >> 8);
                text[i + 1] = static_cast<char>(it->second & 0xFF);
            }
        }
        // Steps over the trail so it is not read as a character of its own.
        ++i;
    }
}

}  // namespace

// --- Characters ---

std::size_t charLength(std::string_view text, std::size_t pos, TTextEncoding e) {
    // A position past the end counts as 1 so that callers' loops keep moving. In Shift-JIS the
    // length is 2 only for a lead followed by a trail; a lead at the end or before a non-trail
    // stands alone.
    if (pos >= text.size()) return 1;
    switch (e) {
        case TTextEncoding::ShiftJIS:
            return isShiftJisLead(text[pos]) && pos + 1 < text.size() &&
                           isShiftJisTrail(static_cast<std::uint8_t>(text[pos + 1]))
                       ? 2
                       : 1;
        case TTextEncoding::Utf8:
            return static_cast<std::size_t>(decodeUtf8(text, pos).length);
        default:
            return 1;
    }
}

std::size_t charStartAtOrBefore(std::string_view text, std::size_t pos, TTextEncoding e,
                                std::size_t known) {
    pos = std::min(pos, text.size());
    if (e == TTextEncoding::Utf8) return utf8CharStart(text, pos);
    if (e != TTextEncoding::ShiftJIS || pos == 0) return pos;
    // known is a position already known to start a character. It bounds the backward scan, and it
    // is ignored when it lies past pos.
    const std::size_t floor = known <= pos ? known : 0;
    std::size_t anchor = floor;
    // Scans back to just after the nearest byte that cannot be a lead; every byte from anchor up
    // to pos can be a lead, and those bytes pair off from anchor.
    for (std::size_t i = pos; i > floor; --i) {
        if (!isShiftJisLead(text[i - 1])) {
            anchor = i;
            break;
        }
    }
    // An even count means pos starts a character. For example, anchor 3 and pos 6 give three
    // bytes: bytes 3 and 4 pair up, and byte 5 is a lead that pairs with pos when pos holds a
    // trail, so 5 is returned.
    if ((pos - anchor) % 2 == 0) return pos;
    // The lead byte before pos is a character alone when no trail byte follows it.
    return pos < text.size() && isShiftJisTrail(static_cast<std::uint8_t>(text[pos])) ? pos - 1
                                                                                       : pos;
}

// Gives the longest prefix of at most size bytes that ends on a character boundary. Shift-JIS
// walks characters from the start, so a pair crossing the limit is dropped whole: 'a' followed by
// a two-byte character, cut at size 2, gives 'a'. Other byte encodings cut at exactly size.
std::string_view cutAtCharBoundary(std::string_view text, std::size_t size, TTextEncoding e) {
    if (text.size() <= size) return text;
    if (e == TTextEncoding::Utf8) return utf8Prefix(text, size);
    if (e != TTextEncoding::ShiftJIS) return text.substr(0, size);
    std::size_t i = 0;
    while (i < size) {
        const std::size_t step = charLength(text, i, e);
        if (i + step > size) break;
        i += step;
    }
    return text.substr(0, i);
}

// --- Folding and comparing ---

void foldText(std::string& text, TTextEncoding e) {
    switch (e) {
        case TTextEncoding::ShiftJIS:
            foldShiftJis(text);
            return;
        case TTextEncoding::Utf8:
            text = foldUtf8(text);
            return;
        default:
            for (char& c : text)
                c = static_cast<char>(foldLatin1(static_cast<std::uint8_t>(c)));
    }
}

std::string foldedText(std::string_view text, TTextEncoding e) {
    // foldUtf8 returns a new string, so UTF-8 folds straight from the view; the other encodings
    // copy first and fold in place.
    if (e == TTextEncoding::Utf8) return foldUtf8(text);
    std::string out(text);
    foldText(out, e);
    return out;
}

std::uint16_t foldShiftJisChar(std::uint16_t code) {
    // Single-byte codes fold only A-Z, so half-width katakana and other bytes pass unchanged; a
    // double-byte code folds through the table or stays itself.
    if (code <= 0xFF) return code >= 'A' && code <= 'Z' ? code + 0x20 : code;
    const auto& fold = shiftJisTables().fold;
    const auto it = fold.find(code);
    return it == fold.end() ? code : it->second;
}

// Returns every code that folds the same way as code, including the fold itself, sorted and
// without duplicates: 'A' (0x41) gives {0x41, 0x61}. A code with no case gives just itself.
std::vector<std::uint16_t> shiftJisCaseOrbit(std::uint16_t code) {
    const std::uint16_t f = foldShiftJisChar(code);
    std::vector<std::uint16_t> orbit{f};
    if (f <= 0xFF) {
        if (f >= 'a' && f <= 'z') orbit.push_back(static_cast<std::uint16_t>(f - 0x20));
    } else {
        const auto& sources = shiftJisTables().orbitOf;
        const auto it = sources.find(f);
        if (it != sources.end()) orbit.insert(orbit.end(), it->second.begin(), it->second.end());
    }
    std::sort(orbit.begin(), orbit.end());
    orbit.erase(std::unique(orbit.begin(), orbit.end()), orbit.end());
    return orbit;
}

bool equalFolded(std::string_view a, std::string_view b, TTextEncoding e) {
    return compareFolded(a, b, e) == 0;
}

int compareFolded(std::string_view a, std::string_view b, TTextEncoding e) {
    // Byte encodings compare folded bytes one at a time, and a shorter prefix sorts first. The
    // other encodings fold both texts whole and compare the results, so the result is always -1, 0
    // or 1.
    if (byteRule(e)) {
        const std::size_t n = std::min(a.size(), b.size());
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint8_t x = foldLatin1(static_cast<std::uint8_t>(a[i]));
            const std::uint8_t y = foldLatin1(static_cast<std::uint8_t>(b[i]));
            if (x != y) return x < y ? -1 : 1;
        }
        return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
    }
    const int c = foldedText(a, e).compare(foldedText(b, e));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// --- Finding and splitting ---

std::size_t findAscii(std::string_view text, char c, std::size_t from, TTextEncoding e) {
    // An ASCII byte never stands inside a UTF-8 sequence; in Shift-JIS it may be a trail byte.
    std::size_t at = text.find(c, from);
    // The check is skipped for bytes below 0x40, the lowest trail byte; for the rest, a hit that
    // is not a character start, counting from from, is passed over.
    if (e != TTextEncoding::ShiftJIS || static_cast<std::uint8_t>(c) < 0x40) return at;
    while (at != std::string_view::npos && !isCharStart(text, at, e, from))
        at = text.find(c, at + 1);
    return at;
}

// At least one piece always comes back. Empty text gives one empty piece, and a separator at
// either end gives an empty piece there: 'a,,b' split on ',' gives 'a', '' and 'b'.
std::vector<std::string_view> splitOnAscii(std::string_view text, char c, TTextEncoding e) {
    std::vector<std::string_view> pieces;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = findAscii(text, c, from, e);
        if (at == std::string_view::npos) break;
        pieces.push_back(text.substr(from, at - from));
        from = at + 1;
    }
    pieces.push_back(text.substr(from));
    return pieces;
}

std::size_t findText(std::string_view text, std::string_view needle, std::size_t from,
                     TTextEncoding e) {
    // A from past the end gives npos. In Shift-JIS a hit counts only when both its first byte and
    // the byte just after it start characters, so a match can neither begin on a trail nor end
    // inside a pair.
    if (from > text.size()) return std::string_view::npos;
    std::size_t at = text.find(needle, from);
    if (e != TTextEncoding::ShiftJIS) return at;
    while (at != std::string_view::npos &&
           !(isCharStart(text, at, e, from) && isCharStart(text, at + needle.size(), e, from)))
        at = text.find(needle, at + 1);
    return at;
}

bool endsWithText(std::string_view text, std::string_view suffix, TTextEncoding e) {
    if (!text.ends_with(suffix)) return false;
    // In Shift-JIS the suffix must begin on a character start, not on the trail of a pair.
    return e != TTextEncoding::ShiftJIS || isCharStart(text, text.size() - suffix.size(), e);
}

// --- Shift-JIS characters ---

char32_t shiftJisCodePoint(std::uint16_t code) {
    if (code < 0x80) return code;
    // Maps 0xA1-0xDF onto U+FF61 onward: 0xA1 gives U+FF61 and 0xB1 gives U+FF71. Any other single
    // byte from 0x80 up gives the replacement character.
    if (code >= 0xA1 && code <= 0xDF) return 0xFF61 + (code - 0xA1);  // half-width katakana
    if (code <= 0xFF) return kReplacementChar;
    return shiftJisTables().doubleByte(code);
}

std::uint16_t shiftJisCodeAt(std::string_view text, std::size_t pos) {
    // pos must lie inside text; a lead with no trail after it comes back as its single byte.
    const auto b = static_cast<std::uint8_t>(text[pos]);
    if (charLength(text, pos, TTextEncoding::ShiftJIS) == 2)
        return static_cast<std::uint16_t>(b << 8 | static_cast<std::uint8_t>(text[pos + 1]));
    return b;
}

bool isJapaneseWordChar(std::uint16_t code) {
    // Asked for every character of a corpus pass: one bit per code, made once.
    static const auto words = [] {
        // One bit for each of the 65536 codes, kept on the heap and filled once by mapping each
        // code through shiftJisCodePoint; codes with no character are tested as the replacement
        // character.
        auto t = std::make_unique<std::bitset<0x10000>>();
        for (std::uint32_t c = 0; c < 0x10000; ++c)
            if (unicode::isWord(shiftJisCodePoint(static_cast<std::uint16_t>(c)))) t->set(c);
        return t;
    }();
    return (*words)[code];
}

}  // namespace corvex
