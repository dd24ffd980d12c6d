#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/TextCodec.h"
#include "search/ConceptTable.h"

namespace corvex {

// The concept table's text on the screen and back, by the TextEncoding setting as corvex reads
// it: under Auto the encoding is decided once from the whole table (names, groups and members
// of every concept), never from one field. Typed text becomes bytes of that encoding when it
// holds every character, else by the rule of typed text; a field or member line the user did not
// change keeps its bytes even where the screen cannot show them exactly (a byte pair that is no
// code page 932 character, or one that maps back to other bytes).
class TConceptText {
  public:
    explicit TConceptText(TTextEncoding setting = TTextEncoding::Auto) : m_setting(setting) {}

    void setSetting(TTextEncoding setting) { m_setting = setting; }
    TTextEncoding setting() const { return m_setting; }

    // Decides the encoding the table is shown in.
    void decide(const std::vector<TConcept>& concepts);
    TTextEncoding shown() const { return m_shown; }

    // Stored bytes as UTF-8; members with their lines ending in LF, as the members box holds
    // them.
    std::string show(std::string_view bytes) const;
    std::string showMembers(std::string_view stored) const;

    // A name or group typed in; the original's bytes when the text is what the original shows.
    std::string typed(std::string_view utf8, std::string_view original) const;
    // The members box (lines ending in LF) as stored members (lines joined by CR LF): a line
    // that shows like a line of the original members takes that line's bytes (each original
    // line serves once), every other line is typed text.
    std::string typedMembers(std::string_view utf8, std::string_view originalStored) const;

  private:
    TTextEncoding m_setting;
    TTextEncoding m_shown = TTextEncoding::Latin1;
};

}  // namespace corvex
