#include "shell/TextRecord.h"

#include <charconv>
#include <string>

#include "common/Sqlite.h"
#include "common/Utf8.h"
#include "search/HitTable.h"
#include "shell/DocumentInfo.h"

namespace corvex {

namespace {

// Where documents made before the record kept what a UTF-8 search was.
constexpr const char* kOldSection = "Search Result";
constexpr const char* kOldEncodingEntry = "Text Encoding";

// The byte of the concordance line where the keyword starts (0-based).
constexpr std::size_t kKeywordByte = 99;

std::int64_t countOf(const std::string& text) {
    std::int64_t n = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    return error == std::errc() && end == text.data() + text.size() && n > 0 ? n : 0;
}

TTreeNode* sectionNode(TDocumentInfo& info, std::string_view name) {
    for (TTreeNode& n : info.tree())
        if (n.value(0) == name) return &n;
    return nullptr;
}

bool hasHighByte(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) > 0x7F) return true;
    return false;
}

// True when the text is UTF-8 with a multi-byte character; its last character may be cut.
bool readsAsUtf8(std::string_view text) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(text.data());
    bool multiByte = false;
    for (std::size_t i = 0; i < text.size();) {
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        const int n = utf8SequenceAt(p + i, text.size() - i);
        if (n < 0) return multiByte;  // cut by the line's end
        if (n == 0) return false;
        multiByte = true;
        i += static_cast<std::size_t>(n);
    }
    return multiByte;
}

// The text of a concordance line that starts at a character: before the keyword from the
// byte after the first one below 0x40 (the left edge may cut a character, and such a byte is
// neither a Shift-JIS trail byte nor a part of a UTF-8 character), else from the keyword on.
std::string_view textFromACharacter(std::string_view line) {
    if (line.size() <= kKeywordByte) return {};
    for (std::size_t i = 0; i < kKeywordByte; ++i)
        if (static_cast<std::uint8_t>(line[i]) < 0x40) return line.substr(i + 1);
    return line.substr(kKeywordByte);
}

}  // namespace

TTextRecord TTextRecord::of(const TDocumentInfo& info) {
    TTextRecord r;
    if (info.hasEntry(kSection, kEncodingEntry)) {
        const std::string name = info.entryValue(kSection, kEncodingEntry);
        r.encoding = textEncodingFromName(name);
        r.filesNotUtf8 = countOf(info.entryValue(kSection, kNotUtf8Entry));
        r.japaneseWords = r.encoding == TTextEncoding::ShiftJIS &&
                          info.entryValue(kSection, kJapaneseWordsEntry) == kByCharacter;
        return r;
    }
    if (info.entryValue(kOldSection, kOldEncodingEntry) == "UTF-8") {
        r.encoding = TTextEncoding::Utf8;
        r.filesNotUtf8 = countOf(info.entryValue(kOldSection, kNotUtf8Entry));
    }
    return r;
}

void TTextRecord::writeTo(TDocumentInfo& info) const {
    TTreeNode* section = sectionNode(info, kSection);
    if (!section) {
        TTreeNode n;
        n.imageIndex = kSectionImage;
        n.values = {kSection, std::string()};
        info.tree().push_back(std::move(n));
        section = &info.tree().back();
    }
    // Other entries of the section (what else a search recorded) stay as they are.
    auto set = [&](const char* key, std::string value) {
        for (TTreeNode& c : section->children)
            if (c.value(0) == key) {
                c.setValue(1, std::move(value));
                return;
            }
        info.addEntry(kSection, key, std::move(value));
    };
    set(kEncodingEntry, textEncodingName(encoding));
    if (filesNotUtf8 > 0)
        set(kNotUtf8Entry, std::to_string(filesNotUtf8));
    else
        std::erase_if(section->children,
                      [](const TTreeNode& c) { return c.value(0) == kNotUtf8Entry; });
    if (japaneseWords && encoding == TTextEncoding::ShiftJIS)
        set(kJapaneseWordsEntry, kByCharacter);
    else
        std::erase_if(section->children,
                      [](const TTreeNode& c) { return c.value(0) == kJapaneseWordsEntry; });
}

