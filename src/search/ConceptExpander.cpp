#include "search/ConceptExpander.h"

#include <map>
#include <tuple>
#include <utility>
#include <vector>

#include "common/Prompter.h"
#include "common/TextCodec.h"
#include "common/UnicodeTables.h"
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

// The encoding the dictionary's bytes read in for a UTF-8 text: UTF-8 when every text of it
// beyond ASCII is UTF-8 (a dictionary kept under the UTF-8 setting), else as the Auto rule
// decides for the whole table.
TTextEncoding dictionaryEncoding(TConceptTable& table) {
    TEncodingVote vote;
    bool utf8 = true;
    for (const TConcept& c : table.all()) {
        for (const std::string* piece : {&c.conceptName, &c.groupName, &c.members}) {
            vote.add(*piece);
            utf8 = utf8 && isUtf8(*piece);
        }
    }
    return utf8 ? TTextEncoding::Utf8 : vote.decide(TTextEncoding::Auto);
}

// UTF-8 text: the next reference at or after `from`, "@" and a name of word characters
// (UnicodeTables.h), apostrophes and hyphens; {npos, 0} when there is none.
std::pair<std::size_t, std::size_t> nextUtf8Reference(std::string_view text, std::size_t from) {
    for (std::size_t at = text.find('@', from); at != std::string_view::npos;
         at = text.find('@', at + 1)) {
        std::size_t end = at + 1;
        while (end < text.size()) {
            const TUtf8Char c = decodeUtf8(text, end);
            if (!unicode::isWord(c.cp) && c.cp != '\'' && c.cp != '-') break;
            end += static_cast<std::size_t>(c.length);
        }
        if (end > at + 1) return {at, end - at};
    }
    return {std::string_view::npos, 0};
}

class TExpansion {
public:
    TExpansion(TConceptTable& table, TPrompter& prompter, TTextEncoding encoding)
        : m_table(table),
          m_prompter(prompter),
          m_encoding(encoding == TTextEncoding::Latin1 || encoding == TTextEncoding::Utf8
                         ? encoding
                         : TTextEncoding::ShiftJIS),
          m_reference(m_encoding == TTextEncoding::ShiftJIS ? TStringMatcher::TReading::DoubleByte
                                                            : TStringMatcher::TReading::SingleByte) {
        m_reference.setRegExp(kReferencePattern);
        if (m_encoding == TTextEncoding::Utf8) m_dictionary = dictionaryEncoding(table);
    }

    // Expands every reference of `text`; `within` lists the concepts being expanded around it.
    // UTF-8 text looks its names up as the dictionary's bytes and takes the members as UTF-8.
    std::string run(std::string text, std::vector<std::string>& within) {
        const bool utf8 = m_encoding == TTextEncoding::Utf8;
        std::size_t from = 0;
        for (;;) {
            std::size_t at = 0;
            std::size_t length = 0;
            if (utf8) {
                std::tie(at, length) = nextUtf8Reference(text, from);
                if (at == std::string::npos) return text;
            } else {
                TMatch m = m_reference.match(std::string_view(text).substr(from));
                if (!m) return text;
                at = from + m.position - 1;
                length = m.length;
            }
            const std::string name = text.substr(at + 1, length - 1);
            for (const auto& outer : within)
                if (outer == name) fail(name, " refers to itself.", text);
            auto done = m_expanded.find(name);
            if (done == m_expanded.end()) {
                auto found = m_table.find(utf8 ? utf8ToBytes(name, m_dictionary) : name);
                if (!found) fail(name, "", text);
                std::string members = joinMembers(
                    utf8 ? bytesToUtf8(found->members, m_dictionary) : found->members);
                if (members.empty()) fail(name, " has no members.", text);
                within.push_back(name);
                std::string inner = run(std::move(members), within);
                within.pop_back();
                done = m_expanded.emplace(name, "(" + inner + ")").first;
            }
            const std::string& group = done->second;
            if (text.size() + group.size() > TConceptExpander::kMaxExpandedSize)
                fail(name, " expands to too long a keyword.", text);
            text.replace(at, length, group);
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
    TTextEncoding m_dictionary = TTextEncoding::Utf8;  // a UTF-8 text's dictionary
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
