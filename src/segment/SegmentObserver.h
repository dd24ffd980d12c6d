#pragma once

#include <cstdint>
#include <string>

#include "segment/FileSegmenter.h"

namespace corvex {

// What a segmentation tells whoever drives it (the command line's progress bar, a window).
// The calls come from the worker threads, never two at a time; a window forwards them to its
// own thread. Stop is the cancel flag handed to TCorpusSegmenter::run.
class TSegmentObserver {
  public:
    virtual ~TSegmentObserver() = default;

    // The files are listed and the destination is made; nothing is written yet.
    virtual void segmentStarted(std::int64_t fileCount, std::uint64_t totalBytes) {
        (void)fileCount;
        (void)totalBytes;
    }
    // After every block read and every file done: the files finished and the original bytes
    // read so far, over all workers.
    virtual void segmentProgress(std::int64_t filesDone, std::uint64_t bytesDone) {
        (void)filesDone;
        (void)bytesDone;
    }
    // One file is finished. `relativePath` is below the source (and the destination) folder;
    // `reason` is the system's message for an Unreadable file.
    virtual void fileDone(const std::string& relativePath, TSegmentFileResult result,
                          const std::string& reason) {
        (void)relativePath;
        (void)result;
        (void)reason;
    }
};

}  // namespace corvex
