#include "concordance/ContextMarker.h"

#include <algorithm>
#include <optional>

#include "common/CorpusText.h"
#include "common/Prompter.h"
#include "common/UnicodeTables.h"
#include "engine/StringMatcher.h"
#include "engine/Utf8Pattern.h"
#include "search/ConceptExpander.h"

namespace corvex {

namespace {

const std::string kBoundaryClass = "[^0-9A-Za-z\\xC0-\\xFF]";

// The boundary class of Shift-JIS words by character, for the double-byte matcher: the double-
// byte word characters (isJapaneseWordChar) are no boundary either. Codes of no character join
// the ranges on either side.
const std::string& japaneseBoundaryClass() {
    static const std::string c = [] {
        std::string s = "[^0-9A-Za-z\\xC0-\\xFF";
        auto append = [&s](unsigned code) {
            s += static_cast<char>(code >> 8);
            s += static_cast<char>(code & 0xFF);
        };
        int start = -1;
        unsigned last = 0;
        for (unsigned code = 0x8140; code <= 0xFCFD; ++code) {
            const bool end = code == 0xFCFD;
            const bool valid = !end && isShiftJisLead(static_cast<std::uint8_t>(code >> 8)) &&
                               isShiftJisTrail(static_cast<std::uint8_t>(code & 0xFF));
            if (!end && !valid) continue;
            if (valid && isJapaneseWordChar(static_cast<std::uint16_t>(code))) {
                if (start < 0) start = static_cast<int>(code);
                last = code;
            } else if (start >= 0) {
                append(static_cast<unsigned>(start));
                if (last != static_cast<unsigned>(start)) {
                    s += '-';
                    append(last);
                }
                start = -1;
            }
        }
        return s + "]";
    }();
    return c;
}

// The string matcher with the one search the marker needs that the public operations lack:
// a search inside a line that does not start at the line's head.
class TMarkMatcher final : public TStringMatcher {
  public:
    using TStringMatcher::TStringMatcher;
    std::optional<TSpan> find(std::string_view text, bool atLineHead) const {
        const TFound f = search(text, atLineHead);
        if (!f.found()) return std::nullopt;
        return TSpan{f.position, f.length};
    }
};

// How the bytes of one text read: its character lengths and its fold. Text not known to be
// Latin-1 reads as the string matcher reads it, a lead byte and the next as one character. UTF-8
// text is not folded here: its patterns are translated case-insensitive.
struct TCharReading {
    TTextEncoding encoding;
    bool japanese = false;  // Shift-JIS words by character

    explicit TCharReading(TTextEncoding e, bool japaneseWords = false)
        : encoding(e == TTextEncoding::Latin1 || e == TTextEncoding::Utf8
                       ? e
                       : TTextEncoding::ShiftJIS),
          japanese(japaneseWords && encoding == TTextEncoding::ShiftJIS) {}

