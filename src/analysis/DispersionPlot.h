#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/TextCodec.h"
#include "search/HitRow.h"

namespace corvex {

// A hit drawn in the dispersion plot: its place in the file from 0 (the first byte) to 1 (the
// end), and the hit it stands for.
struct TDispersionTick {
    double position = 0;
    std::int64_t hitId = 0;
};

// One row of the dispersion plot: a corpus file with hits.
struct TDispersionRow {
    std::int64_t fileId = 0;
    std::string path;
    std::int64_t size = 0;               // the byte count positions are relative to
    std::int64_t words = -1;             // words of the file; -1 until counted or when unreadable
    std::vector<TDispersionTick> ticks;  // by position

    std::int64_t hits() const { return static_cast<std::int64_t>(ticks.size()); }
    // Hits per 1,000 words; nothing while the words are unknown or the file has none.
    std::optional<double> perThousand() const;
};

enum class TDispersionSort { File, Hits, PerThousand };

// The dispersion plot of a search result: one row per file that has hits among the lines, each
// hit a tick at PrimaryKeywordBytePos / file size.
//
// The table keeps the file size in 32 bits, so a size that is not past every hit of its file is
// taken from the file as it is now when that is larger; a position that still lies past the end
// is drawn at the end.
//
// Example: hits at bytes 0, 250 and 999 of a 1,000-byte file give ticks at 0, 0.25 and 0.999.
class TDispersionPlot {
  public:
    // The file's size as it is now, or -1 when it cannot be read.
    using TSizeOf = std::function<std::int64_t(const std::string& path)>;

    // Rows in the order of the file table; hits of a file not in the table (or of a heading
    // row) are left out.
    void build(const std::vector<THitRow>& hits, const std::vector<TFileRow>& files,
               const TSizeOf& sizeOf = nullptr);
    const std::vector<TDispersionRow>& rows() const { return m_rows; }
    std::vector<TDispersionRow>& rows() { return m_rows; }

    // File: by path ascending; Hits and PerThousand: highest first, rows without a value last.
    // Equal rows stay in the order of the file table.
    void sort(TDispersionSort key, bool descending);
    TDispersionSort sortKey() const { return m_sortKey; }
    bool descending() const { return m_descending; }
    static bool defaultDescending(TDispersionSort key) { return key != TDispersionSort::File; }

    // The tick nearest to a place of the row (0..1) and no further than `tolerance` from it.
    static std::optional<std::int64_t> hitAt(const TDispersionRow& row, double position,
                                             double tolerance);
    // The pixel column of a position in a strip `width` pixels wide (0 .. width - 1).
    static int pixelOf(double position, int width);

  private:
    std::vector<TDispersionRow> m_rows;  // in the order of sort()
    TDispersionSort m_sortKey = TDispersionSort::File;
    bool m_descending = false;
};

// The words of a file by the rule of the corpus word list (maximal runs of word characters of
// the encoding, see TWordListBuilder), read in blocks; -1 when it cannot be read or the pass was
// stopped.
std::int64_t countFileWords(const std::string& path, const std::atomic<bool>* cancel = nullptr,
                            TTextEncoding encoding = TTextEncoding::Latin1);

}  // namespace corvex
