/*
 * Turns a finished search into the open document's information tree, and gathers the settings a
 * search runs with. takeSearchResult is the entry after a search. It reopens the result tables if
 * they are closed and writes the scanned-file record. It then calls describeSearch, adds an
 * "Incomplete" entry when the search stopped early, and finally records the encoding.
 * describeSearch resets the tree, so anything added to the information must come after it. Keyword
 * and path texts are stored as bytes of the search's encoding, and each one is cut to the size a
 * value can hold.
 */
#include "shell/SearchDescription.h"

#include <exception>

#include "common/CorpusText.h"
#include "common/UnicodeTables.h"
#include "engine/CharTable.h"
#include "search/CorpusListing.h"
#include "search/ScannedFiles.h"
#include "search/SearchDriver.h"
#include "search/SearchRequest.h"
#include "shell/CorpusTable.h"
#include "shell/DocumentInfo.h"
#include "shell/DocumentState.h"
#include "shell/RunFolder.h"
#include "shell/SettingsStore.h"
#include "shell/TextRecord.h"
#include "shell/TreeStream.h"

namespace corvex {

namespace {

// A text of the search as the document information keeps it: at most the bytes a value holds,
// cut at a character boundary of the search's encoding (a whole character or none).
std::string keptText(const std::string& text, TTextEncoding e) {
    // When the limit falls inside a multi-byte character, that whole character is dropped rather
    // than stored in part.
    return std::string(cutAtCharBoundary(text, TTreeStream::kMaxValueSize, e));
}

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
            // The two proximity texts are joined as they are, so "5L" and "5R" give "Proximity
            // 5L-5R".
            return "Proximity " + r.proximityFrom + "-" + r.proximityTo;
    }
    // Reached only for a direction outside the four cases, which leaves the entry empty.
    return "";
}

}  // namespace

std::string describedPrimaryText(const TSearchRequest& r) {
    if (!r.primaryCaseInsensitive) return r.primaryText;
    // Folding follows the search's encoding, so the shown keyword matches what a case-insensitive
    // scan compared.
    return foldedText(r.primaryText, r.textEncoding);
}

void describeSearch(TDocumentInfo& info, const TSearchRequest& r, const std::string& language,
                    const std::vector<TCorpusRow>& selectedRows, std::int64_t hitRows,
                    const TPathBytes& pathBytes) {
    // Every later entry in this function, and any entry takeSearchResult adds, is written after
    // this reset, which clears them otherwise.
    info.reset();
    info.setEntry("Search Result", "CVX File Name", "(no name)");
    info.setEntry("Search Result", "Number of Lines", std::to_string(hitRows));
    info.setSectionValue("Language", language);

    // The keywords are bytes of the search's encoding, as the document's texts are.
    info.setEntry("Primary Keyword", "Search String",
                  keptText(describedPrimaryText(r), r.textEncoding));
    // "As Word" is written as "Yes" whatever the request holds.
    info.setEntry("Primary Keyword", "As Word", "Yes");
    info.setEntry("Primary Keyword", "Case Insensitive", yesNo(r.primaryCaseInsensitive));

    if (r.secondaryText.empty()) {
        // With no secondary keyword, only the section value is set and none of its entries are
        // written.
        info.setSectionValue("Secondary Keyword", "(Not Assigned)");
    } else {
        info.setSectionValue("Secondary Keyword", "");
        info.setEntry("Secondary Keyword", "Search String",
                      keptText(r.secondaryText, r.textEncoding));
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
        // The folder as the search read it, wherever the document is opened later.
        const std::string absolute = absoluteCorpusPath(r.directPath);
        // An empty pathBytes function leaves the absolute path unchanged.
        std::string path = pathBytes ? pathBytes(absolute) : absolute;
        // The entry is replaced when the tree already has it, so the section holds a single "File"
        // entry.
        if (info.hasEntry("Corpora", "File"))
            info.setEntry("Corpora", "File", std::move(path));
        else
            info.addEntry("Corpora", "File", std::move(path));
    } else {
        // Entries are numbered from 1 in the order of selectedRows, each shown as caption plus
        // bracketed key, such as "Corpus 1" with "Caption [F1]".
        int n = 0;
        for (const auto& row : selectedRows)
            info.addEntry("Corpora", "Corpus " + std::to_string(++n),
                          row.buttonCaption + " [" + row.functionKey + "]");
    }
}

void recordSearchEncoding(TDocumentInfo& info, const TSearchRequest& request,
                          std::int64_t filesNotUtf8) {
    TTextRecord record;
    // A request made without deciding (Auto) reads as Latin-1, as its scan does.
    record.encoding =
        request.textEncoding == TTextEncoding::Auto ? TTextEncoding::Latin1 : request.textEncoding;
    // Only a UTF-8 record carries the count of files that are not UTF-8; other encodings keep the
    // record's default.
    if (record.encoding == TTextEncoding::Utf8) record.filesNotUtf8 = filesNotUtf8;
    record.japaneseWords = request.japaneseWords;
    record.writeTo(info);
}

TSearchContext searchContext(const TDocumentState& doc, const TSettingsStore& settings,
                             bool randomSampling) {
    TSearchContext c;
    c.runFolder = doc.runFolder().runFolder();
    c.excludedExtensions = settings.settings().extentionsToExclude;
    // The setting is read as seconds and widened before the multiply, so 2 gives 2000 ms.
    c.refreshInterval = std::chrono::milliseconds(
        static_cast<std::int64_t>(settings.settings().displayRefreshInterval) * 1000);
    c.randomSampling = randomSampling;
    c.threads = settings.settings().searchThreads;
    return c;
}

void takeSearchResult(TDocumentState& doc, const TSettingsStore& settings,
                      const TSearchRequest& request, const std::vector<TCorpusRow>& corpusRows,
                      const TSearchOutcome& outcome) {
    // A search that made no tables leaves the document untouched, its information included.
    if (!outcome.tablesCreated) return;
    // A table the grid opened while the search ran stays open: its rows are being shown.
    if (!doc.fileInfoTable().isOpen()) try {
            // A table that fails to open stays closed; the description is still written.
            doc.openFileInfoTable();
        } catch (const std::exception&) {
        }
    if (!doc.hitTable().isOpen()) try {
            doc.openHitTable();
        } catch (const std::exception&) {
        }
    // The corpus behind the result travels with it; a document without the record (one that
    // cannot be written here, or one made before) takes its files with hits instead.
    try {
        // A failure here is ignored; a document without this record falls back to its files with
        // hits.
        TScannedFiles::write(doc.runFolder().runFolder() / TScannedFiles::kFileName,
                             outcome.filesScanned);
    } catch (const std::exception&) {
    }
    std::vector<TCorpusRow> selected;
    // In direct mode the corpus rows are not listed; describeSearch records the file box path
    // instead.
    if (!request.directMode)
        for (const auto& r : corpusRows)
            if (r.selected) selected.push_back(r);
    const auto infoBytes = [&request](std::string_view path) {
        return infoPathBytes(path, request.textEncoding);
    };
    describeSearch(doc.documentInfo(), request, settings.settings().defaultLanguage, selected,
                   outcome.hits, infoBytes);
    // An empty text means the search finished, and then no entry is added.
    const std::string incomplete = incompleteSearchText(outcome, infoBytes(outcome.lastFile));
    if (!incomplete.empty())
        doc.documentInfo().addEntry("Search Result", kIncompleteEntry, incomplete);
    // This comes last because describeSearch's reset clears the tree.
    recordSearchEncoding(doc.documentInfo(), request, outcome.filesNotUtf8);
}

}  // namespace corvex
