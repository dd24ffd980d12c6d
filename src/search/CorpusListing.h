#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/TextCodec.h"
#include "engine/ProgressTick.h"

namespace corvex {

class TFileInfoTable;
struct TCorpusRow;

// One corpus set to list: the search panel's own file box (label "Direct") or a selected
// corpus setting (label = its function key).
struct TCorpusSet {
    std::string label;
    std::string pathWithMask;  // folder plus file mask
    bool subfolders = false;
    bool sentence = false;
};

// A listed corpus file: its row in FileInfo.dat and its whole path, which the scan opens (the
// row keeps only what its field holds).
struct TListedFile {
    std::int64_t rowId = 0;
    std::string path;
    std::int64_t size = 0;
    bool sentence = false;
};

// A folder that could not be listed or a file that could not be read, with the system's reason.
struct TCorpusProblem {
    std::string path;
    std::string reason;
    bool folder = true;
};

// "Can't read the folder PATH: REASON" or "Can't read the file PATH: REASON", the path as
// `shownPath` gives it.
std::string corpusProblemText(const TCorpusProblem& problem, const std::string& shownPath);

struct TListingTotals {
    std::int64_t fileCount = 0;
    std::int64_t totalKiB = 0;             // sum of (size div 1024); the gauge treats 0 as 1
    std::vector<TListedFile> files;        // in listing order
    std::vector<TCorpusProblem> problems;  // folders that could not be listed
};

// A relative folder-and-mask text made absolute against the current folder ("./" parts
// dropped); an absolute or empty one as it is.
std::string absoluteCorpusPath(std::string_view pathWithMask);

// Splits "folder/mask" into the folder and the mask; a text without "/" is all mask in the
// current folder; a text naming an existing folder means every file in it.
void splitPathMask(std::string_view pathWithMask, std::string& folder, std::string& mask);

// True when the file's extension, lower-cased and without its dot, is in the semicolon
// separated list (compared in lower case). A file without extension is excluded only when the
// list holds an empty entry.
bool isExcludedExtension(std::string_view fileName, std::string_view excludedList);

// The corpus sets of a search in scan order: the direct set, or the selected rows.
std::vector<TCorpusSet> corpusSetsOf(const std::vector<TCorpusRow>& rowsInScanOrder);

// Calls onFile(path, size) for every file of the set (its folder and mask made absolute, excluded
// extensions skipped), in the order of the listing; onFile returns false to stop. Folders that
// cannot be listed go to onFolderError(path, reason).
void forEachCorpusFile(
    const TCorpusSet& set, std::string_view excluded, TProgressTick events,
    const std::function<bool(const std::string&, std::int64_t)>& onFile,
    const std::function<void(const std::string&, const std::string&)>& onFolderError = {});

// The encoding a search reads its corpus in, decided once for the whole search and recorded in
// its document. A setting other than Auto is taken as it is. Under Auto, from the files sampled
// (the first kEncodingSampleBytes of each of the first kEncodingSampleFiles files, in listing
// order): Utf8 when they are UTF-8, some with multi-byte characters (a stray invalid byte among
// many good characters is allowed, a file of Latin-1 or code page 932 characters, which are no
// UTF-8, is not); else ShiftJIS or Latin1 as their lines vote (TEncodingVote); `noEvidence` when
// no sampled line holds a byte above 0x7F. In a UTF-8 search every invalid byte is read as a
// delimiter, and the search counts the files that held any.
inline constexpr std::int64_t kEncodingSampleBytes = 64 * 1024;
inline constexpr int kEncodingSampleFiles = 64;
TTextEncoding decideSearchEncoding(TTextEncoding setting, const std::vector<TCorpusSet>& sets,
                                   std::string_view excluded,
                                   TTextEncoding noEvidence = TTextEncoding::Latin1);

// Appends a heading row per set and gives each listed file (excluded extensions skipped) the ID
// of its row after it, and returns the totals with the files and the folders that could not be
// listed. The file rows themselves are the search's to write (THitWriter): a file's row is
// stored once its scan tells its HitCount, and only when it has hits, unless the search ends
// before it. Paths are made absolute first, so the rows name the files wherever the document is
// opened later. Stops early when *cancel becomes true. `onListed`, when given, gets each file as
// soon as it is listed (a scan may start on it before the listing ends).
TListingTotals listCorpusFiles(const std::vector<TCorpusSet>& sets, std::string_view excluded,
                               TFileInfoTable& table, TProgressTick events,
                               const std::atomic<bool>* cancel = nullptr,
                               const std::function<void(const TListedFile&)>& onListed = {});

// round(sum / total × 100) with a total of 0 taken as 1.
int gaugePercent(std::int64_t sumKiB, std::int64_t totalKiB);

}  // namespace corvex
