#pragma once

// Search results made through the core for the main result panel's tests: small corpus files
// on disk, and the hit and file tables of the run folder with the rows a search would write
// for them (concordance line and collocates by the scanner's own fill, byte positions that
// match the files).

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/MatchInfo.h"
#include "search/HitRow.h"
#include "search/HitTable.h"
#include "shell/DataModule1.h"

namespace corvex::testing {

struct TCorpusFile {
    std::string name;   // file name under the corpus folder
    std::string bytes;  // Shift-JIS or Latin-1 bytes
};

inline bool isAsciiWordByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The hit row for the keyword at `pos` of `text`, as the scanner fills it.
inline THitRow hitAt(std::string_view text, std::size_t pos, std::size_t length, std::int64_t id,
                     std::int64_t fileId) {
    TMatchInfo info;
    fillConcordance(info, text.data(), static_cast<int>(pos), static_cast<int>(length),
                    static_cast<int>(text.size()), 0);
    THitRow r;
    r.id = id;
    r.fileId = fileId;
    r.concordanceLine = info.ConcordanceLine.str();
    r.primaryKeyword = info.PrimaryKeyword.str();
    r.primaryKeywordBytePos = static_cast<std::int64_t>(pos);
    std::int64_t line = 1;
    for (std::size_t i = 0; i < pos; ++i)
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')))
            ++line;
    r.lineNo = line;
    for (int n = 1; n <= 5; ++n) {
        r.collocateL[static_cast<std::size_t>(n - 1)] = info.collocateL(n).str();
        r.collocateLStartPos[static_cast<std::size_t>(n - 1)] = info.collocateLStartPos(n);
        r.collocateR[static_cast<std::size_t>(n - 1)] = info.collocateR(n).str();
        r.collocateRStartPos[static_cast<std::size_t>(n - 1)] = info.collocateRStartPos(n);
    }
    r.pkRightDelimiters = info.PKRightDelimiters.str();
    return r;
}

// Writes the files into `corpus`, lists them in FileInfo.dat and writes one hit row per
// occurrence of `keyword` (delimited like a word where it begins or ends with an ASCII letter)
// into Result.dat of the data module's run folder; both tables stay open. When `secondary` is
// given, the nearest occurrence on the hit's line becomes its secondary keyword. Returns the
// number of hits.
inline int buildResult(TDataModule1& dm, const std::filesystem::path& corpus,
                       const std::vector<TCorpusFile>& files, std::string_view keyword,
                       std::string_view secondary = {}) {
    const auto& run = dm.document().runFolder().runFolder();
    std::filesystem::create_directories(corpus);
    dm.document().fileInfoTable().create(run);
    dm.document().fileInfoTable().appendHeading("Direct", (corpus / "*.txt").string(), false);
    dm.document().hitTable().create(run);
    std::vector<THitRow> rows;
    for (const TCorpusFile& f : files) {
        const std::filesystem::path path = corpus / f.name;
        {
            std::FILE* out = std::fopen(path.c_str(), "wb");
            std::fwrite(f.bytes.data(), 1, f.bytes.size(), out);
            std::fclose(out);
        }
        const std::int64_t fileId = dm.document().fileInfoTable().appendFile(
            path.string(), static_cast<std::int64_t>(f.bytes.size()), false);
        const std::string_view text = f.bytes;
        for (std::size_t pos = text.find(keyword); pos != std::string_view::npos;
             pos = text.find(keyword, pos + 1)) {
            const bool wordStart = isAsciiWordByte(keyword.front());
            const bool wordEnd = isAsciiWordByte(keyword.back());
            if (wordStart && pos > 0 && isAsciiWordByte(text[pos - 1])) continue;
            const std::size_t end = pos + keyword.size();
            if (wordEnd && end < text.size() && isAsciiWordByte(text[end])) continue;
            THitRow r = hitAt(text, pos, keyword.size(), static_cast<std::int64_t>(rows.size()) + 1,
                              fileId);
            if (!secondary.empty()) {
                const std::size_t lineStart =
                    text.find_last_of("\r\n", pos) == std::string_view::npos
                        ? 0
                        : text.find_last_of("\r\n", pos) + 1;
                std::size_t lineEnd = text.find_first_of("\r\n", pos);
                if (lineEnd == std::string_view::npos) lineEnd = text.size();
                const std::string_view line = text.substr(lineStart, lineEnd - lineStart);
                std::size_t at = line.find(secondary);
                while (at != std::string_view::npos &&
                       ((at > 0 && isAsciiWordByte(line[at - 1])) ||
                        (at + secondary.size() < line.size() &&
                         isAsciiWordByte(line[at + secondary.size()]))))
                    at = line.find(secondary, at + 1);
                if (at != std::string_view::npos) {
                    const auto offset =
                        static_cast<std::int64_t>(lineStart + at) - static_cast<std::int64_t>(pos);
                    r.secondaryKeyword = std::string(secondary);
                    r.secondaryKeywordPos = offset;
                    r.secondaryKeywordLinePos = offset;
                }
            }
            rows.push_back(std::move(r));
        }
    }
    dm.document().hitTable().append(rows);
    return static_cast<int>(rows.size());
}

}  // namespace corvex::testing
