/*
 * Checks a segmentation request's folders, lists the matching source files, and segments each into
 * the same relative path under the destination, using several threads that share one TMecabModel.
 * run() calls the steps in a fixed order: folder checks, listing, model load, then destination
 * creation, so a bad request or model fails before the destination is made. Workers take file
 * indexes from a shared atomic counter. Counts, observer reports and the first error are kept
 * under one mutex. The first error stops the other workers at their next file and is rethrown once
 * all have joined.
 */
#include "segment/CorpusSegmenter.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>

#include "engine/FindFile.h"
#include "segment/FileSegmenter.h"
#include "segment/MecabModel.h"
#include "segment/SegmentErrors.h"

namespace corvex {

namespace fs = std::filesystem;

namespace {

// True when `inner` is `outer` or lies below it (both absolute and normal).
bool isSameOrInside(const fs::path& inner, const fs::path& outer) {
    // Compares part by part along `outer`: for outer /a/b, inner /a/b/c is inside, while /a/bc
    // differs at the second part and /a runs out, both false.
    auto o = outer.begin(), i = inner.begin();
    for (; o != outer.end(); ++o, ++i) {
        if (o->empty()) continue;  // the empty last element of a path ending in "/"
        if (i == inner.end() || *i != *o) return false;
    }
    return true;
}

fs::path destinationPath(const std::string& folder) {
    std::error_code ec;
    // weakly_canonical resolves the part that exists and keeps the rest, as the destination may
    // not exist yet; on any error the path is only made absolute and normalised lexically, and
    // that second call throws if it fails.
    fs::path p = fs::weakly_canonical(fs::absolute(folder, ec), ec);
    if (ec) p = fs::absolute(folder).lexically_normal();
    return p;
}

// Makes the destination and proves it can be written by creating and removing a file in it.
void prepareDestination(const fs::path& dest) {
    std::error_code ec;
    fs::create_directories(dest, ec);
    if (ec)
        throw ESegment("The destination folder cannot be made: " + dest.string() + ": " +
                       ec.message());
    const fs::path probe = dest / ".corvex-segment-probe";
    // Mode "wx" creates the file exclusively, so an existing file of that name makes the check
    // fail rather than being overwritten.
    std::FILE* f = std::fopen(probe.c_str(), "wx");
    if (!f) {
        const std::string why = std::error_code(errno, std::generic_category()).message();
        throw ESegment("The destination folder cannot be written: " + dest.string() + ": " + why);
    }
    std::fclose(f);
    // An error while removing the probe is ignored.
    fs::remove(probe, ec);
}

}  // namespace

TCorpusSegmenter::TCorpusSegmenter(TSegmentRequest request) : m_request(std::move(request)) {}

void TCorpusSegmenter::checkFolders() const {
    std::error_code ec;
    const std::string& source = m_request.sourceFolder;
    // The source must be an existing folder; the destination may not exist yet, but if it does it
    // must be an empty folder, and an is_empty error also counts as not empty.
    if (source.empty() || !fs::is_directory(source, ec))
        throw ESegment("The source folder does not exist: " + source);
    if (m_request.destinationFolder.empty()) throw ESegment("No destination folder is given");
    const fs::path src = fs::canonical(source, ec);
    const fs::path dest = destinationPath(m_request.destinationFolder);
    // Both paths are compared in resolved form, so links or ".." parts do not hide a destination
    // inside the source.
    if (isSameOrInside(dest, src))
        throw ESegment("The destination folder must not be the source folder or lie inside it: " +
                       m_request.destinationFolder);
    if (fs::exists(dest, ec)) {
        if (!fs::is_directory(dest, ec))
            throw ESegment("The destination is not a folder: " + m_request.destinationFolder);
        if (!fs::is_empty(dest, ec) || ec)
            throw ESegment("The destination folder is not empty: " + m_request.destinationFolder);
    }
}

std::vector<TSegmentFile> TCorpusSegmenter::listFiles() const {
    std::vector<TSegmentFile> files;
    TFindFile finder;
    finder.setBaseDir(m_request.sourceFolder);
    finder.setFileMask(m_request.fileMask);
    finder.setSearchSubDir(m_request.subfolders);
    const std::string base = finder.baseDir();
    finder.setOnFind(
        [&](TFindFile&, const TFindFileEntry& entry, bool&, const std::string& folder) {
            std::string relative;
            // Folders longer than the base give a relative prefix with a trailing slash: base /c
            // and folder /c/x/y give x/y/ before the file name, and files in the base itself keep
            // the bare name.
            if (folder.size() > base.size()) {
                relative = folder.substr(base.size());
                if (!relative.empty() && relative.front() == '/') relative.erase(0, 1);
                relative += '/';
            }
            files.push_back({relative + entry.name, entry.size64});
        });
    finder.run();
    return files;
}

int TCorpusSegmenter::workerCount(int requested, std::size_t files) {
    // A non-positive request uses the hardware thread count, at least 1 as it may report 0, and
    // the result is capped at the file count: 0 requested on 8 hardware threads for 3 files gives
    // 3.
    std::size_t n = requested > 0 ? static_cast<std::size_t>(requested)
                                  : std::max(1u, std::thread::hardware_concurrency());
    n = std::min(n, std::max<std::size_t>(files, 1));
    return static_cast<int>(n);
}

TSegmentSummary TCorpusSegmenter::run(TSegmentObserver& observer,
                                      const std::atomic<bool>& cancel) const {
    checkFolders();
    const std::vector<TSegmentFile> files = listFiles();
    if (files.empty())
        throw ESegment("No file matches " + m_request.fileMask + " in " + m_request.sourceFolder);
    // The model loads before the destination is created, so a model that fails to load leaves no
    // destination folder behind.
    const TMecabModel model(m_request.mecabArguments);

    TSegmentSummary summary;
    summary.fileCount = static_cast<std::int64_t>(files.size());
    summary.workers = workerCount(m_request.threads, files.size());
    const fs::path dest = destinationPath(m_request.destinationFolder);
    summary.destination = dest.string();
    prepareDestination(dest);

    std::uint64_t totalBytes = 0;
    for (const auto& f : files)
        totalBytes += f.size;
    // The total comes from the listed sizes, before any file is read.
    observer.segmentStarted(summary.fileCount, totalBytes);

    const fs::path source = m_request.sourceFolder;
    std::mutex lock;  // guards the summary, the observer and the first error
    std::exception_ptr error;
    // Each fetch_add hands one index to exactly one worker.
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::int64_t filesDone = 0;

    auto work = [&] {
        try {
            // Each worker has its own file segmenter over the shared model.
            TFileSegmenter segmenter(model);
            std::string reason;
            for (;;) {
                // A cancel or another worker's failure is seen only between files.
                if (cancel.load() || failed.load()) return;
                const std::size_t i = next.fetch_add(1);
                if (i >= files.size()) return;
                const TSegmentFile& file = files[i];
                const fs::path target = dest / file.relativePath;
                std::error_code ec;
                fs::create_directories(target.parent_path(), ec);
                if (ec)
                    throw ESegment("Cannot make the folder " + target.parent_path().string() +
                                   ": " + ec.message());
                // Several workers may report progress at once; the lock keeps the byte total and
                // the observer calls one at a time.
                auto progress = [&](std::uint64_t bytes) {
                    std::lock_guard<std::mutex> guard(lock);
                    summary.bytes += bytes;
                    observer.segmentProgress(filesDone, summary.bytes);
                };
                const TSegmentFileResult result =
                    segmenter.segment(source / file.relativePath, target, m_request.encoding,
                                      cancel, progress, reason);
                std::lock_guard<std::mutex> guard(lock);
                // A cancelled file is not counted as done.
                if (result == TSegmentFileResult::Cancelled) return;
                ++filesDone;
                if (result == TSegmentFileResult::Segmented) ++summary.segmented;
                if (result == TSegmentFileResult::CopiedUnchanged) ++summary.copiedUnchanged;
                if (result == TSegmentFileResult::Unreadable) ++summary.unreadable;
                observer.fileDone(file.relativePath, result, reason);
                observer.segmentProgress(filesDone, summary.bytes);
            }
        } catch (...) {
            std::lock_guard<std::mutex> guard(lock);
            if (!error) error = std::current_exception();
            // Only the first exception is kept; setting failed stops the other workers before
            // their next file.
            failed = true;
        }
    };

    std::vector<std::thread> workers;
    // Starts one thread fewer than the worker count, since the calling thread works as the last
    // worker.
    for (int w = 1; w < summary.workers; ++w)
        workers.emplace_back(work);
    work();
    for (auto& t : workers)
        t.join();
    // Rethrown only after every thread has joined, since all of them use this frame's locals.
    if (error) std::rethrow_exception(error);
    // Fewer files done than listed means a cancel ended the run: 10 files with 7 done gives
    // cancelled true.
    summary.cancelled = filesDone < summary.fileCount;
    return summary;
}

}  // namespace corvex
