#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "analysis/CorpusWordPass.h"

namespace corvex {

// How evenly each word of a corpus is spread over its files, the files being the parts:
//
//   Range   the number of files that hold the word
//   DP      ½ · Σ_i |v_i − s_i|, over every file i: s_i the file's share of the corpus's words,
//           v_i its share of the word's occurrences (0 in a file without the word). 0 for a word
//           spread exactly as the text is, near 1 for one crowded into a small file.
//   DPnorm  DP / (1 − min_i s_i), which scales DP to reach 1 (0 for a corpus of one file)
//
// Example: files of 2 and 8 words, "a" once in each: v = (½, ½), s = (0.2, 0.8), DP = 0.3,
// DPnorm = 0.3 / 0.8 = 0.375.
class TDispersionTable {
  public:
    struct TRow {
        std::string word;
        std::int64_t count = 0;
        std::int64_t range = 0;
        double dp = 0;
        double dpNorm = 0;
    };

    // Files 0..fileCount-1 of the corpus. Call once, first.
    void setFileCount(std::size_t fileCount);
    // File `file`'s words with their counts (each word once) and its number of words: the file
    // becomes a part (a file never added, one that could not be read, is none; a file without
    // words is one). Safe from several threads at once; a file is added once.
    void addFile(std::size_t file, const std::unordered_map<std::string, std::int64_t>& counts,
                 std::int64_t words);

    // Every word, in ascending unsigned byte order.
    std::vector<TRow> rows() const;
    std::int64_t totalWords() const;

  private:
    struct TOccurrence {
        std::uint32_t file;
        std::int64_t count;
    };
    mutable std::mutex m_mutex;
    std::vector<std::int64_t> m_fileWords;
    std::vector<bool> m_isPart;
    std::unordered_map<std::string, std::vector<TOccurrence>> m_words;
};

// Fills the table by a pass over the files (the table's files are the list's, in order).
TCorpusPassOutcome countDispersion(TCorpusWordPass& pass, const std::vector<std::string>& paths,
                                   TDispersionTable& table);

}  // namespace corvex
