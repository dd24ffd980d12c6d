#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "common/TextCodec.h"
#include "concordance/ContextBlock.h"

namespace corvex {

enum class TReportType { PlainText, Html };

struct TKeywordMarks {
    const char* open;
    const char* close;
};
// The " Keyword &Mark " choices: "<<" ">>", "[[" "]]", "##" "##".
inline constexpr std::array<TKeywordMarks, 3> kKeywordMarks = {
    {{"<<", ">>"}, {"[[", "]]"}, {"##", "##"}}};
// The " Keyword &Mark " radio captions and the "Scope" list.
inline constexpr const char* kKeywordMarkCaptions[] = {"<<    >>", "[[     ]]", "##    ##"};
inline constexpr int kReportScopes[] = {500,  1000,  2000,  3000,  5000,
                                        7000, 10000, 12000, 15000, 20000};

struct TReportOptions {
    TReportType type = TReportType::PlainText;
    TKeywordMarks marks = kKeywordMarks[0];
    std::int64_t scope = 500;
    std::string title;  // UTF-8 as typed; written only into HTML
    // The corpus encoding (ShiftJIS or Latin1): the report's text is written in it.
    TTextEncoding encoding = TTextEncoding::ShiftJIS;
};

// What the report reads of one hit.
struct TReportHit {
    std::string path;  // FileName of FileInfo.dat: a file-system name
    std::int64_t lineNo = 0;
    std::int64_t keywordBytePos = 0;
    std::string primaryKeyword;
};

// A report file could not be created or written.
class EReportWrite : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The context report: for every hit the corpus text around it (read and converted as the
// context view reads it, all of it) with the keyword marked, as plain text or as an HTML page.
// Every line written ends with CR LF; corpus bytes are written in their own encoding, which the
// page declares. The file paths (file-system names) and the title are converted into that
// encoding. In HTML everything that comes from outside (corpus text, title, paths) has
// & < > " escaped, a character the encoding lacks becomes a numeric reference, the keyword is
// placed by its offset, and the last keyword links to an anchor after the last entry.
class TContextReport {
  public:
    // Creates (or overwrites) the file and writes the HTML header; EReportWrite on failure.
    TContextReport(const std::filesystem::path& file, TReportOptions options);
    // Reads the hit's block from its corpus file and writes its entry as number n (counting
    // from 1 over the hits written). A corpus file that cannot be opened gives an empty
    // context under the entry's header lines.
    void addHit(const TReportHit& hit);
    // The closing separator or the HTML footer; the file is closed.
    void finish();
    int written() const { return m_number - 1; }

    // The entry texts, from a block already converted (its display text and keyword offset).
    static std::string plainEntry(int number, const TReportHit& hit, const TContextBlock& block,
                                  const TKeywordMarks& marks,
                                  TTextEncoding encoding = TTextEncoding::ShiftJIS);
    static std::string htmlEntry(int number, const TReportHit& hit, const TContextBlock& block,
                                 TTextEncoding encoding = TTextEncoding::ShiftJIS);
    // `title` is UTF-8.
    static std::string htmlHeader(std::string_view title,
                                  TTextEncoding encoding = TTextEncoding::ShiftJIS);
    // The anchor the last keyword links to (number: one past the last entry), then the end.
    static std::string htmlFooter(int number);
    static std::string separator();
    // & < > " as entities.
    static std::string htmlEscaped(std::string_view text);

  private:
    void write(std::string_view bytes);

    std::filesystem::path m_file;
    TReportOptions m_options;
    std::ofstream m_out;
    int m_number = 1;
};

}  // namespace corvex
