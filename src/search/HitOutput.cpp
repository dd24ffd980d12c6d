/*
 * Turns a hit row into text lines for the command line. kwicLine cuts a fixed-width window around
 * the keyword of the stored concordance line. tsvHeader and tsvLine write a header and one
 * tab-separated line per row, with the fields in the hit table's layout order, so the header's
 * names and each line's values line up column for column.
 */
#include "search/HitOutput.h"

#include <algorithm>

#include "common/TsvField.h"
#include "engine/KwicColumns.h"
#include "engine/MatchInfo.h"
#include "search/HitTable.h"

namespace corvex {

std::string kwicLine(const THitRow& row, int column, int width, TTextEncoding encoding) {
    if (encoding == TTextEncoding::Utf8)
        return utf8KwicColumns(row.concordanceLine, column - 1, width - (column - 1));
    // The keyword starts at byte 100 of the stored line; start column - 1 bytes before it.
    const std::string& line = row.concordanceLine;
    // Output byte i is line byte from + i, so the keyword's first byte, at index kKeywordColumn -
    // 1, lands at output index column - 1; with column 40, output index 39 holds it.
    const int from = kKeywordColumn - column;
    const int size = static_cast<int>(line.size());
    std::string out;
    out.reserve(static_cast<std::size_t>(std::max(width, 0)));
    for (int i = 0; i < width; ++i) {
        const int at = from + i;
        out += at >= 0 && at < size ? line[static_cast<std::size_t>(at)] : ' ';
    }
    if (encoding != TTextEncoding::ShiftJIS) return out;
    // The keyword's first byte starts a character; the edges are counted from there.
    const std::size_t keyword = kKeywordColumn - 1;
    const int first = std::max(from, 0);
    const int end = std::min(from + width, size);  // one past the last byte written
    // The window lies wholly outside the line: the output is all spaces and there is no character
    // to check.
    if (first >= end) return out;
    // A Shift-JIS character is at most two bytes, so blanking the one byte at each edge that
    // belongs to a split character is enough.
    if (charStartAtOrBefore(line, static_cast<std::size_t>(first), encoding, keyword) !=
        static_cast<std::size_t>(first))
        out[static_cast<std::size_t>(first - from)] = ' ';
    if (charStartAtOrBefore(line, static_cast<std::size_t>(end), encoding, keyword) !=
        static_cast<std::size_t>(end))
        out[static_cast<std::size_t>(end - 1 - from)] = ' ';
    return out;
}

std::string tsvHeader() {
    std::string h;
    for (const auto& f : THitTable::fieldNames()) {
        h += f;
        h += '\t';
    }
    h += "FilePath";
    return h;
}

namespace {

void addText(std::string& out, std::string_view text, TTextEncoding encoding) {
    appendTsvField(out, text, encoding);
    out += '\t';
}

void addInt(std::string& out, std::int64_t v) {
    out += std::to_string(v);
    out += '\t';
}

}  // namespace

std::string tsvLine(const THitRow& r, std::string_view filePath, TTextEncoding encoding) {
    std::string out;
    addInt(out, r.id);
    out += r.mark ? "True\t" : "False\t";
    addText(out, r.concordanceLine, encoding);
    addInt(out, r.fileId);
    addInt(out, r.lineNo);
    // FilePos is written as a whole number; any fraction is dropped.
    addInt(out, static_cast<std::int64_t>(r.filePos));
    addText(out, r.primaryKeyword, encoding);
    addInt(out, r.primaryKeywordBytePos);
    addText(out, r.secondaryKeyword, encoding);
    addInt(out, r.secondaryKeywordPos);
    addInt(out, r.secondaryKeywordLinePos);
    addInt(out, r.wordCountBetweenKeywords);
    addText(out, r.userNote, encoding);
    for (const auto& c : r.collocateL)
        addText(out, c, encoding);
    for (auto p : r.collocateLStartPos)
        addInt(out, p);
    for (const auto& c : r.collocateR)
        addText(out, c, encoding);
    for (auto p : r.collocateRStartPos)
        addInt(out, p);
    addInt(out, r.corpusNo);
    addText(out, r.pkRightDelimiters, encoding);
    appendTsvField(out, filePath, TTextEncoding::Latin1);
    return out;
}

}  // namespace corvex
