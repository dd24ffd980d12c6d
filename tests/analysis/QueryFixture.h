#pragma once

// A small hit table for the keyword query tests: rows whose fields hold what the operators and
// the hostile values are tested against. The command-line and builder tests pack it into a
// document.

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "search/HitRow.h"
#include "search/HitTable.h"
#include "shell/Archiver.h"
#include "shell/DocumentInfo.h"
#include "support/TempDir.h"

namespace corvex::testing {

// A 220-byte concordance line of spaces with words at 0-based byte offsets (the keyword at
// 99, byte 100 counted from 1).
inline std::string concordanceLine(const std::vector<std::pair<int, std::string>>& words) {
    std::string line(220, ' ');
    for (const auto& [at, w] : words)
        line.replace(static_cast<std::size_t>(at), w.size(), w);
    return line;
}

// left: 5L..1L as they read ("-" for an empty position); right: 1R..5R.
inline THitRow queryRow(std::int64_t id, std::vector<std::string> left, std::string keyword,
                        std::vector<std::string> right) {
    THitRow r;
    r.id = id;
    r.fileId = 2;
    r.lineNo = id;
    r.primaryKeyword = std::move(keyword);
    for (std::size_t i = 0; i < left.size() && i < 5; ++i)
        r.collocateL[i] = left[left.size() - 1 - i] == "-" ? "" : left[left.size() - 1 - i];
    for (std::size_t i = 0; i < right.size() && i < 5; ++i)
        r.collocateR[i] = right[i] == "-" ? "" : right[i];
    for (std::size_t i = 0; i < 5; ++i) {
        r.collocateLStartPos[i] = -static_cast<std::int64_t>(4 * (i + 1));
        r.collocateRStartPos[i] = static_cast<std::int64_t>(5 * (i + 1));
    }
    r.concordanceLine = concordanceLine({{99, r.primaryKeyword}});
    return r;
}

inline THitRow withNote(THitRow r, std::string note) {
    r.hasUserNote = true;
    r.userNote = std::move(note);
    return r;
}

// Twelve rows; the comments say what each is there for.
inline std::vector<THitRow> queryRows() {
    std::vector<THitRow> rows;
    // Word and pattern queries: "in the cat", "the cat" and a Cat in capitals.
    rows.push_back(queryRow(1, {"sat", "in", "the"}, "cat", {"sat", "on"}));
    rows.push_back(withNote(queryRow(2, {"a"}, "Cat", {"is", "a"}), "it's"));
    rows.push_back(withNote(queryRow(3, {"the", "cat"}, "cat", {"dog"}), "100%"));
    rows.push_back(withNote(queryRow(4, {"in", "The"}, "dog", {"cat"}), "a_b"));
    rows.push_back(withNote(queryRow(5, {"the"}, "cats", {"sat"}), "say \"ID\" now"));
    rows.push_back(withNote(queryRow(6, {"then"}, "scat", {"-"}), "') OR 1=1 --"));
    rows.push_back(withNote(queryRow(7, {"in"}, "the", {"cat"}), ""));
    rows.push_back(withNote(queryRow(8, {"x"}, "it's", {"y"}), "it''s"));
    rows.push_back(withNote(queryRow(9, {"x"}, "100", {"y"}), "abc"));
    rows.push_back(withNote(queryRow(10, {"x"}, "ID", {"y"}), "ID"));
    rows.push_back(queryRow(11, {"red"}, "car", {"green"}));
    rows.push_back(queryRow(12, {"blue"}, "van", {"red"}));

    rows[0].mark = true;
    rows[4].mark = true;
    const int distances[] = {2, 5, 7, 0, 3, 5, 1, 9, 4, 6, 8, 10};
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i].wordCountBetweenKeywords = distances[i];
    rows[0].secondaryKeyword = "mat";
    rows[2].secondaryKeyword = "Mat";
    // The character windows of the concordance line, as 0-based offsets: left 60 is 39..98,
    // left 30 69..98, right 30 99..128, right 60 99..158.
    rows[0].concordanceLine = concordanceLine({{50, "zebra"}, {99, "cat"}, {140, "tiger"}});
    rows[1].concordanceLine = concordanceLine({{80, "Zebra"}, {99, "Cat"}, {110, "tiger"}});
    rows[2].concordanceLine = concordanceLine({{35, "zebra"}, {99, "cat"}, {160, "tiger"}});
    return rows;
}

// The fixture's hit table Result.dat in the folder.
inline void writeQueryRows(const std::filesystem::path& folder,
                           const std::vector<THitRow>& rows = queryRows()) {
    THitTable t;
    t.create(folder);
    t.append(rows);
    t.close();
}

// A document of the fixture's lines, as a search saves it: Result.dat, FileInfo.dat (the file
// row has ID 2) and file.inf.
inline void writeQueryDocument(const std::filesystem::path& document) {
    test::TTempDir run;
    writeQueryRows(run.path());
    TFileInfoTable files;
    files.create(run.path());
    files.appendHeading("Direct", "/corpus/*.txt", false);
    files.appendFile("/corpus/a.txt", 100, false);
    files.close();
    TDocumentInfo info;
    info.setEntry("Search Result", "Number of Lines", std::to_string(queryRows().size()));
    info.setEntry("Search Result", "CVX File Name", document.filename().string());
    info.save(run / "file.inf");
    TArchiver a;
    a.open(document);
    a.addFiles({run / "Result.dat", run / "FileInfo.dat", run / "file.inf"});
}

}  // namespace corvex::testing
