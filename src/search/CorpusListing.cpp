/*
 * Turns corpus settings into corpus sets and walks each set's files through TFindFile. Two passes
 * use that walk. decideSearchEncoding reads the first bytes of a few files, and utf8Reading and
 * voteByLines judge those bytes. listCorpusFiles writes a heading row per set into the FileInfo
 * table and gives each file the next ID. Every path goes through absoluteCorpusPath and then
 * splitPathMask, so folder, mask and listed paths are absolute.
 */
#include "search/CorpusListing.h"

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <system_error>

#include "common/Utf8.h"
#include "engine/CharTable.h"
#include "engine/FindFile.h"
#include "search/CorpusRow.h"
#include "search/HitTable.h"

namespace corvex {

void splitPathMask(std::string_view pathWithMask, std::string& folder, std::string& mask) {
    std::error_code ec;
    // The folder test comes first, so a text that names an existing folder means all its files
    // rather than a mask in ".".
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
    // A slash at position 0 keeps the root: "/a.txt" gives folder "/" and mask "a.txt".
    folder = std::string(pathWithMask.substr(0, slash == 0 ? 1 : slash));
    mask = std::string(pathWithMask.substr(slash + 1));
}

bool isExcludedExtension(std::string_view fileName, std::string_view excludedList) {
    std::string ext;
    auto dot = fileName.rfind('.');
    // Extensions are compared byte by byte, the same fold on both sides.
    if (dot != std::string_view::npos)
        ext = foldedText(fileName.substr(dot + 1), TTextEncoding::Latin1);
    // Each side is wrapped in semicolons so only whole entries match. With "a.TXT" and the list
    // "txt;doc", ";txt;" is found in ";txt;doc;". A name without a dot, or one ending in a dot,
    // has extension "" and matches only ";;".
    std::string list = ";" + foldedText(excludedList, TTextEncoding::Latin1) + ";";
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
    // When the current folder cannot be read, the text is returned unchanged and stays relative.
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
        // Unselected rows are skipped, and the rest keep the order of the rows given.
        if (!r.selected) continue;
        TCorpusSet s;
        s.label = r.functionKey;
        s.pathWithMask = r.fileFolderName.value_or("");
        s.subfolders = r.subfolder.value_or(false);
        // Any other scan block, null included, makes the set non-sentence.
        s.sentence = r.scanBlock.value_or("") == "Sentence";
        sets.push_back(std::move(s));
    }
    return sets;
}

void forEachCorpusFile(
    const TCorpusSet& set, std::string_view excluded, TProgressTick events,
    const std::function<bool(const std::string&, std::int64_t)>& onFile,
    const std::function<void(const std::string&, const std::string&)>& onFolderError) {
    std::string folder, mask;
    splitPathMask(absoluteCorpusPath(set.pathWithMask), folder, mask);
    TFindFile find;
    find.setBaseDir(folder);
    find.setFileMask(mask);
    find.setDirMask("*.*");
    find.setSearchSubDir(set.subfolders);
    find.setConditions(
        {TFindCondition::fcHidden, TFindCondition::fcSystem, TFindCondition::fcDirectory});
    find.setProgressTick(events);
    // The handler is set only when one is given, so the finder keeps its own handling otherwise.
    if (onFolderError) find.setOnFolderError(onFolderError);
    find.setOnFind(
        [&](TFindFile&, const TFindFileEntry& e, bool& stop, const std::string& current) {
            if (isExcludedExtension(e.name, excluded)) return;
            std::string path = current;
            // Exactly one separator is put between the entry's folder and its name.
            if (path.empty() || path.back() != '/') path += '/';
            path += e.name;
            if (!onFile(path, static_cast<std::int64_t>(e.size64))) stop = true;
        });
    find.run();
}

namespace {

// The first bytes of a file; "" when it cannot be read.
std::string fileSample(const std::string& path, std::int64_t size) {
    // The buffer holds min(size, 64 KiB) bytes; a file of 0 bytes gives an empty sample.
    std::string sample(static_cast<std::size_t>(std::min(size, kEncodingSampleBytes)), '\0');
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return "";
    std::size_t got = 0;
    while (got < sample.size()) {
        const ssize_t n = ::read(fd, sample.data() + got, sample.size() - got);
        // A read broken by a signal is retried. Any other error, or the end of the file, keeps
        // what was read so far.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    // Shrinking to the bytes read lets the caller see a short read as a truncated sample.
    sample.resize(got);
    return sample;
}

// How a file's first bytes read: -1 not UTF-8, 0 ASCII only, 1 UTF-8 with multi-byte characters.
// A stray byte now and then (at most one for every kValidPerInvalid multi-byte characters) does
// not make a UTF-8 file something else: Latin-1 and code page 932 text give hardly any valid
// multi-byte sequence at all. A character cut by the end of a sample that is not the whole file
// is no fault.
constexpr int kValidPerInvalid = 16;

int utf8Reading(std::string_view sample, bool truncated) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(sample.data());
    std::int64_t valid = 0;
    std::int64_t invalid = 0;
    for (std::size_t i = 0; i < sample.size();) {
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        // ASCII bytes were skipped above, so only a byte of 0x80 or more reaches the sequence
        // check.
        const int n = utf8SequenceAt(p + i, sample.size() - i);
        // In a truncated sample, a negative length ends the scan without counting that byte as
        // invalid.
        if (n < 0 && truncated) break;
        if (n <= 0) {
            ++invalid;
            ++i;
            continue;
        }
        ++valid;
        i += static_cast<std::size_t>(n);
    }
    if (valid == 0) return invalid > 0 ? -1 : 0;
    // Examples: 32 valid and 2 invalid gives 32 > 32, false, so 1. 32 valid and 3 invalid gives 48
    // > 32, so -1. No byte above 0x7F at all gives 0.
    return invalid * kValidPerInvalid > valid ? -1 : 1;
}

// Lines of a sample vote Shift-JIS or Latin-1 (TEncodingVote); a last line cut by the end of the
// sample may end inside a character and does not vote.
constexpr int kSettledVotes = 512;

void voteByLines(std::string_view sample, bool truncated, TEncodingVote& vote) {
    std::size_t start = 0;
    while (start < sample.size()) {
        // CR and LF each end a line. The empty piece between the two bytes of CR LF is skipped by
        // end > start.
        std::size_t end = sample.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            if (!truncated) vote.add(sample.substr(start));
            return;
        }
        if (end > start) vote.add(sample.substr(start, end - start));
        start = end + 1;
    }
}

}  // namespace

