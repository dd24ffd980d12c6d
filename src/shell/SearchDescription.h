#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/TextCodec.h"

namespace corvex {

class TDocumentInfo;
class TDocumentState;
class TSettingsStore;
struct TCorpusRow;
struct TSearchContext;
struct TSearchOutcome;
struct TSearchRequest;

// A file-system path as bytes of the document information (infoPathBytes).
using TPathBytes = std::function<std::string(std::string_view path)>;

// Writes what a finished search was into the document information: the result's line count
// and name, the language, both keywords with their options (bytes of the search's encoding)
// and the corpora (a file box path made absolute, through pathBytes). The tree starts from its
// template for every search, so nothing of an earlier search is left in it.
void describeSearch(TDocumentInfo& info, const TSearchRequest& request, const std::string& language,
                    const std::vector<TCorpusRow>& selectedRows, std::int64_t hitRows,
                    const TPathBytes& pathBytes);

// The entry of "Search Result" that a search which did not finish gets: how and where it ended.
inline constexpr const char* kIncompleteEntry = "Incomplete";

// Records the search's one encoding (request.textEncoding) in the document information
// (TTextRecord), with the files not UTF-8 of a UTF-8 search and, for a Shift-JIS search, its
// Japanese words by character.
void recordSearchEncoding(TDocumentInfo& info, const TSearchRequest& request,
                          std::int64_t filesNotUtf8 = 0);

// The primary keyword as the description shows it: folded when the search ignored case.
std::string describedPrimaryText(const TSearchRequest& request);

// What a search of the open document runs with: its run folder and the settings it reads, copied
// now so that the running search reads nothing the window may change meanwhile.
TSearchContext searchContext(const TDocumentState& doc, const TSettingsStore& settings,
                             bool randomSampling);

// A finished search becomes the open document's result: its two tables are opened where they
// are closed (the caller closed them before the search made them anew; one that cannot be
// opened stays closed) and the document information describes the search, with how and where
// it ended when it did not finish, and records its encoding. A search that made no tables
// changes nothing.
void takeSearchResult(TDocumentState& doc, const TSettingsStore& settings,
                      const TSearchRequest& request, const std::vector<TCorpusRow>& corpusRows,
                      const TSearchOutcome& outcome);

}  // namespace corvex