    std::size_t length(std::string_view text, std::size_t i) const {
        return charLength(text, i, encoding);
    }
    // The start of the last character of text[from, to).
    std::size_t lastStart(std::string_view text, std::size_t from, std::size_t to) const {
        std::size_t last = from;
        for (std::size_t i = from; i < to; i += length(text, i))
            last = i;
        return last;
    }
    // A character the boundary class matches: any double-byte character (by character, one
    // that is no word character), and every single byte but digits, letters, 0xC0-0xFF, NUL,
    // LF and CR.
    bool isBoundary(std::string_view text, std::size_t i) const {
        if (encoding == TTextEncoding::Utf8) {
            const char32_t c = decodeUtf8(text, i).cp;
            return c != 0 && c != '\n' && c != '\r' && !unicode::isWord(c);
        }
        if (length(text, i) == 2) return !japanese || !isJapaneseWordChar(shiftJisCodeAt(text, i));
        const auto b = static_cast<unsigned char>(text[i]);
        if (b == 0 || b == '\n' || b == '\r') return false;
        return !((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') ||
                 b >= 0xC0);
    }
    void fold(std::string& text) const {
        if (encoding != TTextEncoding::Utf8) foldText(text, encoding);
    }
};

bool matchesWhole(const TStringMatcher& m, std::string_view text) {
    const TMatch r = m.match(text);
    return r.position == 1 && r.length == text.size();
}

// The lines of the display text with their offsets; CR LF, a lone CR and a lone LF all end a
// line.
std::vector<TSpan> splitLines(std::string_view text) {
    std::vector<TSpan> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lines.push_back({start, i - start});
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    lines.push_back({start, text.size() - start});
    return lines;
}

}  // namespace

TContextMarker::TContextMarker(std::filesystem::path conceptFolder)
    : m_conceptFolder(std::move(conceptFolder)) {}

TContextMarker::~TContextMarker() = default;

std::string TContextMarker::searchPattern(std::string_view markString) const {
    if (markString.empty()) return {};
    std::string pattern(markString);
    if (pattern.find('@') != std::string::npos) {
        // A missing dictionary fails the expansion like a missing name.
        try {
            TNullPrompter silent;
            pattern = TConceptExpander(m_conceptFolder, silent, m_encoding).expand(pattern);
        } catch (const std::exception&) {
            return {};
        }
    }
    if (pattern.empty()) return {};
    if (m_encoding == TTextEncoding::Utf8) {
        try {
            return TUtf8Pattern::translate(pattern, {m_caseInsensitive, false});
        } catch (const std::exception&) {
            return {};  // a pattern the user is still typing
        }
    }
    if (m_caseInsensitive) TCharReading(m_encoding).fold(pattern);
    return pattern;
}

struct TContextMarker::TUtf8Matchers {
    std::string pattern;
    bool asWord = false;
    TMarkMatcher search{TStringMatcher::TReading::SingleByte};
    TStringMatcher afterLeading{TStringMatcher::TReading::SingleByte};
    TStringMatcher whole{TStringMatcher::TReading::SingleByte};
};

std::vector<TSpan> TContextMarker::markSpans(std::string_view markString,
                                             std::string_view displayText) const {
    std::vector<TSpan> marks;
    const std::string pattern = searchPattern(markString);
    if (pattern.empty()) return marks;

    const bool utf8 = m_encoding == TTextEncoding::Utf8;
    const TCharReading reading(m_encoding, m_japaneseWords);
    const std::string& boundary = utf8                ? TUtf8Pattern::delimiterFactor()
                                  : reading.japanese ? japaneseBoundaryClass()
                                                     : kBoundaryClass;
    auto compile = [&](TStringMatcher& search, TStringMatcher& afterLeading,
                       TStringMatcher& whole) {
        if (m_asWord) {
            search.setRegExp("(^|" + boundary + ")(" + pattern + ")(" + boundary + "|$)");
            afterLeading.setRegExp("^(" + pattern + ")(" + boundary + "|$)");
            whole.setRegExp("^(" + pattern + ")$");
        } else {
            search.setRegExp(pattern);
        }
    };
    TMarkMatcher ownSearch(TStringMatcher::readingOf(m_encoding));
    // The pattern right after a leading boundary byte, and over a whole core.
    TStringMatcher ownAfterLeading(TStringMatcher::readingOf(m_encoding));
    TStringMatcher ownWhole(TStringMatcher::readingOf(m_encoding));
    TMarkMatcher* searchMatcher = &ownSearch;
    TStringMatcher* afterLeadingMatcher = &ownAfterLeading;
    TStringMatcher* wholeMatcher = &ownWhole;
    try {
        if (utf8) {
            if (!m_utf8 || m_utf8->pattern != pattern || m_utf8->asWord != m_asWord) {
                auto made = std::make_shared<TUtf8Matchers>();
                compile(made->search, made->afterLeading, made->whole);
                made->pattern = pattern;
                made->asWord = m_asWord;
                m_utf8 = std::move(made);
            }
            searchMatcher = &m_utf8->search;
            afterLeadingMatcher = &m_utf8->afterLeading;
            wholeMatcher = &m_utf8->whole;
        } else {
            compile(ownSearch, ownAfterLeading, ownWhole);
        }
    } catch (const std::exception&) {
        return marks;  // a pattern the user is still typing
    }
    TMarkMatcher& search = *searchMatcher;
    TStringMatcher& afterLeading = *afterLeadingMatcher;
    TStringMatcher& whole = *wholeMatcher;

    std::string folded;
    for (const TSpan& lineSpan : splitLines(displayText)) {
        std::string_view line = displayText.substr(lineSpan.start, lineSpan.length);
        if (m_caseInsensitive) {
            folded.assign(line);
            reading.fold(folded);
            line = folded;
        }
        std::size_t from = 0;
        while (from <= line.size()) {
            auto found = search.find(line.substr(from), from == 0);
            if (!found) break;
            std::size_t begin = from + found->start;
            std::size_t end = begin + found->length;
            const std::size_t matchBegin = begin;
            if (m_asWord && begin < end) {
                const std::size_t lead = reading.length(line, begin);
                if (reading.isBoundary(line, begin) && begin + lead <= end &&
                    afterLeading.match(line.substr(begin + lead)).position == 1)
                    begin += lead;
                if (begin < end) {
                    const std::size_t last = reading.lastStart(line, begin, end);
                    if (reading.isBoundary(line, last) && last > begin &&
                        matchesWhole(whole, line.substr(begin, last - begin)))
                        end = last;
                }
            }
            if (begin < end) marks.push_back({lineSpan.start + begin, end - begin});
            // The next search starts on the match's last character; it always moves on.
            const std::size_t matchEnd = matchBegin + found->length;
            std::size_t next =
                matchEnd > matchBegin ? reading.lastStart(line, matchBegin, matchEnd) : matchBegin;
            if (next <= matchBegin)
                next =
                    matchBegin + (matchBegin < line.size() ? reading.length(line, matchBegin) : 1);
            from = next;
        }
    }
    return marks;
}

void TMarkHistory::add(std::string_view text) {
    if (text.empty()) return;
    auto it = std::find(m_entries.begin(), m_entries.end(), text);
    if (it != m_entries.end()) m_entries.erase(it);
    m_entries.insert(m_entries.begin(), std::string(text));
    if (m_entries.size() > kMaxEntries) m_entries.resize(kMaxEntries);
}

}  // namespace corvex
