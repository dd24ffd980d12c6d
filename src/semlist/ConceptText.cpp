/*
 * Turns concept bytes into UTF-8 for display and typed UTF-8 back into bytes. decide picks one
 * display encoding by a vote over every name, group and member text, under the configured setting.
 * typed and typedMembers return the original bytes of any text or member line that still displays
 * as it did when stored, so text the user left alone is not re-encoded.
 */
#include "semlist/ConceptText.h"

#include <deque>
#include <map>

#include "semlist/ConceptRecord.h"

namespace corvex {

namespace {

// The lines of a text, split at LF (a CR before it is kept out); a final LF ends the last line.
std::vector<std::string_view> linesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t from = 0;
    // The `<=` lets empty text give one empty line; "a\r\nb" gives "a" and "b".
    while (from <= text.size()) {
        std::size_t end = text.find('\n', from);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(from, end - from);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (end == text.size()) break;
        from = end + 1;
    }
    return lines;
}

}  // namespace

void TConceptText::decide(const std::vector<TConcept>& concepts) {
    TEncodingVote vote;
    for (const TConcept& c : concepts) {
        vote.add(c.conceptName);
        vote.add(c.groupName);
        vote.add(c.members);
    }
    m_shown = vote.decide(m_setting);
}

std::string TConceptText::show(std::string_view bytes) const {
    return bytesToUtf8(bytes, m_shown);
}

std::string TConceptText::showMembers(std::string_view stored) const {
    return show(membersForEditor(stored));
}

std::string TConceptText::typed(std::string_view utf8, std::string_view original) const {
    // A non-empty original that still displays as `utf8` is returned byte for byte, keeping its
    // own form when a character has more than one byte form.
    if (!original.empty() && show(original) == utf8) return std::string(original);
    return typedToBytes(utf8, m_setting, m_shown);
}

std::string TConceptText::typedMembers(std::string_view utf8,
                                       std::string_view originalStored) const {
    // Maps each original line's displayed form to its original bytes. A deque per key lets
    // repeated identical lines each be reused once, in order.
    std::map<std::string, std::deque<std::string_view>, std::less<>> untouched;
    if (!originalStored.empty())
        for (std::string_view line : linesOf(originalStored))
            untouched[show(line)].push_back(line);
    std::string edited;
    for (std::string_view line : linesOf(utf8)) {
        auto same = untouched.find(line);
        // An unchanged line takes back its original bytes; a new or edited line is encoded from
        // what was typed.
        if (same != untouched.end() && !same->second.empty()) {
            edited += same->second.front();
            same->second.pop_front();
        } else {
            edited += typedToBytes(line, m_setting, m_shown);
        }
        edited += '\n';
    }
    // Drops the LF added after the last line; membersFromEditor then turns each remaining LF into
    // CR LF.
    if (!edited.empty()) edited.pop_back();
    return membersFromEditor(edited);
}

}  // namespace corvex