TTextEncoding decideSearchEncoding(TTextEncoding setting, const std::vector<TCorpusSet>& sets,
                                   std::string_view excluded, TTextEncoding noEvidence) {
    if (setting != TTextEncoding::Auto) return setting;
    // The count covers files across all sets, so the limit of kEncodingSampleFiles holds for the
    // whole search.
    int sampled = 0;
    bool utf8 = true;
    bool multiByte = false;
    TEncodingVote vote;
    for (const auto& set : sets) {
        forEachCorpusFile(set, excluded, {}, [&](const std::string& path, std::int64_t size) {
            const std::string sample = fileSample(path, size);
            ++sampled;
            // Also true when reading failed: the empty sample of a non-empty file counts as
            // truncated.
            const bool truncated = static_cast<std::int64_t>(sample.size()) < size;
            const int reading = utf8Reading(sample, truncated);
            // One file that is not UTF-8 rules out UTF-8 for the whole search. A single file with
            // multi-byte characters is enough for multiByte.
            if (reading < 0) utf8 = false;
            if (reading > 0) multiByte = true;
            voteByLines(sample, truncated, vote);
            // Once UTF-8 is out, a few hundred lines settle the rest.
            const bool settled =
                !utf8 && vote.shiftJisVotes() + vote.latin1Votes() >= kSettledVotes;
            // Returning false ends only the current set's walk. After a settled vote the next set
            // is still walked; only reaching the file limit ends the loop below.
            return !settled && sampled < kEncodingSampleFiles;
        });
        if (sampled >= kEncodingSampleFiles) break;
    }
    // Files that are all ASCII keep utf8 true but leave multiByte false, so they fall through to
    // the vote.
    if (utf8 && multiByte) return TTextEncoding::Utf8;
    if (vote.shiftJisVotes() + vote.latin1Votes() == 0) return noEvidence;
    return vote.decide(TTextEncoding::Auto);
}

TListingTotals listCorpusFiles(const std::vector<TCorpusSet>& sets, std::string_view excluded,
                               TFileInfoTable& table, TProgressTick events,
                               const std::atomic<bool>* cancel,
                               const std::function<void(const TListedFile&)>& onListed) {
    TListingTotals totals;
    table.beginBatch();
    try {
        // IDs go on after the highest one in the table. An empty table gives COALESCE 0, so the
        // first ID is 1.
        std::int64_t nextId = table.db().queryInt("SELECT COALESCE(MAX(ID), 0) FROM FileInfo") + 1;
        for (const auto& set : sets) {
            if (cancel && *cancel) break;
            const std::string pathWithMask = absoluteCorpusPath(set.pathWithMask);
            // A heading takes its ID before its files. Example: an empty table and two sets of 2
            // and 1 files give heading 1, files 2 and 3, heading 4, file 5.
            table.insertRow(nextId++, false, TFileInfoTable::headingName(set.label, pathWithMask),
                            0, 0, set.sentence);
            forEachCorpusFile(
                set, excluded, events,
                [&](const std::string& path, std::int64_t size) {
                    // Cancelling returns normally, so commitBatch still runs and the totals hold
                    // the files listed so far.
                    if (cancel && *cancel) return false;
                    totals.fileCount += 1;
                    // Each file adds its size divided by 1024 and rounded down: a file of 1500
                    // bytes adds 1, a file of 1000 bytes adds 0.
                    totals.totalKiB += size / 1024;
                    totals.files.push_back({nextId++, path, size, set.sentence});
                    if (onListed) onListed(totals.files.back());
                    return true;
                },
                [&](const std::string& path, const std::string& reason) {
                    totals.problems.push_back({path, reason, true});
                });
        }
        table.commitBatch();
    } catch (...) {
        table.db().rollback();
        throw;
    }
    return totals;
}

int gaugePercent(std::int64_t sumKiB, std::int64_t totalKiB) {
    // Example: 512 of 2048 KiB gives 25. A total of 0 or less is taken as 1, so a sum of 3 then
    // gives 300.
    if (totalKiB <= 0) totalKiB = 1;
    return static_cast<int>(std::lround(static_cast<double>(sumKiB) / totalKiB * 100.0));
}

}  // namespace corvex
