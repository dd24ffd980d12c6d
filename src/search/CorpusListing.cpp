#include "search/CorpusListing.h"

#include <cmath>
#include <filesystem>
#include <system_error>

#include "engine/CharTable.h"
#include "engine/FindFile.h"
#include "search/HitTable.h"
#include "shell/CorpusTable.h"

namespace corvex {

void splitPathMask(std::string_view pathWithMask, std::string& folder, std::string& mask) {
    std::error_code ec;
    if (!pathWithMask.empty() &&
        std::filesystem::is_directory(std::filesystem::path(pathWithMask), ec)) {
        folder = std::string(pathWithMask);
        mask = "*.*";
        return;
    }
    auto slash = pathWithMask.rfind('/');
    if (slash == std::string_view::npos) {
        folder = ".";
        mask = std::string(pathWithMask);
        return;
    }
    folder = std::string(pathWithMask.substr(0, slash == 0 ? 1 : slash));
    mask = std::string(pathWithMask.substr(slash + 1));
}

bool isExcludedExtension(std::string_view fileName, std::string_view excludedList) {
    std::string ext;
    auto dot = fileName.rfind('.');
    if (dot != std::string_view::npos) ext = fold(fileName.substr(dot + 1));
    std::string list = ";" + fold(excludedList) + ";";
    return list.find(";" + ext + ";") != std::string::npos;
}

std::string corpusProblemText(const TCorpusProblem& problem, const std::string& shownPath) {
    return std::string(problem.folder ? "Can't read the folder " : "Can't read the file ") +
           shownPath + ": " + problem.reason;
}

std::string absoluteCorpusPath(std::string_view pathWithMask) {
    namespace fs = std::filesystem;
    if (pathWithMask.empty() || pathWithMask.front() == '/') return std::string(pathWithMask);
    std::error_code ec;
    fs::path base = fs::current_path(ec);
    if (ec) return std::string(pathWithMask);
    std::string out = base.string();
    std::string_view rest = pathWithMask;
    while (!rest.empty()) {
        const auto slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        if (part != "." && !part.empty()) {
            if (out.empty() || out.back() != '/') out += '/';
            out += part;
        }
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
    }
    // A trailing separator ("texts/") still names the folder.
    if (pathWithMask.back() == '/' && out.back() != '/') out += '/';
    return out;
}

std::vector<TCorpusSet> corpusSetsOf(const std::vector<TCorpusRow>& rows) {
    std::vector<TCorpusSet> sets;
    for (const auto& r : rows) {
        if (!r.selected) continue;
        TCorpusSet s;
        s.label = r.functionKey;
        s.pathWithMask = r.fileFolderName.value_or("");
        s.subfolders = r.subfolder.value_or(false);
        s.sentence = r.scanBlock.value_or("") == "Sentence";
        sets.push_back(std::move(s));
    }
    return sets;
}

TListingTotals listCorpusFiles(const std::vector<TCorpusSet>& sets, std::string_view excluded,
                               TFileInfoTable& table, TProgressTick events,
                               const std::atomic<bool>* cancel) {
    TListingTotals totals;
    table.beginBatch();
    try {
        for (const auto& set : sets) {
            if (cancel && *cancel) break;
            const std::string pathWithMask = absoluteCorpusPath(set.pathWithMask);
            table.appendHeading(set.label, pathWithMask, set.sentence);
            std::string folder, mask;
            splitPathMask(pathWithMask, folder, mask);
            TFindFile find;
            find.setBaseDir(folder);
            find.setFileMask(mask);
            find.setDirMask("*.*");
            find.setSearchSubDir(set.subfolders);
            find.setConditions(
                {TFindCondition::fcHidden, TFindCondition::fcSystem, TFindCondition::fcDirectory});
            find.setProgressTick(events);
            find.setOnFolderError([&](const std::string& path, const std::string& reason) {
                totals.problems.push_back({path, reason, true});
            });
            find.setOnFind(
                [&](TFindFile&, const TFindFileEntry& e, bool& stop, const std::string& current) {
                    if (cancel && *cancel) {
                        stop = true;
                        return;
                    }
                    if (isExcludedExtension(e.name, excluded)) return;
                    std::string path = current;
                    if (path.empty() || path.back() != '/') path += '/';
                    path += e.name;
                    totals.fileCount += 1;
                    totals.totalKiB += static_cast<std::int64_t>(e.size64 / 1024);
                    const auto size = static_cast<std::int64_t>(e.size64);
                    const std::int64_t id = table.appendFile(path, size, set.sentence);
                    totals.files.push_back({id, std::move(path), size, set.sentence});
                });
            find.run();
        }
        table.commitBatch();
    } catch (...) {
        table.db().rollback();
        throw;
    }
    return totals;
}

int gaugePercent(std::int64_t sumKiB, std::int64_t totalKiB) {
    if (totalKiB <= 0) totalKiB = 1;
    return static_cast<int>(std::lround(static_cast<double>(sumKiB) / totalKiB * 100.0));
}

}  // namespace corvex
