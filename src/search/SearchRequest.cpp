/*
 * Builds the regular-expression texts a search runs with. prepareTexts expands the typed keywords
 * through the caller's expand function and, for byte-per-character encodings, turns accented
 * letters into alternations. The word-pattern functions then wrap an expanded or translated
 * keyword between a leading and a trailing delimiter group, using the byte, UTF-8 or Japanese
 * delimiter. Excluded texts are anchored to the whole hit, and proximityPosition turns the panel's
 * position texts into signed offsets. The delimiter strings are built once, on first use, and
 * shared by every later call.
 */
#include "search/SearchRequest.h"

#include <cstdint>

#include "engine/ShiftJisPattern.h"
#include "engine/Utf8Pattern.h"

namespace corvex {

const std::string& delimiterClass() {
    // Built on the first call only; the returned reference stays valid for the rest of the
    // program, so callers may keep it.
    static const std::string d = "[ \\[\\]\"{}()~!?'\\..,:;`*#+^<>/\\t\\\\|-]";
    return d;
}

namespace {

// The base letter of an accented byte, or 0 when the byte stays as it is.
char accentBase(std::uint8_t b) {
    // Every byte below 0xC0, so all of ASCII, falls to the default and gives 0, so plain text
    // passes through accentAlternatives unchanged.
    switch (b) {
        case 0xC0: case 0xC2: case 0xC4: return 'A';
        case 0xC7: return 'C';
        case 0xC8: case 0xCA: case 0xCB: return 'E';
        case 0xCC: case 0xCE: case 0xCF: return 'I';
        case 0xD1: return 'N';
        case 0xD2: case 0xD4: case 0xD6: return 'O';
        case 0xD9: case 0xDB: case 0xDC: return 'U';
        case 0xE0: case 0xE2: case 0xE4: return 'a';
        case 0xE7: return 'c';
        case 0xE8: case 0xE9: case 0xEA: case 0xEB: return 'e';
        case 0xEC: case 0xEE: case 0xEF: return 'i';
        case 0xF1: return 'n';
        case 0xF2: case 0xF4: case 0xF6: return 'o';
        case 0xF9: case 0xFB: case 0xFC: return 'u';
        default: return 0;
    }
}

}  // namespace

std::string accentAlternatives(std::string_view text) {
    std::string out;
    // Each accented byte grows to five bytes, so twice the size is only a first guess; a longer
    // result still grows the string.
    out.reserve(text.size() * 2);
    // Inside a bracket expression an alternation would not be read as one, so bytes between '['
    // and ']' are copied as they are; a ']' ends the state.
    bool inBrackets = false;
    for (char c : text) {
        if (c == '[') inBrackets = true;
        else if (c == ']') inBrackets = false;
        // The cast to an unsigned byte lets bytes above 0x7F match the case labels instead of
        // comparing as negative chars.
        char base = inBrackets ? 0 : accentBase(static_cast<std::uint8_t>(c));
        if (base) {
            out += '(';
            out += base;
            out += '|';
            out += c;
            out += ')';
        } else {
            out += c;
        }
    }
    return out;
}

std::string primaryWordPattern(std::string_view expanded) {
    // With delimiter class D, the keyword "cat" gives "(^|D)cat(D|$)": a match must start the text
    // or follow a delimiter, and must end the text or come before one.
    return "(^|" + delimiterClass() + ")" + std::string(expanded) + "(" + delimiterClass() + "|$)";
}

std::string secondaryWordPattern(std::string_view expanded) {
    // This differs from the primary wrapper only in that the keyword may also end at a
    // carriage-return or line-feed byte.
    return "(^|" + delimiterClass() + ")" + std::string(expanded) + "(" + delimiterClass() +
           "|\\x0d|\\x0a|$)";
}

std::string primaryWordPatternUtf8(std::string_view translated) {
    // The delimiter factor comes from TUtf8Pattern, so the delimiters and the translated keyword
    // use the same byte form.
    const std::string& d = TUtf8Pattern::delimiterFactor();
    return "(^|" + d + ")" + std::string(translated) + "(" + d + "|$)";
}

std::string secondaryWordPatternUtf8(std::string_view translated) {
    const std::string& d = TUtf8Pattern::delimiterFactor();
    return "(^|" + d + ")" + std::string(translated) + "(" + d + "|\\x0d|\\x0a|$)";
}

namespace {

const std::string& japaneseDelimiter() {
    // The delimiter class and the Shift-JIS non-word factor are joined in one group, so the
    // wrappers can put it wherever the class alone would stand.
    static const std::string d =
        "(" + delimiterClass() + "|" + TShiftJisPattern::nonWordFactor() + ")";
    return d;
}

}  // namespace

std::string primaryWordPatternJapanese(std::string_view translated) {
    const std::string& d = japaneseDelimiter();
    return "(^|" + d + ")" + std::string(translated) + "(" + d + "|$)";
}

std::string secondaryWordPatternJapanese(std::string_view translated) {
    const std::string& d = japaneseDelimiter();
    return "(^|" + d + ")" + std::string(translated) + "(" + d + "|\\x0d|\\x0a|$)";
}

std::string excludedPattern(std::string_view expanded) {
    // Anchored at both ends, so an excluded text matches only a whole string and never part of
    // one.
    return "^" + std::string(expanded) + "$";
}

// Reads digits followed by one side letter: "12L" gives -12 and "3R" gives 3. Any other character,
// a missing side letter or a count above 1000 gives 0, and so does "0L".
int proximityPosition(std::string_view text) {
    // At least one digit and the side letter are needed.
    if (text.size() < 2) return 0;
    char side = text.back();
    int n = 0;
    for (char c : text.substr(0, text.size() - 1)) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + (c - '0');
        // This is checked after each digit, so a long digit string stops early; the largest value
        // n can reach is 10009.
        if (n > 1000) return 0;
    }
    if (side == 'L') return -n;
    if (side == 'R') return n;
    return 0;
}

void prepareTexts(TSearchRequest& r, const TExpandFunction& expand) {
    // Accented letters are single bytes of Latin-1 text only (a UTF-8 search ignores accents
    // in its translation; Shift-JIS has no accented letters, and its trail bytes must not change).
    const bool bytes =
        r.textEncoding != TTextEncoding::Utf8 && r.textEncoding != TTextEncoding::ShiftJIS;
    // Expansion comes before the accent alternatives, so the alternatives are made from the
    // expanded text, and brackets that the expansion adds are respected.
    r.primaryExpanded = expand(r.primaryText);
    if (r.primaryIgnoreAccent && bytes) r.primaryExpanded = accentAlternatives(r.primaryExpanded);
    // Cleared first, so an excluded text from an earlier run does not remain once the option is
    // off.
    r.primaryExcludedExpanded.clear();
    if (r.primaryExcludedOn) r.primaryExcludedExpanded = expand(r.primaryExcludedText);

    // Both are cleared before the test, so an empty secondaryText leaves them empty, which the
    // request reads as having no secondary keyword.
    r.secondaryExpanded.clear();
    r.secondaryExcludedExpanded.clear();
    if (!r.secondaryText.empty()) {
        r.secondaryExpanded = expand(r.secondaryText);
        if (r.secondaryIgnoreAccent && bytes)
            r.secondaryExpanded = accentAlternatives(r.secondaryExpanded);
        // Excluded texts are only expanded; they never get accent alternatives.
        if (r.secondaryExcludedOn) r.secondaryExcludedExpanded = expand(r.secondaryExcludedText);
    }
}

}  // namespace corvex
