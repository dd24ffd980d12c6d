/*
 * Translates Shift-JIS patterns into byte-mode patterns. TPatternTranslator reads the pattern
 * through TShiftJisAlphabet, which decodes one or two bytes per character and turns each
 * character, class or "." into a set of codes (a byte below 0x100, or lead * 256 + trail).
 * setFactor then writes each set as alternatives of single bytes and lead-plus-trail byte pairs.
 * anyCharacter and nonWordFactor are computed once and kept in function statics.
 */
#include "engine/ShiftJisPattern.h"

#include <algorithm>
#include <map>
#include <vector>

#include "common/CorpusText.h"

namespace corvex {

namespace {

// Trail bytes lie in [0x40, 0xFC] except 0x7F. Pairs are built only from these, so a code with any
// other low byte drops out of every factor.
constexpr unsigned kFirstTrail = 0x40;
constexpr unsigned kLastTrail = 0xFC;

bool isTrail(unsigned b) {
    return b >= kFirstTrail && b <= kLastTrail && b != 0x7F;
}

// The character codes of the set that lie in [lo, hi].
TCodePointRanges clip(const TCodePointRanges& set, char32_t lo, char32_t hi) {
    TCodePointRanges out;
    for (auto [a, b] : set)
        if (b >= lo && a <= hi) out.push_back({std::max(a, lo), std::min(b, hi)});
    return out;
}

using TByteRanges = std::vector<std::pair<unsigned, unsigned>>;

// Ranges must arrive in ascending order of lo. A range that touches or overlaps the last one
// extends it, so adding 0x41, 0x42 and 0x43 one at a time yields the single range [0x41, 0x43].
void addByteRange(TByteRanges& r, unsigned lo, unsigned hi) {
    if (!r.empty() && r.back().second + 1 >= lo)
        r.back().second = std::max(r.back().second, hi);
    else
        r.push_back({lo, hi});
}

class TShiftJisAlphabet {
  public:
    explicit TShiftJisAlphabet(const TShiftJisPattern::TOptions& options) : m_options(options) {}

    TDecoded read(std::string_view text, std::size_t pos) const {
        const auto b = static_cast<std::uint8_t>(text[pos]);
        if (!isShiftJisLead(b)) return {b, 1};
        // A lead byte that ends the text comes back as its own byte with length 0 instead of being
        // read past the end.
        if (pos + 1 >= text.size()) return {b, 0};
        return {static_cast<std::uint32_t>(b << 8 | static_cast<std::uint8_t>(text[pos + 1])), 2};
    }

    std::string character(char32_t c) const {
        TCodePointRanges set{{c, c}};
        if (m_options.caseInsensitive && c <= 0xFFFF) set = orbitOf(set);
        return TShiftJisPattern::setFactor(set);
    }

    std::string charClass(TCodePointRanges members, bool negated) const {
        if (m_options.caseInsensitive) members = orbitOf(members);
        return TShiftJisPattern::setFactor(
            negated ? complementWithin(TShiftJisPattern::anyCharacter(), std::move(members))
                    : members);
    }

    std::string any() const {
        return TShiftJisPattern::setFactor(TShiftJisPattern::anyCharacter());
    }

  private:
    // The set widened by the case orbit of each of its characters.
    static TCodePointRanges orbitOf(TCodePointRanges set) {
        TCodePointRanges extra;
        for (const auto& [lo, hi] : set) {
            for (char32_t c = lo; c <= hi && c <= 0xFFFF; ++c)
                for (std::uint16_t o : shiftJisCaseOrbit(static_cast<std::uint16_t>(c)))
                    if (o != c) extra.push_back({o, o});
        }
        set.insert(set.end(), extra.begin(), extra.end());
        normalizeRanges(set);
        return set;
    }

