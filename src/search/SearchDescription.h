#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace corvex {

class TDocumentInfo;
struct TSearchRequest;
struct TCorpusRow;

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

// The primary keyword as the description shows it: folded when the search ignored case.
std::string describedPrimaryText(const TSearchRequest& request);

}  // namespace corvex
