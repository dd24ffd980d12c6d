/*
 * Builds the exported keyword-in-context text. A format number 0..5 splits into a variant (number
 * mod 3) and a serial flag (number ≥ 3), and TOutputText turns each added hit into one CR LF-ended
 * entry. Each add cuts the kwic from the stored line with kwic, which aligns the keyword by byte
 * offset in Latin-1, keeps Shift-JIS characters whole and counts grid columns in UTF-8; the cut
 * bytes are then converted for the destination. TOutputFormatChoice keeps the dialog's selected
 * format valid and copies it to the default on request.
 */
#include "concordance/OutputText.h"

#include <algorithm>

#include "common/UnicodeTables.h"
#include "common/Utf8.h"
#include "engine/KwicColumns.h"

namespace corvex {

namespace {

// Indexed by format number; the last three are the serial-numbered formats.
constexpr const char* kCaptions[kOutputFormatCount] = {
    "Concordance Line Only", "Concordance Line + File Tag",  "Concordance Line + File Info",
    "Concordance Line",      "Concordance Line + File Tag ", "Concordance Line + File Info",
};

constexpr const char* kLineEnd = "\r\n";

// The first `columns` columns of UTF-8 text; a wide character the edge would cut is left out.
std::string utf8FirstColumns(std::string_view text, int columns) {
    // A one-byte decode giving the replacement character (an invalid byte) counts one column; with
    // columns = 2, a narrow letter followed by a wide character yields just the letter, since 1 +
    // 2 exceeds 2.
    int taken = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const TUtf8Char c = decodeUtf8(text, i);
        const int w = c.length == 1 && c.cp == kReplacementChar ? 1 : unicode::columns(c.cp);
        if (taken + w > columns) break;
        taken += w;
        i += static_cast<std::size_t>(c.length);
    }
    return std::string(text.substr(0, i));
}

// The UTF-8 kwic: C - 1 columns before the keyword and W in all, as the grid counts them.
std::string utf8Kwic(std::string_view line, int keywordColumn, int length) {
    // Byte 99 (0-based) is the keyword's first byte; a line no longer than that holds no keyword
    // and gives an empty kwic.
    constexpr std::size_t kKeyword = 99;
    if (line.size() <= kKeyword || length <= 0) return {};
    const int before = keywordColumn - 1;
    // When W fits inside the C - 1 columns before the keyword, the entry is the first W of them
    // and the keyword is cut off; C = 100 and W = 80 keep the first 80 of 99 columns.
    if (length <= before) return utf8FirstColumns(utf8KwicColumns(line, before, 0), length);
    const int after = length - before;
    std::string out = utf8KwicColumns(line, before, after);
    // As in byte text, a line that ends short of the width gives a shorter kwic.
    const int right = utf8Columns(line.substr(kKeyword));
    if (right < after) out.resize(out.size() - static_cast<std::size_t>(after - right));
    return out;
}

}  // namespace

std::optional<TOutputStyle> outputStyleOfFormat(int format) {
    if (format < 0 || format >= kOutputFormatCount) return std::nullopt;
    // Format 4 gives variant 1 (FileTag) with serial numbers; outputFormatOf maps it back to 4.
    return TOutputStyle{static_cast<TOutputVariant>(format % 3), format >= 3};
}

int outputFormatOf(TOutputStyle style) {
    return static_cast<int>(style.variant) + (style.serial ? 3 : 0);
}

const char* outputFormatCaption(int format) {
    return format >= 0 && format < kOutputFormatCount ? kCaptions[format] : "";
}

TOutputText::TOutputText(TOutputStyle style, int keywordColumn, int length,
                         TFileNameFormat fileNameFormat, TTextEncoding encoding,
                         TOutputDestination target)
    : m_style(style),
      m_column(keywordColumn < 10 || keywordColumn > 100 ? kDefaultColumn : keywordColumn),
      m_length(length < 60 || length > 220 ? kDefaultLength : length),
      m_fileNameFormat(fileNameFormat),
      m_encoding(encoding == TTextEncoding::ShiftJIS || encoding == TTextEncoding::Utf8
                     ? encoding
                     : TTextEncoding::Latin1),
      m_target(target) {}

