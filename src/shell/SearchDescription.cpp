#include "shell/SearchDescription.h"

#include <exception>

#include "engine/CharTable.h"
#include "engine/UnicodeTables.h"
#include "search/SearchDriver.h"
#include "search/SearchRequest.h"
#include "shell/CorpusTable.h"
#include "shell/DocumentInfo.h"
#include "shell/DocumentState.h"
#include "shell/RunFolder.h"
#include "shell/SettingsStore.h"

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

TTextEncoding describedEncoding(const TDocumentInfo& info, TTextEncoding otherwise) {
    return info.entryValue("Search Result", kTextEncodingEntry) == "UTF-8" ? TTextEncoding::Utf8
                                                                           : otherwise;
}

TTextEncoding describedEncoding(const std::filesystem::path& folder, TTextEncoding otherwise) {
    std::error_code ec;
    const std::filesystem::path file = folder / TRunFolder::kInfoFile;
    if (!std::filesystem::is_regular_file(file, ec)) return otherwise;
    try {
        TDocumentInfo info;
        info.load(file);
        return describedEncoding(info, otherwise);
    } catch (const std::exception&) {
        return otherwise;
    }
}

std::string describedPrimaryText(const TSearchRequest& r) {
    if (!r.primaryCaseInsensitive) return r.primaryText;
    if (r.textEncoding == TTextEncoding::Utf8) return foldUtf8(r.primaryText);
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

    // The texts of a UTF-8 search become bytes of the document information as paths do.
    const auto text = [&](const std::string& t) {
        return r.textEncoding == TTextEncoding::Utf8 && pathBytes ? pathBytes(t) : t;
    };
    info.setEntry("Primary Keyword", "Search String", text(describedPrimaryText(r)));
    info.setEntry("Primary Keyword", "As Word", "Yes");
    info.setEntry("Primary Keyword", "Case Insensitive", yesNo(r.primaryCaseInsensitive));

    if (r.secondaryText.empty()) {
        info.setSectionValue("Secondary Keyword", "(Not Assigned)");
    } else {
        info.setSectionValue("Secondary Keyword", "");
        info.setEntry("Secondary Keyword", "Search String", text(r.secondaryText));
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

TSearchContext searchContext(const TDocumentState& doc, const TSettingsStore& settings,
                             bool randomSampling) {
    TSearchContext c;
    c.runFolder = doc.runFolder().runFolder();
    c.excludedExtensions = settings.settings().extentionsToExclude;
    c.refreshInterval = std::chrono::milliseconds(
        static_cast<std::int64_t>(settings.settings().displayRefreshInterval) * 1000);
    c.randomSampling = randomSampling;
    return c;
}

void takeSearchResult(TDocumentState& doc, const TSettingsStore& settings,
                      const TSearchRequest& request, const std::vector<TCorpusRow>& corpusRows,
                      const TSearchOutcome& outcome) {
    if (!outcome.tablesCreated) return;
    // A table the grid opened while the search ran stays open: its rows are being shown.
    if (!doc.fileInfoTable().isOpen()) try {
            doc.openFileInfoTable();
        } catch (const std::exception&) {
        }
    if (!doc.hitTable().isOpen()) try {
            doc.openHitTable();
        } catch (const std::exception&) {
        }
    std::vector<TCorpusRow> selected;
    if (!request.directMode)
        for (const auto& r : corpusRows)
            if (r.selected) selected.push_back(r);
    const auto infoBytes = [&settings](std::string_view path) { return settings.infoBytes(path); };
    describeSearch(doc.documentInfo(), request, settings.settings().defaultLanguage, selected,
                   outcome.hits, infoBytes);
    const std::string incomplete = incompleteSearchText(outcome, infoBytes(outcome.lastFile));
    if (!incomplete.empty())
        doc.documentInfo().addEntry("Search Result", kIncompleteEntry, incomplete);
    if (request.textEncoding == TTextEncoding::Utf8) {
        doc.documentInfo().addEntry("Search Result", kTextEncodingEntry, "UTF-8");
        if (outcome.filesNotUtf8 > 0)
            doc.documentInfo().addEntry("Search Result", kNotUtf8Entry,
                                        std::to_string(outcome.filesNotUtf8));
    }
}

}  // namespace corvex
