#include "shell/SearchDescription.h"

#include <exception>

#include "engine/CharTable.h"
#include "search/SearchDriver.h"
#include "search/SearchRequest.h"
#include "shell/CorpusTable.h"
#include "shell/DataModule1.h"
#include "shell/DocumentInfo.h"

namespace corvex {

namespace {

const char* yesNo(bool b) {
    return b ? "Yes" : "No";
}

std::string directionText(const TSearchRequest& r) {
    switch (r.direction) {
        case TScanDirection::scLeft:
            return "Left";
        case TScanDirection::scRight:
            return "Right";
        case TScanDirection::scBoth:
            return "Both";
        case TScanDirection::scProximity:
            return "Proximity " + r.proximityFrom + "-" + r.proximityTo;
    }
    return "";
}

}  // namespace

std::string describedPrimaryText(const TSearchRequest& r) {
    if (!r.primaryCaseInsensitive) return r.primaryText;
    return r.textEncoding == TTextEncoding::ShiftJIS ? foldShiftJis(r.primaryText)
                                                     : fold(r.primaryText);
}

void describeSearch(TDocumentInfo& info, const TSearchRequest& r, const std::string& language,
                    const std::vector<TCorpusRow>& selectedRows, std::int64_t hitRows,
                    const TPathBytes& pathBytes) {
    info.reset();
    info.setEntry("Search Result", "CVX File Name", "(no name)");
    info.setEntry("Search Result", "Number of Lines", std::to_string(hitRows));
    info.setSectionValue("Language", language);

    info.setEntry("Primary Keyword", "Search String", describedPrimaryText(r));
    info.setEntry("Primary Keyword", "As Word", "Yes");
    info.setEntry("Primary Keyword", "Case Insensitive", yesNo(r.primaryCaseInsensitive));

    if (r.secondaryText.empty()) {
        info.setSectionValue("Secondary Keyword", "(Not Assigned)");
    } else {
        info.setSectionValue("Secondary Keyword", "");
        info.setEntry("Secondary Keyword", "Search String", r.secondaryText);
        info.setEntry("Secondary Keyword", "As Word", "Yes");
        info.setEntry("Secondary Keyword", "Case Insensitive", yesNo(r.secondaryCaseInsensitive));
        info.setEntry("Secondary Keyword", "NOT Search", yesNo(r.notSearch));
        info.setEntry("Secondary Keyword", "Scan Block",
                      r.scanBlock == TScanBlock::sbLine ? "Logical Line" : "Sentence");
        info.setEntry("Secondary Keyword", "Scan Range",
                      r.scanRange == TScanRange::srSameBlock
                          ? std::string("Same Block")
                          : std::to_string(r.adjacentBlocks) + " Blocks");
        info.setEntry("Secondary Keyword", "Scan Direction", directionText(r));
    }

    if (r.directMode) {
        std::string path = pathBytes ? pathBytes(r.directPath) : r.directPath;
        if (info.hasEntry("Corpora", "File"))
            info.setEntry("Corpora", "File", std::move(path));
        else
            info.addEntry("Corpora", "File", std::move(path));
    } else {
        int n = 0;
        for (const auto& row : selectedRows)
            info.addEntry("Corpora", "Corpus " + std::to_string(++n),
                          row.buttonCaption + " [" + row.functionKey + "]");
    }
}

TSearchContext searchContext(const TDataModule1& dm, bool randomSampling) {
    TSearchContext c;
    c.runFolder = dm.runFolder().runFolder();
    c.excludedExtensions = dm.settings().extentionsToExclude;
    c.refreshInterval = std::chrono::milliseconds(
        static_cast<std::int64_t>(dm.settings().displayRefreshInterval) * 1000);
    c.randomSampling = randomSampling;
    return c;
}

void takeSearchResult(TDataModule1& dm, const TSearchRequest& request,
                      const std::vector<TCorpusRow>& corpusRows, const TSearchOutcome& outcome) {
    if (!outcome.tablesCreated) return;
    // A table the grid opened while the search ran stays open: its rows are being shown.
    if (!dm.fileInfoTable().isOpen()) try {
            dm.openFileInfoTable();
        } catch (const std::exception&) {
        }
    if (!dm.hitTable().isOpen()) try {
            dm.openHitTable();
        } catch (const std::exception&) {
        }
    std::vector<TCorpusRow> selected;
    if (!request.directMode)
        for (const auto& r : corpusRows)
            if (r.selected) selected.push_back(r);
    const auto infoBytes = [&dm](std::string_view path) { return dm.infoBytes(path); };
    describeSearch(dm.documentInfo(), request, dm.settings().defaultLanguage, selected,
                   outcome.hits, infoBytes);
    const std::string incomplete = incompleteSearchText(outcome, infoBytes(outcome.lastFile));
    if (!incomplete.empty())
        dm.documentInfo().addEntry("Search Result", kIncompleteEntry, incomplete);
}

}  // namespace corvex