std::string TOutputText::kwic(std::string_view line, int keywordColumn, int length,
                              TTextEncoding encoding) {
    if (encoding == TTextEncoding::Utf8) return utf8Kwic(line, keywordColumn, length);
    // Byte 100 - C (0-based) is byte 101 - C counted from 1; with C = 40 the cut starts at byte
    // 60, so the keyword at byte 99 lands in column 40. A start at or past the end, or W ≤ 0,
    // gives nothing.
    const auto start = static_cast<std::size_t>(std::max(100 - keywordColumn, 0));
    if (start >= line.size() || length <= 0) return {};
    std::size_t end = std::min(line.size(), start + static_cast<std::size_t>(length));
    if (encoding != TTextEncoding::ShiftJIS) return std::string(line.substr(start, end - start));
    // The keyword's first byte starts a character; the boundaries around it are counted from
    // there.
    constexpr std::size_t kKeyword = 99;
    end = charStartAtOrBefore(line, end, encoding, kKeyword);
    // A lead byte that ends the stored line is half a character its edge cut off.
    if (end == line.size() && end > start && isShiftJisLead(line[end - 1]) &&
        charStartAtOrBefore(line, end - 1, encoding, kKeyword) == end - 1)
        --end;
    std::string out;
    std::size_t from = start;
    // The start falls inside a character: its trailing byte becomes a space, so the output keeps
    // its length and the keyword keeps column C.
    if (charStartAtOrBefore(line, start, encoding, kKeyword) != start) {
        out += ' ';
        ++from;
    }
    if (from < end) out.append(line.substr(from, end - from));
    return out;
}

std::string TOutputText::corpusText(std::string_view bytes) const {
    return m_target == TOutputDestination::Unicode ? bytesToUtf8(bytes, m_encoding)
                                                   : std::string(bytes);
}

std::string TOutputText::pathText(std::string_view nativePath) const {
    return m_target == TOutputDestination::Unicode ? pathToUtf8(nativePath, m_encoding)
                                                   : pathToBytes(nativePath, m_encoding);
}

void TOutputText::add(const TOutputHit& hit) {
    // The counter rises before the entry is formatted, so the first serial number is 1.
    ++m_count;
    std::string prefix;
    if (m_style.serial) prefix = std::to_string(m_count) + "\t";
    const std::string k = kwic(hit.concordanceLine, m_column, m_length, m_encoding);
    std::string s = prefix + corpusText(k);
    switch (m_style.variant) {
        case TOutputVariant::Plain:
            break;
        // The tag "path(lineNo): " goes into the text as a line of its own, ahead of the entry.
        case TOutputVariant::FileTag:
            m_text += pathText(hit.filePath);
            m_text += "(" + std::to_string(hit.lineNo) + "): ";
            m_text += kLineEnd;
            break;
        case TOutputVariant::FileInfo: {
            // The padding counts grid columns (bytes; a UTF-8 kwic's characters' columns) of the
            // serial prefix and the kwic, so with serial numbers the TAB column may shift.
            const std::size_t columns =
                prefix.size() + (m_encoding == TTextEncoding::Utf8
                                     ? static_cast<std::size_t>(utf8Columns(k))
                                     : k.size());
            // With W = 80, a 60-byte kwic and the serial prefix "12\t" (3 bytes), 63 columns are
            // used, so 17 spaces are added before the TAB and the name.
            if (static_cast<int>(columns) < m_length)
                s.append(static_cast<std::size_t>(m_length) - columns, ' ');
            std::string name = fileNameText(hit.filePath, m_fileNameFormat);
            // fileNameText starts with a space for the grid column; the file column drops it.
            if (!name.empty() && name.front() == ' ') name.erase(0, 1);
            s += "\t" + pathText(name) + " (" + std::to_string(hit.lineNo) + ")";
            break;
        }
    }
    m_text += s;
    m_text += kLineEnd;
}

std::vector<std::string> TOutputText::splitLines(std::string_view text) {
    std::vector<std::string> out;
    std::size_t from = 0;
    while (from < text.size()) {
        // A final CR LF adds no empty last element, but an empty line between two CR LFs does:
        // "a\r\n\r\nb" gives "a", "", "b".
        std::size_t end = text.find(kLineEnd, from);
        if (end == std::string::npos) end = text.size();
        out.emplace_back(text.substr(from, end - from));
        from = end + 2;
    }
    return out;
}

TOutputFormatChoice::TOutputFormatChoice(int selected, int defaultFormat)
    : m_selected(outputStyleOfFormat(selected) ? selected : 0), m_default(defaultFormat) {}

void TOutputFormatChoice::select(int format) {
    if (outputStyleOfFormat(format)) m_selected = format;
}

void TOutputFormatChoice::setUseAsDefault(bool on) {
    if (on) m_default = m_selected;
}

}  // namespace corvex
