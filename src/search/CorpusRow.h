#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace corvex {

// One corpus setting: a function-key slot with the folder and file mask it searches. Fields
// that may be null are optional; strings are code page 932 bytes.
struct TCorpusRow {
    std::int32_t id = 0;
    std::string functionKey;                    // "F1" ... "Ctrl-F12", at most 12 bytes
    std::string buttonCaption;                  // at most 12 bytes
    std::optional<std::string> fileFolderName;  // at most 255 bytes
    std::optional<std::string> scanBlock;       // "Sentence" or "Logical", at most 20 bytes
    std::optional<bool> subfolder;
    bool selected = false;
    std::optional<std::string> genreColor;         // at most 20 bytes; kept, not used
    std::optional<std::int32_t> order;             // scan order drawn at each search
    std::optional<std::string> corpusINIFileName;  // at most 255 bytes; kept, not used

    bool operator==(const TCorpusRow&) const = default;
};

}  // namespace corvex
