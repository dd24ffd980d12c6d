#include "search/ConceptExpander.h"

#include <vector>

#include "common/Prompter.h"
#include "common/TextCodec.h"
#include "engine/StringMatcher.h"
#include "search/ConceptTable.h"

namespace corvex {

namespace {

// "@" and a name of 0-9, A-Z, a-z, the single bytes C0-FF, apostrophe and hyphen. In
// double-byte mode a Shift-JIS character ends the name.
const std::string kReferencePattern = "@[0-9A-Za-z\xC0-\xFF'-]+";

class TExpansion {
public:
    TExpansion(TConceptTable& table, TPrompter& prompter) : m_table(table), m_prompter(prompter) {
        m_reference.setRegExp(kReferencePattern);
        m_finalLineBreak.setRegExp("\\r\\n$");
        m_lineBreak.setRegExp("\\r\\n");
    }

    // Expands every reference of `text`; `within` lists the concepts being expanded around it.
    std::string run(std::string text, std::vector<std::string>& within) {
        std::size_t from = 0;
        for (;;) {
            TMatch m = m_reference.match(std::string_view(text).substr(from));
            if (!m) return text;
            const std::size_t at = from + m.position - 1;
            const std::string name = text.substr(at + 1, m.length - 1);
            for (const auto& outer : within)
                if (outer == name) fail(name, " refers to itself.", text);
            auto found = m_table.find(name);
            if (!found) fail(name, "", text);
            std::string members = found->members;
            m_finalLineBreak.replaceAll("", members);
            m_lineBreak.replaceAll("|", members);
            if (members.empty()) fail(name, " has no members.", text);
            within.push_back(name);
            std::string inner = run(std::move(members), within);
            within.pop_back();
            std::string group = "(" + inner + ")";
            if (text.size() + group.size() > TConceptExpander::kMaxExpandedSize)
                fail(name, " expands to too long a keyword.", text);
            text.replace(at, m.length, group);
            from = at + group.size();
        }
    }

private:
    [[noreturn]] void fail(const std::string& name, const char* problem, const std::string& text) {
        const std::string shown = bytesToUtf8(name, TTextEncoding::Auto);
        std::string message = *problem ? "Concept Name @" + shown + problem
                                       : "Can't Find Concept Name @" + shown + ".";
        message += "\r\n\r\nCheck Concept Dictionary.";
        m_prompter.inform("", message, TMsgKind::Error);
        throw ECptDicTranslator(text);
    }

    TConceptTable& m_table;
    TPrompter& m_prompter;
    TStringMatcher m_reference;
    TStringMatcher m_finalLineBreak;
    TStringMatcher m_lineBreak;
};

}  // namespace

std::string TConceptExpander::expand(const std::string& text) {
    if (text.empty()) return text;
    TConceptTable table;
    table.open(m_folder);
    TExpansion expansion(table, m_prompter);
    std::vector<std::string> within;
    return expansion.run(text, within);
}

}  // namespace corvex
