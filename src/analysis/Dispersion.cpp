/*
 * Computes, for each word of a corpus, how many files hold it and its DP and DPnorm dispersion
 * over those files. countDispersion sizes the table to the path list and runs a word pass that
 * gets its sinks from a factory lambda. Each sink counts folded words for one file at a time and,
 * for a readable file, hands the counts to the shared table under its mutex. rows() then turns
 * each word's list of per-file occurrences into a row, and sorts the rows by unsigned bytes.
 * setFileCount must come before any addFile, because addFile indexes vectors sized there with
 * at().
 */
#include "analysis/Dispersion.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace corvex {

namespace {

// Per-file counts are cleared at beginFile, so each sink must see one file's words between a
// beginFile and its endFile.
class TDispersionSink : public TFileWordSink {
  public:
    explicit TDispersionSink(TDispersionTable& table) : m_table(table) {}
    void beginFile(std::size_t) override {
        m_counts.clear();
        m_words = 0;
    }
    void word(std::string_view folded) override {
        ++m_counts[std::string(folded)];
        ++m_words;
    }
    // An unreadable file is never added: it stays no part, with 0 words, and so adds nothing to
    // the total or to the smallest share.
    void endFile(std::size_t index, bool readable) override {
        if (readable) m_table.addFile(index, m_counts, m_words);
    }

  private:
    TDispersionTable& m_table;
    std::unordered_map<std::string, std::int64_t> m_counts;
    std::int64_t m_words = 0;
};

}  // namespace

TCorpusPassOutcome countDispersion(TCorpusWordPass& pass, const std::vector<std::string>& paths,
                                   TDispersionTable& table) {
    // The table is sized before the pass so that addFile's index, the path's position in the list,
    // is in range.
    table.setFileCount(paths.size());
    // Every sink the factory makes writes into the same table.
    return pass.run(paths, [&] { return std::make_unique<TDispersionSink>(table); });
}

void TDispersionTable::setFileCount(std::size_t fileCount) {
    std::lock_guard lock(m_mutex);
    m_fileWords.assign(fileCount, 0);
    m_isPart.assign(fileCount, false);
}

void TDispersionTable::addFile(std::size_t file,
                               const std::unordered_map<std::string, std::int64_t>& counts,
                               std::int64_t words) {
    std::lock_guard lock(m_mutex);
    // at() throws std::out_of_range for a file index at or past the count given to setFileCount.
    m_fileWords.at(file) = words;
    m_isPart.at(file) = true;
    for (const auto& [word, n] : counts)
        m_words[word].push_back({static_cast<std::uint32_t>(file), n});
}

std::int64_t TDispersionTable::totalWords() const {
    std::lock_guard lock(m_mutex);
    std::int64_t total = 0;
    for (std::int64_t n : m_fileWords)
        total += n;
    return total;
}

std::vector<TDispersionTable::TRow> TDispersionTable::rows() const {
    // Taken before locking, because totalWords locks the same non-recursive mutex itself and would
    // deadlock here.
    const std::int64_t total = totalWords();
    std::lock_guard lock(m_mutex);
    std::vector<TRow> rows;
    // An empty corpus gives no rows and avoids dividing by a zero total.
    if (total == 0) return rows;
    const auto n = static_cast<double>(total);
    // minShare starts at 1 and ends at the smallest share among the parts; with files of 2 and 8
    // words it is 0.2, and with a single part it stays 1.
    double minShare = 1;
    for (std::size_t i = 0; i < m_fileWords.size(); ++i)
        if (m_isPart[i]) minShare = std::min(minShare, static_cast<double>(m_fileWords[i]) / n);
    rows.reserve(m_words.size());
    for (const auto& [word, occurrences] : m_words) {
        TRow row;
        row.word = word;
        for (const TOccurrence& o : occurrences)
            row.count += o.count;
        row.range = static_cast<std::int64_t>(occurrences.size());
        // The files without the word add their share s_i each, and the shares add up to 1, so
        // Σ|v_i − s_i| = 1 + Σ over the files with the word of (|v_i − s_i| − s_i).
        double sum = 1;
        const auto c = static_cast<double>(row.count);
        for (const TOccurrence& o : occurrences) {
            // Example: "a" once in each of two files of 2 and 8 words gives c = 2 and n = 10; file
            // 0 adds |0.5 − 0.2| − 0.2 = 0.1 and file 1 adds |0.5 − 0.8| − 0.8 = −0.5, so sum =
            // 0.6 and dp = 0.3.
            const double s = static_cast<double>(m_fileWords[o.file]) / n;
            sum += std::abs(static_cast<double>(o.count) / c - s) - s;
        }
        // The clamp keeps rounding error from pushing DP just outside 0..1.
        row.dp = std::clamp(sum / 2, 0.0, 1.0);
        // With minShare 0.2, a dp of 0.3 becomes 0.3 / 0.8 = 0.375; a single part (minShare 1)
        // gives 0 rather than a division by zero.
        row.dpNorm = minShare < 1 ? std::clamp(row.dp / (1 - minShare), 0.0, 1.0) : 0.0;
        rows.push_back(std::move(row));
    }
    // Bytes are compared as unsigned char, so bytes at or above 0x80 sort after ASCII whatever the
    // signedness of char.
    std::sort(rows.begin(), rows.end(), [](const TRow& a, const TRow& b) {
        return std::lexicographical_compare(
            a.word.begin(), a.word.end(), b.word.begin(), b.word.end(), [](char x, char y) {
                return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
            });
    });
    return rows;
}

}  // namespace corvex
