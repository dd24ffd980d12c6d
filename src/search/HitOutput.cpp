#include "search/HitOutput.h"

#include "engine/KwicColumns.h"
#include "engine/MatchInfo.h"
#include "search/HitTable.h"

namespace corvex {

std::string kwicLine(const THitRow& row, int column, int width, TTextEncoding encoding) {
    if (encoding == TTextEncoding::Utf8)
        return utf8KwicColumns(row.concordanceLine, column - 1, width - (column - 1));
    // The keyword starts at byte 100 of the stored line; start column - 1 bytes before it.
    const int from = kKeywordColumn - column;
    std::string out;
    out.reserve(static_cast<std::size_t>(width));
    for (int i = 0; i < width; ++i) {
        const int at = from + i;
        char c = ' ';
        if (at >= 0 && at < static_cast<int>(row.concordanceLine.size()))
            c = row.concordanceLine[static_cast<std::size_t>(at)];
        out += c;
    }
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

void addText(std::string& out, std::string_view text) {
    for (char c : text) out += (c == '\t' || c == '\r' || c == '\n') ? ' ' : c;
    out += '\t';
}

void addInt(std::string& out, std::int64_t v) {
    out += std::to_string(v);
    out += '\t';
}

}  // namespace

std::string tsvLine(const THitRow& r, std::string_view filePath) {
    std::string out;
    addInt(out, r.id);
    out += r.mark ? "True\t" : "False\t";
    addText(out, r.concordanceLine);
    addInt(out, r.fileId);
    addInt(out, r.lineNo);
    addInt(out, static_cast<std::int64_t>(r.filePos));
    addText(out, r.primaryKeyword);
    addInt(out, r.primaryKeywordBytePos);
    addText(out, r.secondaryKeyword);
    addInt(out, r.secondaryKeywordPos);
    addInt(out, r.secondaryKeywordLinePos);
    addInt(out, r.wordCountBetweenKeywords);
    addText(out, r.userNote);
    for (const auto& c : r.collocateL) addText(out, c);
    for (auto p : r.collocateLStartPos) addInt(out, p);
    for (const auto& c : r.collocateR) addText(out, c);
    for (auto p : r.collocateRStartPos) addInt(out, p);
    addInt(out, r.corpusNo);
    addText(out, r.pkRightDelimiters);
    for (char c : filePath) out += (c == '\t' || c == '\r' || c == '\n') ? ' ' : c;
    return out;
}

}  // namespace corvex
