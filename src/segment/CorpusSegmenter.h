#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "common/TextCodec.h"
#include "segment/SegmentObserver.h"

namespace corvex {

// What to segment and where to put it.
struct TSegmentRequest {
    std::string sourceFolder;
    std::string fileMask = "*.*";  // as the search's file box: case-insensitive "*" and "?"
    bool subfolders = false;
    std::string destinationFolder;  // new, or an empty folder
    int threads = 0;                // workers; 0 = one per core
    TTextEncoding encoding = TTextEncoding::Auto;
    std::string mecabArguments;  // MeCab's own options; "" = its configuration file
};

struct TSegmentSummary {
    std::int64_t fileCount = 0;
    std::int64_t segmented = 0;
    std::int64_t copiedUnchanged = 0;
    std::int64_t unreadable = 0;
    std::uint64_t bytes = 0;  // original bytes read while writing the copies
    bool cancelled = false;   // Stop came before every file was written
    int workers = 0;
    std::string destination;  // the destination folder as an absolute path
};

// One file to segment: its path below the source folder and its size.
struct TSegmentFile {
    std::string relativePath;
    std::uint64_t size = 0;
};

// Writes a segmented copy of every corpus file of a folder into a new folder, under the same
// relative paths (see TLineSegmenter for what a copy holds and TFileSegmenter for which files
// are segmented and which copied unchanged). The files are listed as a search lists them:
// mask, subfolders breadth first, hidden and system entries left out. The originals are only
// read.
//
// The files are shared out among the workers one at a time; each worker has its own MeCab
// tagger over the one model. The copies do not depend on the number of workers.
//
// Refused with ESegment, before anything is written: a source that is not a folder; a
// destination that is the source or lies inside it; a destination that exists and is not an
// empty folder; no file matching the mask; MeCab without a UTF-8 dictionary; a destination
// that cannot be made or written. A copy that fails to write stops the run with ESegment
// (the copies already written stay). An original that cannot be read is reported to the
// observer and counted; the others go on.
class TCorpusSegmenter {
  public:
    explicit TCorpusSegmenter(TSegmentRequest request);

    // The folder checks alone, so a window can refuse at once. Throws ESegment.
    void checkFolders() const;
    // The files to segment, in listing order.
    std::vector<TSegmentFile> listFiles() const;

    // Checks, lists, loads MeCab, makes the destination and writes the copies. Stop (the
    // cancel flag) ends the run after the current block of each worker; a copy then half
    // written is removed, the finished ones stay.
    TSegmentSummary run(TSegmentObserver& observer, const std::atomic<bool>& cancel) const;

    // The number of workers a request gets for a number of files.
    static int workerCount(int requested, std::size_t files);

  private:
    TSegmentRequest m_request;
};

}  // namespace corvex
