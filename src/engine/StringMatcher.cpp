/*
 * Adds first-match replacement and splitting on top of search. split walks the text match by match
 * and passes the line-head state on from one search to the next.
 */
#include "engine/StringMatcher.h"

#include <algorithm>

namespace corvex {

int TStringMatcher::replaceFirst(std::string_view replacement, std::string& text) const {
    const TFound f = search(text);
    if (!f.found()) return 0;
    std::string out = text.substr(0, f.position);
    out += expandReplacement(replacement, std::string_view(text).substr(f.position, f.length));
    out.append(text, f.position + f.length);
    text = std::move(out);
    return 1;
}

int TStringMatcher::split(std::string_view text, std::vector<std::string>& items) const {
    items.clear();
    std::string carry;
    std::string_view rest = text;
    // As in replace all, the rest after a match is a line head only when the match ended
    // with LF (or nothing was consumed yet).
    bool lineHead = true;
    while (!rest.empty()) {
        const TFound f = search(rest, lineHead);
        if (!f.found()) {
            items.push_back(carry.append(rest));
            carry.clear();
            break;
        }
        // A match that consumes something closes the current item. consumed is at least 1 here, so
        // the byte before it is in range.
        if (f.length > 0 || f.position > 0) {
            items.push_back(carry.append(rest.substr(0, f.position)));
            carry.clear();
            const std::size_t consumed = f.position + f.length;
            lineHead = rest[consumed - 1] == '\n';
            rest.remove_prefix(consumed);
            if (rest.empty()) {
                items.emplace_back();
                break;
            }
        } else {
            // An empty match at the rest's start would repeat forever, so one character moves into
            // carry instead. With a pattern that matches empty everywhere, "ab" gives carry "a",
            // then "ab", and then the single item "ab".
            const std::size_t n = std::min(stepAt(rest, 0), rest.size());
            carry.append(rest.substr(0, n));
            lineHead = rest[n - 1] == '\n';
            rest.remove_prefix(n);
        }
    }
    // Reached when the text ends inside carried characters; empty text yields no items.
    if (!carry.empty()) items.push_back(carry);
    return static_cast<int>(items.size());
}

}  // namespace corvex
