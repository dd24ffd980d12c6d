#include "engine/LingMatchCORE.h"

#include <algorithm>

namespace corvex {

std::size_t TLingMatchCORE::longestMatch(TRE_DFA::TState state, std::string_view text,
                                         std::size_t pos) const {
    const TRE_DFA& d = dfa();
    const std::uint32_t eol = endOfLine();
    std::size_t best = kNone;
    for (;;) {
        if (d.accepting(state)) best = pos;
        const TTextChar c = readTextChar(text, pos, mode());
        // The tail anchor is tested at every step, not only where the walk stops: in
        // 'a$|a\rb' on a CR c the walk goes on past the CR, and the match a must not be lost.
        if ((c.code == eol || c.code == kEndOfText) &&
            d.transition(state, d.lineTailCode()) != TRE_DFA::kNoState)
            best = pos;
        if (c.code == kEndOfText) break;
        const TRE_DFA::TState next = d.transition(state, c.code);
        if (next == TRE_DFA::kNoState) break;
        state = next;
        pos = c.next;
    }
    return best;
}

std::size_t TLingMatchCORE::matchAtLineHead(std::string_view text, std::size_t pos) const {
    const TRE_DFA& d = dfa();
    if (!d.headAnchored()) return longestMatch(d.start(), text, pos);
    const TRE_DFA::TState head = d.transition(d.start(), d.lineHeadCode());
    if (head == TRE_DFA::kNoState) return kNone;
    const std::size_t anchored = longestMatch(head, text, pos);
    if (anchored == kNone) return kNone;
    const std::size_t plain = longestMatch(d.start(), text, pos);
    return plain == kNone ? anchored : std::max(anchored, plain);
}

TLingMatchCORE::TFound TLingMatchCORE::searchWithoutAnchors(std::string_view text) const {
    const TRE_DFA& d = dfa();
    if (text.empty()) return d.accepting(d.start()) ? TFound{0, 0} : TFound{};
    for (std::size_t p = 0; p < text.size(); p += stepAt(text, p)) {
        const std::size_t end = longestMatch(d.start(), text, p);
        if (end != kNone) return {p, end - p};
    }
    return {};
}

TLingMatchCORE::TFound TLingMatchCORE::searchWithAnchors(std::string_view text,
                                                         bool lineHeadAtStart) const {
    const TRE_DFA& d = dfa();
    if (lineHeadAtStart) {
        const std::size_t end = matchAtLineHead(text, 0);
        if (end != kNone) return {0, end};
        // The empty text has one start position too: where the line-head attempt failed,
        // a branch without "^" may still match it ('^a|' matches the empty text).
        if (text.empty()) {
            const std::size_t plain = longestMatch(d.start(), text, 0);
            if (plain != kNone) return {0, plain};
        }
    }
    for (std::size_t p = 0; p < text.size(); p += stepAt(text, p)) {
        const std::size_t end = longestMatch(d.start(), text, p);
        if (end != kNone) return {p, end - p};
        if (text[p] == '\n' && d.headAnchored()) {
            const std::size_t headEnd = matchAtLineHead(text, p + 1);
            if (headEnd != kNone) return {p + 1, headEnd - (p + 1)};
        }
    }
    if (d.tailAnchored() && d.transition(d.start(), d.lineTailCode()) != TRE_DFA::kNoState)
        return {text.size(), 0};
    return {};
}

}  // namespace corvex
