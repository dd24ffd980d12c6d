/*
 * Turns query values that hold concept references into every text they stand for. alternatives
 * finds each reference with the expander's reference pattern, asks the expander for its expansion,
 * reads that expansion as an alternation with expandAlternation, and crosses the resulting texts
 * with the texts built so far, keeping their order. Each step drops repeats, and checkSize stops a
 * product or a group larger than kMaxAlternatives by throwing EKeywordQuery.
 */
#include "analysis/QueryConcepts.h"

#include <set>

#include "analysis/QueryDefinition.h"
#include "common/CorpusText.h"
#include "engine/StringMatcher.h"
#include "search/ConceptExpander.h"

namespace corvex {

namespace {

// The set only detects repeats; the vector keeps the order in which texts were first met.
void addUnique(std::vector<std::string>& to, std::set<std::string>& seen, std::string s) {
    if (seen.insert(s).second) to.push_back(std::move(s));
}

void checkSize(std::size_t n) {
    if (n > TQueryConcepts::kMaxAlternatives)
        throw EKeywordQuery("A value of the query stands for more than " +
                            std::to_string(TQueryConcepts::kMaxAlternatives) + " texts.");
}

// Every text of `heads` followed by every text of `tails`.
std::vector<std::string> cross(const std::vector<std::string>& heads,
                               const std::vector<std::string>& tails) {
    // The size is checked before any text is built, so 200 heads and 100 tails throw at once; the
    // result may come out smaller than the product once repeats are dropped.
    checkSize(heads.size() * tails.size());
    std::vector<std::string> out;
    std::set<std::string> seen;
    for (const auto& h : heads)
        for (const auto& t : tails)
            addUnique(out, seen, h + t);
    return out;
}

}  // namespace

std::vector<std::string> TQueryConcepts::expandAlternation(std::string_view text,
                                                           TTextEncoding encoding) {
    // One frame per open parenthesis, kept on a vector rather than the call stack: an expansion
    // may nest as deep as its text is long.
    struct TFrame {
        std::vector<std::string> done;  // finished alternatives of the group
        // Starts with one empty text, so characters append to it and an empty group still gives
        // one empty alternative.
        std::vector<std::string> current{std::string()};
    };
    std::vector<TFrame> stack(1);
    // Moves the open alternative into the finished ones, skipping repeats, and hands over the
    // group's list.
    auto finish = [](TFrame& f) {
        std::set<std::string> seen(f.done.begin(), f.done.end());
        for (auto& s : f.current)
            addUnique(f.done, seen, std::move(s));
        return std::move(f.done);
    };
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = charLength(text, i, encoding);
        const std::string_view ch = text.substr(i, length);
        i += length;
        // A multi-byte character gets '\0' here, so it always falls into the plain-text branch,
        // whatever its bytes.
        const char c = length == 1 ? ch[0] : '\0';
        if (c == '(') {
            stack.emplace_back();
        } else if (c == '|') {
            TFrame& f = stack.back();
            std::set<std::string> seen(f.done.begin(), f.done.end());
            for (auto& s : f.current)
                addUnique(f.done, seen, std::move(s));
            checkSize(f.done.size());
            f.current = {std::string()};
        } else if (c == ')' && stack.size() > 1) {
            std::vector<std::string> group = finish(stack.back());
            stack.pop_back();
            // The group is crossed onto the texts of the enclosing frame: "x(a|b)" turns {x} into
            // {xa, xb}.
            stack.back().current = cross(stack.back().current, group);
        } else {
            // A plain character extends every open text: with {xa, xb}, a following "y" gives
            // {xay, xby}.
            for (auto& s : stack.back().current)
                s += ch;
        }
    }
    while (stack.size() > 1) {  // an unclosed parenthesis closes at the end
        std::vector<std::string> group = finish(stack.back());
        stack.pop_back();
        stack.back().current = cross(stack.back().current, group);
    }
    // Finishing the outer frame makes the top-level "|" separate whole alternatives: "a|b" gives a
    // and b.
    return finish(stack.back());
}

std::vector<std::string> TQueryConcepts::alternatives(const std::string& value) const {
    // Without an expander, or without an '@' anywhere in the value, the value is returned
    // unchanged.
    if (!m_expander || value.find('@') == std::string::npos) return {value};
    // The text is read as the expander reads it: a Latin-1 byte is a character, and text not
    // known to be Latin-1 (or UTF-8) is Shift-JIS.
    const TTextEncoding read = m_expander->textEncoding();
    const TTextEncoding encoding = read == TTextEncoding::Latin1 || read == TTextEncoding::Utf8
                                       ? read
                                       : TTextEncoding::ShiftJIS;
    TStringMatcher reference(encoding == TTextEncoding::Latin1
                                 ? TStringMatcher::TReading::SingleByte
                                 : TStringMatcher::TReading::DoubleByte);
    reference.setRegExp(TConceptExpander::kReferencePattern);
    // One empty text, so the first cross multiplies by the expansion alone.
    std::vector<std::string> out{std::string()};
    std::size_t from = 0;
    for (;;) {
        const TMatch m = reference.match(std::string_view(value).substr(from));
        // The match position is counted from 1, hence the -1; with no match, `at` is the end, so
        // the rest of the value is appended below.
        const std::size_t at = m ? from + m.position - 1 : value.size();
        // The plain text before the reference is appended to every text built so far.
        for (auto& s : out)
            s += value.substr(from, at - from);
        if (!m) break;
        const std::string expanded = m_expander->expand(value.substr(at, m.length));
        // For "dark @color", {"dark "} crossed with {red, green, blue} gives dark red, dark green
        // and dark blue.
        out = cross(out, expandAlternation(expanded, encoding));
        // The search goes on after the reference, so the value's remaining references are expanded
        // in turn.
        from = at + m.length;
    }
    return out;
}

}  // namespace corvex
