#pragma once

// Builds CVX documents and search results through the core, for the document-command tests
// of the core and of the main window.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "search/HitRow.h"
#include "search/HitTable.h"
#include "shell/Archiver.h"
#include "shell/DataModule1.h"
#include "shell/ViewState.h"

namespace corvex::testing {

inline std::vector<THitRow> sampleHits(int count, const std::string& keyword) {
    std::vector<THitRow> rows;
    for (int i = 1; i <= count; ++i) {
        THitRow r;
        r.id = i;
        r.fileId = 2;
        r.lineNo = 10 * i;
        r.primaryKeyword = keyword;
        r.concordanceLine = std::string(100, ' ') + keyword + " line " + std::to_string(i);
        rows.push_back(std::move(r));
    }
    return rows;
}

// The tables of a finished search in the data module's run folder, left open as the search
// driver leaves them, with the document information of the search.
inline void fillRunFolder(TDataModule1& dm, int hits, const std::string& keyword) {
    const auto& run = dm.document().runFolder().runFolder();
    dm.document().fileInfoTable().create(run);
    dm.document().fileInfoTable().appendHeading("Direct", "/corpus/*.txt", false);
    dm.document().fileInfoTable().appendFile("/corpus/a.txt", 4096, false);
    dm.document().hitTable().create(run);
    dm.document().hitTable().append(sampleHits(hits, keyword));
    dm.document().documentInfo().reset();
    dm.document().documentInfo().setEntry("Primary Keyword", "Search String", keyword);
    dm.document().documentInfo().setSectionValue("Secondary Keyword", "(Not Assigned)");
    dm.document().documentInfo().setEntry("Search Result", "Number of Lines", std::to_string(hits));
    dm.document().documentInfo().setEntry("Search Result", "CVX File Name", "(no name)");
}

// A CVX document at `path` holding `hits` rows, its file.inf and a state.ini with the focused
// line; the data module's run folder is empty again afterwards.
inline void makeDocument(TDataModule1& dm, const std::filesystem::path& path, int hits,
                         const std::string& keyword, std::int32_t focusedLine = 1) {
    fillRunFolder(dm, hits, keyword);
    dm.document().documentInfo().setEntry("Search Result", "CVX File Name",
                                          path.filename().string());
    dm.document().documentInfo().save(dm.document().runFolder().infoPath());
    TViewState state;
    state.focusedLine = focusedLine;
    state.primarySortKey = "ssPrimaryKeyword";
    state.write(dm.document().runFolder().statePath());
    dm.document().hitTable().close();
    dm.document().fileInfoTable().close();
    dm.document().runFolder().packFull(path);
    dm.document().clearRunFolder();
    dm.document().documentInfo().reset();
}

// The member names of an archive, in order.
inline std::vector<std::string> memberNames(const std::filesystem::path& archive) {
    TArchiver a;
    a.open(archive, TArchiver::TOpenMode::OpenExisting);
    std::vector<std::string> names;
    for (const TArchiveMember& m : a.members())
        names.push_back(m.entry.name);
    return names;
}

}  // namespace corvex::testing
