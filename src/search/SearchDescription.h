#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace corvex {

class TDocumentInfo;
struct TSearchRequest;
struct TCorpusRow;

// Writes what a finished search was into the document information: the result's line count
// and name, the language, both keywords with their options and the corpora. The tree starts
// from its template for every search, so nothing of an earlier search is left in it.
void describeSearch(TDocumentInfo& info, const TSearchRequest& request,
                    const std::string& language, const std::vector<TCorpusRow>& selectedRows,
                    std::int64_t hitRows);

// The primary keyword as the description shows it: folded when the search ignored case.
std::string describedPrimaryText(const TSearchRequest& request);

}  // namespace corvex
