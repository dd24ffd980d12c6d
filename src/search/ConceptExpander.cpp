#include "search/ConceptExpander.h"

#include <map>
#include <vector>

#include "common/Prompter.h"
#include "common/TextCodec.h"
#include "engine/StringMatcher.h"
#include "search/ConceptTable.h"

namespace corvex {

namespace {

const std::string kReferencePattern = TConceptExpander::kReferencePattern;

// Members one per line become alternatives: a CR LF that ends a line before another line break
// or at the end goes, every other CR LF becomes "|". Done byte by byte: in Latin-1 text a byte
// such as \xE9 would otherwise be read as a Shift-JIS lead byte and swallow the CR after it
// (a CR is never a trail byte, so Shift-JIS text is cut the same way).
std::string joinMembers(const std::string& members) {
    std::string out;
    out.reserve(members.size());
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (members[i] == '\r' && i + 1 < members.size() && members[i + 1] == '\n') {
            const std::size_t next = i + 2;
            const bool endsALine = next == members.size() || members[next] == '\r';
            if (!endsALine) out += '|';
            ++i;
            continue;
        }
        out += members[i];
    }
    return out;
}

class TExpansion {
public:
    TExpansion(TConceptTable& table, TPrompter& prompter, TTextEncoding encoding)
        : m_table(table),
          m_prompter(prompter),
          m_encoding(encoding == TTextEncoding::Latin1 ? TTextEncoding::Latin1
                                                       : TTextEncoding::ShiftJIS),
          m_reference(m_encoding == TTextEncoding::Latin1 ? TStringMatcher::TReading::SingleByte
                                                          : TStringMatcher::TReading::DoubleByte) {
        m_reference.setRegExp(kReferencePattern);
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
            auto done = m_expanded.find(name);
            if (done == m_expanded.end()) {
                auto found = m_table.find(name);
                if (!found) fail(name, "", text);
                std::string members = joinMembers(found->members);
                if (members.empty()) fail(name, " has no members.", text);
                within.push_back(name);
                std::string inner = run(std::move(members), within);
                within.pop_back();
                done = m_expanded.emplace(name, "(" + inner + ")").first;
            }
            const std::string& group = done->second;
            if (text.size() + group.size() > TConceptExpander::kMaxExpandedSize)
                fail(name, " expands to too long a keyword.", text);
            text.replace(at, m.length, group);
            from = at + group.size();
        }
    }

private:
    [[noreturn]] void fail(const std::string& name, const char* problem, const std::string& text) {
        const std::string shown = bytesToUtf8(name, m_encoding);
        std::string message = *problem ? "Concept Name @" + shown + problem
                                       : "Can't Find Concept Name @" + shown + ".";
        message += "\r\n\r\nCheck Concept Dictionary.";
        m_prompter.inform("", message, TMsgKind::Error);
        throw ECptDicTranslator(text);
    }

    TConceptTable& m_table;
    TPrompter& m_prompter;
    TTextEncoding m_encoding;
    TStringMatcher m_reference;
    // A concept expands the same wherever it is used, so each is expanded once per text.
    std::map<std::string, std::string> m_expanded;
};

}  // namespace

std::string TConceptExpander::expand(const std::string& text) {
    if (text.empty()) return text;
    TConceptTable table;
    table.open(m_folder);
    TExpansion expansion(table, m_prompter, m_encoding);
    std::vector<std::string> within;
    return expansion.run(text, within);
}

}  // namespace corvex
