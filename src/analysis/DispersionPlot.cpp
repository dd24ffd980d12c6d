/*
 * Builds the rows of a dispersion plot from a search result's hits and file table, and maps
 * between tick positions and clicks or pixels. build groups hits by file ID into rows in
 * file-table order and drops the files without hits. It turns each hit's primary-keyword byte
 * position into a 0..1 tick by dividing it by the file size, then sorts the rows by file. sort
 * reorders the rows later, hitAt finds the tick under a click, and pixelOf places a tick in a
 * strip. build leaves each row's words at −1, so perThousand stays empty until a caller fills the
 * words, for example from countFileWords.
 */
#include "analysis/DispersionPlot.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "analysis/WordListBuilder.h"

namespace corvex {

std::optional<double> TDispersionRow::perThousand() const {
    // Both an unknown count (−1) and a file of no words give nothing, which also avoids dividing
    // by zero; 3 hits in 1,500 words give 2.0.
    if (words <= 0) return std::nullopt;
    return static_cast<double>(hits()) * 1000.0 / static_cast<double>(words);
}

void TDispersionPlot::build(const std::vector<THitRow>& hits, const std::vector<TFileRow>& files,
                            const TSizeOf& sizeOf) {
    m_rows.clear();
    // rowOfFile maps a file ID to an index that is the same in hitsOf and in m_rows, since both
    // grow together.
    std::unordered_map<std::int64_t, std::size_t> rowOfFile;
    std::vector<std::vector<const THitRow*>> hitsOf;
    for (const TFileRow& f : files) {
        // Rows that are not files get no plot row, so their hits find no entry and are left out.
        if (!f.ifFile) continue;
        // emplace keeps the first row of a repeated ID; a later row with that ID is reached by no
        // hit and is dropped as hitless.
        rowOfFile.emplace(f.id, hitsOf.size());
        hitsOf.emplace_back();
        TDispersionRow row;
        row.fileId = f.id;
        row.path = f.fileName;
        row.size = f.fileSize;
        m_rows.push_back(std::move(row));
    }
    for (const THitRow& h : hits) {
        const auto it = rowOfFile.find(h.fileId);
        // The pointers refer into `hits` and are used only during this call.
        if (it != rowOfFile.end()) hitsOf[it->second].push_back(&h);
    }
    std::vector<TDispersionRow> kept;
    for (std::size_t r = 0; r < m_rows.size(); ++r) {
        if (hitsOf[r].empty()) continue;
        TDispersionRow& row = m_rows[r];
        std::int64_t last = 0;
        for (const THitRow* h : hitsOf[r])
            last = std::max(last, h->primaryKeywordBytePos);
        // The size is looked up again only when it does not lie past every hit; max keeps the
        // stored size when sizeOf returns −1 or less. Example: stored 1,000, last hit at 1,200,
        // file now 5,000 bytes → size 5,000.
        if (row.size <= last && sizeOf) row.size = std::max(row.size, sizeOf(row.path));
        for (const THitRow* h : hitsOf[r]) {
            // A size of 0 puts every tick at 0.
            double p = row.size > 0 ? static_cast<double>(h->primaryKeywordBytePos) /
                                          static_cast<double>(row.size)
                                    : 0.0;
            // A position that still lies past the size is drawn at 1.
            row.ticks.push_back({std::clamp(p, 0.0, 1.0), h->id});
        }
        // Stable, so hits at the same position keep their order; hitAt's lower_bound relies on
        // ticks sorted by position.
        std::stable_sort(row.ticks.begin(), row.ticks.end(),
                         [](const TDispersionTick& a, const TDispersionTick& b) {
                             return a.position < b.position;
                         });
        kept.push_back(std::move(row));
    }
    m_rows = std::move(kept);
    // A fresh build always starts in File ascending order.
    m_sortKey = TDispersionSort::File;
    m_descending = false;
    sort(m_sortKey, m_descending);
}

void TDispersionPlot::sort(TDispersionSort key, bool descending) {
    m_sortKey = key;
    m_descending = descending;
    // Rows without a value go last in either direction; ties keep the table's order by file ID.
    auto value = [key](const TDispersionRow& r) -> std::optional<double> {
        if (key == TDispersionSort::Hits) return static_cast<double>(r.hits());
        return r.perThousand();
    };
    // Sorting by file ID first lets the stable sorts below leave equal rows in file-ID order.
    std::stable_sort(
        m_rows.begin(), m_rows.end(),
        [](const TDispersionRow& a, const TDispersionRow& b) { return a.fileId < b.fileId; });
    if (key == TDispersionSort::File) {
        std::stable_sort(m_rows.begin(), m_rows.end(),
                         [descending](const TDispersionRow& a, const TDispersionRow& b) {
                             return descending ? a.path > b.path : a.path < b.path;
                         });
        return;
    }
    std::stable_sort(m_rows.begin(), m_rows.end(),
                     [&](const TDispersionRow& a, const TDispersionRow& b) {
                         const std::optional<double> va = value(a);
                         const std::optional<double> vb = value(b);
                         // If either value is missing, a comes first only when it has a value and
                         // b has none; two missing values count as equal. Missing values therefore
                         // go last in both directions.
                         if (!va || !vb) return va.has_value() && !vb.has_value();
                         return descending ? *va > *vb : *va < *vb;
                     });
}

std::optional<std::int64_t> TDispersionPlot::hitAt(const TDispersionRow& row, double position,
                                                   double tolerance) {
    // lower_bound gives the first tick at or past the position, so the nearest tick is that one or
    // the one just before it.
    const auto it =
        std::lower_bound(row.ticks.begin(), row.ticks.end(), position,
                         [](const TDispersionTick& t, double p) { return t.position < p; });
    const TDispersionTick* best = nullptr;
    double bestDistance = tolerance;
    // At begin there is no previous tick, so end stands in as a candidate that is skipped.
    for (auto c : {it, it == row.ticks.begin() ? row.ticks.end() : std::prev(it)}) {
        if (c == row.ticks.end()) continue;
        const double d = std::abs(c->position - position);
        // Starting at `tolerance` with `<=` accepts a tick exactly at the tolerance; on equal
        // distances the earlier tick, visited second, wins.
        if (d <= bestDistance) {
            best = &*c;
            bestDistance = d;
        }
    }
    if (!best) return std::nullopt;
    return best->hitId;
}

int TDispersionPlot::pixelOf(double position, int width) {
    if (width <= 1) return 0;
    // Positions scale to 0 .. width − 1: width 101 puts 0.5 at column 50 and 1 at column 100; a
    // width of 1 or less always gives 0.
    const long px = std::lround(std::clamp(position, 0.0, 1.0) * (width - 1));
    return static_cast<int>(px);
}

std::int64_t countFileWords(const std::string& path, const std::atomic<bool>* cancel,
                            TTextEncoding encoding) {
    // The word list's own pass over the one file, so the words are those of its word rule.
    TWordListBuilder builder(1);
    builder.setEncoding(encoding);
    builder.setCancelFlag(cancel);
    const TWordListOutcome outcome = builder.build({path});
    // A stopped pass gives no list, and an unreadable file sets unreadable; both become −1.
    // Otherwise the one-file list's total is the word count.
    if (!outcome.list || outcome.unreadable > 0) return -1;
    return outcome.list->list.total();
}

}  // namespace corvex
