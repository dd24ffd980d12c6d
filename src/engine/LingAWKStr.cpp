/*
 * Matching and replacing with the engine's compiled pattern. match and replaceAll go through
 * search, which calls the anchored or plain routine chosen in patternChanged. replaceAll searches
 * the remaining suffix after each match and builds a new string, and expandReplacement turns the
 * template into each match's text in three passes.
 */
#include "engine/LingAWKStr.h"

#include <algorithm>

#include "engine/EngineErrors.h"
#include "engine/REScanner.h"

namespace corvex {

void TLingAWKStr::patternChanged() {
    m_anchoredRoutine = dfa().headAnchored() || dfa().tailAnchored();
}

TLingMatchCORE::TFound TLingAWKStr::search(std::string_view text, bool lineHeadAtStart) const {
    return m_anchoredRoutine ? searchWithAnchors(text, lineHeadAtStart)
                             : searchWithoutAnchors(text);
}

TMatch TLingAWKStr::match(std::string_view text) const {
    const TFound f = search(text);
    if (!f.found()) return {};
    // Converts search's 0-based offset to the 1-based position. An empty match at the end of "abc"
    // is offset 3, reported as 4.
    return {f.position + 1, f.length};
}

std::size_t TLingAWKStr::skipAfterEmptyMatch(std::string_view text, std::size_t pos) const {
    std::size_t n = stepAt(text, pos);
    // A CR LF pair is stepped over whole, so no empty match is tried between its CR and LF. The
    // minimum keeps the step inside the text.
    if (lineSeparator() == mcls_CRLF && text[pos] == '\r') n = 2;
    return std::min(n, text.size() - pos);
}

int TLingAWKStr::replaceAll(std::string_view replacement, std::string& text) const {
    TFound f = search(text);
    if (!f.found()) return 0;
    if (text.empty()) {
        text = expandReplacement(replacement, {});
        return 1;
    }
    const std::string_view all(text);
    std::string out;
    std::size_t pos = 0;  // where the rest searched last begins
    int count = 0;
    for (;;) {
        // f.position counts from pos, the start of the suffix that was searched.
        const std::size_t start = pos + f.position;
        out.append(all.substr(pos, start - pos));
        out += expandReplacement(replacement, all.substr(start, f.length));
        pos = start + f.length;
        // Without copying a character past an empty match, the next search would find the same
        // empty match again and never advance.
        if (f.length == 0 && pos < all.size()) {
            const std::size_t n = skipAfterEmptyMatch(all, pos);
            out.append(all.substr(pos, n));
            pos += n;
        }
        ++count;
        if (pos >= all.size()) break;
        // ^ may match at the suffix start only when the byte before it is LF.
        f = search(all.substr(pos), all[pos - 1] == '\n');
        if (!f.found()) break;
    }
    out.append(all.substr(pos));
    text = std::move(out);
    return count;
}

std::string TLingAWKStr::expandReplacement(std::string_view replacement,
                                           std::string_view matched) const {
    const TCharMode m = mode();
    // Pass 1: "\&" becomes "\\&", so that the escape pass leaves a "\&" behind.
    std::string first;
    std::uint32_t previous = 0;
    for (std::size_t p = 0; p < replacement.size();) {
        const TTextChar c = readTextChar(replacement, p, m);
        if (c.code == '&' && previous == '\\') first.push_back('\\');
        first.append(replacement.substr(p, c.next - p));
        previous = c.code;
        p = c.next;
    }
    // Pass 2: escapes become the characters they denote.
    std::string second;
    for (std::size_t p = 0; p < first.size();) {
        const TTextChar c = readTextChar(first, p, m);
        if (c.code != '\\') {
            second.append(first.substr(p, c.next - p));
            p = c.next;
            continue;
        }
        // The escape reader of the tokenizer; its read index is 1-based.
        TREScanner escape(first, m);
        // c.next is the 0-based offset after the backslash, hence the +1. The index() - 1 below
        // converts back.
        escape.setIndex(c.next + 1);
        try {
            appendCode(second, escape.readEscape());
            p = escape.index() - 1;
        } catch (const ERegExpParser&) {
            // A broken escape keeps its backslash, and the bytes after it are copied as plain
            // text.
            second.push_back('\\');
            p = c.next;
        }
    }
    // Pass 3: "&" is the match, "\&" a plain "&".
    std::string out;
    for (std::size_t p = 0; p < second.size();) {
        const TTextChar c = readTextChar(second, p, m);
        if (c.code == '&') {
            out.append(matched);
        } else if (c.code == '\\' && c.next < second.size() && second[c.next] == '&') {
            out.push_back('&');
            p = c.next + 1;
            continue;
        } else {
            out.append(second.substr(p, c.next - p));
        }
        p = c.next;
    }
    return out;
}

}  // namespace corvex
