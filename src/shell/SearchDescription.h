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

// A file-system path as bytes of the document information (code page 932 or Latin-1), like
// every other value of the tree.
using TPathBytes = std::function<std::string(std::string_view path)>;

// Writes what a finished search was into the document information: the result's line count
// and name, the language, both keywords with their options and the corpora (a file box path
// through pathBytes). The tree starts from its template for every search, so nothing of an
// earlier search is left in it.
void describeSearch(TDocumentInfo& info, const TSearchRequest& request, const std::string& language,
                    const std::vector<TCorpusRow>& selectedRows, std::int64_t hitRows,
                    const TPathBytes& pathBytes);

// The entry of "Search Result" that a search which did not finish gets: how and where it ended.
inline constexpr const char* kIncompleteEntry = "Incomplete";
// The entries of "Search Result" of a UTF-8 search: "UTF-8", and the number of its files that
// held bytes of no UTF-8 character (only when there were any). A document whose description
// has the first is shown and analysed as UTF-8 text.
inline constexpr const char* kTextEncodingEntry = "Text Encoding";
inline constexpr const char* kNotUtf8Entry = "Files Not Valid UTF-8";

// The encoding of the result the description belongs to: Utf8 for a UTF-8 search, else
// `otherwise` (the TextEncoding setting).
TTextEncoding describedEncoding(const TDocumentInfo& info, TTextEncoding otherwise);
// The same for the result in `folder` (a run folder or an unpacked document) by its file.inf;
// `otherwise` when it has none or it cannot be read.
TTextEncoding describedEncoding(const std::filesystem::path& folder, TTextEncoding otherwise);

// The primary keyword as the description shows it: folded when the search ignored case. The
// texts of a UTF-8 search go into the description through pathBytes, which makes them bytes of
// the document information like a path.
std::string describedPrimaryText(const TSearchRequest& request);

// What a search of the open document runs with: its run folder and the settings it reads, copied
// now so that the running search reads nothing the window may change meanwhile.
TSearchContext searchContext(const TDocumentState& doc, const TSettingsStore& settings,
                             bool randomSampling);

// A finished search becomes the open document's result: its two tables are opened where they
// are closed (the caller closed them before the search made them anew; one that cannot be
// opened stays closed) and the document information describes the search, with how and where
// it ended when it did not finish. A search that made no tables changes nothing.
void takeSearchResult(TDocumentState& doc, const TSettingsStore& settings,
                      const TSearchRequest& request, const std::vector<TCorpusRow>& corpusRows,
                      const TSearchOutcome& outcome);

}  // namespace corvex
