#include "shell/QueryDocument.h"

#include <stdexcept>
#include <system_error>
#include <vector>

#include "analysis/QueryTable.h"
#include "search/HitTable.h"
#include "search/ScannedFiles.h"
#include "shell/Archiver.h"
#include "shell/DocumentInfo.h"
#include "shell/RunFolder.h"

namespace corvex {

namespace fs = std::filesystem;

namespace {

// The temporary folder and what was written into it go, however the save ends.
struct TTempFolder {
    fs::path path;
    ~TTempFolder() {
        std::error_code ec;
        for (const char* m : {"Result.dat", "Result.idx", "FileInfo.dat", "FileInfo.idx",
                              "file.inf", TScannedFiles::kFileName})
            fs::remove(path / m, ec);
        fs::remove(path, ec);
    }
};

}  // namespace

std::int64_t saveQueryDocument(const TRunFolder& runFolder, TDocumentInfo& info,
                               const fs::path& document, const std::string& cvxFileName,
                               std::int64_t openHitCount) {
    const fs::path& run = runFolder.runFolder();
    std::error_code ec;
    fs::create_directories(run / "temp", ec);
    if (!fs::is_directory(run / "temp", ec))
        throw std::runtime_error("Cannot create the folder " + (run / "temp").string());
    TTempFolder temp{run / "temp"};

    // The hit-record layout again, the rows in the query's order.
    std::int64_t lines = 0;
    {
        THitTable result;
        result.create(temp.path);
        TSqliteDb& db = result.db();
        auto attach = db.prepare("ATTACH DATABASE ? AS QueryFile");
        attach.bind(1, std::string_view((run / TQueryTable::kFileName).string())).run();
        std::string fields;
        for (const auto& f : THitTable::fieldNames())
            fields += (fields.empty() ? "" : ", ") + f;
        {
            TSqliteTransaction tx(db);
            db.exec("INSERT INTO Result (" + fields + ") SELECT " + fields + " FROM QueryFile." +
                    TQueryTable::kTableName + " ORDER BY qID");
            tx.commit();
        }
        db.exec("DETACH DATABASE QueryFile");
        lines = result.recordCount();
    }
    if (fs::exists(run / TFileInfoTable::kFileName, ec))
        fs::copy_file(run / TFileInfoTable::kFileName, temp.path / TFileInfoTable::kFileName,
                      fs::copy_options::overwrite_existing);
    // The lines were drawn from the same corpus as the open result's.
    if (fs::exists(run / TScannedFiles::kFileName, ec))
        fs::copy_file(run / TScannedFiles::kFileName, temp.path / TScannedFiles::kFileName,
                      fs::copy_options::overwrite_existing);

    info.setEntry("Search Result", "Number of Lines", std::to_string(lines));
    info.setEntry("Search Result", "CVX File Name", cvxFileName);
    try {
        info.save(temp.path / TRunFolder::kInfoFile);
    } catch (...) {
        info.setEntry("Search Result", "Number of Lines", std::to_string(openHitCount));
        throw;
    }
    info.setEntry("Search Result", "Number of Lines", std::to_string(openHitCount));

    // Written unseen beside the target and put in its place whole, as every save of a
    // document is; a second save of the same file waits for this one.
    TArchiver archive;
    archive.open(document, TArchiver::TOpenMode::Replace);
    std::vector<fs::path> members;
    for (const char* m : {"Result.dat", "Result.idx", "FileInfo.dat", "FileInfo.idx", "file.inf",
                          TScannedFiles::kFileName})
        members.push_back(temp.path / m);
    archive.addFiles(members);
    archive.close();
    return lines;
}

}  // namespace corvex