std::optional<TTextEncoding> linesEncoding(TSqliteDb& db, std::string_view table) {
    auto select = db.prepare("SELECT ConcordanceLine FROM " + sqlIdentifier(table) +
                             " ORDER BY ID LIMIT " + std::to_string(kLinesSampled));
    int utf8 = 0;
    TEncodingVote vote;
    while (select.step()) {
        std::string_view line = select.columnView(0);
        line = textFromACharacter(line);
        if (!hasHighByte(line)) continue;
        if (readsAsUtf8(line)) {
            ++utf8;
            continue;
        }
        // A line cut after the lead byte of its last character reads whole without it.
        if (readingOf(line) != TPieceReading::ShiftJIS &&
            readingOf(line.substr(0, line.size() - 1)) == TPieceReading::ShiftJIS)
            line.remove_suffix(1);
        vote.add(line);
    }
    const int others = vote.shiftJisVotes() + vote.latin1Votes();
    if (utf8 + others == 0) return std::nullopt;
    if (utf8 > others) return TTextEncoding::Utf8;
    return vote.decide(TTextEncoding::Auto);
}

TTextEncoding documentEncoding(TDocumentInfo& info, const TLinesEncoding& lines,
                               TTextEncoding setting) {
    TTextRecord record = TTextRecord::of(info);
    if (record.recorded()) return record.encoding;
    record.encoding = setting;
    if (record.encoding == TTextEncoding::Auto && lines)
        record.encoding = lines().value_or(TTextEncoding::Auto);
    if (record.encoding == TTextEncoding::Auto) record.encoding = TTextEncoding::Latin1;
    record.writeTo(info);
    return record.encoding;
}

TTextEncoding documentEncoding(TDocumentInfo& info, THitTable& hits, TTextEncoding setting) {
    if (!hits.isOpen()) {
        // Nothing to decide from yet: the record or the setting, and nothing written.
        const TTextRecord record = TTextRecord::of(info);
        if (record.recorded()) return record.encoding;
        return setting == TTextEncoding::Auto ? TTextEncoding::Latin1 : setting;
    }
    return documentEncoding(
        info, [&hits] { return linesEncoding(hits.db(), hits.tableName()); }, setting);
}

std::string infoPathBytes(std::string_view nativePath, TTextEncoding encoding) {
    if (!isUtf8(nativePath) || encoding == TTextEncoding::Utf8) return std::string(nativePath);
    if (encoding == TTextEncoding::Auto) encoding = typedEncoding(nativePath, encoding);
    if (!representable(nativePath, encoding)) return std::string(nativePath);
    return utf8ToBytes(nativePath, encoding);
}

namespace {

// A value of the information for the screen: texts in the document's encoding (a UTF-8
// document's text of other bytes, from an older document, as Latin-1).
std::string shownText(const std::string& bytes, TTextEncoding encoding) {
    if (encoding != TTextEncoding::Utf8) return bytesToUtf8(bytes, encoding);
    return isUtf8(bytes) ? bytes : bytesToUtf8(bytes, TTextEncoding::Latin1);
}

// The entries whose values are file-system names.
bool holdsPath(std::string_view section, std::string_view key) {
    return (section == "Corpora" && key == "File") ||
           (section == "Search Result" && (key == "CVX File Name" || key == "Incomplete"));
}

void showNode(TTreeNode& n, std::string_view section, TTextEncoding encoding) {
    const bool path = holdsPath(section, n.value(0));
    for (std::size_t i = 0; i < n.values.size(); ++i)
        n.values[i] =
            i == 1 && path ? pathToUtf8(n.values[i], encoding) : shownText(n.values[i], encoding);
    for (TTreeNode& c : n.children)
        showNode(c, section, encoding);
}

}  // namespace

TDocumentInfo documentInfoShown(const TDocumentInfo& info, TTextEncoding encoding) {
    TDocumentInfo shown = info;
    for (TTreeNode& section : shown.tree()) {
        const std::string name = section.value(0);
        showNode(section, name, encoding);
    }
    return shown;
}

}  // namespace corvex
