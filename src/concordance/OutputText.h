#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/TextCodec.h"
#include "concordance/GridRules.h"

namespace corvex {

// The three shapes of an output entry; the serial number is a flag on top of them.
enum class TOutputVariant { Plain, FileTag, FileInfo };

struct TOutputStyle {
    TOutputVariant variant = TOutputVariant::Plain;
    bool serial = false;
    friend bool operator==(const TOutputStyle&, const TOutputStyle&) = default;
};

// The six output formats as the settings number them: 0 plain, 1 file tag, 2 file info, and
// 3 to 5 the same with serial numbers. nullopt for any other number (the command then does
// nothing).
inline constexpr int kOutputFormatCount = 6;
std::optional<TOutputStyle> outputStyleOfFormat(int format);
int outputFormatOf(TOutputStyle style);
// The radio captions of the output dialog, by format number.
const char* outputFormatCaption(int format);

// What an entry needs of one hit.
struct TOutputHit {
    std::string_view concordanceLine;  // the stored 220-byte line, keyword at byte 100
    std::string_view filePath;         // FileName of FileInfo.dat
    std::int64_t lineNo = 0;
};

// Where an output text goes: a file, written in the corpus encoding; or the clipboard and the
// printer, which take Unicode (UTF-8 here).
enum class TOutputDestination { File, Unicode };

// Builds the keyword-in-context text of the selected lines, entry by entry in display order,
// each line ending with CR LF. Each part is converted once for the target: the corpus bytes by
// the corpus encoding, the file paths as the file-system names they are (UTF-8 on the screen,
// the corpus encoding in a file), as the grid shows them.
class TOutputText {
  public:
    static constexpr int kDefaultColumn = 40;
    static constexpr int kDefaultLength = 80;

    // `keywordColumn` C (a value outside 10..100 is taken as 40), `length` W (outside
    // 60..220 taken as 80), the format the file column shows the name in, the corpus encoding
    // (ShiftJIS, Latin1 or Utf8) and the target.
    TOutputText(TOutputStyle style, int keywordColumn, int length, TFileNameFormat fileNameFormat,
                TTextEncoding encoding = TTextEncoding::Latin1,
                TOutputDestination target = TOutputDestination::File);

    // The next selected line; serial numbers count from 1.
    void add(const TOutputHit& hit);
    const std::string& text() const { return m_text; }
    std::size_t entries() const { return m_count; }
    bool empty() const { return m_count == 0; }
    // The text split at its CR LFs (what a printer prints line by line).
    std::vector<std::string> lines() const { return splitLines(m_text); }
    static std::vector<std::string> splitLines(std::string_view text);

    // The W bytes of the line from byte 101 - C (1-based): the keyword lands at column C. In
    // Shift-JIS a character is never cut: half a character at the start becomes a space (the
    // keyword keeps its column), half a character at the end is left out. In UTF-8 the C - 1
    // and W count the grid's columns of characters (a wide one takes two, one cut by an edge
    // becomes a space: KwicColumns.h).
    static std::string kwic(std::string_view concordanceLine, int keywordColumn, int length,
                            TTextEncoding encoding = TTextEncoding::Latin1);

  private:
    std::string corpusText(std::string_view bytes) const;
    std::string pathText(std::string_view nativePath) const;

    TOutputStyle m_style;
    int m_column;
    int m_length;
    TFileNameFormat m_fileNameFormat;
    TTextEncoding m_encoding;
    TOutputDestination m_target;
    std::string m_text;
    std::size_t m_count = 0;
};

// The output dialog's choices: the selected format, the default format, and the check box
// "Use this Format as &Default", which is ticked exactly while the two are equal.
class TOutputFormatChoice {
  public:
    TOutputFormatChoice(int selected, int defaultFormat);
    int selected() const { return m_selected; }
    int defaultFormat() const { return m_default; }
    bool useAsDefault() const { return m_selected == m_default; }
    // A radio button was clicked.
    void select(int format);
    // The check box was clicked: ticking makes the selected format the default; unticking
    // changes nothing.
    void setUseAsDefault(bool on);

  private:
    int m_selected;
    int m_default;
};

}  // namespace corvex
