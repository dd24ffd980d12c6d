#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/TextCodec.h"
#include "shell/DocumentInfo.h"

namespace corvex {

class THitTable;
class TSqliteDb;

// How a document's texts read, as the search that made it decided once (the TextEncoding
// setting, --encoding, or under Auto from the corpus text): a section of the document
// information of its own, after the sections every document has, so a reader that knows only
// those passes over it.
//
//   [Text]
//   Encoding=Shift_JIS              Shift_JIS, Latin-1 or UTF-8
//   Files Not Valid UTF-8=3         a UTF-8 search's files that held bytes of no character
//   Japanese Words=By Character     a Shift-JIS search made with Japanese words by character
//
// Every command and window takes a document's encoding from documentEncoding() below, never
// from the setting or a guess of its own.
struct TTextRecord {
    static constexpr const char* kSection = "Text";
    static constexpr const char* kEncodingEntry = "Encoding";
    static constexpr const char* kNotUtf8Entry = "Files Not Valid UTF-8";
    static constexpr const char* kJapaneseWordsEntry = "Japanese Words";
    static constexpr const char* kByCharacter = "By Character";
    static constexpr std::int32_t kSectionImage = 5;

    // Auto: nothing usable is recorded.
    TTextEncoding encoding = TTextEncoding::Auto;
    std::int64_t filesNotUtf8 = 0;
    // Shift-JIS: the search read Japanese words by character (TLingScan::setJapaneseWords), so
    // the document's words are whole characters and the context view marks words so.
    bool japaneseWords = false;

    bool recorded() const { return encoding != TTextEncoding::Auto; }

    // The record the information holds. A document made before the section existed may say
    // "Text Encoding=UTF-8" (and the files not UTF-8) under "Search Result": a UTF-8 search,
    // which counts the same. A value that names no encoding (a document made or edited
    // elsewhere) is no record; a count that is no number is 0.
    static TTextRecord of(const TDocumentInfo& info);
    // Writes the record as the section (made after the others when missing; its entries
    // replaced). The count is written only when above 0.
    void writeTo(TDocumentInfo& info) const;
};

// The encoding the concordance lines of a hit table read in: the text of each of the first
// kLinesSampled lines from a character on (the keyword at byte 100 starts one, and so does the
// byte after one below 0x40 before it, whatever character the line's left edge cut) votes UTF-8
// when it reads as UTF-8 with a multi-byte character (a character cut by the line's end
// allowed), else as TEncodingVote reads it (a lead byte cut from its trail byte at the end
// allowed). UTF-8 wins with a majority of the voters; nullopt when no line holds a byte above
// 0x7F. Reads only; ESqlite when the table cannot be read.
inline constexpr int kLinesSampled = 10000;
std::optional<TTextEncoding> linesEncoding(TSqliteDb& db, std::string_view table);

// What decides a document without a record: the encoding of its lines (linesEncoding), or
// nullopt when they tell nothing.
using TLinesEncoding = std::function<std::optional<TTextEncoding>()>;

// THE encoding of a document's texts. The record when the information holds one; otherwise
// (a document made before the record) it is decided once, here: a TextEncoding setting other
// than Auto as it is, else from the concordance lines (`lines`; Latin1 when they tell nothing
// or there are none), and the decision is written into `info` as its record, so every later
// reader (and the document, when it is saved again) has the same. Never Auto.
TTextEncoding documentEncoding(TDocumentInfo& info, const TLinesEncoding& lines,
                               TTextEncoding setting);
// The same with the lines of an open hit table (a closed one tells nothing).
TTextEncoding documentEncoding(TDocumentInfo& info, THitTable& hits, TTextEncoding setting);

// A file-system name (the corpus's folder, the document's name) as a value of the document
// information: the bytes of the document's encoding when it holds every character of the name,
// else the name as the file system spells it (UTF-8), which documentInfoShown() shows as it
// is. A name that is not UTF-8 (carried over from a file of code page 932) stays as it is.
std::string infoPathBytes(std::string_view nativePath, TTextEncoding encoding);

// The document information as a screen or a terminal shows it, every name and value UTF-8:
// texts read in the document's encoding (UTF-8 texts of a UTF-8 document as they are; a text of
// other bytes there, from an older document, as Latin-1), and the entries that hold file-system
// names (the corpus's "File", "CVX File Name", "Incomplete") as such, whatever the encoding.
TDocumentInfo documentInfoShown(const TDocumentInfo& info, TTextEncoding encoding);

}  // namespace corvex
