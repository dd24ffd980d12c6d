#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace corvex {

// A run of bytes in a display text. Offsets and lengths are BYTE counts in the display text
// (code page 932 or Latin-1 bytes); the window maps them to characters when it decodes.
struct TSpan {
    std::size_t start = 0;
    std::size_t length = 0;
    bool empty() const { return length == 0; }
    std::size_t end() const { return start + length; }
    friend bool operator==(const TSpan&, const TSpan&) = default;
};

// What the context view needs of the focused hit.
struct TContextRequest {
    std::filesystem::path file;
    std::int64_t scope = 500;              // bytes read around the hit
    std::int64_t keywordBytePos = 0;       // PrimaryKeywordBytePos
    std::string primaryKeyword;            // PrimaryKeyword
    std::string secondaryKeyword;          // SecondaryKeyword ("" when none)
    std::int64_t secondaryKeywordPos = 0;  // SecondaryKeywordPos (0 when none)
};

// The corpus text around a hit, made ready for the view: line ends made uniform, NUL bytes
// made spaces, the keyword and secondary keyword located in the display text.
//
// Display text: CR LF stays; a lone LF becomes CR LF; a CR followed by any byte but LF or CR
// gets an LF after it; NUL becomes a space. A CR that ends the block or is followed by
// another CR stays alone.
struct TContextBlock {
    static constexpr std::int64_t kMaxScope = 1 << 20;  // a damaged setting allocates no more

    bool fileRead = false;             // false: the file could not be opened (the view is empty)
    std::int64_t blockStart = 0;       // file offset of the block's first byte
    std::size_t keywordInBlock = 0;    // K0: the keyword's offset in the block
    std::string text;                  // the display text
    std::size_t keywordOffset = 0;     // K: the keyword's offset in the display text (the caret)
    std::int64_t insertedBefore = 0;   // c: bytes inserted before the keyword
    std::int64_t insertedBetween = 0;  // d: inserted between keyword and secondary (signed)
    TSpan keyword;                     // highlighted in the keyword colour, bold
    TSpan secondary;                   // bold; empty when there is no secondary keyword

    // Reads up to `scope` bytes around the hit (from P - scope/2, or from 0 near the start of
    // the file) and builds the display text. A file that cannot be opened gives an empty block.
    static TContextBlock read(const TContextRequest& request);
    // The same over bytes already read; `keywordInBlock` is K0.
    static TContextBlock fromBytes(std::string_view block, std::size_t keywordInBlock,
                                   std::string_view primaryKeyword,
                                   std::string_view secondaryKeyword,
                                   std::int64_t secondaryKeywordPos);
};

// Status panel 3 of the result panel: " " + path + " (" + line + ") ".
std::string contextStatusText(std::string_view path, std::int64_t lineNo);

// The number of line breaks before `offset` (the caret's logical line, 0-based).
std::size_t lineOfOffset(std::string_view displayText, std::size_t offset);

// The line to scroll to the top so the caret's line stands near the middle of a view that
// shows `visibleLines` whole lines.
std::size_t contextScrollTopLine(std::size_t caretLine, std::size_t visibleLines);

}  // namespace corvex