    TShiftJisPattern::TOptions m_options;
};

}  // namespace

const TCodePointRanges& TShiftJisPattern::anyCharacter() {
    static const TCodePointRanges any = [] {
        // Single bytes leave out NUL (0), LF (10) and CR (13). Each lead byte then gets its two
        // trail runs, split around 0x7F.
        TCodePointRanges r{{1, 9}, {11, 12}, {14, 0x80}, {0xA0, 0xDF}, {0xFD, 0xFF}};
        for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
            if (!isShiftJisLead(static_cast<std::uint8_t>(lead))) continue;
            r.push_back({lead << 8 | kFirstTrail, lead << 8 | 0x7E});
            r.push_back({lead << 8 | 0x80, lead << 8 | kLastTrail});
        }
        return r;
    }();
    return any;
}

std::string TShiftJisPattern::setFactor(const TCodePointRanges& input) {
    TCodePointRanges set = input;
    normalizeRanges(set);
    std::vector<std::string> parts;

    TByteRanges singles;
    for (auto [lo, hi] : clip(set, 0, 0xFF))
        addByteRange(singles, lo, hi);
    if (!singles.empty()) parts.push_back(patternByteRanges(singles));

    // Byte pairs: the trail bytes of each lead, leads with the same trails written as one class.
    std::map<std::string, TByteRanges> leadsByTrails;
    std::vector<std::string> order;
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
        if (!isShiftJisLead(static_cast<std::uint8_t>(lead))) continue;
        TByteRanges trails;
        // The clip stays within one lead's codes, so lo and hi share their high byte and their low
        // bytes bound the trail loop. For the set {0x8340..0x8396}, lead 0x83 gets trails
        // [0x40-0x7E] and [0x80-0x96], with 0x7F splitting them.
        for (auto [lo, hi] : clip(set, lead << 8 | kFirstTrail, lead << 8 | kLastTrail)) {
            for (unsigned t = lo & 0xFF; t <= (hi & 0xFF); ++t) {
                if (!isTrail(t)) continue;
                addByteRange(trails, t, t);
            }
        }
        if (trails.empty()) continue;
        const std::string trailText = patternByteRanges(trails);
        // Leads with identical trail text share one entry. order keeps the trail texts in the
        // order of their first lead, so the output follows lead order rather than the map's string
        // order.
        auto& leads = leadsByTrails[trailText];
        if (leads.empty()) order.push_back(trailText);
        addByteRange(leads, lead, lead);
    }
    for (const std::string& trails : order)
        parts.push_back(patternByteRanges(leadsByTrails[trails]) + trails);

    // A code above every byte: a factor no text can match.
    if (parts.empty()) return "\\xFFFF";
    // Only a lone single-byte part is one atom. A pair part is a lead class followed by a trail
    // class, so it is parenthesised; that way a following quantifier or alternative covers both
    // bytes.
    const bool oneAtom = parts.size() == 1 && order.empty();
    if (oneAtom) return parts[0];
    std::string out = "(";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out += '|';
        out += parts[i];
    }
    return out + ")";
}

const std::string& TShiftJisPattern::nonWordFactor() {
    static const std::string factor = [] {
        TCodePointRanges others;
        for (const auto& [lo, hi] : anyCharacter()) {
            // Starting at 0x100 keeps only double-byte codes. Codes come in ascending order, so
            // consecutive ones extend the last range.
            for (char32_t c = std::max<char32_t>(lo, 0x100); c <= hi; ++c) {
                if (isJapaneseWordChar(static_cast<std::uint16_t>(c))) continue;
                if (!others.empty() && others.back().second + 1 == c)
                    others.back().second = c;
                else
                    others.push_back({c, c});
            }
        }
        return setFactor(others);
    }();
    return factor;
}

std::string TShiftJisPattern::translate(std::string_view pattern, const TOptions& options) {
    const TShiftJisAlphabet alphabet(options);
    return TPatternTranslator<TShiftJisAlphabet>(pattern, alphabet).run();
}

}  // namespace corvex
