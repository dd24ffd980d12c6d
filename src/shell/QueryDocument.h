#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace corvex {

class TDocumentInfo;
class TRunFolder;

// Writes the query result (Query.dat of the run folder) as a CVX document of its own: in the
// folder "temp" of the run folder, Query.dat becomes Result.dat again (qID dropped, the rows in
// qID order with their IDs, the hit-record layout), FileInfo.dat is copied, and file.inf says
// "Number of Lines" = the query's rows and "CVX File Name" = `cvxFileName` (bytes of the
// document information); these go into the archive at `document`, which is replaced when it
// exists (a new archive written unseen and renamed over it, under the lock every save takes, so
// two saves of one file take turns and each leaves a whole document). Afterwards the temporary
// files go, and "Number of Lines" of `info` is set back to
// `openHitCount`: the open document is not changed.
//
// Returns the number of lines written. Throws std::runtime_error when "temp" cannot be made,
// ESqlite and EArchiver as they come.
std::int64_t saveQueryDocument(const TRunFolder& runFolder, TDocumentInfo& info,
                               const std::filesystem::path& document,
                               const std::string& cvxFileName, std::int64_t openHitCount);

}  // namespace corvex
