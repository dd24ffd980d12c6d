#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/TextCodec.h"
#include "concordance/ContextBlock.h"

namespace corvex {

class TStringMatcher;

// Finds the occurrences of the mark box's string in the context view's display text.
//
// The string is expanded through the concept dictionary (a failed expansion marks nothing and
// shows nothing), folded when marking is case-insensitive (the text is folded alike), and with
// "as word" wrapped in a boundary class of non-word bytes on both sides; the boundary bytes are
// not part of a mark. Every line is searched left to right for all occurrences, each next
// search starting on the last character of the previous match, so one boundary byte serves
// two words. The text's encoding decides how its bytes read: in Shift-JIS text the double-byte
// string matcher (a Shift-JIS character is one character, and the fold leaves it whole); in
// Latin-1 text every byte is a character ("café" and "été" are words of their own).
class TContextMarker {
  public:
    // `conceptFolder` holds the concept dictionary (cptdic.dat).
    explicit TContextMarker(std::filesystem::path conceptFolder);
    ~TContextMarker();

    void setAsWord(bool on) { m_asWord = on; }
    bool asWord() const { return m_asWord; }
    void setCaseInsensitive(bool on) { m_caseInsensitive = on; }
    bool caseInsensitive() const { return m_caseInsensitive; }
    // The encoding of the display text and the mark string: ShiftJIS, Latin1 or Utf8. In UTF-8
    // text the mark string is a pattern over characters (TUtf8Pattern, case-insensitive by
    // its own translation) and a boundary is any character that is no word character.
    void setTextEncoding(TTextEncoding e) { m_encoding = e; }
    TTextEncoding textEncoding() const { return m_encoding; }
    // Shift-JIS text whose words were read by character: a boundary of "as word" is also a
    // double-byte character that is no word character (、, 。, the ideographic space), and a
    // double-byte word character is none (ファイル is no word inside このファイル).
    void setJapaneseWords(bool on) { m_japaneseWords = on; }

    // Byte spans in `displayText`, in text order. An empty mark string, a failed concept
    // expansion or a pattern the matcher rejects gives none.
    std::vector<TSpan> markSpans(std::string_view markString, std::string_view displayText) const;

    // The pattern searched for a mark string ("" when there is nothing to mark).
    std::string searchPattern(std::string_view markString) const;

  private:
    std::filesystem::path m_conceptFolder;
    bool m_asWord = true;
    bool m_caseInsensitive = true;
    TTextEncoding m_encoding = TTextEncoding::ShiftJIS;
    bool m_japaneseWords = false;
    // UTF-8: the matchers of the last pattern, kept because the word rule's boundary makes
    // them slow to compile and the context view marks every hit it shows with the same string.
    struct TUtf8Matchers;
    mutable std::shared_ptr<TUtf8Matchers> m_utf8;
};

// The mark box's history: the most recent string first, at most 10.
class TMarkHistory {
  public:
    static constexpr std::size_t kMaxEntries = 10;

    // Puts a string at the front: an entry already present moves there; a new one is inserted
    // and the oldest beyond ten dropped. An empty string is not kept.
    void add(std::string_view text);
    const std::vector<std::string>& entries() const { return m_entries; }

  private:
    std::vector<std::string> m_entries;
};

}  // namespace corvex
