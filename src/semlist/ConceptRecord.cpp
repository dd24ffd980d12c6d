/*
 * Converts concept members between the stored CR LF form and the editor's LF form, trims trailing
 * line breaks, and completes group names by matching a case-folded prefix.
 */
#include "semlist/ConceptRecord.h"

#include "common/CorpusText.h"

namespace corvex {

std::string trimMembersEnd(std::string members) {
    std::size_t end = members.find_last_not_of("\r\n");
    // Text made only of CR and LF gives npos and becomes empty; "a\r\nb\r\n" becomes "a\r\nb".
    members.erase(end == std::string::npos ? 0 : end + 1);
    return members;
}

std::string membersForEditor(std::string_view stored) {
    std::string out;
    out.reserve(stored.size());
    for (std::size_t i = 0; i < stored.size(); ++i) {
        char c = stored[i];
        // CR LF and a lone CR each become one LF: "a\rb\r\nc" gives "a\nb\nc".
        if (c == '\r') {
            out.push_back('\n');
            if (i + 1 < stored.size() && stored[i + 1] == '\n') ++i;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string membersFromEditor(std::string_view edited) {
    std::string out;
    out.reserve(edited.size() + edited.size() / 8);
    for (char c : edited) {
        if (c == '\n')
            out.append("\r\n");
        else if (c != '\r')
            out.push_back(c);
    }
    return out;
}

std::optional<std::string> completeGroupName(const std::vector<std::string>& groups,
                                             std::string_view typed, TTextEncoding encoding) {
    if (typed.empty()) return std::nullopt;
    for (const auto& g : groups) {
        // isCharStart keeps the cut from ending inside a double-byte character, so the typed bytes
        // never match half of a character.
        if (g.size() >= typed.size() && isCharStart(g, typed.size(), encoding) &&
            equalFolded(std::string_view(g).substr(0, typed.size()), typed, encoding))
            return g;
    }
    return std::nullopt;
}

}  // namespace corvex
